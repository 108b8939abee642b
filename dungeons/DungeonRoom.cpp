/*
 * Holds the rooms of a dungeon and the tunnels between them. Rooms are first linked to their
 * neighbours, then asked for connections, and GenerateTunnels builds a tunnel from the lower or
 * left room, which both rooms then share. SetTileInfo fills a room's own arrays in coordinates
 * that start at its lower-left cell; ModifyRoom runs against the painted map and adds the room's
 * position and the paint offset to reach the same cells. Most routines wait a frame at their end,
 * so the work is spread over frames.
 */
#include "dungeons/DungeonRoom.h"

#include <algorithm>

#include "dungeons/ClusterAlgorithm.h"
#include "dungeons/CurrentMapGrid.h"
#include "dungeons/DungeonSectionGroup.h"
#include "dungeons/RoomGenerationUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;

namespace {
const std::string kDebugBreak20 = "\n                    ";
const std::string kDebugBreak16 = "\n                ";
std::string S(int32_t v) {
    return std::to_string(v);
}
}  // namespace

// ---- tunnels ------------------------------------------------------------------

DungeonTunnel::DungeonTunnel(IDungeonRoom* headRoom, IDungeonRoom* tailRoom, Side direction,
                             int32_t tunnelWidth, int32_t minTunnelWidth, int32_t tunnelGapThreshold)
    : _headRoom(headRoom),
      _tailRoom(tailRoom),
      _headToTailDirection(direction),
      _tunnelWidth(tunnelWidth),
      _minTunnelWidth(minTunnelWidth),
      _tunnelGapThreshold(tunnelGapThreshold) {
    // Must run before GenerateSubTunnels, which reads the two end positions. Both use the rooms'
    // rectangles as they are now, so a room moved or resized later would no longer fit its tunnel.
    InitHeadTailPos(headRoom->GetRect(), tailRoom->GetRect(), direction, tunnelWidth);
    GenerateSubTunnels();
}

// Each end is the first cell outside its room. For a Right tunnel, a head room at x 10 with width
// 12 puts the head at x 22, and a tail room at x 34 puts the tail at x 33. Only Right and Top are
// handled, since tunnels are built from the left or lower room.
void DungeonTunnel::InitHeadTailPos(const Rect& h, const Rect& t, Side direction, int32_t w) {
    // Exclusive upper limit of the offset along the wall: length 12 and width 3 give 9, so offsets
    // 0 to 8, and the tunnel stays within the wall. The floor of 1 keeps the range from being
    // empty when the room is no longer than the tunnel is wide; the offset is then 0.
    auto slack = [w](int32_t n) { return std::max(1, n - w); };
    if (direction == Side::Right) {
        const int32_t b = RNG::Next(0, slack(h.size.y));
        const int32_t a = RNG::Next(0, slack(t.size.y));
        _headPos = {h.bottomLeftPos.x + h.size.x, h.bottomLeftPos.y + b};
        _tailPos = {t.bottomLeftPos.x - 1, t.bottomLeftPos.y + a};
    } else if (direction == Side::Top) {
        const int32_t b = RNG::Next(0, slack(h.size.x));
        const int32_t a = RNG::Next(0, slack(t.size.x));
        _headPos = {h.bottomLeftPos.x + b, h.bottomLeftPos.y + h.size.y};
        _tailPos = {t.bottomLeftPos.x + a, t.bottomLeftPos.y - 1};
    }
}

// First narrows the tunnel to the smaller room, then picks its shape by the space between the
// rooms: a bend if there is room for one, otherwise a single straight piece.
void DungeonTunnel::GenerateSubTunnels() {
    const Rect& H = _headRoom->GetRect();
    const Rect& T = _tailRoom->GetRect();
    const int32_t g = _tunnelGapThreshold;
    const std::string section = CellText(_headRoom->SectionPosition());
    // Captures by reference, so the message shows the width after it has been narrowed.
    auto gapError = [&](const char* first) {
        Log::Error(std::string(first) + kDebugBreak20 + "Debug Info: HeadRoomSectionPos: " + section +
                   ", headPos: " + CellText(_headPos) + ", tailPos: " + CellText(_tailPos) +
                   ", tunnelWidth: " + S(_tunnelWidth) + ", tunnelGapThreshold: " + S(g));
    };
    if (_headToTailDirection == Side::Right) {
        const int32_t smaller = std::min(H.size.y, T.size.y);
        // The ends were drawn with the wider value and still fit, because a narrower tunnel needs
        // fewer cells from the same offset.
        if (_tunnelWidth > smaller) _tunnelWidth = smaller;
        if (_tunnelWidth < _minTunnelWidth)
            Log::Error(
                "DungeonTunnel.MergeTunnelsHorizontally(): _tunnelWidth < _minTunnelWidth! Generating "
                "anyways... " +
                kDebugBreak20 + "Debug Info: HeadRoomSectionPos: " + section +
                ", headRoomHeight: " + S(H.size.y) + ", tailRoomHeight: " + S(T.size.y) +
                ", minRoomHeight: " + S(smaller) + ", _minTunnelWidth: " + S(_minTunnelWidth));
        // The left side counts the free cells between the rooms, both ends included: head 22 and
        // tail 33 give 12. A bend needs its own width plus the gap threshold on both sides, so
        // width 3 and threshold 2 need 7.
        if (_tailPos.x - _headPos.x + 1 >= _tunnelWidth + 2 * g) {
            GenerateBentSubTunnels(0);
        } else {
            gapError(
                "DungeonTunnel.GenerataSubTunnels(): Horizontal gap too small!. Consider increasing the Gap "
                "Threshold in the CreateDungeonRooms Step. Generating anyways... Attempting to merge the "
                "tunnels "
                "into one...");
            // The axis passed is the one across the tunnel, 1 for a Right tunnel, whereas
            // GenerateBentSubTunnels takes the axis along it.
            MergeStraight(1);
        }
    } else if (_headToTailDirection == Side::Top) {
        const int32_t smaller = std::min(H.size.x, T.size.x);
        if (_tunnelWidth > smaller) _tunnelWidth = smaller;
        if (_tunnelWidth < _minTunnelWidth)
            Log::Error(
                "DungeonTunnel.MergeTunnelsHorizontally(): _tunnelWidth < _minTunnelWidth! Consider "
                "increasing "
                "the Gap Threshold in the CreateDungeonRooms Step. _tunnelWidth: " +
                S(_tunnelWidth) + ". Rooms may not be connected, generating anyways... " + kDebugBreak20 +
                "Debug Info: HeadRoomSectionPos: " + section + ", headRoomWidth: " + S(H.size.x) +
                ", tailRoomWidth: " + S(T.size.x) + ", minRoomWidth: " + S(smaller) +
                ", _minTunnelWidth: " + S(_minTunnelWidth));
        // The same test turned upright: free rows between the rooms against the width plus two
        // thresholds.
        if (_tailPos.y - _headPos.y + 1 >= _tunnelWidth + 2 * g) {
            GenerateBentSubTunnels(1);
        } else {
            gapError(
                "DungeonTunnel.GenerataSubTunnels(): Horizontal gap too small! Consider increasing the Gap "
                "Threshold in the CreateDungeonRooms Step. Generating anyways... Attempting to merge the "
                "tunnels "
                "into one...");
            MergeStraight(0);
        }
    }
}

namespace {
// Picks x for axis 0 and y for axis 1, so one body can build both horizontal and vertical tunnels.
// Returns a reference, so it can stand on the left of an assignment.
int& Along(Vector2Int& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
int Along(const Vector2Int& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

// A bend: the floor runs from the head along `axis`, turns in the w cells from
// the drawn connector position, and runs on into the tail room. Pieces in the
// order connector, head, tail.
void DungeonTunnel::GenerateBentSubTunnels(int axis) {
    // a is the direction of travel and b the one across it.
    const int a = axis, b = 1 - axis;
    const Vector2Int h = _headPos, t = _tailPos;
    const int32_t w = _tunnelWidth, g = _tunnelGapThreshold;
    // Keeps the turn away from both rooms. With head 22, tail 33, width 3 and threshold 2 the draw
    // is 24 to 28, so the connector begins at least two cells past the head and ends by cell 30.
    const int32_t c =
        RNG::Next(g + std::min(Along(h, a), Along(t, a)), std::max(Along(h, a), Along(t, a)) - w - g + 1);
    SubTunnel connector, head{h, {}}, tail;
    Along(connector.bottomLeftPos, a) = c;
    Along(connector.bottomLeftPos, b) = std::min(Along(h, b), Along(t, b)) + w;
    Along(connector.size, a) = w;
    // The connector fills only what lies between the head and tail strips. Head row 12, tail row
    // 18 and width 3 give a start at 15 and a size of 3, rows 15 to 17. If the strips touch or
    // overlap, the size is zero or negative and there is no row to fill.
    Along(connector.size, b) = std::max(Along(h, b), Along(t, b)) - w - std::min(Along(h, b), Along(t, b));
    // The head strip runs to the far edge of the turn, and the tail strip starts at its near edge,
    // so both cover the turn's full width and leave no hole at the corners. With head 22, tail 33
    // and a turn at 24, the head covers 22 to 26 and the tail 24 to 33.
    Along(head.size, a) = c + w - Along(h, a);
    Along(head.size, b) = w;
    Along(tail.bottomLeftPos, a) = c;
    Along(tail.bottomLeftPos, b) = Along(t, b);
    Along(tail.size, a) = Along(t, a) - c + 1;
    Along(tail.size, b) = w;
    _subTunnels.push_back(connector);
    _subTunnels.push_back(head);
    _subTunnels.push_back(tail);
}

// One straight piece in the rows (axis 1, a Right tunnel) or columns (axis 0,
// a Top tunnel) that both rooms share, narrowed to them.
void DungeonTunnel::MergeStraight(int axis) {
    const int a = axis, b = 1 - axis;
    const Rect& H = _headRoom->GetRect();
    const Rect& T = _tailRoom->GetRect();
    // The first line past the shared stretch, while lower is the first line in it. Rows 10 to 21
    // and 8 to 19 give upper 20 and lower 10, so rows 10 to 19 are shared.
    const int32_t upper =
        std::min(Along(H.bottomLeftPos, a) + Along(H.size, a), Along(T.bottomLeftPos, a) + Along(T.size, a));
    const int32_t lower = std::max(Along(H.bottomLeftPos, a), Along(T.bottomLeftPos, a));
    // If the shared stretch is shorter than the tunnel is wide, the tunnel takes all of it.
    // Falling below the minimum width is only logged; the piece is still built.
    if (upper - _tunnelWidth < lower) _tunnelWidth = upper - lower;
    if (_tunnelWidth < _minTunnelWidth) {
        const bool rows = axis == 1;
        Log::Error(
            std::string("DungeonTunnel.") + (rows ? "MergeTunnelsVertically" : "MergeTunnelsHorizontally") +
            "(): _tunnelWidth < _minTunnelWidth! Generating anyways... " + kDebugBreak16 +
            "Debug Info: HeadRoomSectionPos: " + CellText(_headRoom->SectionPosition()) +
            (rows ? ", bottomEnd: " : ", leftEnd: ") + S(lower) + (rows ? ", topEnd: " : ", rightEnd: ") +
            S(upper) + (rows ? ", (topEnd - _tunnelWidth): " : ", (rightEnd - _tunnelWidth): ") +
            S(upper - _tunnelWidth));
    }
    // The + 1 makes the last fitting start possible: lower 10, upper 20 and width 3 give 10 to 17.
    // After narrowing, lower is the one value left.
    const int32_t at = RNG::Next(lower, upper - _tunnelWidth + 1);
    // The ends drawn earlier may lie on lines the rooms do not share. Both are moved to the new
    // line because the position getters read them later.
    Along(_headPos, a) = at;
    Along(_tailPos, a) = at;
    SubTunnel piece{_headPos, {}};
    Along(piece.size, a) = _tunnelWidth;
    // Counts both end cells, hence the + 1.
    Along(piece.size, b) = Along(_tailPos, b) - Along(_headPos, b) + 1;
    _subTunnels.push_back(piece);
}

// ---- rooms --------------------------------------------------------------------

DungeonRoom::DungeonRoom(DungeonSectionGroup* parent, SpawnRoomInfoPtr info, const DungeonRoomParameters*)
    : _roomInfo(std::move(info)), _parentSectionGroup(parent), _sectionPosition(_roomInfo->Position()) {}

IDungeonRoom* DungeonRoom::Neighbour(Side side) const {
    switch (side) {
        case Side::Top:
            return _topRoom;
        case Side::Bottom:
            return _downRoom;
        case Side::Left:
            return _leftRoom;
        case Side::Right:
            return _rightRoom;
        default:
            return nullptr;
    }
}

// Sets every cell of the floor and carpet arrays to one area type. Each SetTileInfo calls it
// first, since later steps in the same routine write single cells over this base.
void DungeonRoom::InitBaseArrays(AreaType areaType) {
    RoomGenerationUtility::InitTileArrays(AreaTypeArray, TileAreaTypeArray, TileTypeArray, TileIdArray,
                                          ArraySize(), areaType, TileAreaType::Normal, TileType::Ground, 0);
    TileCarpetArray.emplace();
    RoomGenerationUtility::InitCarpetArrays(*TileCarpetArray, ArraySize(), areaType, TileAreaType::Normal,
                                            TileType::Ground, 0);
}

// Called only by room types that place prefabs. In the others the arrays stay unallocated, which
// BlockPassageToSelf tests for before it goes on.
void DungeonRoom::InitEmptyPrefabs() {
    RoomGenerationUtility::InitEmptyPrefabIdArray(PreSpawnPrefabIdArray, PreSpawnPrefabInfoArray, ArraySize(),
                                                  "", {});
}

loom::Routine DungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::NormalRoom);
    co_await loom::NextFrame();
}

loom::Routine DungeonRoom::ModifyRoom(GridWriter&, int32_t) {
    co_await loom::NextFrame();
}

std::string DungeonRoom::ToString() const {
    return "Room: " + _rect.ToString() + ", SectionPos" + CellText(_sectionPosition);
}

// Sets this room's pointer only; SetAllAdjacentRoomsNow takes care of the way back.
void DungeonRoom::SetAdjacentRoom(Side side, IDungeonRoom* room) {
    switch (side) {
        case Side::Top:
            _topRoom = room;
            break;
        case Side::Right:
            _rightRoom = room;
            break;
        case Side::Bottom:
            _downRoom = room;
            break;
        case Side::Left:
            _leftRoom = room;
            break;
        default:
            break;
    }
}

// A connection is recorded once, as a top or right tunnel of the lower or left room, which is the
// room that will build it. A Bottom or Left request is passed to that neighbour, so the links must
// be set first; without a neighbour the request has no effect.
void DungeonRoom::ConnectRooms(Side side, IDungeonRoom*) {
    switch (side) {
        case Side::Top:
            _roomInfo->AddTopTunnel();
            break;
        case Side::Right:
            _roomInfo->AddRightTunnel();
            break;
        case Side::Bottom:
            if (_downRoom) _downRoom->RoomInfo().AddTopTunnel();
            break;
        case Side::Left:
            if (_leftRoom) _leftRoom->RoomInfo().AddRightTunnel();
            break;
        default:
            break;
    }
}

// Finds the nearest room of the same group in the same section column or row, skipping empty
// sections. From section (2, 1), with rooms at (2, 3) and (2, 5), Top gives (2, 3). Returns null
// if there is none, or if the room has no group.
IDungeonRoom* DungeonRoom::GetRoom(Side side) const {
    if (!_parentSectionGroup) return nullptr;
    IDungeonRoom* best = nullptr;
    const Vector2Int s = _sectionPosition;
    for (const RoomPtr& candidate : _parentSectionGroup->Rooms()) {
        const Vector2Int p = candidate->SectionPosition();
        // Only a filler while best is null; each case tests best before it compares with b.
        const Vector2Int b = best ? best->SectionPosition() : Vector2Int{};
        switch (side) {
            case Side::Top:
                if (p.x == s.x && p.y > s.y && (!best || p.y < b.y)) best = candidate.get();
                break;
            case Side::Bottom:
                if (p.x == s.x && p.y < s.y && (!best || p.y > b.y)) best = candidate.get();
                break;
            case Side::Right:
                if (p.y == s.y && p.x > s.x && (!best || p.x < b.x)) best = candidate.get();
                break;
            case Side::Left:
                if (p.y == s.y && p.x < s.x && (!best || p.x > b.x)) best = candidate.get();
                break;
            default:
                break;
        }
    }
    return best;
}

// A side that already has a neighbour keeps it, which lets a link to a room outside this group
// survive, as GetRoom searches only its own group. The neighbour's pointer back is set in either
// case, so links hold in both directions.
void DungeonRoom::SetAllAdjacentRoomsNow() {
    for (Side side : {Side::Top, Side::Bottom, Side::Left, Side::Right}) {
        IDungeonRoom* neighbour = Neighbour(side);
        if (!neighbour) {
            neighbour = GetRoom(side);
            SetAdjacentRoom(side, neighbour);
        }
        if (neighbour) neighbour->SetAdjacentRoom(DungeonUtility::OppositeSide(side), this);
    }
}

loom::Routine DungeonRoom::SetAllAdjacentRooms() {
    SetAllAdjacentRoomsNow();
    co_await loom::NextFrame();
}

// Builds only the top and right tunnels; the bottom and left ones come from the neighbours' own
// calls. Links and connection flags must be in place before this runs. A side that already has a
// tunnel is skipped, so a second call adds nothing.
loom::Routine DungeonRoom::GenerateTunnels(int32_t minWidth, int32_t maxWidth, int32_t gap) {
    if (_roomInfo->HasTopTunnel() && _topRoom && !_tunnels.count(Side::Top)) {
        const int32_t w = RNG::Next(minWidth, maxWidth + 1);
        auto tunnel = std::make_shared<DungeonTunnel>(this, _topRoom, Side::Top, w, minWidth, gap);
        _tunnels.emplace(Side::Top, tunnel);
        // The neighbour stores the same tunnel under the opposite side. A room is therefore the
        // head of its Top and Right tunnels and the tail of its Bottom and Left ones, which the
        // position getters rely on.
        _topRoom->MutableTunnels().emplace(Side::Bottom, tunnel);
        co_await loom::NextFrame();
    }
    if (_roomInfo->HasRightTunnel() && _rightRoom && !_tunnels.count(Side::Right)) {
        const int32_t w = RNG::Next(minWidth, maxWidth + 1);
        auto tunnel = std::make_shared<DungeonTunnel>(this, _rightRoom, Side::Right, w, minWidth, gap);
        _tunnels.emplace(Side::Right, tunnel);
        _rightRoom->MutableTunnels().emplace(Side::Left, tunnel);
        co_await loom::NextFrame();
    }
}

// Fills separate wall arrays that reach two cells beyond the room on each side. A 12 by 11 room at
// (20, 30) gets arrays of 16 by 15 at (18, 28). Room cells start at index 2 there, and only the
// outermost top row and right column are marked; the rest stays EMPTY.
void DungeonRoom::BuildWalls(AreaType a, int32_t tileId) {
    const Vector2Int bl = _rect.bottomLeftPos;
    const int32_t W = _rect.size.x, D = _rect.size.y, h = _roomHeight;
    WallBottomLeftPos = {bl.x - 2, bl.y - 2};
    WallSize = {W + 4, D + 4};
    const Vector3Int size{W + 4, D + 4, h};
    WallAreaTypeArray = Array3<AreaType>(size, AreaType::ALL);
    WallTileAreaTypeArray = Array3<TileAreaType>(size, TileAreaType::ALL);
    WallTileTypeArray = Array3<TileType>(size, TileType::EMPTY);
    WallTileIdArray = Array3<int32_t>(size, 0);
    auto mark = [&](int x, int y) {
        for (auto [layer, type] : {std::pair{0, TileType::Ground}, std::pair{2, TileType::Prop}}) {
            // A room too low to have layer 2 gets only the ground part of its wall.
            if (!WallAreaTypeArray.Contains(x, y, layer)) continue;
            WallAreaTypeArray(x, y, layer) = a;
            WallTileAreaTypeArray(x, y, layer) = TileAreaType::Wall;
            WallTileTypeArray(x, y, layer) = type;
            WallTileIdArray(x, y, layer) = tileId;
        }
    };
    for (int x = 1; x <= W + 3; ++x) mark(x, D + 3);
    // Stops one short of the top row, whose loop has already marked the corner.
    for (int y = 1; y <= D + 2; ++y) mark(W + 3, y);
}

void DungeonRoom::CreateRoomWalls() {
    // A room without a group counts as not being an egg room.
    const bool egg =
        _parentSectionGroup && _parentSectionGroup->SectionGroupType() == DungeonSectionGroupType::Egg;
    BuildWalls(egg ? AreaType::EggRoom : AreaType::General, 0);
}

// Lists the tunnel's cells just outside this room, one for each cell of its width, in map
// coordinates shifted by the offset o on both axes. A Right tunnel with head (22, 13), width 3 and
// offset 10 gives (32, 23), (32, 24) and (32, 25). A side without a tunnel gives an empty list.
std::vector<Vector2Int> DungeonRoom::GetTunnelAbsolutePositions(Side side, int32_t o) const {
    std::vector<Vector2Int> out;
    auto it = _tunnels.find(side);
    if (it == _tunnels.end()) return out;
    const DungeonTunnel& t = *it->second;
    const Vector2Int head = t.HeadPos(), tail = t.TailPos();
    for (int32_t i = 0; i < t.TunnelWidth(); ++i) {
        switch (side) {
            case Side::Top:
                out.push_back({head.x + i + o, head.y + o});
                break;
            case Side::Bottom:
                out.push_back({tail.x + i + o, tail.y + o});
                break;
            case Side::Right:
                out.push_back({head.x + o, head.y + i + o});
                break;
            default:
                out.push_back({tail.x + o, tail.y + i + o});
                break;
        }
    }
    return out;
}

// Lists the room's own edge cells that face the tunnel, in room coordinates and without a paint
// offset. For a room at (10, 10) of width 12 and a Right tunnel with head (22, 13), the first cell
// is (11, 3), in the last column. On the left the tail lies one cell outside, so the + 1 gives
// column 0.
std::vector<Vector2Int> DungeonRoom::GetTunnelEntrancePositions(Side side) const {
    std::vector<Vector2Int> out;
    auto it = _tunnels.find(side);
    if (it == _tunnels.end()) return out;
    const DungeonTunnel& t = *it->second;
    const Vector2Int head = t.HeadPos(), tail = t.TailPos(), bl = _rect.bottomLeftPos;
    for (int32_t i = 0; i < t.TunnelWidth(); ++i) {
        switch (side) {
            case Side::Top:
                out.push_back({head.x + i - bl.x, head.y - bl.y - 1});
                break;
            case Side::Bottom:
                out.push_back({tail.x + i - bl.x, tail.y - bl.y + 1});
                break;
            case Side::Right:
                out.push_back({head.x - bl.x - 1, head.y + i - bl.y});
                break;
            default:
                out.push_back({tail.x - bl.x + 1, tail.y + i - bl.y});
                break;
        }
    }
    return out;
}

// ---- room types ---------------------------------------------------------------

namespace {
void LogCreated(const char* name, const SpawnRoomInfo& info) {
    Log::Info(std::string(name) + ": " + info.ToString());
}
}  // namespace

EntryDungeonRoom::EntryDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    // Reads the member because the parameter has already been moved into the base class. The other
    // room constructors do the same.
    LogCreated("EntryDungeonRoom", *_roomInfo);
}
loom::Routine EntryDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::EntryRoom);
    co_await loom::NextFrame();
}

NormalDungeonRoom::NormalDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info, const char* logName)
    : DungeonRoom(g, std::move(info)) {
    LogCreated(logName, *_roomInfo);
}

EggDungeonRoom::EggDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    // Turns an egg ranking into a floor tile id. PaintEggCluster looks up rankings 1 to 6, so a
    // new ranking needs an entry here and a wider range check there.
    _rankingToTileIdMap = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {6, 2}};
    LogCreated("EggDungeonRoom", *_roomInfo);
}

loom::Routine EggDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::EggRoom);
    InitEmptyPrefabs();
    const int32_t gap = _boundaryGapThreshold;
    // The clusters work in room coordinates, inset by the gap on all sides, and may bleed one cell
    // back into it. With a gap of 2, a room 12 wide gives seeds from 2 to 9 and tiles from 1 to
    // 10.
    ClusterAlgorithm clusters(_rect.size.x - 2 * gap, _rect.size.y - 2 * gap, {gap, gap}, 1);
    const int32_t count = RNG::Next(_minEggClusters, _maxEggClusters + 1);
    clusters.GenerateClusters(count, _minEggsPerCluster, _maxEggsPerCluster);
    for (const Cluster& cluster : clusters.GetClusters()) PaintEggCluster(cluster);
    co_await loom::NextFrame();
}

// Draws a ranking from 1 to 6 for one tile. The centre gets 6, ring 2 draws 2 to 5 and farther
// rings 2 to 4, and a 2 is drawn again as 1 or 2. The counts of tiles painted so far in the
// cluster then override the draw. The centre is the cluster's first tile, so both counts are still
// 0 there and its 6 stands.
int32_t EggDungeonRoom::CalculateRanking(const Array3<int32_t>& rankings, int32_t emptyCount,
                                         int32_t egg3Count, int32_t d, int32_t x, int32_t y) const {
    int32_t a;
    if (d == 1) {
        a = 6;
    } else {
        a = d == 2 ? RNG::Next(2, 6) : RNG::Next(2, 5);
        if (a == 2) a = RNG::Next(1, 3);
    }
    if (egg3Count >= 1) a = RNG::Next(3, 5);
    // Comes after the test above and wins when both hold. Once a cluster has two empty tiles, the
    // draw is 3 to 5, so it produces no more of them.
    if (emptyCount >= 2) a = RNG::Next(3, 6);
    for (int layer : {0, 2}) {
        // A value already stored for the cell can only raise the result, so a tile listed twice in
        // a cluster does not drop in ranking.
        if (const int32_t* stored = rankings.At(x, y, layer); stored && *stored != 0)
            a = std::max(a, *stored);
    }
    return a;
}

void EggDungeonRoom::PaintEggCluster(const Cluster& cluster) {
    // A working copy that starts from the tile ids and takes this cluster's rankings as they are
    // drawn. The room's own array receives only the mapped tile ids.
    Array3<int32_t> rankings = TileIdArray;
    int32_t emptyCount = 0, egg3Count = 0;
    for (const ClusterTile& tile : cluster.Tiles()) {
        const int32_t x = tile.Position.x, y = tile.Position.y;
        if (!AreaTypeArray.Contains(x, y, 0)) continue;  // the bleed margin may reach past a small room
        AreaTypeArray(x, y, 0) = AreaType::EggRoom;
        TileAreaTypeArray(x, y, 0) = TileAreaType::Normal;
        TileTypeArray(x, y, 0) = TileType::Ground;
        const int32_t r = CalculateRanking(rankings, emptyCount, egg3Count, tile.DistanceToCenter, x, y);
        if (r <= 0 || r > 6) {
            Log::Error("EggDungeonRoom.PaintEggCluster(): Unidentified ranking: " + S(r) +
                       ". Debug Info: " + ToString());
            continue;
        }
        // These counts steer the draws for the tiles that follow, so the order of the tiles in the
        // cluster matters.
        if (r == 1 || r == 2) ++emptyCount;
        if (r == 5) ++egg3Count;
        for (int layer : {0, 2})
            if (int32_t* cell = rankings.At(x, y, layer)) *cell = r;
        TileIdArray(x, y, 0) = _rankingToTileIdMap[r];
        // Lower rankings leave bare floor. The egg goes on layer 2 above the tile, and its stage
        // is the ranking less 2, so a ranking of 6 becomes stage 4.
        if (r >= EGG_STAGE_1_RANKING) {
            if (std::string* id = PreSpawnPrefabIdArray.At(x, y, 2)) {
                *id = "DungeonEgg";
                // Needs no bounds check of its own: both prefab arrays are made with the same
                // size, and the lookup above has shown that the cell exists.
                PreSpawnPrefabInfoArray(x, y, 2) = PrefabInfo{{"eggStage", Maps::MapValue(int64_t{r - 2})}};
            }
        }
    }
}

// Completes the egg data that depends on the painted map, which did not exist when SetTileInfo
// placed the eggs: each egg's tile coordinates and the world positions of the room's corners.
loom::Routine EggDungeonRoom::ModifyRoom(GridWriter& writer, int32_t o) {
    const Vector2Int bl = _rect.bottomLeftPos;
    const int32_t W = _rect.size.x, D = _rect.size.y, z = _roomBottomZPosition;
    Maps::MapValueList bounds;
    // Corners in order from the lower left, around by the lower right. The far ones use the full
    // width and depth, one cell past the last room cell, so the bounds enclose the whole room. A
    // corner without a tile becomes a default vector, which keeps the list at four entries.
    for (Vector2Int corner : {Vector2Int{bl.x + o, bl.y + o}, Vector2Int{bl.x + W + o, bl.y + o},
                              Vector2Int{bl.x + W + o, bl.y + D + o}, Vector2Int{bl.x + o, bl.y + D + o}}) {
        Maps::ConstTilePtr tile = writer.At(corner.x, corner.y, z);
        bounds.push_back(tile ? loom::Vector2{tile->WorldPosition.x, tile->WorldPosition.y}
                              : loom::Vector2{});
    }
    const Vector3Int size = PreSpawnPrefabIdArray.Size();
    for (int i = 0; i < size.x; ++i)
        for (int j = 0; j < size.y; ++j)
            for (int k = 0; k < size.z; ++k) {
                if (PreSpawnPrefabIdArray(i, j, k) != "DungeonEgg") continue;
                PrefabInfo& info = PreSpawnPrefabInfoArray(i, j, k);
                // Room cell, room position and paint offset add up to the map cell, and k counts
                // layers up from the room's bottom. Without a tile there the egg gets no
                // coordinates but still gets the bounds.
                if (Maps::ConstTilePtr tile = writer.At(bl.x + i + o, bl.y + j + o, z + k)) {
                    const loom::Vector3Int c = tile->WorldCoord;
                    info["tileGridCoordinates"] =
                        Maps::MapValue(Maps::MapValueList{int64_t{c.x}, int64_t{c.y}, int64_t{c.z}});
                }
                info["roomBounds"] = Maps::MapValue(bounds);
            }
    co_await loom::NextFrame();
}

BossDungeonRoom::BossDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info,
                                 const DungeonRoomParameters* p)
    : DungeonRoom(g, std::move(info), p) {
    LogCreated("BossDungeonRoom", *_roomInfo);
}
loom::Routine BossDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::BossRoomEntryRoom);
    InitEmptyPrefabs();
    // The middle cell on layer 2; a side of 11 gives index 5, a side of 12 gives 6. At yields null
    // outside the array, so a room without that layer gets no trigger.
    if (std::string* id = PreSpawnPrefabIdArray.At(_rect.size.x / 2, _rect.size.y / 2, 2))
        *id = "UFORuinsCaveBossRoomTrigger";
    co_await loom::NextFrame();
}

TreasureDungeonRoom::TreasureDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    LogCreated("TreasureDungeonRoom", *_roomInfo);
}
loom::Routine TreasureDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::TreasureRoom);
    InitEmptyPrefabs();
    // The chest stands in the middle cell, found the same way as the boss room's trigger.
    if (std::string* id = PreSpawnPrefabIdArray.At(_rect.size.x / 2, _rect.size.y / 2, 2))
        *id = "TreasureChest";
    co_await loom::NextFrame();
}

CorpseDungeonRoom::CorpseDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    LogCreated("CorpseDungeonRoom", *_roomInfo);
}
loom::Routine CorpseDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::CorpseRoom);
    co_await loom::NextFrame();
}

// Puts one web blocker in the mouth of each tunnel that leads to this room. It writes to the map's
// tiles, not to the room's arrays, because the mouths lie outside the room; so it can run only
// when those tiles exist.
void CorpseDungeonRoom::BlockPassageToSelf(GridWriter& writer, int32_t o) {
    if (PreSpawnPrefabIdArray.Empty()) InitEmptyPrefabs();
    for (Side side : {Side::Top, Side::Bottom, Side::Right, Side::Left}) {
        if (!Neighbour(side)) continue;
        const std::vector<Vector2Int> cells = GetTunnelAbsolutePositions(side, o);
        // A neighbour may be linked without a tunnel being built to it; there is then nothing to
        // block.
        if (cells.empty()) continue;
        const Vector2Int c = cells.front();
        // Every blocker lies in the tunnel's mouth just outside the room: the
        // left mouth is the column left of the room, so it moves along y.
        Vector2Int at;
        // The blocker moves one cell along the tunnel's width from the first cell, and for Top and
        // Right also one cell farther from the room. A right mouth that starts at (32, 23) gets
        // its blocker at (33, 24).
        switch (side) {
            case Side::Top:
            case Side::Right:
                at = {c.x + 1, c.y + 1};
                break;
            case Side::Bottom:
                at = {c.x + 1, c.y};
                break;
            default:
                at = {c.x, c.y + 1};
                break;
        }
        if (Maps::TilePtr tile = writer.At(at.x, at.y, _roomBottomZPosition + 2)) {
            tile->PreSpawnPrefabId = "DungeonRoomWebBlocker";
            tile->PreSpawnPrefabInfo =
                PrefabInfo{{"side", Maps::MapValue(int64_t{static_cast<int32_t>(side)})}};
        }
    }
}

loom::Routine CorpseDungeonRoom::ModifyRoom(GridWriter& writer, int32_t o) {
    BlockPassageToSelf(writer, o);
    co_await loom::NextFrame();
}

EnemyDungeonRoom::EnemyDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    LogCreated("EnemyDungeonRoom", *_roomInfo);
}

loom::Routine EnemyDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::NormalRoom);
    InitEmptyPrefabs();
    // The cells are drawn here, in room coordinates, and kept until ModifyRoom turns them into map
    // positions.
    GenerateMotherBombSpawnCoordinates();
    co_await loom::NextFrame();
}

void EnemyDungeonRoom::GenerateMotherBombSpawnCoordinates() {
    const int32_t n = RNG::Next(MIN_MOTHERBOMB_SPAWN_AMOUNT, MAX_MOTHERBOMB_SPAWN_AMOUNT + 1);
    // Emptied first so that a repeated call does not add to the old cells. Each later draw is
    // checked against the cells already in the list.
    _motherBombSpawnCoordinatesList.clear();
    for (int32_t i = 0; i < n; ++i)
        _motherBombSpawnCoordinatesList.push_back(GetRandomUnoccupiedSpawnCoordinates());
}

// Redraws until the cell is free. Once the redraws exceed RETRY_LIMIT it logs an error and returns
// the latest draw, taken or not, so the loop ends even in a room with too few free cells.
Vector2Int EnemyDungeonRoom::GetRandomUnoccupiedSpawnCoordinates() const {
    const auto& list = _motherBombSpawnCoordinatesList;
    auto taken = [&](Vector2Int c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    Vector2Int c = GenerateRandomSpawnCoordinates();
    int32_t redraws = 0;
    while (taken(c)) {
        c = GenerateRandomSpawnCoordinates();
        if (++redraws > RETRY_LIMIT) {
            Log::Error(
                "EnemyDungeonRoom.GenerateMotherBombs(): No valid position available to spawn! Spawning "
                "anyways at " +
                CellText(c) + "...");
            break;
        }
    }
    return c;
}

// Keeps the offset clear on all sides: with an offset of 2, a width of 12 gives x from 2 to 9. The
// room must be more than twice the offset in both directions, or the range is empty.
Vector2Int EnemyDungeonRoom::GenerateRandomSpawnCoordinates() const {
    const int32_t x = RNG::Next(OFFSET_FROM_ROOM_EDGE, _rect.size.x - OFFSET_FROM_ROOM_EDGE);
    const int32_t y = RNG::Next(OFFSET_FROM_ROOM_EDGE, _rect.size.y - OFFSET_FROM_ROOM_EDGE);
    return {x, y};
}

loom::Routine EnemyDungeonRoom::ModifyRoom(GridWriter&, int32_t o) {
    const Vector2Int bl = _rect.bottomLeftPos;
    loom::tilemap::Grid* grid = CurrentMapGrid();
    for (Vector2Int c : _motherBombSpawnCoordinatesList) {
        const loom::Vector3Int cell{bl.x + c.x + o, bl.y + c.y + o, _roomBottomZPosition + 2};
        // Without a current map there is no grid, and the default vector stands in for the world
        // position.
        loom::Vector3 world = grid ? grid->CellToWorld(cell) : loom::Vector3{};
        world.y -= 0.25f;
        Log::Info("Spawning mother bomb at grid coordinates: " + cell.ToString() +
                  ", spawn position: " + world.ToString());
    }
    co_await loom::NextFrame();
}

DummyDungeonRoom::DummyDungeonRoom(DungeonSectionGroup* g, SpawnRoomInfoPtr info)
    : DungeonRoom(g, std::move(info)) {
    LogCreated("DummyDungeonRoom", *_roomInfo);
}
loom::Routine DummyDungeonRoom::SetTileInfo() {
    InitBaseArrays(AreaType::General);
    co_await loom::NextFrame();
}
// Ends at once without waiting a frame, unlike the base version, since a dummy room has nothing to
// add.
loom::Routine DummyDungeonRoom::ModifyRoom(GridWriter&, int32_t) {
    co_return;
}

}  // namespace Quillmoor::DungeonGeneration
