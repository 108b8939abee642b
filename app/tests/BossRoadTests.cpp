// The boss road: the queen's chapter won on the shipped executable, played
// by its script (app/roads/boss-chapter.script) in a team room a dedicated
// server holds for the chapter, beside three of our scripted network clients
// who fight.

#include "app/tests/ScriptRoad.h"

namespace {

using namespace Quillmoor::App::roads;

// The room's server is deployed for the queen's chapter as the map
// selection's chapter button starts it on a device: the Special planet's
// biome 9 with its quest "camp006". A chapter is no mission: its round is
// kept under the planet map's name, and a won one gives what the rules give
// a won round outside the missions, with no first-win premium and no step
// along the missions.
class BossRoad : public TeamRoomRoad {};

TEST_F(BossRoad, TheQueenFallsInAServersRoomAndTheChapterIsWonOnTheDevice) {
    ASSERT_NO_FATAL_FAILURE(
        OpenRoom("fight", {"-PlanetID", "0", "-BiomeID", "9", "-GeneralQuestId", "camp006"}));
    const Json won = rules["modes"]["quick_match"]["win"];
    ASSERT_TRUE(won.is_object()) << rules.dump();
    const int status = PlayInRoom(
        Filled(QUILLMOOR_ROADS "/boss-chapter.script", {{"{code}", kCode},
                                                        {"{exp}", std::to_string(won.value("exp", 0))},
                                                        {"{valor}", std::to_string(won.value("valor", 0))}}));
    EXPECT_EQ(status, 0) << Output(150);
    ExpectThePlayerStartedTheRoom();
    ExpectFriendsHeard("won");
    for (const Friend& f : friends) {
        const std::string out = ReadFile(folder / (f.who + ".out"));
        EXPECT_NE(out.find("enemy seen 1 Boss.SquirmQueen\n"), std::string::npos) << f.who;
        EXPECT_NE(out.find("way home open"), std::string::npos) << f.who;
    }
    const Json stored = StoredRound();
    const auto text = [](const Json& details, const char* key) {
        return details.contains(key) && details[key].is_string() ? details[key].get<std::string>()
                                                                 : std::string("(none)");
    };
    for (const auto& [who, end] : stored.items()) {
        const Json& details = end["updatedGameRound"]["details"];
        EXPECT_TRUE(details.value("isWin", false)) << who << ": " << end.dump();
        EXPECT_EQ(text(details, "mapId"), "planet0_biome9_camp006") << who;
        EXPECT_EQ(text(details, "gameMode"), "quick_match") << who;
    }
    ASSERT_TRUE(stored.contains(address)) << stored.dump();
    const Json& mine = stored[address];
    EXPECT_EQ(mine.value("characterExp", 0), won.value("exp", -1)) << mine.dump();
    EXPECT_EQ(mine.value("firstTimeGamma", 0), 0) << "a chapter has no first-win premium";
    EXPECT_GE(mine.value("sablePhotonGain", 0), won.value("photon", -1)) << mine.dump();
    const Json common = mine["rewardItems"].value("COMMON", Json::array());
    EXPECT_EQ(common, won["items"]) << mine.dump();
    EXPECT_EQ(LastCompletedMission(), "1-3") << "a chapter is no step along the missions";
}

// The first boss mission, 1-6, in a server's team room, by a player who
// has cleared the five missions before it: the four clear its waves and
// fell its boss, the bushi-bushi, the device shows the first win's reward and the
// experience a won mission gives, and back home the next mission, the
// second planet's first, is open.
TEST_F(BossRoad, TheFirstBossMissionIsWonInAServersRoomAndTheNextMissionOpens) {
    ASSERT_NO_FATAL_FAILURE(
        OpenRoom("fight", {"-MissionID", "1-6"}, {}, {"1-1", "1-2", "1-3", "1-4", "1-5"}));
    const Json won = rules["modes"]["mission"]["win"];
    const int status = PlayInRoom(Filled(QUILLMOOR_ROADS "/mission-with-friends.script",
                                         {{"{code}", kCode},
                                          {"{next}", "2-1"},
                                          {"{exp}", std::to_string(won.value("exp", 0))},
                                          {"{gamma}", std::to_string(rules.value("first_win_gamma", 0))}}));
    EXPECT_EQ(status, 0) << Output(150);
    ExpectThePlayerStartedTheRoom();
    ExpectFriendsHeard("won");
    for (const Friend& f : friends)
        EXPECT_NE(ReadFile(folder / (f.who + ".out")).find(" Boss.BushiBushi\n"), std::string::npos) << f.who;
    const Json stored = StoredRound();
    for (const auto& [who, end] : stored.items()) {
        EXPECT_TRUE(end["updatedGameRound"]["details"].value("isWin", false)) << who << ": " << end.dump();
    }
    EXPECT_EQ(LastCompletedMission(), "1-6") << "the profile fetched back home";
}

}  // namespace
