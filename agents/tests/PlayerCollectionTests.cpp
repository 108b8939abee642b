// Automatic collection once a second, the collector's choice of hits and
// the quadrant aim assist.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/player/Collection.h"
#include "agents/player/PlayerAgentInput.h"

namespace Quillmoor::Agents::testing {
namespace {

// The rows fix three rules. A hostile at x = 0 counts as right of the centre, so it is found for
// the aim {1, 1} and missed for {-1, 1}. Distance uses all three axes: {1, 1, 5} has a squared
// distance of 27 and loses to {2, 2, 0} with 8. A tie keeps the hostile listed first.
TEST(PlayerAutoAim, TheQuadrantAssistKeepsTheNearestHostileInTheAimsQuadrant) {
    const loom::Vector3 centre{0, 0, 0};
    struct Case {
        const char* name;
        std::vector<loom::Vector3> hostiles;
        loom::Vector2 aim;
        bool found;
        // A miss still writes the out parameter: the aim comes back unchanged, so the rows with
        // found = false repeat the aim here.
        loom::Vector2 result;
    } cases[] = {
        {"none at all", {}, {1, 1}, false, {1, 1}},
        {"only in other quadrants", {{-1, -1, 0}, {1, -2, 0}}, {1, 1}, false, {1, 1}},
        {"nearest in the quadrant", {{3, 3, 0}, {1, 2, 0}, {-0.5f, -0.5f, 0}}, {1, 1}, true, {1, 2}},
        {"straight up is up-right", {{0, 2, 0}}, {1, 1}, true, {0, 2}},
        {"straight up is not up-left", {{0, 2, 0}}, {-1, 1}, false, {-1, 1}},
        {"the first of equal distances", {{1, 2, 0}, {2, 1, 0}}, {1, 1}, true, {1, 2}},
        {"depth counts in the distance", {{1, 1, 5}, {2, 2, 0}}, {1, 1}, true, {2, 2}},
    };
    for (const Case& c : cases) {
        loom::Vector2 out;
        EXPECT_EQ(
            AgentAutoAim::TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(c.hostiles, centre, c.aim, out),
            c.found)
            << c.name;
        EXPECT_FLOAT_EQ(out.x, c.result.x) << c.name;
        EXPECT_FLOAT_EQ(out.y, c.result.y) << c.name;
    }
    const auto nearest = AgentAutoAim::Nearest({{3, 0, 0}, {1, 0, 0}, {1, 0, 0}}, centre);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_FLOAT_EQ(nearest->x, 1.0f) << "a hostile listed twice changes nothing";
}

TEST(PlayerCollector, TheNearestAcceptingCollectableIsCollectedAndTiesGoByNetworkId) {
    std::vector<std::string> tried;
    // Name and answer are captured by value because these parameters are gone by the time the
    // callback runs; only the list of attempts is shared by reference.
    auto hit = [&](const char* name, float d, uint32_t id, bool accepts) {
        return CollectHit{d, id, [&tried, name, accepts] {
                              tried.push_back(name);
                              return accepts;
                          }};
    };
    // Attempts go by distance: 1, then 4, then 9. The refusal at 1 leaves the limit of one unused,
    // the hit at 4 fills it, and the one at 9 is not tried.
    EXPECT_EQ(
        TryCollectHits({hit("far", 9, 1, true), hit("refuses", 1, 2, false), hit("near", 4, 3, true)}, 1), 1);
    EXPECT_EQ(tried, (std::vector<std::string>{"refuses", "near"})) << "a refusal does not count";
    tried.clear();
    // Id 4 goes before id 8 although it is listed second, so the order in which hits were gathered
    // does not decide a tie.
    EXPECT_EQ(TryCollectHits({hit("second", 1, 8, true), hit("first", 1, 4, true)}, 1), 1);
    EXPECT_EQ(tried, (std::vector<std::string>{"first"}));
    EXPECT_EQ(TryCollectHits({}, 1), 0);
}

struct FakeGun final : ICollectionGun {
    std::vector<std::string>& log;
    bool hasTarget = false;
    explicit FakeGun(std::vector<std::string>& log) : log(log) {}
    bool TryCollectNearestResource() override { return hasTarget; }
    void SetActive(bool active) override { log.push_back(active ? "gun on" : "gun off"); }
};

TEST(PlayerCollection, ChecksOnTheFirstTickAndThenOnceASecond) {
    std::vector<std::string> log;
    FakeGun gun(log);
    int32_t tick = 500;
    std::vector<int32_t> checks;
    // The clock is the captured tick variable, so the test moves time by changing it.
    CollectResource collect({&gun, nullptr, [&] { return tick; }, [] { return 60; },
                             [&](const char* sound) {
                                 log.push_back(sound);
                                 checks.push_back(tick);
                             },
                             [&] { log.push_back("released"); }, nullptr});
    collect.OnSpawned(true);
    PlayerAgentInput input;
    gun.hasTarget = true;
    for (; tick < 500 + 125; ++tick) collect.HandleInput(input);
    // Compared before the target is lost, because the stop sound runs through the same callback
    // and would append its own tick.
    EXPECT_EQ(checks, (std::vector<int32_t>{500, 560, 620}));
    gun.hasTarget = false;
    // The last check was at 620, so 680 is the next due tick and a single input triggers it.
    tick = 680;
    collect.HandleInput(input);
    collect.Network_DisableBehavior(EDisableHumanoidBehaviorSource::Dead);
    // Each successful check repeats gun and loop sound. The failed check and the disabling both
    // switch off and stop, so that pair appears twice before the release.
    EXPECT_EQ(log, (std::vector<std::string>{"gun off", "gun on", "Play_collectLoop", "gun on",
                                             "Play_collectLoop", "gun on", "Play_collectLoop", "gun off",
                                             "Stop_collectLoop", "gun off", "Stop_collectLoop", "released"}));
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
