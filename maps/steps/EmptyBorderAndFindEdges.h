#pragma once
// Clears the outer frame of every area on every layer, then turns the empty
// tiles that touch a chosen tile type into edge tiles of a configured
// description, optionally with a prop tile on the layer above. Visits every
// area in the order of the area table; draws nothing.

#include <cstdint>
#include <vector>

#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps {

class EmptyBorderAndFindEdges final : public MapAlgorithm {
public:
    AreaType EdgeAreaType = AreaType::General;
    TileAreaType EdgeTileAreaType = TileAreaType::Edge;
    TileType EdgeTileType = TileType::Ground;
    int32_t EdgeTileId = 0;
    bool HasPropOnEdge = false;
    AreaType PropAreaType = AreaType::General;
    TileAreaType PropTileAreaType = TileAreaType::Normal;
    TileType PropTileType = TileType::Prop;
    int32_t PropTileId = 0;
    TileType _tileTypeToSurround = TileType::Ground;
    bool _includeTileAreaTypeCriteria = false;
    // Widened in place to all six values when it holds ALL.
    std::vector<TileAreaType> _tileAreaTypesToSurround;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "EmptyBorderAndFindEdges"; }
    static void Reflect(Fields<EmptyBorderAndFindEdges>& f) {
        using S = EmptyBorderAndFindEdges;
        f.Inherit<MapAlgorithm>()
            .Add("EdgeAreaType", &S::EdgeAreaType)
            .Add("EdgeTileAreaType", &S::EdgeTileAreaType)
            .Add("EdgeTileType", &S::EdgeTileType)
            .Add("EdgeTileId", &S::EdgeTileId)
            .Add("HasPropOnEdge", &S::HasPropOnEdge)
            .Add("PropAreaType", &S::PropAreaType)
            .Add("PropTileAreaType", &S::PropTileAreaType)
            .Add("PropTileType", &S::PropTileType)
            .Add("PropTileId", &S::PropTileId)
            .Add("_tileTypeToSurround", &S::_tileTypeToSurround)
            .Add("_includeTileAreaTypeCriteria", &S::_includeTileAreaTypeCriteria)
            .Add("_tileAreaTypesToSurround", &S::_tileAreaTypesToSurround);
    }

private:
    loom::Routine EmptyMapBorderAsyn();
    loom::Routine FindMapEdgesAsyn();
};

}  // namespace Quillmoor::Maps
