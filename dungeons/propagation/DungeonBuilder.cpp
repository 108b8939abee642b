/*
 * Judges each proposed room and tunnel and paints the accepted ones, working on the structure
 * DungeonInfo points to. A proposal passes IsRoomValid and then IsTunnelValid, which leaves the
 * accepted path's two legs in the tunnel point fields; BuildRoom and BuildTunnel then write tiles
 * and cells, the latter from those legs. In the coarse cell grid 0 is free, a positive number is
 * the index of the room holding the cell and -1 is tunnel. The petal variant keeps the rectangle
 * test and the tunnels but paints fewer tiles of each room.
 */
#include "dungeons/propagation/DungeonBuilder.h"

#include <algorithm>

#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::DungeonGeneration {

using Common::Services::RNG;
using Common::Utilities::DeterministicMath;
using Common::Utilities::Rounded;
using Maps::AreaType;
using Maps::TileType;

DungeonBuilder::RoomRef DungeonBuilder::GetFirstRoomInfo() {
    const Vector2Int size = DungeonInfo->DungeonSize;
    const Vector2Int length = DungeonInfo->RoomLength;
    // Width is drawn before depth, and swapping the two would change the dungeon. The upper end is
    // exclusive, so a RoomLength of (8, 12) gives sides of 8 to 11.
    const int32_t width = RNG::Next(length.x, length.y);
    const int32_t depth = RNG::Next(length.x, length.y);
    return std::make_shared<RoomInfo>(1, Vector2Int(size.x / 2, size.y / 2), width, depth);
}

bool DungeonBuilder::IsRoomValid(Vector2Int bl, Vector2Int tr) {
    const GenerateDungeonStructure& s = *DungeonInfo;
    // With a margin of 2, an edge of 1 and a wall of 2, low is 3 and high is 5, so a room from 20
    // to 30 needs tiles 17 to 35 free. At 4 tiles a cell that is cells 4 to 8.
    const int32_t low = s.RoomMargin + s.RoomEdgeThickness;
    // The wall thickness widens only the upper and right sides, where walls go.
    const int32_t high = low + s.RoomWallThickness;
    const Vector2Int a = TileToCell({bl.x - low, bl.y - low});
    const Vector2Int b = TileToCell({tr.x + high, tr.y + high});
    // One taken or out-of-grid cell rejects the room, even when the tiles wanted inside that cell
    // are unpainted: cells are claimed whole.
    for (int32_t i = a.x; i <= b.x; ++i)
        for (int32_t j = a.y; j <= b.y; ++j)
            if (!s.CellInGrid(i, j) || s.CellData(i, j) != 0) return false;
    return true;
}

// The parent's own cells count as free because the tunnel starts inside that room. Cells of other
// rooms and of earlier tunnels (-1) block it. The child's cells are still 0 here, since the tunnel
// is tested before the child is built.
bool DungeonBuilder::IsCellFreeFor(int32_t i, int32_t j, int32_t parentIndex) const {
    if (!DungeonInfo->CellInGrid(i, j)) return false;
    const int32_t v = DungeonInfo->CellData(i, j);
    return v == 0 || v == parentIndex;
}

void DungeonBuilder::GetValidTurningPoints(const RoomInfo& p, const RoomInfo& c,
                                           std::vector<Vector2Int>& first,
                                           std::vector<Vector2Int>& second) const {
    const GenerateDungeonStructure& s = *DungeonInfo;
    // A corner is the lower-left tile of a tunnel TunnelWidth wide that extends right and up. The
    // width therefore counts outside a room's left and bottom sides (m) but inside its right and
    // top sides (t).
    const int32_t m = s.RoomMargin + s.RoomEdgeThickness + s.TunnelOuterMargin + s.TunnelWidth;
    const int32_t o = s.TunnelInnerMargin + s.TunnelEdgeThickness;
    const int32_t t = o + s.TunnelWidth + s.TunnelWallThickness;
    const int32_t l = s.RoomMargin + s.RoomEdgeThickness + s.TunnelOuterMargin + s.RoomWallThickness;
    // The bands are strips along all four side lines of a room, running the full length of the
    // scan. If o is 2, t is 6, m is 7 and l is 5, a room from 20 to 40 excludes x 13 to 22 and 34
    // to 45, so a tunnel can leave it vertically at 23 to 33. At these values a room under 10 wide
    // leaves no such column.
    auto inBand = [&](const RoomInfo& r, int32_t x, int32_t y) {
        return (x >= r.Left() - m && x <= r.Left() + o) || (x >= r.Right() - t && x <= r.Right() + l) ||
               (y >= r.Bottom() - m && y <= r.Bottom() + o) || (y >= r.Top() - t && y <= r.Top() + l);
    };
    const int32_t x0 = std::min(p.Left(), c.Left()), x1 = std::max(p.Right(), c.Right()) - 1;
    const int32_t y0 = std::min(p.Bottom(), c.Bottom()), y1 = std::max(p.Top(), c.Top()) - 1;
    // The lists are filled column by column and later indexed by a random draw, so the scan order
    // decides which point a draw picks.
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            if (inBand(p, x, y) || inBand(c, x, y)) continue;
            if (p.Left() <= x && x <= p.Right() && c.Bottom() <= y && y <= c.Top()) first.emplace_back(x, y);
            if (p.Bottom() <= y && y <= p.Top() && c.Left() <= x && x <= c.Right()) second.emplace_back(x, y);
        }
    }
}

// Splits the path into two legs and tests the cells under each. The legs are written to the fields
// before the test, so after a failure they hold the rejected path; they are good for BuildTunnel
// only straight after a true result.
bool DungeonBuilder::IsTunnelPathValid(Vector2Int tp, bool firstList, const RoomInfo& p, const RoomInfo& c) {
    const GenerateDungeonStructure& s = *DungeonInfo;
    const Vector2Int horizontalEnd = firstList ? Vector2Int(c.Center.x, tp.y) : Vector2Int(p.Center.x, tp.y);
    const Vector2Int verticalEnd = firstList ? Vector2Int(tp.x, p.Center.y) : Vector2Int(tp.x, c.Center.y);
    // Each leg is stored lowest end first, because the loops here and in BuildTunnel only count
    // upwards. From a parent centred at (20, 20) to a child at (50, 45) with corner (22, 43) in
    // the first list, the legs are (22, 43) to (50, 43) and (22, 20) to (22, 43).
    tunnelHorStartPoint = horizontalEnd.x < tp.x ? horizontalEnd : tp;
    tunnelHorEndPoint = horizontalEnd.x < tp.x ? tp : horizontalEnd;
    tunnelVerStartPoint = verticalEnd.y < tp.y ? verticalEnd : tp;
    tunnelVerEndPoint = verticalEnd.y < tp.y ? tp : verticalEnd;
    const Vector2Int hs = tunnelHorStartPoint, he = tunnelHorEndPoint;
    for (int32_t i = PosToCell(hs.x); i <= PosToCell(he.x); ++i)
        for (int32_t j = PosToCell(hs.y - s.TunnelInnerMargin);
             j <= PosToCell(hs.y + s.TunnelWidth + s.TunnelInnerMargin); ++j)
            if (!IsCellFreeFor(i, j, p.Index)) return false;
    const Vector2Int vs = tunnelVerStartPoint, ve = tunnelVerEndPoint;
    for (int32_t j = PosToCell(vs.y); j <= PosToCell(ve.y); ++j)
        for (int32_t i = PosToCell(vs.x - s.TunnelInnerMargin);
             i <= PosToCell(vs.x + s.TunnelWidth + s.TunnelInnerMargin); ++i)
            if (!IsCellFreeFor(i, j, p.Index)) return false;
    return true;
}

bool DungeonBuilder::IsTunnelValid(const RoomQueue& q) {
    if (!q.ParentRoomInfo) return false;
    const RoomInfo& p = *q.ParentRoomInfo;
    const RoomInfo& c = *q.RoomInfo;
    std::vector<Vector2Int> first, second;
    GetValidTurningPoints(p, c, first, second);
    // Up to ten corners are tried, each removed once drawn so that none is tested twice. The
    // choice of list costs a draw only while both lists have points, so the number of draws
    // depends on what is left.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (first.empty() && second.empty()) return false;
        bool useFirst;
        if (second.empty())
            useFirst = true;
        else if (first.empty())
            useFirst = false;
        else
            useFirst = RNG::Next(0, 2) != 0;
        std::vector<Vector2Int>& list = useFirst ? first : second;
        const int32_t index = RNG::Next(0, static_cast<int32_t>(list.size()));
        const Vector2Int point = list[static_cast<size_t>(index)];
        list.erase(list.begin() + index);
        const Vector2Int cell = TileToCell(point);
        // The corner's own cell is tested first, as it can rule the point out before both legs are
        // walked.
        if (IsCellFreeFor(cell.x, cell.y, p.Index) && IsTunnelPathValid(point, useFirst, p, c)) return true;
    }
    return false;
}

// Extends the chain when the parent is its last room. When the parent is second to last, the chain
// stays and a copy ending at the parent takes the new room: from 1, 2, 3, a room 4 proposed by 2
// adds the chain 1, 2, 4.
void DungeonBuilder::UpdateRoomInfo(const RoomQueue& q, RoomPath* directPath, RoomPath* branchedPath) {
    std::vector<RoomPath>& paths = DungeonInfo->Paths();
    if (!q.ParentRoomInfo) {
        paths.push_back(RoomPath{q.RoomInfo});
    } else if (directPath) {
        directPath->push_back(q.RoomInfo);
    } else if (branchedPath) {
        RoomPath branch(branchedPath->begin(), branchedPath->end() - 1);
        branch.push_back(q.RoomInfo);
        // This can move the chains in memory, so pointers to them must not be used afterwards.
        paths.push_back(std::move(branch));
    }
}

// Gives the room its final index, which later lookups of its chain and its tunnels' cell tests
// rely on. Both corners are inclusive. The caller must keep the returned number as the new room
// count.
int32_t DungeonBuilder::BuildRoom(int32_t count, const RoomQueue& q, Vector2Int bl, Vector2Int tr,
                                  RoomPath* directPath, RoomPath* branchedPath) {
    const int32_t n = count + 1;
    q.RoomInfo->Index = n;
    for (int32_t x = bl.x; x <= tr.x; ++x) {
        for (int32_t y = bl.y; y <= tr.y; ++y) {
            DungeonInfo->SetTileData(x, y, TileType::Ground, AreaType::NormalRoom);
            if (int32_t* cell = DungeonInfo->CellOfTile(x, y)) *cell = n;
        }
    }
    UpdateRoomInfo(q, directPath, branchedPath);
    return n;
}

void DungeonBuilder::BuildTunnel(const RoomQueue& q) {
    if (!q.ParentRoomInfo) return;
    GenerateDungeonStructure& s = *DungeonInfo;
    const int32_t w = s.TunnelWidth;
    const Vector2Int hs = tunnelHorStartPoint, he = tunnelHorEndPoint;
    const Vector2Int vs = tunnelVerStartPoint, ve = tunnelVerEndPoint;
    // Both floors go down before either leg's edges, so the edge pass sees the whole L and leaves
    // the bend open.
    for (int32_t x = hs.x; x <= he.x + w - 1; ++x)
        for (int32_t y = hs.y; y <= he.y + w - 1; ++y) s.SetBridgeTile(x, y);
    for (int32_t y = vs.y; y <= ve.y + w - 1; ++y)
        for (int32_t x = vs.x; x <= ve.x + w - 1; ++x) s.SetBridgeTile(x, y);
    // The upper corner is one past the last floor tile: with a width of 3 and hs.y at 43, rows 43
    // to 45 are floor and the upper edge starts at 46.
    s.SetEdgeTile(hs, {he.x + w, he.y + w}, true);
    s.SetEdgeTile(vs, {ve.x + w, ve.y + w}, true);
}

// ---- petal rooms ----------------------------------------------------------------

bool DungeonBuilderSakura::IsRoomValid(Vector2Int startCorner, Vector2Int endCorner) {
    return DungeonBuilder::IsRoomValid(startCorner, endCorner);
}

// Traces a petal spanning a third of a turn, starting at its base and swinging from theta to theta
// + 2.094.
std::vector<loom::Vector2> DungeonBuilderSakura::GetShapeVertices(const RoomInfo& room) const {
    const int32_t k = RNG::Next(RoomVertices.x, RoomVertices.y);
    const int32_t s = RNG::Next(RoomShapeStrength.x, RoomShapeStrength.y);
    const float theta = static_cast<float>(RNG::Next(525, 6808)) / 1000.0f;
    // f and g shift the base against the petal's direction so that the petal sits around the
    // room's centre. At theta 0.525 it points up and the shift is (0, -0.35); at 2.095 it points
    // left and f is 0.35.
    float f, g;
    if (theta <= 2.095f)
        f = Rounded((theta - 0.525f) * 0.35f) / 1.5707964f;
    else if (theta >= 5.238f)
        f = Rounded(Rounded((theta - 5.238f) * 0.35f) / 1.5707964f) - 0.35f;
    else
        f = Rounded(Rounded((theta - 2.095f) * -0.7f) / 3.1415927f) + 0.35f;
    if (theta <= 3.666f)
        g = Rounded(Rounded((theta - 0.525f) * 0.7f) / 3.1415927f) - 0.35f;
    else
        g = Rounded(Rounded((theta - 3.666f) * -0.7f) / 3.1415927f) + 0.35f;
    const float scaleX = Rounded(static_cast<float>(room.Width) * RoomSize);
    const float scaleY = Rounded(static_cast<float>(room.Depth) * RoomSize);
    std::vector<loom::Vector2> outline;
    // Comes after all three draws, so an empty outline uses up as many as a full one.
    if (k <= 0) return outline;
    outline.reserve(static_cast<size_t>(k));
    const float strength = static_cast<float>(s);
    for (int32_t i = 0; i < k; ++i) {
        // The radius is nearly zero at both ends and largest about halfway. For 20 points and a
        // strength of 3, point 10 has lambda 1.047, base 1 and almost no ripple, so rho is about
        // 1, one scaled width or depth from the base.
        const float lambda = Rounded(static_cast<float>(i) / static_cast<float>(k) * 2.0943952f);
        const float ripple =
            Rounded(0.2f * DeterministicMath::Sin(Rounded(Rounded(lambda * 9.0f) / strength)));
        const float base = DeterministicMath::Sin(Rounded(Rounded(lambda * 3.0f) * 0.5f));
        const float sum = base + ripple;
        const float rho = Rounded(sum * sum);
        const float angle = theta + lambda;
        const float px = Rounded(Rounded(f + Rounded(rho * DeterministicMath::Cos(angle))) * scaleX);
        const float py = Rounded(Rounded(g + Rounded(rho * DeterministicMath::Sin(angle))) * scaleY);
        outline.emplace_back(px + static_cast<float>(room.Center.x), py + static_cast<float>(room.Center.y));
    }
    return outline;
}

bool DungeonBuilderSakura::IsPointInShape(loom::Vector2 p, const std::vector<loom::Vector2>& outline) {
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const loom::Vector2 a = outline[i], b = outline[j];
        // One end of the edge counts and the other does not, so a vertex shared by two edges is
        // not crossed twice. Level edges match neither case, which also keeps the division below
        // from meeting zero.
        if ((p.y >= a.y && p.y < b.y) || (p.y < a.y && p.y >= b.y)) {
            const float cross = a.x + Rounded(Rounded((p.y - a.y) * (b.x - a.x)) / (b.y - a.y));
            if (p.x < cross) inside = !inside;
        }
    }
    return inside;
}

int32_t DungeonBuilderSakura::BuildRoom(int32_t count, const RoomQueue& q, Vector2Int bl, Vector2Int tr,
                                        RoomPath* directPath, RoomPath* branchedPath) {
    const int32_t n = count + 1;
    q.RoomInfo->Index = n;
    // The shape's draws happen only for an accepted room. Tiles outside the petal keep their type,
    // and a tunnel leg crossing them lays its own floor as far as the room's centre line.
    const std::vector<loom::Vector2> outline = GetShapeVertices(*q.RoomInfo);
    for (int32_t x = bl.x; x <= tr.x; ++x) {
        for (int32_t y = bl.y; y <= tr.y; ++y) {
            if (!IsPointInShape({static_cast<float>(x), static_cast<float>(y)}, outline)) continue;
            DungeonInfo->SetTileData(x, y, TileType::Ground, AreaType::NormalRoom);
            if (int32_t* cell = DungeonInfo->CellOfTile(x, y)) *cell = n;
        }
    }
    UpdateRoomInfo(q, directPath, branchedPath);
    return n;
}

}  // namespace Quillmoor::DungeonGeneration

namespace Quillmoor::DungeonGeneration {

std::string DungeonBuilderSakura::CheckValues() const {
    // Fewer than three points enclose no area, so no tile would be painted.
    if (RoomVertices.x < 3 || RoomVertices.y > 256 || RoomVertices.x > RoomVertices.y)
        return "RoomVertices (" + std::to_string(RoomVertices.x) + ", " + std::to_string(RoomVertices.y) +
               ") is not an ordered range within 3 to 256";
    if (RoomShapeStrength.x < 0 || RoomShapeStrength.y > 64 || RoomShapeStrength.x > RoomShapeStrength.y)
        return "RoomShapeStrength (" + std::to_string(RoomShapeStrength.x) + ", " +
               std::to_string(RoomShapeStrength.y) + ") is not an ordered range within 0 to 64";
    // Written as a negated test so that NaN, which fails every comparison, is reported too.
    if (!(RoomSize > 0.0f && RoomSize <= 4.0f))
        return "RoomSize " + std::to_string(RoomSize) + " is not within (0, 4]";
    return {};
}

}  // namespace Quillmoor::DungeonGeneration
