#pragma once
// The properties a game session is started with. The networking subsystem owns
// sessions; the boot and the round requests only build and read these.

#include <cstdint>
#include <optional>
#include <string>

namespace Quillmoor {

struct SessionProps {
    std::string RoomName;
    std::string SessionId;
    int32_t PlanetId = 0;
    int32_t BiomeId = 0;
    int32_t PlayerLimit = 0;
    bool InGame = false;
    std::optional<std::string> QuestId;
    std::optional<std::string> MissionId;
};

}  // namespace Quillmoor
