/*
 * Makes enemy content known to the engine: first the behaviour tree asset type, variable kinds and
 * tasks, then the templates. A tree that loads is filed in the tree library, where the shared
 * Build step of the enemy kinds looks it up by name. Each template registered here is a function
 * that fills an empty root object. Guards let both entry points be called repeatedly.
 */
#include "enemies/content/EnemyContent.h"

#include "agents/CharacterAnimator.h"
#include "agents/DrawingOrder.h"
#include "agents/Factions.h"
#include "agents/records/CharacterData.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Logger.h"
#include "enemies/attacks/SimpleMeleeAttack.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterKnockback.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "enemies/sandbox/Sandbox.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/content/AssetTypes.h"
#include "platform/content/ContentError.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Enemies {

void RegisterEnemyContentTypes() {
    // The initializer of a function-local static runs once, even with several threads calling, so
    // nothing is registered twice. If it throws, the static stays uninitialized and the next call
    // starts the whole block again.
    static const bool registered = [] {
        RegisterCharacterVariableKinds();
        BehaviorTree::RegisterEnemyTasks();
        loom::content::AssetTypes::Instance().RegisterCast<BehaviorTreeAsset>();
        loom::content::AssetTypes::Instance().Register(
            "BehaviorTreeAsset",
            [](std::string_view key, std::string_view text) -> std::unique_ptr<loom::content::Asset> {
                // The key doubles as the tree's name for the parser and as the prefix of the error
                // text. A failed parse throws here, before Add, so a bad tree does not reach the
                // library.
                loom::bt::TreeAssetLoad load = loom::bt::TreeAsset::FromString(text, key);
                if (!load) {
                    throw loom::content::ContentException(loom::content::ContentErrorKind::InvalidBundle,
                                                          std::string(key) + ": " + load.error);
                }
                auto asset = std::make_unique<BehaviorTreeAsset>();
                asset->Tree = load.asset;
                loom::bt::TreeAssetLibrary::Instance().Add(load.asset);
                return asset;
            });
        return true;
    }();
    (void)registered;
}

void RegisterEnemyTemplates() {
    RegisterEnemyContentTypes();
    Agents::RegisterCharacterDataTypes();
    auto& registry = loom::TemplateRegistry::Instance();
    // Stands before the guard below because it has checks of its own. It runs on every call and
    // sets the stand-alone projectile spawner hook again each time.
    RegisterEnemyKindTemplates();
    // The damage target marks everything below as done, bosses included. A template that must be
    // registered regardless has to go above this line.
    if (registry.Has(DamageTargetTemplate)) return;
    RegisterBossTemplates();
    registry.Register(DamageTargetTemplate, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::net::HitboxRoot>();
        auto* target = root.AddComponent<TestPredictedDealDamage>();
        // The hitbox sits on a child, and its callbacks forward hits to the component on the root,
        // which therefore has to be added first.
        auto* body = loom::GameObject::Create("Body", &root);
        body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.5f, 0.5f, 0.0f};
        body->AddComponent<Core::Projectiles::HitboxCallbacks>()->AddCallback(target);
    });
    // Carries the same three walking parts as a walking enemy kind, but no network object, health,
    // faction or hitbox.
    registry.Register(PathTrialWalkerTemplate, [](loom::GameObject& root) {
        root.AddComponent<loom::physics::Rigidbody2D>();
        root.AddComponent<loom::pathfinding::PathAgent>();
        root.AddComponent<loom::pathfinding::LocalAvoidance>();
        root.AddComponent<PathTargetFollower>();
    });
    registry.Register(PathTrialTemplate, [](loom::GameObject& root) {
        auto* goal = loom::GameObject::Create("Goal", &root);
        // The place is relative to the trial's root: with an unrotated, unscaled root at (10, 0),
        // the goal stands at (16, 0).
        goal->transform()->SetLocalPosition({6.0f, 0.0f, 0.0f});
        auto* spawner = root.AddComponent<AISpawner>();
        spawner->_targetTransform = goal->transform();
        spawner->_numberToSpawn = 5;
        spawner->_rect = loom::Rect(-4.0f, -2.0f, 4.0f, 4.0f);
        // The walker is given by template name, not by pointer, so that name has to be registered
        // by the time the spawner looks it up.
        spawner->_aiPrefab = PathTrialWalkerTemplate;
    });
}

}  // namespace Quillmoor::Enemies
