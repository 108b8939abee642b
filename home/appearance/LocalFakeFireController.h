#pragma once
// Shots of the local player's active weapon shown by a cat model outside any
// session (the equip-weapon stage): a volley of short-lived fake projectiles
// with the weapon's projectile count, spread, side offsets and a quarter of
// its dispersion either way. They fly and vanish; nothing is hit, nothing is
// damaged and nothing is networked. The random part is the engine's unseeded
// one: fake shots are presentation only.
//
// GetWeaponProperties takes the weapon to imitate; TryFakeFire fires one
// volley of it (nothing before GetWeaponProperties, nothing for a weapon
// without a default projectile). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace Quillmoor::Core::Weapons {
class WeaponProperties;
}

namespace Quillmoor::Home {

class LocalFakeFireController : public loom::Component {
public:
    LOOM_COMPONENT(LocalFakeFireController)

    // Scene values: the fake shot (a template whose root has a 2-D rigid
    // body), the shown weapon's muzzle, the shot's speed (units a second)
    // and life (seconds), the distance ahead of the muzzle it starts at, and
    // the direction of fire.
    std::string _fakeProjectile;
    loom::Handle<loom::Transform> _firePosition;
    float _speed = 5.0f;
    float _lifeTime = 0.5f;
    float _offsetDistance = 0.55f;
    loom::Vector2 aimDirection{-1.0f, 0.0f};

    // The local player agent's active weapon becomes the one imitated.
    void GetWeaponProperties();
    void TryFakeFire();

    const std::shared_ptr<const Core::Weapons::WeaponProperties>& Properties() const { return _properties; }
    // The shots of the last volley, in order (those still alive).
    const std::vector<loom::Handle<loom::GameObject>>& LastVolley() const { return _lastVolley; }

private:
    loom::GameObject* FakeFire(float offsetDisplace, float offsetAngle);

    std::shared_ptr<const Core::Weapons::WeaponProperties> _properties;
    std::vector<loom::Handle<loom::GameObject>> _lastVolley;
};

}  // namespace Quillmoor::Home
