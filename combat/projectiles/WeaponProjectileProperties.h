#pragma once
// The runtime description of one projectile, which weapons, skills and
// spawning actions hold and from which a runtime projectile template is made.
// Built once, then only read; many holders share one description.

#include <memory>
#include <string>
#include <vector>

#include "combat/projectiles/ProjectileActionFields.h"
#include "combat/projectiles/ProjectileBaseFields.h"

namespace loom::content {
class TemplateAsset;
}

namespace Quillmoor::Core::Projectiles {

class WeaponProjectileFireProperties {
public:
    bool FireFromGunPoint() const { return _fireFromGunPoint; }
    // How far in front of the spawn centre, along the look direction, the projectile starts.
    float OffsetDistance() const { return _offsetDistance; }

    WeaponProjectileFireProperties& WithFireFromGunPoint(bool fireFromGunPoint) {
        _fireFromGunPoint = fireFromGunPoint;
        return *this;
    }
    WeaponProjectileFireProperties& WithOffsetDistance(float distance) {
        _offsetDistance = distance;
        return *this;
    }

private:
    bool _fireFromGunPoint = false;
    float _offsetDistance = 0.0f;
};

class WeaponProjectileProperties {
public:
    // The visual that becomes a child of the built projectile; owned by the
    // content layer.
    loom::content::TemplateAsset* DisplayPrefab() const { return _displayPrefab; }
    // The art set's drawing of a projectile without a visual of its own: the
    // name of the description it came from.
    const std::string& ArtName() const { return _artName; }
    // The kind's settings record; its class decides the kind. Shared with the
    // asset it came from.
    const std::shared_ptr<ProjectileBaseFields>& GetProjectileBaseFields() const {
        return _projectileBaseFields;
    }
    // One settings record per action, in order.
    const std::vector<std::shared_ptr<ProjectileActionFields>>& ProjectileActionFieldsList() const {
        return _projectileActionFieldsList;
    }
    const WeaponProjectileFireProperties& Fire() const { return _fire; }
    // The kind of the settings record; asked only of a description that has one.
    EProjectileBase ProjectileBase() const { return _projectileBaseFields->ProjectileBase(); }

    WeaponProjectileProperties& WithDisplayPrefab(loom::content::TemplateAsset* displayPrefab) {
        _displayPrefab = displayPrefab;
        return *this;
    }
    WeaponProjectileProperties& WithArtName(std::string name) {
        _artName = std::move(name);
        return *this;
    }
    WeaponProjectileProperties& WithProjectileBase(std::shared_ptr<ProjectileBaseFields> fields) {
        _projectileBaseFields = std::move(fields);
        return *this;
    }
    WeaponProjectileProperties& WithProjectileAction(std::shared_ptr<ProjectileActionFields> fields) {
        _projectileActionFieldsList.push_back(std::move(fields));
        return *this;
    }
    WeaponProjectileProperties& WithFireProperties(WeaponProjectileFireProperties properties) {
        _fire = properties;
        return *this;
    }

private:
    loom::content::TemplateAsset* _displayPrefab = nullptr;
    std::string _artName;
    std::shared_ptr<ProjectileBaseFields> _projectileBaseFields;
    std::vector<std::shared_ptr<ProjectileActionFields>> _projectileActionFieldsList;
    WeaponProjectileFireProperties _fire;
};

}  // namespace Quillmoor::Core::Projectiles
