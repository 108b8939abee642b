/*
 * Checks the path from the parameters of a new game through SessionProps to the property
 * dictionary and back. The first tests cover how the parameters choose a gameplay mode and fill
 * the properties. The next ones write a dictionary and read it again, once complete and once with
 * entries removed or of the wrong kind. The rest cover the map id, the rule for joining a session
 * and the debug text.
 */
#include <gtest/gtest.h>

#include "core/boot/SessionProps.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Networking::Models {
namespace {

using Attribute::EGameplayMode;
using Common::Models::MapId;

TEST(CreateGameParameters, GameplayModeFollowsQuestAndMission) {
    CreateGameParameters camp(MapId(1, 2), "camp002");
    EXPECT_EQ(camp.GameplayMode(), EGameplayMode::Campaign);
    // Without a given room name the parameters make one, as long as a GUID written with its
    // dashes.
    EXPECT_EQ(camp.RoomName().size(), 36u);
    EXPECT_EQ(camp.MissionId(), "");
    EXPECT_EQ(camp.GameMode(), loom::net::GameMode::Single);
    EXPECT_EQ(CreateGameParameters(MapId(1, 2), "m00g003").GameplayMode(), EGameplayMode::None);
    // The quest prefix is matched by case: camp002 means a campaign, Camp does not.
    EXPECT_EQ(CreateGameParameters(MapId(1, 2), "Camp").GameplayMode(), EGameplayMode::None);

    auto& chained = camp.WithMissionModeAndMissionID("m-1").WithRoomName("r").WithIsQuickMatch(true);
    // The With calls change the object and return it, so camp itself carries the new values below.
    EXPECT_EQ(&chained, &camp);
    // A mission id outweighs the campaign quest, which is still set.
    EXPECT_EQ(camp.GameplayMode(), EGameplayMode::Mission);
    EXPECT_EQ(camp.MissionId(), "m-1");
    EXPECT_EQ(camp.RoomName(), "r");
}

TEST(SessionProps, FromParametersGetsAFreshIdAndFourPlaces) {
    CreateGameParameters parameters(MapId(2, 3), "m00g003");
    parameters.WithRoomName("room").WithIsQuickMatch(true);
    SessionProps a(parameters), b(parameters);
    // Both ids must hold a value before the next line dereferences them.
    ASSERT_TRUE(a.SessionId && b.SessionId);
    EXPECT_NE(*a.SessionId, *b.SessionId);
    EXPECT_EQ(a.PlayerLimit, 4);
    EXPECT_FALSE(a.InGame);
    EXPECT_EQ(a.PlanetId, 2);
    EXPECT_EQ(a.BiomeId, 3);
    EXPECT_EQ(a.RoomName, "room");
    EXPECT_EQ(a.QuestId, "m00g003");
    EXPECT_EQ(a.MissionId, "");
    EXPECT_TRUE(a.IsQuickMatch);
}

TEST(SessionProps, PropertiesRoundTripWithTheirKeysAndKinds) {
    // Every field gets a value other than its default, so a key that is lost or misspelt on either
    // side shows up in the final comparison.
    SessionProps props;
    props.SessionId = "id";
    props.RoomName = "room";
    props.PlayerLimit = 3;
    props.PlanetId = 1;
    props.BiomeId = 4;
    props.MissionId = "m-01";
    props.InGame = true;
    props.QuestId = "camp002";
    props.IsQuickMatch = true;
    props.GameplayMode = EGameplayMode::Campaign;
    props.TeamRoomHint = 0xA5C;

    const auto dict = props.Properties();
    const std::pair<const char*, loom::net::SessionProperty> expected[] = {
        {"SessionId", std::string("id")},
        {"RoomName", std::string("room")},
        {"PlayerLimit", 3},
        {"PlanetId", 1},
        {"BiomeId", 4},
        {"MissionId", std::string("m-01")},
        {"InGame", 1},
        {"QuestId", std::string("camp002")},
        {"IsQuickMatch", 1},
        {"GameplayMode", 2},
        {"TeamRoomHint", 0xA5C},
    };
    // The loop looks only for expected keys; the size check is what catches an extra one.
    ASSERT_EQ(dict.size(), std::size(expected));
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(dict.contains(key)) << key;
        EXPECT_EQ(dict.at(key), value) << key;
    }
    EXPECT_EQ(SessionProps(dict), props);
}

TEST(SessionProps, MissingOrMistypedEntriesKeepTheDefaults) {
    // A server given no mission writes no MissionId entry (and logs it).
    loom::ScopedLogCapture log;
    SessionProps server;
    server.SessionId = "s";
    auto dict = server.Properties();
    EXPECT_FALSE(dict.contains("MissionId"));
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "SessionPropsUtilities.ConvertToSessionProp: value is null!"));

    // One entry is spoilt in each way: a removed key, a text for an integer, an integer for a
    // text, and a flag that is neither 0 nor 1. The first three leave the defaults, 4, 0 and no
    // value; the flag reads as false.
    dict.erase("PlayerLimit");
    dict["PlanetId"] = std::string("x");
    dict["RoomName"] = 7;
    dict["InGame"] = 2;
    SessionProps read(dict);
    EXPECT_EQ(read.SessionId, "s");
    EXPECT_EQ(read.PlayerLimit, 4);
    EXPECT_EQ(read.PlanetId, 0);
    EXPECT_EQ(read.RoomName, std::nullopt);
    EXPECT_EQ(read.MissionId, std::nullopt);
    EXPECT_FALSE(read.InGame);
    EXPECT_EQ(SessionProps(loom::net::SessionProperties{}), SessionProps());
}

TEST(SessionProps, MapId) {
    SessionProps props;
    // Each negative case sets just one of the two numbers below zero, to show that either alone
    // means no map.
    props.PlanetId = -1;
    EXPECT_FALSE(props.GetMapId());
    props.PlanetId = 0;
    props.BiomeId = -1;
    EXPECT_FALSE(props.GetMapId());
    props.BiomeId = 1;
    ASSERT_TRUE(props.GetMapId());
    EXPECT_TRUE(props.GetMapId()->Equals(0, 1));
    props.SetMapId(MapId(2, 3));
    EXPECT_EQ(props.PlanetId, 2);
    EXPECT_EQ(props.BiomeId, 3);
}

TEST(SessionProps, CanJoinSession) {
    struct Case {
        bool inGame;
        int maxPlayers, playerCount;
        bool canJoin;
    };
    // The limit is 4 throughout. A maximum of 5 with a count of 5 means 4 players, so it is full,
    // while a count of 3 means 2. A maximum of 8 matches neither expected size, counts as 0
    // players and can be joined. A running game refuses whatever the counts.
    const Case cases[] = {
        {true, 5, 1, false}, {false, 5, 5, false}, {false, 5, 3, true}, {false, 4, 4, false},
        {false, 4, 2, true}, {false, 8, 8, true},  {false, 5, 1, true},
    };
    for (const auto& c : cases) {
        SessionProps props;
        props.InGame = c.inGame;
        loom::net::SessionInfo info;
        info.maxPlayers = c.maxPlayers;
        info.playerCount = c.playerCount;
        EXPECT_EQ(props.CanJoinSession(info), c.canJoin)
            << c.inGame << " " << c.maxPlayers << " " << c.playerCount;
    }
}

TEST(SessionProps, DebugValuesListTheElevenFieldsInOrder) {
    // The exact text is compared, so adding, renaming or reordering a field, or changing a
    // default, needs a change here too.
    EXPECT_EQ(
        SessionProps().DEBUG_PROP_VALUES(),
        R"({"SessionId":null,"RoomName":null,"PlayerLimit":4,"PlanetId":0,"BiomeId":0,"MissionId":null,)"
        R"("InGame":false,"QuestId":null,"IsQuickMatch":false,"GameplayMode":0,)"
        R"("TeamRoomHint":-1})");
}

}  // namespace
}  // namespace Quillmoor::Networking::Models
