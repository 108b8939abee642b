/*
 * Each test gets a newly built fixture, whose constructor installs the sinks and services before
 * any manager exists. A test then calls `CreateManager` if it needs one, steps the engine with
 * `Frames`, and reads the results from `sink` and `log`. The sinks, the remote source and the
 * runner hook are static, so they reach beyond a single test; the constructor replaces some and
 * the destructor clears others.
 */
#pragma once
// An engine on a hand-stepped clock with the hub, the shipped localization
// tables, a recording sink, an in-memory remote configuration and the
// manager with its three providers.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsProviders.h"
#include "analytics/AnalyticsSink.h"
#include "analytics/RemoteConfigSource.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "core/util/CoroutineHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Transform.h"
#include "platform/localization/LocalizationSettings.h"

namespace Quillmoor::Analytics::test {

class AnalyticsTest : public ::testing::Test {
protected:
    // The engine is declared first so that it exists before the constructor creates objects, and
    // is destroyed after the other members.
    loom::Engine engine{loom::ManualClockOptions()};
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<InMemoryRemoteConfig> remote = std::make_shared<InMemoryRemoteConfig>();
    std::shared_ptr<loom::CaptureLogSink> log = std::make_shared<loom::CaptureLogSink>();
    // This points into the hub's component and is not owned here; the same goes for `manager`.
    IMessageHub* hub = nullptr;
    AnalyticsManager* manager = nullptr;

    AnalyticsTest() {
        // The capture comes first so that messages from the rest of the set-up are caught too.
        loom::Log::AddSink(log);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        auto* hubObject = loom::GameObject::Create("Hub");
        hub = &hubObject->AddComponent<MessageHubSingleton>()->GetMessageHub();
        hubObject->AddComponent<CoroutineHelper>();
        AnalyticsSinks::Set(sink);
        RemoteConfigSource::SetCurrent(remote);
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = settings.InitializationOperation();
        // Loading advances with the frames, and the short sleep gives it real time, since the
        // engine's own clock is stepped by hand.
        for (int i = 0; i < 10000 && !init.IsCompleted(); ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ~AnalyticsTest() override {
        // The hook may refer to locals of a test that has ended, so it must not survive the
        // fixture.
        AnalyticsManager::runnerIsServer = nullptr;
        loom::Log::RemoveSink(log);
    }

    // The manager with its providers on children, as the boot builds it.
    // `activate`: the second service was activated at start-up.
    AnalyticsManager* CreateManager(bool activate = true) {
        // Activation has to precede the JSON provider's creation, or that provider stays
        // uninitialised.
        if (activate) JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic();
        auto* root = loom::GameObject::Create("AnalyticsManager");
        auto child = [root](const char* name) {
            auto* object = loom::GameObject::Create(name);
            object->transform()->SetParent(root->transform());
            return object;
        };
        child("Parameter")->AddComponent<ParameterAnalyticsProvider>();
        child("Json")->AddComponent<JsonAnalyticsProvider>();
        child("Activation")->AddComponent<ActivationAnalyticsProvider>();
        // The manager is added last, when its providers are already in place on the children.
        manager = root->AddComponent<AnalyticsManager>();
        // Calls made during the set-up are dropped, so a test counts just its own.
        sink->calls.clear();
        return manager;
    }
    void Frames(int n = 2) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }
    // The event calls of one adapter.
    std::vector<AnalyticsCall> Events(const std::string& adapter) const {
        std::vector<AnalyticsCall> out;
        for (const auto& c : sink->Of(adapter)) {
            // Other operations, such as "profile_id", are left out; the order of the calls is
            // kept.
            if (c.operation == "event") out.push_back(c);
        }
        return out;
    }
};

}  // namespace Quillmoor::Analytics::test
