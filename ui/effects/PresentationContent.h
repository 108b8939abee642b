#pragma once
// What the game ships of its presentation: the emotes, the players' status
// texts, the mission scene's minimap, gameplay camera and screen effects, the
// planet of mission markers, and the names templates and clones use for
// these components.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "ui/emotes/PlayerEmoteController.h"
#include "ui/minimap/MiniMapManager.h"

namespace loom {
class Scene;
}

namespace Quillmoor {

// Seconds the emote control is held before the wheel opens.
inline constexpr float ShippedEmoteHoldDuration = 0.4f;
// The default emote first, then the wheel's five in order; each plays the clip
// named by its id.
std::vector<std::shared_ptr<EmoteSO>> ShippedEmotes();

// The minimap's marker records: resources, ground, the entrance and the boss.
std::vector<MiniMapObjectData> ShippedMiniMapObjectData();

// The ruins cave's post-processing script, as map profiles name it.
inline constexpr std::string_view UFORuinsCavePostProcessingTemplate = "UFORuinsCavePostProcessing";
// Registers the presentation components by name (templates, clones) and the
// map post-processing templates.
void RegisterPresentationComponents();

// Gives every player template the emote controller with the shipped emotes
// (and its behaviour in the per-frame group) and the status texts with the
// energy warning.
void InstallPlayerPresentation();

// Places the minimap (its grid, fog tilemap, camera drawing into a texture,
// painter and manager), the gameplay camera and the screen effects in a
// mission scene.
// The minimap's objects are on the "MiniMap" layer, which the gameplay
// camera leaves out: its fog tilemap lies over the map's own cells.
void PlaceMissionPresentationObjects(loom::Scene& scene);
// The index of the "MiniMap" layer, named on first use.
int MiniMapLayer();

// The gameplay camera of a scene a player walks in (a mission, the home
// space, the hub): the follow rig after the local player, the shakes, the
// colour the view shows where nothing is drawn, and how many world units
// half the view's height spans (a mission shows more of its map than the
// small home space).
void PlaceGameplayCamera(loom::Scene& scene, loom::Color background, float orthographicSize = 8.0f);
// A still camera for a scene that has no world to show (the start, the change
// of scene), so the window behind the screens is the scene's colour.
void PlaceSceneCamera(loom::Scene& scene, loom::Color background);

// A planet of five mission markers with the spaceship that hops between them.
inline constexpr std::string_view MissionSelectionPlanetTemplate = "MissionSelectionPlanet";
void RegisterMissionSelectionPlanetTemplate();

}  // namespace Quillmoor
