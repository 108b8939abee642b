#pragma once
// Which tile graphic stands for which kind of tile, and the component that
// ties a tilemap to its tile set.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/data/MapDefinitions.h"
#include "maps/model/TileInfo.h"
#include "platform/engine/Component.h"
#include "platform/tilemap/TileBase.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Maps {

// The art set's drawing of a tile graphic, "Tile.<name>": a diamond of the
// cell's size; an edge stands its top diamond on the cell with its cliff
// below, a wall stands its block on the cell.
std::shared_ptr<loom::tilemap::TileBase> ArtTile(
    const std::string& name, loom::tilemap::ColliderType collider = loom::tilemap::ColliderType::None);

class TileSet {
public:
    MapIdData mapId;  // planet −2: any map
    TileType tileType = TileType::ALL;
    AreaType areaType = AreaType::ALL;
    TileAreaType tileAreaType = TileAreaType::ALL;
    int32_t tileId = 0;
    bool HasTrigger = false;
    std::shared_ptr<loom::tilemap::TileBase> tileBase;
    // In documents, the graphic by name (see TileSetData::ResolveTiles).
    std::string tileName;

    static void Reflect(Fields<TileSet>& f) {
        f.Add("mapId", &TileSet::mapId)
            .Add("tileType", &TileSet::tileType)
            .Add("areaType", &TileSet::areaType)
            .Add("tileAreaType", &TileSet::tileAreaType)
            .Add("tileId", &TileSet::tileId)
            .Add("HasTrigger", &TileSet::HasTrigger)
            .Add("tileName", &TileSet::tileName);
    }
};

class TileSetData : public DataAsset {
public:
    bool IsTrigger = false;
    bool IgnoreTileId = false;
    std::vector<TileSet> tileSets;

    // The graphic of the first matching entry, or null. `hasTrigger` does not
    // take part in the match.
    std::shared_ptr<loom::tilemap::TileBase> GetTileBase(const MapId& mapId, TileType tileType,
                                                         AreaType areaType, TileAreaType tileAreaType,
                                                         int32_t tileId, bool hasTrigger) const;
    std::shared_ptr<loom::tilemap::TileBase> GetTileBase(ConstTileRef tile) const;

    // Numbers the entries of each kind 0, 1, 2, … in list order, then marks
    // every entry a trigger when the set is one.
    void AssignTileId();
    void SetHasTrigger();
    // Tile graphics are made by code: gives every entry the graphic its
    // `tileName` names; false when some name finds none.
    bool ResolveTiles(
        const std::function<std::shared_ptr<loom::tilemap::TileBase>(const std::string&)>& find);

    static void Reflect(Fields<TileSetData>& f) {
        f.Inherit<DataAsset>()
            .Add("IsTrigger", &TileSetData::IsTrigger)
            .Add("IgnoreTileId", &TileSetData::IgnoreTileId)
            .Add("tileSets", &TileSetData::tileSets);
    }
};

enum class TileMapDataType : int32_t { General = 0, Carpet = 1, FogOfWar = 2 };

// On a tilemap: the tile set it shows, and what kind of tilemap it is.
class TileMapData final : public loom::Component {
public:
    LOOM_COMPONENT(TileMapData)
    static void Reflect(loom::Fields<TileMapData>& f);

    loom::tilemap::Tilemap* Tilemap() const;
    std::shared_ptr<TileSetData> tileSetData;
    // The tile set as a template names it (a content key); taken when the
    // component wakes, unless code set `tileSetData`. Its graphics are made
    // by name then, colliding ones on a tilemap with a collider.
    AssetRef<TileSetData> _tileSetAsset;
    TileMapDataType tileMapDataType = TileMapDataType::General;
    std::vector<CarpetInfo> carpetInfo;  // the carpets this tilemap shows

    std::shared_ptr<loom::tilemap::TileBase> GetTileBase(ConstTileRef tile) const {
        return tileSetData ? tileSetData->GetTileBase(tile) : nullptr;
    }

protected:
    void Awake() override;
};

// Registers the map layer's component types (the boot calls it once).
void RegisterMapComponents();

}  // namespace Quillmoor::Maps
