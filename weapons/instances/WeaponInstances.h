#pragma once
// One networked object per weapon an agent has been given, carrying that
// weapon's own buffs: they sit on the agent exactly while the weapon is the
// active one. The service numbers an agent's instances from 1, keeps the
// current and the previous instance of the primary and the secondary slot
// (the previous one lives one change longer so its buffs can still be taken
// off) and finds an instance by its number.
//
// Simulation code: the state authority and the input authority's prediction
// (where a new instance is first a predicted spawn matched by its key).

#include <cstdint>
#include <string>

#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor {
class CharacterBuffController;
}
namespace Quillmoor::Agents {
class Agent;
}
namespace Quillmoor::Weapons {
class AgentWeaponController;
}

namespace Quillmoor::Weapons::Service {

// The buff instances the weapon's equip added to the owner, so unequipping
// takes back exactly those, never another source's instance of the same
// buff. It rides on the instance's object beside the helper.
class WeaponInstanceGrantedBuffs final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponInstanceGrantedBuffs)
    static constexpr int MAX_GRANTED = 16;
    loom::net::NetworkLinkedList<loom::Guid, MAX_GRANTED> _network_grantedInstanceGuids{
        this, "_network_grantedInstanceGuids"};
};

class WeaponInstanceHelper final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponInstanceHelper)
    static constexpr int MAX_WEAPON_BUFFS = 16;
    static constexpr bool DEBUG = false;

    // Before the spawn, with the owner and the new id.
    void OnBeforeSpawned(Agents::Agent* agent, uint16_t instanceID);

    // The predicted id while this peer only predicts the object.
    uint16_t InstanceID() const;
    std::vector<uint8_t> WeaponBuffIDs() const { return _network_weaponBuffIDs.ToVector(); }

    // Listed in any case (a buff the owner refuses now is offered again at
    // the next equip); added to the owner at once while this weapon is active.
    // A full list refuses the grant, so the owner never carries a buff the
    // weapon cannot take back.
    void Network_TryAddNewWeaponBuff(uint8_t buffID);
    void Network_TryRemoveAndClearAllWeaponBuffs();
    void Network_OnEquipAsActiveWeapon();
    void Network_OnUnequipAsActiveWeapon();
    bool Network_IsCurrentlyTheActiveWeapon() const;

protected:
    void Spawned() override;

private:
    Agents::Agent* Owner() const;
    CharacterBuffController* _network_buffController() const;
    AgentWeaponController* _network_weaponController() const;
    WeaponInstanceGrantedBuffs* Granted() const;
    // One buff onto the owner; its instance noted when the owner takes it.
    void AddToOwner(uint8_t buffID);

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<uint16_t> _network_instanceID{this, "_network_instanceID"};
    loom::net::NetworkLinkedList<uint8_t, MAX_WEAPON_BUFFS> _network_weaponBuffIDs{this,
                                                                                   "_network_weaponBuffIDs"};
    uint16_t _predicted_instanceID = 0;
    // The owner of a predicted object, whose words are not yet its own.
    loom::Handle<Agents::Agent> _predicted_agent;
};

class WeaponInstanceService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponInstanceService)

    // Configuration: the template spawned for each instance.
    std::string _helperPrefab = "WeaponInstanceHelper";

    void OnBeforeSpawned(Agents::Agent* agent);
    uint16_t Network_SpawnPrimaryWeaponInstance();
    uint16_t Network_SpawnSecondaryWeaponInstance();
    // False (after an error line) when no kept instance has the id; 0 never matches.
    bool Network_TryGetWeaponInstance(uint16_t instanceID, WeaponInstanceHelper*& helper) const;
    uint16_t AccumulatedInstanceCount() const { return _network_accumulatedInstanceCount; }

private:
    using HelperRef = loom::net::NetworkBehaviourRef<WeaponInstanceHelper>;
    uint16_t Network_SpawnInstanceOfSlot(loom::net::Networked<HelperRef>& current,
                                         loom::net::Networked<HelperRef>& previous);
    WeaponInstanceHelper* Network_SpawnWeaponInstance();
    WeaponInstanceHelper* Resolve(const HelperRef& ref) const;

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<HelperRef> _network_primaryWeaponCurrentInstance{
        this, "_network_primaryWeaponCurrentInstance"};
    loom::net::Networked<HelperRef> _network_primaryWeaponPreviousInstance{
        this, "_network_primaryWeaponPreviousInstance"};
    loom::net::Networked<HelperRef> _network_secondaryWeaponCurrentInstance{
        this, "_network_secondaryWeaponCurrentInstance"};
    loom::net::Networked<HelperRef> _network_secondaryWeaponPreviousInstance{
        this, "_network_secondaryWeaponPreviousInstance"};
    loom::net::Networked<uint16_t> _network_accumulatedInstanceCount{this,
                                                                     "_network_accumulatedInstanceCount"};
    loom::Handle<Agents::Agent> _local_agent;
};

// The instance template, registered once.
void RegisterWeaponInstanceTemplate();

}  // namespace Quillmoor::Weapons::Service
