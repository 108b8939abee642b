#pragma once

#include "platform/tilemap/TileBase.h"

namespace loom::tilemap {

// A plain tile: the same sprite, colour, transform, flags and collision shape
// on every cell.
class Tile : public TileBase {
public:
    using TileBase::TileBase;
    static std::shared_ptr<Tile> Create(std::string name, std::shared_ptr<render::Sprite> sprite = nullptr,
                                        ColliderType collider = ColliderType::None);

    std::shared_ptr<render::Sprite> sprite;
    Color color = Color::white();
    CellTransform transform;
    TileFlags flags = TileFlags::None;
    ColliderType colliderType = ColliderType::None;

    void GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const override;
};

}  // namespace loom::tilemap
