#pragma once
// The weapon toggles as effects reach them: an effect adds its own source id
// to one of the agent's switchable things and removes it again when it ends.
// The weapons layer implements this on its toggle service, which sits on the
// agent's object, so this layer never links the weapons.

#include <cstdint>

namespace Quillmoor {

enum class EWeaponToggleTarget : int32_t {
    AllWeaponsDisable = 0,
    PrimaryWeaponDisable = 1,
    ActiveWeaponEnable = 2,
    ActiveWeaponDisable = 3,
    CollectionGunDisable = 4,
};

class IWeaponToggles {
public:
    virtual ~IWeaponToggles() = default;
    // Adds the id unless present; a fifth distinct id is refused with an error.
    virtual void Network_AddToggleSource(EWeaponToggleTarget target, uint8_t source) = 0;
    virtual void Network_RemoveToggleSource(EWeaponToggleTarget target, uint8_t source) = 0;
    virtual bool Network_IsActiveWeaponEnabled() const = 0;
    virtual bool Network_IsCollectionGunEnabled() const = 0;
};

}  // namespace Quillmoor
