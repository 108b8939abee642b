// The server's client of the fleet's sidecar against a stand-in of the
// sidecar's HTTP interface: the record says where the server is published,
// the calls arrive in their order (ready, pings,
// shutdown last, sent even as the client goes away), the watch follows the
// record's state, a ping storm stays a few pings, and a sidecar that does
// not answer neither blocks nor crashes the server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/metrics/AgonesSdk.h"
#include "platform/net/metrics/tests/Sidecar.h"

namespace {

using loom::net::AgonesSdk;
using loom::net::testing::Sidecar;
using Clock = std::chrono::steady_clock;

TEST(AgonesSdk, ReadyPingsAndShutdownReachTheSidecarInOrderAndTheWatchFollowsTheState) {
    Sidecar sidecar;
    ASSERT_GT(sidecar.port, 0);
    // Where the fleet publishes the server: the record's address and the
    // host port of the named container port.
    EXPECT_EQ(AgonesSdk::PublicAddress(sidecar.port, "game", 1000), "udp://10.0.0.1:7001");
    EXPECT_EQ(AgonesSdk::PublicAddress(sidecar.port, "other", 300), "") << "no such port in the record";
    {
        AgonesSdk sdk(sidecar.port);
        EXPECT_TRUE(Sidecar::Within(3000, [&] { return sdk.state() == "Ready"; })) << sdk.state();
        sdk.Ready();
        ASSERT_TRUE(Sidecar::Within(3000, [&] { return !sidecar.Calls().empty(); }));
        // A frame's worth of pings at once is not a frame's worth of requests.
        for (int i = 0; i < 200; ++i) sdk.Health();
        ASSERT_TRUE(Sidecar::Within(3000, [&] { return sidecar.Calls().size() >= 2; }));
        sidecar.allocate = true;
        EXPECT_TRUE(Sidecar::Within(3000, [&] { return sdk.state() == "Allocated"; })) << sdk.state();
        sdk.Shutdown();
        // Going away right after asking still says it.
    }
    const auto calls = sidecar.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "/ready");
    EXPECT_EQ(calls.back(), "/shutdown");
    int pings = 0;
    for (const auto& c : calls) pings += c == "/health";
    EXPECT_GE(pings, 1);
    EXPECT_LT(pings, 20) << "the pings were coalesced";
    for (const auto& body : sidecar.bodies) EXPECT_EQ(body, "{}");
}

TEST(AgonesSdk, ASidecarThatDoesNotAnswerBlocksNothingAndTheSettingDecidesWhetherThereIsAClient) {
    // A sidecar that takes connections and never answers: the calls fail
    // aside, each within its second, and the server goes on.
    httplib::Server hung;
    const int port = hung.bind_to_any_port("127.0.0.1");  // listening, never accepting
    ASSERT_GT(port, 0);
    const auto start = Clock::now();
    {
        AgonesSdk sdk(port);
        sdk.Ready();
        sdk.Health();
        sdk.Shutdown();
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0)
            << "the calls do not wait";
        EXPECT_EQ(sdk.state(), "");
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 6) << "going away waits briefly";

    struct Case {
        const char* value;  // null: unset
        bool client;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"9358", true}, Case{"0", false},
                          Case{"70000", false}, Case{"93x", false}}) {
        if (c.value)
            setenv("AGONES_SDK_HTTP_PORT", c.value, 1);
        else
            unsetenv("AGONES_SDK_HTTP_PORT");
        auto sdk = AgonesSdk::FromEnvironment();
        EXPECT_EQ(sdk != nullptr, c.client) << (c.value ? c.value : "unset");
        if (sdk) {
            EXPECT_EQ(sdk->port(), 9358);
        }
    }
    unsetenv("AGONES_SDK_HTTP_PORT");
}

}  // namespace
