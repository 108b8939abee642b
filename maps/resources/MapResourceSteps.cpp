/*
 * Chooses map resources by weight or by zone and hands them to the placement code, drawing from
 * the common RNG. ResourceGenerator merges its pool with its built templates and returns a
 * weighted selection, and GenerateMapResourcesStep passes groups of generators to their placers.
 * GenerateMapZoneResourceStep fills the center, start, end, dead-end, spare and link zones in that
 * order. Placements are awaited one at a time, so the draws keep a fixed order. The value checks
 * return the first fault as text, empty when there is none, and OnValidate counts pool entries
 * that cannot be placed.
 */
#include "maps/resources/MapResourceSteps.h"

#include <algorithm>

#include "core/data/DataManager.h"
#include "core/util/RNG.h"
#include "maps/definitions/CheckedDataAssets.h"
#include "maps/model/Map.h"
#include "maps/resources/ResourcePresets.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;

float MapResourceScalingFactor() {
    const MapScaling* scaling = MapScaling::Instance();
    // Without a scaling instance the factor is neutral, so amounts stay as authored.
    return scaling ? scaling->GetScaledData(MapScalingDataKey::MapRescourceScaling) : 1.0f;
}

// ---- the weighted draw ----

int32_t ResourceGenerator::ScaledTotalGenerateAmount() const {
    // An amount of 10 with a factor of 1.5 gives 15. The product is rounded to a whole number, so
    // a small amount with a small factor can come out as 0 and generate nothing.
    return loom::Mathf::RoundToInt(static_cast<float>(TotalGenerateAmount) * MapResourceScalingFactor());
}

// Finds the first running sum that reaches the target. With weights 3, 0 and 5 the sums are 3, 3
// and 8: targets 1 to 3 give index 0 and 4 to 8 give index 2, while index 1 is never reached. An
// empty list also gives 0, so the caller must know there is something to index.
int32_t ResourceGenerator::GetTargetIndex(int32_t targetWeight, const std::vector<int32_t>& weightList) {
    for (size_t i = 0; i < weightList.size(); ++i)
        if (weightList[i] >= targetWeight) return static_cast<int32_t>(i);
    return 0;
}

// Rebuilds the sums from nothing, one per candidate in the same order, so an index found in the
// sums is also an index into candidates. It has to run again after any change to the candidates.
void ResourceGenerator::Accumulate(const std::vector<IPlaceable*>& candidates) {
    _accumulatedWeightList.clear();
    _accumulatedWeight = 0;
    for (const IPlaceable* candidate : candidates) {
        // A negative weight would make the running sums fall and hand its
        // share to a neighbour: it counts as 0.
        _accumulatedWeight += std::max(0, candidate->GetWeight());
        _accumulatedWeightList.push_back(_accumulatedWeight);
    }
}

// Copies the authored data only. Built templates, their holder and the kept placeables stay with
// the source, so the copy builds its own set when it first generates.
ResourceGenerator::ResourceGenerator(const ResourceGenerator& other)
    : title(other.title),
      TotalGenerateAmount(other.TotalGenerateAmount),
      AdvancedOptions(other.AdvancedOptions),
      ResourcePool(other.ResourcePool),
      ResourceTemplates(other.ResourceTemplates) {}

ResourceGenerator& ResourceGenerator::operator=(const ResourceGenerator& other) {
    // Without this test, assigning a generator to itself would drop its built templates and kept
    // placeables.
    if (this == &other) return *this;
    title = other.title;
    TotalGenerateAmount = other.TotalGenerateAmount;
    AdvancedOptions = other.AdvancedOptions;
    ResourcePool = other.ResourcePool;
    ResourceTemplates = other.ResourceTemplates;
    _keep.clear();
    // The built objects stay with their scene, which takes them down.
    _templateObjects.clear();
    // With the holder reset, TemplateObjects builds again from the newly assigned template list
    // instead of returning the old set.
    _templateHolder.Reset();
    return *this;
}

ResourceGenerator::~ResourceGenerator() = default;

// ResourcePool is not registered, so data read through these fields supplies its resources by
// ResourceTemplates.
void ResourceGenerator::Reflect(loom::Fields<ResourceGenerator>& f) {
    f.Add("title", &ResourceGenerator::title)
        .Add("TotalGenerateAmount", &ResourceGenerator::TotalGenerateAmount)
        .Add("AdvancedOptions", &ResourceGenerator::AdvancedOptions)
        .Add("ResourceTemplates", &ResourceGenerator::ResourceTemplates);
}

const std::vector<loom::Handle<loom::GameObject>>& ResourceGenerator::TemplateObjects() {
    // The holder doubles as the mark that the templates are built, so repeated Generate calls
    // reuse one set.
    if (ResourceTemplates.empty() || _templateHolder) return _templateObjects;
    // The placement clones these; under an inactive holder they never wake.
    loom::GameObject* holder = loom::GameObject::Create("ResourceTemplates_" + title);
    // Must come before the first Instantiate, or a template would be created under an active
    // parent.
    holder->SetActive(false);
    _templateHolder = loom::Handle<loom::GameObject>(holder);
    _templateObjects.clear();
    for (const loom::TemplateRef& ref : ResourceTemplates) {
        loom::GameObject* object = ref.empty() ? nullptr : loom::Instantiate(ref.key, holder);
        if (!object)
            Log::Error("ResourceGenerator " + title + ": cannot build the template '" + ref.key + "'");
        // A failed build still adds an empty handle, which keeps this list in step with
        // ResourceTemplates index for index.
        _templateObjects.emplace_back(object);
    }
    return _templateObjects;
}

// Draws up to the scaled amount, with repeats allowed up to MaxRepetition. The result can be
// shorter when candidates run out or carry no weight. The returned pointers may refer to objects
// held in _keep, so use them before the next Generate call or an assignment to this generator.
std::vector<IPlaceable*> ResourceGenerator::Generate() {
    _keep.clear();
    std::vector<IPlaceable*> candidates;
    for (const auto& entry : ResourcePool)
        if (IPlaceable* placeable = PlaceableOf(entry.Get(), _keep)) candidates.push_back(placeable);
    for (const auto& entry : TemplateObjects())
        if (IPlaceable* placeable = PlaceableOf(entry.Get(), _keep)) candidates.push_back(placeable);
    Accumulate(candidates);

    // An amount of 0 or less skips the loop and returns an empty list without a draw.
    const int32_t amount = ScaledTotalGenerateAmount();
    std::vector<IPlaceable*> drawn;
    for (int32_t round = 0;
         static_cast<int32_t>(drawn.size()) < amount && !candidates.empty() && round < amount + SpareRounds;
         ++round) {
        // Nothing left with a weight: no candidate can be chosen fairly.
        if (_accumulatedWeight <= 0) break;
        // A target from 1 to the total: each candidate is chosen in
        // proportion to its weight, and one of weight 0 never.
        const int32_t target = RNG::Next(0, _accumulatedWeight) + 1;
        // The target lies between 1 and the last sum, so the search always finds a real match and
        // the index is valid.
        const auto index = static_cast<size_t>(GetTargetIndex(target, _accumulatedWeightList));
        IPlaceable* candidate = candidates[index];
        const int32_t limit = AdvancedOptions.MaxRepetition;
        // A limit of -1 means no limit. With a limit of 2, the third time a candidate comes up it
        // is removed instead of drawn; that round yields nothing but has still used a random
        // number.
        if (limit == -1 || std::count(drawn.begin(), drawn.end(), candidate) < limit) {
            drawn.push_back(candidate);
        } else {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
            // The removed weight must leave the sums too, otherwise later indexes would point past
            // or beside the intended candidate.
            Accumulate(candidates);
        }
    }
    return drawn;
}

// ---- whole-map groups ----

loom::Routine GenerateMapResourcesStep::ExecuteAsync(MapDataSO*) {
    Log::Info("===== GenerateResources Start. " + RngSeedText() + " =====");
    for (const PreGenResourceGroup& group : PreGenResourceGroups) {
        Log::Info(loom::Format("====== PreGenResourceGroup {0}. {1} ======", group.title, RngSeedText()));
        const double started = SimulationSeconds(_runner());
        // The cast is needed because the asset reference gives a const placer while the generating
        // call is not const. A group without a placer is logged and the following groups still
        // run.
        if (ResourcePlacer* placer = const_cast<ResourcePlacer*>(group.ResourcePlacerSO.Get())) {
            co_await placer->Local_FasterGenerateResource(group.PreGenResources);
        } else {
            Log::Error("GenerateMapResourcesStep: the group " + group.title + " has no resource placer");
        }
        Log::Info(loom::Format(
            "====== PreGenResourceGroup {0} Complete. Time elapsed: {1}s. {2} ======", group.title,
            SecondsText(SimulationSeconds(_runner()) - started), RngSeedText()));
    }
    Log::Info("===== GenerateResources Complete. " + RngSeedText() + " =====");
    Log::Info("Build Step completed: GenerateMapResourceSteps.");
}

namespace {

// Counts entries that give no placeable. Empty entries are skipped, and count as faults only when
// reportEmpty is set. Anything PlaceableOf puts into keep lives only for this check.
int32_t ReportPool(const std::vector<loom::Handle<loom::GameObject>>& pool, bool reportEmpty) {
    int32_t faults = 0;
    std::vector<std::unique_ptr<IPlaceable>> keep;
    for (const auto& entry : pool) {
        loom::GameObject* object = entry.Get();
        if (!object) {
            if (reportEmpty) {
                Log::Error("GameObject does not have a IPlaceable component!");
                ++faults;
            }
            continue;
        }
        if (!PlaceableOf(object, keep)) {
            Log::Error(loom::Format("{0} does not have a IPlaceable component!", object->name()));
            ++faults;
        }
    }
    return faults;
}

}  // namespace

int32_t GenerateMapResourcesStep::OnValidate() const {
    int32_t faults = 0;
    for (const auto& group : PreGenResourceGroups)
        for (const auto& generator : group.PreGenResources)
            if (generator) faults += ReportPool(generator->ResourcePool, true);
    return faults;
}

// ---- zones ----

int32_t GenerateMapZoneResourceStep::OnValidate() const {
    int32_t faults = 0;
    for (const TemplatePool* pool : {&CenterZoneResourcePool, &StartZoneResourcePool, &EndZoneResourcePool,
                                     &DeadendZoneResourcePool, &SpareZoneResourcePool, &LinkZoneResourcePool})
        faults += ReportPool(*pool, false);
    return faults;
}

// Shuffles a copy from the back and keeps the first count entries, so no pool entry is picked
// twice and the caller's order is untouched. The whole list is shuffled whatever the count: 5
// entries use 4 random numbers even if only 2 are kept. Changing that would shift later draws.
TemplatePool GenerateMapZoneResourceStep::PickResourcesFromPool(const TemplatePool& list, int32_t count) {
    TemplatePool copy = list;
    for (size_t n = copy.size(); n >= 2; --n) {
        const auto k = static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(n)));
        std::swap(copy[n - 1], copy[k]);
    }
    // A negative count becomes 0, and a count above the pool size returns the whole pool.
    copy.resize(std::min(copy.size(), static_cast<size_t>(std::max(0, count))));
    return copy;
}

// Collects the zones between the two ends of each path: a path A, B, C, D gives B and C, and one
// of two zones or fewer gives none. A zone on two paths is listed twice and so is filled twice.
// Zones flagged to be treated as links follow in a fixed order.
std::vector<ZoneRef> GenerateMapZoneResourceStep::GetLinkZones(const MapZoneData& zoneData) const {
    std::vector<ZoneRef> links;
    for (const ZonePath& path : zoneData.ZonePathData)
        for (size_t i = 1; i + 1 < path.size(); ++i) links.push_back(path[i]);
    if (TreatCenterZoneAsLinkZone && zoneData.CenterZone) links.push_back(zoneData.CenterZone);
    if (TreatStartZoneAsLinkZone && zoneData.StartZone) links.push_back(zoneData.StartZone);
    if (TreatEndZoneAsLinkZone && zoneData.EndZone) links.push_back(zoneData.EndZone);
    if (TreatDeadendZoneAsLinkZone)
        for (const ZoneRef& zone : zoneData.DeadEndZones) links.push_back(zone);
    if (TreatSpareZoneAsLinkZone)
        for (const ZoneRef& zone : zoneData.SpareZones) links.push_back(zone);
    return links;
}

loom::Routine GenerateMapZoneResourceStep::PlaceInZone(loom::GameObject* entry, ZoneRef zone) {
    // Has to stay alive until the placement below has finished, because placeable may point to an
    // object it owns; as a local of the coroutine it does.
    std::vector<std::unique_ptr<IPlaceable>> keep;
    IPlaceable* placeable = PlaceableOf(entry, keep);
    if (!placeable || !zone) co_return;
    const loom::Vector3Int bottomLeft = zone->BottomLeft(), topRight = zone->TopRight();
    // Only x and y of the corners are passed on, so the area is flat.
    co_await ResourcePlacerUtilities::Local_PlaceResourceInArea(placeable, {bottomLeft.x, bottomLeft.y},
                                                                {topRight.x, topRight.y}, ValidTiles);
}

loom::Routine GenerateMapZoneResourceStep::PlaceOverZones(const TemplatePool& pool,
                                                          std::vector<ZoneRef> zones) {
    // The shuffle runs before the empty test, so a pool of 3 uses 2 random numbers even when there
    // are no zones.
    const TemplatePool picked = PickResourcesFromPool(pool, static_cast<int32_t>(zones.size()));
    // Also guards the remainder below against division by zero.
    if (picked.empty()) co_return;
    // A pool smaller than the zone list is reused in turn: 2 picks over 5 zones go 0, 1, 0, 1, 0.
    // With enough entries, each zone gets a different one.
    for (size_t i = 0; i < zones.size(); ++i) co_await PlaceInZone(picked[i % picked.size()].Get(), zones[i]);
}

loom::Routine GenerateMapZoneResourceStep::Place(const TemplatePool& center, const TemplatePool& start,
                                                 const TemplatePool& end, const TemplatePool& deadend,
                                                 const TemplatePool& spare, const TemplatePool& link) {
    // Held as a shared pointer of its own, so the zones referred to below outlive the suspensions
    // even if the map's data is replaced.
    const std::shared_ptr<MapZoneData> zoneData = Map::MapZoneData.Get();
    if (!zoneData) {
        Log::Error("GenerateMapZoneResourceStep: the map has no zone data; no zone gets resources");
        co_return;
    }
    // A zone the zone step could not find is skipped, with no draw for it.
    const std::pair<const ZoneRef*, std::pair<bool, const TemplatePool*>> singles[] = {
        {&zoneData->CenterZone, {TreatCenterZoneAsLinkZone, &center}},
        {&zoneData->StartZone, {TreatStartZoneAsLinkZone, &start}},
        {&zoneData->EndZone, {TreatEndZoneAsLinkZone, &end}},
    };
    for (const auto& [zone, how] : singles) {
        const auto& [treatAsLink, pool] = how;
        // A zone treated as a link ignores its own pool here and is served from the link pool at
        // the end. If the link pool is empty it gets nothing.
        if (treatAsLink || pool->empty() || !*zone) continue;
        const auto index = static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(pool->size())));
        co_await PlaceInZone((*pool)[index].Get(), *zone);
    }
    if (!TreatDeadendZoneAsLinkZone && !deadend.empty())
        co_await PlaceOverZones(deadend, zoneData->DeadEndZones);
    if (!TreatSpareZoneAsLinkZone && !spare.empty()) co_await PlaceOverZones(spare, zoneData->SpareZones);
    // Link zones come last, after the zones with pools of their own.
    if (!link.empty()) co_await PlaceOverZones(link, GetLinkZones(*zoneData));
}

loom::Routine GenerateMapZoneResourceStep::ExecuteAsync(MapDataSO*) {
    Log::Info("===== GenerateMapZoneResources Start. " + RngSeedText() + " =====");
    // The named templates, built for this run only: the placement clones them
    // and the holder goes when the step ends.
    loom::GameObject* holder = nullptr;
    // Joins a pool with templates built from names. The holder is created at the first named
    // template and shared by the later calls, so a step with no names creates no object. A failed
    // build is logged and leaves an empty handle in the list.
    auto with = [&holder](const TemplatePool& pool, const std::vector<loom::TemplateRef>& named) {
        TemplatePool all = pool;
        for (const loom::TemplateRef& ref : named) {
            if (!holder) {
                holder = loom::GameObject::Create("ZoneResourceTemplates");
                holder->SetActive(false);
            }
            loom::GameObject* object = loom::Instantiate(ref.key, holder);
            if (!object)
                Log::Error("GenerateMapZoneResourceStep: cannot build the template '" + ref.key + "'");
            all.emplace_back(object);
        }
        return all;
    };
    // These six lists are locals because Place takes them by reference and reads them across its
    // suspensions.
    const TemplatePool center = with(CenterZoneResourcePool, CenterZoneResources);
    const TemplatePool start = with(StartZoneResourcePool, StartZoneResources);
    const TemplatePool end = with(EndZoneResourcePool, EndZoneResources);
    const TemplatePool deadend = with(DeadendZoneResourcePool, DeadendZoneResources);
    const TemplatePool spare = with(SpareZoneResourcePool, SpareZoneResources);
    const TemplatePool link = with(LinkZoneResourcePool, LinkZoneResources);
    co_await Place(center, start, end, deadend, spare, link);
    // Only after Place has completed, since the lists still point at objects under this holder
    // until then.
    if (holder) loom::Object::Destroy(holder);
    co_await loom::NextFrame();
    Log::Info("===== GenerateMapZoneResourceStep Complete. " + RngSeedText() + " =====");
    Log::Info("Build Step completed: GenerateMapZoneResourceStep.");
}

// The six pools of ready objects are not registered; only the named template lists, the flags and
// the valid tiles are.
void GenerateMapZoneResourceStep::Reflect(Fields<GenerateMapZoneResourceStep>& f) {
    f.Inherit<BuildStep>()
        .Add("ValidTiles", &GenerateMapZoneResourceStep::ValidTiles)
        .Add("TreatCenterZoneAsLinkZone", &GenerateMapZoneResourceStep::TreatCenterZoneAsLinkZone)
        .Add("CenterZoneResources", &GenerateMapZoneResourceStep::CenterZoneResources)
        .Add("TreatStartZoneAsLinkZone", &GenerateMapZoneResourceStep::TreatStartZoneAsLinkZone)
        .Add("StartZoneResources", &GenerateMapZoneResourceStep::StartZoneResources)
        .Add("TreatEndZoneAsLinkZone", &GenerateMapZoneResourceStep::TreatEndZoneAsLinkZone)
        .Add("EndZoneResources", &GenerateMapZoneResourceStep::EndZoneResources)
        .Add("TreatDeadendZoneAsLinkZone", &GenerateMapZoneResourceStep::TreatDeadendZoneAsLinkZone)
        .Add("DeadendZoneResources", &GenerateMapZoneResourceStep::DeadendZoneResources)
        .Add("TreatSpareZoneAsLinkZone", &GenerateMapZoneResourceStep::TreatSpareZoneAsLinkZone)
        .Add("SpareZoneResources", &GenerateMapZoneResourceStep::SpareZoneResources)
        .Add("LinkZoneResources", &GenerateMapZoneResourceStep::LinkZoneResources);
}

// Reports the first fault found. The names in the table repeat the keys used in Reflect, so a
// message points to the field in the data.
std::string GenerateMapZoneResourceStep::CheckValues() const {
    if (ValidTiles.empty()) return "ValidTiles is empty: no tile could take a resource";
    const std::pair<const char*, const std::vector<loom::TemplateRef>*> pools[] = {
        {"CenterZoneResources", &CenterZoneResources}, {"StartZoneResources", &StartZoneResources},
        {"EndZoneResources", &EndZoneResources},       {"DeadendZoneResources", &DeadendZoneResources},
        {"SpareZoneResources", &SpareZoneResources},   {"LinkZoneResources", &LinkZoneResources}};
    for (const auto& [name, pool] : pools) {
        // Exactly 64 templates still pass.
        if (pool->size() > 64)
            return std::string(name) + " lists " + std::to_string(pool->size()) + " templates, more than 64";
        for (const loom::TemplateRef& ref : *pool)
            if (ref.empty()) return std::string(name) + " holds an unnamed template";
    }
    return {};
}

// Also used by GenerateMapResourcesStep::CheckValues, which puts the group title in front of the
// message.
std::string CheckGenerator(const ResourceGenerator& generator) {
    if (auto bad = OutsideRange("TotalGenerateAmount", generator.TotalGenerateAmount, 0, kMaxGenerateAmount);
        !bad.empty())
        return "generator '" + generator.title + "': " + bad;
    // The lower bound is -1 because Generate reads that value as no limit on repeats.
    if (auto bad =
            OutsideRange("MaxRepetition", generator.AdvancedOptions.MaxRepetition, -1, kMaxGenerateAmount);
        !bad.empty())
        return "generator '" + generator.title + "': " + bad;
    // Either source is enough, since Generate merges both into one candidate list.
    if (generator.ResourceTemplates.empty() && generator.ResourcePool.empty())
        return "generator '" + generator.title + "' names no resource template";
    for (const loom::TemplateRef& ref : generator.ResourceTemplates)
        if (ref.empty()) return "generator '" + generator.title + "' holds an unnamed template";
    return {};
}

std::string GenerateMapResourcesStep::CheckValues() const {
    if (PreGenResourceGroups.size() > kMaxResourceGroups)
        return "it has " + std::to_string(PreGenResourceGroups.size()) + " groups, more than " +
               std::to_string(kMaxResourceGroups);
    for (const PreGenResourceGroup& group : PreGenResourceGroups) {
        // Tests only that a placer is named; ExecuteAsync still handles one that gives no object.
        if (group.ResourcePlacerSO.empty()) return "group '" + group.title + "' names no resource placer";
        if (group.PreGenResources.empty() || group.PreGenResources.size() > kMaxGeneratorsPerGroup)
            return "group '" + group.title + "' has " + std::to_string(group.PreGenResources.size()) +
                   " generators, not 1 to " + std::to_string(kMaxGeneratorsPerGroup);
        for (const auto& generator : group.PreGenResources) {
            // Must precede the next check, which dereferences the generator.
            if (!generator) return "group '" + group.title + "' holds an empty generator";
            if (std::string bad = CheckGenerator(*generator); !bad.empty())
                return "group '" + group.title + "', " + bad;
        }
    }
    return {};
}

}  // namespace Quillmoor::Maps
