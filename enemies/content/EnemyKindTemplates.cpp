// The templates of the enemies with a trick of their own and of the
// characters on the players' side: each is the plain walking character
// (health, movement, knockback, fade-out, facing, animator, tree, faction,
// hitbox) with its kind's attack and the parts that attack moves, hides or
// hangs things from.

#include <functional>
#include <string>
#include <utility>

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/DrawingOrder.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/Collection.h"
#include "agents/revive/AgentReviveControllers.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "core/services/Logger.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/attacks/DummyCharacterAttack.h"
#include "enemies/attacks/DungeonEggAttack.h"
#include "enemies/attacks/GeneralCharacterAttack.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/IttanMomenAttack.h"
#include "enemies/attacks/KamikakushiAttack.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "enemies/attacks/SimpleMeleeAttack.h"
#include "enemies/attacks/SimpleRangedAttack.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/attacks/SquirollAttack.h"
#include "enemies/bosses/LobbingBossAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/components/CharacterKnockback.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"
#include "enemies/content/EnemyContent.h"
#include "enemies/npcs/NPC.h"
#include "platform/engine/AssetRef.h"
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
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/services/ProjectileBuilder.h"

namespace Quillmoor::Enemies {

namespace {

const BuffData* Buff(const char* key) {
    return loom::AssetRef<BuffData>(key).Get();
}

struct Body {
    loom::GameObject* root = nullptr;
    loom::GameObject* hitbox = nullptr;
    Core::Projectiles::HitboxCallbacks* callbacks = nullptr;
    loom::physics::CircleCollider2D* feet = nullptr;
    loom::Transform* interpolated = nullptr;
    loom::GameObject* display = nullptr;
    loom::GameObject* shadow = nullptr;
    // Where the state authority has the character, on every peer.
    loom::net::NetworkTransform* placement = nullptr;
    // Drawn as a cat by its own cat model, not by the drawing of its kind.
    bool cat = false;
};

// The parts every kind shares; `walks` adds the body, path agent and
// movement, `attack` is the kind's attack (added before the fade-out, so the
// object's order matches the agent's).
void Build(loom::GameObject& root, const char* data, const char* tree, bool walks,
           const std::function<void(Body&)>& attack,
           Agents::EDesignTimeFaction faction = Agents::EDesignTimeFaction::Enemy) {
    Body body;
    body.root = &root;
    root.AddComponent<loom::net::NetworkObject>();
    // Only the state authority moves a character; every other peer takes
    // its place from there. The place is read from the transform, not the
    // body: game code sets characters down between ticks (a hug letting go,
    // a teleport), and the body only learns of that at the next step.
    body.placement = root.AddComponent<loom::net::NetworkTransform>();
    if (walks) {
        root.AddComponent<loom::physics::Rigidbody2D>()->SetGravityScale(0.0f);
        root.AddComponent<loom::pathfinding::PathAgent>();
        root.AddComponent<loom::pathfinding::LocalAvoidance>();
    }
    auto* health = root.AddComponent<CharacterHealth>();
    if (walks) {
        root.AddComponent<CharacterMovement>();
        root.AddComponent<CharacterKnockback>();
    }
    root.AddComponent<CharacterBuffController>();
    body.feet = root.AddComponent<loom::physics::CircleCollider2D>();
    body.feet->SetRadius(0.2f);
    body.interpolated = loom::GameObject::Create("Interpolated", &root)->transform();
    body.display = loom::GameObject::Create("Display", body.interpolated->gameObject());
    auto* sprite = body.display->AddComponent<loom::render::SpriteRenderer>();
    // Each kind is drawn from the art set's drawing of its template's name:
    // a new kind gets its picture by adding content/art/sprites/<name>.svg.
    sprite->SetSprite(loom::render::ArtSprite(root.name(), {0.5f, 0.25f}));
    sprite->SetSortingOrder(Agents::CharacterDrawingOrder);
    body.shadow = loom::GameObject::Create("Shadow", &root);
    auto* member = root.AddComponent<Agents::FactionMember>();
    member->SetDesignTimeFaction(Agents::ShippedFaction(faction));
    root.AddComponent<loom::net::HitboxRoot>();
    body.hitbox = loom::GameObject::Create("Body", &root);
    body.hitbox->AddComponent<loom::net::Hitbox>()->boxExtents = {0.4f, 0.4f, 0.0f};
    body.callbacks = body.hitbox->AddComponent<Core::Projectiles::HitboxCallbacks>();
    body.callbacks->_factionMember = member;
    attack(body);
    if (body.cat) sprite->SetSprite(nullptr);
    // A kind that hands hits to its health itself takes the health's place.
    Core::Projectiles::HitboxCallbacks* callbacks = body.callbacks;
    if (!root.GetComponent<MiniBombAttack>()) callbacks->AddCallback(health);
    root.AddComponent<CharacterFadeOutEffect>()->SetSpriteRenderers({sprite});
    root.AddComponent<CharacterFlip>();
    root.AddComponent<Agents::CharacterAnimator>();
    auto* behaviorTree = root.AddComponent<loom::bt::BehaviorTree>();
    if (auto asset = loom::bt::TreeAssetLibrary::Instance().Find(tree)) {
        behaviorTree->SetBehavior(asset);
    } else {
        Logger::LogError(std::string(root.name()) + ": the tree '" + tree + "' is not loaded!");
    }
    // A hostile kind hunts from the moment it spawns, whoever spawns it: the
    // waves hand over no start of their own.
    root.AddComponent<CharacterBehavior>()->_autoStartBehaviorTree =
        faction == Agents::EDesignTimeFaction::Enemy;
    auto* agent = root.AddComponent<Agents::CharacterAgent>();
    agent->SetCharacterData(loom::AssetRef<Agents::CharacterData>(data));
    agent->SetDisplayAnchors(body.display->transform(), body.display->transform(), body.interpolated);
    agent->SetColliders({body.feet});
    agent->SetInterpolationComponents(body.placement, nullptr);
}

// A character that talks: interaction flag, barks and its profile. Added
// before the character's own attack, which looks the NPC up when it wakes.
void MakeNPC(Body& body, const char* profile) {
    body.root->AddComponent<CharacterInteractable>();
    body.root->AddComponent<CharacterBark>();
    body.root->AddComponent<NPC>()->_npcProfileRef = loom::AssetRef<NPCProfile>(profile);
}

void RegisterCompanionTemplates(loom::TemplateRegistry& registry) {
    constexpr auto friendly = Agents::EDesignTimeFaction::FriendlyNPCs;
    for (const auto& [name, profile] :
         {std::pair{NPCTemplate, NPCProfileData}, std::pair{EscortNPCTemplate, EscortNPCProfileData},
          std::pair{ScoutATemplate, ScoutAProfileData}, std::pair{ScoutBTemplate, ScoutBProfileData}}) {
        registry.Register(name, [profile](loom::GameObject& root) {
            Build(
                root, NPCData, NPCTree, true, [profile](Body& body) { MakeNPC(body, profile); }, friendly);
        });
    }
    registry.Register(TimidoTemplate, [](loom::GameObject& root) {
        Build(
            root, TimidoData, TimidoTree, true,
            [](Body& body) {
                MakeNPC(body, TimidoProfileData);
                auto* attack = body.root->AddComponent<TimidoCharacterAttack>();
                attack->_invincibleBuffData = loom::AssetRef<BuffData>(InvincibleBuff);
                attack->_damageCountToHide = 5;
                attack->_hideDuration = 5.0f;
                body.callbacks->AddCallback(attack);
            },
            friendly);
    });
    registry.Register(ExtractionDroneTemplate, [](loom::GameObject& root) {
        Build(
            root, ExtractionDroneData, ExtractionDroneTree, false,
            [](Body& body) {
                MakeNPC(body, ExtractionDroneProfileData);
                auto* attack = body.root->AddComponent<ExtractionDroneAttack>();
                attack->_invincibleBuffData = loom::AssetRef<BuffData>(InvincibleBuff);
                attack->_normalDisplay = loom::GameObject::Create("Normal", body.display);
                attack->_activatingDisplay = loom::GameObject::Create("Activating", body.display);
                attack->_activatingDisplay->SetActive(false);
                attack->_loadingBarGroup = loom::GameObject::Create("LoadingBar", body.root);
                attack->_loadingBarGroup->SetActive(false);
                attack->_activatingDuration = 3.0f;
            },
            friendly);
    });
    registry.Register(TowerTemplate, [](loom::GameObject& root) {
        Build(
            root, TowerData, TowerTree, false, [](Body&) {}, Agents::EDesignTimeFaction::Player);
    });
    // A cat on the players' side that no player drives: its tree picks the
    // input state, the attack turns it into look, trigger, collect and revive.
    registry.Register(CompanionCatTemplate, [](loom::GameObject& root) {
        Build(
            root, CompanionCatData, CompanionCatTree, true,
            [](Body& body) {
                loom::GameObject& cat = *body.root;
                auto* direction = cat.AddComponent<Agents::AgentDirection>();
                (void)direction;
                cat.AddComponent<Agents::AgentBeingRevivedController>();
                cat.AddComponent<Agents::AgentRevivingOthersController>();
                cat.AddComponent<CharacterBark>();
                cat.AddComponent<CatCharacterAttack>();
                // Where the held weapon's models hang, beside the display.
                loom::GameObject::Create("WeaponDisplay", &cat);
                if (CatBodyExtension) {
                    body.cat = true;
                    CatBodyExtension(*body.display);
                }
            },
            Agents::EDesignTimeFaction::Player);
        auto* agent = root.GetComponent<Agents::CharacterAgent>();
        // The targeting and the collection gun a player's cat has: the shot
        // goes at the nearest hostile, the collect tries reach resources.
        auto* autoAim = root.AddComponent<Agents::AgentAutoAim>();
        autoAim->_agent = agent;
        autoAim->_hitboxSettings.BoxExtents = {3.0f, 3.0f, 1.0f};
        auto* collector = root.AddComponent<Agents::CollectionCollider>();
        collector->_agent = agent;
        collector->_agentAutoAim = autoAim;
        collector->_hitboxSettings = {Agents::CollectHitboxSetting{{1.2f, 1.2f, 1.0f}, {0.0f, 0.6f}}};
        collector->_gunObject = loom::GameObject::Create("CollectionGun", &root);
        collector->_gunObject->SetActive(false);
        // Armed like a player, so the tree's shoot input fires its weapon.
        Weapons::ArmCharacter(root, *agent);
    });
}

}  // namespace

// A boss's shots are built from their projectile definitions on its own
// spawner, so every peer's boss holds the same templates in the same order.
Core::Projectiles::ProjectileBase* BuildProjectile(Core::Projectiles::ProjectileSpawner& spawner,
                                                   const char* key, const char* owner) {
    const Core::Projectiles::ProjectileSO* definition =
        loom::AssetRef<Core::Projectiles::ProjectileSO>(key).Get();
    if (!definition) {
        Logger::LogError(std::string(owner) + ": the projectile '" + key + "' is not loaded!");
        return nullptr;
    }
    return Weapons::ProjectileBuilder(&spawner, definition->GenerateProjectileProperties()).BuildPrefab();
}

namespace {

// A spawner of the character's own faction on its object.
Core::Projectiles::ProjectileSpawner* ArmWithSpawner(loom::GameObject& root) {
    auto* spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
    spawner->SetFactionMember(root.GetComponent<Agents::FactionMember>());
    return spawner;
}

// The blows no character's own spawner fires: a mini bomb's blast (the bomb
// is gone by then) and a squirrel's smash. Every peer's stand-alone spawner
// lists them in this order, since a record names its template by its place.
constexpr const char* MiniBombBlastProjectile = "Data/Projectiles/MiniBombBlast.json";
constexpr const char* SquirrelSmashProjectile = "Data/Projectiles/SquirrelSmash.json";
constexpr const char* StandaloneProjectileKeys[] = {MiniBombBlastProjectile, SquirrelSmashProjectile};

// The templates one stand-alone spawner holds, by definition.
class StandaloneProjectileSet final : public loom::Component {
public:
    LOOM_COMPONENT(StandaloneProjectileSet)
    bool built = false;
    std::vector<std::pair<std::string, Core::Projectiles::ProjectileBase*>> templates;
};

Core::Projectiles::ProjectileSpawner* MakeStandaloneSpawner(loom::GameObject& global, const char* name,
                                                            Agents::EDesignTimeFaction faction) {
    auto* object = loom::GameObject::Create(name, &global);
    auto* member = object->AddComponent<Agents::FactionMember>();
    member->SetDesignTimeFaction(Agents::ShippedFaction(faction));
    auto* spawner = object->AddComponent<Core::Projectiles::ProjectileSpawner>();
    spawner->SetStore(object->AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
    spawner->SetFactionMember(member);
    object->AddComponent<StandaloneProjectileSet>();
    return spawner;
}

// The template of `key` on the stand-alone spawner of the character's
// faction, the one its blow is spawned through. The spawner builds all of its
// templates at the first ask, once every definition is loaded, so every peer
// lists them alike whichever kind comes first; null without such a spawner
// or before the definitions load (the blow then spawns nothing, with a
// warning).
Core::Projectiles::ProjectileBase* StandaloneProjectile(loom::GameObject& character, const char* key) {
    auto* member = character.GetComponent<Agents::FactionMember>();
    Agents::Faction* faction = member ? member->GetFaction() : nullptr;
    if (!faction) return nullptr;
    for (Networking::INetworkGlobalService* service : Networking::NetworkGlobal::Services()) {
        auto* spawner = dynamic_cast<Core::Projectiles::ProjectileSpawner*>(service);
        auto* set = spawner ? spawner->GetComponent<StandaloneProjectileSet>() : nullptr;
        if (!set || spawner->GetFaction() != faction) continue;
        if (!set->built) {
            for (const char* wanted : StandaloneProjectileKeys)
                if (!loom::AssetRef<Core::Projectiles::ProjectileSO>(wanted).Get()) return nullptr;
            set->built = true;
            for (const char* wanted : StandaloneProjectileKeys)
                set->templates.emplace_back(wanted,
                                            BuildProjectile(*spawner, wanted, character.name().c_str()));
        }
        for (const auto& [built, projectile] : set->templates)
            if (built == key) return projectile;
        return nullptr;
    }
    return nullptr;
}

void RegisterShootingKindTemplates(loom::TemplateRegistry& registry) {
    registry.Register(RangedShooterTemplate, [](loom::GameObject& root) {
        Build(root, RangedShooterData, RangedShooterTree, true, [](Body& body) {
            Core::Projectiles::ProjectileSpawner* spawner = ArmWithSpawner(*body.root);
            auto* attack = body.root->AddComponent<SimpleRangedAttack>();
            attack->_projectile = BuildProjectile(*spawner, RangedShooterProjectile, RangedShooterTemplate);
            attack->_findAgentCondition.WithRadius(6.0f);
        });
    });
    registry.Register(TurretTemplate, [](loom::GameObject& root) {
        Build(root, TurretData, TurretTree, false, [](Body& body) {
            Core::Projectiles::ProjectileSpawner* spawner = ArmWithSpawner(*body.root);
            auto* turret = body.root->AddComponent<DummyCharacterAttack>();
            turret->_projectile = BuildProjectile(*spawner, TurretProjectile, TurretTemplate);
            turret->_attackInterval = 1.2f;
            turret->_fireDirection = {-1.0f, 0.0f};
        });
    });
}

void RegisterCampaignKindTemplates(loom::TemplateRegistry& registry) {
    registry.Register(BigBugTemplate, [](loom::GameObject& root) {
        Build(root, BigBugData, "BigBug", true, [](Body& body) {
            auto* spawner = body.root->AddComponent<Core::Projectiles::ProjectileSpawner>();
            spawner->SetStore(body.root->AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
            spawner->SetFactionMember(body.root->GetComponent<Agents::FactionMember>());
            body.root->AddComponent<SimpleMeleeAttack>();
        });
    });
    registry.Register(OrbTemplate, [](loom::GameObject& root) {
        Build(
            root, OrbData, TowerTree, false, [](Body&) {}, Agents::EDesignTimeFaction::Player);
    });
    registry.Register(SquirmKingTemplate, [](loom::GameObject& root) {
        Build(root, SquirmKingData, "SquirmKing", true, [](Body& body) {
            auto* spawner = body.root->AddComponent<Core::Projectiles::ProjectileSpawner>();
            spawner->SetStore(body.root->AddComponent<Core::Projectiles::ProjectileSpawnerStore_64>());
            spawner->SetFactionMember(body.root->GetComponent<Agents::FactionMember>());
            auto* attack = body.root->AddComponent<SquirmKingAttack>();
            const loom::Vector3 mouths[] = {{-0.6f, 1.4f, 0.0f}, {0.0f, 1.6f, 0.0f}, {0.6f, 1.4f, 0.0f}};
            for (const loom::Vector3& at : mouths) {
                auto* mouth = loom::GameObject::Create("Mouth", body.root);
                mouth->transform()->SetLocalPosition(at);
                attack->_spitSpawnPoints.push_back(mouth->transform());
            }
            attack->_slamSpawnPoint = body.root->transform();
            attack->_spitLobProjectile = BuildProjectile(*spawner, SquirmKingSpitProjectile);
            attack->_slamProjectile = BuildProjectile(*spawner, SquirmKingSlamProjectile);
            attack->_findAgentCondition.WithRadius(12.0f);
        });
    });
}

}  // namespace

void BuildHubVisitorCat(loom::GameObject& root) {
    Build(
        root, CompanionCatData, HubVisitorWanderTree, true,
        [](Body& body) {
            body.cat = true;
            body.root->AddComponent<Agents::AgentDirection>();
            body.root->AddComponent<SimpleCatCharacterAttack>();
        },
        Agents::EDesignTimeFaction::FriendlyNPCs);
}

void BuildHubWarrior(loom::GameObject& root) {
    Build(
        root, NPCData, HubWarriorTree, true,
        [](Body& body) {
            body.cat = true;
            body.root->AddComponent<Agents::AgentDirection>();
            MakeNPC(body, HubWarriorProfileData);
            body.root->AddComponent<SimpleCatCharacterAttack>();
            // Where the held weapon's models hang: the onboarding lays the
            // warrior's weapon down from there.
            loom::GameObject::Create("WeaponDisplay", body.root);
        },
        Agents::EDesignTimeFaction::FriendlyNPCs);
    // Armed like a player so it can show the weapon it hands over.
    Weapons::ArmCharacter(root, *root.GetComponent<Agents::CharacterAgent>());
}

void RegisterEnemyKindTemplates() {
    Agents::StandaloneProjectileSpawnersExtension = [](loom::GameObject& global) {
        auto* networkGlobal = global.GetComponent<Networking::NetworkGlobal>();
        if (!networkGlobal) return;
        networkGlobal->SetProjectileSpawners(
            MakeStandaloneSpawner(global, "EnemyProjectileSpawner", Agents::EDesignTimeFaction::Enemy),
            MakeStandaloneSpawner(global, "PlayerProjectileSpawner", Agents::EDesignTimeFaction::Player),
            MakeStandaloneSpawner(global, "FriendlyGhostProjectileSpawner",
                                  Agents::EDesignTimeFaction::FriendlyGhost));
    };
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(SquirmKingTemplate)) RegisterCampaignKindTemplates(registry);
    if (registry.Has(SmallBugTemplate)) return;
    // The plain walker: its blow from a spawner of its own faction. Its feet
    // are what a player's aim lock looks for and what stops it at walls.
    registry.Register(RootlingTemplate, [](loom::GameObject& root) {
        Build(root, RootlingData, RootlingTree, true, [](Body& body) {
            ArmWithSpawner(*body.root);
            body.root->AddComponent<SimpleMeleeAttack>();
        });
    });
    registry.Register(SmallBugTemplate, [](loom::GameObject& root) {
        Build(root, SmallBugData, "SmallBug", true, [](Body& body) {
            auto* attack = body.root->AddComponent<SmallBugAttack>();
            attack->_feetCollider = body.feet;
            // The hug carries the bug on the player's head, so its place stops
            // travelling while it clings and is taken up again from where it
            // lets go.
            attack->_networkTransform = body.placement;
            attack->_interpolationTarget = body.interpolated;
            attack->_displayGroup = body.display->transform();
            attack->_propDisplaySortingGroup = body.display->AddComponent<loom::render::SortingGroup>();
            attack->_groundDisplay = body.shadow;
            attack->_faceHugBuffData = Buff(FaceHugBuff);
            attack->_basicAttackEventName = "Play_SmallBugBite";
            body.callbacks->AddCallback(attack);
        });
    });
    registry.Register(GrabberTemplate, [](loom::GameObject& root) {
        Build(root, GrabberData, "Grabber", true, [](Body& body) {
            auto* attack = body.root->AddComponent<GrabberAttack>();
            attack->_grabBuffData = Buff(GrabBuff);
            attack->_grabPoint = loom::GameObject::Create("GrabPoint", body.root)->transform();
            body.callbacks->AddCallback(attack);
        });
    });
    registry.Register(IttanMomenTemplate, [](loom::GameObject& root) {
        Build(root, IttanMomenData, "IttanMomen", true, [](Body& body) {
            auto* attack = body.root->AddComponent<IttanMomenAttack>();
            attack->_mummifyBuffData = Buff(MummifyBuff);
            attack->_feetCollider = loom::GameObject::Create("Feet", body.root);
            attack->_groundDisplay = body.shadow;
        });
    });
    registry.Register(KamikakushiTemplate, [](loom::GameObject& root) {
        Build(root, KamikakushiData, "Kamikakushi", true, [](Body& body) {
            auto* attack = body.root->AddComponent<KamikakushiAttack>();
            attack->_potency = 20;
            body.callbacks->AddCallback(attack);
        });
    });
    registry.Register(MiniBombTemplate, [](loom::GameObject& root) {
        Build(root, MiniBombData, "MiniBomb", true, [](Body& body) {
            auto* attack = body.root->AddComponent<MiniBombAttack>();
            attack->_invincibleBuff = Buff(InvincibleBuff);
            // The reach kept on a mission without a stage entry of its own.
            attack->_findAgentCondition.WithRadius(1.0f);
            attack->_projectileOnDeath = StandaloneProjectile(*body.root, MiniBombBlastProjectile);
            body.callbacks->AddCallback(attack);
        });
    });
    registry.Register(MotherBombTemplate, [](loom::GameObject& root) {
        Build(root, MotherBombData, "MotherBomb", false, [](Body& body) {
            body.root->AddComponent<MotherBombAttack>()->_miniBombTemplate = MiniBombTemplate;
        });
    });
    registry.Register(SquirrelTemplate, [](loom::GameObject& root) {
        Build(root, SquirrelData, "Squirrel", true, [](Body& body) {
            auto* attack = body.root->AddComponent<SquirollAttack>();
            attack->_carrier = loom::GameObject::Create("Carrier", body.root)->transform();
            attack->_telegraph = loom::GameObject::Create("Telegraph", body.root)->transform();
            attack->_feetCollider = body.feet;
            attack->_basicAttackEventName = "Play_SquirrelSmash";
            attack->_smashGroundAOEProjectile = StandaloneProjectile(*body.root, SquirrelSmashProjectile);
            body.callbacks->AddCallback(attack);
        });
    });
    registry.Register(TrainingDummyTemplate, [](loom::GameObject& root) {
        Build(root, TrainingDummyData, "TrainingDummy", false, [](Body& body) {
            auto* attack = body.root->AddComponent<GeneralCharacterAttack>();
            attack->_feetCollider = loom::GameObject::Create("Feet", body.root);
            attack->_hitBoxObject = body.hitbox;
        });
    });
    registry.Register(DungeonEggTemplate, [](loom::GameObject& root) {
        Build(root, DungeonEggData, "DungeonEgg", false,
              [](Body& body) { body.root->AddComponent<DungeonEggAttack>(); });
    });
    RegisterShootingKindTemplates(registry);
    RegisterCompanionTemplates(registry);
}

}  // namespace Quillmoor::Enemies
