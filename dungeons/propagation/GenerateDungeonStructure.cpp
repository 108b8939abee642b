/*
 * Grows a dungeon outwards from one central room, breadth first. A run resolves the builder,
 * resets its state, checks its values and queues the first room; each proposal taken from the
 * queue is then tested and painted through the builder, and an accepted room queues proposals of
 * its own. Rooms are kept as chains starting at the first room, which enforce the length and
 * dead-end limits and at the end become the map's zone paths. Random draws and rounded float steps
 * decide the layout, so the order of both is part of the result.
 */
#include "dungeons/propagation/GenerateDungeonStructure.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/util/DamageFormula.h"
#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"
#include "dungeons/propagation/DungeonBuilder.h"
#include "maps/zones/MapZoneData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::DungeonGeneration {

using Common::Services::RNG;
using Common::Utilities::DeterministicMath;
using Common::Utilities::Rounded;
using loom::Log;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;

namespace {
// π / 180 as the single-precision constant every peer multiplies by.
constexpr float kDegToRad = 0.017453292f;
}  // namespace

GenerateDungeonStructure::GenerateDungeonStructure() {
    assetName = "GenerateDungeonStructure";
}

// Reports the first value out of bounds, or an empty string when all pass. The bounds are
// inclusive. They also limit the work of a run: CellCount sizes a square grid, and
// RoomExpansionCount sets how many proposals a room makes.
std::string GenerateDungeonStructure::ValueProblem(bool requireBuilder) const {
    auto range = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    if (requireBuilder && !DungeonBuilder) return "no dungeon builder is set";
    if (!range(CellCount, 1, MaxCellCount))
        return "CellCount " + std::to_string(CellCount) + " is outside 1 to " + std::to_string(MaxCellCount);
    if (!range(DungeonSize.x, 0, Maps::MaxMapSide) || !range(DungeonSize.y, 0, Maps::MaxMapSide))
        return "DungeonSize " + CellText(DungeonSize) + " is outside 0 to " +
               std::to_string(Maps::MaxMapSide);
    if (!range(RoomLength.x, 0, Maps::MaxMapSide) || !range(RoomLength.y, 0, Maps::MaxMapSide) ||
        !range(RoomDistance.x, 0, Maps::MaxMapSide) || !range(RoomDistance.y, 0, Maps::MaxMapSide))
        return "RoomLength " + CellText(RoomLength) + " or RoomDistance " + CellText(RoomDistance) +
               " is outside 0 to " + std::to_string(Maps::MaxMapSide);
    if (!range(RoomExpansionCount, 0, MaxExpansionCount))
        return "RoomExpansionCount " + std::to_string(RoomExpansionCount) + " is outside 0 to " +
               std::to_string(MaxExpansionCount);
    if (!range(RoomExpansionAngle, 0, 360))
        return "RoomExpansionAngle " + std::to_string(RoomExpansionAngle) + " is outside 0 to 360";
    for (int32_t v : {RoomMargin, RoomEdgeThickness, RoomWallThickness, TunnelInnerMargin, TunnelOuterMargin,
                      TunnelWidth, TunnelEdgeThickness, TunnelWallThickness})
        if (!range(v, 0, MaxThickness))
            return "a margin, width or thickness (" + std::to_string(v) + ") is outside 0 to " +
                   std::to_string(MaxThickness);
    for (int32_t v : {RoomTotalThreshold, PathLengthThreshold, DeadEndThreshold})
        if (!range(v, 0, MaxRoomCount))
            return "a threshold (" + std::to_string(v) + ") is outside 0 to " + std::to_string(MaxRoomCount);
    return {};
}

// Checks a definition before any builder is loaded, so it asks only that one is named and passes
// false below.
std::string GenerateDungeonStructure::CheckValues() const {
    if (DungeonBuilderAsset.empty()) return "DungeonBuilder names no builder";
    // The draws take a value between the two ends, smallest first.
    if (RoomLength.x > RoomLength.y || RoomDistance.x > RoomDistance.y)
        return "RoomLength " + CellText(RoomLength) + " or RoomDistance " + CellText(RoomDistance) +
               " has its smallest value last";
    return ValueProblem(false);
}

bool GenerateDungeonStructure::ValidateParameters() const {
    // Here the builder itself must exist, since the run calls it right after this check.
    if (std::string problem = ValueProblem(true); !problem.empty()) {
        Log::Error(AlgorithmName() + ": " + problem + "; the dungeon is not built");
        return false;
    }
    return true;
}

void GenerateDungeonStructure::Reflect(loom::Fields<GenerateDungeonStructure>& f) {
    // The key "DungeonBuilder" fills the asset reference, not the shared pointer of that name,
    // which ExecuteAsyn sets from it.
    f.Inherit<Maps::MapAlgorithm>()
        .Add("DungeonBuilder", &GenerateDungeonStructure::DungeonBuilderAsset)
        .Add("DungeonSize", &GenerateDungeonStructure::DungeonSize)
        .Add("CellCount", &GenerateDungeonStructure::CellCount)
        .Add("RoomLength", &GenerateDungeonStructure::RoomLength)
        .Add("RoomDistance", &GenerateDungeonStructure::RoomDistance)
        .Add("RoomExpansionCount", &GenerateDungeonStructure::RoomExpansionCount)
        .Add("RoomExpansionAngle", &GenerateDungeonStructure::RoomExpansionAngle)
        .Add("RoomMargin", &GenerateDungeonStructure::RoomMargin)
        .Add("RoomEdgeThickness", &GenerateDungeonStructure::RoomEdgeThickness)
        .Add("RoomWallThickness", &GenerateDungeonStructure::RoomWallThickness)
        .Add("TunnelInnerMargin", &GenerateDungeonStructure::TunnelInnerMargin)
        .Add("TunnelOuterMargin", &GenerateDungeonStructure::TunnelOuterMargin)
        .Add("TunnelWidth", &GenerateDungeonStructure::TunnelWidth)
        .Add("TunnelEdgeThickness", &GenerateDungeonStructure::TunnelEdgeThickness)
        .Add("TunnelWallThickness", &GenerateDungeonStructure::TunnelWallThickness)
        .Add("RoomTotalThreshold", &GenerateDungeonStructure::RoomTotalThreshold)
        .Add("PathLengthThreshold", &GenerateDungeonStructure::PathLengthThreshold)
        .Add("DeadEndThreshold", &GenerateDungeonStructure::DeadEndThreshold);
}

// The shorter side sets the length, so cells are square: a size of (100, 80) with 20 cells gives 4
// tiles a cell. With more cells than tiles the result is 0.
int32_t GenerateDungeonStructure::CellLength() const {
    if (CellCount == 0) return 0;
    return std::min(DungeonSize.x, DungeonSize.y) / CellCount;
}

int32_t GenerateDungeonStructure::PosToCell(int32_t tile) const {
    const int32_t length = CellLength();
    // A zero length would divide by zero. Every tile then falls in cell 0, so the first room takes
    // the only cell in use and no further room fits.
    return length == 0 ? 0 : tile / length;  // towards zero
}

Vector2Int GenerateDungeonStructure::TileToCell(Vector2Int tile) const {
    return {PosToCell(tile.x), PosToCell(tile.y)};
}

// Null for a tile outside the grid, so callers test the result before writing.
int32_t* GenerateDungeonStructure::CellOfTile(int32_t x, int32_t y) {
    const int32_t i = PosToCell(x), j = PosToCell(y);
    return CellInGrid(i, j) ? &CellData(i, j) : nullptr;
}

// Null before a run has set up its writer; the painting methods skip such tiles.
Maps::TilePtr GenerateDungeonStructure::Tile(int32_t x, int32_t y, int32_t layer) {
    return _writer ? _writer->At(x, y, layer) : nullptr;
}

loom::Routine GenerateDungeonStructure::ExecuteAsyn(Maps::IMap* map, Runner* runner) {
    // A builder set by code takes precedence over the one the definition names. If loading yields
    // nothing, the pointer stays null and ValidateParameters reports it.
    if (!DungeonBuilder && !DungeonBuilderAsset.empty())
        if (DungeonGeneration::DungeonBuilder* loaded = DungeonBuilderAsset.Get())
            DungeonBuilder = std::shared_ptr<DungeonGeneration::DungeonBuilder>(
                std::shared_ptr<DungeonGeneration::DungeonBuilder>(), loaded);
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await DungeonInitiation();
}

loom::Routine GenerateDungeonStructure::DungeonInitiation() {
    mapAreaData = mainAreaData();
    // State from an earlier run is cleared before the first early exit, so a failed run leaves no
    // old chains or writer behind.
    _writer.reset();
    _roomInfo.clear();
    _currentRoomCount = 0;
    if (!mapAreaData) {
        Log::Error(AlgorithmName() + ": the map has no main area");
        co_return;
    }
    if (!ValidateParameters()) co_return;
    // Sized only after validation, which has bounded CellCount to at least 1 and at most
    // MaxCellCount.
    _cellData.assign(static_cast<size_t>(CellCount) * static_cast<size_t>(CellCount), 0);
    _writer = std::make_unique<GridWriter>(mapAreaData->TileData.get(), AlgorithmName());
    // Must precede the first call to the builder, whose methods read their sizes and cells through
    // this pointer. The builder holds a single such pointer, so it serves one dungeon at a time.
    DungeonBuilder->DungeonInfo = this;
    RoomRef first = DungeonBuilder->GetFirstRoomInfo();
    co_await DungeonPropagation(RoomQueue(first));
    co_await loom::NextFrame();
}

// Finds the chain the new room would join and hands it back through one of the two pointers, which
// the caller must have set to null. The first room has no parent and passes with both still null.
bool GenerateDungeonStructure::IsPathLengthWithinThreshold(const RoomQueue& q, RoomPath*& directPath,
                                                           RoomPath*& branchedPath) {
    if (!q.ParentRoomInfo) return true;
    const int32_t parent = q.ParentRoomInfo->Index;
    // Only the last two places of a chain are searched. That is enough for siblings, because the
    // queue handles all proposals of one room before those of its children. A parent found in
    // neither place has its proposal dropped.
    for (size_t k = _roomInfo.size(); k-- > 0;) {
        RoomPath& path = _roomInfo[k];
        const int32_t count = static_cast<int32_t>(path.size());
        if (count >= 1 && path[path.size() - 1]->Index == parent) {
            directPath = &path;
            return count < PathLengthThreshold;
        }
        if (count >= 2 && path[path.size() - 2]->Index == parent) {
            branchedPath = &path;
            // A branch replaces the last room, so one fewer is counted. With a threshold of 4, a
            // chain of 4 may still branch, giving another chain of 4, while a direct extension
            // needs a chain of at most 3.
            return count - 1 < PathLengthThreshold;
        }
    }
    return false;
}

// Only a branch adds a chain, so only a branch is held to the limit: with a threshold of 5, the
// fifth chain is allowed and a sixth is not. Relies on the pointers IsPathLengthWithinThreshold
// has just set.
bool GenerateDungeonStructure::IsDeadEndWithinThreshold(const RoomQueue& q, const RoomPath* directPath,
                                                        const RoomPath* branchedPath) const {
    return !q.ParentRoomInfo || directPath ||
           (branchedPath && static_cast<int32_t>(_roomInfo.size()) < DeadEndThreshold);
}

loom::Routine GenerateDungeonStructure::DungeonPropagation(RoomQueue startRoomQueue) {
    std::deque<RoomQueue> queue;
    queue.push_back(std::move(startRoomQueue));
    std::vector<RoomQueue> proposals;
    // The count is tested before each proposal, so a threshold of 0 still lets the first room be
    // built.
    while (!queue.empty() && _currentRoomCount <= RoomTotalThreshold) {
        RoomQueue q = std::move(queue.front());
        queue.pop_front();
        RoomPath* directPath = nullptr;
        RoomPath* branchedPath = nullptr;
        // These cheap tests come before the wait, so a proposal they drop costs no frame. The
        // pointers they set must stay valid across the wait: nothing may add a chain until
        // BuildRoom does.
        if (!(IsPathLengthWithinThreshold(q, directPath, branchedPath) &&
              IsDeadEndWithinThreshold(q, directPath, branchedPath)))
            continue;
        co_await loom::NextFrame();
        const Vector2Int bl = q.RoomInfo->BottomLeftCorner(), tr = q.RoomInfo->TopRightCorner();
        if (DungeonBuilder->IsRoomValid(bl, tr) && (!q.ParentRoomInfo || DungeonBuilder->IsTunnelValid(q))) {
            // The room goes before its tunnel. SetBridgeTile then keeps the room's area type and
            // cell index, and the tunnel's edges skip the room's floor. In the other order edge
            // props could remain on layer 1 inside the room, because SetTileData writes layer 0
            // only.
            _currentRoomCount =
                DungeonBuilder->BuildRoom(_currentRoomCount, q, bl, tr, directPath, branchedPath);
            if (q.ParentRoomInfo) DungeonBuilder->BuildTunnel(q);
            proposals.clear();
            // Called for built rooms only, so a rejected proposal makes no draws for children.
            TryFindValidExpandRoomCenters(q.RoomInfo, proposals);
            for (RoomQueue& p : proposals) queue.push_back(std::move(p));
        }
    }
    co_await DungeonTermination();
}

// Returns the gaps between successive headings, not the headings themselves. Each gap starts at
// RoomExpansionAngle and the rest of the full turn is dealt out at random.
std::vector<int32_t> GenerateDungeonStructure::GetRoomCenterDirections() const {
    std::vector<int32_t> directions(static_cast<size_t>(RoomExpansionCount), 0);
    int32_t remaining = 360;
    for (int32_t& d : directions) {
        d = RoomExpansionAngle;
        remaining -= RoomExpansionAngle;
    }
    // With no entries there is nothing to draw from, and the loop below would index an empty list.
    if (directions.empty()) return directions;
    for (int32_t threshold : {10, 5, 1}) {
        // Large steps go first and small ones finish. Three directions of 60 leave 180: 17 steps
        // of 10, one of 5 and four of 1 leave 1 degree over, so the gaps add up to 359. If the
        // fixed gaps already use the full turn, no draw is made.
        while (remaining > threshold) {
            directions[static_cast<size_t>(RNG::Next(0, RoomExpansionCount))] += threshold;
            remaining -= threshold;
        }
    }
    return directions;
}

// Uses half the longest side whatever size was drawn, so the answer depends on the centre alone.
// With RoomLength.y at 20 and a side of 100, centres 11 to 89 pass. Margins and walls are left to
// IsRoomValid.
bool GenerateDungeonStructure::IsValidRoomCenter(Vector2Int c) const {
    const int32_t h = RoomLength.y / 2;
    return h < c.x && c.x < DungeonSize.x - h && h < c.y && c.y < DungeonSize.y - h;
}

void GenerateDungeonStructure::TryFindValidExpandRoomCenters(const RoomRef& parent,
                                                             std::vector<RoomQueue>& out) const {
    const std::vector<int32_t> directions = GetRoomCenterDirections();
    const Vector2Int anchor = parent->Center;
    int32_t accumulated = 0;
    for (int32_t entry : directions) {
        accumulated += entry;
        const float angle = static_cast<float>(accumulated);
        // All three draws are made before the centre is tested, so a centre off the map uses as
        // many as a good one and later directions are unaffected.
        const int32_t w = RNG::Next(RoomLength.x, RoomLength.y);
        const int32_t d = RNG::Next(RoomLength.x, RoomLength.y);
        const float own = GetMinimalRoomDistance(angle, static_cast<float>(parent->Width),
                                                 static_cast<float>(parent->Depth));
        const float other = GetMinimalRoomDistance(angle, static_cast<float>(w), static_cast<float>(d));
        const float gap = static_cast<float>(RNG::Next(RoomDistance.x, RoomDistance.y));
        // The two reaches make the rectangles meet along the heading and the gap parts them. A 10
        // by 10 parent and a 6 by 6 child at 180 degrees with a gap of 4 are 5 + 3 + 4 = 12 apart,
        // which puts the child 12 tiles to the left.
        const float distance = std::ceil(Rounded(own + other) + gap);
        const Vector2Int center = MoveVector(anchor, angle, distance);
        if (!IsValidRoomCenter(center)) continue;
        // The index -2 is a placeholder that BuildRoom replaces if the room is accepted.
        out.emplace_back(std::make_shared<RoomInfo>(-2, center, w, d), parent);
    }
}

// Distance from a rectangle's centre to its border along the heading. The tangent is the same for
// opposite headings, which does no harm since both reach equally far.
float GenerateDungeonStructure::GetMinimalRoomDistance(float direction, float width, float height) {
    const float t = DeterministicMath::Tan(Rounded(direction * kDegToRad));
    const float halfW = width / 2.0f, halfH = height / 2.0f;
    float x, y;
    // True when the heading leaves through the top or bottom. For 10 by 6 at 45 degrees, 3 is at
    // most 5, so the exit is (3, 3) and the distance about 4.24.
    if (halfH <= Rounded(halfW * std::fabs(t))) {
        y = t > 0 ? halfH : -halfH;
        x = y / t;
    } else {
        x = t > 0 ? halfW : -halfW;
        y = Rounded(t * x);
    }
    return std::sqrt(Rounded(x * x) + Rounded(y * y));
}

// Heading 0 points along +x and 90 along +y. The offset, not the final position, is rounded, with
// halves going to the even number: 2.5 becomes 2 and 3.5 becomes 4.
Vector2Int GenerateDungeonStructure::MoveVector(Vector2Int position, float degrees, float distance) {
    using Common::Utilities::DamageFormula;
    const float r = Rounded(degrees * kDegToRad);
    const int32_t dx = DamageFormula::RoundHalfToEven(Rounded(DeterministicMath::Cos(r) * distance));
    const int32_t dy = DamageFormula::RoundHalfToEven(Rounded(DeterministicMath::Sin(r) * distance));
    return {position.x + dx, position.y + dy};
}

loom::Routine GenerateDungeonStructure::DungeonTermination() {
    // Longest chain first. The stable sort keeps chains of equal length in the order they were
    // built; a plain sort would leave that order open.
    std::stable_sort(_roomInfo.begin(), _roomInfo.end(),
                     [](const RoomPath& a, const RoomPath& b) { return a.size() > b.size(); });
    std::vector<Maps::ZonePath> lists;
    // Each chain is reversed, so its zones run from the far end back to the first room.
    for (const RoomPath& path : _roomInfo) {
        Maps::ZonePath zones;
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            zones.push_back(std::make_shared<Maps::Zone>((*it)->BottomLeftCorner(), (*it)->TopRightCorner()));
        lists.push_back(std::move(zones));
    }
    if (!Maps::Map::MapZoneData.Get()) Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
    Maps::MapZoneData& zoneData = *Maps::Map::MapZoneData.Get();
    zoneData.ResetMapZoneData();
    zoneData.SaveMapZoneData(lists, nullptr);
    if (const Maps::ZoneRef start = zoneData.StartZone) {
        // The bounds are inclusive, and tiles that are not room floor are passed over, so a petal
        // room marks just its painted part and tunnel tiles stay bridges.
        for (int32_t i = 0; i <= start->Width; ++i) {
            for (int32_t j = 0; j <= start->Depth; ++j) {
                Maps::TilePtr tile = Tile(start->Origin.x + i, start->Origin.y + j, 0);
                if (tile && tile->TileType == TileType::Ground && tile->AreaType == AreaType::NormalRoom)
                    tile->AreaType = AreaType::EntryRoom;
            }
        }
    }
    co_await loom::NextFrame();
    // Room edges wait until every room and tunnel is painted, so the mouth of a tunnel is seen as
    // bridge and stays open. Chains 1, 2, 3 and 1, 2, 4 visit rooms 1 and 2 twice; the second pass
    // finds their edges laid and keeps them.
    for (const RoomPath& path : _roomInfo)
        for (const RoomRef& room : path) SetEdgeTile(room->BottomLeftCorner(), room->TopRightCorner(), false);
}

void GenerateDungeonStructure::SetTileData(int32_t x, int32_t y, TileType tileType, AreaType areaType) {
    if (Maps::TilePtr tile = Tile(x, y, 0)) {
        tile->TileType = tileType;
        tile->AreaType = areaType;
    }
}

// Lays tunnel floor over whatever is there, including the edge or wall of an earlier room or
// tunnel; layer 1 is emptied because TryAssignEdgeTile puts a prop there. Room tiles keep their
// area type.
void GenerateDungeonStructure::SetBridgeTile(int32_t x, int32_t y) {
    if (Maps::TilePtr floor = Tile(x, y, 0)) {
        floor->TileType = TileType::Ground;
        if (floor->AreaType != AreaType::NormalRoom && floor->AreaType != AreaType::EntryRoom)
            floor->AreaType = AreaType::Bridge;
        floor->TileAreaType = TileAreaType::Normal;
        floor->TileId = 0;
    }
    if (Maps::TilePtr above = Tile(x, y, 1)) {
        above->TileType = TileType::EMPTY;
        above->AreaType = AreaType::General;
        above->TileAreaType = TileAreaType::Normal;
        above->TileId = 0;
    }
    // Only free cells become tunnel, so a room's index survives and its own later tunnels can
    // still pass. The -1 keeps new rooms and other tunnels out.
    if (int32_t* cell = CellOfTile(x, y); cell && *cell == 0) *cell = -1;
}

// Settles what wins when borders overlap: bridge floor stays, an edge is not replaced by a wall,
// but a wall may be replaced by an edge. A tile that is taken gets the matching prop on layer 1.
void GenerateDungeonStructure::TryAssignEdgeTile(int32_t x, int32_t y, TileAreaType tileAreaType,
                                                 int32_t tileId) {
    Maps::TilePtr tile = Tile(x, y, 0);
    if (!tile) return;
    if (tile->AreaType == AreaType::Bridge) return;
    if (tileAreaType == TileAreaType::Wall && tile->TileAreaType == TileAreaType::Edge) return;
    // Room and tunnel floor and earlier edges stay as they are.
    if (tile->TileType == TileType::Ground && tile->TileAreaType != TileAreaType::Wall && tile->TileId != 1)
        return;
    tile->TileType = TileType::Ground;
    tile->AreaType = AreaType::General;
    tile->TileAreaType = tileAreaType;
    tile->TileId = tileId;
    if (Maps::TilePtr above = Tile(x, y, 1)) {
        above->TileType = TileType::Prop;
        above->AreaType = AreaType::General;
        above->TileAreaType = tileAreaType;
        above->TileId = tileId;
    }
}

// Frames a rectangle with edges on all four sides and walls on the upper and right sides only,
// matching the extra clearance IsRoomValid asks for there.
void GenerateDungeonStructure::SetEdgeTile(Vector2Int bl, Vector2Int tr, bool isTunnel) {
    const int32_t e = isTunnel ? TunnelEdgeThickness : RoomEdgeThickness;
    const int32_t a = isTunnel ? TunnelWallThickness : RoomWallThickness;
    // The upper and right loops include tr itself, so without this test a thickness of 0 would
    // still lay one row and one column.
    if (e >= 1) {
        for (int32_t x = bl.x - e; x <= tr.x + e; ++x) {
            for (int32_t y = bl.y - e; y <= bl.y - 1; ++y) TryAssignEdgeTile(x, y, TileAreaType::Edge, 0);
            for (int32_t y = tr.y; y <= tr.y + e; ++y) TryAssignEdgeTile(x, y, TileAreaType::Edge, 0);
        }
        for (int32_t y = bl.y - e; y <= tr.y + e; ++y) {
            for (int32_t x = bl.x - e; x <= bl.x - 1; ++x) TryAssignEdgeTile(x, y, TileAreaType::Edge, 0);
            for (int32_t x = tr.x; x <= tr.x + e; ++x) TryAssignEdgeTile(x, y, TileAreaType::Edge, 0);
        }
    }
    if (a >= 1) {
        // The first wall row overlaps the last edge row, where TryAssignEdgeTile keeps the edge.
        // For a room with tr.y at 30, an edge of 2 and a wall of 1, row 30 is floor, 31 and 32
        // become edge and 33 becomes wall.
        for (int32_t x = bl.x - e; x <= tr.x + e + a; ++x)
            for (int32_t y = tr.y + e; y <= tr.y + e + a; ++y) TryAssignEdgeTile(x, y, TileAreaType::Wall, 0);
        for (int32_t y = bl.y - e; y <= tr.y + e + a; ++y)
            for (int32_t x = tr.x + e; x <= tr.x + e + a; ++x) TryAssignEdgeTile(x, y, TileAreaType::Wall, 0);
    }
}

}  // namespace Quillmoor::DungeonGeneration
