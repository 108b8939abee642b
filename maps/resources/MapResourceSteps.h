#pragma once
// The two build steps that put map resources on the map: groups of weighted
// generators over the whole main area, and resources by kind of zone. Both
// run on every peer and make local objects only; their draws (which template,
// where, the instance GUID) come from the shared RNG in a fixed order, so
// every peer places the same resources on the same tiles with the same GUIDs.

#include <vector>

#include "maps/model/TileInfo.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/steps/BuildStep.h"
#include "maps/zones/MapZoneData.h"

namespace Quillmoor::Maps {

// The bounds a downloaded definition is held to: at most this many
// resources a generator, groups a step and generators a group.
inline constexpr int32_t kMaxGenerateAmount = 2048;
inline constexpr size_t kMaxResourceGroups = 32;
inline constexpr size_t kMaxGeneratorsPerGroup = 32;

class GenerateMapResourcesStep : public BuildStep {
public:
    std::vector<PreGenResourceGroup> PreGenResourceGroups;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "GenerateMapResourcesStep"; }
    // What an edit checks: every pool entry is set and carries a placeable.
    // Returns the number of faulty entries, each logged.
    int32_t OnValidate() const;
    // A read definition: every group names its placer and at least one
    // generator with templates; amounts and repetitions within bounds.
    std::string CheckValues() const;
    static void Reflect(Fields<GenerateMapResourcesStep>& f) {
        f.Inherit<BuildStep>().Add("PreGenResourceGroups", &GenerateMapResourcesStep::PreGenResourceGroups);
    }
};

// The checks a resource generator read from a document passes.
std::string CheckGenerator(const ResourceGenerator& generator);

using TemplatePool = std::vector<loom::Handle<loom::GameObject>>;

class GenerateMapZoneResourceStep : public BuildStep {
public:
    std::vector<CoreTileInfo> ValidTiles;
    bool TreatCenterZoneAsLinkZone = false;
    TemplatePool CenterZoneResourcePool;
    bool TreatStartZoneAsLinkZone = false;
    TemplatePool StartZoneResourcePool;
    bool TreatEndZoneAsLinkZone = false;
    TemplatePool EndZoneResourcePool;
    bool TreatDeadendZoneAsLinkZone = false;
    TemplatePool DeadendZoneResourcePool;
    bool TreatSpareZoneAsLinkZone = false;
    TemplatePool SpareZoneResourcePool;
    TemplatePool LinkZoneResourcePool;
    // A definition names the pools' templates instead; each run builds them
    // under an inactive holder and adds them after the pool's own objects.
    std::vector<loom::TemplateRef> CenterZoneResources, StartZoneResources, EndZoneResources,
        DeadendZoneResources, SpareZoneResources, LinkZoneResources;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "GenerateMapZoneResourceStep"; }
    // Entries set but without a placeable, each logged; empty ones are skipped.
    int32_t OnValidate() const;
    // A read definition: at most 64 templates a pool, none of them unnamed,
    // and at least one tile kind to place on.
    std::string CheckValues() const;
    static void Reflect(Fields<GenerateMapZoneResourceStep>& f);

    // A copy shuffled from its end (size − 1 draws, whatever `count` is), cut
    // to its first min(count, size) entries.
    static TemplatePool PickResourcesFromPool(const TemplatePool& list, int32_t count);
    // The zones of every path between its terminal and the centre, path by
    // path (a zone on several paths once per path), then the kinds of zone
    // that are served as links.
    std::vector<ZoneRef> GetLinkZones(const MapZoneData& zoneData) const;

private:
    loom::Routine PlaceInZone(loom::GameObject* entry, ZoneRef zone);
    loom::Routine PlaceOverZones(const TemplatePool& pool, std::vector<ZoneRef> zones);
    loom::Routine Place(const TemplatePool& center, const TemplatePool& start, const TemplatePool& end,
                        const TemplatePool& deadend, const TemplatePool& spare, const TemplatePool& link);
};

}  // namespace Quillmoor::Maps
