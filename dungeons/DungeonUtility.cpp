/*
 * Converts between sections and tiles, draws random sizes and border connections for section
 * groups, turns a layout by quarter turns and resets the tile grid. Connections follow a chain of
 * groups: a later group's entry faces the previous group's exit, and its own exit is then picked
 * relative to that entry, so the entry has to be set first. The static section length is shared
 * state that starts at -1 and must be set before any conversion. Randomness comes from the shared
 * RNG, so adding, removing or reordering a draw changes the results after it.
 */
#include "dungeons/DungeonUtility.h"

#include <cmath>

#include "dungeons/DungeonSectionGroup.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;

const char* SideName(Side side) {
    switch (side) {
        case Side::Top:
            return "Top";
        case Side::Right:
            return "Right";
        case Side::Bottom:
            return "Bottom";
        case Side::Left:
            return "Left";
        default:
            return "COUNT";
    }
}

std::string CellText(Vector2Int cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

std::string Rect::ToString() const {
    return "Rect(BottomLeftPos" + CellText(bottomLeftPos) + ", Size" + CellText(size) + ")";
}

int32_t CeilToInt(float v) {
    return static_cast<int32_t>(std::ceil(v));
}
int32_t FloorToInt(float v) {
    return static_cast<int32_t>(std::floor(v));
}

// A null grid counts as outside too, so callers have to check the returned pointer before they
// write. The flag belongs to this writer, so a writer made for another step logs its own first
// miss.
Maps::TilePtr GridWriter::At(int x, int y, int layer) {
    if (grid_ && grid_->Contains(x, y, layer)) return grid_->Ptr(x, y, layer);
    if (!reported_) {
        reported_ = true;
        Log::Error(step_ + ": the dungeon leaves the tile grid at (" + std::to_string(x) + ", " +
                   std::to_string(y) + ", " + std::to_string(layer) + "); tiles outside it are not written");
    }
    return nullptr;
}

Vector2Int DungeonUtility::SizeFromSectionSize(Vector2Int s) {
    return {s.x * _sectionLength, s.y * _sectionLength};
}
Vector2Int DungeonUtility::PositionFromSectionPosition(Vector2Int p) {
    return {p.x * _sectionLength, p.y * _sectionLength};
}
Vector2Int DungeonUtility::SectionSizeFromSectionGroupSize(Vector2Int s) {
    // A length of 0 would divide by zero, and the initial -1 would give negative counts. The
    // division below drops a partial section: 25 tiles at length 10 give 2.
    if (_sectionLength <= 0) return {0, 0};
    return {s.x / _sectionLength, s.y / _sectionLength};
}

// Draws the longer side, then the shorter one, then which of them becomes the width: three draws
// per call. With lengths 4 to 10 and squareness 0.5, a first draw of 9 gives 4.5, rounded up to 5,
// so the other side comes from 5 to 9.
Vector2Int DungeonUtility::CalculateRandomWidthAndHeight(int32_t minLength, int32_t maxLength,
                                                         float minSquareness) {
    // Next leaves out its upper bound, so the + 1 lets maxLength itself come up; a + 1 below
    // likewise allows a square.
    const int32_t a = RNG::Next(minLength, maxLength + 1);
    const float product = static_cast<float>(a) * minSquareness;
    const int32_t m = CeilToInt(product);
    const int32_t b = RNG::Next(std::max(minLength, m), a + 1);
    const float v = RNG::value();
    return v > 0.5f ? Vector2Int{a, b} : Vector2Int{b, a};
}

Vector2Int DungeonUtility::RandomSectionRectSize(const CreateDungeonSectionGroupsParameters& parameters) {
    const float l = static_cast<float>(_sectionLength);
    // The minimum rounds up and the maximum rounds down to keep the size in tiles inside both
    // limits: at length 10, limits of 25 and 48 give 3 to 4 sections, hence 30 to 40 tiles. A
    // multiple of the section length has to lie between the limits.
    const int32_t minS = CeilToInt(static_cast<float>(parameters.minSize()) / l);
    const int32_t maxS = FloorToInt(static_cast<float>(parameters.maxSize()) / l);
    return SizeFromSectionSize(CalculateRandomWidthAndHeight(minS, maxS, parameters.minSquareness));
}

Vector2Int DungeonUtility::RandomRoomRectSize(int32_t minRoomSize, int32_t maxRoomSize, float minSquareness) {
    return CalculateRandomWidthAndHeight(minRoomSize, maxRoomSize, minSquareness);
}

Side DungeonUtility::OppositeSide(Side side) {
    switch (side) {
        case Side::Top:
            return Side::Bottom;
        case Side::Bottom:
            return Side::Top;
        case Side::Right:
            return Side::Left;
        case Side::Left:
            return Side::Right;
        default:
            return side;
    }
}

ConnectingSection DungeonUtility::RandomConnectingSection(Side side, Vector2Int sectionGroupSize) {
    const Vector2Int s = SectionSizeFromSectionGroupSize(sectionGroupSize);
    // Both coordinates are drawn although a side uses just one, so the cost is two draws whichever
    // side is asked for.
    const int32_t x = RNG::Next(0, s.x);
    const int32_t y = RNG::Next(0, s.y);
    switch (side) {
        case Side::Top:
            return {{x, s.y - 1}, side};
        case Side::Bottom:
            return {{x, 0}, side};
        case Side::Left:
            return {{0, y}, side};
        default:
            return {{s.x - 1, y}, side};
    }
}

// Makes no draw: the cell is the end of the new side farthest from the side of entry. In a group
// of 4 by 3 sections entered at the top and left on the right, that is (3, 0). Equal or opposite
// sides match no case and keep (0, 0).
ConnectingSection DungeonUtility::RandomConnectingCorner(Side prevSide, Side newSide, Vector2Int groupSize) {
    const Vector2Int s = SectionSizeFromSectionGroupSize(groupSize);
    Vector2Int cell{0, 0};
    if (prevSide == Side::Top && newSide == Side::Right)
        cell = {s.x - 1, 0};
    else if (prevSide == Side::Top && newSide == Side::Left)
        cell = {0, 0};
    else if (prevSide == Side::Right && newSide == Side::Top)
        cell = {0, s.y - 1};
    else if (prevSide == Side::Right && newSide == Side::Bottom)
        cell = {0, 0};
    else if (prevSide == Side::Bottom && newSide == Side::Right)
        cell = {s.x - 1, s.y - 1};
    else if (prevSide == Side::Bottom && newSide == Side::Left)
        cell = {0, s.y - 1};
    else if (prevSide == Side::Left && newSide == Side::Top)
        cell = {s.x - 1, s.y - 1};
    else if (prevSide == Side::Left && newSide == Side::Bottom)
        cell = {s.x - 1, 0};
    return {cell, newSide};
}

ConnectingSection DungeonUtility::RandomNextConnectingSection(const DungeonSectionGroup& group) {
    const int32_t p = static_cast<int32_t>(group.PrevConnectingSection().side);
    // An offset of 1 to 3 reaches each side except the entry's own. From Left (3) an offset of 2
    // gives 5 % 4 = 1, Right, which is opposite and costs two more draws for a free cell; an
    // adjacent side takes its fixed corner.
    const int32_t r = RNG::Next(1, 4);
    const Side n = static_cast<Side>((p + r) % 4);
    if (n == OppositeSide(static_cast<Side>(p))) return RandomConnectingSection(n, group.GetSize());
    return RandomConnectingCorner(static_cast<Side>(p), n, group.GetSize());
}

ConnectingSection DungeonUtility::RandomPrevConnectingSection(const DungeonSectionGroup& prev,
                                                              const DungeonSectionGroup& current) {
    const Side s = OppositeSide(prev.NextConnectingSection().side);
    // If prev is crossed straight, its entry lies on side s and any cell of the border will do.
    // After a turn the cell is limited by where prev's exit is.
    if (prev.PrevConnectingSection().side == s) return RandomConnectingSection(s, current.GetSize());
    return ValidRandomConnectingSection(s, current, prev);
}

ConnectingSection DungeonUtility::ValidRandomConnectingSection(Side side, const DungeonSectionGroup& current,
                                                               const DungeonSectionGroup& target) {
    const Vector2Int t = target.NextConnectingSection().cell;
    const bool compareX = side == Side::Top || side == Side::Bottom;
    ConnectingSection c = RandomConnectingSection(side, current.GetSize());
    for (int redraw = 1; redraw <= 100; ++redraw) {
        // The cell may not lie farther along the border than the target's exit, each counted in
        // its own group's grid: with an exit at x = 1, only x = 0 and x = 1 pass. Each redraw
        // costs two draws, so the total depends on the outcome.
        if ((compareX ? t.x >= c.cell.x : t.y >= c.cell.y)) return c;
        c = RandomConnectingSection(side, current.GetSize());
    }
    Log::Error("Invalid Section Group Connection:");
    Log::Error(current.ToString());
    Log::Error(target.ToString());
    return c;
}

void DungeonUtility::SetFirstSectionGroupRandomConnectingSection(DungeonSectionGroup& g) {
    g.SetNextConnectingSection(RandomConnectingSection(Side::Top, g.GetSize()));
}
void DungeonUtility::SetSecondSectionGroupRandomConnectingSection(DungeonSectionGroup& g) {
    // The entry goes in first because RandomNextConnectingSection reads its side from the group.
    g.SetPrevConnectingSection(RandomConnectingSection(Side::Bottom, g.GetSize()));
    g.SetNextConnectingSection(RandomNextConnectingSection(g));
}
void DungeonUtility::SetSectionGroupRandomConnectingSection(DungeonSectionGroup& g,
                                                            const DungeonSectionGroup& prev) {
    g.SetPrevConnectingSection(RandomPrevConnectingSection(prev, g));
    g.SetNextConnectingSection(RandomNextConnectingSection(g));
}
void DungeonUtility::SetLastSectionGroupRandomConnectingSection(DungeonSectionGroup& g,
                                                                const DungeonSectionGroup& prev) {
    g.SetPrevConnectingSection(RandomPrevConnectingSection(prev, g));
}

// Turns about the origin with y pointing up: Right is a quarter turn clockwise, so (0, 1) becomes
// (1, 0). Coordinates can come out negative; RotateRect and RotateConnectingSection shift them
// back.
Vector2Int DungeonUtility::RotatePoint(Side side, Vector2Int p) {
    switch (side) {
        case Side::Right:
            return {p.y, -p.x};
        case Side::Bottom:
            return {-p.x, -p.y};
        case Side::Left:
            return {-p.y, p.x};
        default:
            return p;
    }
}

Vector2Int DungeonUtility::RotateSize(Side side, Vector2Int s) {
    return side == Side::Right || side == Side::Left ? Vector2Int{s.y, s.x} : s;
}

// Takes the chunk size from before the turn. The shift also subtracts the rectangle's size because
// a different corner becomes the bottom left one. In a 10 by 6 chunk, a 3 by 4 rectangle at (2, 1)
// turned Right becomes 4 by 3, and its position goes from (1, -2) to (1, -2 + 10 - 3) = (1, 5).
Rect DungeonUtility::RotateRect(Side side, Vector2Int chunkSize, const Rect& rect) {
    const Vector2Int size = RotateSize(side, rect.size);
    const Vector2Int chunk = RotateSize(side, chunkSize);
    Vector2Int p = RotatePoint(side, rect.bottomLeftPos);
    if (side == Side::Right) {
        p.y += chunk.y - size.y;
    } else if (side == Side::Bottom) {
        p.x += chunk.x - size.x;
        p.y += chunk.y - size.y;
    } else if (side == Side::Left) {
        p.x += chunk.x - size.x;
    }
    return Rect(p, size);
}

ConnectingSection DungeonUtility::RotateConnectingSection(Side rotateToSide, Vector2Int rotatedRectSize,
                                                          ConnectingSection cs) {
    // Unlike in RotateRect, the size passed in is already turned. The shift is one less than the
    // section count because cells are indexed from 0: in a group of 4 by 3 sections, (3, 1) turned
    // Right gives (1, -3 + 4 - 1) = (1, 0).
    const Vector2Int a = SectionSizeFromSectionGroupSize(rotatedRectSize);
    Vector2Int p = RotatePoint(rotateToSide, cs.cell);
    if (rotateToSide == Side::Right) {
        p.y += a.y - 1;
    } else if (rotateToSide == Side::Bottom) {
        p.x += a.x - 1;
        p.y += a.y - 1;
    } else if (rotateToSide == Side::Left) {
        p.x += a.x - 1;
    }
    // COUNT is kept out of the sum, as the modulo would turn an unset side into a real one. Right
    // turned Right is (1 + 1) % 4 = 2, Bottom.
    const Side side =
        cs.side == Side::COUNT
            ? Side::COUNT
            : static_cast<Side>((static_cast<int32_t>(rotateToSide) + static_cast<int32_t>(cs.side)) % 4);
    return {p, side};
}

loom::Routine DungeonUtility::ClearAllTiles(Maps::TileGrid* tileData) {
    if (tileData) {
        for (Maps::TileRef tile : tileData->tiles()) {
            tile.TileType = Maps::TileType::EMPTY;
            tile.AreaType = Maps::AreaType::General;
            tile.TileAreaType = Maps::TileAreaType::Normal;
        }
    }
    // Gives up one frame after the whole grid is done, and also when the grid is null.
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::DungeonGeneration
