#pragma once
// Room stamping: stamps the round's room (Map::RoomData) into the main area
// with its cell (0, 0) at spawnCoord. The first pass registers the room's
// named positions with the map and shifts them into world space, copies the
// room's tiles, spawns its networked props on the server (parented to the
// map grid) and makes its local props on every peer; the late pass marks the
// room's occupied cells in the placement index, one call per height in the
// order the heights first appear. It draws nothing from RNG.

#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::DungeonGeneration {

class GenerateRoom : public Maps::MapAlgorithm {
public:
    GenerateRoom() { assetName = "GenerateRoom"; }

    loom::Vector2Int spawnCoord;

    const char* KindName() const override { return "GenerateRoom"; }
    static void Reflect(loom::Fields<GenerateRoom>& f) {
        f.Inherit<Maps::MapAlgorithm>().Add("spawnCoord", &GenerateRoom::spawnCoord);
    }
    // The room's cell (0, 0) on the map: 0 to MaxMapSide − 1 each way. Whether
    // the whole room fits is known only with the map (each cell outside is
    // skipped with an error line).
    std::string CheckValues() const;
    loom::Routine ExecuteAsyn(Maps::IMap* map, Runner* runner) override;
    loom::Routine LateExecuteAsyn(Maps::IMap* map, Runner* runner) override;

    loom::Routine GenerateAsync(Maps::Map& map);
    loom::Routine SetOccupiedAsync(Maps::Map& map);
    void Generate(Maps::Map& map);
    void SetOccupied(Maps::Map& map);

private:
    // The cell of a room record in the main area, or false with the error
    // line of the pass (`pass` is "Generate" or "SetOccupied").
    bool InMainArea(const Maps::TileGrid* grid, const char* pass, int32_t x, int32_t y, int32_t z) const;
};

}  // namespace Quillmoor::DungeonGeneration
