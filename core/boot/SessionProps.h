#pragma once
// The public properties of a mission room: written into the session's
// property dictionary when the room starts, listed in the session lobby and
// read back from a list entry or the running session. The boot and the round
// requests build and read the fields; the conversions to and from the
// dictionary, the join test and the constructor from create-game parameters
// live with the game context (`net/context`), which whoever calls them links.

#include <cstdint>
#include <optional>
#include <string>

#include "core/util/MapId.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/Types.h"

namespace Quillmoor {
namespace Attribute {
// The kind of round a room plays; carried as a 32-bit integer.
enum class EGameplayMode : int32_t { None = 0, Mission = 1, Campaign = 2 };
}  // namespace Attribute

namespace Networking::Models {

class CreateGameParameters;

// A text field without a value (std::nullopt) is written as no entry, with an
// error line; reading a missing or empty entry gives the field's default.
class SessionProps {
public:
    // Declaration order is the order of the property keys.
    std::optional<std::string> SessionId;
    std::optional<std::string> RoomName;
    int32_t PlayerLimit = 4;
    // Negative planet or biome: no map.
    int32_t PlanetId = 0;
    int32_t BiomeId = 0;
    std::optional<std::string> MissionId;
    // The room left its lobby phase; it cannot be joined.
    bool InGame = false;
    std::optional<std::string> QuestId;
    bool IsQuickMatch = false;
    Attribute::EGameplayMode GameplayMode = Attribute::EGameplayMode::None;
    // A team room's coarse hint of its code (12 bits of the code's digest,
    // so each value fits some 2 × 10^5 codes); -1 for any other room.
    int32_t TeamRoomHint = -1;

    SessionProps() = default;
    // A new room: a fresh GUID as its id, four places, not in game.
    explicit SessionProps(const CreateGameParameters& parameters);
    // Fills every field from the entry of its key.
    explicit SessionProps(const loom::net::SessionProperties& props);

    // The eleven keys, built anew on each call.
    loom::net::SessionProperties Properties() const;
    std::optional<Common::Models::MapId> GetMapId() const;
    void SetMapId(const Common::Models::MapId& mapId);
    // Whether a session-list entry with these properties has a free place. A
    // dedicated server holds one place of its session.
    bool CanJoinSession(const loom::net::SessionInfo& session) const;
    // One JSON object of the eleven fields in order, for log lines.
    std::string DEBUG_PROP_VALUES() const;

    bool operator==(const SessionProps&) const = default;

private:
    int GetPlayerCount(const loom::net::SessionInfo& session) const;
};

}  // namespace Networking::Models

using Networking::Models::SessionProps;

}  // namespace Quillmoor
