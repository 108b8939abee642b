#pragma once
// The collider of a tilemap on the same object: the cells whose tile gives a
// collision shape, merged into as few pieces as the cell layout allows (runs
// of cells into rectangles in cell space, which the layout turns into
// parallelograms), never one piece per cell. Cells of every z count alike.
// The pieces follow the tilemap: a change of tiles is taken in before the next
// physics step.

#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/physics/Collider2D.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::tilemap {

class Tilemap;

class TilemapCollider2D final : public physics::Collider2D {
public:
    LOOM_COMPONENT(TilemapCollider2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<TilemapCollider2D>& f);

protected:
    void CollectShapes(std::vector<physics::PhysicsShape>& out) const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Handle<Tilemap> tilemap_;
    SignalConnection connection_ = 0;
};

}  // namespace loom::tilemap
