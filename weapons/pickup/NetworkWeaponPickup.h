#pragma once
// A weapon lying in the world. Whenever a player whose primary weapon
// differs from it comes inside its box, the player's primary weapon becomes
// the pickup's (at the level of the weapon it replaces) and is made default
// and active. The pickup stays, so every player may take it once per change
// of their own primary weapon. The server keeps every pickup and can
// despawn them together.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/physics/ContactFilter2D.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/model/WeaponAspectProperties.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor::Core::Projectiles {
class HitboxCallbacks;
}

namespace Quillmoor::Weapons {

class NetworkWeaponPickup final : public loom::net::NetworkBehaviour, public IBoxRaycastParameters {
public:
    LOOM_COMPONENT(NetworkWeaponPickup)
    static constexpr const char* TEMPLATE_NAME = "NetworkWeaponPickup";

    NetworkWeaponPickup();

    // Configuration.
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter = loom::physics::ContactFilter2D::NoFilter();
    // The icon: upright icons on the first, lying ones on the second; both required.
    loom::Handle<loom::render::SpriteRenderer> _verticalWeaponSpriteRenderer;
    loom::Handle<loom::render::SpriteRenderer> _horizontalWeaponSpriteRenderer;

    // The drawn sprite of an icon's name; a named stand-in by default (a
    // headless run knows only names).
    static inline std::function<std::shared_ptr<loom::render::Sprite>(const std::string&)> iconSprite;

    loom::Signal<> Server_OnEquipWeapon;

    // For the spawner's before-spawn callback.
    void OnBeforeSpawned(uint16_t weaponID) { _network_weaponID = weaponID; }
    static void Server_DespawnAll(loom::net::NetworkRunner& runner);
    void Network_TryEquipWeapon(Core::Projectiles::HitboxCallbacks& hitboxCallbacks);

    // Shows `icon` on the renderer for the weapon type's upright or lying icon.
    void Local_ShowIcon(Core::Weapons::EWeaponType weaponType, const std::string& icon);

    uint16_t WeaponID() const { return _network_weaponID; }
    int32_t EquipCount() const { return _network_equipCount; }

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    static std::vector<loom::Handle<loom::net::NetworkObject>>& Server_AllInstances();

    loom::net::Networked<uint16_t> _network_weaponID{this, "_network_weaponID"};
    loom::net::Networked<int32_t> _network_equipCount{this, "_network_equipCount"};
};

// The pickup's networked template; idempotent.
void RegisterWeaponPickupTemplate();

}  // namespace Quillmoor::Weapons
