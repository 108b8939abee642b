/*
 * Declares a small hierarchy in which the base class decides how an event is sent and the subclass
 * supplies what is sent. KeyOnlyLogEvent sends a bare key, ValuedLogEvent sends the two forms its
 * subclass builds, and SilentLogEvent overrides no sending method. OneTextLogEvent and
 * OneCountLogEvent narrow ValuedLogEvent further, so that their subclasses are little more than a
 * constructor. HasNoNull is answered from the values held, and its rule differs from event to
 * event.
 */
#pragma once
// The typed analytics log events. Each holds its key and a few values, says
// whether it is complete enough to send (HasNoNull) and writes itself to the
// first service as typed parameters (int32 and uint16 widened to integers,
// floats widened to doubles) and to the second as one compact JSON object.
// No event writes itself to the third service. Texts here are never null, so
// a "present" text is any text; "non-empty" rules still refuse "".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsSink.h"
#include "core/hub/events/MissionTelemetryEvents.h"

namespace Quillmoor::Analytics {

// Sent to both services with its key alone.
class KeyOnlyLogEvent : public AnalyticsEvent {
public:
    bool HasNoNull() const override { return true; }
    // Overriding some overloads hides the base's others, so the using-declaration after these two
    // brings them back into view for callers holding this type.
    void LogAnalyticsEvent(ParameterAnalyticsProvider& provider) const override;
    void LogAnalyticsEvent(JsonAnalyticsProvider& provider) const override;
    using AnalyticsEvent::LogAnalyticsEvent;

protected:
    explicit KeyOnlyLogEvent(std::string key) { _eventKey = std::move(key); }
};

// A key that a hub event carries may be absent (null): such an event is
// refused by the manager as keyless.
class SimpleLogEvent : public KeyOnlyLogEvent {
public:
    // The base constructor takes a plain string and cannot express an absent key, so it first gets
    // an empty one, which the body then replaces. An absent key thus stays absent and does not
    // turn into "".
    explicit SimpleLogEvent(std::optional<std::string> eventKey) : KeyOnlyLogEvent({}) {
        _eventKey = std::move(eventKey);
    }
};
class OpenChatroomLogEvent : public KeyOnlyLogEvent {
public:
    OpenChatroomLogEvent() : KeyOnlyLogEvent("btn_chatroom") {}
};
class PauseLogEvent : public KeyOnlyLogEvent {
public:
    PauseLogEvent() : KeyOnlyLogEvent("btn_pause") {}
};
class AudioLogEvent : public KeyOnlyLogEvent {
public:
    AudioLogEvent() : KeyOnlyLogEvent("btn_audio") {}
};
class HowToPlayLogEvent : public KeyOnlyLogEvent {
public:
    HowToPlayLogEvent() : KeyOnlyLogEvent("btn_how_to_play") {}
};
class ViewStartLogEvent : public KeyOnlyLogEvent {
public:
    // The id becomes part of the key, so this event needs no value of its own.
    explicit ViewStartLogEvent(std::string viewID);
    // Tests the id and not the key, because a key built from an empty id need not be empty itself.
    bool HasNoNull() const override { return !_viewID.empty(); }

private:
    std::string _viewID;
};

// Events with values: the names and values of each service's form.
class ValuedLogEvent : public AnalyticsEvent {
public:
    void LogAnalyticsEvent(ParameterAnalyticsProvider& provider) const override;
    void LogAnalyticsEvent(JsonAnalyticsProvider& provider) const override;
    using AnalyticsEvent::LogAnalyticsEvent;

protected:
    // Builds the named values for the first service, afresh on each call. It must not depend on
    // JsonForm having run, as each service's send calls only its own form.
    virtual std::vector<AnalyticsParam> ParameterForm() const = 0;
    // The second service's form. Names and value types may differ from ParameterForm, so a changed
    // field has to be checked in both.
    virtual nlohmann::ordered_json JsonForm() const = 0;
};

class ClaimDailyRewardLogEvent : public ValuedLogEvent {
public:
    ClaimDailyRewardLogEvent(int32_t claimedAtDay, bool isClaimedConsecutively);
    // Day 0 counts as no day given. The flag has no such rule, as false is a real answer.
    bool HasNoNull() const override { return _claimedAtDay != 0; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    int32_t _claimedAtDay;
    bool _isClaimedConsecutively;
};

// The view pause and view end reports share their form.
class ViewTimeLogEvent : public ValuedLogEvent {
public:
    // Exactly 0 minutes is refused, while a short stay such as 0.01 passes.
    bool HasNoNull() const override { return !_viewID.empty() && _focusedMinutes != 0; }

protected:
    // Protected, so only the pause and end events can be made, each bringing its own key.
    ViewTimeLogEvent(std::string key, std::string viewID, double focusedMinutes);
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string _viewID;
    double _focusedMinutes;
};
class ViewPauseLogEvent : public ViewTimeLogEvent {
public:
    ViewPauseLogEvent(std::string viewID, double focusedMinutes);
};
class ViewEndLogEvent : public ViewTimeLogEvent {
public:
    ViewEndLogEvent(std::string viewID, double focusedMinutes);
};

class GenericPopupLogEvent : public ValuedLogEvent {
public:
    GenericPopupLogEvent(std::string eventKey, std::string title, std::string content);
    // The key can be dereferenced because the constructor sets it from a string; it may still be
    // empty, which is refused here. The content is tested at full length, before the forms shorten
    // it.
    bool HasNoNull() const override { return !_eventKey->empty() && !_title.empty() && !_content.empty(); }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string _title, _content;
};

class FPSLogEvent : public ValuedLogEvent {
public:
    FPSLogEvent(std::string eventKey, std::string mapID, std::string weaponID, std::string catID,
                int32_t consecutiveGamesPlayed);
    // A count of 0 games is a valid answer here and only a negative one is refused, unlike the
    // counts in OneCountLogEvent, where 0 blocks the event. One missing id is enough to hold back
    // the whole report.
    bool HasNoNull() const override {
        return !_eventKey->empty() && !_mapID.empty() && !_weaponID.empty() && !_catID.empty() &&
               _consecutiveGamesPlayed >= 0;
    }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string _mapID, _weaponID, _catID;
    int32_t _consecutiveGamesPlayed;
};

// Events that complete the catalogue but reach no service.
class SilentLogEvent : public AnalyticsEvent {
public:
    // Accepts the event whatever id it holds; the ids of the subclasses are not tested.
    bool HasNoNull() const override { return true; }

protected:
    // Leaves _eventKey as AnalyticsEvent sets it. The attack, skill and enemy events use this
    // constructor, the item, interact and resource events the one with a key.
    SilentLogEvent() = default;
    explicit SilentLogEvent(std::string key) { _eventKey = std::move(key); }
};
class AttackLogEvent : public SilentLogEvent {
public:
    explicit AttackLogEvent(std::string weaponId) : weapon_id(std::move(weaponId)) {}
    // Public, as in the other silent events: no form carries the id to a service, so it can only
    // be read from the object.
    std::string weapon_id;
};
class SkillLogEvent : public SilentLogEvent {
public:
    explicit SkillLogEvent(std::string skillId) : skill_id(std::move(skillId)) {}
    std::string skill_id;
};
class ItemLogEvent : public SilentLogEvent {
public:
    explicit ItemLogEvent(std::string itemId) : SilentLogEvent("btn_item"), item_id(std::move(itemId)) {}
    std::string item_id;
};
class InteractLogEvent : public SilentLogEvent {
public:
    explicit InteractLogEvent(std::string interactId)
        : SilentLogEvent("btn_interact"), interact_id(std::move(interactId)) {}
    std::string interact_id;
};
class EnemyKilledLogEvent : public SilentLogEvent {
public:
    explicit EnemyKilledLogEvent(std::string enemyId) : enemy_id(std::move(enemyId)) {}
    std::string enemy_id;
};
class ResourceCollectedLogEvent : public SilentLogEvent {
public:
    explicit ResourceCollectedLogEvent(std::string resourceId)
        : SilentLogEvent("resource_collected"), _resource_id(std::move(resourceId)) {}
    std::string _resource_id;
};

// One text value under one name, with a fixed key; both services alike
// unless the names differ.
class OneTextLogEvent : public ValuedLogEvent {
public:
    // An empty text is accepted and sent as "". A subclass that needs a value has to override
    // this, as UpgradeBuffLogEvent does.
    bool HasNoNull() const override { return true; }

protected:
    OneTextLogEvent(std::string key, std::string parameterName, std::string jsonName, std::string value);
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    // The value is private, so a subclass that wants to test it must keep its own copy.
    std::string parameterName_, jsonName_, value_;
};
class EmoteLogEvent : public OneTextLogEvent {
public:
    explicit EmoteLogEvent(std::string emojiId);
};
class IAPPurchaseFailedLogEvent : public OneTextLogEvent {
public:
    explicit IAPPurchaseFailedLogEvent(std::string reason);
};
// Shares its parameter name with nothing else in OneTextLogEvent's family, but the name alone does
// not mark the victim as friendly; the event key does.
class FriendlyKilledLogEvent : public OneTextLogEvent {
public:
    // The friendly id goes out under "enemy_id".
    explicit FriendlyKilledLogEvent(std::string friendlyId);
};
class UserDeadLogEvent : public OneTextLogEvent {
public:
    explicit UserDeadLogEvent(std::string killerId);
};
class QuestStartLogEvent : public OneTextLogEvent {
public:
    explicit QuestStartLogEvent(std::string questId);
};
class UpgradeBuffLogEvent : public OneTextLogEvent {
public:
    UpgradeBuffLogEvent(std::string eventKey, std::string buffID);
    // Both the key and the id come from the caller, so both are tested, in contrast to the
    // siblings with a fixed key.
    bool HasNoNull() const override { return !_eventKey->empty() && !_buffID.empty(); }

private:
    // A second copy of the text held by OneTextLogEvent, used only by HasNoNull.
    std::string _buffID;
};

class LoginLogEvent : public ValuedLogEvent {
public:
    // The service's predefined login event and sign-in method names.
    static constexpr const char* kLoginEvent = "login";
    static constexpr const char* kMethodParameter = "method";
    LoginLogEvent(std::string userName, bool playAsGuest);
    // An empty user name does not hold the event back; it goes out as an empty text.
    bool HasNoNull() const override { return true; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string _userName;
    bool _playAsGuest;
};

class EnterMapLogEvent : public ValuedLogEvent {
public:
    explicit EnterMapLogEvent(const EnterMapEvent& e);
    // Only these three numbers are required. The augment and main skill ids may be 0 and the text
    // ids may be empty, and the event is still sent with them.
    bool HasNoNull() const override { return player_count != 0 && player_health != 0 && weapon_id != 0; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string game_round_id, map_id, mission_id;
    int32_t player_count, player_health;
    std::string token_mirel_id;
    // Unsigned 16-bit ids, so 0 to 65535; a weapon id of 0 counts as missing.
    uint16_t weapon_id, augment_weapon_id, main_skill_id;
};

class MapFinishedLogEvent : public ValuedLogEvent {
public:
    MapFinishedLogEvent(std::string gameRoundId, float mapDuration, int32_t playerHealth);
    // A duration of 0 or a health of 0 makes the event incomplete; the round id is not tested.
    bool HasNoNull() const override { return map_duration != 0 && player_health != 0; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string game_round_id;
    float map_duration;
    int32_t player_health;
};

class QuestCompletedLogEvent : public ValuedLogEvent {
public:
    // The duration goes out under "map_duration_id".
    QuestCompletedLogEvent(std::string questId, float questDuration);
    // The quest id may be empty; only a duration of exactly 0 holds the event back.
    bool HasNoNull() const override { return quest_duration != 0; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string quest_id;
    float quest_duration;
};

class RoomCreatedLogEvent : public ValuedLogEvent {
public:
    RoomCreatedLogEvent(std::string mapId, std::string missionId);
    bool HasNoNull() const override { return true; }

protected:
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string map_id, mission_id;
};

// One int32 value under one name, sent when it is not 0.
class OneCountLogEvent : public ValuedLogEvent {
public:
    // A count of 0 is treated as nothing to report: a room event with 0 players is refused, one
    // with 1 player is sent.
    bool HasNoNull() const override { return value_ != 0; }

protected:
    // Protected, so a count event exists only through a subclass that fixes its key and name.
    OneCountLogEvent(std::string key, std::string name, int32_t value);
    std::vector<AnalyticsParam> ParameterForm() const override;
    nlohmann::ordered_json JsonForm() const override;

private:
    std::string name_;
    int32_t value_;
};
// The equipped amount follows the base's rule, so a mission started with 0 equipped weapons gives
// no event.
class StartMissionWithEquippedWeaponsLogEvent : public OneCountLogEvent {
public:
    explicit StartMissionWithEquippedWeaponsLogEvent(int32_t equippedAmount);
};
class RoomStartedLogEvent : public OneCountLogEvent {
public:
    explicit RoomStartedLogEvent(int32_t playerCount);
};
class RoomEndedLogEvent : public OneCountLogEvent {
public:
    explicit RoomEndedLogEvent(int32_t playerCount);
};

}  // namespace Quillmoor::Analytics
