// The members of SessionProps (declared in core/boot/SessionProps.h) that
// convert it to and from the session's property dictionary.
#include "core/boot/SessionProps.h"

#include <nlohmann/json.hpp>

#include "net/context/CreateGameParameters.h"
#include "net/context/SessionPropsUtilities.h"
#include "platform/engine/Guid.h"

namespace Quillmoor::Networking::Models {

namespace {

using Utilities = SessionPropsUtilities;

// The pointer reaches into the dictionary itself, so it holds only while that dictionary lives
// unchanged. Null means the key is absent, which the Read overloads take as a reason to leave the
// field alone.
const loom::net::SessionProperty* Find(const loom::net::SessionProperties& props, std::string_view key) {
    auto it = props.find(key);
    return it == props.end() ? nullptr : &it->second;
}

void Read(const loom::net::SessionProperties& props, std::string_view key,
          std::optional<std::string>& field) {
    // Both a missing key and an integer under this key leave the field as it was; the text is
    // moved out of the local copy that ToText returns.
    if (const auto* p = Find(props, key)) {
        if (auto text = Utilities::ToText(*p)) field = std::move(*text);
    }
}

void Read(const loom::net::SessionProperties& props, std::string_view key, int32_t& field) {
    if (const auto* p = Find(props, key)) field = Utilities::ToInt(*p).value_or(field);
}

void Read(const loom::net::SessionProperties& props, std::string_view key, bool& field) {
    // Unlike the other overloads, an entry of the wrong kind still overwrites the field: a text or
    // the integer 2 sets it to false.
    if (const auto* p = Find(props, key)) field = Utilities::ToBool(*p);
}

void Read(const loom::net::SessionProperties& props, std::string_view key, Attribute::EGameplayMode& field) {
    if (const auto* p = Find(props, key)) {
        if (auto value = Utilities::ToInt(*p)) field = static_cast<Attribute::EGameplayMode>(*value);
    }
}

template <class T>
void Write(loom::net::SessionProperties& props, const char* key, const T& value) {
    // The text overload returns an optional, the others a plain property, so the two need separate
    // branches. A text without a value adds no entry, and reading the dictionary back leaves that
    // field at its default.
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (auto p = Utilities::ConvertToSessionProp(value)) props.insert_or_assign(key, std::move(*p));
    } else {
        props.insert_or_assign(key, Utilities::ConvertToSessionProp(value));
    }
}

nlohmann::json Text(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// The session id is drawn anew on each construction, so two objects built from the same parameters
// differ in it.
SessionProps::SessionProps(const CreateGameParameters& parameters)
    : SessionId(loom::Guid::NewGuid().ToString()),
      RoomName(parameters.RoomName()),
      PlayerLimit(4),
      PlanetId(static_cast<int32_t>(parameters.MapId().PlanetID)),
      BiomeId(parameters.MapId().GetBiomeID()),
      MissionId(parameters.MissionId()),
      InGame(false),
      QuestId(parameters.GeneralQuestId()),
      IsQuickMatch(parameters.IsQuickMatch()),
      GameplayMode(parameters.GameplayMode()),
      TeamRoomHint(parameters.TeamRoomHint()) {}

// The keys must match those in Properties letter for letter, or a field silently stays at its
// default. An empty dictionary therefore gives the same values as a default-constructed object.
SessionProps::SessionProps(const loom::net::SessionProperties& props) {
    Read(props, "SessionId", SessionId);
    Read(props, "RoomName", RoomName);
    Read(props, "PlayerLimit", PlayerLimit);
    Read(props, "PlanetId", PlanetId);
    Read(props, "BiomeId", BiomeId);
    Read(props, "MissionId", MissionId);
    Read(props, "InGame", InGame);
    Read(props, "QuestId", QuestId);
    Read(props, "IsQuickMatch", IsQuickMatch);
    Read(props, "GameplayMode", GameplayMode);
    Read(props, "TeamRoomHint", TeamRoomHint);
}

// Holds between seven and eleven entries, since the four optional texts are left out when unset,
// each with an error line in the log.
loom::net::SessionProperties SessionProps::Properties() const {
    loom::net::SessionProperties props;
    Write(props, "SessionId", SessionId);
    Write(props, "RoomName", RoomName);
    Write(props, "PlayerLimit", PlayerLimit);
    Write(props, "PlanetId", PlanetId);
    Write(props, "BiomeId", BiomeId);
    Write(props, "MissionId", MissionId);
    Write(props, "InGame", InGame);
    Write(props, "QuestId", QuestId);
    Write(props, "IsQuickMatch", IsQuickMatch);
    Write(props, "GameplayMode", GameplayMode);
    Write(props, "TeamRoomHint", TeamRoomHint);
    return props;
}

std::optional<Common::Models::MapId> SessionProps::GetMapId() const {
    // Zero is a valid planet or biome; a negative value in either one means there is no map.
    // Planet 0 with biome 1 gives a map, planet -1 gives none.
    if (PlanetId < 0 || BiomeId < 0) return std::nullopt;
    return Common::Models::MapId(PlanetId, BiomeId);
}

void SessionProps::SetMapId(const Common::Models::MapId& mapId) {
    PlanetId = static_cast<int32_t>(mapId.PlanetID);
    BiomeId = mapId.GetBiomeID();
}

int SessionProps::GetPlayerCount(const loom::net::SessionInfo& session) const {
    // A session opened with one place beyond the limit counts one participant who is not a player:
    // with a limit of 4, a maximum of 5 and a count of 3 give 2 players. A session of any other
    // size counts as 0.
    if (session.maxPlayers == PlayerLimit + 1) return session.playerCount - 1;
    if (session.maxPlayers == PlayerLimit) return session.playerCount;
    return 0;
}

bool SessionProps::CanJoinSession(const loom::net::SessionInfo& session) const {
    if (InGame) return false;
    // A session whose size fits neither form counts 0 players, so it stays joinable even when
    // full: a maximum of 8 with a count of 8 passes against a limit of 4.
    return GetPlayerCount(session) != PlayerLimit;
}

std::string SessionProps::DEBUG_PROP_VALUES() const {
    // ordered_json keeps the fields in declaration order.
    nlohmann::ordered_json j;
    j["SessionId"] = Text(SessionId);
    j["RoomName"] = Text(RoomName);
    j["PlayerLimit"] = PlayerLimit;
    j["PlanetId"] = PlanetId;
    j["BiomeId"] = BiomeId;
    j["MissionId"] = Text(MissionId);
    j["InGame"] = InGame;
    j["QuestId"] = Text(QuestId);
    j["IsQuickMatch"] = IsQuickMatch;
    j["GameplayMode"] = static_cast<int32_t>(GameplayMode);
    j["TeamRoomHint"] = TeamRoomHint;
    return j.dump();
}

}  // namespace Quillmoor::Networking::Models
