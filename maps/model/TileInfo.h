#pragma once
// The records of one map cell: the tile itself (TileInfo), the carpets laid on
// it (CarpetInfo) and the tile patterns that placement and spawning filter
// ground with (CoreTileInfo).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/util/MapId.h"
#include "maps/model/MapValue.h"
#include "maps/model/TileFields.h"
#include "maps/model/TileEnums.h"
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

    bool EqualTo(const CarpetInfo& other) const { return CarpetType == other.CarpetType && CarpetID == other.CarpetID; }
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
    CoreTileInfo(Maps::TileType tileType, Maps::AreaType areaType, Maps::TileAreaType tileAreaType, int32_t tileID,
                 const std::vector<CarpetInfo>* carpetInfos = nullptr)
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

// The fields are laid out so that a record fills one cache line: passes over
// a whole map read every record.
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
    // Placement bookkeeping of the regional index: the free run along −x, along
    // −y, and the side of the free square ending here; 0 and 200–255 occupied.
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

}  // namespace Quillmoor::Maps
