#include "platform/engine/RingQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>

namespace loom {
namespace {

// The queue against a std::deque under the same random pushes, takes and
// erasures: the ends wrap round the block, it grows while wrapped, and
// every state must hold the same elements in the same order.
TEST(RingQueueTests, KeepsADequesOrderThroughWrapsGrowthAndErasures) {
    std::mt19937 draw(97);
    RingQueue<std::string> ring;
    std::deque<std::string> model;
    int next = 0;
    for (int step = 0; step < 20000; ++step) {
        const int op = static_cast<int>(draw() % 10);
        // Long strings, so a lost or doubled move shows as a wrong text.
        if (op < 5 || model.empty()) {
            std::string s = "request number " + std::to_string(next++) + " with a long tail";
            ring.push_back(s);
            model.push_back(s);
        } else if (op < 8) {
            ASSERT_EQ(ring.take_front(), model.front());
            model.pop_front();
        } else if (op == 8) {
            const size_t i = draw() % model.size();
            ring.erase_at(i);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            const int mod = 2 + static_cast<int>(draw() % 5);
            auto drop = [&](const std::string& s) { return std::stoi(s.substr(15)) % mod == 0; };
            const size_t removed = ring.erase_if(drop);
            ASSERT_EQ(removed, static_cast<size_t>(std::erase_if(model, drop)));
        }
        ASSERT_EQ(ring.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i], model[i]) << "step " << step;
        if (!model.empty()) {
            ASSERT_EQ(ring.front(), model.front());
        }
    }
}

// What leaves the queue is released then, not when its slot is next used;
// and once the queue has grown, filling and draining keeps its block.
TEST(RingQueueTests, ReleasesWhatLeavesAndKeepsItsRoom) {
    RingQueue<std::shared_ptr<int>> ring;
    auto held = std::make_shared<int>(1);
    for (int i = 0; i < 5; ++i) ring.push_back(held);
    ring.pop_front();
    ring.erase_at(1);
    ring.erase_if([](const std::shared_ptr<int>&) { return false; });
    EXPECT_EQ(held.use_count(), 4);
    ring.clear();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(ring.empty());

    const size_t room = ring.capacity();
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 7; ++i) ring.push_back(held);
        for (int i = 0; i < 7; ++i) ring.pop_front();
    }
    EXPECT_EQ(ring.capacity(), room);
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace loom
