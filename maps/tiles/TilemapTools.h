/*
 * Pairs each member operation with a static overload: the members look up the tilemap on their own
 * game object and pass it on, while code that already holds a tilemap can call the static forms
 * without a component.
 */
#pragma once
// Bulk work on one tilemap for the editing tools: swap a tile, refresh the
// tints of random rule tiles, clear, move.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Maps {

class TilemapTools final : public loom::Component {
public:
    LOOM_COMPONENT(TilemapTools)
    std::shared_ptr<loom::tilemap::TileBase> changeTile;
    std::shared_ptr<loom::tilemap::TileBase> newTile;

    // An unset tile is logged as an error and nothing is swapped, which is also what happens when
    // this is called right after ResetReplaceTile.
    void ReplaceTile() { ReplaceTile(Own(), changeTile, newTile); }
    void ResetReplaceTile() {
        changeTile.reset();
        newTile.reset();
    }
    void Refresh() { Refresh(Own()); }
    void Clear() { Clear(Own()); }
    void Clear(int32_t zPosition) { Clear(Own(), zPosition); }
    void Move(loom::Vector3Int offset) { Move(Own(), offset); }

    static void ReplaceTile(loom::tilemap::Tilemap* tilemap,
                            const std::shared_ptr<loom::tilemap::TileBase>& changeTile,
                            const std::shared_ptr<loom::tilemap::TileBase>& newTile);
    static void Refresh(loom::tilemap::Tilemap* tilemap);
    static void Clear(loom::tilemap::Tilemap* tilemap);
    static void Clear(loom::tilemap::Tilemap* tilemap, int32_t zPosition);
    static void Move(loom::tilemap::Tilemap* tilemap, loom::Vector3Int offset);

private:
    // Looked up on each call, not cached; the static overloads accept a null result.
    loom::tilemap::Tilemap* Own() const;
};

}  // namespace Quillmoor::Maps
