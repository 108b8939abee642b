/*
 * Gives each test its own engine, in-process network, hub and game handler, wired together through
 * static hooks that the destructor clears again. Nothing advances by itself: asynchronous work
 * moves only when the test steps the engine, which is what the waiting helper does. Extra runners
 * share the network and are remembered so that teardown can shut them down before the hooks go.
 */
#pragma once
// A device with a runner host on a stepped clock, and helpers to drive it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "net/GameHandler.h"
#include "net/NetworkTemplates.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking::testing {

class NetFixture : public ::testing::Test {
protected:
    NetFixture() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        Maps::Models::GameContext::ResetForTesting();
        RegisterNetworkTemplates();
        GameHandler::network = &net;
        GameHandler::adjustStartArgs = nullptr;
        // Reads the member at each call, so a test can flip dedicatedServer after construction.
        // The lambda holds this fixture's address, so the destructor has to clear it.
        GameInit::links().isDedicatedServer = [this] { return dedicatedServer; };
        scene = engine.scenes().CreateScene("Main");
        hubOwner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        handler = loom::GameObject::Create("GameHandler")->AddComponent<GameHandler>();
        engine.RunFrames(1);
    }
    ~NetFixture() override {
        for (auto& r : raw) {
            if (r && r->IsValid()) r->Shutdown(true);
        }
        // Steps the engine while the hooks are still set, so work left over from the shutdowns can
        // still reach the network.
        engine.RunFrames(2);
        GameHandler::network = nullptr;
        GameHandler::adjustStartArgs = nullptr;
        GameInit::links().isDedicatedServer = nullptr;
    }

    IMessageHub& hub() { return hubOwner->GetMessageHub(); }

    // Runs frames until the task is done (at most `frames`).
    template <class T>
    bool Finish(const loom::Task<T>& task, int frames = 600) {
        // A task that is already complete costs no frame, and one that completes during the last
        // allowed frame still counts.
        for (int i = 0; i < frames && !task.IsCompleted(); ++i) engine.RunFrames(1);
        return task.IsCompleted();
    }

    // A runner outside the host (another device's), on the same network.
    loom::net::NetworkRunner* StartRaw(loom::net::GameMode mode, const std::string& session,
                                       loom::net::SessionProperties props = {}, int players = 4) {
        // Names follow the number of runners kept so far: Raw0, then Raw1.
        auto* object = loom::GameObject::Create("Raw" + std::to_string(raw.size()), scene);
        auto* runner = object->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = mode;
        args.sessionName = session;
        args.sessionProperties = std::move(props);
        args.playerCount = players;
        args.scene = scene;
        args.network = &net;
        auto start = runner->StartGame(args);
        EXPECT_TRUE(Finish(start));
        // A start that ends with an error marks the test failed but does not stop it; the runner
        // is still kept for teardown and returned.
        EXPECT_TRUE(start.Result().ok) << session << ": " << start.Result().errorMessage;
        raw.push_back(runner);
        return runner;
    }

    // Declared before the engine, so it is destroyed after it.
    loom::net::InProcessNetwork net;
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    MessageHubSingleton* hubOwner = nullptr;
    GameHandler* handler = nullptr;
    bool dedicatedServer = false;
    std::vector<loom::Handle<loom::net::NetworkRunner>> raw;
};

// Counts the deliveries of a hub event.
template <class T>
struct Count {
    // The callback captures this, so a copy of the counter would not receive deliveries itself.
    explicit Count(IMessageHub& h)
        : hub(&h), token(h.Subscribe<T>([this](T& e) {
              ++n;
              last = e;
          })) {}
    ~Count() { hub->Unsubscribe(token); }
    IMessageHub* hub;
    int n = 0;
    T last{};
    // Declared last so that n and last are initialised before the subscription exists.
    SubscriptionToken token;
};

}  // namespace Quillmoor::Networking::testing
