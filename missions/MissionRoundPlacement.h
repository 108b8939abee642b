#pragma once
// The round object of the mission scene: every peer places
// "Templates/MissionRound.json" once the common content holds it and the
// map catalogue, and joins it to the runner of the scene's networked objects,
// so the round's build (and its player spawn step) runs on every peer.
//
// Main thread only.

#include <string_view>

namespace loom {
class Scene;
}

namespace Quillmoor::Missions {

inline constexpr std::string_view kMissionRoundTemplate = "Templates/MissionRound.json";
inline constexpr std::string_view kMapListAsset = "Data/Maps/MapList.json";
// The grid the shipped map profiles create (`GridPrefab`).
inline constexpr std::string_view kMainGridTemplate = "Templates/Maps/MainGrid.json";

// Places the object that waits for the content and the scene's runner, then
// builds the round; a scene without a runner never gets its round.
void PlaceMissionRound(loom::Scene& scene);

}  // namespace Quillmoor::Missions
