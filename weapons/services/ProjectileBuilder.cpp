/*
 * Builds a projectile template from its description in two stages. A factory registered under a
 * fresh name creates the display and the kind component, and is run at once to make the template.
 * That one object is then parked inactive under the spawner, given its action components and
 * entered in the spawner's list. Actions receive a context through which they can have further
 * templates built for the same spawner. A build that fails returns null and adds no entry of its
 * own to the list.
 */
#include "weapons/services/ProjectileBuilder.h"

#include <typeinfo>

#include "agents/DrawingOrder.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/LobAndAreaProjectiles.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/SpawnProjectileActions.h"
#include "platform/content/Asset.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Weapons {

using namespace Core::Projectiles;

namespace {

// The kind component of a description on `root`, set up from its settings.
ProjectileBase* AddKind(loom::GameObject& root, const WeaponProjectileProperties& properties) {
    const std::shared_ptr<ProjectileBaseFields>& fields = properties.GetProjectileBaseFields();
    ProjectileBase* kind = nullptr;
    if (fields) {
        switch (fields->ProjectileBase()) {
            case EProjectileBase::SimpleKinematicBoxProjectile:
                kind = root.AddComponent<SimpleKinematicBoxProjectile>();
                break;
            case EProjectileBase::BoxAreaOfEffectProjectile:
                kind = root.AddComponent<BoxAreaOfEffectProjectile>();
                break;
            case EProjectileBase::KinematicHomingBoxProjectile:
                kind = root.AddComponent<KinematicHomingBoxProjectile>();
                break;
            case EProjectileBase::KinematicLobProjectile:
                kind = root.AddComponent<KinematicLobProjectile>();
                break;
        }
        if (!kind) {
            loom::Log::Error(loom::Format("ProjectileBuilder.GetProjectileBaseType: Did not implement {0}!",
                                          Core::Projectiles::ToString(fields->ProjectileBase())));
        }
    }
    if (!kind) {
        loom::Log::Error("ProjectileBuilder: projectileBaseType == null! Not adding...");
        return nullptr;
    }
    kind->Local_OnComponentAddedToGameObject();
    // A kind exists only if the settings did, so the pointer can be dereferenced here.
    kind->Local_SetFields(*fields);
    return kind;
}

// The first matching action class, in the fixed order of the action records.
void AddAction(ProjectileBase& kind, const std::shared_ptr<ProjectileActionFields>& fields,
               IProjectileActionContext& context) {
    const ProjectileActionFields* record = fields.get();
    // The first match wins, so a record type derived from another in this chain has to be tested
    // before its base. A null record matches nothing and ends in the error branch.
    if (dynamic_cast<const DamageActionFields*>(record)) {
        kind.Local_AddProjectileAction<DamageAction>(fields, context);
    } else if (dynamic_cast<const HealActionFields*>(record)) {
        kind.Local_AddProjectileAction<HealAction>(fields, context);
    } else if (dynamic_cast<const ImpactActionFields*>(record)) {
        kind.Local_AddProjectileAction<ImpactAction>(fields, context);
    } else if (dynamic_cast<const KnockbackActionFields*>(record)) {
        kind.Local_AddProjectileAction<KnockbackAction>(fields, context);
    } else if (dynamic_cast<const RespawnProjectileActionFields*>(record)) {
        kind.Local_AddProjectileAction<RespawnProjectileAction>(fields, context);
    } else if (dynamic_cast<const SpawnProjectileActionFields*>(record)) {
        kind.Local_AddProjectileAction<SpawnProjectileAction>(fields, context);
    } else if (dynamic_cast<const AddBuffActionFields*>(record)) {
        kind.Local_AddProjectileAction<AddBuffAction>(fields, context);
    } else if (dynamic_cast<const InvokeSpawnerCallbackActionFields*>(record)) {
        kind.Local_AddProjectileAction<InvokeSpawnerCallbackAction>(fields, context);
    } else {
        // The null test keeps typeid from throwing on a null record. The action is left out and
        // the build goes on with the rest.
        loom::Log::Error(loom::Format("ProjectileBuilder.GetProjectileActionType: Did not implement {0}!",
                                      record ? typeid(*record).name() : "null"));
        loom::Log::Error("ProjectileBuilder: projectileActionType == null! Not adding...");
    }
}

}  // namespace

ProjectileSpawner* ProjectileBuilder::ProjectileBuilderContext::Spawner() const {
    return _builder->_spawner;
}

ProjectileBase* ProjectileBuilder::ProjectileBuilderContext::BuildPrefab(
    const WeaponProjectileProperties& properties) {
    // The copy gives the child builder a description of its own, which the factory it registers
    // can keep after the caller's reference has gone. A separate builder also leaves the parent's
    // half-built template untouched.
    ProjectileBuilder child(_builder->_spawner, std::make_shared<WeaponProjectileProperties>(properties));
    return child.BuildPrefab();
}

ProjectileBuilder::ProjectileBuilder(ProjectileSpawner* spawner,
                                     std::shared_ptr<const WeaponProjectileProperties> projectileProperties)
    : _spawner(spawner), _projectileProperties(std::move(projectileProperties)), _context(this) {}

ProjectileBase* ProjectileBuilder::BuildPrefab() {
    if (!_spawner || !_projectileProperties) {
        loom::Log::Error("ProjectileBuilder: no spawner or no projectile description! Not building...");
        return nullptr;
    }
    // A new identifier per build keeps two builds of the same description from sharing a registry
    // entry.
    const std::string name = "Projectile-" + loom::Guid::NewGuid().ToString();
    // Visuals made from the name: the display and the kind, without actions.
    auto properties = _projectileProperties;
    // Captures the shared description and not the builder, so the factory can run again after the
    // builder is destroyed.
    loom::TemplateRegistry::Instance().Register(name, [properties](loom::GameObject& root) {
        // A display template takes precedence over the art name; with neither, the projectile is
        // built without a visual.
        if (const loom::content::TemplateAsset* display = properties->DisplayPrefab()) {
            if (loom::GameObject* child = loom::Instantiate(display->templateName, &root)) {
                child->transform()->SetLocalPosition(loom::Vector3());
            }
        } else if (!properties->ArtName().empty()) {
            // Without a visual of its own, the art set's drawing of its name:
            // a new kind gets its picture by adding content/art/sprites/<name>.svg.
            auto* drawing =
                loom::GameObject::Create("Display", &root)->AddComponent<loom::render::SpriteRenderer>();
            drawing->SetSprite(loom::render::ArtSprite(properties->ArtName()));
            drawing->SetSortingOrder(Agents::ShotDrawingOrder);
        }
        AddKind(root, *properties);
    });
    _baseGameObject = loom::Instantiate(name);
    if (!_baseGameObject) return nullptr;
    // The template never runs itself; the cache activates the instances.
    _baseGameObject->SetActive(false);
    _baseGameObject->SetParent(_spawner->gameObject(), false);
    _baseGameObject->transform()->SetLocalPosition(loom::Vector3());
    _projectileBase = _baseGameObject->GetComponent<ProjectileBase>();
    // A failure of AddKind inside the factory shows up here as a missing component. The name is
    // removed as well, so nothing can be instantiated later from a description without a kind.
    if (!_projectileBase) {
        loom::TemplateRegistry::Instance().Remove(name);
        loom::Object::Destroy(_baseGameObject);
        _baseGameObject = nullptr;
        return nullptr;
    }
    // Done on the template and outside the factory; moved inside it, the actions would be added to
    // every visual made from the name.
    for (const auto& fields : _projectileProperties->ProjectileActionFieldsList()) {
        AddAction(*_projectileBase, fields, _context);
    }
    // Comes last so the spawner gets a template with its actions in place and a failed build takes
    // up no list position. If an action builds a child template while being added, that child is
    // listed ahead of its parent.
    _spawner->Local_AddProjectilePrefab(_projectileBase);
    return _projectileBase;
}

}  // namespace Quillmoor::Weapons
