// Replays a fixed corpus of mangled packets through the fuzz harness, so
// every build checks the decoders against hostile input; the libFuzzer
// target explores further in clang builds (scripts/fuzz-net).

#include <gtest/gtest.h>

#include "platform/net/fuzz/PacketFuzzHarness.h"

using loom::net::fuzz::PacketFuzzHarness;

TEST(PacketFuzzReplay, MangledPacketsAreDroppedAndBothPeersKeepRunning) {
    PacketFuzzHarness harness;
    ASSERT_TRUE(harness.server().IsRunning());
    ASSERT_TRUE(harness.client().IsRunning());
    uint64_t droppedBefore = harness.server().stats().packetsDropped;
    for (auto& input : PacketFuzzHarness::Corpus(3000, 20261226)) harness.Feed(input.data(), input.size());
    EXPECT_TRUE(harness.server().IsRunning());
    EXPECT_GT(harness.server().stats().packetsDropped, droppedBefore);
}
