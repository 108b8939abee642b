/*
 * Imitates a weapon's fire with look-alike shots. GetWeaponProperties stores the weapon's
 * properties, TryFakeFire turns them into one side offset and one angle for each shot, and
 * FakeFire builds, launches and times a single shot. The stored properties stay as they were
 * looked up, so a change of weapon shows only after another look-up.
 */
#include "home/appearance/LocalFakeFireController.h"

#include <cmath>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/WeaponProjectileProperties.h"
#include "platform/content/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody2D.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/model/WeaponFire.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Home {

void LocalFakeFireController::GetWeaponProperties() {
    // Cleared first, so a missing manager, player or controller leaves nothing to fire instead of
    // the previous weapon.
    _properties = nullptr;
    if (!Agents::PlayerManager::HasInstance()) return;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    auto* weapons = local ? local->GetComponent<Weapons::AgentWeaponController>() : nullptr;
    if (Weapons::LocalAgentWeaponController* controller = weapons ? weapons->LocalController() : nullptr)
        _properties = controller->Local_ActiveWeaponProperties();
}

void LocalFakeFireController::TryFakeFire() {
    // Only the handles are dropped: earlier shots fly on until their own life ends. A refused
    // volley therefore leaves the list empty.
    _lastVolley.clear();
    if (!_properties || !_properties->DefaultProjectile()) return;
    const auto& fire = _properties->Fire();
    const int32_t count = fire.BaseCount();
    const std::vector<float> displacements =
        Core::Weapons::WeaponFire::CalculateDisplace(count, fire.Displace());
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(displacements.size()); ++i) {
        const auto angle =
            static_cast<float>(Core::Weapons::WeaponFire::CalculateSpreadAngle(i, count, fire.Spread()));
        // A failed shot is skipped, so the list can be shorter than the count and its positions
        // need not match i.
        if (loom::GameObject* shot = FakeFire(displacements[static_cast<size_t>(i)], angle))
            _lastVolley.emplace_back(shot);
    }
}

loom::GameObject* LocalFakeFireController::FakeFire(float offsetDisplace, float offsetAngle) {
    if (_fakeProjectile.empty()) return nullptr;
    // With a maximum dispersion of 8 the quarter is 2, so a shot whose spread angle is 10 is
    // turned by 8 to 12 from aimDirection.
    const float quarter = 0.25f * _properties->Dispersion().MaxDispersion();
    const float theta = loom::Random::Range(-quarter, quarter) + offsetAngle;
    const loom::Vector3 direction = loom::Quaternion::AngleAxis(theta, {0.0f, 0.0f, 1.0f}) *
                                    loom::Vector3{aimDirection.x, aimDirection.y, 0.0f};
    const loom::Vector3 muzzle = _firePosition ? _firePosition->position() : transform()->position();
    const loom::Vector2 side = Core::Weapons::WeaponFire::GetDisplacePosition(aimDirection, offsetDisplace);
    // aimDirection is not normalised here, so its length scales both this distance and the
    // velocity below. With the defaults and no side offset, a muzzle at x = 0 starts the shot at x
    // = -0.55.
    const loom::Vector3 at{muzzle.x + aimDirection.x * _offsetDistance + side.x,
                           muzzle.y + aimDirection.y * _offsetDistance + side.y, muzzle.z};
    loom::GameObject* shot =
        loom::Instantiate(_fakeProjectile, at, loom::Quaternion::LookRotation(direction, {0.0f, 0.0f, 1.0f}));
    if (!shot) {
        loom::Log::Error("LocalFakeFireController: no fake projectile template '" + _fakeProjectile + "'");
        return nullptr;
    }
    // The shot belongs with the model it came from (the stage's own scene).
    if (loom::Scene* own = gameObject()->scene(); own && shot->scene() != own)
        loom::Engine::Current().scenes().MoveGameObjectToScene(shot, own);
    if (auto* body = shot->GetComponent<loom::physics::Rigidbody2D>())
        body->SetVelocity(loom::Vector2{direction.x, direction.y} * _speed);
    // Relies on TryFakeFire having checked the default projectile. The root is turned to face
    // along its flight, so the look under it gets a local turn of its own.
    if (const loom::content::TemplateAsset* display = _properties->DefaultProjectile()->DisplayPrefab()) {
        if (loom::GameObject* look = loom::Instantiate(display->templateName, shot))
            look->transform()->SetLocalEulerAngles({90.0f, 0.0f, 90.0f});
    }
    loom::Object::Destroy(shot, _lifeTime);
    return shot;
}

}  // namespace Quillmoor::Home
