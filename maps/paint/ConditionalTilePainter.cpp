/*
 * Runs the inherited batched painting to its end, then walks the main area cell by cell, looking
 * for each pattern on the first ground tilemap. A match hides cells there by colour and sets the
 * chosen variants on the second ground tilemap. Both tilemaps come from the list
 * FasterTilePainter's Init subscription takes from OnMainGridInstantiateEvent.
 */
#include "maps/paint/ConditionalTilePainter.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

using loom::Vector3Int;

const ConditionalTilePainter::ReplaceChoice* ConditionalTilePainter::WeightedRandomSelection(
    const std::vector<ReplaceChoice>& choices, float r) {
    if (choices.empty()) return nullptr;
    float sum = 0;
    for (const ReplaceChoice& c : choices) {
        sum += c.placeChance;
        // With weights 1 and 3, r = 0.5 or 1 picks the first choice and r = 2.5 the second, as the
        // running sum goes 1, 4.
        if (sum >= r) return &c;
    }
    return &choices.back();
}

loom::Routine ConditionalTilePainter::Paint(Map& map, loom::tilemap::Grid& grid) {
    loom::Routine paint = FasterTilePainter::Paint(map, grid);
    co_await paint;
    // Without patterns the ground tilemaps are not looked at, so a grid with fewer than two logs
    // no error.
    if (!conditionalTiles.empty()) {
        loom::Routine check = CheckConditions(map);
        co_await check;
    }
}

loom::Routine ConditionalTilePainter::CheckConditions(Map& map) {
    const auto& grounds = groundTileMapList();
    if (grounds.size() < 2 || !grounds[0] || !grounds[1]) {
        loom::Log::Error(
            "ConditionalTilePainter: the main grid announced fewer than two ground tilemaps; no decoration");
        co_return;
    }
    loom::tilemap::Tilemap& shown = *grounds[0];
    loom::tilemap::Tilemap& decor = *grounds[1];
    const TileGrid& tiles = *map.MainArea().TileData;
    const int32_t w = tiles.GetLength(0), d = tiles.GetLength(1), h = tiles.GetLength(2);
    const loom::Color hidden(0, 0, 0, 0);
    auto inArea = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < d; };
    int32_t budget = std::max(tilesPerFrame, 1);
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < d; ++y) {
            for (int32_t z = 0; z < h; ++z) {
                if (tiles(x, y, z).TileType == TileType::EMPTY) continue;
                // EMPTY tiles cost no budget. At 4096 the wait comes before the 4096th filled tile
                // is checked; a setting of zero or less counts as 1.
                if (--budget <= 0) {
                    budget = std::max(tilesPerFrame, 1);
                    co_await loom::NextFrame();
                }
                for (const ConditionalTile& c : conditionalTiles) {
                    bool applies = true;
                    for (loom::Vector2Int o : c.findPos) {
                        // A position outside the area counts as matching, so a pattern can apply
                        // at the map's edge on its remaining cells.
                        if (!inArea(x + o.x, y + o.y)) continue;
                        const Vector3Int cell = tiles(x + o.x, y + o.y, z).WorldCoord;
                        // Graphics match by object identity. Removal leaves the graphic in place
                        // and clears only its colour, so without the colour test a cell already
                        // hidden would match again.
                        if (shown.GetTile(cell) != c.find.get() || shown.GetColor(cell) == hidden) {
                            applies = false;
                            break;
                        }
                    }
                    if (!applies) continue;
                    const float v = loom::Random::value();
                    // A roll of exactly 0 passes the first test even at chance 0; the second keeps
                    // such a pattern off.
                    if (v > c.replaceChance || c.replaceChance == 0) continue;
                    for (loom::Vector2Int o : c.removePos)
                        if (inArea(x + o.x, y + o.y))
                            shown.SetColor(tiles(x + o.x, y + o.y, z).WorldCoord, hidden);
                    for (const Replace& r : c.replace) {
                        if (!inArea(x + r.replacePos.x, y + r.replacePos.y)) continue;
                        float total = 0;
                        for (const ReplaceChoice& choice : r.choices) total += choice.placeChance;
                        const ReplaceChoice* choice =
                            WeightedRandomSelection(r.choices, loom::Random::Range(0.0f, total));
                        if (!choice) continue;
                        const Vector3Int cell = tiles(x + r.replacePos.x, y + r.replacePos.y, z).WorldCoord;
                        decor.SetTile(cell, choice->tile);
                        if (loom::Random::value() <= choice->flipChance && c.replaceChance != 0)
                            decor.SetTransformMatrix(cell, loom::tilemap::CellTransform::Scale({-1, 1, 1}));
                    }
                }
            }
        }
    }
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Maps
