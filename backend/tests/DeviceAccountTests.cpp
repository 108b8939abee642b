// Two devices of one test process signed in with different accounts reach
// the same backend, each with its own token.

#include <chrono>
#include <thread>

#include "backend/tests/BackendTestSupport.h"
#include "platform/engine/testing/Devices.h"

using namespace Quillmoor;
using namespace Quillmoor::APIs;
using Quillmoor::testing::BackendTest;

// The access token belongs to whichever device is entered, so a request has to pick up its token
// from the device that starts it.
TEST_F(BackendTest, TwoSignedInDevicesReachTheBackendWithTheirOwnTokens) {
    Answer(200, "{}");
    loom::testing::Devices devices(2);
    const char* accounts[] = {"alice", "bob"};
    std::vector<loom::Task<API::GetHttpResponseMessageAsyncResult>> sent;
    for (size_t i = 0; i < 2; ++i) {
        // The device stays entered until this object goes out of scope at the end of the round.
        auto in = devices.Enter(i);
        EXPECT_FALSE(API::AccessToken.has_value()) << "a device starts signed out";
        API::AccessToken = std::string("token-of-") + accounts[i];
    }
    // Both requests are in flight at once; each completes into its device.
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        sent.push_back(
            API::GetHttpResponseMessageAsync(std::string("/players/") + accounts[i], "GET", "", "", ""));
    }
    // Await would pump the fixture's engine, not the devices, so their frames are run here. The 1
    // ms sleep gives the network real time, and 5000 rounds bound the wait.
    for (int f = 0; f < 5000 && !(sent[0].IsCompleted() && sent[1].IsCompleted()); ++f) {
        devices.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(sent[0].IsCompleted() && sent[1].IsCompleted());
    EXPECT_EQ(sent[0].Result().response.statusCode, 200);
    EXPECT_EQ(sent[1].Result().response.statusCode, 200);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (auto& r : requests) {
        // The two requests may arrive in either order, so each is matched by its path:
        // "/players/alice" gives "alice" and must carry "token-of-alice".
        const std::string account = r.target.substr(r.target.rfind('/') + 1);
        EXPECT_EQ(r.Header("Authorization"), "token-of-" + account) << r.target;
    }
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        EXPECT_EQ(API::AccessToken, std::string("token-of-") + accounts[i]);
    }
    // Entered explicitly, to read the token outside both devices.
    loom::Engine::Scope own(engine);
    EXPECT_EQ(API::AccessToken, "token-abc") << "the test's own engine keeps the process's sign-in";
}
