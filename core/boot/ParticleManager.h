#pragma once
// What the boot uses of the user-interface particle manager: a pool of effect
// holders and one effect played from it. The presentation subsystem owns the
// manager and implements this; the executable hands it to the boot object.

#include <cstdint>

#include "platform/engine/Vector3.h"

namespace loom::ui {
class UIComponent;
}

namespace Quillmoor {

class IParticleManager {
public:
    enum class ParticleID : int32_t { TouchScreenEffect = 5 };

    virtual ~IParticleManager() = default;
    virtual void CreateHolderPool() = 0;
    // Plays `particleID` under `parent` at `position` (stage units), scaled by `customScale`.
    virtual void PlayParticleFromPool(ParticleID particleID, loom::ui::UIComponent* parent, loom::Vector3 position,
                                      float customScale) = 0;
};

}  // namespace Quillmoor
