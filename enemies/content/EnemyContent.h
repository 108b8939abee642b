#pragma once
// The shipped enemy and the trial scenes' objects: the tree assets of
// characters as content, the plain walking enemy every enemy is built like,
// and the damage target and walking-agent spawner of the trial scenes.

#include <functional>
#include <memory>

#include "platform/bt/TreeAsset.h"
#include "platform/content/Asset.h"

namespace loom {
class GameObject;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Enemies {

// A behaviour tree as a content asset; loading one also files it in the
// tree library under its name, where characters' templates find it.
class BehaviorTreeAsset final : public loom::content::Asset {
public:
    std::shared_ptr<const loom::bt::TreeAsset> Tree;
};

inline constexpr const char* RootlingTemplate = "Rootling";
inline constexpr const char* RootlingData = "Data/Characters/Rootling.json";
inline constexpr const char* RootlingTree = "Rootling";
inline constexpr const char* DamageTargetTemplate = "Sandbox.DamageTarget";
inline constexpr const char* PathTrialWalkerTemplate = "Sandbox.Walker";
inline constexpr const char* PathTrialTemplate = "Sandbox.PathTrial";

// The enemies with a trick of their own: template, definition and buffs.
inline constexpr const char* SmallBugTemplate = "SmallBug";
inline constexpr const char* SmallBugData = "Data/Characters/SmallBug.json";
inline constexpr const char* GrabberTemplate = "Grabber";
inline constexpr const char* GrabberData = "Data/Characters/Grabber.json";
inline constexpr const char* IttanMomenTemplate = "IttanMomen";
inline constexpr const char* IttanMomenData = "Data/Characters/IttanMomen.json";
inline constexpr const char* KamikakushiTemplate = "Kamikakushi";
inline constexpr const char* KamikakushiData = "Data/Characters/Kamikakushi.json";
inline constexpr const char* MiniBombTemplate = "MiniBomb";
inline constexpr const char* MiniBombData = "Data/Characters/MiniBomb.json";
inline constexpr const char* MotherBombTemplate = "MotherBomb";
inline constexpr const char* MotherBombData = "Data/Characters/MotherBomb.json";
inline constexpr const char* SquirrelTemplate = "Squirrel";
inline constexpr const char* SquirrelData = "Data/Characters/Squirrel.json";
inline constexpr const char* TrainingDummyTemplate = "TrainingDummy";
inline constexpr const char* TrainingDummyData = "Data/Characters/TrainingDummy.json";
inline constexpr const char* DungeonEggTemplate = "DungeonEgg";
inline constexpr const char* DungeonEggData = "Data/Characters/DungeonEgg.json";
// The ranged shooter walks up to a player and fires straight shots; the
// turret stands where it spawned and fires on its period in one direction.
inline constexpr const char* RangedShooterTemplate = "RangedShooter";
inline constexpr const char* RangedShooterData = "Data/Characters/RangedShooter.json";
inline constexpr const char* RangedShooterTree = "RangedShooter";
inline constexpr const char* RangedShooterProjectile = "Data/Projectiles/ShooterShot.json";
inline constexpr const char* TurretTemplate = "Turret";
inline constexpr const char* TurretData = "Data/Characters/Turret.json";
inline constexpr const char* TurretTree = "Turret";
inline constexpr const char* TurretProjectile = "Data/Projectiles/TurretShot.json";
// The characters on the players' side: talking characters (one a mission
// leads to its escape zone), the hiding companion, the extraction drone and
// the companion cat.
inline constexpr const char* NPCTemplate = "NPC";
inline constexpr const char* NPCData = "Data/Characters/NPC.json";
inline constexpr const char* NPCTree = "NPC";
inline constexpr const char* NPCProfileData = "Data/NPCs/Blacksmith.json";
inline constexpr const char* EscortNPCTemplate = "EscortNPC";
inline constexpr const char* EscortNPCProfileData = "Data/NPCs/Quartermaster.json";
// The two scouts an escort round leads to the pod; their profile ids are
// what the escort quest counts.
inline constexpr const char* ScoutATemplate = "ScoutA";
inline constexpr const char* ScoutAProfileData = "Data/NPCs/ScoutA.json";
inline constexpr const char* ScoutBTemplate = "ScoutB";
inline constexpr const char* ScoutBProfileData = "Data/NPCs/ScoutB.json";
inline constexpr const char* TimidoTemplate = "Timido";
inline constexpr const char* TimidoData = "Data/Characters/Timido.json";
inline constexpr const char* TimidoTree = "Timido";
inline constexpr const char* TimidoProfileData = "Data/NPCs/Timido.json";
inline constexpr const char* ExtractionDroneTemplate = "ExtractionDrone";
inline constexpr const char* ExtractionDroneData = "Data/Characters/ExtractionDrone.json";
inline constexpr const char* ExtractionDroneTree = "ExtractionDrone";
inline constexpr const char* ExtractionDroneProfileData = "Data/NPCs/ExtractionDrone.json";
inline constexpr const char* CompanionCatTemplate = "CatAI";  // the name the player spawner asks for
inline constexpr const char* CompanionCatData = "Data/Characters/CompanionCat.json";
inline constexpr const char* CompanionCatTree = "CompanionCat";
// The social hub's characters no player drives: a wandering cat (the hub
// dresses it as a visiting player) and the standing warrior who talks.
inline constexpr const char* HubVisitorWanderTree = "Wanderer";
// The warrior stands and talks as "warrior"; its tree walks it to its
// "MoveDestination" once "IsBonePickedUp" is set.
inline constexpr const char* HubWarriorTree = "Warrior";
inline constexpr const char* HubWarriorProfileData = "Data/NPCs/Warrior.json";
// The hub's two are drawn as cats by the hub itself, without a drawing of
// their kind.
void BuildHubVisitorCat(loom::GameObject& root);
void BuildHubWarrior(loom::GameObject& root);
// What the appearance layer adds to the companion cat's display object (its
// cat model, drawn from its appearance data), installed at start-up; until
// then the companion cat shows the drawing of its kind.
inline std::function<void(loom::GameObject& display)> CatBodyExtension;
// The tower a tower-defence round keeps alive: a standing character with
// health on the players' side.
inline constexpr const char* TowerTemplate = "Tower";
inline constexpr const char* TowerData = "Data/Characters/Tower.json";
inline constexpr const char* TowerTree = "Tower";
// The kinds the campaign chapters spawn: the swarm's armoured bug, the ore
// orb the players defend (a standing character on their side) and the
// training grounds' boss that lobs its spit.
inline constexpr const char* BigBugTemplate = "BigBug";
inline constexpr const char* BigBugData = "Data/Characters/BigBug.json";
inline constexpr const char* OrbTemplate = "Orb";
inline constexpr const char* OrbData = "Data/Characters/Orb.json";
inline constexpr const char* SquirmKingTemplate = "SquirmKing";
inline constexpr const char* SquirmKingData = "Data/Bosses/SquirmKing.json";
inline constexpr const char* SquirmKingSpitProjectile = "Data/Projectiles/SquirmKingSpit.json";
inline constexpr const char* SquirmKingSlamProjectile = "Data/Projectiles/BigBoneProjectile.json";
inline constexpr const char* FaceHugBuff = "Data/Buffs/FaceHug.json";
inline constexpr const char* GrabBuff = "Data/Buffs/Grab.json";
inline constexpr const char* MummifyBuff = "Data/Buffs/Mummify.json";
inline constexpr const char* InvincibleBuff = "Data/Buffs/Invincible.json";
inline constexpr const char* CatchBuff = "Data/Buffs/Catch.json";

// The projectile template of the definition `key`, built on `spawner`; null,
// with one error line naming `owner`, when the definition is not loaded.
Core::Projectiles::ProjectileBase* BuildProjectile(Core::Projectiles::ProjectileSpawner& spawner,
                                                   const char* key, const char* owner = SquirmKingTemplate);

// The asset type "BehaviorTreeAsset" and the agent-list variable kind.
void RegisterEnemyContentTypes();
// The enemy and trial templates above; safe to call more than once.
void RegisterEnemyTemplates();
// The templates of the kinds above (part of RegisterEnemyTemplates).
void RegisterEnemyKindTemplates();

}  // namespace Quillmoor::Enemies
