#pragma once
// The map layer's view of a map definition: its profile, rooms and build steps
// as the map layer's own types. Also registers the map layer's asset types.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/BuildStep.h"

namespace Quillmoor::Maps {

MapProfileSO* ProfileOf(const MapDataSO& map);
// Entries that are missing or of another type are left out.
std::vector<RoomDataSO*> RoomsOf(const MapDataSO& map);
std::vector<BuildStep*> BuildStepsOf(const MapDataSO& map);
class WaveSO;
// The map's default enemy waves; null, with a warning, when unset.
WaveSO* GetEnemyWaveSO(const MapDataSO& map);
// The valor level of a mission map's enemy waves, through the map catalogue;
// none, logged, when the mission has no map or the map no waves.
std::optional<int32_t> MissionWaveValorLevel(const std::string& missionId);

// Registers the data asset types, enumeration names and components of the map
// layer (after the kernel's). The boot calls it once.
void RegisterMapTypes();

}  // namespace Quillmoor::Maps
