/*
 * Puts a weapon into the world that a player takes by touching it. Spawning lists the object on
 * the server and shows one of two icons; each network tick then casts a box, and a hit on a player
 * leads to the equip step. The equip changes the player's weapon and the count wherever the tick
 * runs, but the hub event and the server signal are raised only with state authority. The template
 * registered at the end builds the object with the two renderers that spawning expects.
 */
#include "weapons/pickup/NetworkWeaponPickup.h"

#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/Texture.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Weapons {

NetworkWeaponPickup::NetworkWeaponPickup() {
    _network_equipCount.OnChanged([this](int32_t, int32_t now) {
        Logger::Log(
            loom::Format("NetworkWeaponPickup: equip count of {0} is now {1}", gameObject()->name(), now));
    });
}

// Created on first use and shared by the whole process, so entries can belong to different runners
// and a reader has to compare the runner.
std::vector<loom::Handle<loom::net::NetworkObject>>& NetworkWeaponPickup::Server_AllInstances() {
    static std::vector<loom::Handle<loom::net::NetworkObject>> all;
    return all;
}

void NetworkWeaponPickup::Spawned() {
    if (runner() && runner()->isServer()) Server_AllInstances().emplace_back(object());
    // Both icons are hidden first, so the early returns below, such as for id 0 or an unknown
    // weapon, leave none showing.
    for (auto* renderer : {_verticalWeaponSpriteRenderer.Get(), _horizontalWeaponSpriteRenderer.Get()})
        if (renderer) renderer->SetEnabled(false);
    const uint16_t id = _network_weaponID;
    // Id 0 is not looked up and shows no icon, although the equip step still gives the fallback
    // weapon for it.
    const Weapons::BaseWeaponSO* weapon = id != 0 ? Weapons::BaseWeaponSO::Find(id) : nullptr;
    if (!weapon) return;
    if (gameObject()) gameObject()->SetName(gameObject()->name() + "_" + weapon->weaponName);
    const auto* display = weapon->DefaultDisplayAssetSO();
    if (!display) return;
    Local_ShowIcon(weapon->WeaponType(), display->GetWeaponDisplayAsset().Icon);
}

void NetworkWeaponPickup::Local_ShowIcon(Core::Weapons::EWeaponType weaponType, const std::string& icon) {
    loom::render::SpriteRenderer* shown =
        Core::Weapons::Display::WeaponDisplayAsset::IsIconUpright(weaponType)
            ? _verticalWeaponSpriteRenderer.Get()
            : _horizontalWeaponSpriteRenderer.Get();
    if (!shown) return;
    // The iconSprite hook supplies the picture if one is set; otherwise a sprite is made from a 1
    // by 1 texture carrying the icon's name.
    shown->SetSprite(iconSprite ? iconSprite(icon)
                                : loom::render::Sprite::Create(loom::render::Texture2D::Create(icon, 1, 1),
                                                               {0, 0, 1, 1}, {0.5f, 0.5f}, 100.0f, icon));
    shown->SetEnabled(true);
}

void NetworkWeaponPickup::FixedUpdateNetwork() {
    if (!runner()) return;
    GearSkillUtilities::Network_SimpleBoxRaycast(
        *runner(), inputAuthority(), transform()->position(), *this,
        [this](Core::Projectiles::HitboxCallbacks& hit) { Network_TryEquipWeapon(hit); });
}

void NetworkWeaponPickup::Network_TryEquipWeapon(Core::Projectiles::HitboxCallbacks& hitboxCallbacks) {
    // The hitbox may sit on a child of the player, so the agent is searched for upwards from it.
    auto* player = hitboxCallbacks.GetComponentInParent<Agents::PlayerAgent>();
    // The cast gives null for a controller of another type, and such a player is left alone.
    auto* weapons = player ? dynamic_cast<AgentWeaponController*>(player->WeaponController()) : nullptr;
    if (!weapons) return;
    // Compared with what the player would actually be given: an empty id
    // gives the fallback weapon, and a player standing on the pickup is
    // equipped once, not every tick.
    const uint16_t id = _network_weaponID;
    const uint16_t given = id == 0 ? AgentWeaponController::FALLBACK_PRIMARY_WEAPON_ID : id;
    if (weapons->Network_PrimaryWeapon().BaseWeaponID() == given) return;
    Logger::Log(loom::Format("NetworkWeaponPickup: Giving weapon {0} to player {1}!", id,
                             player->gameObject()->name()));
    // Passes the raw id, 0 included, and keeps the level of the weapon being replaced.
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(id, weapons->Network_PrimaryWeaponLevel());
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    _network_equipCount = _network_equipCount + 1;
    // Everything above also runs without state authority; what follows must not, or listeners
    // would be told of equips that this peer does not decide.
    if (!HasStateAuthority()) return;
    // A missing hub skips only the published event; the signal below is still raised.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(NetworkWeaponPickupEquippedServerEvent{});
    Server_OnEquipWeapon();
}

void NetworkWeaponPickup::Server_DespawnAll(loom::net::NetworkRunner& runner) {
    // Does nothing on clients or in ticks that are not forward.
    if (!runner.isServer() || !runner.isForward()) return;
    Logger::Log("NetworkWeaponPickup.DespawnAll");
    for (auto& handle : Server_AllInstances()) {
        loom::net::NetworkObject* object = handle.Get();
        // Skips handles whose object is already gone and objects that belong to another runner in
        // the same process.
        if (!object || object->runner() != &runner) continue;
        Logger::Log("NetworkWeaponPickup.DespawnAll: despawning " + object->gameObject()->name());
        runner.Despawn(object);
    }
    Server_AllInstances().clear();
}

void NetworkWeaponPickup::Despawned(loom::net::NetworkRunner&, bool) {
    // Handlers last for one spawn, so a subscriber has to connect again for the next one.
    Server_OnEquipWeapon.DisconnectAll();
}

void RegisterWeaponPickupTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Makes repeated calls harmless: the first registration stays in place.
    if (registry.Has(NetworkWeaponPickup::TEMPLATE_NAME)) return;
    registry.Register(NetworkWeaponPickup::TEMPLATE_NAME, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* pickup = root.AddComponent<NetworkWeaponPickup>();
        auto* vertical =
            loom::GameObject::Create("VerticalIcon", &root)->AddComponent<loom::render::SpriteRenderer>();
        auto* horizontal =
            loom::GameObject::Create("HorizontalIcon", &root)->AddComponent<loom::render::SpriteRenderer>();
        // Spawned and Local_ShowIcon reach the renderers only through these handles; left unset,
        // the pickup would still equip but show no icon.
        pickup->_verticalWeaponSpriteRenderer = loom::Handle<loom::render::SpriteRenderer>(vertical);
        pickup->_horizontalWeaponSpriteRenderer = loom::Handle<loom::render::SpriteRenderer>(horizontal);
    });
}

}  // namespace Quillmoor::Weapons
