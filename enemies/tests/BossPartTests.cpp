// The boss parts a player fights, built from their shipped templates,
// definitions and trees: a mission cat's aim lock finds each of them and its
// blow down that aim takes hit points; the claws and the head the squirm
// queen's tail raises in its battle fight at once, after whom the tail hunts
// (the players' cats from the battle's start when her room placed her);
// and a claw goes down and comes up alike on the host and on a client,
// coming up beside its player, on the player's own tile when both tiles
// beside it are taken, and there too when that one is taken as well. On
// walkable ground the head walks after the cat and its smash hurts within
// its area only.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArmedCatKit.h"
#include "BossTestKit.h"
#include "agents/AgentDirection.h"
#include "agents/AgentManager.h"
#include "agents/AgentMultiplierService.h"
#include "agents/AgentTemplates.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/Effects.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/bosses/SquirmQueenAttacks.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/content/EnemyContent.h"
#include "maps/model/Map.h"
#include "maps/pathfinding/SetupAStarStep.h"
#include "net/NetworkTemplates.h"
#include "net/context/GameContext.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/tilemap/Grid.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/model/Weapon.h"
#include "weapons/model/WeaponFireEvent.h"

namespace Quillmoor::Enemies::testing {
namespace {

// The boss parts' definitions, trees and shots, as the round loads them.
const std::vector<std::string> kBossPartContent = {"Data/Bosses/BushiBushi.json",
                                                   "Data/Bosses/RangeBot.json",
                                                   "Data/Bosses/SquirmQueen.json",
                                                   "Data/Bosses/SquirmQueenClaw.json",
                                                   "Data/Bosses/SquirmQueenHead.json",
                                                   "Data/Bosses/Drill.json",
                                                   "Data/Behaviors/BushiBushi.json",
                                                   "Data/Behaviors/RangeBot.json",
                                                   "Data/Behaviors/SquirmQueenTail.json",
                                                   "Data/Behaviors/SquirmQueenClaw.json",
                                                   "Data/Behaviors/SquirmQueenHead.json",
                                                   "Data/Behaviors/Drill.json",
                                                   "Data/Projectiles/SquirmKingSpit.json",
                                                   "Data/Projectiles/SquirmQueenClawCrack.json",
                                                   "Data/Projectiles/BigBoneProjectile.json",
                                                   "Data/Projectiles/TurretShot.json",
                                                   "Data/Projectiles/SquirmQueenSmash.json",
                                                   "Data/UniqueFiringObjects/RingTurret.json"};

// A map on `grid` whose `width` × `depth` cells are ground on both layers,
// made the current map.
std::unique_ptr<Maps::Map> CurrentGroundMap(loom::tilemap::Grid* grid, int width, int depth) {
    auto map = std::make_unique<Maps::Map>(width, depth, 2, grid);
    Maps::TileGrid& tiles = *map->MainArea().TileData;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < depth; ++y)
            for (int z = 0; z < 2; ++z) tiles(x, y, z).TileType = Maps::TileType::Ground;
    map->InitRegionalPlaceObjectAlgorithm();
    Maps::Models::GameContext::SetCurrentMap(map.get());
    return map;
}

// A ground map of `width` × `depth` cells in `scene`, made the current map;
// characters stand on its layer 1 (world z 2).
std::unique_ptr<Maps::Map> GroundMapIn(loom::Scene* scene, int width, int depth) {
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
    grid->SetCellSize({1, 1, 1});
    auto map = CurrentGroundMap(grid, width, depth);
    return map;
}

// A ground map of `width` × `depth` cells laid out as a round's map is
// (isometric cells, characters on layer 1 at world z 2), made the current
// map, with the path-finding grid the round's grid step gives its area.
std::unique_ptr<Maps::Map> WalkableGroundMapIn(loom::Scene* scene, int width, int depth) {
    auto* grid = loom::GameObject::Create("WalkableGrid", scene)->AddComponent<loom::tilemap::Grid>();
    auto map = CurrentGroundMap(grid, width, depth);
    auto* paths = loom::pathfinding::PathfindingSystem::For(scene);
    EXPECT_NE(paths, nullptr) << "the round's scene has its path-finding system";
    if (paths) {
        loom::pathfinding::GridGraph* graph = paths->AddGridGraph();
        Maps::SetupAStarStep::ConfigureGrid(*graph, map->MainArea());
        paths->Scan(*graph);
        Maps::SetupAStarStep::SetUpWalkableNodes(*graph, *map, Maps::MainMapAreaId);
    }
    return map;
}

// Sets `agent` down at `at` as a teleport does, so that the next tick keeps it there.
void SetDown(Agents::Agent& agent, loom::Vector3 at) {
    agent.transform()->SetPosition(at);
    if (auto* networked = agent.gameObject()->GetComponent<loom::net::NetworkTransform>())
        networked->Teleport({at.x, at.y});
}

float Apart(const Agents::Agent& a, const Agents::Agent& b) {
    const loom::Vector3 p = a.transform()->position(), q = b.transform()->position();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Whether `character` lists `agent` among its tree's targets.
bool Hunts(CharacterAgent& character, const Agents::Agent* agent) {
    auto* behavior = character.GetComponent<CharacterBehavior>();
    const Agents::AgentList* targets = behavior && behavior->Server_ContainsVariable("TargetAgents")
                                           ? behavior->Server_TryGetAgentListVariable("TargetAgents")
                                           : nullptr;
    if (!targets) return false;
    for (const auto& target : *targets)
        if (target.Get() == agent) return true;
    return false;
}

// A mission cat holding the starter weapon, on a ground map, among the boss
// parts of the shipped content.
struct BossPartFight : ArmedCatFixture {
    void SetUp() override {
        Quillmoor::RegisterUniqueFiringObjectTypes();
        ASSERT_NO_FATAL_FAILURE(StartShippedCatContent("enemies-boss-part-fight-cache", kBossPartContent));
        map = GroundMapIn(peers[0].scene, 24, 24);
        ASSERT_NO_FATAL_FAILURE(SpawnCat({10.5f, 10.5f, 2.0f}));
        Maps::IBossBattleManager::Set(&battle);
        ASSERT_EQ(Arm(kStarterWeapon), kStarterWeapon);
    }
    void TearDown() override {
        Maps::IBossBattleManager::Set(nullptr);
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        ArmedCatFixture::TearDown();
    }

    CharacterAgent* SpawnPart(const char* templateName, loom::Vector3 at) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(at);
        return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(templateName, request);
    }
    // The characters of `templateName` in the game.
    static std::vector<CharacterAgent*> Standing(const char* templateName) {
        std::vector<CharacterAgent*> found;
        for (CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            if (agent->object() && agent->object()->templateName() == templateName) found.push_back(agent);
        return found;
    }
    // The cat's multipliers set up as the server's arrival of its record
    // sets them: before that its damage reduction reads whole and no blow
    // takes hit points off it.
    void OpenTheCatToBlows() {
        for (auto* multipliers : cat->gameObject()->GetComponents<Agents::AgentMultiplierService>())
            multipliers->Network_InitializeMultipliers();
        Frames(1);
    }
    std::unique_ptr<Maps::Map> map;
    RecordingBossBattle battle;
};

// Each part a player fights, a step from the cat on each side: the aim lock
// turns to it, and the blow it aims takes hit points off it.
TEST_F(BossPartFight, TheAimLockTurnsToEveryBossPartAndTheBlowItAimsTakesHitPoints) {
    const struct {
        const char* templateName;
        const char* name;
    } parts[] = {{BushiBushiTemplate, "bushi-bushi"},
                 {RangeBotTemplate, "range bot"},
                 {SquirmQueenTemplate, "squirm queen's tail"},
                 {SquirmQueenClawTemplate, "squirm queen's claw"},
                 {SquirmQueenHeadTemplate, "squirm queen's head"}};
    const loom::Vector2 sides[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-0.7071f, -0.7071f}, {0.7071f, -0.7071f}};
    const loom::Vector3 at = cat->transform()->position();
    auto* aimLock = cat->GetComponent<Agents::AgentAutoAim>();
    ASSERT_NE(aimLock, nullptr);
    for (const auto& part : parts)
        for (const loom::Vector2 side : sides) {
            SCOPED_TRACE(std::string(part.name) + " toward " + std::to_string(side.x) + ", " +
                         std::to_string(side.y));
            CharacterAgent* enemy = SpawnPart(part.templateName, {at.x + 8.0f, at.y + 8.0f, at.z});
            ASSERT_NE(enemy, nullptr);
            // Opened to hits as its battle's start does; its tree stopped so
            // that it stands where it is put.
            if (auto* boss = enemy->GetComponent<BossBehavior>()) boss->TriggerBoss();
            enemy->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
            enemy->SetTransformPosition({at.x + side.x, at.y + side.y, at.z});
            Frames(2);
            loom::Vector2 aim;
            const bool found = aimLock->TryGetUnnormalizedDirectionOfNearestEnemy(aim);
            EXPECT_TRUE(found) << "the aim lock finds it";
            if (found) {
                EXPECT_GT(aim.x * side.x + aim.y * side.y, 0.7f * std::hypot(aim.x, aim.y))
                    << "and turns to it";
                Agents::IHealth* health = enemy->GetHealth();
                ASSERT_TRUE(health && health->IsDamageable());
                const int32_t full = health->CurrentHP();
                ASSERT_TRUE(Swing(aim));
                EXPECT_LT(health->CurrentHP(), full) << "the blow down the aim lands";
            }
            peers[0].runner->Despawn(enemy->object());
            Frames(2);
        }
}

// The drill a step from the cat: the aim lock turns to it from its spawn;
// once the cat has stepped into its zone its hit area opens and the blow
// down the aim takes hit points; broken, it is aimed at no more.
TEST_F(BossPartFight, TheAimLockTurnsToTheStandingDrillAndLeavesItOnceBroken) {
    const loom::Vector3 at = cat->transform()->position();
    auto* aimLock = cat->GetComponent<Agents::AgentAutoAim>();
    ASSERT_NE(aimLock, nullptr);
    CharacterAgent* drill = SpawnPart(DrillTemplate, {at.x + 1.0f, at.y, at.z});
    ASSERT_NE(drill, nullptr);
    auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
    ASSERT_NE(attack, nullptr);
    Frames(2);
    loom::Vector2 aim;
    ASSERT_TRUE(aimLock->TryGetUnnormalizedDirectionOfNearestEnemy(aim)) << "the aim lock finds it";
    EXPECT_GT(aim.x, 0.7f * std::hypot(aim.x, aim.y)) << "and turns to it";
    loom::Transform* feet = cat->transform()->Find("Feet");
    ASSERT_NE(feet, nullptr);
    attack->TriggerEnter(feet->GetComponent<loom::physics::Collider2D>());
    Frames(2);
    ASSERT_TRUE(attack->IsHitboxEnabled());
    drill->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
    Agents::IHealth* health = drill->GetHealth();
    ASSERT_TRUE(health && health->IsDamageable());
    const int32_t full = health->CurrentHP();
    ASSERT_TRUE(aimLock->TryGetUnnormalizedDirectionOfNearestEnemy(aim));
    ASSERT_TRUE(Swing(aim));
    EXPECT_LT(health->CurrentHP(), full) << "the blow down the aim lands";
    attack->Server_InvokeAction("StartDeadSequence");
    Frames(2);
    EXPECT_FALSE(aimLock->TryGetUnnormalizedDirectionOfNearestEnemy(aim)) << "broken, it is no target";
}

// The shipped drill waits closed until a cat steps into its zone; then its
// tree runs, its hit area opens to the cat's blows and it raises its ring
// turrets; felled, its tree breaks it, takes its turrets down and it leaves
// the game.
TEST_F(BossPartFight, TheShippedDrillOpensToACatInItsZoneRaisesTurretsAndBreaksWhenFelled) {
    const loom::Vector3 at = cat->transform()->position();
    CharacterAgent* drill = SpawnPart(DrillTemplate, {at.x + 6.0f, at.y, at.z});
    ASSERT_NE(drill, nullptr);
    auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
    auto* tree = drill->GetComponent<loom::bt::BehaviorTree>();
    ASSERT_TRUE(attack && tree);
    Frames(5);
    EXPECT_FALSE(attack->IsHitboxEnabled()) << "no cat near it yet";
    EXPECT_FALSE(tree->isRunning());

    SetDown(*cat, {at.x + 4.0f, at.y, at.z});
    Pump([&] { return attack->IsHitboxEnabled(); });
    ASSERT_TRUE(attack->IsHitboxEnabled()) << "a cat in its zone opens it";
    EXPECT_TRUE(tree->isRunning()) << "and starts its tree";
    Pump([&] { return !attack->Server_UFOInstances().empty(); });
    EXPECT_FALSE(attack->Server_UFOInstances().empty()) << "its attack raises a ring turret";
    EXPECT_EQ(attack->AttackState(), TurretBossAttack::EAttackState::IsAttacking);

    Agents::IHealth* health = drill->GetHealth();
    ASSERT_TRUE(health && health->IsDamageable());
    const int32_t full = health->CurrentHP();
    loom::Vector2 aim;
    auto* aimLock = cat->GetComponent<Agents::AgentAutoAim>();
    ASSERT_TRUE(aimLock && aimLock->TryGetUnnormalizedDirectionOfNearestEnemy(aim));
    ASSERT_TRUE(Swing(aim));
    EXPECT_LT(health->CurrentHP(), full) << "the cat's blow takes its hit points";

    drill->GetComponent<CharacterHealth>()->Network_Kill();
    Pump([&] { return attack->AttackState() == TurretBossAttack::EAttackState::IsDestroyed; });
    ASSERT_EQ(attack->AttackState(), TurretBossAttack::EAttackState::IsDestroyed) << "felled, it breaks";
    EXPECT_TRUE(attack->Server_UFOInstances().empty()) << "and its turrets go down with it";
    Pump([&] { return Standing(DrillTemplate).empty(); });
    EXPECT_TRUE(Standing(DrillTemplate).empty()) << "then it leaves the game";
}

// In its battle the tail raises a claw beside the nearest cat and, at its
// stage-3 health, the head: each starts its tree as it spawns, after the
// tail's targets, and the claw comes up on a tile beside the cat.
TEST_F(BossPartFight, TheClawsAndTheHeadTheTailRaisesFightAtOnceAfterTheTailsTargets) {
    const loom::Vector3 at = cat->transform()->position();
    CharacterAgent* tail = SpawnPart(SquirmQueenTemplate, {at.x + 3.0f, at.y, at.z});
    ASSERT_NE(tail, nullptr);
    // As the boss wave hands it the cats and its battle starts it.
    auto* tree = tail->GetComponent<CharacterBehavior>();
    tree->Server_TrySetVariable("TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(cat)});
    tail->GetComponent<BossBehavior>()->TriggerBoss();
    for (int i = 0; i < 3 && Standing(SquirmQueenClawTemplate).empty(); ++i)
        Pump([&] { return !Standing(SquirmQueenClawTemplate).empty(); });
    ASSERT_EQ(Standing(SquirmQueenClawTemplate).size(), 1u) << "a claw within the tail's first round";
    CharacterAgent* claw = Standing(SquirmQueenClawTemplate).front();
    EXPECT_TRUE(claw->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "the claw fights at once";
    EXPECT_TRUE(Hunts(*claw, cat)) << "after the tail's targets";
    auto* attack = claw->GetComponent<SquirmQueenClawAttack>();
    Pump([&] { return attack->HasTileReservation(); });
    EXPECT_TRUE(attack->HasTileReservation()) << "it came up on a tile";
    const loom::Vector3 up = claw->transform()->position();
    // A cell's corner beside the cat's cell.
    EXPECT_LT(std::hypot(up.x - at.x, up.y - at.y), 2.5f) << "beside the cat";

    tree->Server_TrySetIntVariable("HP", tree->Server_TryGetVariable<int32_t>("Stage3HP"));
    // The tail looks at its health once a round of its attacks.
    for (int i = 0; i < 3 && Standing(SquirmQueenHeadTemplate).empty(); ++i)
        Pump([&] { return !Standing(SquirmQueenHeadTemplate).empty(); });
    ASSERT_EQ(Standing(SquirmQueenHeadTemplate).size(), 1u) << "the head at stage 3";
    CharacterAgent* head = Standing(SquirmQueenHeadTemplate).front();
    EXPECT_TRUE(head->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "the head fights at once";
    EXPECT_TRUE(Hunts(*head, cat)) << "after the tail's targets";
}

// A queen her room placed before anyone arrived was handed no one to hunt.
// Her battle's start sets her on the cats of the players' side, and the claw
// she raises hunts the cat too and strikes at the cat's ground.
TEST_F(BossPartFight, ARoomsQueenHuntsTheCatsFromHerBattlesStartAndHerClawStrikesAtTheCat) {
    const loom::Vector3 at = cat->transform()->position();
    CharacterAgent* tail = SpawnPart(SquirmQueenTemplate, {at.x + 3.0f, at.y, at.z});
    ASSERT_NE(tail, nullptr);
    EXPECT_FALSE(Hunts(*tail, cat)) << "nobody handed her the cats";
    tail->GetComponent<BossBehavior>()->TriggerBoss();
    EXPECT_TRUE(Hunts(*tail, cat)) << "her battle's start sets her on the cats";
    for (int i = 0; i < 3 && Standing(SquirmQueenClawTemplate).empty(); ++i)
        Pump([&] { return !Standing(SquirmQueenClawTemplate).empty(); });
    ASSERT_EQ(Standing(SquirmQueenClawTemplate).size(), 1u) << "a claw within the tail's first round";
    CharacterAgent* claw = Standing(SquirmQueenClawTemplate).front();
    EXPECT_TRUE(Hunts(*claw, cat));
    auto* attack = claw->GetComponent<SquirmQueenClawAttack>();
    for (int i = 0; i < 3 && !attack->IsStriking(); ++i) Pump([&] { return attack->IsStriking(); });
    EXPECT_TRUE(attack->IsStriking()) << "the claw strikes at the cat";
}

// A cat on the map's rim column, a cell placement never grants: the claw the
// tail raises for it comes up beside it instead of waiting for that cell.
TEST_F(BossPartFight, TheTailRaisesAClawBesideACatWhoseOwnCellTakesNone) {
    const loom::Vector3 rim{23.5f, 10.5f, 2.0f};
    cat->transform()->SetPosition(rim);
    if (auto* networked = cat->GetComponent<loom::net::NetworkTransform>())
        networked->Teleport({rim.x, rim.y});
    CharacterAgent* tail = SpawnPart(SquirmQueenTemplate, {rim.x - 4.0f, rim.y, rim.z});
    ASSERT_NE(tail, nullptr);
    tail->GetComponent<BossBehavior>()->TriggerBoss();
    for (int i = 0; i < 3 && Standing(SquirmQueenClawTemplate).empty(); ++i)
        Pump([&] { return !Standing(SquirmQueenClawTemplate).empty(); });
    ASSERT_EQ(Standing(SquirmQueenClawTemplate).size(), 1u) << "a claw within the tail's first round";
    const loom::Vector3 up = Standing(SquirmQueenClawTemplate).front()->transform()->position();
    EXPECT_LT(std::hypot(up.x - rim.x, up.y - rim.y), 2.5f) << "beside the cat";
}

// At stage 3 the head comes up on a free tile of the boss room; on a map
// with no boss-room ground (a boss wave's open field) it comes up where the
// tail stands, never at the map's corner.
TEST_F(BossPartFight, TheHeadComesUpInTheBossRoomOrElseWhereTheTailStands) {
    const struct {
        const char* name;
        bool bossRoom;
    } cases[] = {{"an open field", false}, {"a boss room at the field's far side", true}};
    const loom::Vector3 tailAt{cat->transform()->position().x + 3.0f, cat->transform()->position().y,
                               cat->transform()->position().z};
    const int roomX = 16, roomY = 3, roomSide = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bossRoom) {
            Maps::TileGrid& tiles = *map->MainArea().TileData;
            for (int x = roomX; x < roomX + roomSide; ++x)
                for (int y = roomY; y < roomY + roomSide; ++y)
                    for (int z = 0; z < 2; ++z) tiles(x, y, z).AreaType = Maps::AreaType::BossRoom;
            map->InitRegionalPlaceObjectAlgorithm();
        }
        CharacterAgent* tail = SpawnPart(SquirmQueenTemplate, tailAt);
        ASSERT_NE(tail, nullptr);
        tail->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
        tail->GetComponent<SquirmQueenTailAttack>()->Server_InvokeAction("SpawnHead");
        Frames(2);
        ASSERT_EQ(Standing(SquirmQueenHeadTemplate).size(), 1u);
        CharacterAgent* head = Standing(SquirmQueenHeadTemplate).front();
        const loom::Vector3 at = head->transform()->position();
        if (c.bossRoom) {
            Maps::TilePtr tile = map->GetTileByWorldPosition(at, map->GetMapAreaIdByPosition(at));
            ASSERT_TRUE(tile) << at.ToString();
            EXPECT_EQ(tile->AreaType, Maps::AreaType::BossRoom) << at.ToString();
        } else {
            EXPECT_NEAR(at.x, tailAt.x, 1e-4f);
            EXPECT_NEAR(at.y, tailAt.y, 1e-4f);
        }
        peers[0].runner->Despawn(head->object());
        peers[0].runner->Despawn(tail->object());
        Frames(2);
    }
}

// On walkable ground the head the tail raises six steps from the cat walks
// up to it and smashes it; the cat, set down farther off, is followed and
// smashed again.
TEST_F(BossPartFight, TheHeadTheTailRaisesWalksAfterTheCatAndSmashesIt) {
    map = WalkableGroundMapIn(peers[0].scene, 40, 40);
    OpenTheCatToBlows();
    const loom::Vector3 at = cat->transform()->position();
    ASSERT_TRUE(map->GetTileByWorldPosition(at, Maps::MainMapAreaId)) << "the cat stands on the ground";
    CharacterAgent* tail = SpawnPart(SquirmQueenTemplate, {at.x - 6.0f, at.y, at.z});
    ASSERT_NE(tail, nullptr);
    // The tail stands idle: only the head may hurt the cat.
    tail->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
    tail->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
        "TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(cat)});
    tail->GetComponent<SquirmQueenTailAttack>()->Server_InvokeAction("SpawnHead");
    Frames(2);
    ASSERT_EQ(Standing(SquirmQueenHeadTemplate).size(), 1u);
    CharacterAgent* head = Standing(SquirmQueenHeadTemplate).front();
    auto* tree = head->GetComponent<CharacterBehavior>();
    const float reach = tree->Server_TryGetVariable<float>("SmashRange");
    ASSERT_GT(reach, 0.0f);
    Agents::IHealth* health = cat->GetHealth();
    ASSERT_NE(health, nullptr);

    const struct {
        const char* name;
        loom::Vector3 offset;  // where the cat is set down, from where it stands
    } legs[] = {{"from its spawn", {0.0f, 0.0f, 0.0f}}, {"after the cat stepped away", {5.0f, 2.0f, 0.0f}}};
    for (const auto& leg : legs) {
        SCOPED_TRACE(leg.name);
        const loom::Vector3 to = cat->transform()->position() + leg.offset;
        SetDown(*cat, to);
        health->Network_Heal(health->RuntimeMaxHP());
        Frames(1);
        const float start = Apart(*head, *cat);
        ASSERT_GT(start, reach + 1.0f) << "out of the smash's reach";
        const int32_t full = health->CurrentHP();
        float nearest = start;
        Pump([&] {
            SetDown(*cat, to);
            nearest = std::min(nearest, Apart(*head, *cat));
            return health->CurrentHP() < full;
        });
        EXPECT_LT(health->CurrentHP(), full) << "the smash lands, " << nearest << " from the cat";
        EXPECT_LE(nearest, reach + 0.1f) << "it walked up to the cat";
    }
}

// The head's smash, with its tree stopped, is an area about its feet: a cat
// within it loses hit points, one beyond it none, and no smash is spawned
// unless the tree says it is smashing.
TEST_F(BossPartFight, TheHeadsSmashHurtsTheCatWithinItsAreaAndNoneBeyond) {
    OpenTheCatToBlows();
    const loom::Vector3 at = cat->transform()->position();
    CharacterAgent* head = SpawnPart(SquirmQueenHeadTemplate, {at.x + 8.0f, at.y + 8.0f, at.z});
    ASSERT_NE(head, nullptr);
    head->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
    auto* attack = head->GetComponent<SquirmQueenHeadAttack>();
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(attack->_smashGroundAOEProjectile, nullptr) << "the template names its smash";
    Frames(2);
    const loom::Vector3 from = head->transform()->position();
    Agents::IHealth* health = cat->GetHealth();
    const struct {
        const char* name;
        loom::Vector2 offset;
        bool smashing;
        bool hurt;
    } cases[] = {
        {"a step to its right", {1.5f, 0.0f}, true, true},
        {"a step below it", {0.0f, -1.5f}, true, true},
        {"at its smash range, askew", {1.4f, 1.4f}, true, true},
        {"three steps to its left", {-3.0f, 0.0f}, true, false},
        {"three steps above it", {0.0f, 3.0f}, true, false},
        {"beside it, not smashing", {1.0f, 0.0f}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDown(*cat, {from.x + c.offset.x, from.y + c.offset.y, from.z});
        health->Network_Heal(health->RuntimeMaxHP());
        Frames(2);
        const int32_t full = health->CurrentHP();
        head->GetComponent<CharacterBehavior>()->Server_TrySetVariable("IsSmashing", c.smashing);
        attack->Attack("Smash");
        Frames(30);
        if (c.hurt)
            EXPECT_LT(health->CurrentHP(), full);
        else
            EXPECT_EQ(health->CurrentHP(), full);
    }
}

// The shipped claw on a host and a client, each with its own map and the
// shipped content.
struct ClawOnTwoPeers : DevicesFixture {
    void SetUp() override {
        RegisterEnemyContentTypes();
        Agents::RegisterCharacterDataTypes();
        Core::Projectiles::RegisterProjectileAssetTypes();
        Quillmoor::RegisterUniqueFiringObjectTypes();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, kGlobal);
        {
            auto in = devices->Enter(0);
            ASSERT_NO_FATAL_FAILURE(
                Testing::StartShippedContent(devices->engine(0), content, "enemies-claw-two-peers-cache"));
        }
        std::vector<loom::content::AsyncOperation> loads;
        {
            auto in = devices->Enter(0);
            for (const std::string& key : kBossPartContent) loads.push_back(content.LoadUntyped(key));
        }
        for (int i = 0; i < 600 && !ShippedContentFixture::AllDone(loads); ++i) devices->RunFrame();
        for (size_t i = 0; i < kBossPartContent.size(); ++i)
            ASSERT_NE(loads[i].AssetResult(), nullptr)
                << kBossPartContent[i] << ": " << loads[i].ErrorMessage();
        // The client finds the same definitions.
        {
            auto in = devices->Enter(1);
            loom::AssetResolver::SetCurrent(&content);
        }
        RegisterEnemyTemplates();
        for (size_t peer = 0; peer < 2; ++peer) {
            auto in = devices->Enter(peer);
            maps[peer] = GroundMapIn(peers[peer].scene, 24, 24);
        }
        devices->RunFrames(3);
    }
    void TearDown() override {
        for (size_t peer = 0; peer < 2; ++peer) {
            auto in = devices->Enter(peer);
            Maps::Models::GameContext::SetCurrentMap(nullptr);
            loom::AssetResolver::SetCurrent(nullptr);
        }
        devices.reset();
    }
    // Whether the peer's claw stands up: its hit area and its colliders on.
    bool Up(size_t peer) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(clawId);
        if (!object) return false;
        loom::Transform* hitArea = object->transform()->Find("Body");
        loom::Transform* colliders = object->transform()->Find("Colliders");
        EXPECT_TRUE(hitArea && colliders);
        if (!hitArea || !colliders) return false;
        EXPECT_EQ(hitArea->gameObject()->activeSelf(), colliders->gameObject()->activeSelf())
            << "peer " << peer;
        return hitArea->gameObject()->activeSelf();
    }

    loom::content::ContentSystem content;
    std::unique_ptr<Maps::Map> maps[2];
    loom::net::NetworkId clawId{};
};

TEST_F(ClawOnTwoPeers, AClawGoesDownAndComesUpOnEveryPeerBesideItsPlayerOrElseOnThePlayersTile) {
    const loom::Vector3 player(10.5f, 10.5f, 2.0f);
    CharacterAgent* claw = nullptr;
    loom::Vector3Int cell;
    {
        auto in = devices->Enter(0);
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(player);
        claw =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(SquirmQueenClawTemplate, request);
        ASSERT_NE(claw, nullptr);
        clawId = claw->object()->id();
        // Its tree stopped: the case asks for each step itself.
        claw->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
        Maps::TilePtr tile = maps[0]->GetTileByWorldPosition(player, maps[0]->GetMapAreaIdByPosition(player));
        ASSERT_TRUE(tile);
        cell = tile->WorldCoord;
    }
    devices->RunFrames(5);
    EXPECT_TRUE(Up(0) && Up(1)) << "it comes up where it is spawned";

    struct Case {
        const char* name;
        std::vector<loom::Vector2Int> taken;  // cells taken around the player's, by offset
        loom::Vector2Int comesUpAt;           // x offset; y −1 or 0 for a tile beside it (any)
        bool beside;
        bool holdsATile;
    };
    const Case cases[] = {
        {"a tile beside the player free", {}, {-1, 0}, true, true},
        {"both tiles beside it taken", {{-1, -1}, {-1, 0}}, {0, 0}, false, true},
        {"those and the player's own taken", {{-1, -1}, {-1, 0}, {0, 0}}, {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto in = devices->Enter(0);
            claw->GetComponent<SquirmQueenClawAttack>()->Server_InvokeAction("HideUnderground");
        }
        devices->RunFrames(5);
        EXPECT_FALSE(Up(0)) << "down on the host";
        EXPECT_FALSE(Up(1)) << "down on the client";
        std::vector<Maps::PlacedObjectData> others;
        {
            auto in = devices->Enter(0);
            for (const loom::Vector2Int offset : c.taken) {
                std::optional<Maps::PlacedObjectData> placed;
                ASSERT_TRUE(maps[0]->TryPlaceObjectAtPosition(
                    1, 1, {cell.x + offset.x, cell.y + offset.y, cell.z}, placed, false));
                others.push_back(*placed);
            }
            claw->GetComponent<CharacterBehavior>()->Server_TrySetVariable("SpawnDestination", player);
            claw->GetComponent<SquirmQueenClawAttack>()->Server_InvokeAction("ShowOnGround");
        }
        devices->RunFrames(5);
        EXPECT_TRUE(Up(0)) << "up on the host";
        EXPECT_TRUE(Up(1)) << "up on the client";
        {
            auto in = devices->Enter(0);
            const loom::Vector3 up = claw->transform()->position();
            const loom::Vector3 corner =
                maps[0]->GetGrid()->CellToWorld({cell.x + c.comesUpAt.x, cell.y + c.comesUpAt.y, cell.z});
            EXPECT_FLOAT_EQ(up.x, corner.x);
            if (c.beside)
                EXPECT_TRUE(std::fabs(up.y - corner.y) < 1e-4f || std::fabs(up.y - (corner.y - 1.0f)) < 1e-4f)
                    << up.y;
            else
                EXPECT_FLOAT_EQ(up.y, corner.y);
            EXPECT_EQ(claw->GetComponent<SquirmQueenClawAttack>()->HasTileReservation(), c.holdsATile);
            for (Maps::PlacedObjectData& placed : others) maps[0]->TryRemoveObject(placed);
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
