#pragma once
// What a tile asset says about one cell: its sprite, colour, transform, flags
// and collision shape.

#include <cstdint>
#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Sprite.h"

namespace loom::tilemap {

enum class TileFlags : uint32_t {
    None = 0,
    LockColor = 1,      // SetColor on the cell is ignored; the tile decides
    LockTransform = 2,  // SetTransformMatrix on the cell is ignored
    LockAll = 3,
};
inline TileFlags operator|(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline TileFlags operator&(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
inline TileFlags operator~(TileFlags a) {
    return static_cast<TileFlags>(~static_cast<uint32_t>(a) & 3u);
}
inline bool HasFlag(TileFlags set, TileFlags flag) {
    return (set & flag) == flag;
}

// The collision shape a tile gives its cell: none, or the whole cell (Sprite
// too, since sprites carry no outline of their own here). Solid cells are
// merged into larger pieces by the tilemap collider.
enum class ColliderType { None = 0, Sprite = 1, Grid = 2 };

// A per-cell transform: translation, rotation about z and scale, as flips use
// it (scale (−1, 1, 1) mirrors a cell horizontally).
struct CellTransform {
    Vector3 translation;
    float rotationZ = 0.0f;  // degrees
    Vector3 scale = Vector3::one();

    static CellTransform Identity() { return {}; }
    static CellTransform Scale(Vector3 s) {
        CellTransform t;
        t.scale = s;
        return t;
    }
    bool flippedX() const { return scale.x < 0.0f; }
    bool flippedY() const { return scale.y < 0.0f; }
    bool operator==(const CellTransform& o) const {
        return translation == o.translation && rotationZ == o.rotationZ && scale == o.scale;
    }
};

struct TileData {
    std::shared_ptr<render::Sprite> sprite;
    Color color = Color::white();
    CellTransform transform;
    TileFlags flags = TileFlags::None;
    ColliderType colliderType = ColliderType::None;
};

}  // namespace loom::tilemap
