#pragma once
// A held weapon as networked state: the gear (a 4-word slot) and the id of
// the weapon instance that carries its per-instance buffs, 5 words. Plain
// values: copying copies every word, the empty value is all zero.

#include <cstdint>
#include <memory>

#include "agents/records/NetworkGear.h"

namespace Quillmoor::Core::Weapons {

class WeaponProperties;

struct NetworkGearInstance {
    NetworkGear _networkGear;
    // Weapon instance id in the low 16 bits; 0 is no instance.
    uint32_t _instanceID = 0;

    // NetworkGear::Create's check (and log) of an empty id applies.
    static NetworkGearInstance Create(uint16_t baseWeaponID, uint8_t level, uint16_t instanceID);
    static NetworkGearInstance Empty() { return NetworkGearInstance{}; }

    const NetworkGear& Gear() const { return _networkGear; }
    bool IsEmpty() const { return _networkGear.IsEmpty(); }
    // Those of the gear, with its logs on an empty gear.
    uint16_t BaseWeaponID() const { return _networkGear.BaseWeaponID(); }
    uint8_t Level() const { return _networkGear.Level(); }
    uint16_t InstanceID() const { return static_cast<uint16_t>(_instanceID); }

    bool operator==(const NetworkGearInstance& o) const {
        return _networkGear == o._networkGear && InstanceID() == o.InstanceID();
    }
};
static_assert(sizeof(NetworkGearInstance) == 20, "a gear instance is 5 words on the wire");

// The run-time description of a gear's weapon, generated anew from its
// definition at every call (AgentDataManager's look-up, with its fallbacks;
// none only when no definition at all can be found).
std::shared_ptr<WeaponProperties> GetWeaponProperties(const NetworkGear& gear);
std::shared_ptr<WeaponProperties> GetWeaponProperties(const NetworkGearInstance& gear);

}  // namespace Quillmoor::Core::Weapons
