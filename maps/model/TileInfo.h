#pragma once
// The records of one map cell: the tile itself (TileInfo), the carpets laid on
// it (CarpetInfo) and the tile patterns that placement and spawning filter
// ground with (CoreTileInfo).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/util/MapId.h"
#include "maps/model/MapValue.h"
#include "maps/model/TileEnums.h"
#include "maps/model/TileFields.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

using Common::Models::MapId;

class CarpetInfo {
public:
    Maps::CarpetType CarpetType = Maps::CarpetType::ALL;
    int32_t CarpetID = 0;

    CarpetInfo() = default;
    CarpetInfo(Maps::CarpetType type, int32_t id) : CarpetType(type), CarpetID(id) {}

    bool EqualTo(const CarpetInfo& other) const {
        return CarpetType == other.CarpetType && CarpetID == other.CarpetID;
    }
    bool IsInside(std::span<const CarpetInfo> carpetInfos) const;

    static void Reflect(loom::Fields<CarpetInfo>& f) {
        f.Add("CarpetType", &CarpetInfo::CarpetType).Add("CarpetID", &CarpetInfo::CarpetID);
    }
};

class CoreTileInfo {
public:
    Maps::TileType TileType = Maps::TileType::ALL;
    Maps::AreaType AreaType = Maps::AreaType::ALL;
    Maps::TileAreaType TileAreaType = Maps::TileAreaType::ALL;
    int32_t TileID = -1;  // −1: any tile id
    std::vector<CarpetInfo> CarpetInfos;

    CoreTileInfo() = default;
    CoreTileInfo(Maps::TileType tileType, Maps::AreaType areaType, Maps::TileAreaType tileAreaType,
                 const std::vector<CarpetInfo>* carpetInfos = nullptr)
        : CoreTileInfo(tileType, areaType, tileAreaType, -1, carpetInfos) {}
    CoreTileInfo(Maps::TileType tileType, Maps::AreaType areaType, Maps::TileAreaType tileAreaType,
                 int32_t tileID, const std::vector<CarpetInfo>* carpetInfos = nullptr)
        : TileType(tileType), AreaType(areaType), TileAreaType(tileAreaType), TileID(tileID) {
        if (carpetInfos) CarpetInfos = *carpetInfos;
    }

    static void Reflect(loom::Fields<CoreTileInfo>& f) {
        f.Add("TileType", &CoreTileInfo::TileType)
            .Add("AreaType", &CoreTileInfo::AreaType)
            .Add("TileAreaType", &CoreTileInfo::TileAreaType)
            .Add("TileID", &CoreTileInfo::TileID)
            .Add("CarpetInfos", &CoreTileInfo::CarpetInfos);
    }
};

// A tile as a value of its own (tests, room stamps, copies). Tiles of a map
// live column by column in a TileGrid and are reached through TileRef.
class TileInfo {
public:
    loom::Vector3Int WorldCoord;
    loom::Vector3 WorldPosition;
    int32_t TileId = 0;
    uint8_t MapAreaId = 0;
    Maps::TileType TileType = Maps::TileType::EMPTY;
    Maps::AreaType AreaType = Maps::AreaType::General;
    Maps::TileAreaType TileAreaType = Maps::TileAreaType::Normal;
    bool HasTrigger = false;
    // Placement bookkeeping of the regional index: the free run along -x, along
    // -y, and the side of the free square ending here; 0 and 200-255 occupied.
    uint8_t CellValidWidth = 0;
    uint8_t CellValidDepth = 0;
    uint8_t CellValidSize = 0;
    SharedMapId MapId;  // one entry for every tile of a map
    OutOfLineText PreSpawnPrefabId;
    OutOfLineDictionary PreSpawnPrefabInfo;
    OutOfLineList<CarpetInfo> CarpetInfos;

    TileInfo() = default;
    TileInfo(loom::Vector3Int worldCoord, loom::Vector3 worldPosition)
        : WorldCoord(worldCoord), WorldPosition(worldPosition) {}

    bool IsOccupied() const { return CellValidSize == 0 || CellValidSize >= 200; }
    std::string DEBUG() const;
};

// A tile reached in place: one reference per field, named as the fields of
// TileInfo, so code reads and writes `tile.TileType` whether the tile is a
// grid's or a value of its own. Made where it is used and passed by value;
// the references the code does not touch cost nothing once inlined.
template <bool Const>
class BasicTileRef {
    template <class T>
    using Ref = std::conditional_t<Const, const T&, T&>;
    using Info = std::conditional_t<Const, const TileInfo, TileInfo>;

public:
    Ref<loom::Vector3Int> WorldCoord;
    Ref<loom::Vector3> WorldPosition;
    Ref<int32_t> TileId;
    Ref<uint8_t> MapAreaId;
    Ref<Maps::TileType> TileType;
    Ref<Maps::AreaType> AreaType;
    Ref<Maps::TileAreaType> TileAreaType;
    Ref<bool> HasTrigger;
    Ref<uint8_t> CellValidWidth;
    Ref<uint8_t> CellValidDepth;
    Ref<uint8_t> CellValidSize;
    Ref<SharedMapId> MapId;
    Ref<OutOfLineText> PreSpawnPrefabId;
    Ref<OutOfLineDictionary> PreSpawnPrefabInfo;
    Ref<OutOfLineList<CarpetInfo>> CarpetInfos;

    BasicTileRef(Info& t)
        : BasicTileRef(t.WorldCoord, t.WorldPosition, t.TileId, t.MapAreaId, t.TileType, t.AreaType,
                       t.TileAreaType, t.HasTrigger, t.CellValidWidth, t.CellValidDepth, t.CellValidSize,
                       t.MapId, t.PreSpawnPrefabId, t.PreSpawnPrefabInfo, t.CarpetInfos) {}
    template <bool Other>
    requires(Const && !Other) BasicTileRef(const BasicTileRef<Other>& t)
        : BasicTileRef(t.WorldCoord, t.WorldPosition, t.TileId, t.MapAreaId, t.TileType, t.AreaType,
                       t.TileAreaType, t.HasTrigger, t.CellValidWidth, t.CellValidDepth, t.CellValidSize,
                       t.MapId, t.PreSpawnPrefabId, t.PreSpawnPrefabInfo, t.CarpetInfos) {}
    BasicTileRef(Ref<loom::Vector3Int> worldCoord, Ref<loom::Vector3> worldPosition, Ref<int32_t> tileId,
                 Ref<uint8_t> mapAreaId, Ref<Maps::TileType> tileType, Ref<Maps::AreaType> areaType,
                 Ref<Maps::TileAreaType> tileAreaType, Ref<bool> hasTrigger, Ref<uint8_t> cellValidWidth,
                 Ref<uint8_t> cellValidDepth, Ref<uint8_t> cellValidSize, Ref<SharedMapId> mapId,
                 Ref<OutOfLineText> preSpawnPrefabId, Ref<OutOfLineDictionary> preSpawnPrefabInfo,
                 Ref<OutOfLineList<CarpetInfo>> carpetInfos)
        : WorldCoord(worldCoord),
          WorldPosition(worldPosition),
          TileId(tileId),
          MapAreaId(mapAreaId),
          TileType(tileType),
          AreaType(areaType),
          TileAreaType(tileAreaType),
          HasTrigger(hasTrigger),
          CellValidWidth(cellValidWidth),
          CellValidDepth(cellValidDepth),
          CellValidSize(cellValidSize),
          MapId(mapId),
          PreSpawnPrefabId(preSpawnPrefabId),
          PreSpawnPrefabInfo(preSpawnPrefabInfo),
          CarpetInfos(carpetInfos) {}
    BasicTileRef(const BasicTileRef&) = default;
    // Rebinding would read as changing the tile: a ref is made where needed.
    BasicTileRef& operator=(const BasicTileRef&) = delete;

    bool IsOccupied() const { return CellValidSize == 0 || CellValidSize >= 200; }
    std::string DEBUG() const;
    // A copy of the tile's values.
    TileInfo Value() const {
        TileInfo t(WorldCoord, WorldPosition);
        t.TileId = TileId;
        t.MapAreaId = MapAreaId;
        t.TileType = TileType;
        t.AreaType = AreaType;
        t.TileAreaType = TileAreaType;
        t.HasTrigger = HasTrigger;
        t.CellValidWidth = CellValidWidth;
        t.CellValidDepth = CellValidDepth;
        t.CellValidSize = CellValidSize;
        t.MapId = MapId;
        t.PreSpawnPrefabId = PreSpawnPrefabId;
        t.PreSpawnPrefabInfo = PreSpawnPrefabInfo;
        t.CarpetInfos = CarpetInfos;
        return t;
    }
    // Gives the tile every value of `t`.
    void Assign(const TileInfo& t) const requires(!Const) {
        WorldCoord = t.WorldCoord;
        WorldPosition = t.WorldPosition;
        TileId = t.TileId;
        MapAreaId = t.MapAreaId;
        TileType = t.TileType;
        AreaType = t.AreaType;
        TileAreaType = t.TileAreaType;
        HasTrigger = t.HasTrigger;
        CellValidWidth = t.CellValidWidth;
        CellValidDepth = t.CellValidDepth;
        CellValidSize = t.CellValidSize;
        MapId = t.MapId;
        PreSpawnPrefabId = t.PreSpawnPrefabId;
        PreSpawnPrefabInfo = t.PreSpawnPrefabInfo;
        CarpetInfos = t.CarpetInfos;
    }
};

using TileRef = BasicTileRef<false>;
using ConstTileRef = BasicTileRef<true>;

}  // namespace Quillmoor::Maps
