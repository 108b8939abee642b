// Templates built from projectile descriptions, and the spawner service's
// lookup of its spawners.

#include <gtest/gtest.h>

#include "combat/projectiles/LobAndAreaProjectiles.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/SpawnProjectileActions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "weapons/services/ProjectileBuilder.h"
#include "weapons/services/ProjectileSpawnerService.h"

namespace Quillmoor::Weapons {
namespace {

using namespace Core::Projectiles;

// One spawner receives two descriptions in turn, so the test covers both what a single build
// produces and how the spawner numbers the results.
TEST(ProjectileBuilder, BuildsTheKindAndItsActionsInOrderAsTheSpawnersNextTemplate) {
    // Declared first, so the engine exists before any object is created and, as a local, is
    // destroyed only after the raw pointers below have had their last use.
    loom::Engine engine{loom::ManualClockOptions()};
    auto* spawner = loom::GameObject::Create("Spawner")->AddComponent<ProjectileSpawner>();

    auto lob = std::make_shared<KinematicLobProjectileFields>();
    // Read back through kind->LobTime() below, which ties the built component to this particular
    // fields object.
    lob->LobTime = 2.0f;
    auto description = std::make_shared<WeaponProjectileProperties>();
    // The order of these calls is what the test pins: damage, callback, impact must come back as
    // actions[0], [1] and [2].
    description->WithProjectileBase(lob)
        .WithProjectileAction(std::make_shared<DamageActionFields>())
        .WithProjectileAction(std::make_shared<InvokeSpawnerCallbackActionFields>())
        .WithProjectileAction(std::make_shared<ImpactActionFields>());
    ProjectileBase* built = ProjectileBuilder(spawner, description).BuildPrefab();
    ASSERT_NE(built, nullptr);

    // BuildPrefab returns the base type, so the cast is what proves which concrete kind was built.
    auto* kind = dynamic_cast<KinematicLobProjectile*>(built);
    ASSERT_NE(kind, nullptr);
    EXPECT_FLOAT_EQ(kind->LobTime(), 2.0f) << "the kind took its settings";
    const std::vector<ProjectileAction*> actions = built->GetActions();
    // Fatal on purpose: the three lookups below index the vector without a bounds check.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_NE(dynamic_cast<DamageAction*>(actions[0]), nullptr);
    EXPECT_NE(dynamic_cast<InvokeSpawnerCallbackAction*>(actions[1]), nullptr);
    EXPECT_NE(dynamic_cast<ImpactAction*>(actions[2]), nullptr);

    loom::GameObject* object = built->gameObject();
    // rfind with position 0 can match only at the start, so 0 means the name has the prefix; a
    // name without it gives npos.
    EXPECT_EQ(object->name().rfind("Projectile-", 0), 0u);
    EXPECT_FALSE(object->activeSelf()) << "a template never runs itself";
    EXPECT_EQ(object->transform()->parent(), spawner->transform());
    EXPECT_EQ(object->transform()->childCount(), 0) << "no display: no child";
    // Starts at a value no lookup should yield, so a TryGetPrefabIndex that returned true without
    // writing the index would still fail the next check.
    int index = -1;
    ASSERT_TRUE(spawner->TryGetPrefabIndex(built, index));
    EXPECT_EQ(index, 0);

    // Its visuals come from the registered name: the kind, without actions.
    loom::GameObject* visual = loom::Instantiate(object->name());
    ASSERT_NE(visual, nullptr);
    // The template itself carries three actions, so an empty list here shows that the registered
    // name builds something other than a plain copy of it.
    EXPECT_NE(visual->GetComponent<KinematicLobProjectile>(), nullptr);
    EXPECT_TRUE(visual->GetComponents<ProjectileAction>().empty());

    // A second description becomes the next index.
    auto area = std::make_shared<WeaponProjectileProperties>();
    area->WithProjectileBase(std::make_shared<BoxAreaOfEffectProjectileFields>());
    ProjectileBase* second = ProjectileBuilder(spawner, area).BuildPrefab();
    // index still holds 0 from the first lookup, so reading 1 proves it was written again for the
    // second template.
    ASSERT_TRUE(spawner->TryGetPrefabIndex(second, index));
    EXPECT_EQ(index, 1);
    EXPECT_NE(dynamic_cast<BoxAreaOfEffectProjectile*>(second), nullptr);
}

// A description with no projectile base gives a null result and a log line, not a partly built
// template.
TEST(ProjectileBuilder, RefusesADescriptionWithoutAKind) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::ScopedLogCapture log;
    auto* spawner = loom::GameObject::Create("Spawner")->AddComponent<ProjectileSpawner>();
    auto description = std::make_shared<WeaponProjectileProperties>();
    EXPECT_EQ(ProjectileBuilder(spawner, description).BuildPrefab(), nullptr);
    EXPECT_TRUE(log->Contains("ProjectileBuilder: projectileBaseType == null! Not adding..."));
    // A refused build must not take a slot, since templates are found by their index in the
    // spawner.
    EXPECT_TRUE(spawner->ProjectilePrefabs().empty());
}

TEST(ProjectileSpawnerService, GivesItsSpawnersTheAgentsSettingsAndFindsThemByIndex) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::ScopedLogCapture log;
    auto* object = loom::GameObject::Create("Agent");
    auto* service = object->AddComponent<Service::ProjectileSpawnerService>();
    auto* spawner = object->AddComponent<ProjectileSpawner>();
    // A spawner's position in this list is its index, so the only valid index in this test is 0.
    service->SetSpawners({spawner});
    EXPECT_EQ(service->GetByIndex(0), spawner);
    // Index 1 is the first one past the end of a one-element list.
    EXPECT_EQ(service->GetByIndex(1), nullptr);
    EXPECT_TRUE(
        log->Contains("ProjectileSpawnerService: Spawner with index 1 does not exist! Returning null..."));
    // A negative index must be caught as well; a check against the upper bound alone would let it
    // through.
    EXPECT_EQ(service->GetByIndex(-1), nullptr);

    // A callback raised on the spawner reaches the handler with its index.
    int seenIndex = -1;
    std::string seenName;
    Service::ProjectileSpawnerServiceDependencies dependencies;
    // The dependency is a getter that returns the handler, not the handler itself. Both lambdas
    // capture locals by reference, which holds because the call below happens while those locals
    // are still in scope.
    dependencies.Network_OnInvokeCallbackEventGetter = [&] {
        return Service::ProjectileSpawnerServiceDependencies::CallbackHandler(
            [&](int index, const ProjectileSpawner::CallbackContext& context) {
                seenIndex = index;
                seenName = context.Name;
            });
    };
    service->InjectDependencies(dependencies);
    // The test calls the service's method itself, with the index as an argument. The handler must
    // be injected before this point, or seenIndex would stay at -1.
    service->OnInvokeCallbackEvent(0, ProjectileSpawner::CallbackContext{"EndDash", {}});
    EXPECT_EQ(seenIndex, 0);
    EXPECT_EQ(seenName, "EndDash");
}

}  // namespace
}  // namespace Quillmoor::Weapons
