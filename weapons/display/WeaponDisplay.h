#pragma once
// The display framework of a weapon's displayed model: the model's parts are
// told once when the model is made and then every rendered frame, with the
// agent's look and attack state. State only; drawing is a later layer.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Core::Weapons::Display {

// Rewritten each rendered frame by the agent's weapon display.
struct WeaponDisplayContext {
    loom::Vector3 LookDirection_Normalized;
    // A running skill asks the weapon to point up.
    bool IsLookUpInSkillDuration = false;
    bool IsInComboAttackDuration = false;
    bool IsInChargeAttackDuration = false;
    bool IsInSkillDuration = false;
};

class IWeaponDisplayComponent {
public:
    virtual ~IWeaponDisplayComponent() = default;
    virtual void Initialize(const WeaponDisplayContext& context) = 0;
    virtual void OnRender(const WeaponDisplayContext& context) = 0;
};

// On the root of a displayed weapon model.
class WeaponDisplay : public loom::Component {
public:
    LOOM_COMPONENT(WeaponDisplay)

    // Collects the parts on this object and its active children, in
    // hierarchy order, and initializes each.
    void Initialize(const WeaponDisplayContext& context);
    // Renders each part when rendering is enabled; nothing before Initialize.
    void OnRender(const WeaponDisplayContext& context);

    static void Reflect(loom::Fields<WeaponDisplay>& f) {
        f.Add("_isRenderEnabled", &WeaponDisplay::_isRenderEnabled);
    }

    bool _isRenderEnabled = true;

private:
    std::vector<IWeaponDisplayComponent*> _weaponDisplayComponents;
};

}  // namespace Quillmoor::Core::Weapons::Display
