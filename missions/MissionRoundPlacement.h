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
// The characters a round may spawn (enemies of the waves, quest characters,
// the companion cat) with their definitions and trees.
inline constexpr std::string_view kRoundCharactersLabel = "Characters";
// The templates of the common content: a map's steps and the round's
// managers spawn them by name (the boss battle, the boss room's objects and
// its way out, the caves, a chapter's scene object), and a peer spawns only
// what it holds. A device holds them since its sign-in; a dedicated server
// and a client that joined a room directly load them with the round.
inline constexpr std::string_view kRoundTemplatesLabel = "CommonBundle";
inline constexpr std::string_view kTemplateResourceType = "GameObject";
// The quest databases the maps' objectives and characters name.
inline constexpr std::string_view kRoundQuestDatabases[] = {
    "Data/Dialogue/GeneralQuests.json", "Data/Dialogue/CampaignQuests.json",
    "Data/Dialogue/MissionQuests.json", "Data/Dialogue/NpcBarks.json"};

// Places the object that waits for the content and the scene's runner, then
// builds the round; a scene without a runner never gets its round.
void PlaceMissionRound(loom::Scene& scene);

}  // namespace Quillmoor::Missions
