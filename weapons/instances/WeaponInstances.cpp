/*
 * Spawns a networked object for each weapon change and moves that weapon's buffs onto and off the
 * agent. The service numbers and spawns the object, and a callback run before the spawn hands it
 * the owner and the id. The helper works from two lists: the buff ids the weapon carries, which
 * stay through unequipping, and the guids of the instances those ids have on the owner at the
 * moment. Equipping fills the second list from the first and unequipping empties it, so an unequip
 * belongs between two equips or the buffs are granted twice.
 */
#include "weapons/instances/WeaponInstances.h"

#include "agents/Agent.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/AgentDataManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"

namespace Quillmoor::Weapons::Service {

// Helper

void WeaponInstanceHelper::OnBeforeSpawned(Agents::Agent* agent, uint16_t instanceID) {
    // Filled before the early return below, because InstanceID() reads the number from here on a
    // predicted spawn and Owner() falls back on the agent.
    _predicted_instanceID = instanceID;
    _predicted_agent = agent;
    if (object() && object()->isPredictedSpawn()) return;
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_instanceID = instanceID;
    _network_weaponBuffIDs.Clear();
    if (auto* granted = Granted()) granted->_network_grantedInstanceGuids.Clear();
}

void WeaponInstanceHelper::Spawned() {
    Agents::Agent* owner = Owner();
    gameObject()->SetName(loom::Format("WeaponInstanceHelper[Owner:{0}][InstanceID:{1}]",
                                       owner ? owner->gameObject()->name() : std::string("None"),
                                       static_cast<int>(_network_instanceID.Get())));
}

uint16_t WeaponInstanceHelper::InstanceID() const {
    if (object() && object()->isPredictedSpawn()) return _predicted_instanceID;
    return _network_instanceID;
}

// The networked reference wins; the predicted handle answers when there is no runner or the
// reference finds no behaviour. The result may be null, which the callers test.
Agents::Agent* WeaponInstanceHelper::Owner() const {
    Agents::Agent* agent = nullptr;
    if (runner() && runner()->TryFindBehaviour(_network_agent.Get(), agent)) return agent;
    return _predicted_agent.Get();
}

CharacterBuffController* WeaponInstanceHelper::_network_buffController() const {
    Agents::Agent* owner = Owner();
    return owner ? owner->GetComponent<CharacterBuffController>() : nullptr;
}

AgentWeaponController* WeaponInstanceHelper::_network_weaponController() const {
    Agents::Agent* owner = Owner();
    return owner ? owner->GetComponent<AgentWeaponController>() : nullptr;
}

WeaponInstanceGrantedBuffs* WeaponInstanceHelper::Granted() const {
    return GetComponent<WeaponInstanceGrantedBuffs>();
}

// With no owner or no controller the weapon counts as inactive, so a new buff is then listed
// without being added to anyone.
bool WeaponInstanceHelper::Network_IsCurrentlyTheActiveWeapon() const {
    AgentWeaponController* controller = _network_weaponController();
    return controller && controller->Network_ActiveWeaponInstanceID() == InstanceID();
}

void WeaponInstanceHelper::AddToOwner(uint8_t buffID) {
    CharacterBuffController* buffs = _network_buffController();
    AgentDataManager* manager = AgentDataManager::Instance();
    if (!buffs || !manager) return;
    loom::Guid instance;
    if (!buffs->Network_TryAddBuff(manager->GetBuffDataByID(buffID), BuffRuntimeData::BASE_LEVEL, instance))
        return;
    WeaponInstanceGrantedBuffs* granted = Granted();
    if (!granted ||
        granted->_network_grantedInstanceGuids.Count() >= WeaponInstanceGrantedBuffs::MAX_GRANTED) {
        // An instance the weapon could not take back would outlive it.
        buffs->Network_TryRemoveBuffInstance(instance);
        return;
    }
    granted->_network_grantedInstanceGuids.Add(instance);
}

void WeaponInstanceHelper::Network_TryAddNewWeaponBuff(uint8_t buffID) {
    // Tested before the owner is touched, so a refused id changes nothing. The same id may be
    // listed twice; each entry then makes its own grant attempt and fills one of the 16 places.
    if (_network_weaponBuffIDs.Count() >= MAX_WEAPON_BUFFS) {
        loom::Log::Error(loom::Format(
            "WeaponInstanceHelper: instance {0} already holds {1} weapon buffs! Buff {2} is not granted.",
            static_cast<int>(InstanceID()), MAX_WEAPON_BUFFS, static_cast<int>(buffID)));
        return;
    }
    if (Network_IsCurrentlyTheActiveWeapon()) AddToOwner(buffID);
    _network_weaponBuffIDs.Add(buffID);
}

void WeaponInstanceHelper::Network_TryRemoveAndClearAllWeaponBuffs() {
    // Taking the instances off the owner works from the guids, not from the ids; clearing the ids
    // alone would leave the buffs on the agent.
    if (Network_IsCurrentlyTheActiveWeapon()) Network_OnUnequipAsActiveWeapon();
    _network_weaponBuffIDs.Clear();
}

void WeaponInstanceHelper::Network_OnEquipAsActiveWeapon() {
    for (uint8_t id : _network_weaponBuffIDs.ToVector()) AddToOwner(id);
}

// A second call in a row finds no guids and removes nothing. When the owner has no buff controller
// the removals are skipped, yet the list is still emptied for the next equip.
void WeaponInstanceHelper::Network_OnUnequipAsActiveWeapon() {
    WeaponInstanceGrantedBuffs* granted = Granted();
    if (!granted) return;
    CharacterBuffController* buffs = _network_buffController();
    for (const loom::Guid& instance : granted->_network_grantedInstanceGuids.ToVector())
        if (buffs) buffs->Network_TryRemoveBuffInstance(instance);
    granted->_network_grantedInstanceGuids.Clear();
}

// Service

void WeaponInstanceService::OnBeforeSpawned(Agents::Agent* agent) {
    _local_agent = agent;
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_primaryWeaponCurrentInstance = HelperRef{};
    _network_primaryWeaponPreviousInstance = HelperRef{};
    _network_secondaryWeaponCurrentInstance = HelperRef{};
    _network_secondaryWeaponPreviousInstance = HelperRef{};
    _network_accumulatedInstanceCount = 0;
}

// Null for an empty reference, without a runner, or when the runner does not find the object, so
// callers need one test for all three.
WeaponInstanceHelper* WeaponInstanceService::Resolve(const HelperRef& ref) const {
    WeaponInstanceHelper* helper = nullptr;
    if (!ref.IsValid() || !runner()) return nullptr;
    return runner()->TryFindBehaviour(ref, helper) ? helper : nullptr;
}

uint16_t WeaponInstanceService::Network_SpawnPrimaryWeaponInstance() {
    return Network_SpawnInstanceOfSlot(_network_primaryWeaponCurrentInstance,
                                       _network_primaryWeaponPreviousInstance);
}

uint16_t WeaponInstanceService::Network_SpawnSecondaryWeaponInstance() {
    return Network_SpawnInstanceOfSlot(_network_secondaryWeaponCurrentInstance,
                                       _network_secondaryWeaponPreviousInstance);
}

// Rotates one slot: after spawning 1, 2 and 3 for it, instance 1 is despawned, 2 is the previous
// and 3 the current one. If the spawn fails, the current reference is built from null and the
// returned counter still equals the number that was tried.
uint16_t WeaponInstanceService::Network_SpawnInstanceOfSlot(loom::net::Networked<HelperRef>& current,
                                                            loom::net::Networked<HelperRef>& previous) {
    if (WeaponInstanceHelper* old = Resolve(previous.Get())) {
        // Still active (its slot changed twice without a set-active): its
        // buffs leave with it rather than stay on the agent for good.
        if (old->Network_IsCurrentlyTheActiveWeapon()) old->Network_OnUnequipAsActiveWeapon();
        if (runner() && old->object() && old->object()->HasStateAuthority()) runner()->Despawn(old->object());
    }
    previous = current.Get();
    WeaponInstanceHelper* fresh = Network_SpawnWeaponInstance();
    current = HelperRef(fresh);
    return fresh ? fresh->InstanceID() : _network_accumulatedInstanceCount.Get();
}

WeaponInstanceHelper* WeaponInstanceService::Network_SpawnWeaponInstance() {
    // Both slots share this counter, so primary, secondary, primary gives 1, 2, 3. It is stored
    // before the runner is looked at; a failed spawn therefore uses up its number.
    const uint16_t id = static_cast<uint16_t>(_network_accumulatedInstanceCount.Get() + 1);
    _network_accumulatedInstanceCount = id;
    loom::net::NetworkRunner* r = runner();
    if (!r) return nullptr;
    Agents::Agent* owner = nullptr;
    if (!r->TryFindBehaviour(_network_agent.Get(), owner)) owner = _local_agent.Get();
    // Made from simulation values alone, so a peer that predicts the same spawn in the same tick
    // arrives at the same key. The casts keep the low 8 bits: tick 300 becomes 44 and id 258
    // becomes 2.
    const loom::net::NetworkObjectPredictionKey key(static_cast<uint8_t>(r->tick()),
                                                    static_cast<uint8_t>(inputAuthority().playerId()),
                                                    static_cast<uint8_t>(id), 0);
    loom::Handle<Agents::Agent> ownerHandle(owner);
    loom::net::NetworkObject* spawned = r->Spawn(
        _helperPrefab, {}, loom::Quaternion::identity(), inputAuthority(),
        [ownerHandle, id](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
            if (auto* helper = object.GetComponent<WeaponInstanceHelper>())
                helper->OnBeforeSpawned(ownerHandle.Get(), id);
        },
        key);
    return spawned ? spawned->GetComponent<WeaponInstanceHelper>() : nullptr;
}

bool WeaponInstanceService::Network_TryGetWeaponInstance(uint16_t instanceID,
                                                         WeaponInstanceHelper*& helper) const {
    for (const HelperRef& ref :
         {_network_primaryWeaponCurrentInstance.Get(), _network_primaryWeaponPreviousInstance.Get(),
          _network_secondaryWeaponCurrentInstance.Get(), _network_secondaryWeaponPreviousInstance.Get()}) {
        WeaponInstanceHelper* candidate = Resolve(ref);
        if (candidate && candidate->InstanceID() == instanceID) {
            helper = candidate;
            return true;
        }
    }
    loom::Log::Error(loom::Format("WeaponInstanceService: unable to find instance of ID {0}!",
                                  static_cast<int>(instanceID)));
    helper = nullptr;
    return false;
}

void RegisterWeaponInstanceTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has("WeaponInstanceHelper")) return;
    registry.Register("WeaponInstanceHelper", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<WeaponInstanceHelper>();
        // AddToOwner looks for this component on the same object; without it each buff would be
        // taken off again right after being granted.
        root.AddComponent<WeaponInstanceGrantedBuffs>();
    });
}

}  // namespace Quillmoor::Weapons::Service
