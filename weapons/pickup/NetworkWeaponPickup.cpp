#include "weapons/pickup/NetworkWeaponPickup.h"

#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Weapons {

NetworkWeaponPickup::NetworkWeaponPickup() {
    _network_equipCount.OnChanged([this](int32_t, int32_t now) {
        Logger::Log(loom::Format("NetworkWeaponPickup: equip count of {0} is now {1}", gameObject()->name(), now));
    });
}

std::vector<loom::Handle<loom::net::NetworkObject>>& NetworkWeaponPickup::Server_AllInstances() {
    static std::vector<loom::Handle<loom::net::NetworkObject>> all;
    return all;
}

void NetworkWeaponPickup::Spawned() {
    if (runner() && runner()->isServer()) Server_AllInstances().emplace_back(object());
    const uint16_t id = _network_weaponID;
    const Weapons::BaseWeaponSO* weapon = id != 0 ? Weapons::BaseWeaponSO::Find(id) : nullptr;
    if (weapon && gameObject()) gameObject()->SetName(gameObject()->name() + "_" + weapon->weaponName);
}

void NetworkWeaponPickup::FixedUpdateNetwork() {
    if (!runner()) return;
    GearSkillUtilities::Network_SimpleBoxRaycast(*runner(), inputAuthority(), transform()->position(), *this,
                                                 [this](Core::Projectiles::HitboxCallbacks& hit) { Network_TryEquipWeapon(hit); });
}

void NetworkWeaponPickup::Network_TryEquipWeapon(Core::Projectiles::HitboxCallbacks& hitboxCallbacks) {
    auto* player = hitboxCallbacks.GetComponentInParent<Agents::PlayerAgent>();
    auto* weapons = player ? dynamic_cast<AgentWeaponController*>(player->WeaponController()) : nullptr;
    if (!weapons) return;
    // Compared with what the player would actually be given: an empty id
    // gives the fallback weapon, and a player standing on the pickup is
    // equipped once, not every tick.
    const uint16_t id = _network_weaponID;
    const uint16_t given = id == 0 ? AgentWeaponController::FALLBACK_PRIMARY_WEAPON_ID : id;
    if (weapons->Network_PrimaryWeapon().BaseWeaponID() == given) return;
    Logger::Log(loom::Format("NetworkWeaponPickup: Giving weapon {0} to player {1}!", id, player->gameObject()->name()));
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(id, weapons->Network_PrimaryWeaponLevel());
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    _network_equipCount = _network_equipCount + 1;
    if (!HasStateAuthority()) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(NetworkWeaponPickupEquippedServerEvent{});
    Server_OnEquipWeapon();
}

void NetworkWeaponPickup::Server_DespawnAll(loom::net::NetworkRunner& runner) {
    if (!runner.isServer() || !runner.isForward()) return;
    Logger::Log("NetworkWeaponPickup.DespawnAll");
    for (auto& handle : Server_AllInstances()) {
        loom::net::NetworkObject* object = handle.Get();
        if (!object || object->runner() != &runner) continue;
        Logger::Log("NetworkWeaponPickup.DespawnAll: despawning " + object->gameObject()->name());
        runner.Despawn(object);
    }
    Server_AllInstances().clear();
}

void NetworkWeaponPickup::Despawned(loom::net::NetworkRunner&, bool) { Server_OnEquipWeapon.DisconnectAll(); }

void RegisterWeaponPickupTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(NetworkWeaponPickup::TEMPLATE_NAME)) return;
    registry.Register(NetworkWeaponPickup::TEMPLATE_NAME, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<NetworkWeaponPickup>();
    });
}

}  // namespace Quillmoor::Weapons
