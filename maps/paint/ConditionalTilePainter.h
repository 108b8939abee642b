#pragma once
// After the batched painting, replaces recognised graphic patterns on the
// ground tilemaps with decorative variants. Decoration draws from the engine's
// own random source, never from the shared RNG, so peers may decorate
// differently; nothing else reads it.
//
// The work is spread over frames by a budget of tiles a frame (the painting
// itself is the batched painter's two frames a tilemap), so a lock-step stage
// does not wait thousands of frames for decoration.

#include <memory>
#include <string>
#include <vector>

#include "maps/paint/TilePainter.h"

namespace Quillmoor::Maps {

class ConditionalTilePainter final : public FasterTilePainter {
public:
    LOOM_COMPONENT(ConditionalTilePainter)

    struct ReplaceChoice {
        std::shared_ptr<loom::tilemap::TileBase> tile;
        float placeChance = 1;
        float flipChance = 0;
    };
    struct Replace {
        loom::Vector2Int replacePos;
        std::vector<ReplaceChoice> choices;
    };
    struct ConditionalTile {
        std::string title;
        std::shared_ptr<loom::tilemap::TileBase> find;
        std::vector<loom::Vector2Int> findPos;
        float replaceChance = 0;
        std::vector<loom::Vector2Int> removePos;
        std::vector<Replace> replace;
    };

    std::vector<ConditionalTile> conditionalTiles;
    // Tiles of the main area checked per frame.
    int32_t tilesPerFrame = 4096;

    loom::Routine Paint(Map& map, loom::tilemap::Grid& grid) override;

    // The first choice whose running weight reaches `r` (the last when none
    // does); `r` lies in [0, sum of weights].
    static const ReplaceChoice* WeightedRandomSelection(const std::vector<ReplaceChoice>& choices, float r);

private:
    loom::Routine CheckConditions(Map& map);
};

}  // namespace Quillmoor::Maps
