#pragma once
// A runner in single-player mode on one scene of the current engine, for
// benchmarks and tests that need networked objects without peers. Frames of
// `frameSeconds` run until the start completes (at most 200).

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

namespace loom::net::testing {

// The started runner, or nullptr when the start failed or did not finish.
inline NetworkRunner* StartSoloRunner(Engine& engine, Scene* scene, InProcessNetwork& network,
                                      double frameSeconds = 1.0 / 60.0, const char* sessionName = "Bench") {
    auto* runner = GameObject::Create("Runner", scene)->AddComponent<NetworkRunner>();
    StartGameArgs args;
    args.gameMode = GameMode::Single;
    args.sessionName = sessionName;
    args.scene = scene;
    args.network = &network;
    auto start = runner->StartGame(args);
    for (int f = 0; f < 200 && !start.IsCompleted(); ++f) engine.RunFrames(1, frameSeconds);
    return start.IsCompleted() && start.Result().ok ? runner : nullptr;
}

}  // namespace loom::net::testing
