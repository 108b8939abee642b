/*
 * Finds and books room for objects on a tile grid that is cut into square regions. Each region
 * keeps, per layer and cell, how far free ground runs left, down and as a square from that cell,
 * and writes the same numbers into the shared grid. A search skips regions by their largest
 * values, marks the cells that can be an object's upper-right corner and draws one at random.
 * Occupying a footprint zeroes its cells and recomputes the free ones above and right of it. The
 * placement data handed back holds the region key and coordinates that removal needs.
 */
#include "maps/model/RegionalPlaceObjectAlgorithm.h"

#include <algorithm>
#include <string>

#include "core/util/RNG.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;
using loom::Vector2Int;
using loom::Vector3Int;

namespace {

// A cell of layer k can hold an object when k ≥ 1 and the tile beneath is
// ground that is neither wall nor edge.
bool IsPlaceableGround(TileType type, TileAreaType tileAreaType) {
    return type == TileType::Ground && tileAreaType != TileAreaType::Wall &&
           tileAreaType != TileAreaType::Edge;
}

// The ground of layer k lies in layer k - 1, so layer 0 is refused before IndexOf could be asked
// for layer -1.
bool IsPlaceable(const TileGrid& grid, int32_t x, int32_t y, int32_t layer) {
    if (layer < 1) return false;
    const size_t i = grid.IndexOf(x, y, layer - 1);
    return IsPlaceableGround(grid.columns().TileType[i], grid.columns().TileAreaType[i]);
}

// The filter test of every candidate search: kept inline in the loops that
// test a region's cells.
// The fields are taken one by one, so the search over a region reads only
// the grid's arrays of these fields.
[[gnu::always_inline]] inline bool MatchesGround(const CoreTileInfo* first, const CoreTileInfo* last,
                                                 TileType tileType, AreaType areaType,
                                                 TileAreaType tileAreaType, int32_t tileId,
                                                 const OutOfLineList<CarpetInfo>& carpetInfos) {
    // One filter that fits is enough, and an empty filter list fits nothing. ALL and a TileID of
    // -1 accept anything, but carpets have no such wildcard: the counts must agree, so a filter
    // without carpets fits only a tile without carpets.
    for (const CoreTileInfo* f = first; f != last; ++f) {
        if (f->TileType != TileType::ALL && f->TileType != tileType) continue;
        if (f->AreaType != AreaType::ALL && f->AreaType != areaType) continue;
        if (f->TileAreaType != TileAreaType::ALL && f->TileAreaType != tileAreaType) continue;
        if (f->TileID != -1 && f->TileID != tileId) continue;
        if (f->CarpetInfos.size() != carpetInfos.size()) continue;
        bool carpets = true;
        for (const CarpetInfo& carpet : f->CarpetInfos) {
            if (!carpet.IsInside(carpetInfos)) {
                carpets = false;
                break;
            }
        }
        if (carpets) return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool MatchesGround(const std::vector<CoreTileInfo>& coreTileInfos,
                                                 TileType tileType, AreaType areaType,
                                                 TileAreaType tileAreaType, int32_t tileId,
                                                 const OutOfLineList<CarpetInfo>& carpetInfos) {
    return MatchesGround(coreTileInfos.data(), coreTileInfos.data() + coreTileInfos.size(), tileType,
                         areaType, tileAreaType, tileId, carpetInfos);
}

std::string Text(int32_t v) {
    return std::to_string(v);
}

}  // namespace

// ---- Region ----------------------------------------------------------------

Region::Region(std::shared_ptr<TileGrid> tileInfos, int32_t startX, int32_t startY, uint8_t size)
    : _origin(startX, startY), _size(size), _tileInfos(std::move(tileInfos)) {
    const int32_t height = _tileInfos->GetLength(2);
    _values.resize(static_cast<size_t>(_size) * _size * static_cast<size_t>(std::max(height, 0)));
    // Layer by layer (the grid's memory order); a cell's values need only its
    // left, lower and diagonal neighbours of the same layer, set before it.
    // Only the cells inside the grid, a column of ground and of the layer
    // above it at a time (each column's tiles lie together).
    const int32_t right = std::min<int32_t>(_size, _tileInfos->GetLength(0) - _origin.x);
    const int32_t top = std::min<int32_t>(_size, _tileInfos->GetLength(1) - _origin.y);
    if (right <= 0 || top <= 0) return;
    // The arrays are reached through local pointers: the byte stores below
    // may alias anything, and would otherwise reload every array's address.
    TileGrid::Columns& c = _tileInfos->columns();
    const TileType* tileType = c.TileType.data();
    const TileAreaType* tileAreaType = c.TileAreaType.data();
    uint8_t* cellWidth = c.CellValidWidth.data();
    uint8_t* cellDepth = c.CellValidDepth.data();
    uint8_t* cellSize = c.CellValidSize.data();
    const size_t stride = _size;
    uint8_t largestWidth = 0, largestDepth = 0, largestSize = 0;
    for (int32_t k = 1; k < height; ++k) {
        Values* layer = &_values[static_cast<size_t>(k) * stride * stride];
        for (int32_t lx = 0; lx < right; ++lx) {
            // The tile index rises by one with y, so one IndexOf per column and layer is enough
            // and the inner loop adds ly. The ground at below decides about the cell at column.
            const size_t below = _tileInfos->IndexOf(_origin.x + lx, _origin.y, k - 1);
            const size_t column = _tileInfos->IndexOf(_origin.x + lx, _origin.y, k);
            for (int32_t ly = 0; ly < top; ++ly) {
                const size_t at = static_cast<size_t>(ly) * stride + static_cast<size_t>(lx);
                Values v{0, 0, 0};
                if (IsPlaceableGround(tileType[below + ly], tileAreaType[below + ly])) {
                    // The update rule of a free cell, on neighbours set before it.
                    v = {1, 1, 1};
                    // With free ground all around, cell (1, 1) gets 2, 2, 2 from three neighbours
                    // of 1, 1, 1. Cell (2, 1) gets width 3 but depth 2 and size 2, as the cell
                    // under it lies in the first row and counts 1; cell (2, 2) gets 3, 3, 3. So
                    // size is the side of the largest free square whose upper-right corner is this
                    // cell.
                    if (lx != 0 && ly != 0) {
                        const Values& l = layer[at - 1];
                        const Values& d = layer[at - stride];
                        const Values& g = layer[at - stride - 1];
                        if (IsFree(l) && IsFree(d))
                            v = {static_cast<uint8_t>(l.width + 1), static_cast<uint8_t>(d.depth + 1),
                                 static_cast<uint8_t>(std::min({l.size, d.size, g.size}) + 1)};
                    }
                }
                layer[at] = v;
                // Also where 0: the tile may hold values of an earlier index.
                const size_t i = column + static_cast<size_t>(ly);
                cellWidth[i] = v.width;
                cellDepth[i] = v.depth;
                cellSize[i] = v.size;
                largestWidth = std::max(largestWidth, v.width);
                largestDepth = std::max(largestDepth, v.depth);
                largestSize = std::max(largestSize, v.size);
            }
        }
    }
    // All layers together give the first largest values; later changes replace them with those of
    // the layer they touch.
    Raise(Values{largestWidth, largestDepth, largestSize});
}

// Writes a cell's three numbers both here and to the grid's tile. An unchanged cell returns before
// the grid is touched, which is right only while both copies are written together. The caller must
// pass a cell inside the grid, since that is not checked here.
[[gnu::always_inline]] inline void Region::Set(int32_t localX, int32_t localY, int32_t layer, uint8_t width,
                                               uint8_t depth, uint8_t size) {
    Values& v = _values[(static_cast<size_t>(layer) * _size + static_cast<size_t>(localY)) * _size +
                        static_cast<size_t>(localX)];
    if (v.width == width && v.depth == depth && v.size == size) return;
    v = {width, depth, size};
    TileGrid::Columns& c = _tileInfos->columns();
    const size_t i = _tileInfos->IndexOf(_origin.x + localX, _origin.y + localY, layer);
    c.CellValidWidth[i] = width;
    c.CellValidDepth[i] = depth;
    c.CellValidSize[i] = size;
}

// Takes local coordinates. A region at the border can reach past the grid: with origin 40, size 20
// and length 50, local x 9 is inside and 10 is not.
bool Region::InGrid(int32_t localX, int32_t localY) const {
    const int32_t x = _origin.x + localX, y = _origin.y + localY;
    return localX >= 0 && localY >= 0 && localX < _size && localY < _size && x >= 0 && y >= 0 &&
           x < _tileInfos->GetLength(0) && y < _tileInfos->GetLength(1);
}

// Recomputes a free cell by the constructor's rule from its left, lower and diagonal neighbours,
// so these must be up to date first: callers go row by row upwards and from left to right. The
// cell's own state is not looked at; callers decide whether it may be free.
[[gnu::always_inline]] inline void Region::Update(int32_t localX, int32_t localY, int32_t layer) {
    if (localX == 0 || localY == 0) {
        Set(localX, localY, layer, 1, 1, 1);
        return;
    }
    const Values& l = At(localX - 1, localY, layer);
    const Values& d = At(localX, localY - 1, layer);
    const Values& g = At(localX - 1, localY - 1, layer);
    if (IsFree(l) && IsFree(d)) {
        // The diagonal's value is used as it stands, even 0 or a marker.
        const uint8_t s = std::min({l.size, d.size, g.size});
        Set(localX, localY, layer, static_cast<uint8_t>(l.width + 1), static_cast<uint8_t>(d.depth + 1),
            static_cast<uint8_t>(s + 1));
    } else {
        Set(localX, localY, layer, 1, 1, 1);
    }
}

void Region::Raise(const Values& v) {
    largestCellValidWidth_ = std::max(largestCellValidWidth_, v.width);
    largestCellValidDepth_ = std::max(largestCellValidDepth_, v.depth);
    largestCellValidSize_ = std::max(largestCellValidSize_, v.size);
}

void Region::ResetCellWidthDepthSize() {
    largestCellValidWidth_ = 0;
    largestCellValidDepth_ = 0;
    largestCellValidSize_ = 0;
}

// Fills one byte per cell, 1 where the cell can be the object's upper-right corner, and returns
// the buffer. All regions on a thread share that buffer and the next call refills it, so the marks
// must be used up before another search starts. Null means that the layer is 0 or outside the
// grid.
const uint8_t* Region::MarkCandidates(uint8_t width, uint8_t depth, int32_t height,
                                      const std::vector<CoreTileInfo>& validTiles) const {
    // Two units of height make one layer: 2 and 3 give layer 1, 4 gives layer 2.
    const int32_t layer = height / 2;
    if (layer < 1 || layer >= _tileInfos->GetLength(2)) return nullptr;
    // A free square of the longer side is asked for, so a 2 by 5 object is marked only where size
    // is at least 5.
    const uint8_t need = std::max(width, depth);
    // Only the cells inside the grid; the others stay 0.
    const int32_t right = std::min<int32_t>(_size, _tileInfos->GetLength(0) - _origin.x) - 1;
    const int32_t top = std::min<int32_t>(_size, _tileInfos->GetLength(1) - _origin.y) - 1;
    // The ground under each cell is tested in the grid's memory order (a
    // column's tiles lie together); the candidates are visited later in their
    // own order: the same cells, far fewer cache misses.
    thread_local std::vector<uint8_t> passes;
    passes.assign(static_cast<size_t>(_size) * _size, 0);
    const TileGrid& grid = *_tileInfos;
    // The arrays are read through local pointers: a byte written to `passes`
    // may alias anything, and would make every column's address load again.
    const TileGrid::Columns& columns = grid.columns();
    const TileType* tileType = columns.TileType.data();
    const AreaType* areaType = columns.AreaType.data();
    const TileAreaType* tileAreaType = columns.TileAreaType.data();
    const int32_t* tileId = columns.TileId.data();
    const OutOfLineList<CarpetInfo>* carpets = columns.CarpetInfos.data();
    const CoreTileInfo* firstFilter = validTiles.data();
    const CoreTileInfo* lastFilter = firstFilter + validTiles.size();
    const Values* layerValues = &_values[static_cast<size_t>(layer) * _size * _size];
    uint8_t* pass = passes.data();
    const size_t size = _size;
    for (int32_t lx = 0; lx <= right; ++lx) {
        const size_t column = grid.IndexOf(_origin.x + lx, _origin.y, layer - 1);
        for (int32_t ly = 0; ly <= top; ++ly) {
            const Values& c = layerValues[static_cast<size_t>(ly) * size + static_cast<size_t>(lx)];
            // An overlap marker reads as a large size, but the cell is taken.
            if (c.size < need || !IsFree(c)) continue;
            const size_t i = column + static_cast<size_t>(ly);
            pass[static_cast<size_t>(ly) * size + static_cast<size_t>(lx)] = MatchesGround(
                firstFilter, lastFilter, tileType[i], areaType[i], tileAreaType[i], tileId[i], carpets[i]);
        }
    }
    return pass;
}

template <class F>
void Region::ForEachCandidate(uint8_t width, uint8_t depth, int32_t height,
                              const std::vector<CoreTileInfo>& validTiles, F&& take) const {
    const uint8_t* passes = MarkCandidates(width, depth, height, validTiles);
    if (!passes) return;
    // From the top row down and from the right column left: the marks in
    // falling index order.
    for (size_t at = static_cast<size_t>(_size) * _size; at-- > 0;) {
        if (!passes[at]) continue;
        if (!take(Vector2Int(static_cast<int32_t>(at % _size), static_cast<int32_t>(at / _size)))) return;
    }
}

// Nothing is occupied here, and a random draw is made only when there is a candidate. On failure
// worldCoord is (0, 0, 0), so callers must go by the result and not by the coordinates.
bool Region::TryFindValidCell(uint8_t width, uint8_t depth, int32_t height,
                              const std::vector<CoreTileInfo>& validTiles, Vector3Int& worldCoord) const {
    // The candidates in visiting order are shuffled and the first taken: the
    // draws of that shuffle are made, but only the cell it would put first is
    // looked up, and no list of them is built.
    worldCoord = {0, 0, 0};
    const uint8_t* passes = MarkCandidates(width, depth, height, validTiles);
    if (!passes) return false;
    const size_t cells = static_cast<size_t>(_size) * _size;
    int32_t count = 0;
    for (size_t at = 0; at < cells; ++at) count += passes[at];
    if (count == 0) return false;
    int32_t wanted = RNG::ShuffleFront(count);
    for (size_t at = cells; at-- > 0;) {
        // Unmarked cells do not use up the count, as the right side runs only for marked ones.
        // With wanted 2, the first two marked cells are passed over and the third is taken.
        if (!passes[at] || wanted-- > 0) continue;
        const int32_t x = static_cast<int32_t>(at % _size), y = static_cast<int32_t>(at / _size);
        // The candidate is the object's upper-right corner.
        worldCoord = {_origin.x + x - width + 1, _origin.y + y - depth + 1, height};
        return true;
    }
    return false;
}

bool Region::HasValidArea(uint8_t width, uint8_t depth, int32_t height,
                          const std::vector<CoreTileInfo>& validTiles) const {
    bool found = false;
    ForEachCandidate(width, depth, height, validTiles, [&](Vector2Int) {
        found = true;
        return false;
    });
    return found;
}

bool Region::TryPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                            const std::vector<CoreTileInfo>& validTiles, Vector3Int& worldCoord) {
    if (!TryFindValidCell(width, depth, height, validTiles, worldCoord)) return false;
    OccupyCellsByArea({worldCoord.x - _origin.x, worldCoord.y - _origin.y, worldCoord.z}, width, depth);
    return true;
}

// Hands the layer's cells to visit row by row upwards and from left to right, so a cell changed on
// the way is seen by the cells that depend on it. The largest values start again at 0 and are
// raised from the cells for which visit returns true, read after visit may have rewritten them.
template <class F>
void Region::VisitLayer(int32_t layer, F&& visit) {
    ResetCellWidthDepthSize();
    if (layer < 0 || layer >= _tileInfos->GetLength(2)) return;
    for (int32_t i = 0; i < _size; ++i) {
        for (int32_t j = 0; j < _size; ++j) {
            if (!InGrid(j, i)) continue;
            if (visit(j, i, At(j, i, layer))) Raise(At(j, i, layer));
        }
    }
}

void Region::ClampToGrid(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    // [x0, x1) × [y0, y1) cut to the region's cells inside the grid.
    const int32_t right = std::min<int32_t>(_size, _tileInfos->GetLength(0) - _origin.x);
    const int32_t top = std::min<int32_t>(_size, _tileInfos->GetLength(1) - _origin.y);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, right);
    y1 = std::min(y1, top);
}

void Region::RaiseLayer(int32_t layer, int32_t sx, int32_t sy, int32_t fx1, int32_t fy1,
                        bool skipTakenInQuadrant) {
    // The largest values over the layer's cells, as a visit of every cell in
    // order would raise them. Cells outside the grid were never set (all 0),
    // and a taken cell has width and depth 0, so only its size (an overlap
    // marker) may be left out: a taken cell above and right of a placement's
    // lower-left corner, off its footprint and off the first row and column.
    const Values* v = &_values[static_cast<size_t>(layer) * _size * _size];
    uint8_t w = 0, d = 0, s = 0;
    for (int32_t i = 0; i < _size; ++i) {
        for (int32_t j = 0; j < _size; ++j, ++v) {
            w = std::max(w, v->width);
            d = std::max(d, v->depth);
            if (v->size < 200) {
                s = std::max(s, v->size);
            } else if (!skipTakenInQuadrant || i == 0 || j == 0 || i < sy || j < sx || (j < fx1 && i < fy1)) {
                s = std::max(s, v->size);
            }
        }
    }
    largestCellValidWidth_ = w;
    largestCellValidDepth_ = d;
    largestCellValidSize_ = s;
}

// start holds local x and y but a world height in z. The footprint may begin below 0 or reach past
// the region; only the part inside is changed. Free cells above and right of it are recomputed
// because their runs may reach back into it.
void Region::OccupyCellsByArea(Vector3Int start, int32_t width, int32_t depth) {
    const int32_t layer = start.z / 2;
    ResetCellWidthDepthSize();
    if (layer < 0 || layer >= _tileInfos->GetLength(2)) return;
    // Only the footprint and the cells above and right of its lower-left
    // corner change; they are visited in the order of a whole-layer pass (y
    // outer, x inner), so each reads neighbours already brought up to date.
    int32_t x0 = start.x, y0 = start.y, x1 = _size, y1 = _size;
    ClampToGrid(x0, y0, x1, y1);
    const int32_t fx1 = start.x + width, fy1 = start.y + depth;
    for (int32_t i = y0; i < y1; ++i) {
        for (int32_t j = x0; j < x1; ++j) {
            const Values& c = At(j, i, layer);
            if (j < fx1 && i < fy1) {
                uint8_t s;
                // Further objects over a cell are counted downwards from 255: one occupant gives
                // size 0, two give 255, three give 254. EmptyCellsByArea walks the same way back,
                // 254 to 255 to 0, and only then frees the cell.
                if (c.size == 0) {
                    s = 255;  // a second object over this cell
                } else if (c.size >= 200) {
                    // One more object: count down, never wrapping to the 0 of
                    // a single occupant.
                    s = c.size > 201 ? static_cast<uint8_t>(c.size - 1) : uint8_t{201};
                } else {
                    s = 0;
                }
                Set(j, i, layer, 0, 0, s);
            } else if (i != 0 && j != 0 && IsFree(c)) {
                // Placing 1 by 1 at (2, 2) on free ground drops (3, 2) and (2, 3) to 1, 1, 1. Then
                // (3, 3) gets width 2 and depth 2 but size 1, because its diagonal is 0.
                Update(j, i, layer);
            }
        }
    }
    // A taken cell of that quadrant is kept, and left out of the largest values.
    RaiseLayer(layer, start.x, start.y, fx1, fy1, true);
}

// Takes one object off the footprint: cells with further occupants move their marker one step,
// cells with a single one are freed, and free cells stay as they are. Unlike OccupyCellsByArea it
// writes nothing outside the footprint, so the cells above and right keep their values.
void Region::EmptyCellsByArea(Vector3Int start, int32_t width, int32_t depth) {
    const int32_t layer = start.z / 2;
    ResetCellWidthDepthSize();
    if (layer < 0 || layer >= _tileInfos->GetLength(2)) return;
    int32_t x0 = start.x, y0 = start.y, x1 = start.x + width, y1 = start.y + depth;
    ClampToGrid(x0, y0, x1, y1);
    for (int32_t i = y0; i < y1; ++i) {
        for (int32_t j = x0; j < x1; ++j) {
            const Values& c = At(j, i, layer);
            if (IsCellSizeNegative(c.size)) {
                // One occupant fewer; 255 wraps to 0, still occupied by the other.
                Set(j, i, layer, c.width, c.depth, static_cast<uint8_t>(c.size + 1));
            } else if (c.size == 0) {
                // The visiting order lets a freed cell build on neighbours freed just before: a 2
                // by 2 footprint at (1, 1), with free ground around it, ends with size 3 at its
                // upper-right cell.
                FreeCell(j, i, layer);
            }
        }
    }
    RaiseLayer(layer, 0, 0, 0, 0, false);
}

void Region::FreeCell(int32_t localX, int32_t localY, int32_t layer) {
    if (localX == 0 || localY == 0) {
        Set(localX, localY, layer, 1, 1, 1);
    } else {
        Update(localX, localY, layer);
    }
}

void Region::SetCellsOccupiedByPosition(const std::vector<Vector2Int>& placeWorldCoords, int32_t height,
                                        bool isOccupied) {
    if (isOccupied) {
        OccupyCellsByPositions(placeWorldCoords, height);
    } else {
        EmptyCellsByPositions(placeWorldCoords, height);
    }
}

// Turns world cells into a flag per local cell plus the lowest x and y among them, which may come
// from different cells: (3, 5) and (6, 2) give mx 3 and my 2. Cells of other regions are dropped.
// Both values start at _size, so a list with no cell in this region leaves a corner that no cell
// reaches, and no cell is changed.
std::vector<bool> Region::ListCells(const std::vector<Vector2Int>& cells, int32_t& mx, int32_t& my) const {
    std::vector<bool> listed(static_cast<size_t>(_size) * _size, false);
    mx = _size;
    my = _size;
    for (Vector2Int w : cells) {
        const int32_t lx = w.x - _origin.x, ly = w.y - _origin.y;
        if (!InGrid(lx, ly)) continue;
        listed[static_cast<size_t>(ly * _size + lx)] = true;
        mx = std::min(mx, lx);
        my = std::min(my, ly);
    }
    return listed;
}

void Region::OccupyCellsByPositions(const std::vector<Vector2Int>& cells, int32_t height) {
    const int32_t layer = height / 2;
    int32_t mx = 0, my = 0;
    const auto listed = ListCells(cells, mx, my);
    VisitLayer(layer, [&](int32_t j, int32_t i, const Values& c) {
        // Listed cells get size 0 whatever they held, so positions are not counted the way
        // overlapping footprints are. Free cells from (mx, my) onwards are recomputed, since their
        // runs may reach a listed cell.
        if (listed[static_cast<size_t>(i * _size + j)]) {
            Set(j, i, layer, 0, 0, 0);
        } else if (j >= mx && i >= my && IsFree(c) && i != 0 && j != 0) {
            Update(j, i, layer);
        }
        return true;
    });
}

void Region::EmptyCellsByPositions(const std::vector<Vector2Int>& cells, int32_t height) {
    const int32_t layer = height / 2;
    int32_t mx = 0, my = 0;
    const auto listed = ListCells(cells, mx, my);
    VisitLayer(layer, [&](int32_t j, int32_t i, const Values& c) {
        // Cells that are already free are recomputed as well, as their runs may now be longer. A
        // taken cell off the list keeps its value, and a listed one is freed only over placeable
        // ground.
        if (j >= mx && i >= my && (listed[static_cast<size_t>(i * _size + j)] || IsFree(c)) &&
            IsPlaceable(*_tileInfos, _origin.x + j, _origin.y + i, layer))
            FreeCell(j, i, layer);
        return true;
    });
}

// The last argument is the extent along y; the layer comes from worldCoord.z. Only cells inside
// this region are emptied.
void Region::RemoveObject(Vector3Int worldCoord, int32_t width, int32_t height) {
    EmptyCellsByArea({worldCoord.x - _origin.x, worldCoord.y - _origin.y, worldCoord.z}, width, height);
}

// ---- RegionalPlaceObjectAlgorithm --------------------------------------------

RegionalPlaceObjectAlgorithm::RegionalPlaceObjectAlgorithm(std::shared_ptr<TileGrid> tileInfos,
                                                           uint8_t regionSize)
    : _regionSize(regionSize == 0 ? uint8_t{20} : regionSize), _tileInfos(std::move(tileInfos)) {
    // Regions start at multiples of the region size, so each cell of the grid falls in exactly
    // one. A 50 by 45 grid with size 20 has nine, and the outer ones reach past its border.
    for (int32_t startX = 0; startX < _tileInfos->GetLength(0); startX += _regionSize) {
        for (int32_t startY = 0; startY < _tileInfos->GetLength(1); startY += _regionSize) {
            auto region = std::make_unique<Region>(_tileInfos, startX, startY, _regionSize);
            // The map owns the regions, while _regions holds plain pointers that can be shuffled;
            // the pointer is taken before the owner is moved away.
            _regions.push_back(region.get());
            RegionByOriginPosition.emplace(Vector2Int(startX, startY), std::move(region));
        }
    }
    RNG::Shuffle(_regions);
}

Region* RegionalPlaceObjectAlgorithm::FindRegion(Vector2Int key) const {
    auto it = RegionByOriginPosition.find(key);
    return it == RegionByOriginPosition.end() ? nullptr : it->second.get();
}

// With size 20, x 45 gives 40. An x of -5 gives 0, the first region, while -25 gives -20, which no
// region has.
Vector2Int RegionalPlaceObjectAlgorithm::RegionKey(int32_t x, int32_t y) const {
    // Division towards zero, as the index has always keyed cells.
    return {_regionSize * (x / _regionSize), _regionSize * (y / _regionSize)};
}

bool RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(
    const std::vector<CoreTileInfo>& coreTileInfos, TileType tileType, AreaType areaType,
    TileAreaType tileAreaType, int32_t tileId, const OutOfLineList<CarpetInfo>& carpetInfos) {
    return MatchesGround(coreTileInfos, tileType, areaType, tileAreaType, tileId, carpetInfos);
}

bool RegionalPlaceObjectAlgorithm::IsInputValid(uint8_t width, uint8_t depth, int32_t height) {
    if (width == 0 || depth == 0) {
        Log::Error("RegionalPlaceObjectAlgorithm.TryPlaceObjectAtPosition: width (" + Text(width) +
                   ") == 0 || depth (" + Text(depth) + ") == 0");
        return false;
    }
    // Heights 0 and 1 fall into layer 0, which has no ground beneath. IsAreaValid reads layer - 1
    // and relies on this test.
    if (height <= 1) {
        Log::Error("RegionalPlaceObjectAlgorithm.TryPlaceObjectAtPosition: height (" + Text(height) +
                   ") below 2 is not valid.");
        return false;
    }
    return true;
}

// Goes through the regions in a fresh random order and occupies the first place found. Such a
// footprint lies within one region, so no neighbour has to be updated. placedObjectData is cleared
// first and stays empty on failure.
bool RegionalPlaceObjectAlgorithm::TryPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                                                  const std::vector<CoreTileInfo>& validTiles,
                                                  std::optional<PlacedObjectData>& placedObjectData) {
    placedObjectData.reset();
    if (width == 0 || depth == 0) return false;
    if (height <= 1) {
        Log::Error("RegionalPlaceObjectAlgorithm.TryPlaceObject: height below 2 is not valid.");
        return false;
    }
    RNG::Shuffle(_regions);
    for (Region* region : _regions) {
        // A cheap refusal before any cell is searched. Size is compared with the shorter side
        // only: a 2 by 5 object can pass at largest size 3, and MarkCandidates, which asks for 5,
        // then settles it.
        if (region->largestCellValidWidth() < width || region->largestCellValidDepth() < depth ||
            (region->largestCellValidSize() < width && region->largestCellValidSize() < depth))
            continue;
        Vector3Int found;
        if (region->TryPlaceObject(width, depth, height, validTiles, found)) {
            placedObjectData = PlacedObjectData(region->Origin(), found, width, depth);
            return true;
        }
    }
    return false;
}

// The same search as TryPlaceObject, but nothing is occupied, so a later call may return the same
// place.
bool RegionalPlaceObjectAlgorithm::TryFindValidArea(uint8_t width, uint8_t depth, int32_t height,
                                                    const std::vector<CoreTileInfo>& validTiles,
                                                    Vector3Int& worldCoord) {
    worldCoord = {0, 0, 0};
    if (!IsInputValid(width, depth, height)) return false;
    RNG::Shuffle(_regions);
    for (Region* region : _regions) {
        if (region->largestCellValidWidth() < width || region->largestCellValidDepth() < depth ||
            (region->largestCellValidSize() < width && region->largestCellValidSize() < depth))
            continue;
        if (region->TryFindValidCell(width, depth, height, validTiles, worldCoord)) return true;
    }
    worldCoord = {0, 0, 0};
    return false;
}

// Tests a fixed place cell by cell on the grid instead of on one region's values, so the footprint
// may cross region borders. debug decides only whether a refused area is logged; the result is the
// same, and a bad width, depth or height is logged either way.
bool RegionalPlaceObjectAlgorithm::IsAreaValid(uint8_t width, uint8_t depth, Vector3Int worldCoord,
                                               const std::vector<CoreTileInfo>& validTiles,
                                               bool debug) const {
    if (!IsInputValid(width, depth, worldCoord.z)) return false;
    const int32_t x = worldCoord.x, y = worldCoord.y;
    if (x < 0 || y < 0) {
        if (debug)
            Log::Error("RegionalPlaceObjectAlgorithm.IsAreaValid: worldCoord.x (" + Text(x) +
                       ") < 0 || worldCoord.y (" + Text(y) + ") < 0");
        return false;
    }
    const int32_t lengthX = _tileInfos->GetLength(0), lengthY = _tileInfos->GetLength(1);
    if (x + width >= lengthX || y + depth >= lengthY) {
        if (debug)
            Log::Error("RegionalPlaceObjectAlgorithm.IsAreaValid: worldCoord.x (" + Text(x) + ") + width (" +
                       Text(width) + ") >= _tileInfos.GetLength(0) (" + Text(lengthX) +
                       ") || worldCoord.y (" + Text(y) + ") + depth (" + Text(depth) +
                       ") >= _tileInfos.GetLength(1) (" + Text(lengthY) + ")");
        return false;
    }
    const int32_t layer = worldCoord.z / 2;
    if (layer >= _tileInfos->GetLength(2)) return false;
    for (int32_t cy = y; cy < y + depth; ++cy) {
        for (int32_t cx = x; cx < x + width; ++cx) {
            ConstTileRef tile = (*_tileInfos)(cx, cy, layer);
            if (tile.IsOccupied() ||
                !IsCoreTileInfoEqualToTileInfo(validTiles, (*_tileInfos)(cx, cy, layer - 1))) {
                if (debug)
                    Log::Error("RegionalPlaceObjectAlgorithm.IsAreaValid: tileInfo: " + tile.DEBUG() +
                               ", tileInfo.IsOccupied (" + (tile.IsOccupied() ? "True" : "False") +
                               ") || IsCoreTileInfoEqualToTileInfo(validTiles, groundTileInfo) == false");
                return false;
            }
        }
    }
    return true;
}

// Splits a footprint over the regions it touches: the one at key, the ones to its right and above,
// and the diagonal one. With size 20, key (0, 0) and a 4 by 3 footprint at (18, 19), right and up
// are both 2, and the regions take 2, 2, 4 and 4 cells, 12 in all.
void RegionalPlaceObjectAlgorithm::ForFootprint(Vector2Int key, Vector3Int worldCoord, int32_t width,
                                                int32_t depth, bool occupy) {
    auto apply = [&](Vector2Int regionKey, Vector3Int start, int32_t w, int32_t d) {
        Region* region = FindRegion(regionKey);
        if (!region) return;  // a forced footprint that leaves the grid
        if (occupy) {
            region->OccupyCellsByArea(start, w, d);
        } else {
            region->EmptyCellsByArea(start, w, d);
        }
    };
    const int32_t size = _regionSize;
    const int32_t lx = worldCoord.x - key.x, ly = worldCoord.y - key.y, z = worldCoord.z;
    // The cells past the region's right and upper borders; below 1 there are none. One border per
    // axis is looked at, so lx + width and ly + depth are covered in full up to twice the region
    // size.
    const int32_t right = lx + width - size, up = ly + depth - size;
    apply(key, {lx, ly, z}, width, depth);
    if (right >= 1) apply({key.x + size, key.y}, {0, ly, z}, right, depth);
    if (up >= 1) apply({key.x, key.y + size}, {lx, 0, z}, width, up);
    if (right >= 1 && up >= 1) apply({key.x + size, key.y + size}, {0, 0, z}, right, up);
}

// isForcePlace skips only the test of the area: a zero width or depth, a height below 2 and a
// corner without a region are refused all the same. A forced object may lie over others, which
// OccupyCellsByArea counts with its markers.
bool RegionalPlaceObjectAlgorithm::TryPlaceObjectAtPosition(uint8_t width, uint8_t depth,
                                                            Vector3Int placeWorldCoord,
                                                            const std::vector<CoreTileInfo>& validTiles,
                                                            std::optional<PlacedObjectData>& placedObjectData,
                                                            bool isForcePlace) {
    placedObjectData.reset();
    if (!IsInputValid(width, depth, placeWorldCoord.z)) return false;
    const Vector2Int key = RegionKey(placeWorldCoord.x, placeWorldCoord.y);
    if (!FindRegion(key)) {
        Log::Error("RegionalPlaceObjectAlgorithm.TryPlaceObjectAtPosition: RegionByOriginPosition (Count: " +
                   std::to_string(RegionByOriginPosition.size()) + ") does not contain key " +
                   key.ToString());
        return false;
    }
    if (!isForcePlace && !IsAreaValid(width, depth, placeWorldCoord, validTiles, true)) {
        Log::Error(
            "RegionalPlaceObjectAlgorithm.TryPlaceObjectAtPosition: isForcePlace == false && area is "
            "invalid");
        return false;
    }
    ForFootprint(key, placeWorldCoord, width, depth, true);
    placedObjectData = PlacedObjectData(key, placeWorldCoord, width, depth);
    return true;
}

bool RegionalPlaceObjectAlgorithm::TryPlaceObjectAroundPosition(
    Vector3Int center, int32_t minRadius, int32_t maxRadius, const std::vector<CoreTileInfo>& validTiles,
    std::optional<PlacedObjectData>& placedObjectData) {
    placedObjectData.reset();
    std::vector<Vector3Int> candidates;
    for (int32_t i = center.x - maxRadius; i < center.x + maxRadius; ++i) {
        for (int32_t j = center.y - maxRadius; j < center.y + maxRadius; ++j) {
            if (i <= center.x - minRadius || i >= center.x + minRadius)
                candidates.emplace_back(i, j, center.z);
        }
    }
    // The candidates are shuffled before any is tested, so the first valid one is a random pick.
    RNG::Shuffle(candidates);
    for (Vector3Int c : candidates) {
        if (!IsAreaValid(1, 1, c, validTiles, false)) continue;
        const Vector2Int key = RegionKey(c.x, c.y);
        Region* region = FindRegion(key);
        if (!region) continue;
        // A 1 by 1 object cannot cross a region border, so the region is called directly instead
        // of through ForFootprint.
        region->OccupyCellsByArea({c.x - key.x, c.y - key.y, c.z}, 1, 1);
        placedObjectData = PlacedObjectData(key, c, 1, 1);
        return true;
    }
    return false;
}

void RegionalPlaceObjectAlgorithm::SetCellsOccupiedByPosition(const std::vector<Vector2Int>& placeWorldCoords,
                                                              uint8_t height, bool isOccupied) {
    if (height < 2) {
        Log::Error("RegionalPlaceObjectAlgorithm.TryPlaceObjectAtPosition: height below 2 (" + Text(height) +
                   ") is not valid.");
        return;
    }
    // Cells are grouped by region because each call on a region passes over its whole layer: 30
    // cells in two regions cost two passes, not 30. Groups keep the order in which their regions
    // first appear in the list.
    std::vector<std::pair<Vector2Int, std::vector<Vector2Int>>> groups;
    for (Vector2Int cell : placeWorldCoords) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= _tileInfos->GetLength(0) ||
            cell.y >= _tileInfos->GetLength(1)) {
            Log::Error("RegionalPlaceObjectAlgorithm.SetCellsOccupiedByPosition: cell " + cell.ToString() +
                       " lies outside the map and is skipped");
            continue;
        }
        const Vector2Int key = RegionKey(cell.x, cell.y);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (it == groups.end()) {
            groups.push_back({key, {}});
            it = groups.end() - 1;
        }
        it->second.push_back(cell);
    }
    for (auto& [key, cells] : groups) {
        if (Region* region = FindRegion(key)) region->SetCellsOccupiedByPosition(cells, height, isOccupied);
    }
}

// Removed guards against a second removal. With two objects over a cell, removing one takes its
// marker from 255 to 0; removing the same one again would free the cell while the other still
// stands there.
bool RegionalPlaceObjectAlgorithm::TryRemoveObject(PlacedObjectData& placedObjectData) {
    if (placedObjectData.Removed) return false;
    if (!FindRegion(placedObjectData.RegionKey)) return false;
    // The stored key, coordinates and extents are those of the placement, so the footprint is
    // split over the same regions as then.
    ForFootprint(placedObjectData.RegionKey, placedObjectData.WorldCoord, placedObjectData.Width,
                 placedObjectData.Depth, false);
    placedObjectData.Removed = true;
    return true;
}

}  // namespace Quillmoor::Maps
