/*
 * Tests the player spawn rules: the positions handed to players, the source of a player's state,
 * the starting hit points and the name tag's text. The position cases need a booted device with
 * engine 0 entered, because they count the errors that reach the log. The other rules are called
 * directly, with no engine set up.
 */
#include <optional>

#include "AgentTestKit.h"
#include "agents/player/PlayerSpawnRules.h"

namespace Quillmoor::Agents::testing {
namespace {

// Exact float comparison is enough here, since each expected position is a copy of a given one or
// zero.
bool Same(const loom::Vector3& a, const loom::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A booted device, so the spawner's errors reach the log.
struct PlayerSpawnPositions : DevicesFixture {
    void SetUp() override {
        StartPeers({loom::net::GameMode::Single});
        in.emplace(devices->engine(0));
    }
    void TearDown() override { in.reset(); }
    std::optional<loom::Engine::Scope> in;
};

TEST_F(PlayerSpawnPositions, ExtraPlayersShareTheFirstPositionWithOneErrorEach) {
    const loom::Vector3 a{1, 2, 0}, b{3, 4, 0}, origin{0, 0, 0};
    struct Case {
        std::vector<loom::Vector3> given;
        int players;
        std::vector<loom::Vector3> want;
        int errors;
    };
    const Case cases[] = {
        {{a, b}, 4, {a, b, a, a}, 2},
        {{a, b}, 2, {a, b}, 0},
        {{a, b}, 1, {a}, 0},
        {{}, 2, {origin, origin}, 3},  // one empty-queue error, then one per player
        {{a}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps one case's errors out of the next count.
        loom::ScopedLogCapture log;
        const auto got = AssignSpawnPositions(c.given, c.players);
        // Stops on a size mismatch, because the loop below indexes want by got's size.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.want[i])) << "player " << i;
        EXPECT_EQ(log->Count(loom::LogLevel::Error), static_cast<std::size_t>(c.errors));
    }
}

TEST(PlayerSpawnRules, StateSourceHitPointsAndNameTag) {
    EXPECT_EQ(PlayerStateSourceFor(Attribute::EGameState::HomeSpace), EPlayerStateSource::LocalProfile);
    EXPECT_EQ(PlayerStateSourceFor(Attribute::EGameState::MainGame), EPlayerStateSource::RoomPlayerRecord);
    EXPECT_EQ(PlayerStateSourceFor(Attribute::EGameState::SocialHub), EPlayerStateSource::HubPlayerEntry);
    EXPECT_FALSE(PlayerStateSourceFor(Attribute::EGameState::HomeSpaceInRoom).has_value());

    struct Case {
        int hp, max, want;
    };
    // Values outside 1 to max start at max: 0, -5 and 561 all become 560, while 1 stays 1.
    for (const auto& c :
         {Case{0, 560, 560}, Case{561, 560, 560}, Case{1, 560, 1}, Case{560, 560, 560}, Case{-5, 560, 560}})
        EXPECT_EQ(StartingHitPoints(c.hp, c.max), c.want) << c.hp;

    EXPECT_EQ(NameTagText(true, "Moss"), "YOU");
    EXPECT_EQ(NameTagText(false, "Moss"), "Moss");
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
