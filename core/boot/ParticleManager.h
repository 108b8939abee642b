#pragma once
// What the boot and the screens use of the user-interface particle manager: a
// pool of effect holders, one effect played from it, and effects placed in a
// screen's holder. The presentation subsystem owns the manager and implements
// this; the executable hands it to the boot object.

#include <cstdint>

#include "platform/engine/Vector3.h"

namespace loom::ui {
class UIComponent;
class UIGraph;
}  // namespace loom::ui

namespace Quillmoor {

class IParticleManager {
public:
    enum class ParticleID : int32_t {
        Logo = 0,
        Hint = 1,
        Hint_Slow = 2,
        DrawButton = 3,
        DrawButtonStars = 4,
        TouchScreenEffect = 5,
        HomeSpaceLoadingLightAura = 6,
        GachaSSR = 7,
        RewardAuraEffect = 8,
        ShopBG = 9,
        UpgradeEffect_Front = 10,
        UpgradeEffect_Back = 11,
        COUNT = 12
    };

    virtual ~IParticleManager() = default;
    virtual void CreateHolderPool() = 0;
    // Plays `particleID` under `parent` at `position` (stage units), scaled by `customScale`.
    virtual void PlayParticleFromPool(ParticleID particleID, loom::ui::UIComponent* parent,
                                      loom::Vector3 position, float customScale) = 0;
    // Places `particleID` in `holder`, scaled by `customScale` on all three axes.
    virtual void CreateParticle(ParticleID particleID, loom::ui::UIGraph* holder, float customScale) = 0;
};

}  // namespace Quillmoor
