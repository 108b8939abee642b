#pragma once
// The zone build step: cuts the main area into cells of CellSize tiles, packs
// zones of ZoneSize cells (with ZoneMargin free cells around each) into the
// cells whose layer-0 tiles are all ground, picks the centre zone and
// DeadEndCount + 2 terminals far from each other, and links them in the map's
// zone graph (Map::MapZoneData). It draws nothing from RNG: every peer gets
// the same zones from the same tiles.

#include <cstdint>
#include <vector>

#include "maps/steps/BuildStep.h"
#include "maps/zones/MapZoneData.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class GenerateMapZoneStep : public BuildStep {
public:
    // Bounds of the step's values, which come with downloaded definitions.
    static constexpr int32_t MaxCellSize = 1024;
    static constexpr int32_t MaxZoneSize = 1024;
    static constexpr int32_t MaxZoneMargin = 1024;
    static constexpr int32_t MaxDeadEndCount = 1000;

    loom::Vector2Int CellSize{1, 1};
    loom::Vector2Int ZoneSize{1, 1};
    int32_t ZoneMargin = 0;
    int32_t DeadEndCount = 5;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "GenerateMapZoneStep"; }
    static void Reflect(Fields<GenerateMapZoneStep>& f) {
        f.Inherit<BuildStep>()
            .Add("CellSize", &GenerateMapZoneStep::CellSize)
            .Add("ZoneSize", &GenerateMapZoneStep::ZoneSize)
            .Add("ZoneMargin", &GenerateMapZoneStep::ZoneMargin)
            .Add("DeadEndCount", &GenerateMapZoneStep::DeadEndCount);
    }

    // The zones of the last run, in the order found.
    const std::vector<ZoneRef>& Zones() const { return _zoneList; }

    // The parts of the run, for tests and benchmarks: the cell grid of an
    // area, the packing, and the selection into `zoneData`. False (with an
    // error line) when the values are outside their bounds.
    bool ValidateSettings() const;
    void FillCellGrid(const MapAreaData& area);
    void PackZones();
    void SelectAndLink(const MapAreaData& area, MapZoneData& zoneData) const;

private:
    int32_t _cellsX = 0;
    int32_t _cellsY = 0;
    std::vector<uint8_t> _cellGrid;  // [cx * _cellsY + cy]: still free for a zone
    std::vector<ZoneRef> _zoneList;
};

}  // namespace Quillmoor::Maps
