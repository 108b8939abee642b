#include "maps/model/TileInfo.h"

#include <algorithm>

#include "maps/model/MapAreaData.h"

namespace Quillmoor::Maps {

const char* TileTypeName(TileType t) {
    switch (t) {
        case TileType::EMPTY: return "EMPTY";
        case TileType::ALL: return "ALL";
        case TileType::Ground: return "Ground";
        case TileType::Water: return "Water";
        case TileType::Prop: return "Prop";
        case TileType::COUNT: return "COUNT";
    }
    return "?";
}
const char* AreaTypeName(AreaType t) {
    static const char* const names[] = {"ALL",          "General",        "HomeSpace",      "BossRoom",
                                        "NormalRoom",   "EggRoom",        "EnemyRoom",      "CorpseRoom",
                                        "TreasureRoom", "EntryRoom",      "CaveEntrance",   "BossRoomEntryRoom",
                                        "SecretBase",   "SocialHub",      "Bridge"};
    const auto i = static_cast<int32_t>(t);
    return i >= 0 && i < 15 ? names[i] : "?";
}
const char* TileAreaTypeName(TileAreaType t) {
    static const char* const names[] = {"ALL", "Normal", "Entrance", "Outside", "Wall", "Edge", "COUNT"};
    const auto i = static_cast<int32_t>(t);
    return i >= 0 && i < 7 ? names[i] : "?";
}

bool CarpetInfo::IsInside(const std::vector<CarpetInfo>& carpetInfos) const {
    return std::any_of(carpetInfos.begin(), carpetInfos.end(), [&](const CarpetInfo& c) { return EqualTo(c); });
}

std::string TileInfo::DEBUG() const {
    return "TileInfo=(WorldCoord: " + WorldCoord.ToString() + ", CellValidSize: " + std::to_string(CellValidSize) +
           ", TileType: " + TileTypeName(TileType) + ", AreaType: " + AreaTypeName(AreaType) +
           ", TileAreaType: " + TileAreaTypeName(TileAreaType) + ")";
}

TileGrid::TileGrid(int32_t width, int32_t depth, int32_t height)
    : width_(std::max(width, 0)), depth_(std::max(depth, 0)), height_(std::max(height, 0)) {
    tiles_.resize(static_cast<size_t>(width_) * static_cast<size_t>(depth_) * static_cast<size_t>(height_));
}

MapAreaData::MapAreaData(std::shared_ptr<TileGrid> tileData, loom::Vector2Int position)
    : TileData(std::move(tileData)), Position(position) {
    MaxWidth = TileData->GetLength(0);
    MaxDepth = TileData->GetLength(1);
    MaxHeight = TileData->GetLength(2);
}

bool MapAreaDictionary::TryAdd(uint8_t id, std::unique_ptr<MapAreaData> area) {
    if (ContainsKey(id) || !area) return false;
    entries_.emplace_back(id, std::move(area));
    return true;
}

MapAreaData* MapAreaDictionary::Find(uint8_t id) const {
    for (const auto& [key, area] : entries_) {
        if (key == id) return area.get();
    }
    return nullptr;
}

MapAreaData& MapAreaDictionary::operator[](uint8_t id) const {
    if (MapAreaData* area = Find(id)) return *area;
    throw std::out_of_range("MapAreasData has no area " + std::to_string(id));
}

}  // namespace Quillmoor::Maps
