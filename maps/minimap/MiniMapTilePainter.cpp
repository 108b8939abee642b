/*
 * Paints the areas of a built map onto the fog-of-war tilemaps of a grid, one block at a time.
 * PaintInBatch sizes a block for each area and runs SetTileMapByBatch on it for each tile map data
 * in turn. That step picks one graphic per cell, stores it as an index into a small palette, and
 * hands palette and indices to the tilemap in one call. The palette array and _entries are
 * refilled by each batch and stay in use across a frame wait, so batches run one after another and
 * two paints on one painter must not overlap.
 */
#include "maps/minimap/MiniMapTilePainter.h"

#include <algorithm>
#include <chrono>

#include "maps/steps/BuildStep.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Tile.h"

namespace Quillmoor::Maps {

using loom::BoundsInt;
using loom::Vector3Int;
using Graphic = std::shared_ptr<loom::tilemap::TileBase>;

namespace {

Graphic TransparentTile() {
    auto tile = loom::tilemap::Tile::Create("Transparent");
    tile->color = loom::Color(0, 0, 0, 0);
    return tile;
}

// The minimap graphic of a kind of tile: tile id 0 and no trigger, so every
// variant of a kind shows alike. Neighbouring cells are mostly of one kind.
class KindGraphics {
public:
    explicit KindGraphics(const TileSetData& set) : set_(set) {}
    // The graphic of the grid's tile at index `i`.
    const Graphic& Get(const TileGrid::Columns& c, size_t i) {
        const Key key{c.MapId[i], c.TileType[i], c.AreaType[i], c.TileAreaType[i]};
        // known_ covers the first call, when the default key_ could equal a real one. A null
        // graphic is remembered too, so a run of cells without one asks the set once.
        if (!known_ || !(key == key_)) {
            static const MapId none(-1, 0);
            key_ = key;
            const MapId mapId = key.mapId ? *key.mapId : none;  // a copy: the set may keep what it is given
            graphic_ = set_.GetTileBase(mapId, key.tileType, key.areaType, key.tileAreaType, 0, false);
            known_ = true;
        }
        // Refers to the cached slot: the next Get for another kind overwrites it, so a caller that
        // keeps the graphic must copy it.
        return graphic_;
    }

private:
    struct Key {
        SharedMapId mapId;
        TileType tileType;
        AreaType areaType;
        TileAreaType tileAreaType;
        bool operator==(const Key&) const = default;
    };
    const TileSetData& set_;
    bool known_ = false;
    Key key_{};
    Graphic graphic_;
};

// Index of `tile` in the palette, added when new; the last answer is kept.
class Palette {
public:
    explicit Palette(std::vector<Graphic>& tiles) : tiles_(tiles) {}
    uint32_t Of(loom::tilemap::TileBase* raw, const auto& shared) {
        // Skips the linear search for a run of equal tiles. hasLast_ keeps the initial null last_
        // from passing for a real answer.
        if (hasLast_ && raw == last_) return lastIndex_;
        uint32_t index = 0;
        while (index < tiles_.size() && tiles_[index].get() != raw) ++index;
        // shared() runs only for a new tile. The palette then co-owns it, so its address stays a
        // valid key while the batch runs.
        if (index == tiles_.size()) tiles_.push_back(shared());
        hasLast_ = true;
        last_ = raw;
        lastIndex_ = index;
        return index;
    }

private:
    std::vector<Graphic>& tiles_;
    bool hasLast_ = false;
    loom::tilemap::TileBase* last_ = nullptr;
    uint32_t lastIndex_ = 0;
};

}  // namespace

// Turns the largest filled indices into a size by adding one: x 9, y 4 and layer 2 give 10 by 5 by
// 3. A null grid gives a zero size, while a grid with nothing filled still gives 1 by 1 by 1.
Vector3Int MiniMapTilePainter::PreparePaintData(const TileGrid* tileData) {
    if (!tileData) return Vector3Int(0, 0, 0);
    Vector3Int largest(0, 0, 0);
    for (int32_t k = 0; k < tileData->GetLength(2); ++k)
        if (tileData->RaiseToLargestFilled(k, largest.x, largest.y)) largest.z = k;
    return Vector3Int(largest.x + 1, largest.y + 1, largest.z + 1);
}

loom::Routine MiniMapTilePainter::Paint(Map& map, loom::tilemap::Grid& grid) {
    loom::Routine paint = PaintInBatch(map, grid);
    co_await paint;
}

loom::Routine MiniMapTilePainter::PaintInBatch(Map& map, loom::tilemap::Grid& grid) {
    loom::Log::Info("MiniMapTilePainter Begin");
    const auto begin = std::chrono::steady_clock::now();
    const auto datas = TileMapDatas(grid);
    const Graphic transparent = TransparentTile();
    std::vector<Graphic> tileArray;
    for (const auto& [id, areaPtr] : map.MapAreasData()) {
        const MapAreaData& area = *areaPtr;
        const Vector3Int size = PreparePaintData(area.TileData.get());
        // The block starts at the area's position, so the cell indices used in the batch are
        // relative to the area.
        const BoundsInt block(Vector3Int(area.Position.x, area.Position.y, 0), size);
        for (TileMapData* data : datas) {
            loom::Routine batch = SetTileMapByBatch(*area.TileData, block, tileArray, *data, transparent);
            co_await batch;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    loom::Log::Info("FasterTilePainter Complete. Time elapsed: " + SecondsText(seconds) + "s");
    co_await loom::NextFrame();
}

loom::Routine MiniMapTilePainter::SetTileMapByBatch(const TileGrid& tileInfos, const BoundsInt& area,
                                                    std::vector<Graphic>& tileArray, TileMapData& tileMapData,
                                                    const Graphic& defaultTile) {
    if (!tileMapData.tileSetData) {
        loom::Log::Error("FasterTilePainter.SetTileMapByBatch(): TileMapData '" +
                         tileMapData.gameObject()->name() +
                         "' tileSetData is null. Ignoring this TileMapData...");
        co_return;
    }
    loom::tilemap::Tilemap* tilemap = tileMapData.Tilemap();
    const Vector3Int s = area.size;
    const size_t layerCells = static_cast<size_t>(s.x) * static_cast<size_t>(s.y);
    // Palette: 0 the transparent tile (every cell above the bottom layer), 1
    // no tile (a cell where no layer qualified).
    tileArray.assign({defaultTile, nullptr});
    // The max keeps a negative layer count from becoming a huge unsigned size.
    _entries.assign(layerCells * static_cast<size_t>(std::max(s.z, 0)), 0);
    // Set only when the tile set yields a graphic; a batch that merely finds tiles already shown
    // writes nothing.
    bool matched = false;
    if (tileMapData.tileMapDataType == TileMapDataType::FogOfWar && s.z > 0) {
        KindGraphics graphics(*tileMapData.tileSetData);
        Palette palette(tileArray);
        // Only the lower half of the layers is searched, rounded up: 5 layers give 3, 4 give 2 and
        // 1 gives 1.
        const int32_t layers = std::min((s.z + 1) / 2, tileInfos.GetLength(2));
        const int32_t width = std::min(s.x, tileInfos.GetLength(0));
        const int32_t depth = std::min(s.y, tileInfos.GetLength(1));
        const TileGrid::Columns& columns = tileInfos.columns();
        // The grid keeps y fastest: columns of cells are read in its order.
        for (int32_t x = 0; x < s.x; ++x) {
            for (int32_t y = 0; y < s.y; ++y) {
                // Entries run x first, unlike the grid: in a block 10 wide, cell (3, 2) is entry 3
                // + 2 * 10 = 23.
                uint32_t& entry = _entries[static_cast<size_t>(x) + static_cast<size_t>(y) * s.x];
                entry = 1;
                if (x >= width || y >= depth) continue;
                for (int32_t layer = 0; layer < layers; ++layer) {
                    const size_t i = tileInfos.IndexOf(x, y, layer);
                    if (columns.TileType[i] == TileType::EMPTY) continue;
                    if (const Graphic& chosen = graphics.Get(columns, i)) {
                        entry = palette.Of(chosen.get(), [&] { return chosen; });
                        matched = true;
                    } else if (loom::tilemap::TileBase* shown =
                                   tilemap ? tilemap->GetTile(columns.WorldCoord[i]) : nullptr) {
                        // The set has no graphic for this kind, so the tile already shown there is
                        // entered again, because the block write covers this cell too.
                        entry =
                            palette.Of(shown, [&] { return tilemap->GetTileShared(columns.WorldCoord[i]); });
                    } else {
                        entry = 0;
                    }
                    // The lowest filled layer decides the cell, even when it ends up transparent;
                    // higher layers are not consulted.
                    break;
                }
            }
        }
    }
    // Reached by batches of other data types as well, so each one with a tile set takes a frame,
    // and one that writes takes a second.
    co_await loom::NextFrame();
    if (!matched || !tilemap) co_return;
    tilemap->SetTilesBlock(area, tileArray, _entries);
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Maps
