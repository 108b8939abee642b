#pragma once
// Turns a projectile description into a runtime template and registers it
// with a spawner, whose list position becomes its records' template index.
// The template's name is registered too, so the object cache can make its
// visuals: a visual carries the display and the kind component with its
// settings; only the template carries the action components.

#include <memory>

#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/WeaponProjectileProperties.h"

namespace loom {
class GameObject;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Weapons {

class ProjectileBuilder {
public:
    // What every action of the built template is handed; child templates
    // (a spawn action's) are built by a builder for the same spawner.
    class ProjectileBuilderContext final : public Core::Projectiles::IProjectileActionContext {
    public:
        explicit ProjectileBuilderContext(ProjectileBuilder* builder) : _builder(builder) {}
        Core::Projectiles::ProjectileSpawner* Spawner() const override;
        Core::Projectiles::ProjectileBase* BuildPrefab(
            const Core::Projectiles::WeaponProjectileProperties& properties) override;

    private:
        ProjectileBuilder* _builder;
    };

    ProjectileBuilder(
        Core::Projectiles::ProjectileSpawner* spawner,
        std::shared_ptr<const Core::Projectiles::WeaponProjectileProperties> projectileProperties);

    // The kind component of the new template, registered with the spawner;
    // none (after error lines) for a description of an unknown kind.
    Core::Projectiles::ProjectileBase* BuildPrefab();

private:
    Core::Projectiles::ProjectileSpawner* _spawner;
    std::shared_ptr<const Core::Projectiles::WeaponProjectileProperties> _projectileProperties;
    ProjectileBuilderContext _context;
    loom::GameObject* _baseGameObject = nullptr;
    Core::Projectiles::ProjectileBase* _projectileBase = nullptr;
};

}  // namespace Quillmoor::Weapons
