/*
 * Chooses the graphic for a tile by walking an ordered list of entries, and prepares that list so
 * the walk finds something to return. A tilemap's component takes its set on waking and has the
 * graphics made by name if an entry still lacks one; after that the painters ask it tile by tile.
 * Tilemaps naming the same set share one object, so graphics made when the first wakes also serve
 * the later ones.
 */
#include "maps/paint/TileSetData.h"
#include "maps/paint/TilePainter.h"
#include "maps/resources/ResourceComponents.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/render/ArtSprite.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapCollider2D.h"
#include "platform/tilemap/TilemapRenderer.h"

namespace Quillmoor::Maps {

// List order is priority: the search ends at the first entry that fits, so a specific entry must
// stand before a wildcard one that also covers it. An entry that fits but has no graphic yet still
// ends the search, with null.
std::shared_ptr<loom::tilemap::TileBase> TileSetData::GetTileBase(const MapId& mapId, TileType tileType,
                                                                  AreaType areaType,
                                                                  TileAreaType tileAreaType, int32_t tileId,
                                                                  bool) const {
    for (const TileSet& e : tileSets) {
        // The any-map entry is recognised by its raw planet number; other entries must equal the
        // tile's map id.
        if (e.mapId.PlanetID != static_cast<int32_t>(EPlanetID::ALL) && !e.mapId.ToMapId().Equals(mapId))
            continue;
        if (e.tileType != TileType::ALL && e.tileType != tileType) continue;
        if (e.areaType != AreaType::ALL && e.areaType != areaType) continue;
        if (e.tileAreaType != TileAreaType::ALL && e.tileAreaType != tileAreaType) continue;
        // Ids have no wildcard of their own: a set numbered 0 to 2 gives nothing for a tile with
        // id 3 unless IgnoreTileId is on.
        if (!IgnoreTileId && e.tileId != tileId) continue;
        // In a trigger set an unmarked entry can never match, which is why SetHasTrigger marks
        // them all.
        if (IsTrigger && !e.HasTrigger) continue;
        return e.tileBase;
    }
    return nullptr;
}

std::shared_ptr<loom::tilemap::TileBase> TileSetData::GetTileBase(ConstTileRef tile) const {
    // A tile without a map id is looked up under this placeholder, so the any-map entries still
    // serve it.
    static const MapId none(-1, 0);
    return GetTileBase(tile.MapId ? *tile.MapId : none, tile.TileType, tile.AreaType, tile.TileAreaType,
                       tile.TileId, tile.HasTrigger);
}

// A kind is the map, the three type fields and the trigger flag together. A list of floor, wall,
// floor, floor is numbered 0, 0, 1, 2.
void TileSetData::AssignTileId() {
    struct Key {
        const TileSet* entry;
        int32_t counter;
    };
    // Each key points into tileSets, which holds only because the loop neither adds nor removes
    // entries.
    std::vector<Key> keys;
    for (TileSet& e : tileSets) {
        Key* known = nullptr;
        for (Key& k : keys) {
            const TileSet& o = *k.entry;
            if (o.mapId.ToMapId().Equals(e.mapId.ToMapId()) && o.tileType == e.tileType &&
                o.areaType == e.areaType && o.tileAreaType == e.tileAreaType &&
                o.HasTrigger == e.HasTrigger) {
                known = &k;
                break;
            }
        }
        if (known) {
            e.tileId = ++known->counter;
        } else {
            keys.push_back({&e, 0});
            e.tileId = 0;
        }
    }
    // Marking comes last because the flag is part of the kind. Two entries that differ only in the
    // flag get 0 and 0 here; marked first, they would get 0 and 1.
    SetHasTrigger();
}

std::shared_ptr<loom::tilemap::TileBase> ArtTile(const std::string& name,
                                                 loom::tilemap::ColliderType collider) {
    const std::string drawing = "Tile." + name;
    loom::Vector2 pivot{0.5f, 0.5f};
    // The rim's cliff hangs below its cell, over the void in front; a wall's
    // block stands on its cell and rises over the cells behind it, which are
    // drawn before it.
    if (name == "Edge") pivot = {0.5f, 2.0f / 3.0f};
    if (name == "Wall") pivot = {0.5f, 0.25f};
    return loom::tilemap::Tile::Create(name, loom::render::ArtSprite(drawing, pivot), collider);
}

// Graphics already present are replaced, and a miss doesn't stop the loop, so the remaining
// entries are still filled. Without a `find` function every graphic is cleared; an empty list
// counts as resolved.
bool TileSetData::ResolveTiles(
    const std::function<std::shared_ptr<loom::tilemap::TileBase>(const std::string&)>& find) {
    bool all = true;
    for (TileSet& e : tileSets) {
        e.tileBase = find ? find(e.tileName) : nullptr;
        if (!e.tileBase) all = false;
    }
    return all;
}

void TileSetData::SetHasTrigger() {
    if (!IsTrigger) return;
    for (TileSet& e : tileSets) e.HasTrigger = true;
}

void TileMapData::Reflect(loom::Fields<TileMapData>& f) {
    f.Add("tileSetData", &TileMapData::_tileSetAsset)
        .Add("tileMapDataType", &TileMapData::tileMapDataType)
        .Add("carpetInfo", &TileMapData::carpetInfo);
}

// The pointer stored here has no owner behind it: it tests as non-null but keeps nothing alive, so
// the content must outlive this component.
void TileMapData::Awake() {
    if (tileSetData || _tileSetAsset.empty()) return;
    TileSetData* set = _tileSetAsset.Get();
    if (!set) {
        loom::Log::Error("TileMapData " + std::string(gameObject()->name()) + ": the tile set '" +
                         _tileSetAsset.key() + "' is not loaded; this tilemap is not painted");
        // tileSetData stays null on this path, and GetTileBase then answers null for each tile.
        return;
    }
    // The content owns the set; every tilemap showing it shares it.
    tileSetData = std::shared_ptr<TileSetData>(std::shared_ptr<TileSetData>(), set);
    // One entry without a graphic makes the whole set resolve again; a complete set is left
    // untouched.
    const bool unresolved =
        std::any_of(set->tileSets.begin(), set->tileSets.end(), [](const TileSet& e) { return !e.tileBase; });
    if (!unresolved) return;
    const auto collider = gameObject()->GetComponent<loom::tilemap::TilemapCollider2D>()
                              ? loom::tilemap::ColliderType::Grid
                              : loom::tilemap::ColliderType::None;
    // A drawn tilemap shows the art set's drawings; a collision one is unseen.
    const bool drawn = gameObject()->GetComponent<loom::tilemap::TilemapRenderer>() != nullptr;
    // An undrawn tilemap's tiles carry no sprite but keep the collider type.
    if (!set->ResolveTiles([collider, drawn](const std::string& name) {
            return drawn ? ArtTile(name, collider) : loom::tilemap::Tile::Create(name, nullptr, collider);
        }))
        loom::Log::Error("TileMapData: the tile set '" + _tileSetAsset.key() +
                         "' names a tile without a name");
}

loom::tilemap::Tilemap* TileMapData::Tilemap() const {
    return gameObject()->GetComponent<loom::tilemap::Tilemap>();
}

void RegisterMapComponents() {
    auto& components = loom::ComponentRegistry::Instance();
    components.Register<TileMapData>();
    // The round paints its map with the batched painter; the grid announces its tilemaps.
    components.Register<FasterTilePainter>();
    components.Register<MainGrid>();
    RegisterMapResourceComponents();
}

}  // namespace Quillmoor::Maps
