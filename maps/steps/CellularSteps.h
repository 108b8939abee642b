#pragma once
// Cave-like ground on the main area's layers by per-tile rules: a random
// scatter, one smoothing pass of the cellular cave rule, hole filling through
// the diagonal neighbours, and a ring of edge ground around the ground. Every
// pass visits x outermost, y inner, and changes the grid in place, so a
// changed tile is seen by the cells visited after it.

#include <cstdint>
#include <vector>

#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps {

// One draw RNG.Next(0, 100) per cell, whatever changes: a cell becomes ground
// when the draw exceeds RandomFillPercent.
class CellulaAutomata final : public MapAlgorithm {
public:
    int32_t RandomFillPercent = 0;
    int32_t Height = 0;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "CellulaAutomata"; }
    static void Reflect(Fields<CellulaAutomata>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("RandomFillPercent", &CellulaAutomata::RandomFillPercent)
            .Add("Height", &CellulaAutomata::Height);
    }

private:
    loom::Routine RandomFillMapAsyn();
};

// General tiles with more than four non-ground neighbours empty out, with
// fewer than four become ground.
class SmoothMap final : public MapAlgorithm {
public:
    std::vector<int32_t> _heights;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "SmoothMap"; }
    static void Reflect(Fields<SmoothMap>& f) {
        f.Inherit<MapAlgorithm>().Add("_heights", &SmoothMap::_heights);
    }

private:
    loom::Routine SmoothAsyn();
    static void SmoothLayer(TileGrid& tiles, LayerTypes& layer, int32_t z);
};

// A General tile with at most one non-ground diagonal neighbour becomes
// ground; only 1 ≤ x ≤ Width − 3, 1 ≤ y ≤ Depth − 3 can change.
class FillEmptyHoles final : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "FillEmptyHoles"; }
    static void Reflect(Fields<FillEmptyHoles>& f) { f.Inherit<MapAlgorithm>(); }

private:
    loom::Routine FillHolesAsyn();
    void FillHoles();
};

// An empty tile touching ground becomes ground of tile area type Edge; the
// ring grows along the visiting order.
class AddEdgeBlock final : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "AddEdgeBlock"; }
    static void Reflect(Fields<AddEdgeBlock>& f) { f.Inherit<MapAlgorithm>(); }

private:
    loom::Routine PlaceEdgeBlocksAsyn();
    void PlaceEdgeOut();
};

}  // namespace Quillmoor::Maps
