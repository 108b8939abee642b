// The collection record and its tick arithmetic: the 84-byte wire layout,
// progress with several collectors, re-basing when collectors join or leave,
// the revert and its resumption, and the refused starts and stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "maps/resources/CollectionUtility.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {
namespace {

constexpr CollectionClock At(int32_t tick) {
    return {tick, 60, 1.0f / 60.0f};
}

TEST(CollectionRecord, IsLaidOutAsTheWireRecord) {
    MapResourceNetworkData data;
    const auto guid = loom::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff").value();
    data.SetInstanceGuid(guid);
    data.SetIsActivelyTracked(true);
    data.SetIsBeingCollected(true);
    data.StartTick = -2;
    data.AgentsCollecting.Add(7);
    data.AgentsCollecting.Add(9);
    uint8_t bytes[84];
    std::memcpy(bytes, &data, sizeof bytes);
    const uint8_t guidBytes[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(std::memcmp(bytes, guidBytes, 16), 0) << "the standard 16-byte layout";
    EXPECT_EQ(bytes[16], 0b011);
    EXPECT_EQ(bytes[17] | bytes[18] | bytes[19], 0);
    int32_t start;
    std::memcpy(&start, bytes + 20, 4);
    EXPECT_EQ(start, -2);
    uint32_t words[15];
    std::memcpy(words, bytes + 24, sizeof words);
    // Count, first, last; then per slot previous, next, id.
    const uint32_t expected[15] = {2, 1, 2, 0, 2, 7, 1, 0, 9, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
    EXPECT_EQ(data.InstanceGuid(), guid);
    data.AgentsCollecting.Remove(7);
    EXPECT_EQ(data.AgentsCollecting.ToVector(), std::vector<uint32_t>{9});
    EXPECT_EQ(data.AgentsCollecting.First(), 9u);
}

// Words from a peer decide the collector list's links: a loop or a link out
// of range ends the walk, and every question answers from the same walk.
TEST(CollectionRecord, ACollectorListFromBrokenWordsIsReadAsFarAsItsLinksHold) {
    struct Case {
        const char* name;
        uint32_t first, next0, next1;
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {"a loop back to the first", 2, 2, 1, {6, 5}},
        {"a link past the end", 1, 9, 0, {5}},
        {"a first link past the end", 9, 0, 0, {}},
        {"a slot linking to itself", 1, 1, 0, {5}},
    };
    for (const Case& c : cases) {
        MapResourceCollectors list;
        list.words[0] = 2;
        list.words[1] = c.first;
        list.words[3 + 1] = c.next0;
        list.words[3 + 2] = 5;
        list.words[6 + 1] = c.next1;
        list.words[6 + 2] = 6;
        EXPECT_EQ(list.ToVector(), c.ids) << c.name;
        EXPECT_EQ(list.Count(), static_cast<int>(c.ids.size())) << c.name;
        EXPECT_EQ(list.Empty(), c.ids.empty()) << c.name;
        EXPECT_EQ(list.First(), c.ids.empty() ? 0u : c.ids.front()) << c.name;
        for (uint32_t id : {5u, 6u, 7u}) {
            const bool listed = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(list.Contains(id), listed) << c.name << " " << id;
        }
    }
}

struct Collection : ::testing::Test {
    Collection() { loom::Log::SetStderrEnabled(false); }
    ~Collection() override { loom::Log::SetStderrEnabled(true); }
    const loom::Guid guid = loom::Guid::Parse("0a0b0c0d-0000-0000-0000-000000000001").value();
    MapResourceNetworkData data;

    void Start(int32_t tick, uint32_t agent, float T) {
        if (!data.IsActivelyTracked()) {
            data = {};
            CollectionUtility::OnInitialStartToCollect(At(tick), data);
        } else {
            MapResourceNetworkData next = data;
            ASSERT_TRUE(
                CollectionUtility::OnSubsequentAttemptToStartToCollect(At(tick), agent, T, data, next));
            data = next;
        }
        CollectionUtility::OnStartToCollectDefaultSetup(agent, guid, data);
    }
    float ProgressAt(int32_t tick, float T, bool* over = nullptr) {
        return CollectionUtility::Progress(At(tick), static_cast<float>(tick), T, data, over);
    }
};

TEST_F(Collection, SeveralCollectorsFinishSoonerAndAJoinerKeepsTheBar) {
    // A 3-second resource in a room of two: T = 6 s.
    const float T = 6;
    struct Case {
        const char* what;
        int collectors;
        int32_t finishTick;
    } cases[] = {{"one collector takes 6 s", 1, 360}, {"two together take 3 s", 2, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data = {};
        for (int a = 0; a < c.collectors; ++a) Start(0, 10 + a, T);
        bool over = false;
        ProgressAt(c.finishTick - 1, T, &over);
        EXPECT_FALSE(over);
        EXPECT_FLOAT_EQ(ProgressAt(c.finishTick, T, &over), 1.0f);
        EXPECT_TRUE(over);
    }
    // Two collectors at 50 %; a third joins: the bar stays, the rest takes
    // (T ÷ 3) × 0.5 = 1 s.
    data = {};
    Start(0, 1, T);
    Start(0, 2, T);
    EXPECT_FLOAT_EQ(ProgressAt(90, T), 0.5f);
    Start(90, 3, T);
    EXPECT_FLOAT_EQ(ProgressAt(90, T), 0.5f);
    bool over = false;
    ProgressAt(149, T, &over);
    EXPECT_FALSE(over);
    ProgressAt(150, T, &over);
    EXPECT_TRUE(over);
    // One of the three leaves at 75 %: two go on from 75 %.
    CollectionUtility::OnStopCollecting(At(120), 2, T, data);
    EXPECT_FLOAT_EQ(ProgressAt(120, T), 0.75f);
    EXPECT_EQ(data.AgentsCollecting.ToVector(), (std::vector<uint32_t>{1, 3}));
}

TEST_F(Collection, TheLastLeaverRevertsAndAStartResumesWhereTheRevertIs) {
    const float T = 3;  // 180 ticks; a full revert takes 90
    Start(0, 1, T);
    EXPECT_FLOAT_EQ(ProgressAt(108, T), 0.6f);
    CollectionUtility::OnStopCollecting(At(108), 1, T, data);
    EXPECT_TRUE(data.IsReverting());
    EXPECT_TRUE(data.AgentsCollecting.Empty());
    EXPECT_FLOAT_EQ(ProgressAt(108, T), 0.6f) << "the bar falls from where it was";
    // 60 % → 20 %: 0.4 × T × 0.5 = 0.6 s = 36 ticks; 0 after 0.6 × T × 0.5.
    EXPECT_FLOAT_EQ(ProgressAt(144, T), 0.2f);
    bool over = false;
    ProgressAt(161, T, &over);
    EXPECT_FALSE(over);
    EXPECT_FLOAT_EQ(ProgressAt(162, T, &over), 0.0f);
    EXPECT_TRUE(over);
    // A start at 20 % on the way down goes on upwards from 20 %.
    Start(144, 2, T);
    EXPECT_TRUE(data.IsBeingCollected());
    EXPECT_FLOAT_EQ(ProgressAt(144, T), 0.2f);
    EXPECT_FLOAT_EQ(ProgressAt(144 + 36, T), 0.4f);
}

TEST_F(Collection, ReBasingRoundsHalvesToEven) {
    // c − Round(nOld × (c − s) ÷ nNew): 3 × 5 ÷ 2 = 7.5 → 8; 1 × 5 ÷ 2 = 2.5 → 2.
    EXPECT_EQ(CollectionUtility::GetNewStartCollectTick(105, 100, 3, 2), 97);
    EXPECT_EQ(CollectionUtility::GetNewStartCollectTick(105, 100, 1, 2), 103);
    // c − Round((s + Round(R × T) − c) × 0.5): (0 + 3 − 0) × 0.5 = 1.5 → 2.
    EXPECT_EQ(CollectionUtility::GetStartRevertTick(60, 0.05f, 0, 0), -2);
    // c − Round((s + Round(T × 0.5 × R) − c) × 2).
    EXPECT_EQ(CollectionUtility::GetRevertedStartCollectTick(At(0), 1.0f, 10, 20), 20 - 40);
}

TEST_F(Collection, RefusedStartsAndStopsChangeNothing) {
    const float T = 3;
    loom::ScopedLogCapture log;
    Start(0, 1, T);
    for (uint32_t agent : {2u, 3u, 4u}) Start(10, agent, T);
    const MapResourceNetworkData four = data;
    struct Refused {
        const char* what;
        uint32_t agent;
        const char* line;
    } starts[] = {{"a collector starting twice", 1, "1 is already collecting!"},
                  {"a fifth collector", 5, "5 cannot join, 4 agents are collecting already!"}};
    for (const Refused& r : starts) {
        SCOPED_TRACE(r.what);
        MapResourceNetworkData next = data;
        EXPECT_FALSE(CollectionUtility::OnSubsequentAttemptToStartToCollect(At(20), r.agent, T, data, next));
        EXPECT_EQ(std::memcmp(&next, &four, sizeof next), 0) << "nothing re-based";
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, r.line));
    }
    CollectionUtility::OnStopCollecting(At(20), 9, T, data);
    EXPECT_TRUE(log->Contains(
        loom::LogLevel::Error,
        "Station.StopCollecting: 9 is not collecting the station, nothing to stop! Ignoring..."));
    EXPECT_EQ(std::memcmp(&data, &four, sizeof data), 0);
    // A stop on a reverting or collected record does nothing.
    for (uint32_t agent : {1u, 2u, 3u, 4u}) CollectionUtility::OnStopCollecting(At(30), agent, T, data);
    ASSERT_TRUE(data.IsReverting());
    const MapResourceNetworkData reverting = data;
    CollectionUtility::OnStopCollecting(At(31), 1, T, data);
    EXPECT_EQ(std::memcmp(&data, &reverting, sizeof data), 0);
    // A list of collectors on a record that is not being collected is refused.
    MapResourceNetworkData odd = reverting;
    odd.AgentsCollecting.Add(8);
    MapResourceNetworkData next = odd;
    EXPECT_FALSE(CollectionUtility::OnSubsequentAttemptToStartToCollect(At(40), 2, T, odd, next));
    EXPECT_TRUE(log->Contains("IsBeingCollected: False, originalNumberOfPlayersCollecting: 1."));
}

}  // namespace
}  // namespace Quillmoor::Maps
