#pragma once
// Peers for multi-runner tests: one engine on a hand-stepped clock, one
// in-process network, each runner in its own scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

namespace loom::net::testing {

// Records the callbacks a runner raised, as text, in order.
struct Recorder : RunnerCallbacks {
    std::vector<std::string> events;
    std::vector<std::vector<SessionInfo>> lists;
    ShutdownReason shutdown = ShutdownReason::Ok;
    bool shutDown = false;
    int missing = 0;
    void OnPlayerJoined(NetworkRunner&, PlayerRef p) override {
        events.push_back("joined " + std::to_string(p.raw));
    }
    void OnPlayerLeft(NetworkRunner&, PlayerRef p) override {
        events.push_back("left " + std::to_string(p.raw));
    }
    void OnShutdown(NetworkRunner&, ShutdownReason r) override {
        shutDown = true;
        shutdown = r;
        events.push_back(std::string("shutdown ") + ToString(r));
    }
    void OnConnectedToServer(NetworkRunner&) override { events.push_back("connected"); }
    void OnDisconnectedFromServer(NetworkRunner&, ShutdownReason r) override {
        events.push_back(std::string("disconnected ") + ToString(r));
    }
    void OnSessionListUpdated(NetworkRunner&, const std::vector<SessionInfo>& l) override {
        lists.push_back(l);
    }
    void OnInputMissing(NetworkRunner&, PlayerRef, const NetworkInput&) override { ++missing; }
};

struct Peer {
    Scene* scene = nullptr;
    Handle<NetworkRunner> runner;  // null once a shutdown destroyed it
    std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();
};

struct NetFixture : ::testing::Test {
    NetFixture()
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
    }
    ~NetFixture() override {
        for (auto& p : peers) {
            if (p->runner) p->runner->RemoveCallbacks(p->recorder.get());
        }
        for (auto& name : templates) TemplateRegistry::Instance().Remove(name);
    }

    void Template(const std::string& name, TemplateRegistry::Builder builder) {
        TemplateRegistry::Instance().Register(name, std::move(builder));
        templates.push_back(name);
    }

    Peer& MakePeer(const std::string& name) {
        auto p = std::make_unique<Peer>();
        p->scene = engine.scenes().CreateScene(name);
        p->runner = GameObject::Create(name + "Runner", p->scene)->AddComponent<NetworkRunner>();
        p->runner->AddCallbacks(p->recorder.get());
        peers.push_back(std::move(p));
        return *peers.back();
    }

    StartGameArgs Args(Peer& p, GameMode mode, int players = 4) {
        StartGameArgs a;
        a.gameMode = mode;
        a.sessionName = "Room";
        a.scene = p.scene;
        a.network = &net;
        a.playerCount = players;
        a.snapshotRate = snapshotRate;
        return a;
    }

    // Starts and runs frames until the start completed.
    StartGameResult Start(Peer& p, GameMode mode, int players = 4) {
        return Start(p, Args(p, mode, players));
    }
    StartGameResult Start(Peer& p, StartGameArgs args) {
        auto task = p.runner->StartGame(args);
        for (int i = 0; i < 200 && !task.IsCompleted(); ++i) Frames(1);
        EXPECT_TRUE(task.IsCompleted());
        return task.IsCompleted() ? task.Result() : StartGameResult{};
    }

    void Frames(int n) { engine.RunFrames(n, 1.0 / 60.0); }

    // Most tests here follow state tick by tick: one snapshot a tick. A
    // fixture about snapshots themselves runs at the default rate.
    int snapshotRate = 60;
    InProcessNetwork net;  // outlives the runners, which go with the engine
    Engine engine;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::string> templates;
};

}  // namespace loom::net::testing
