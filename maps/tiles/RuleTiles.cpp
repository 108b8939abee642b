#include "maps/tiles/RuleTiles.h"

#include <algorithm>
#include <typeinfo>

#include "core/util/DeterministicRandom.h"
#include "core/util/StrictFloat.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

using loom::Vector3Int;

bool AdvancedRuleTile::RuleMatch(int neighbor, const loom::tilemap::TileBase* tile) const {
    auto included = [&] {
        return std::any_of(IncludeTiles.begin(), IncludeTiles.end(),
                           [&](const auto& t) { return t.get() == tile; });
    };
    switch (neighbor) {
        case Neighbor::These:
            return tile && included();
        case Neighbor::NotThis:
            return !included() && tile != this;
        case Neighbor::This:
            return tile == this;
        default:
            return RuleTile::RuleMatch(neighbor, tile);
    }
}

uint32_t BetterRandomRuleTile::CellHash(Vector3Int cell) {
    uint32_t h = xorshift(static_cast<uint32_t>(cell.x) + 1u) + static_cast<uint32_t>(cell.y);
    for (int i = 0; i < 18; ++i) h = xorshift(h);
    return h;
}

loom::Color BetterRandomRuleTile::GetRandomColor(Vector3Int cell) const {
    if (RandomColors.size() <= 1) return RandomColorOf(0);  // no draw: the hash is not made
    return RandomColorOf(CellHash(cell));
}

loom::Color BetterRandomRuleTile::RandomColorOf(uint32_t cellHash) const {
    if (RandomColors.empty()) return loom::Color::white();
    // One colour (the minimap's fog tint) needs no draw: the pick below is 0.
    if (RandomColors.size() == 1) return RandomColors.front();
    const float v = Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(
        static_cast<int32_t>(cellHash >> 1));
    const auto n = static_cast<int32_t>(RandomColors.size());
    const int32_t i = std::clamp(static_cast<int32_t>(v * static_cast<float>(n)), 0, n - 1);
    return RandomColors[static_cast<size_t>(i)];
}

void BetterRandomRuleTile::GetTileData(Vector3Int cell, const loom::tilemap::ITilemap& tilemap,
                                       loom::tilemap::TileData& data) const {
    // The rule tile's answer, with a random rule's sprite and tint taken from
    // the cell's hash instead; the rule is matched and the hash made once.
    Tile::GetTileData(cell, tilemap, data);
    const Rule* rule = MatchingRule(cell, tilemap);
    if (!rule) return;
    data.colliderType = rule->colliderType;
    if (rule->output == OutputSprite::Random && !rule->sprites.empty()) {
        // Without a choice among sprites or colours the cell's hash changes
        // nothing and is not made.
        const bool oneSprite = std::all_of(rule->sprites.begin() + 1, rule->sprites.end(),
                                           [&](const auto& s) { return s == rule->sprites.front(); });
        const uint32_t hash = oneSprite && RandomColors.size() <= 1 ? 0 : CellHash(cell);
        data.sprite = rule->sprites[(hash >> 1) % rule->sprites.size()];
        data.color = RandomColorOf(hash);
        return;
    }
    if (!rule->sprites.empty()) data.sprite = rule->sprites.front();
    data.color = rule->color;
}

void BetterRandomRuleTile::RefreshTile(Vector3Int cell, const loom::tilemap::ITilemap& tilemap) const {
    RuleTile::RefreshTile(cell, tilemap);
    tilemap.tilemap().SetColor(cell, GetRandomColor(cell));
}

bool BetterRandomRuleTile::SameDataInEveryCell() const {
    // A tile derived from this one may compute its cells its own way.
    if (typeid(*this) != typeid(BetterRandomRuleTile)) return false;
    if (rules.empty()) return true;
    const Rule& first = rules.front();
    const size_t conditions = std::min(first.neighborPositions.size(), first.neighbors.size());
    for (size_t i = 0; i < conditions; ++i)
        if (first.neighbors[i] != Neighbor::DontCare) return false;
    if (first.output != OutputSprite::Random || first.sprites.empty()) return true;
    const bool oneSprite = std::all_of(first.sprites.begin() + 1, first.sprites.end(),
                                       [&](const auto& s) { return s == first.sprites.front(); });
    return oneSprite && RandomColors.size() <= 1;
}

}  // namespace Quillmoor::Maps
