#pragma once
// What a screen or service asks for when it opens a mission room; the runner
// host turns it into the room's SessionProps.

#include <string>

#include "core/boot/SessionProps.h"
#include "core/util/MapId.h"
#include "platform/net/Types.h"

namespace Quillmoor::Networking::Models {

class CreateGameParameters {
public:
    // The room name is a new GUID; a quest id containing "camp" (case
    // sensitive) makes a campaign round.
    CreateGameParameters(Common::Models::MapId mapId, std::string generalQuestId);

    CreateGameParameters& WithRoomName(std::string roomName);
    CreateGameParameters& WithGameMode(loom::net::GameMode gameMode);
    CreateGameParameters& WithIsQuickMatch(bool value);
    // A team room, listed with this hint of its code.
    CreateGameParameters& WithTeamRoomHint(int32_t hint);
    // A mission round, also over a campaign quest.
    CreateGameParameters& WithMissionModeAndMissionID(std::string missionId);

    const Common::Models::MapId& MapId() const { return mapId_; }
    const std::string& GeneralQuestId() const { return generalQuestId_; }
    const std::string& RoomName() const { return roomName_; }
    loom::net::GameMode GameMode() const { return gameMode_; }
    const std::string& MissionId() const { return missionId_; }
    bool IsQuickMatch() const { return isQuickMatch_; }
    int32_t TeamRoomHint() const { return teamRoomHint_; }
    Attribute::EGameplayMode GameplayMode() const { return gameplayMode_; }

private:
    Common::Models::MapId mapId_;
    std::string generalQuestId_;
    std::string roomName_;
    loom::net::GameMode gameMode_ = loom::net::GameMode::Single;
    std::string missionId_;
    bool isQuickMatch_ = false;
    int32_t teamRoomHint_ = -1;
    Attribute::EGameplayMode gameplayMode_ = Attribute::EGameplayMode::None;
};

}  // namespace Quillmoor::Networking::Models
