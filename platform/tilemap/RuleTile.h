#pragma once
// A tile whose sprite depends on its neighbours. Rules are tried in order; the
// first whose every neighbour condition holds gives the cell its sprite (one
// of several for a random rule), colour and collision shape; with no matching
// rule the tile's defaults apply. Neighbours are looked at on the same z.
//
// A condition is a neighbour kind: DontCare, This (the neighbour holds this
// tile) or NotThis (it does not). Game tiles add their own kinds (numbers from
// kFirstCustomNeighbor on) by overriding RuleMatch.

#include <vector>

#include "platform/tilemap/Tile.h"

namespace loom::tilemap {

class RuleTile : public Tile {
public:
    struct Neighbor {
        static constexpr int DontCare = 0;
        static constexpr int This = 1;
        static constexpr int NotThis = 2;
    };
    static constexpr int kFirstCustomNeighbor = 3;
    enum class OutputSprite { Single = 0, Random = 1 };

    struct Rule {
        std::vector<Vector3Int> neighborPositions;  // offsets from the cell
        std::vector<int> neighbors;                 // a kind per offset
        OutputSprite output = OutputSprite::Single;
        std::vector<std::shared_ptr<render::Sprite>> sprites;
        ColliderType colliderType = ColliderType::Grid;
        Color color = Color::white();
    };

    using Tile::Tile;
    std::vector<Rule> rules;

    void GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const override;
    // Refreshes the cell and every cell that some rule looks at from it.
    void RefreshTile(Vector3Int cell, const ITilemap& tilemap) const override;
    int neighborReach() const override;

    // Whether `other` (null for an empty cell) satisfies neighbour kind
    // `neighbor`. Unknown kinds hold.
    virtual bool RuleMatch(int neighbor, const TileBase* other) const;
    // Whether every condition of `rule` holds at `cell`, without rotation or
    // mirroring.
    bool RuleMatches(const Rule& rule, Vector3Int cell, const ITilemap& tilemap) const;
    // The first matching rule at `cell`, or null.
    const Rule* MatchingRule(Vector3Int cell, const ITilemap& tilemap) const;
};

}  // namespace loom::tilemap
