#pragma once
// The section-group dungeon measures its layout in sections: square blocks of
// SectionLength × SectionLength tiles. DungeonUtility holds the conversions,
// the random sizes, the choice of connecting sections between groups, the
// quarter turn of the finished layout, the clearing of the tile grid and the
// list shuffle. Every draw goes through the shared RNG; the number, order and
// bounds of the draws are what makes every peer build the same dungeon.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/util/RNG.h"
#include "maps/model/MapAreaData.h"
#include "platform/engine/Routine.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::DungeonGeneration {

using Common::Services::RNG;
using loom::Vector2Int;
using loom::Vector3Int;

enum class Side : int32_t { Top = 0, Right = 1, Bottom = 2, Left = 3, COUNT = 4 };

const char* SideName(Side side);
// "(x, y)"
std::string CellText(Vector2Int cell);

class Rect {
public:
    Vector2Int bottomLeftPos;
    Vector2Int size;
    Rect() = default;
    Rect(Vector2Int bottomLeft, Vector2Int sz) : bottomLeftPos(bottomLeft), size(sz) {}
    bool operator==(const Rect&) const = default;
    std::string ToString() const;
};

// A cell of a group's own section grid on the border named by the side.
struct ConnectingSection {
    Vector2Int cell{-1, -1};
    Side side = Side::COUNT;
    bool operator==(const ConnectingSection&) const = default;
};

class DungeonSectionGroup;
struct CreateDungeonSectionGroupsParameters;

// A fixed-size 3-D array indexed [x, y, z]; reads and writes outside it are
// refused (At gives null), since room sizes come from downloadable content.
template <class T>
class Array3 {
public:
    Array3() = default;
    explicit Array3(Vector3Int size, const T& value = T{})
        : size_(size),
          data_(static_cast<size_t>(std::max(0, size.x)) * std::max(0, size.y) * std::max(0, size.z), value) {
    }
    Vector3Int Size() const { return size_; }
    bool Empty() const { return data_.empty(); }
    bool Contains(int x, int y, int z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < size_.x && y < size_.y && z < size_.z;
    }
    T* At(int x, int y, int z) { return Contains(x, y, z) ? &data_[Index(x, y, z)] : nullptr; }
    const T* At(int x, int y, int z) const { return Contains(x, y, z) ? &data_[Index(x, y, z)] : nullptr; }
    T& operator()(int x, int y, int z) { return data_[Index(x, y, z)]; }
    const T& operator()(int x, int y, int z) const { return data_[Index(x, y, z)]; }

private:
    size_t Index(int x, int y, int z) const {
        return (static_cast<size_t>(x) * static_cast<size_t>(size_.y) + static_cast<size_t>(y)) *
                   static_cast<size_t>(size_.z) +
               static_cast<size_t>(z);
    }
    Vector3Int size_;
    std::vector<T> data_;
};

// Bounds-checked access to the main area's grid for one step: a write that
// would leave the grid is dropped, and the first one logs one error line.
class GridWriter {
public:
    GridWriter(Maps::TileGrid* grid, std::string step) : grid_(grid), step_(std::move(step)) {}
    Maps::TilePtr At(int x, int y, int layer);
    Maps::TileGrid* Grid() const { return grid_; }
    int Layers() const { return grid_ ? grid_->GetLength(2) : 0; }
    bool Reported() const { return reported_; }

private:
    Maps::TileGrid* grid_;
    std::string step_;
    bool reported_ = false;
};

class DungeonUtility {
public:
    static int32_t SectionLength() { return _sectionLength; }
    static void SetSectionLength(int32_t sectionLength) { _sectionLength = sectionLength; }

    static Vector2Int SizeFromSectionSize(Vector2Int sectionSize);
    static Vector2Int PositionFromSectionPosition(Vector2Int sectionPos);
    static Vector2Int SectionSizeFromSectionGroupSize(Vector2Int sectionGroupSize);

    static Vector2Int CalculateRandomWidthAndHeight(int32_t minLength, int32_t maxLength,
                                                    float minSquareness);
    static Vector2Int RandomSectionRectSize(const CreateDungeonSectionGroupsParameters& parameters);
    static Vector2Int RandomRoomRectSize(int32_t minRoomSize, int32_t maxRoomSize, float minSquareness);

    static Side OppositeSide(Side side);
    static ConnectingSection RandomConnectingSection(Side side, Vector2Int sectionGroupSize);
    static ConnectingSection RandomConnectingCorner(Side prevSide, Side newAdjacentSide,
                                                    Vector2Int groupSize);
    static ConnectingSection RandomNextConnectingSection(const DungeonSectionGroup& sectionGroup);
    static ConnectingSection RandomPrevConnectingSection(const DungeonSectionGroup& prevSectionGroup,
                                                         const DungeonSectionGroup& thisSectionGroup);
    static ConnectingSection ValidRandomConnectingSection(Side side,
                                                          const DungeonSectionGroup& thisSectionGroup,
                                                          const DungeonSectionGroup& targetSectionGroup);

    static void SetFirstSectionGroupRandomConnectingSection(DungeonSectionGroup& currentSectionGroup);
    static void SetSecondSectionGroupRandomConnectingSection(DungeonSectionGroup& currentSectionGroup);
    static void SetSectionGroupRandomConnectingSection(DungeonSectionGroup& currentSectionGroup,
                                                       const DungeonSectionGroup& previousSectionGroup);
    static void SetLastSectionGroupRandomConnectingSection(DungeonSectionGroup& currentSectionGroup,
                                                           const DungeonSectionGroup& previousSectionGroup);

    static Vector2Int RotatePoint(Side side, Vector2Int p);
    static Vector2Int RotateSize(Side side, Vector2Int s);
    template <class Groups>
    static Vector2Int CalculateChunkSize(const Groups& groups) {
        Vector2Int chunk{0, 0};
        for (const auto& g : groups) {
            if (!g) continue;
            const Rect& r = g->GetRect();
            chunk.x = std::max(chunk.x, r.bottomLeftPos.x + r.size.x);
            chunk.y = std::max(chunk.y, r.bottomLeftPos.y + r.size.y);
        }
        return chunk;
    }
    static Rect RotateRect(Side side, Vector2Int chunkSize, const Rect& rect);
    static ConnectingSection RotateConnectingSection(Side rotateToSide, Vector2Int rotatedRectSize,
                                                     ConnectingSection connectingSection);

    static loom::Routine ClearAllTiles(Maps::TileGrid* tileData);

    // n − 1 draws for n ≥ 2 elements, none for fewer.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int32_t n = static_cast<int32_t>(list.size());
        for (int32_t i = 0; i < n - 1; ++i) {
            const int32_t j = RNG::Next(i, n);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

private:
    static inline int32_t _sectionLength = -1;
};

// Ceiling and floor of a single-precision value, as the layout rules take them.
int32_t CeilToInt(float v);
int32_t FloorToInt(float v);

}  // namespace Quillmoor::DungeonGeneration
