/*
 * Prepares an engine, a logger, a message hub and two loopback servers, then aims the client's
 * static settings at them. A test starts a task, Await runs engine frames until it completes, and
 * the server's record shows what was sent. The client settings are static and outlive the fixture
 * object, so they are reset both before and after a test.
 */
#pragma once
// A running engine, an HTTPS loopback server the REST client trusts and
// points at, and fresh client settings for every test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/links/Neighbours.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::testing {

inline const std::string kSharedKey = "0123456789abcdefghijklmnopqrstuvwxyz012345678901";

class BackendTest : public ::testing::Test {
protected:
    // With a manual clock, engine time moves when a test advances it. Built in a function so that
    // the engine can be constructed directly as a member.
    static loom::EngineOptions ManualOptions() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }

    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        folder_ = scratch_.string();
        loom::securestore::SecureStore::SetDefaultFolder(folder_);
        // Trust both throwaway servers.
        std::string ca = folder_ + "/ca.pem";
        {
            // The inner block closes the stream, so the joined certificates are fully written
            // before the client is given the file.
            std::ofstream out(ca);
            out << std::ifstream(server.certificateFile()).rdbuf()
                << std::ifstream(staging.certificateFile()).rdbuf();
        }
        loom::http::Client::Shared().SetCaFile(ca);
        // The reset comes first; after the setters it would undo them.
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(server.baseUrl(), staging.baseUrl());
        APIs::API::SetGameVersion("1.4.2");
        APIs::API::SetBuildKey("build-7");
        APIs::API::AccessToken = "token-abc";
        APIs::JWTHelper::SetSharedKey(kSharedKey);
        // Drops callbacks an earlier test installed, which may refer to that test's local
        // variables.
        APIs::Neighbours() = APIs::APINeighbours();
        APIs::detail::RequestTimeouts() = {};
    }

    void TearDown() override {
        APIs::API::ResetForTests();
        APIs::Neighbours() = APIs::APINeighbours();
        APIs::detail::RequestTimeouts() = {};
        loom::http::Client::Shared().SetCaFile("");
        loom::Log::SetStderrEnabled(true);
    }

    // Runs frames until `task` completes and gives its result (or rethrows).
    template <class T>
    T Await(const loom::Task<T>& task) {
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // The message of the failure `task` ends with; empty when it succeeds.
    template <class T>
    std::string FailureOf(const loom::Task<T>& task) {
        try {
            Await(task);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    void Answer(int status, std::string body) {
        // Status and body are captured by value, as the handler runs after this call has returned.
        // It stays in place for later requests until it is replaced.
        server.SetHandler([status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }

    loom::http::testing::RecordedRequest LastRequest() {
        auto all = server.Requests();
        EXPECT_FALSE(all.empty());
        // With nothing recorded an empty request is returned, so the caller's checks fail instead
        // of reading past an empty list.
        return all.empty() ? loom::http::testing::RecordedRequest{} : all.back();
    }

    // Declared first and so destroyed last, after the servers and the folder.
    loom::Engine engine{ManualOptions()};
    MessageHubSingleton* hub = nullptr;
    loom::http::testing::LoopbackServer server;
    loom::http::testing::LoopbackServer staging;
    loom::TempFolder scratch_{"quillmoor-backend"};
    std::string folder_;
};

}  // namespace Quillmoor::testing
