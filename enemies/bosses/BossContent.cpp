#include "enemies/bosses/BossContent.h"

#include <memory>
#include <string>

#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/DrawingOrder.h"
#include "agents/Factions.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Logger.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/LobbingBossAttacks.h"
#include "enemies/bosses/SpotlightAttack.h"
#include "enemies/bosses/SquirmQueenAttacks.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "enemies/content/EnemyContent.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/LimbSolver2D.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Enemies {

namespace {

// How near a cat comes before the drill's attack starts: a few steps, so a
// cat fighting it is always inside.
constexpr float DrillZoneRadius = 3.0f;

// What every boss part has: networked health, a spawner, the enemy faction,
// a hit area and the tree of that name. A part that `walks` also gets what
// an enemy walks the path-finding grid with: a body, a path agent and its
// movement, in the order the enemy kinds have them.
Agents::CharacterAgent* BuildBody(loom::GameObject& root, const char* tree, const char* data,
                                  bool walks = false) {
    root.AddComponent<loom::net::NetworkObject>();
    // The other peers take each part's place from the state authority.
    auto* placement = root.AddComponent<loom::net::NetworkTransform>();
    if (walks) {
        root.AddComponent<loom::physics::Rigidbody2D>()->SetGravityScale(0.0f);
        root.AddComponent<loom::pathfinding::PathAgent>();
        root.AddComponent<loom::pathfinding::LocalAvoidance>();
    }
    auto* health = root.AddComponent<CharacterHealth>();
    if (walks) root.AddComponent<CharacterMovement>();
    auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
    root.AddComponent<CharacterFlip>();
    root.AddComponent<Agents::CharacterAnimator>();
    if (tree) {
        auto* behaviorTree = root.AddComponent<loom::bt::BehaviorTree>();
        if (auto asset = loom::bt::TreeAssetLibrary::Instance().Find(tree)) {
            behaviorTree->SetBehavior(asset);
        } else {
            Logger::LogError(std::string(root.name()) + ": the tree '" + tree + "' is not loaded!");
        }
        root.AddComponent<CharacterBehavior>();
    }
    auto* member = root.AddComponent<Agents::FactionMember>();
    member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
    root.AddComponent<loom::net::HitboxRoot>();
    auto* body = loom::GameObject::Create("Body", &root);
    body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.8f, 0.8f, 0.0f};
    // Each boss part is drawn from the art set's drawing of its template's name.
    auto* drawing = loom::GameObject::Create("Display", &root)->AddComponent<loom::render::SpriteRenderer>();
    drawing->SetSprite(loom::render::ArtSprite(root.name(), {0.5f, 0.25f}));
    drawing->SetSortingOrder(Agents::CharacterDrawingOrder);
    auto* callbacks = body->AddComponent<Core::Projectiles::HitboxCallbacks>();
    callbacks->_factionMember = member;
    callbacks->AddCallback(health);
    auto* agent = root.AddComponent<Agents::CharacterAgent>();
    agent->SetCharacterData(loom::AssetRef<Agents::CharacterData>(data));
    agent->SetInterpolationComponents(placement, nullptr);
    return agent;
}

// What a player's aim lock and a companion's targeting look for around a
// cat: a 2-D collider of the character, as every walking kind has at its
// feet; a part without one is never aimed at, and a blow aimed elsewhere
// misses it however near it stands. A trigger half the hit area's size on
// an object of its own: a boss part blocks nobody's way and takes no
// contacts of its own.
loom::physics::CircleCollider2D* AimedAtBy(loom::GameObject& parent, const char* name) {
    auto* collider = loom::GameObject::Create(name, &parent)->AddComponent<loom::physics::CircleCollider2D>();
    collider->SetRadius(0.4f);
    collider->SetIsTrigger(true);
    return collider;
}

// A part raised in the middle of its battle (the queen's claws and head)
// fights from its spawn: no battle start comes for it.
void FightsFromItsSpawn(loom::GameObject& root) {
    if (auto* behavior = root.GetComponent<CharacterBehavior>()) behavior->_autoStartBehaviorTree = true;
}

loom::Transform* Point(loom::GameObject& root, const char* name, loom::Vector3 at) {
    auto* point = loom::GameObject::Create(name, &root);
    point->transform()->SetLocalPosition(at);
    return point->transform();
}

// A boss that waits idle and unhurt for its battle, joins the battle's list
// and plays its own music while it stands.
void MakeBattleBoss(loom::GameObject& root, const char* music) {
    auto* boss = root.AddComponent<BossBehavior>();
    boss->_bossBGMEvent = music;
    boss->_isDamageableOnSpawned = false;
    boss->_registerWithBossBattleManager = true;
}

// The body's spawner fires for the body's faction.
Core::Projectiles::ProjectileSpawner& FactionSpawner(loom::GameObject& root) {
    auto* spawner = root.GetComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetFactionMember(root.GetComponent<Agents::FactionMember>());
    return *spawner;
}

void BuildTail(loom::GameObject& root) {
    BuildBody(root, "SquirmQueenTail", "Data/Bosses/SquirmQueen.json");
    auto* tail = root.AddComponent<SquirmQueenTailAttack>();
    tail->_spitSpawnPoint = Point(root, "SpitPoint", {0.0f, 1.5f, 0.0f});
    tail->_claw = SquirmQueenClawTemplate;
    tail->_head = SquirmQueenHeadTemplate;
    tail->_stage2HitboxGO = loom::GameObject::Create("Stage2HitArea", &root);
    tail->_stage3HitboxGO = loom::GameObject::Create("Stage3HitArea", &root);
    // Each stage's feet; the tail switches them on the state authority,
    // every other peer keeps stage 2's, as it stands from its spawn.
    tail->_stage2FeetCollider = AimedAtBy(root, "Stage2Feet");
    tail->_stage3FeetCollider = AimedAtBy(root, "Stage3Feet");
    tail->_stage3FeetCollider->SetEnabled(false);
    MakeBattleBoss(root, "Boss_SquirmQueen");
}

void BuildClaw(loom::GameObject& root) {
    BuildBody(root, "SquirmQueenClaw", "Data/Bosses/SquirmQueenClaw.json");
    auto* claw = root.AddComponent<SquirmQueenClawAttack>();
    auto* shoulder = loom::GameObject::Create("Shoulder", &root);
    auto* elbow = loom::GameObject::Create("Elbow", shoulder);
    elbow->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto* hand = loom::GameObject::Create("Hand", elbow);
    hand->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
    claw->_defaultIKTarget_claw = Point(root, "DefaultClawTarget", {0.0f, 2.0f, 0.0f});
    claw->_defaultIKTarget_arm = Point(root, "DefaultArmTarget", {0.0f, 1.0f, 0.0f});
    claw->_scriptIKTarget_claw = Point(root, "ScriptClawTarget", {0.0f, 2.0f, 0.0f});
    claw->_scriptIKTarget_arm = Point(root, "ScriptArmTarget", {0.0f, 1.0f, 0.0f});
    claw->_limbSolver2D_claw = hand->AddComponent<loom::animation::LimbSolver2D>();
    claw->_limbSolver2D_claw->GetChain(0).effector = loom::Handle<loom::Transform>(hand->transform());
    claw->_limbSolver2D_claw->GetChain(0).target = loom::Handle<loom::Transform>(claw->_defaultIKTarget_claw);
    claw->_limbSolver2D_arm = elbow->AddComponent<loom::animation::LimbSolver2D>();
    claw->_limbSolver2D_arm->GetChain(0).effector = loom::Handle<loom::Transform>(elbow->transform());
    claw->_limbSolver2D_arm->GetChain(0).target = loom::Handle<loom::Transform>(claw->_defaultIKTarget_arm);
    claw->_flip = root.GetComponent<CharacterFlip>();
    // The ground it strikes cracks under the player standing there.
    claw->_crackGroundProjectile = BuildProjectile(
        FactionSpawner(root), "Data/Projectiles/SquirmQueenClawCrack.json", SquirmQueenClawTemplate);
    // Its colliders go down and come up with its hit area.
    claw->_colliderObject = loom::GameObject::Create("Colliders", &root);
    AimedAtBy(*claw->_colliderObject, "Feet");
    claw->_hitAreaObject =
        root.transform()->Find("Body") ? root.transform()->Find("Body")->gameObject() : nullptr;
    FightsFromItsSpawn(root);
}

// The head walks after the nearest cat and, once one is within its smash
// range, stops and smashes the ground where it stands: the smash's area is
// centred on its feet, from where that range is measured.
void BuildHead(loom::GameObject& root) {
    Agents::CharacterAgent* agent =
        BuildBody(root, "SquirmQueenHead", "Data/Bosses/SquirmQueenHead.json", true);
    agent->SetColliders({AimedAtBy(root, "Feet")});
    Core::Projectiles::ProjectileSpawner& spawner = FactionSpawner(root);
    auto* head = root.AddComponent<SquirmQueenHeadAttack>();
    head->_smashTarget = Point(root, "SmashTarget", {0.0f, 0.0f, 0.0f});
    head->_smashGroundAOEProjectile =
        BuildProjectile(spawner, SquirmQueenSmashProjectile, SquirmQueenHeadTemplate);
    FightsFromItsSpawn(root);
}

void BuildDrill(loom::GameObject& root) {
    Agents::CharacterAgent* agent = BuildBody(root, "Drill", "Data/Bosses/Drill.json");
    // Its tree ends in the broken state before the drill leaves the game.
    root.GetComponent<CharacterBehavior>()->_hasDeathSequence = true;
    auto* drill = root.AddComponent<RIK_PCEE_Attack>();
    drill->_numberOfWallsToSpawn = 2;
    drill->_isometricCenter = Point(root, "IsometricCenter", {0.0f, 1.0f, 0.0f});
    drill->_turretTemplate = "UniqueFiringObject";
    drill->_ufoDataList = {
        {"SpawnRingTurret",
         loom::AssetRef<UniqueFiringObjectDataSO>("Data/UniqueFiringObjects/RingTurret.json")},
        {"SpawnRingTurretPair",
         loom::AssetRef<UniqueFiringObjectDataSO>("Data/UniqueFiringObjects/RingTurret.json")}};
    drill->_energyCoreNormal = loom::GameObject::Create("EnergyCoreNormal", &root);
    drill->_energyCoreAlarm = loom::GameObject::Create("EnergyCoreAlarm", &root);
    drill->_deadDisplay = loom::GameObject::Create("Broken", &root);
    drill->_colliderParent = loom::GameObject::Create("Colliders", &root);
    // Aimed at while it stands: its broken state switches this parent off.
    agent->SetColliders({AimedAtBy(*drill->_colliderParent, "Feet")});
    // The first cat to step this near starts its attack: hit area open,
    // walls up, tree on. Under the colliders, so that a broken drill
    // watches no zone.
    auto* zone = loom::GameObject::Create("Zone", drill->_colliderParent);
    auto* reach = zone->AddComponent<loom::physics::CircleCollider2D>();
    reach->SetRadius(DrillZoneRadius);
    reach->SetIsTrigger(true);
    zone->AddComponent<TurretBossZone>()->_attack = loom::Handle<TurretBossAttack>(drill);
    drill->_hitAreaParent =
        root.transform()->Find("Body") ? root.transform()->Find("Body")->gameObject() : nullptr;
    drill->_minimapParent = loom::GameObject::Create("MiniMap", &root);
    auto* beam = loom::GameObject::Create("LightBeam", &root);
    drill->_lightBeamRenderer = beam->AddComponent<loom::render::SpriteRenderer>();
    auto beamStates = std::make_shared<loom::animation::AnimatorController>("DrillLightBeam");
    beamStates->AddParameter(DrillSelfDestructIdleTrigger, loom::animation::AnimatorParameterType::Trigger);
    // The chapter sets it on every tick a drill near its end warns.
    beamStates->AddParameter("SelfDestructWarningTrigger", loom::animation::AnimatorParameterType::Trigger);
    drill->_lightBeamAnimator = beam->AddComponent<loom::animation::Animator>();
    drill->_lightBeamAnimator->SetRuntimeAnimatorController(beamStates);
    // The beam of the first planet's mines is amber.
    auto amber = std::make_shared<loom::render::Material>("LightBeam_Amber");
    drill->_lightBeamMaterials = {{Common::Models::MapId(1, 2), amber}};
    if (DrillExtension) DrillExtension(root);
}

void BuildSpotlight(loom::GameObject& root) {
    BuildBody(root, nullptr, "Data/Bosses/Spotlight.json");
    root.AddComponent<loom::bt::BehaviorTree>();
    root.AddComponent<CharacterBehavior>();
    auto* spotlight = root.AddComponent<SpotlightAttack>();
    spotlight->_minNumberOfEnemiesToSpawn = 1;
    spotlight->_maxNumberOfEnemiesToSpawn = 3;
    spotlight->_spawnRadius = 3.0f;
    spotlight->_enemyPrefabs = {SpotlightEnemyTemplate};
    spotlight->_anticipationDuration = 1.0f;
    spotlight->_spawnEnemyDuration = 3.0f;
    spotlight->_delayAfterSpawnEnemyDuration = 2.0f;
    spotlight->_despawnDelay = 1.0f;
    spotlight->_raycastParameters.boxExtents = {4.0f, 2.0f};
    spotlight->_raycastParameters.boxOffset = {0.0f, 1.0f};
}

void BuildBushiBushi(loom::GameObject& root) {
    Agents::CharacterAgent* agent = BuildBody(root, "BushiBushi", "Data/Bosses/BushiBushi.json");
    agent->SetColliders({AimedAtBy(root, "Feet")});
    Core::Projectiles::ProjectileSpawner& spawner = FactionSpawner(root);
    auto* attack = root.AddComponent<BushiBushiAttack>();
    attack->_lobProjectileSpawnPoint = Point(root, "LobPoint", {0.0f, 1.2f, 0.0f});
    attack->_lobProjectile =
        BuildProjectile(spawner, "Data/Projectiles/SquirmKingSpit.json", BushiBushiTemplate);
    attack->_ghostFireProjectile =
        BuildProjectile(spawner, "Data/Projectiles/BigBoneProjectile.json", BushiBushiTemplate);
    attack->_findAgentCondition.WithRadius(10.0f);
    MakeBattleBoss(root, "Boss_BushiBushi");
}

void BuildRangeBot(loom::GameObject& root) {
    Agents::CharacterAgent* agent = BuildBody(root, "RangeBot", "Data/Bosses/RangeBot.json");
    agent->SetColliders({AimedAtBy(root, "Feet")});
    Core::Projectiles::ProjectileSpawner& spawner = FactionSpawner(root);
    auto* bot = root.AddComponent<RangeBotBossVariantAttack>();
    bot->_isometricCenter = Point(root, "IsometricCenter", {0.0f, 1.0f, 0.0f});
    bot->_turretTemplate = "UniqueFiringObject";
    bot->_ufoDataList = {{"SpawnRingTurret", loom::AssetRef<UniqueFiringObjectDataSO>(
                                                 "Data/UniqueFiringObjects/RingTurret.json")}};
    // The aim line: its first child is the bar that grows over the start-up.
    auto* telegraph = loom::GameObject::Create("Telegraph", &root);
    loom::GameObject::Create("Bar", telegraph);
    telegraph->SetActive(false);
    bot->_telegraph = telegraph;
    bot->_projectile = BuildProjectile(spawner, "Data/Projectiles/TurretShot.json", RangeBotTemplate);
    bot->_basicAttackEventName = "Play_RangeBot_Shot";
    bot->_findAgentCondition.WithRadius(12.0f);
    MakeBattleBoss(root, "Boss_RangeBot");
}

}  // namespace

void RegisterBossTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(SquirmQueenTemplate)) return;
    registry.Register(SquirmQueenTemplate, BuildTail);
    registry.Register(SquirmQueenClawTemplate, BuildClaw);
    registry.Register(SquirmQueenHeadTemplate, BuildHead);
    registry.Register(DrillTemplate, BuildDrill);
    registry.Register(SpotlightTemplate, BuildSpotlight);
    registry.Register(BushiBushiTemplate, BuildBushiBushi);
    registry.Register(RangeBotTemplate, BuildRangeBot);
}

}  // namespace Quillmoor::Enemies
