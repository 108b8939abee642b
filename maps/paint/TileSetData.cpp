#include "maps/paint/TileSetData.h"
#include "maps/resources/ResourceComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Maps {

std::shared_ptr<loom::tilemap::TileBase> TileSetData::GetTileBase(const MapId& mapId, TileType tileType,
                                                                  AreaType areaType, TileAreaType tileAreaType,
                                                                  int32_t tileId, bool) const {
    for (const TileSet& e : tileSets) {
        if (e.mapId.PlanetID != static_cast<int32_t>(EPlanetID::ALL) && !e.mapId.ToMapId().Equals(mapId)) continue;
        if (e.tileType != TileType::ALL && e.tileType != tileType) continue;
        if (e.areaType != AreaType::ALL && e.areaType != areaType) continue;
        if (e.tileAreaType != TileAreaType::ALL && e.tileAreaType != tileAreaType) continue;
        if (!IgnoreTileId && e.tileId != tileId) continue;
        if (IsTrigger && !e.HasTrigger) continue;
        return e.tileBase;
    }
    return nullptr;
}

std::shared_ptr<loom::tilemap::TileBase> TileSetData::GetTileBase(ConstTileRef tile) const {
    static const MapId none(-1, 0);
    return GetTileBase(tile.MapId ? *tile.MapId : none, tile.TileType, tile.AreaType, tile.TileAreaType, tile.TileId,
                       tile.HasTrigger);
}

void TileSetData::AssignTileId() {
    struct Key {
        const TileSet* entry;
        int32_t counter;
    };
    std::vector<Key> keys;
    for (TileSet& e : tileSets) {
        Key* known = nullptr;
        for (Key& k : keys) {
            const TileSet& o = *k.entry;
            if (o.mapId.ToMapId().Equals(e.mapId.ToMapId()) && o.tileType == e.tileType && o.areaType == e.areaType &&
                o.tileAreaType == e.tileAreaType && o.HasTrigger == e.HasTrigger) {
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
    SetHasTrigger();
}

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

void TileMapData::Reflect(loom::Fields<TileMapData>& f) { f.Add("tileMapDataType", &TileMapData::tileMapDataType); }

loom::tilemap::Tilemap* TileMapData::Tilemap() const { return gameObject()->GetComponent<loom::tilemap::Tilemap>(); }

void RegisterMapComponents() {
    loom::ComponentRegistry::Instance().Register<TileMapData>();
    RegisterMapResourceComponents();
}

}  // namespace Quillmoor::Maps
