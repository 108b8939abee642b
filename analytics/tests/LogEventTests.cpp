// The typed log events as both services receive them, through the manager.

#include <functional>
#include <memory>

#include "analytics/events/LogEvents.h"
#include "analytics/tests/AnalyticsTestFixture.h"

namespace Quillmoor::Analytics::test {
namespace {

// Rows fill these fields by position, so a new field belongs at the end with a default value; put
// anywhere else, it shifts the rows of the table. Together the fields describe three outcomes:
// refused by the event's own checks (`sent` false), accepted but delivered nowhere
// (`reachesServices` false), or delivered to both services, once as `parameters` and once as
// `json`.
struct Case {
    const char* name;
    std::function<std::unique_ptr<AnalyticsEvent>()> make;
    bool sent;  // passes the manager's checks
    // Compared for delivered rows only. Refused rows leave it "", and the key of a row such as
    // "item" is there for the reader, because the loop moves on before looking at it.
    std::string key;
    std::vector<AnalyticsParam> parameters;  // of the first adapter; none: key only
    // Compared as exact text, so member order and number format count: a duration of 2.0 has to
    // arrive as 2.0, not as 2.
    std::string json;                        // of the second adapter; empty: key only
    // False for the item, interact and resource rows, whose events pass the checks and yet appear
    // at neither service. Being last with a default lets the other rows leave it out.
    bool reachesServices = true;
};

// Defers construction: the row stores the arguments, and the event is built when the loop calls
// `make`, after the manager exists. E is named by the caller, while A is deduced, which is why
// rows write std::string("Home"): the closure then owns a string instead of holding a pointer to
// characters.
template <class E, class... A>
std::function<std::unique_ptr<AnalyticsEvent>()> Make(A... args) {
    // Captures by value, since `args` are gone once Make returns. Each call builds a new event
    // from the stored copies.
    return [=] { return std::make_unique<E>(args...); };
}

// The argument order differs from the event's own: `players` comes second here but is the fourth
// field. Entry(7, 2, 0) gives weapon 7, two players and no augment, and is sent; a weapon of 0 or
// a player count of 0 has the event refused.
EnterMapEvent Entry(uint16_t weapon, int32_t players, uint16_t augment) {
    return EnterMapEvent{"round-1", "Forest", "q-1", players, 80, "bfoap_ezufq_oy", weapon, augment, 0};
}

// One manager handles the rows in turn. For each, the event is built, checked directly, logged,
// and then read back from the records of both services.
TEST_F(AnalyticsTest, EveryTypedEventReachesEachServiceInItsOwnForm) {
    // One character over the 100 that the popup rows expect to survive, so the cut shows. The row
    // with an empty title reuses this text to show that the title, not the long content, causes
    // the refusal.
    const std::string longText(101, 'x');
    // The two forms differ in more than layout. A flag is the string "true" as a parameter but a
    // bare true in JSON, and an augment of 0 is sent as a parameter but left out of the JSON.
    // Integers are expected as int64_t and floats as double, so 12.3f turns up as
    // 12.300000190734863, the float's exact neighbour of 12.3. Several rows sit on a boundary: a
    // health of 0 is refused while -5 is sent, and an fps game count of 0 is sent while -1 is
    // refused.
    const std::vector<Case> cases{
        {"simple", Make<SimpleLogEvent>(std::string("btn_news")), true, "btn_news", {}, ""},
        {"simple ill-formed", Make<SimpleLogEvent>(std::string("bad-key")), false, "", {}, ""},
        {"daily reward",
         Make<ClaimDailyRewardLogEvent>(3, true),
         true,
         "claim_daily_reward",
         {{"claim_reward_day", int64_t{3}}, {"is_claimed_consecutively", std::string("true")}},
         R"({"claim_reward_day":3,"is_claimed_consecutively":true})"},
        {"daily reward day 0", Make<ClaimDailyRewardLogEvent>(0, false), false, "", {}, ""},
        {"view start", Make<ViewStartLogEvent>(std::string("Home")), true, "HomeView_start", {}, ""},
        {"view start empty", Make<ViewStartLogEvent>(std::string()), false, "", {}, ""},
        {"view pause",
         Make<ViewPauseLogEvent>(std::string("Home"), -1.5),
         true,
         "HomeView_pause",
         {{"distribution_time_minutes", -1.5}},
         R"({"distribution_time_minutes":-1.5})"},
        {"view end zero", Make<ViewEndLogEvent>(std::string("Home"), 0.0), false, "", {}, ""},
        {"view end",
         Make<ViewEndLogEvent>(std::string("Shop"), 2.0),
         true,
         "ShopView_end",
         {{"distribution_time_minutes", 2.0}},
         R"({"distribution_time_minutes":2.0})"},
        {"popup cut to 100",
         Make<GenericPopupLogEvent>(std::string("generic_popup_start_event"), std::string("T"), longText),
         true,
         "generic_popup_start_event",
         {{"generic_popup_title", std::string("T")}, {"generic_popup_content", std::string(100, 'x')}},
         R"({"generic_popup_title":"T","generic_popup_content":")" + std::string(100, 'x') + R"("})"},
        {"popup empty title",
         Make<GenericPopupLogEvent>(std::string("generic_popup_start_event"), std::string(), longText),
         false,
         "",
         {},
         ""},
        {"fps",
         Make<FPSLogEvent>(std::string("fps_below_30"), std::string("m"), std::string("w"), std::string("c"),
                           0),
         true,
         "fps_below_30",
         {{"map_id", std::string("m")},
          {"weapon_id", std::string("w")},
          {"character_id", std::string("c")},
          {"consecutive_games_played", int64_t{0}}},
         R"({"map_id":"m","weapon_id":"w","character_id":"c","consecutive_games_played":0})"},
        {"fps negative",
         Make<FPSLogEvent>(std::string("fps_below_30"), std::string("m"), std::string("w"), std::string("c"),
                           -1),
         false,
         "",
         {},
         ""},
        {"attack", Make<AttackLogEvent>(std::string("w")), false, "", {}, ""},
        {"skill", Make<SkillLogEvent>(std::string("s")), false, "", {}, ""},
        {"enemy killed", Make<EnemyKilledLogEvent>(std::string("e")), false, "", {}, ""},
        {"item", Make<ItemLogEvent>(std::string("i")), true, "btn_item", {}, "", false},
        {"interact", Make<InteractLogEvent>(std::string("i")), true, "btn_interact", {}, "", false},
        {"resource",
         Make<ResourceCollectedLogEvent>(std::string("r")),
         true,
         "resource_collected",
         {},
         "",
         false},
        {"emote",
         Make<EmoteLogEvent>(std::string("wave")),
         true,
         "btn_emote",
         {{"emoji_id", std::string("wave")}},
         R"({"emoji_id":"wave"})"},
        {"chatroom", Make<OpenChatroomLogEvent>(), true, "btn_chatroom", {}, ""},
        {"pause", Make<PauseLogEvent>(), true, "btn_pause", {}, ""},
        {"audio", Make<AudioLogEvent>(), true, "btn_audio", {}, ""},
        {"how to play", Make<HowToPlayLogEvent>(), true, "btn_how_to_play", {}, ""},
        {"purchase failed",
         Make<IAPPurchaseFailedLogEvent>(std::string("cancelled")),
         true,
         "iap_purchase_failed",
         {{"iap_failed_reason", std::string("cancelled")}},
         R"({"Reason":"cancelled"})"},
        {"login empty name",
         Make<LoginLogEvent>(std::string(), true),
         true,
         "login",
         {{"Username", std::string()}, {"method", std::string("guest")}},
         R"({"Username":"","method":"guest"})"},
        {"enter map",
         Make<EnterMapLogEvent>(Entry(7, 2, 0)),
         true,
         "enter_map_info",
         {{"game_round_id", std::string("round-1")},
          {"map_id", std::string("Forest")},
          {"mission_id", std::string("q-1")},
          {"player_count", int64_t{2}},
          {"player_health", int64_t{80}},
          {"token_mirel_id", std::string("bfoap_ezufq_oy")},
          {"weapon_id", int64_t{7}},
          {"augment_weapon_id", int64_t{0}},
          {"main_skill_id", int64_t{0}}},
         R"({"game_round_id":"round-1","map_id":"Forest","mission_id":"q-1","player_count":2,"player_health":80,)"
         R"("token_mirel_id":"bfoap_ezufq_oy","weapon_id":7})"},
        {"enter map without weapon", Make<EnterMapLogEvent>(Entry(0, 2, 3)), false, "", {}, ""},
        {"enter map alone in room 0", Make<EnterMapLogEvent>(Entry(7, 0, 3)), false, "", {}, ""},
        {"map finished widened",
         Make<MapFinishedLogEvent>(std::string("r"), 12.3f, -5),
         true,
         "map_finished",
         {{"game_round_id", std::string("r")},
          {"map_duration_id", 12.300000190734863},
          {"player_health", int64_t{-5}}},
         R"({"game_round_id":"r","map_duration_id":12.300000190734863,"player_health":-5})"},
        {"map finished dead", Make<MapFinishedLogEvent>(std::string("r"), 12.3f, 0), false, "", {}, ""},
        {"friendly killed",
         Make<FriendlyKilledLogEvent>(std::string("cat-2")),
         true,
         "friendly_killed",
         {{"enemy_id", std::string("cat-2")}},
         R"({"enemy_id":"cat-2"})"},
        {"user dead",
         Make<UserDeadLogEvent>(std::string("slime")),
         true,
         "user_dead",
         {{"killer_id", std::string("slime")}},
         R"({"killer_id":"slime"})"},
        {"quest start",
         Make<QuestStartLogEvent>(std::string("q")),
         true,
         "quest_started",
         {{"quest_id", std::string("q")}},
         R"({"quest_id":"q"})"},
        {"quest completed",
         Make<QuestCompletedLogEvent>(std::string("q"), 0.5f),
         true,
         "quest_completed",
         {{"quest_id", std::string("q")}, {"map_duration_id", 0.5}},
         R"({"quest_id":"q","map_duration_id":0.5})"},
        {"equipped",
         Make<StartMissionWithEquippedWeaponsLogEvent>(2),
         true,
         "mission_equip_amount",
         {{"equipped_weapon_amount", int64_t{2}}},
         R"({"equipped_weapon_amount":2})"},
        {"equipped none", Make<StartMissionWithEquippedWeaponsLogEvent>(0), false, "", {}, ""},
        {"room created",
         Make<RoomCreatedLogEvent>(std::string("m"), std::string("q")),
         true,
         "room_created",
         {{"map_id", std::string("m")}, {"mission_id", std::string("q")}},
         R"({"map_id":"m","mission_id":"q"})"},
        {"room started",
         Make<RoomStartedLogEvent>(1),
         true,
         "room_started",
         {{"player_count", int64_t{1}}},
         R"({"player_count":1})"},
        {"room ended",
         Make<RoomEndedLogEvent>(4),
         true,
         "room_ended",
         {{"player_count", int64_t{4}}},
         R"({"player_count":4})"},
        {"buff",
         Make<UpgradeBuffLogEvent>(std::string("buff_upgraded"), std::string("haste")),
         true,
         "buff_upgraded",
         {{"buff_id", std::string("haste")}},
         R"({"buff_id":"haste"})"},
        {"buff empty",
         Make<UpgradeBuffLogEvent>(std::string("buff_upgraded"), std::string()),
         false,
         "",
         {},
         ""},
    };
    CreateManager();
    for (const Case& c : cases) {
        // Drops the records of the previous row and, on the first pass, whatever creating the
        // manager left behind. The size checks below count from zero because of this.
        sink->calls.clear();
        auto event = c.make();
        // Asks the event itself, apart from the manager, so a wrong verdict can be told from a
        // wrong delivery. The order matters: the key is looked at only after the null check, and
        // its form only if there is a key.
        EXPECT_EQ(event->HasNoNull() && event->EventKey() && event->IsKeyValid(), c.sent) << c.name;
        // Refused events are logged as well; without this call their empty records would prove
        // nothing.
        manager->TryLogEvent(*event, false);
        auto first = Events("parameter");
        auto second = Events("json");
        // Stands before the skip below, so refused and undelivered rows are held to it too.
        EXPECT_TRUE(sink->Of("activation").empty()) << c.name;
        if (!c.sent || !c.reachesServices) {
            EXPECT_TRUE(first.empty() && second.empty()) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below index element 0. A failure here ends
        // the whole test, leaving later rows unchecked.
        ASSERT_EQ(first.size(), 1u) << c.name;
        ASSERT_EQ(second.size(), 1u) << c.name;
        EXPECT_EQ(first[0].key, c.key) << c.name;
        // Vector equality, so a missing, extra or reordered parameter fails as well as a wrong
        // value.
        EXPECT_EQ(first[0].parameters, c.parameters) << c.name;
        EXPECT_EQ(second[0].key, c.key) << c.name;
        // A record without JSON and one with empty JSON both compare equal to the "" of a key-only
        // row.
        EXPECT_EQ(second[0].json.value_or(""), c.json) << c.name;
    }
}

}  // namespace
}  // namespace Quillmoor::Analytics::test
