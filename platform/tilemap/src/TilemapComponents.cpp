/*
 * Connects the tilemap components to the engine: the Reflect methods name the fields of each type,
 * and RegisterComponents enters the names of the cell layouts and then the component types
 * themselves.
 */
#include "platform/tilemap/TilemapComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Reflection.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"
#include "platform/tilemap/TilemapRenderer.h"

namespace loom::tilemap {

void Grid::Reflect(Fields<Grid>& f) {
    f.Add("cellLayout", &Grid::layout_).Add("cellSize", &Grid::cellSize_);
}

// Tiles are assets set by code (the painters), not fields: a cloned tilemap
// starts empty and keeps only its tint.
void Tilemap::Reflect(Fields<Tilemap>& f) {
    f.Add("color", &Tilemap::color_);
}

void TilemapCollider2D::Reflect(Fields<TilemapCollider2D>& f) {
    // Only the base fields are listed; tilemap_ and connection_ are left out because OnEnable
    // looks them up and connects again.
    f.Inherit<physics::Collider2D>();
}

void TilemapRenderer::Reflect(Fields<TilemapRenderer>& f) {
    f.Add("sortingLayerName", &TilemapRenderer::sortingLayerName)
        .Add("sortingOrder", &TilemapRenderer::sortingOrder);
}

void RegisterComponents() {
    RegisterEnumNames<CellLayout>(
        {{"Rectangle", CellLayout::Rectangle}, {"Isometric", CellLayout::Isometric}});
    auto& r = ComponentRegistry::Instance();
    r.Register<Grid>();
    r.Register<Tilemap>();
    r.Register<TilemapCollider2D>();
    r.Register<TilemapRenderer>();
}

}  // namespace loom::tilemap
