/*
 * Reduces a built map to one 64-bit value, prints it as a golden line and lists the propagation
 * builds to check. The hash depends on the order of mixing, so a changed field order or loop order
 * changes each stored line.
 */
#include "dungeons/tests/DungeonHash.h"

#include <cinttypes>
#include <cstdio>

#include "dungeons/propagation/PropagationContent.h"

namespace Quillmoor::DungeonGeneration::Testing {

namespace {
// Takes the low byte first by shifting, so the machine's byte order has no effect. Eight bytes are
// mixed even for a small value: 2 gives 02 and seven zeros.
void Mix(uint64_t& h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
}
void Mix(uint64_t& h, const std::string& s) {
    // The length goes in first to keep neighbouring strings apart: "ab", "c" and "a", "bc" would
    // otherwise feed the same bytes.
    Mix(h, s.size());
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
}
}  // namespace

uint64_t DungeonTileHash(const Maps::Map& map) {
    uint64_t h = 1469598103934665603ull;
    // Tiles in (x, y, layer) order, layer innermost, whatever the grid's
    // memory order.
    const Maps::TileGrid& grid = *map.MainArea().TileData;
    for (int32_t x = 0; x < grid.GetLength(0); ++x) {
        for (int32_t y = 0; y < grid.GetLength(1); ++y) {
            for (int32_t layer = 0; layer < grid.GetLength(2); ++layer) {
                Maps::ConstTileRef tile = grid(x, y, layer);
                Mix(h, static_cast<uint64_t>(tile.TileType));
                Mix(h, static_cast<uint64_t>(tile.AreaType));
                Mix(h, static_cast<uint64_t>(tile.TileAreaType));
                // Going through uint32_t prevents sign extension: an id of -1 is mixed as
                // 0x00000000FFFFFFFF.
                Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(tile.TileId)));
                Mix(h, tile.PreSpawnPrefabId);
                // Entries count in the container's iteration order. A list adds just its length,
                // and a value that is neither an integer nor a list adds just its key.
                for (const auto& [key, value] : tile.PreSpawnPrefabInfo) {
                    Mix(h, key);
                    if (const int64_t* n = value.Get<int64_t>()) Mix(h, static_cast<uint64_t>(*n));
                    if (const auto* list = value.Get<Maps::MapValueList>()) Mix(h, list->size());
                }
            }
        }
    }
    return h;
}

std::string GoldenLine(const std::string& seed, const Maps::Map& map, int32_t checkCount) {
    // Of the 127 usable characters, the hash takes 16, the spaces and newline 3 and the count up
    // to 11, which leaves 97 for the seed; snprintf cuts off anything beyond.
    char line[128];
    std::snprintf(line, sizeof line, "%s %016" PRIx64 " %d\n", seed.c_str(), DungeonTileHash(map),
                  checkCount);
    return line;
}

std::shared_ptr<GenerateDungeonStructure> FinePropagation(bool petals) {
    auto step = RoomPropagationDungeon(petals);
    step->CellCount = 100;
    step->RoomEdgeThickness = step->RoomWallThickness = 0;
    step->TunnelEdgeThickness = step->TunnelWallThickness = 0;
    return step;
}

std::vector<PropagationBuild> GoldenPropagationBuilds() {
    std::vector<PropagationBuild> builds;
    // The order is fixed: three room builds, three petal builds, then the two fine ones, eight in
    // total.
    for (const bool petals : {false, true})
        for (const char* seed : GoldenSeeds)
            builds.push_back(
                {std::string(petals ? "petals:" : "rooms:") + seed, seed, RoomPropagationDungeon(petals)});
    for (const bool petals : {false, true})
        builds.push_back({std::string(petals ? "fine-petals:" : "fine-rooms:") + GoldenSeeds[0],
                          GoldenSeeds[0], FinePropagation(petals)});
    return builds;
}

}  // namespace Quillmoor::DungeonGeneration::Testing
