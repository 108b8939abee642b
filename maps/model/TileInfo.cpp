/*
 * Gives map tiles their storage, their shared map ids and their log text. A grid is built as
 * parallel arrays, one per tile field, filled with the defaults of a blank tile; a map area then
 * wraps a grid and copies its lengths, and a small dictionary owns the areas by id. Tiles name
 * their map id by a 1-based index into one process-wide table, which grows under a mutex but is
 * read without it. The enum names feed the debug text of a tile.
 */
#include "maps/model/TileInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "maps/model/MapAreaData.h"

namespace Quillmoor::Maps {

const char* TileTypeName(TileType t) {
    switch (t) {
        case TileType::EMPTY:
            return "EMPTY";
        case TileType::ALL:
            return "ALL";
        case TileType::Ground:
            return "Ground";
        case TileType::Water:
            return "Water";
        case TileType::Prop:
            return "Prop";
        case TileType::COUNT:
            return "COUNT";
    }
    return "?";
}
// The names are looked up by numeric value, so their order and the bound 15 must follow the
// enumeration: 14 gives "Bridge", 15 gives "?".
const char* AreaTypeName(AreaType t) {
    static const char* const names[] = {"ALL",          "General",   "HomeSpace",    "BossRoom",
                                        "NormalRoom",   "EggRoom",   "EnemyRoom",    "CorpseRoom",
                                        "TreasureRoom", "EntryRoom", "CaveEntrance", "BossRoomEntryRoom",
                                        "SecretBase",   "SocialHub", "Bridge"};
    const auto i = static_cast<int32_t>(t);
    return i >= 0 && i < 15 ? names[i] : "?";
}
const char* TileAreaTypeName(TileAreaType t) {
    static const char* const names[] = {"ALL", "Normal", "Entrance", "Outside", "Wall", "Edge", "COUNT"};
    const auto i = static_cast<int32_t>(t);
    return i >= 0 && i < 7 ? names[i] : "?";
}

namespace {

constexpr size_t kMaxSharedMapIds = 4096;
std::array<std::atomic<const Common::Models::MapId*>, kMaxSharedMapIds> sharedMapIds{};
std::atomic<size_t> sharedMapIdCount{0};
std::mutex sharedMapIdsMutex;

// Decides what counts as one id: when these four fields agree, Intern returns the entry stored
// first.
bool SameFields(const Common::Models::MapId& a, const Common::Models::MapId& b) {
    return a.PlanetID == b.PlanetID && a.Planet1Biome == b.Planet1Biome && a.Planet2Biome == b.Planet2Biome &&
           a.SpecialEvents == b.SpecialEvents;
}

}  // namespace

// Scans the published entries without the lock, and takes the mutex only when the id is not among
// them.
uint16_t SharedMapId::Intern(const MapId& id) {
    // Most calls ask for an id already in the table (every tile of a map).
    const size_t known = sharedMapIdCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < known; ++i)
        if (SameFields(*sharedMapIds[i].load(std::memory_order_relaxed), id))
            return static_cast<uint16_t>(i + 1);
    std::lock_guard lock(sharedMapIdsMutex);
    const size_t count = sharedMapIdCount.load(std::memory_order_relaxed);
    // Another thread may have added the id between the first count and the lock. Entries below
    // `known` never change, so the second scan starts there.
    for (size_t i = known; i < count; ++i)
        if (SameFields(*sharedMapIds[i].load(std::memory_order_relaxed), id))
            return static_cast<uint16_t>(i + 1);
    // The limit also keeps every index, at most 4096, within uint16_t.
    if (count == kMaxSharedMapIds)
        throw std::length_error("SharedMapId: more distinct map ids than the table holds");
    // Entries live as long as the process: tiles hold only their index.
    sharedMapIds[count].store(new MapId(id), std::memory_order_relaxed);
    // The count is raised after the pointer is stored; this release pairs with the acquire load
    // above, so a reader that sees the new count also sees the finished entry.
    sharedMapIdCount.store(count + 1, std::memory_order_release);
    return static_cast<uint16_t>(count + 1);
}

// `index` must not be 0: the subtraction would wrap far past the array. SharedMapId::get tests for
// that first.
const Common::Models::MapId* SharedMapId::Entry(uint16_t index) {
    return sharedMapIds[static_cast<size_t>(index) - 1].load(std::memory_order_relaxed);
}

bool CarpetInfo::IsInside(std::span<const CarpetInfo> carpetInfos) const {
    return std::any_of(carpetInfos.begin(), carpetInfos.end(),
                       [&](const CarpetInfo& c) { return EqualTo(c); });
}

template <bool Const>
std::string BasicTileRef<Const>::DEBUG() const {
    return "TileInfo=(WorldCoord: " + WorldCoord.ToString() +
           ", CellValidSize: " + std::to_string(CellValidSize) + ", TileType: " + TileTypeName(TileType) +
           ", AreaType: " + AreaTypeName(AreaType) + ", TileAreaType: " + TileAreaTypeName(TileAreaType) +
           ")";
}
// The template body is visible only here, so both variants are instantiated for callers elsewhere.
template std::string BasicTileRef<false>::DEBUG() const;
template std::string BasicTileRef<true>::DEBUG() const;

std::string TileInfo::DEBUG() const {
    return ConstTileRef(*this).DEBUG();
}

// Negative lengths become 0, giving an empty grid. The product is taken in size_t so that it
// cannot overflow int32_t.
TileGrid::TileGrid(int32_t width, int32_t depth, int32_t height)
    : width_(std::max(width, 0)), depth_(std::max(depth, 0)), height_(std::max(height, 0)) {
    size_ = static_cast<size_t>(width_) * static_cast<size_t>(depth_) * static_cast<size_t>(height_);
    const TileInfo blank;
    c_.WorldCoord.resize(size_);
    c_.WorldPosition.resize(size_);
    c_.TileId.assign(size_, blank.TileId);
    c_.MapAreaId.assign(size_, blank.MapAreaId);
    c_.TileType.assign(size_, blank.TileType);
    c_.AreaType.assign(size_, blank.AreaType);
    c_.TileAreaType.assign(size_, blank.TileAreaType);
    c_.HasTrigger.assign(size_, {blank.HasTrigger});
    c_.CellValidWidth.assign(size_, blank.CellValidWidth);
    c_.CellValidDepth.assign(size_, blank.CellValidDepth);
    c_.CellValidSize.assign(size_, blank.CellValidSize);
    c_.MapId.resize(size_);
    c_.PreSpawnPrefabId.resize(size_);
    c_.PreSpawnPrefabInfo.resize(size_);
    c_.CarpetInfos.resize(size_);
}

// The lengths are read through the member because the parameter is empty after the move; the grid
// must not be null.
MapAreaData::MapAreaData(std::shared_ptr<TileGrid> tileData, loom::Vector2Int position)
    : TileData(std::move(tileData)), Position(position) {
    MaxWidth = TileData->GetLength(0);
    MaxDepth = TileData->GetLength(1);
    MaxHeight = TileData->GetLength(2);
}

// A refused area is destroyed with the parameter, and the entry already held stays.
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

// Unlike a standard map, an absent id throws and adds nothing.
MapAreaData& MapAreaDictionary::operator[](uint8_t id) const {
    if (MapAreaData* area = Find(id)) return *area;
    throw std::out_of_range("MapAreasData has no area " + std::to_string(id));
}

// Raises x and y to the largest filled column and row of a layer, never lowering them. From (3, 2)
// with tiles filled at (5, 1) and (0, 7), the result is (5, 7). Returns false, leaving both
// untouched, if the layer is out of range or has no filled tile; true does not mean that either
// value rose.
bool TileGrid::RaiseToLargestFilled(int32_t layer, int32_t& x, int32_t& y) const {
    if (width_ == 0 || depth_ == 0 || layer < 0 || layer >= height_) return false;
    auto filled = [](Maps::TileType t) { return t != TileType::EMPTY; };
    int32_t last = -1;
    for (int32_t cx = width_ - 1; cx >= 0 && last < 0; --cx) {
        // Relies on the cells of one x and layer lying next to each other in y order.
        const Maps::TileType* column = &c_.TileType[IndexOf(cx, 0, layer)];
        if (std::any_of(column, column + depth_, filled)) last = cx;
    }
    if (last < 0) return false;
    x = std::max(x, last);
    for (int32_t cx = 0; cx <= last; ++cx) {
        const Maps::TileType* column = &c_.TileType[IndexOf(cx, 0, layer)];
        // Only rows above the best y so far are read, so each hit shortens the scan of later
        // columns.
        for (int32_t cy = depth_ - 1; cy > y; --cy) {
            if (!filled(column[cy])) continue;
            y = cy;
            break;
        }
    }
    return true;
}

}  // namespace Quillmoor::Maps
