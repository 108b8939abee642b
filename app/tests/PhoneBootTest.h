#pragma once
// The executable's boot on a phone in process: a device folder of its own,
// a stored access token, a loopback HTTPS backend answered by `Serve`, and
// a manual clock the tests pump frame by frame. The device signs in as Alice.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Boot.h"
#include "app/tests/PumpFrames.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/boot/GameInit.h"
#include "core/hub/IMessageHub.h"
#include "core/hub/MessageHubSingleton.h"
#include "maps/definitions/MapDataLinks.h"
#include "missions/RoundSteps.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::test {

class PhoneBootTest : public ::testing::Test {
protected:
    // `prefix` names the device folder, a temporary folder of the test's own.
    void StartDevice(const std::string& prefix) {
        device_.emplace(prefix);
        folder_ = device_->string();
        loom::Application::SetPersistentDataPath(folder_);
        loom::securestore::SecureStore::SetDefaultFolder(folder_);
        loom::PlayerPrefs::Reload();
        loom::securestore::SecureStore::Default().Set("AccessToken", "token-of-alice");
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
        backend.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            Serve(req, res);
        });
        GameInit::links().isMobile = [] { return true; };
    }
    void TearDown() override {
        GameInit::links().isMobile = nullptr;
        App::Shutdown();
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
        // A request still in flight must not reach Serve once the test's own
        // half of the fixture is destroyed.
        backend.Stop();
    }

    // The backend's answers, one request at a time.
    virtual void Serve(const httplib::Request& req, httplib::Response& res) = 0;

    // The signed-in player's game profile, past the control tutorial and at
    // `onboardingState`, with the fields `more` a test's scene needs.
    static nlohmann::json AliceProfile(int onboardingState,
                                       const nlohmann::json& more = nlohmann::json::object()) {
        nlohmann::json profile = {
            {"address", "0xA11CE"},
            {"username", "alice"},
            {"display_name", "Alice"},
            {"skipTutorial", {{"CompletedControlTutorial", true}, {"OnboardingState", onboardingState}}}};
        profile.update(more);
        return profile;
    }
    static void Reply(httplib::Response& res, const nlohmann::json& body) {
        res.set_content(body.dump(), "application/json");
    }

    // Boots as the executable does; the device's hub once it exists, else none.
    IMessageHub* Boot() {
        App::Boot();
        if (!Pump([] { return MessageHubSingleton::Instance() != nullptr; })) return nullptr;
        return &MessageHubSingleton::Instance()->GetMessageHub();
    }

    bool Pump(const std::function<bool()>& done, int frames = 3000) {
        return PumpFrames(engine, done, frames);
    }

    static loom::EngineOptions Options() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }

    loom::Engine engine{Options()};
    loom::http::testing::LoopbackServer backend;
    std::optional<loom::TempFolder> device_;
    std::string folder_;

private:
    std::mutex mutex_;
};

}  // namespace Quillmoor::test
