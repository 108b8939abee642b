#pragma once
// A particle manager that only records where screens place their effects.

#include <vector>

#include "core/boot/ParticleManager.h"

namespace Quillmoor::testing {

class RecordingParticles : public IParticleManager {
public:
    struct Placed {
        ParticleID id;
        loom::ui::UIGraph* holder;
        float scale;
    };
    void CreateHolderPool() override {}
    void PlayParticleFromPool(ParticleID, loom::ui::UIComponent*, loom::Vector3, float) override {}
    void CreateParticle(ParticleID id, loom::ui::UIGraph* holder, float scale) override {
        placed.push_back({id, holder, scale});
    }
    std::vector<Placed> placed;
};

}  // namespace Quillmoor::testing
