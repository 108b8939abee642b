/*
 * Builds the events' keys and writes their values in the form each service takes. Constructors
 * store the values and set _eventKey; the two base classes KeyOnlyLogEvent and ValuedLogEvent then
 * do the sending, the latter by asking the concrete event for ParameterForm or JsonForm. A new
 * event with values thus needs only a key and its two forms. The sending methods do not call
 * HasNoNull themselves, so that question has to be asked before them.
 */
#include "analytics/events/LogEvents.h"

#include "analytics/AnalyticsProviders.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/util/CommonUtilities.h"

namespace Quillmoor::Analytics {

namespace {
using Key = AnalyticsParameter::EventKey;
using ID = AnalyticsParameter::ID;
}  // namespace

// Dereferences the key without a test, so an event whose key is absent must be stopped before this
// call.
void KeyOnlyLogEvent::LogAnalyticsEvent(ParameterAnalyticsProvider& provider) const {
    provider.Send(*_eventKey);
    AnalyticsUtilities::Parameter::DebugLogEvent(*_eventKey);
}
void KeyOnlyLogEvent::LogAnalyticsEvent(JsonAnalyticsProvider& provider) const {
    provider.Report(*_eventKey);
    AnalyticsUtilities::Json::DebugLogEvent(*_eventKey);
}

// The form is built once and used for both the send and the debug log, so the log shows the same
// values that were sent.
void ValuedLogEvent::LogAnalyticsEvent(ParameterAnalyticsProvider& provider) const {
    const auto parameters = ParameterForm();
    provider.Send(*_eventKey, parameters);
    AnalyticsUtilities::Parameter::DebugLogEvent(*_eventKey, parameters);
}
// The service gets the JSON object itself; the text from GetJsonFormat is made for the debug log.
void ValuedLogEvent::LogAnalyticsEvent(JsonAnalyticsProvider& provider) const {
    const auto values = JsonForm();
    provider.Report(*_eventKey, values);
    AnalyticsUtilities::Json::DebugLogEvent(*_eventKey, JsonAnalyticsProvider::GetJsonFormat(values));
}

// The base class is initialised before the member, so the key is built from viewID before the id
// is moved away.
ViewStartLogEvent::ViewStartLogEvent(std::string viewID)
    : KeyOnlyLogEvent(Key::ViewStartEventKey(viewID)), _viewID(std::move(viewID)) {}

// ValuedLogEvent has no constructor that takes a key, so its subclasses set _eventKey in the body.
ClaimDailyRewardLogEvent::ClaimDailyRewardLogEvent(int32_t claimedAtDay, bool isClaimedConsecutively)
    : _claimedAtDay(claimedAtDay), _isClaimedConsecutively(isClaimedConsecutively) {
    _eventKey = Key::ClaimDailyRewardEventKey;
}
// The flag goes out as the text "true" or "false" here but as a real boolean in JsonForm. Day 3
// claimed in a row gives 3 and "true" here, and 3 and true there.
std::vector<AnalyticsParam> ClaimDailyRewardLogEvent::ParameterForm() const {
    return {{ID::ClaimRewardDay, int64_t{_claimedAtDay}},
            {ID::IsClaimedConsecutively, std::string(_isClaimedConsecutively ? "true" : "false")}};
}
// ordered_json keeps the order of insertion, so the order of these assignments is the order of the
// names in the JSON text. The same holds for the other JSON forms below.
nlohmann::ordered_json ClaimDailyRewardLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::ClaimRewardDay] = _claimedAtDay;
    j[ID::IsClaimedConsecutively] = _isClaimedConsecutively;
    return j;
}

// The view id is kept for HasNoNull; neither form sends it as a value, since the key passed in is
// already built from it.
ViewTimeLogEvent::ViewTimeLogEvent(std::string key, std::string viewID, double focusedMinutes)
    : _viewID(std::move(viewID)), _focusedMinutes(focusedMinutes) {
    _eventKey = std::move(key);
}
std::vector<AnalyticsParam> ViewTimeLogEvent::ParameterForm() const {
    return {{ID::FocusedTime, _focusedMinutes}};
}
nlohmann::ordered_json ViewTimeLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::FocusedTime] = _focusedMinutes;
    return j;
}
// viewID is copied into the base and not moved: the order in which the arguments are evaluated is
// not fixed, so a move could empty it before the key is built from it.
ViewPauseLogEvent::ViewPauseLogEvent(std::string viewID, double focusedMinutes)
    : ViewTimeLogEvent(Key::ViewPauseEventKey(viewID), viewID, focusedMinutes) {}
ViewEndLogEvent::ViewEndLogEvent(std::string viewID, double focusedMinutes)
    : ViewTimeLogEvent(Key::ViewEndEventKey(viewID), viewID, focusedMinutes) {}

GenericPopupLogEvent::GenericPopupLogEvent(std::string eventKey, std::string title, std::string content)
    : _title(std::move(title)), _content(std::move(content)) {
    _eventKey = std::move(eventKey);
}
// Only the content goes through ClampString, with the same limit in both forms; the title is sent
// as held. The member keeps the full content.
std::vector<AnalyticsParam> GenericPopupLogEvent::ParameterForm() const {
    return {{ID::GenericPopupTitle, _title},
            {ID::GenericPopupContent, CommonUtilities::ClampString(_content, 100)}};
}
nlohmann::ordered_json GenericPopupLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::GenericPopupTitle] = _title;
    j[ID::GenericPopupContent] = CommonUtilities::ClampString(_content, 100);
    return j;
}

// The weapon id is text here, while EnterMapLogEvent sends a number under the same name.
FPSLogEvent::FPSLogEvent(std::string eventKey, std::string mapID, std::string weaponID, std::string catID,
                         int32_t consecutiveGamesPlayed)
    : _mapID(std::move(mapID)),
      _weaponID(std::move(weaponID)),
      _catID(std::move(catID)),
      _consecutiveGamesPlayed(consecutiveGamesPlayed) {
    _eventKey = std::move(eventKey);
}
std::vector<AnalyticsParam> FPSLogEvent::ParameterForm() const {
    return {{ID::MapID, _mapID},
            {ID::WeaponID, _weaponID},
            {ID::CharacterID, _catID},
            {ID::ConsecutiveGamesPlayedID, int64_t{_consecutiveGamesPlayed}}};
}
nlohmann::ordered_json FPSLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::MapID] = _mapID;
    j[ID::WeaponID] = _weaponID;
    j[ID::CharacterID] = _catID;
    j[ID::ConsecutiveGamesPlayedID] = _consecutiveGamesPlayed;
    return j;
}

// Takes a name for each service, because the two may differ for the same value; most subclasses
// below pass one name twice.
OneTextLogEvent::OneTextLogEvent(std::string key, std::string parameterName, std::string jsonName,
                                 std::string value)
    : parameterName_(std::move(parameterName)), jsonName_(std::move(jsonName)), value_(std::move(value)) {
    _eventKey = std::move(key);
}
std::vector<AnalyticsParam> OneTextLogEvent::ParameterForm() const {
    return {{parameterName_, value_}};
}
nlohmann::ordered_json OneTextLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[jsonName_] = value_;
    return j;
}
EmoteLogEvent::EmoteLogEvent(std::string emojiId)
    : OneTextLogEvent(Key::EmoteEventKey, ID::EmoteID, ID::EmoteID, std::move(emojiId)) {}
// The one subclass whose names differ: a reason goes out as "iap_failed_reason" in the parameters
// and as "Reason" in the JSON.
IAPPurchaseFailedLogEvent::IAPPurchaseFailedLogEvent(std::string reason)
    : OneTextLogEvent(Key::IAPPurchaseFailed, "iap_failed_reason", "Reason", std::move(reason)) {}
FriendlyKilledLogEvent::FriendlyKilledLogEvent(std::string friendlyId)
    : OneTextLogEvent(Key::FriendlyKilledEventKey, ID::EnemyID, ID::EnemyID, std::move(friendlyId)) {}
UserDeadLogEvent::UserDeadLogEvent(std::string killerId)
    : OneTextLogEvent(Key::UserDeadEventKey, ID::KillerID, ID::KillerID, std::move(killerId)) {}
QuestStartLogEvent::QuestStartLogEvent(std::string questId)
    : OneTextLogEvent(Key::QuestStartKey, ID::QuestID, ID::QuestID, std::move(questId)) {}
// The base is initialised first and gets a copy of buffID; only then is the original moved into
// the member. Moving it in the base call would leave _buffID without the id and make HasNoNull
// refuse the event.
UpgradeBuffLogEvent::UpgradeBuffLogEvent(std::string eventKey, std::string buffID)
    : OneTextLogEvent(std::move(eventKey), ID::BuffID, ID::BuffID, buffID), _buffID(std::move(buffID)) {}

// The predefined login key is used in place of one from the Key list. playAsGuest becomes a word
// in both forms: true gives "guest", false gives "account".
LoginLogEvent::LoginLogEvent(std::string userName, bool playAsGuest)
    : _userName(std::move(userName)), _playAsGuest(playAsGuest) {
    _eventKey = kLoginEvent;
}
std::vector<AnalyticsParam> LoginLogEvent::ParameterForm() const {
    return {{"Username", _userName}, {kMethodParameter, std::string(_playAsGuest ? "guest" : "account")}};
}
nlohmann::ordered_json LoginLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j["Username"] = _userName;
    j[kMethodParameter] = _playAsGuest ? "guest" : "account";
    return j;
}

// Copies the fields out of the hub event, so the log event does not depend on how long e lives.
EnterMapLogEvent::EnterMapLogEvent(const EnterMapEvent& e)
    : game_round_id(e.GameRoundID),
      map_id(e.MapID),
      mission_id(e.MissionID),
      player_count(e.PlayerCount),
      player_health(e.PlayerHealth),
      token_mirel_id(e.TokenMirelID),
      weapon_id(e.WeaponID),
      augment_weapon_id(e.AugmentWeaponID),
      main_skill_id(e.MainSkillID) {
    _eventKey = Key::EnterMapEventKey;
}
// Braces around int64_t allow only widening: they take the int32 and uint16 members as they are
// and would not compile for a type that could lose values.
std::vector<AnalyticsParam> EnterMapLogEvent::ParameterForm() const {
    return {{ID::GameRoundID, game_round_id},
            {ID::MapID, map_id},
            {ID::MissionID, mission_id},
            {ID::PlayerCountID, int64_t{player_count}},
            {ID::PlayerHealthID, int64_t{player_health}},
            {ID::TokenMirelID, token_mirel_id},
            {ID::WeaponID, int64_t{weapon_id}},
            {ID::AugmentWeaponID, int64_t{augment_weapon_id}},
            {ID::MainSkillID, int64_t{main_skill_id}}};
}
nlohmann::ordered_json EnterMapLogEvent::JsonForm() const {
    // The first seven only: the augment and main skill ids go to the first service alone.
    nlohmann::ordered_json j;
    j[ID::GameRoundID] = game_round_id;
    j[ID::MapID] = map_id;
    j[ID::MissionID] = mission_id;
    j[ID::PlayerCountID] = player_count;
    j[ID::PlayerHealthID] = player_health;
    j[ID::TokenMirelID] = token_mirel_id;
    j[ID::WeaponID] = weapon_id;
    return j;
}

MapFinishedLogEvent::MapFinishedLogEvent(std::string gameRoundId, float mapDuration, int32_t playerHealth)
    : game_round_id(std::move(gameRoundId)), map_duration(mapDuration), player_health(playerHealth) {
    _eventKey = Key::MapFinishedEventKey;
}
// Widening keeps the float's exact value, so digits can appear that were not typed: 90.5 stays
// 90.5, but 0.1 becomes about 0.1000000015.
std::vector<AnalyticsParam> MapFinishedLogEvent::ParameterForm() const {
    return {{ID::GameRoundID, game_round_id},
            {ID::MapDurationID, static_cast<double>(map_duration)},
            {ID::PlayerHealthID, int64_t{player_health}}};
}
nlohmann::ordered_json MapFinishedLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::GameRoundID] = game_round_id;
    j[ID::MapDurationID] = map_duration;
    j[ID::PlayerHealthID] = player_health;
    return j;
}

QuestCompletedLogEvent::QuestCompletedLogEvent(std::string questId, float questDuration)
    : quest_id(std::move(questId)), quest_duration(questDuration) {
    _eventKey = Key::QuestCompletedKey;
}
// Uses the same duration name as MapFinishedLogEvent, so only the event key tells a quest's
// duration from a map's.
std::vector<AnalyticsParam> QuestCompletedLogEvent::ParameterForm() const {
    return {{ID::QuestID, quest_id}, {ID::MapDurationID, static_cast<double>(quest_duration)}};
}
nlohmann::ordered_json QuestCompletedLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::QuestID] = quest_id;
    j[ID::MapDurationID] = quest_duration;
    return j;
}

// Empty ids are sent as empty texts, since HasNoNull accepts this event whatever it holds.
RoomCreatedLogEvent::RoomCreatedLogEvent(std::string mapId, std::string missionId)
    : map_id(std::move(mapId)), mission_id(std::move(missionId)) {
    _eventKey = Key::RoomCreatedEventKey;
}
std::vector<AnalyticsParam> RoomCreatedLogEvent::ParameterForm() const {
    return {{ID::MapID, map_id}, {ID::MissionID, mission_id}};
}
nlohmann::ordered_json RoomCreatedLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[ID::MapID] = map_id;
    j[ID::MissionID] = mission_id;
    return j;
}

// One name serves both services, unlike OneTextLogEvent, which takes two.
OneCountLogEvent::OneCountLogEvent(std::string key, std::string name, int32_t value)
    : name_(std::move(name)), value_(value) {
    _eventKey = std::move(key);
}
std::vector<AnalyticsParam> OneCountLogEvent::ParameterForm() const {
    return {{name_, int64_t{value_}}};
}
nlohmann::ordered_json OneCountLogEvent::JsonForm() const {
    nlohmann::ordered_json j;
    j[name_] = value_;
    return j;
}
StartMissionWithEquippedWeaponsLogEvent::StartMissionWithEquippedWeaponsLogEvent(int32_t equippedAmount)
    : OneCountLogEvent(Key::MissionStartedWithEquippedWeaponAmountKey, ID::EquippedAmount, equippedAmount) {}
// Start and end of a room share the parameter name and differ in the key: 4 players give the same
// name and value 4 in both.
RoomStartedLogEvent::RoomStartedLogEvent(int32_t playerCount)
    : OneCountLogEvent(Key::RoomStartedEventKey, ID::PlayerCountID, playerCount) {}
RoomEndedLogEvent::RoomEndedLogEvent(int32_t playerCount)
    : OneCountLogEvent(Key::RoomEndedEventKey, ID::PlayerCountID, playerCount) {}

}  // namespace Quillmoor::Analytics
