#pragma once
// Peers of a round in one process: each device its own engine, hub and
// runner on the in-process network.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/boot/SessionProps.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkSceneManager.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {

// Starts device `i`'s runner in `mode` on the round's session; the caller
// has entered the device. `runFrame` advances every device. `sceneManager`
// adds the runner's scene manager to its object (the plain one without it).
inline loom::net::NetworkRunner* StartPeer(
    loom::testing::Devices& devices, size_t i, loom::net::GameMode mode, loom::net::InProcessNetwork& net,
    const std::function<void()>& runFrame,
    const std::function<loom::net::NetworkSceneManagerBase*(loom::GameObject&)>& sceneManager = {}) {
    auto* object = loom::GameObject::Create("Runner");
    loom::GameObject::DontDestroyOnLoad(object);
    auto* runner = object->AddComponent<loom::net::NetworkRunner>();
    auto* scenes =
        sceneManager ? sceneManager(*object) : object->AddComponent<loom::net::NetworkSceneManagerBase>();
    SessionProps props;
    props.SessionId = "round";
    props.MissionId = "9-1";
    props.QuestId = "quest-1";
    loom::net::StartGameArgs args;
    args.gameMode = mode;
    args.sessionName = "PROD_round";
    args.sessionProperties = props.Properties();
    args.network = &net;
    args.sceneManager = scenes;
    args.scene = devices.engine(i).scenes().GetActiveScene();
    auto start = runner->StartGame(args);
    for (int f = 0; f < 300 && !start.IsCompleted(); ++f) runFrame();
    EXPECT_TRUE(start.IsCompleted() && start.Result().ok) << "device " << i;
    Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::MainGame, runner);
    Maps::Models::GameContext::SetSessionProps(
        std::make_shared<SessionProps>(runner->sessionInfo().properties));
    return runner;
}

// Starts every device's runner: device 0 hosts, the others join as clients.
inline std::vector<loom::net::NetworkRunner*> StartPeers(loom::testing::Devices& devices,
                                                         loom::net::InProcessNetwork& net) {
    auto frame = [&] { devices.RunFrame(); };
    std::vector<loom::net::NetworkRunner*> runners;
    for (size_t i = 0; i < devices.size(); ++i) {
        auto in = devices.Enter(i);
        runners.push_back(StartPeer(
            devices, i, i == 0 ? loom::net::GameMode::Host : loom::net::GameMode::Client, net, frame));
    }
    return runners;
}

// A w × d map of walkable ground with the placement index.
inline std::unique_ptr<Maps::Map> GroundMap(int32_t w, int32_t d) {
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    auto map = std::make_unique<Maps::Map>(w, d, 3, grid);
    Maps::TileGrid& tiles = *map->MainArea().TileData;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < d; ++y)
            for (int32_t layer : {0, 1}) {
                auto ground = tiles(x, y, layer);
                ground.TileType = Maps::TileType::Ground;
                ground.AreaType = Maps::AreaType::General;
                ground.TileAreaType = Maps::TileAreaType::Normal;
                ground.WorldCoord = loom::Vector3Int{x, y, layer};
                ground.WorldPosition = loom::Vector3{static_cast<float>(x), static_cast<float>(y), 0};
            }
    map->InitRegionalPlaceObjectAlgorithm();
    Maps::Models::GameContext::SetCurrentMap(map.get());
    return map;
}

}  // namespace Quillmoor::Missions::testing
