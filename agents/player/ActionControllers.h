#pragma once
// What the player's action behaviours ask of the weapon, skill and
// inventory code: the trigger and switch of the weapons, the press and
// release of skills, and this device's fruit use. The weapons, skills and
// inventory layers implement them; the agent's scene set-up hands them to
// the behaviours.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {
class ItemDataSO;
}

namespace Quillmoor::Agents {

class IWeaponTriggerController {
public:
    virtual ~IWeaponTriggerController() = default;
    virtual void Network_OnPrimaryFirePressed() = 0;
    virtual void Network_OnPrimaryFireHeld() = 0;
    virtual void Network_OnPrimaryFireReleased() = 0;
    virtual void Network_OnShootDisabled() = 0;
    // The primary weapon's 16-bit id; none without one.
    virtual std::optional<uint16_t> Network_PrimaryWeaponID() const = 0;
    // The active weapon's trigger is winding up.
    virtual bool IsInWindupState() const = 0;
    virtual void Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() = 0;
};

class ISkillInputController {
public:
    virtual ~ISkillInputController() = default;
    virtual bool Network_IsAnySkillActive() const = 0;
    virtual bool Network_HasSkill(ESkillType type) const = 0;
    virtual void Network_TryPressSkill(ESkillType type) = 0;
    virtual void Network_TryReleaseSkill(ESkillType type) = 0;
};

// This device's inventory as the use-item behaviour reads it.
class IFruitInventory {
public:
    // A timed use starting (true, with its duration in seconds) or being
    // cancelled (false).
    using UsingItemCallback = std::function<void(bool isUsing, const ItemDataSO* item, float useDuration)>;
    virtual ~IFruitInventory() = default;
    // False when nothing usable is selected. An item used at once answers
    // true and never calls back.
    virtual bool Local_TryUseSelectedFruit(bool isUsing, UsingItemCallback callback) = 0;
    // The amount of the first fruit stack; none without any fruit stack.
    virtual std::optional<int32_t> FirstFruitStackAmount() const = 0;
};

}  // namespace Quillmoor::Agents
