#pragma once
// The weighted draw of one resource generator: which templates of its pool
// the placement gets, in the order drawn. Every peer draws the same from the
// shared RNG, one number a round, so the lists (and the placements after
// them) agree.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maps/resources/IPlaceable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Maps {

struct PreGenResourceGroupAdvancedOptions {
    // How often one candidate may be drawn; −1 without limit.
    int32_t MaxRepetition = -1;
    static void Reflect(loom::Fields<PreGenResourceGroupAdvancedOptions>& f) {
        f.Add("MaxRepetition", &PreGenResourceGroupAdvancedOptions::MaxRepetition);
    }
};

// The resource scaling of the session's difficulty (1 without a scaling).
float MapResourceScalingFactor();

class ResourceGenerator {
public:
    // Rounds beyond the amount that may draw nothing before the draw gives up.
    static constexpr int32_t SpareRounds = 20;

    std::string title;
    int32_t TotalGenerateAmount = 0;
    PreGenResourceGroupAdvancedOptions AdvancedOptions;
    // Template objects; an entry without a placeable is left out.
    std::vector<loom::Handle<loom::GameObject>> ResourcePool;
    // Templates named in content, drawn after the pool's objects: each is
    // built once, inactive, the first time the generator draws (again when
    // its scene has gone). Their template assets are loaded by then (the
    // common content every round starts with).
    std::vector<loom::TemplateRef> ResourceTemplates;

    ResourceGenerator() = default;
    // A copy shares the settings and builds its own template objects.
    ResourceGenerator(const ResourceGenerator& other);
    ResourceGenerator& operator=(const ResourceGenerator& other);
    virtual ~ResourceGenerator();

    static void Reflect(loom::Fields<ResourceGenerator>& f);

    // The amount times the resource scaling in single precision, rounded to
    // the nearest integer with halves to even.
    int32_t ScaledTotalGenerateAmount() const;
    virtual std::vector<IPlaceable*> Generate();

    // The first index whose running sum reaches `targetWeight`; 0 when none.
    static int32_t GetTargetIndex(int32_t targetWeight, const std::vector<int32_t>& weightList);

    const std::vector<int32_t>& AccumulatedWeights() const { return _accumulatedWeightList; }
    int32_t AccumulatedWeight() const { return _accumulatedWeight; }

private:
    void Accumulate(const std::vector<IPlaceable*>& candidates);
    // The objects of `ResourceTemplates`, built under an inactive holder.
    const std::vector<loom::Handle<loom::GameObject>>& TemplateObjects();

    std::vector<int32_t> _accumulatedWeightList;
    int32_t _accumulatedWeight = 0;
    // Stand-ins of character templates of the last draw.
    std::vector<std::unique_ptr<IPlaceable>> _keep;
    loom::Handle<loom::GameObject> _templateHolder;
    std::vector<loom::Handle<loom::GameObject>> _templateObjects;
};

}  // namespace Quillmoor::Maps
