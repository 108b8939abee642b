/*
 * Collects the settings of a new room: the constructor picks defaults and a first gameplay mode,
 * and the chained With methods each overwrite one part and return the same object.
 */
#include "net/context/CreateGameParameters.h"

#include <utility>

#include "platform/engine/Guid.h"

namespace Quillmoor::Networking::Models {

CreateGameParameters::CreateGameParameters(Common::Models::MapId mapId, std::string generalQuestId)
    : mapId_(mapId), generalQuestId_(std::move(generalQuestId)), roomName_(loom::Guid::NewGuid().ToString()) {
    // Reads the member because the parameter has been moved from. A quest id without "camp" leaves
    // the mode at None.
    if (generalQuestId_.find("camp") != std::string::npos) gameplayMode_ = Attribute::EGameplayMode::Campaign;
}

CreateGameParameters& CreateGameParameters::WithRoomName(std::string roomName) {
    roomName_ = std::move(roomName);
    return *this;
}

CreateGameParameters& CreateGameParameters::WithGameMode(loom::net::GameMode gameMode) {
    gameMode_ = gameMode;
    return *this;
}

CreateGameParameters& CreateGameParameters::WithIsQuickMatch(bool value) {
    isQuickMatch_ = value;
    return *this;
}

CreateGameParameters& CreateGameParameters::WithTeamRoomHint(int32_t hint) {
    teamRoomHint_ = hint;
    return *this;
}

CreateGameParameters& CreateGameParameters::WithMissionModeAndMissionID(std::string missionId) {
    // Replaces the mode the constructor chose, even when the mission id is empty.
    gameplayMode_ = Attribute::EGameplayMode::Mission;
    missionId_ = std::move(missionId);
    return *this;
}

}  // namespace Quillmoor::Networking::Models
