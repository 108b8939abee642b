/*
 * Computes what a cell shows from the tile it holds. Tile copies its own fields, while RandomTile
 * and RuleTile let it fill the data first and then replace parts of it, by a hash of the cell or
 * by the first rule its neighbours satisfy. None of this keeps state per cell, so the same cell,
 * tiles and settings give the same data again.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/tilemap/RandomTile.h"
#include "platform/tilemap/RuleTile.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"

namespace loom::tilemap {

std::shared_ptr<Tile> Tile::Create(std::string name, std::shared_ptr<render::Sprite> sprite,
                                   ColliderType collider) {
    auto t = std::make_shared<Tile>(std::move(name));
    t->sprite = std::move(sprite);
    t->colliderType = collider;
    return t;
}

void Tile::GetTileData(Vector3Int, const ITilemap&, TileData& data) const {
    data.sprite = sprite;
    data.color = color;
    data.transform = transform;
    data.flags = flags;
    data.colliderType = colliderType;
}

uint32_t RandomTile::HashCell(Vector3Int cell, uint32_t seed) {
    // A fixed integer mix, so every peer picks alike.
    uint32_t h = seed ^ 0x9E3779B9u;
    for (int v : {cell.x, cell.y, cell.z}) {
        // The running hash feeds into each round, so the order x, y, z counts. Unsigned arithmetic
        // wraps, which also makes negative coordinates well defined.
        h ^= static_cast<uint32_t>(v) + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    return h;
}

size_t RandomTile::SpriteIndexAt(Vector3Int cell) const {
    // The 0 for an empty list is no valid index; GetTileData tests for an empty list itself.
    return sprites.empty() ? 0 : HashCell(cell) % sprites.size();
}

void RandomTile::GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const {
    Tile::GetTileData(cell, tilemap, data);
    if (!sprites.empty()) data.sprite = sprites[SpriteIndexAt(cell)];
}

bool RuleTile::RuleMatch(int neighbor, const TileBase* other) const {
    switch (neighbor) {
        case Neighbor::This:
            // Compares addresses, so an empty cell, which is null, counts as NotThis. Kinds not
            // listed here match anything unless a derived class handles them.
            return other == this;
        case Neighbor::NotThis:
            return other != this;
        default:
            return true;
    }
}

bool RuleTile::RuleMatches(const Rule& rule, Vector3Int cell, const ITilemap& tilemap) const {
    // Entries without a partner in the other list are ignored; a rule with no pairs matches every
    // cell.
    size_t n = std::min(rule.neighborPositions.size(), rule.neighbors.size());
    for (size_t i = 0; i < n; ++i) {
        if (rule.neighbors[i] == Neighbor::DontCare) continue;
        if (!RuleMatch(rule.neighbors[i], tilemap.GetTile(cell + rule.neighborPositions[i]))) return false;
    }
    return true;
}

const RuleTile::Rule* RuleTile::MatchingRule(Vector3Int cell, const ITilemap& tilemap) const {
    // The first match wins, so narrower rules belong before broader ones.
    for (const Rule& r : rules) {
        if (RuleMatches(r, cell, tilemap)) return &r;
    }
    return nullptr;
}

void RuleTile::GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const {
    Tile::GetTileData(cell, tilemap, data);
    const Rule* r = MatchingRule(cell, tilemap);
    if (!r) return;
    if (!r->sprites.empty()) {
        size_t i = r->output == OutputSprite::Random ? RandomTile::HashCell(cell) % r->sprites.size() : 0;
        data.sprite = r->sprites[i];
    }
    // Colour and collider come from the rule even if it has no sprites; transform and flags stay
    // those of the tile.
    data.color = r->color;
    data.colliderType = r->colliderType;
}

int RuleTile::neighborReach() const {
    int reach = 0;
    for (const Rule& r : rules) {
        // Takes the larger of the x and y distances and ignores z: offsets (1, 0, 0) and (−2, 1,
        // 0) give 2.
        for (Vector3Int d : r.neighborPositions) reach = std::max({reach, std::abs(d.x), std::abs(d.y)});
    }
    return reach;
}

void RuleTile::RefreshTile(Vector3Int cell, const ITilemap& tilemap) const {
    tilemap.RefreshTile(cell);
    for (const Rule& r : rules) {
        // A cell that looks at +d is looked at from −d.
        for (Vector3Int d : r.neighborPositions) {
            tilemap.RefreshTile(cell - d);
            tilemap.RefreshTile(cell + d);
        }
    }
}

}  // namespace loom::tilemap
