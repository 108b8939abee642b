// The drill structure and the range-bot, and the squirm queen's tail, claw
// and head, on a host and a client at 60 ticks a second.

#include <algorithm>
#include <set>

#include "BossTestKit.h"
#include "agents/AgentFSM.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "enemies/bosses/BossServices.h"
#include "enemies/bosses/SquirmQueenAttacks.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Enemies::testing {
namespace {

// These keys link the templates to one another: RegisterTemplates stores each one in the registry
// and also writes some into attack fields such as _wallTemplate, _claw and _head. A key changed
// here changes in both places, while a literal typed into a template would not.
inline constexpr const char* kDrill = "BossTest.Drill";
inline constexpr const char* kBot = "BossTest.RangeBot";
inline constexpr const char* kWall = "BossTest.Wall";
inline constexpr const char* kTurret = "BossTest.Turret";
inline constexpr const char* kTail = "BossTest.Tail";
inline constexpr const char* kClaw = "BossTest.Claw";
inline constexpr const char* kHead = "BossTest.Head";
inline constexpr const char* kManager = "BossTest.PlayerManager";

// The wall's looping animation: keeps the start parameter it was given.
class TestParametricAnimator final : public loom::Component, public IParametricBehaviourAnimator {
public:
    LOOM_COMPONENT(TestParametricAnimator)
    static inline std::vector<float> given;
    // The list is static, so both devices and every wall append to the same one. Exact comparisons
    // against it work only because SetUp clears it, and a test that spawns walls more than once
    // has to clear it again itself.
    void OnBeforeSpawn(float initialParameterValue) override { given.push_back(initialParameterValue); }
};

// Quest messages heard on one device.
struct QuestEars final : loom::dialogue::IMessageHandler {
    std::vector<std::string> heard;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        // Joined into one string in order of arrival, so a test can compare message, parameter,
        // count and order in one step, as in "Dead/RIK_PCEE".
        heard.push_back(args.message + "/" + args.parameter);
    }
};

// The entries live in a static std::map, whose elements do not move when others are inserted, so a
// pointer to one stays valid for the rest of the run. Each call writes the same values again,
// which undoes a test's change to the id or the lifetime.
UniqueFiringObjectDataSO& TurretData(uint16_t id) {
    static std::map<uint16_t, UniqueFiringObjectDataSO> data;
    UniqueFiringObjectDataSO& entry = data[id];
    entry._ufoDataID = id;
    // Thirty seconds is 1800 frames at 60 ticks, far more than the drill test runs, so turrets
    // that vanish there were removed by the dead sequence and did not expire.
    entry._lifetimeDuration = 30.0f;
    return entry;
}

struct TurretAssets final : loom::AssetResolver {
    void* Resolve(std::type_index type, std::string_view key) override {
        // The type is matched as well as the key, and it is the pointer type that is compared. A
        // request for "ufoA" as some other type, or for an unknown turret key, falls through to
        // BossAssets.
        if (type == std::type_index(typeid(UniqueFiringObjectDataSO*))) {
            if (key == "ufoA") return &TurretData(1);
            if (key == "ufoB") return &TurretData(2);
        }
        return BossAssets::Shared().Resolve(type, key);
    }
    static TurretAssets& Shared() {
        // A function-local static outlives every fixture, so the raw pointer given to SetCurrent
        // does not dangle between tests.
        static TurretAssets assets;
        return assets;
    }
};

void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry outlasts a single test, so the templates are registered by the first SetUp
    // only. One key stands for the whole set, because a call that gets past this line registers
    // all of them.
    if (registry.Has(kDrill)) return;
    registry.Register(kWall, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        // The animator sits on a child and not on the root, so the start parameter arrives only if
        // the spawning code looks below the wall's root object.
        loom::GameObject::Create("Animated", &root)->AddComponent<TestParametricAnimator>();
    });
    registry.Register(kTurret, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<UniqueFiringObject>()->_allDataSO = {
            loom::AssetRef<UniqueFiringObjectDataSO>("ufoA"),
            loom::AssetRef<UniqueFiringObjectDataSO>("ufoB")};
    });
    // SpawnRing is listed twice on purpose, with ufoA (id 1) and then ufoB (id 2), while SpawnLine
    // has ufoB. If a lookup took the last match, ring and line would both give id 2, and the drill
    // test would see {2} in place of {1, 2}.
    auto turretList = [](TurretBossAttack& attack) {
        attack._turretTemplate = kTurret;
        attack._ufoDataList = {{"SpawnRing", loom::AssetRef<UniqueFiringObjectDataSO>("ufoA")},
                               {"SpawnRing", loom::AssetRef<UniqueFiringObjectDataSO>("ufoB")},
                               {"SpawnLine", loom::AssetRef<UniqueFiringObjectDataSO>("ufoB")}};
    };
    // turretList is captured by value because the registry keeps this builder and runs it after
    // RegisterTemplates has returned, when a reference to the local lambda would dangle.
    registry.Register(kDrill, [turretList](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* attack = root.AddComponent<RIK_PCEE_Attack>();
        turretList(*attack);
        attack->_wallTemplate = kWall;
        attack->_hitAreaParent = loom::GameObject::Create("HitArea", &root);
        attack->_energyCoreNormal = loom::GameObject::Create("CoreNormal", &root);
        attack->_energyCoreAlarm = loom::GameObject::Create("CoreAlarm", &root);
        AddTree(root, "Drill", {});
        // The agent is added last in every enemy template, so the body, and the attack and tree
        // where there are any, are already on the root when the character data is set.
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("drill"));
    });
    registry.Register(kBot, [turretList](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* shot = ArmBossSpawner(root);
        auto* attack = root.AddComponent<RangeBotBossVariantAttack>();
        turretList(*attack);
        attack->_projectile = shot;
        attack->_telegraph = loom::GameObject::Create("Telegraph", &root);
        loom::GameObject::Create("Bar", attack->_telegraph);
        // Each entry declares a tree variable as name and type. Tests and attacks reach these
        // variables by name, so the spelling here must match theirs.
        AddTree(root, "RangeBot",
                {"TargetAgents:AgentList", "AttackStartUp:Float", "AttackRecovery:Float",
                 "AttackInterval:Float", "AttackRange:Float"});
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("bot"));
    });
    registry.Register(kTail, [](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* shot = ArmBossSpawner(root);
        auto* attack = root.AddComponent<SquirmQueenTailAttack>();
        // Eggs and bombs share one projectile, so Fired(tail) counts both kinds together. The tail
        // test therefore compares the bomb total with the earlier egg count.
        attack->_poisonBombLobProjectile = attack->_spawnEggLobProjectile = shot;
        attack->_claw = kClaw;
        attack->_head = kHead;
        attack->_stage2HitboxGO = loom::GameObject::Create("Stage2", &root);
        attack->_stage3HitboxGO = loom::GameObject::Create("Stage3", &root);
        AddTree(root, "Tail",
                {"Stage3HP:Int", "IsSpittingDungeonEgg:Bool", "IsSpittingPoisonBomb:Bool",
                 "IsSpawningClaw:Bool"});
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("queen"));
    });
    registry.Register(kClaw, [](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* shot = ArmBossSpawner(root);
        auto* attack = root.AddComponent<SquirmQueenClawAttack>();
        attack->_crackGroundProjectile = shot;
        // The root is captured by reference, which holds because the lambda is used only while the
        // template is being built. Positions are local, so the targets move along with the claw.
        auto target = [&root](const char* name, loom::Vector3 at) {
            auto* object = loom::GameObject::Create(name, &root);
            object->transform()->SetLocalPosition(at);
            return object->transform();
        };
        attack->_defaultIKTarget_claw = target("DefaultClaw", {0.0f, 1.0f, 0.0f});
        attack->_defaultIKTarget_arm = target("DefaultArm", {0.0f, 2.0f, 0.0f});
        // The script targets start exactly where the default ones are, so a fresh claw is at rest
        // before any strike moves them.
        attack->_scriptIKTarget_claw = target("ScriptClaw", {0.0f, 1.0f, 0.0f});
        attack->_scriptIKTarget_arm = target("ScriptArm", {0.0f, 2.0f, 0.0f});
        AddTree(root, "Claw",
                {"AttackRange:Float", "IsAttacking:Bool", "AttackDestination:Vector3",
                 "SpawnDestination:Vector3"});
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("claw"));
    });
    registry.Register(kHead, [](loom::GameObject& root) {
        AddEnemyBody(root);
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("queen"));
    });
    registry.Register(kManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
}

struct StructurePeers : BossPeers {
    // The shared definitions are static and keep their values from test to test, so the fields the
    // tests rely on are written again each time, before the base set-up. The turret resolver goes
    // in afterwards, on each device in turn.
    void SetUp() override {
        RegisterTemplates();
        auto& ranged = EnemyAssets::Shared().ranged;
        ranged.AttackStartUp = 0.3f;
        ranged.AttackAnticipationDuration = 0.0f;
        auto& queen = BossAssets::Shared().queen;
        queen.Stage3HP = 1000;
        // The fraction is deliberate: a whole number could not show that the tree receives the
        // speed truncated to 2.
        queen.TailMovementSpeed = 2.5f;
        queen.MaxClawAmountPerPlayer = 2;
        BossAssets::Shared().claw.AttackSpeed = 4.0f;
        TestParametricAnimator::given.clear();
        BossPeers::SetUp();
        for (size_t peer = 0; peer < 2; ++peer)
            At(peer, [] { loom::AssetResolver::SetCurrent(&TurretAssets::Shared()); });
    }
    // The message systems are locals of the drill test and already gone at this point, while the
    // maps belong to the fixture and are about to go. Clearing both pointers on each device keeps
    // the next test from reaching dead objects.
    void TearDown() override {
        for (size_t peer = 0; peer < 2; ++peer) {
            At(peer, [] {
                Agents::PlayerAgent::zoneMessages = nullptr;
                Maps::Models::GameContext::SetCurrentMap(nullptr);
            });
        }
    }
    // A ground map of `width` × `depth` cells on each peer, characters
    // standing on its layer 1 (world z 2).
    void BuildMaps(int width, int depth) {
        for (size_t peer = 0; peer < 2; ++peer) {
            At(peer, [&] {
                auto* grid =
                    loom::GameObject::Create("Grid", peers[peer].scene)->AddComponent<loom::tilemap::Grid>();
                grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
                grid->SetCellSize({1, 1, 1});
                // Cells are one unit wide and start at zero, so a character at (10.5, 10.5) stands
                // in cell (10, 10). Both layers are filled with boss room ground first, then
                // placement is initialised, and only then does the map become current, so no code
                // on the device meets a half-built map.
                maps[peer] = std::make_unique<Maps::Map>(width, depth, 2, grid);
                Maps::TileGrid& tiles = *maps[peer]->MainArea().TileData;
                for (int x = 0; x < width; ++x)
                    for (int y = 0; y < depth; ++y)
                        for (int z = 0; z < 2; ++z) {
                            tiles(x, y, z).TileType = Maps::TileType::Ground;
                            tiles(x, y, z).AreaType = Maps::AreaType::BossRoom;
                        }
                maps[peer]->InitRegionalPlaceObjectAlgorithm();
                Maps::Models::GameContext::SetCurrentMap(maps[peer].get());
            });
        }
    }
    // The fixture owns the maps and GameContext receives only raw pointers, so they must stay here
    // until TearDown has cleared those.
    std::unique_ptr<Maps::Map> maps[2];
};

TEST_F(StructurePeers, EveryEntryReachesTheQuestOnEveryPeerWhileWallsAndTreeStartOnce) {
    // Declared before the message systems, which hold pointers to the ears: locals are destroyed
    // in reverse order, so the listeners outlive the systems that refer to them.
    QuestEars ears[2];
    loom::dialogue::MessageSystem messages[2];
    for (size_t peer = 0; peer < 2; ++peer) {
        At(peer, [&, peer] {
            messages[peer].AddListener(&ears[peer], "EnemyTriggerEnter", "RIK_PCEE");
            messages[peer].AddListener(&ears[peer], "Dead", "RIK_PCEE");
            // Set inside At so that each device gets its own system, which lets the two ears be
            // checked separately.
            Agents::PlayerAgent::zoneMessages = &messages[peer];
        });
    }
    CharacterAgent* drill = SpawnEnemy(nullptr, kDrill);
    ASSERT_TRUE(drill);
    std::vector<CharacterAgent*> players = {SpawnPlayerSide(5, 5), SpawnPlayerSide(6, 5),
                                            SpawnPlayerSide(7, 5)};
    devices->RunFrames(3);
    At(0, [&] {
        auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
        EXPECT_FALSE(attack->IsHitboxEnabled());
        // Entries are triggered on the host alone. Each of the three must send its own quest
        // message, but only the first may start the walls and the tree, so three entries still
        // leave two walls and not six.
        for (CharacterAgent* player : players)
            attack->TriggerEnter(
                player->transform()->Find("Feet")->GetComponent<loom::physics::Collider2D>());
        // A collider that is not a player's feet does nothing.
        attack->TriggerEnter(players[0]
                                 ->transform()
                                 ->Find("Body")
                                 ->gameObject()
                                 ->AddComponent<loom::physics::BoxCollider2D>());
        EXPECT_EQ(attack->Server_ChildWalls().size(), 2u) << "walls once";
        EXPECT_TRUE(attack->Server_HasBegunAttackSequence());
        EXPECT_TRUE(drill->GetComponent<loom::bt::BehaviorTree>()->isRunning()) << "the tree started";
    });
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer) {
        // The whole list is compared, so it also proves that the Body collider sent nothing and
        // that the client hears each host entry exactly once.
        EXPECT_EQ(ears[peer].heard, std::vector<std::string>(3, "EnemyTriggerEnter/RIK_PCEE"))
            << "peer " << peer;
        At(peer, [&] { EXPECT_TRUE(On<RIK_PCEE_Attack>(peer)->IsHitboxEnabled()); });
    }
    // With two walls, wall i starts at i / 2, which gives 0 and 0.5. As both devices share the
    // list, a spawn callback that also ran on the client would make it longer and fail here.
    EXPECT_EQ(TestParametricAnimator::given, (std::vector<float>{0.0f, 0.5f}))
        << "spread evenly along the path";

    // Two turrets, then the dead sequence.
    At(0, [&] {
        auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
        attack->Server_InvokeAction("SpawnRing");
        attack->Server_InvokeAction("SpawnLine");
        ASSERT_EQ(attack->Server_UFOInstances().size(), 2u);
        // A set is used because only the kinds matter here, not the order in which the instances
        // are stored.
        std::set<uint16_t> kinds;
        for (const auto& [key, turret] : attack->Server_UFOInstances())
            kinds.insert(turret->Data()->UFODataID());
        EXPECT_EQ(kinds, (std::set<uint16_t>{1, 2})) << "a name of two entries spawns the first";
    });
    // Capturing starts before the dead sequence and lasts through the following frames, so a
    // complaint logged by a later turret removal is caught as well.
    loom::ScopedLogCapture log;
    At(0, [&] { drill->GetComponent<RIK_PCEE_Attack>()->Server_InvokeAction("StartDeadSequence"); });
    devices->RunFrames(3);
    At(0, [&] {
        auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
        EXPECT_TRUE(attack->Server_UFOInstances().empty());
        EXPECT_TRUE(attack->Server_ChildWalls().empty());
    });
    for (size_t peer = 0; peer < 2; ++peer)
        At(peer, [&] {
            EXPECT_EQ(On<RIK_PCEE_Attack>(peer)->AttackState(), TurretBossAttack::EAttackState::IsDestroyed);
        });
    EXPECT_FALSE(log->Contains("does not contain key")) << "every turret was listed";

    At(0, [&] { drill->GetComponent<CharacterHealth>()->Network_Kill(); });
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer)
        EXPECT_EQ(ears[peer].heard.back(), "Dead/RIK_PCEE") << "peer " << peer;
}

TEST_F(StructurePeers, WallCountsSpreadTheWallsAndAreBounded) {
    struct Case {
        int32_t walls;
        std::vector<float> parameters;
    };
    // Three walls start at i / 3, that is 0, 1/3 and 2/3. Zero walls is a valid count: no
    // parameter is given, yet the alarm core must still switch on.
    for (const Case& c : {Case{3, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}}, Case{0, {}}}) {
        TestParametricAnimator::given.clear();
        CharacterAgent* drill = SpawnEnemy(nullptr, kDrill);
        At(0, [&] {
            auto* attack = drill->GetComponent<RIK_PCEE_Attack>();
            attack->_numberOfWallsToSpawn = c.walls;
            attack->Server_TrySpawnWalls();
            EXPECT_TRUE(attack->_energyCoreAlarm->activeSelf()) << "the alarm even without walls";
        });
        // An assertion that stops the test, because the loop below indexes the recorded list by
        // the expected size.
        ASSERT_EQ(TestParametricAnimator::given.size(), c.parameters.size());
        for (size_t i = 0; i < c.parameters.size(); ++i)
            EXPECT_FLOAT_EQ(TestParametricAnimator::given[i], c.parameters[i]);
    }
    EXPECT_EQ(ClampBossSpawnCount(500, "walls"), MaxBossSpawnCount) << "downloaded counts are bounded";
}

TEST_F(StructurePeers, TheRangeBotShowsOneTelegraphForARepeatedAngleAndShootsWhereItAimed) {
    CharacterAgent* target = SpawnPlayerSide(3.0f, 3.0f);
    CharacterAgent* bot = SpawnEnemy(At(0.0f, 0.0f), kBot);
    ASSERT_TRUE(target && bot);
    devices->RunFrames(3);
    At(0, [&] {
        *bot->GetComponent<CharacterBehavior>()->Server_TryGetAgentListVariable("TargetAgents") = {target};
        auto* attack = bot->GetComponent<RangeBotBossVariantAttack>();
        // The target at (3, 3) seen from the bot at (0, 0) lies at 45 degrees. Both calls find
        // that same angle, so the second must not show the telegraph again on either device.
        attack->Server_InvokeAction("SetTelegraph");
        attack->Server_InvokeAction("SetTelegraph");
        EXPECT_EQ(attack->TelegraphAngle(), 45);
    });
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer)
        At(peer, [&] {
            EXPECT_EQ(On<RangeBotBossVariantAttack>(peer)->TelegraphShownCount(), 1) << "peer " << peer;
        });
    // The target moves; the shot keeps the telegraphed direction.
    At(0, [&] {
        // Aiming afresh would now give a shot along negative x with no y part. Equal and positive
        // x and y therefore prove that the stored 45 degrees were used.
        target->transform()->SetPosition({-4.0f, 0.0f, 2.0f});
        bot->GetComponent<RangeBotBossVariantAttack>()->Attack("");
    });
    const auto fired = Fired(bot);
    ASSERT_EQ(fired.size(), 1u);
    const loom::Vector3 direction(fired[0].FireDirection);
    EXPECT_NEAR(direction.x, direction.y, 1e-3f);
    EXPECT_GT(direction.x, 0.0f);
}

TEST_F(StructurePeers, TheTailLandsEggsOnFreeTilesAndBombsEveryPlayer) {
    BuildMaps(20, 20);
    Agents::PlayerManager* manager = nullptr;
    At(0, [&] { manager = peers[0].runner->Spawn(kManager)->GetComponent<Agents::PlayerManager>(); });
    CharacterAgent* alive = SpawnPlayerSide(10.5f, 10.5f);
    CharacterAgent* other = SpawnPlayerSide(4.5f, 4.5f);
    CharacterAgent* tail = SpawnEnemy(At(15.5f, 15.5f), kTail);
    ASSERT_TRUE(alive && other && tail);
    devices->RunFrames(3);
    At(0, [&] {
        // The bombs are aimed at the manager's players, so both are added to it by hand before the
        // tail attacks.
        manager->Server_AddPlayer(alive);
        manager->Server_AddPlayer(other);
        auto* tree = tail->GetComponent<CharacterBehavior>();
        EXPECT_EQ(tree->Server_TryGetVariable<int32_t>("Stage3HP"), 1000);
        EXPECT_EQ(tree->Server_TryGetVariable<float>("MovementSpeed"), 2.0f) << "2.5 truncates to 2";

        auto* attack = tail->GetComponent<SquirmQueenTailAttack>();
        // Both requests are raised together to show that one Attack serves one of them: the egg
        // flag is cleared, and the bomb flag stays up for a later call.
        tree->Server_TrySetVariable("IsSpittingDungeonEgg", true);
        tree->Server_TrySetVariable("IsSpittingPoisonBomb", true);
        attack->Attack("");
        EXPECT_FALSE(tree->Server_TryGetVariable<bool>("IsSpittingDungeonEgg"));
        EXPECT_TRUE(tree->Server_TryGetVariable<bool>("IsSpittingPoisonBomb")) << "eggs come first, alone";
    });
    auto eggs = Fired(tail);
    // The reservation around a cell with both radii 1 offers the two cells
    // left of it, so the third egg of the spit finds no free tile.
    ASSERT_EQ(eggs.size(), 2u);
    At(0, [&] {
        // Every reservation was given back.
        std::optional<Maps::PlacedObjectData> again;
        // Placing an object succeeds only on a free tile, so this probes the two cells where the
        // eggs landed. Each probe is removed straight away, or the first could block the second,
        // whose neighbourhood overlaps it.
        EXPECT_TRUE(maps[0]->TryPlaceObjectAtPosition(1, 1, {9, 9, 2}, again, false));
        if (again) maps[0]->TryRemoveObject(*again);
        EXPECT_TRUE(maps[0]->TryPlaceObjectAtPosition(1, 1, {9, 10, 2}, again, false));
        if (again) maps[0]->TryRemoveObject(*again);
    });

    // Bombs around every player.
    At(0, [&] {
        auto* tree = tail->GetComponent<CharacterBehavior>();
        tree->Server_TrySetVariable("IsSpittingPoisonBomb", true);
        tail->GetComponent<SquirmQueenTailAttack>()->Attack("");
        EXPECT_FALSE(tree->Server_TryGetVariable<bool>("IsSpittingPoisonBomb"));
    });
    // Fired keeps the earlier shots, so the expected total is 2 eggs + 3 bombs x 2 players = 8.
    EXPECT_EQ(Fired(tail).size(), eggs.size() + 6) << "three around each of two living players";
}

TEST_F(StructurePeers, TheTailKeepsItsClawsUnderTheCapAndSpawnsOneHead) {
    BuildMaps(20, 20);
    CharacterAgent* player = SpawnPlayerSide(10.5f, 10.5f);
    CharacterAgent* tail = SpawnEnemy(At(15.5f, 15.5f), kTail);
    ASSERT_TRUE(player && tail);
    // The id is kept because the tail is gone by the last claw count. Looking it up then gives
    // null, where the old pointer would dangle.
    const loom::net::NetworkId tailId = id;
    devices->RunFrames(3);
    // Returns whether the request is still raised after Attack. It is false both when a claw
    // spawned and when the cap refused one, so each call needs a claw count beside it. The two
    // frames let the spawn or refusal settle before that count.
    auto requestClaw = [&] {
        bool standing = false;
        At(0, [&] {
            auto* tree = tail->GetComponent<CharacterBehavior>();
            tree->Server_TrySetVariable("IsSpawningClaw", true);
            tail->GetComponent<SquirmQueenTailAttack>()->Attack("");
            standing = tree->Server_TryGetVariable<bool>("IsSpawningClaw");
        });
        devices->RunFrames(2);
        return standing;
    };
    // The living claws in the game; while the tail lives, its own count agrees.
    auto claws = [&] {
        int count = 0;
        At(0, [&] {
            for (CharacterAgent* agent :
                 Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
                if (agent->GetComponent<SquirmQueenClawAttack>() &&
                    agent->GetComponent<CharacterHealth>()->CurrentHP() > 0)
                    ++count;
            if (loom::net::NetworkObject* object = peers[0].runner->FindObject(tailId)) {
                EXPECT_EQ(object->GetComponent<SquirmQueenTailAttack>()->CurrentClawAmount(), count);
            }
        });
        return count;
    };
    // A taken tile under the target: the claw comes up beside it instead.
    std::optional<Maps::PlacedObjectData> taken;
    // This is the cell the player stands on, so the claw cannot take the target's own tile. It is
    // released before the next request.
    At(0, [&] { ASSERT_TRUE(maps[0]->TryPlaceObjectAtPosition(1, 1, {10, 10, 2}, taken, false)); });
    EXPECT_FALSE(requestClaw());
    EXPECT_EQ(claws(), 1);
    At(0, [&] { maps[0]->TryRemoveObject(*taken); });
    EXPECT_FALSE(requestClaw());
    EXPECT_EQ(claws(), 2);
    // With one player and MaxClawAmountPerPlayer at 2 the cap is two claws, so the third request
    // must end without a spawn.
    EXPECT_FALSE(requestClaw()) << "refused at the cap, and the request cleared";
    EXPECT_EQ(claws(), 2);
    At(0, [&] {
        for (CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents()) {
            if (agent->GetComponent<SquirmQueenClawAttack>()) {
                agent->GetComponent<CharacterHealth>()->Network_Kill();
                // One death is wanted, and leaving the loop also avoids walking on through a list
                // that the kill may have changed.
                break;
            }
        }
    });
    devices->RunFrames(2);
    EXPECT_EQ(claws(), 1);
    EXPECT_FALSE(requestClaw());
    EXPECT_EQ(claws(), 2) << "one died, the next request spawns one";

    At(0, [&] {
        tail->GetComponent<SquirmQueenTailAttack>()->Server_InvokeAction("SpawnHead");
        tail->GetComponent<SquirmQueenTailAttack>()->Server_InvokeAction("SpawnHead");
        EXPECT_FALSE(tail->GetComponent<SquirmQueenTailAttack>()->_stage2HitboxGO->activeSelf());
        EXPECT_TRUE(tail->GetComponent<SquirmQueenTailAttack>()->_stage3HitboxGO->activeSelf());
    });
    int heads = 0;
    At(0, [&] {
        for (CharacterAgent* agent :
             Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents())
            heads += agent->gameObject()->name().find("Head") != std::string::npos ? 1 : 0;
    });
    EXPECT_EQ(heads, 1) << "a second call spawns nothing";

    // Dying, the tail takes its claws with it.
    At(0, [&] { tail->GetComponent<CharacterHealth>()->Network_Kill(); });
    devices->RunFrames(2);
    EXPECT_EQ(claws(), 0);
}

TEST_F(StructurePeers, AClawStrikesWithinItsReachOnEveryPeerAndCracksTheGroundOnce) {
    struct Case {
        loom::Vector3 aim;
        loom::Vector3 lands;
    };
    // Offsets from the body show the rule. Sideways, -5 is cut to -2.5 and 0.2 is pushed out to
    // 0.5; in y, 3 is cut to 1.5 and 0 becomes -0.5. An offset of (-1, -1) is within reach and
    // stays as it is, so (9, 9) is hit exactly.
    const loom::Vector3 body(10.0f, 10.0f, 2.0f);
    for (const Case& c :
         {Case{{5.0f, 10.0f, 2.0f}, {7.5f, 9.5f, 2.0f}}, Case{{10.2f, 10.0f, 2.0f}, {10.5f, 9.5f, 2.0f}},
          Case{{11.0f, 13.0f, 2.0f}, {11.0f, 11.5f, 2.0f}}, Case{{9.0f, 9.0f, 2.0f}, {9.0f, 9.0f, 2.0f}}}) {
        const loom::Vector3 got = SquirmQueenClawAttack::ClampedStrikePoint(body, c.aim);
        EXPECT_FLOAT_EQ(got.x, c.lands.x) << c.aim.ToString();
        EXPECT_FLOAT_EQ(got.y, c.lands.y) << c.aim.ToString();
    }

    CharacterAgent* claw = SpawnEnemy(At(10.0f, 10.0f), kClaw);
    ASSERT_TRUE(claw);
    devices->RunFrames(3);
    At(0, [&] {
        auto* tree = claw->GetComponent<CharacterBehavior>();
        EXPECT_EQ(tree->Server_TryGetVariable<float>("AttackRange"), BossAssets::Shared().claw.AttackRange);
        // The destination must be in the tree before the attack runs. It lies almost 5 units to
        // the left, so the strike is clamped to x = 10 - 2.5 = 7.5, and the same point has to
        // reach the client.
        tree->Server_TrySetVariable("AttackDestination", loom::Vector3(5.0001f, 10.0f, 2.0f));
        auto* attack = claw->GetComponent<SquirmQueenClawAttack>();
        attack->Server_InvokeAction("SetStartPosition");
        tree->Server_TrySetVariable("IsAttacking", true);
        attack->Attack("");
    });
    devices->RunFrames(3);
    for (size_t peer = 0; peer < 2; ++peer) {
        At(peer, [&] {
            const loom::Vector3 at = On<SquirmQueenClawAttack>(peer)->AttackPosition();
            EXPECT_FLOAT_EQ(at.x, 7.5f) << "2.5 to the left, peer " << peer;
            EXPECT_FLOAT_EQ(at.y, 9.5f);
        });
    }
    bool done = false;
    // Stops as soon as the host clears the request. The limit of 600 frames, ten seconds of game
    // time, turns a strike that never ends into a failure and not a hang.
    for (int guard = 0; guard < 600 && !done; ++guard) {
        devices->RunFrame();
        At(0, [&] {
            done = !claw->GetComponent<CharacterBehavior>()->Server_TryGetVariable<bool>("IsAttacking");
        });
    }
    EXPECT_TRUE(done) << "the strike ends and clears the request";
    const auto cracks = Fired(claw);
    ASSERT_EQ(cracks.size(), 1u);
    // The crack appears at the clamped point, not at the 5.0001 that was asked for.
    EXPECT_NEAR(loom::Vector3(cracks[0].FirePosition).x, 7.5f, 1e-3f);
    At(1, [&] {
        EXPECT_FALSE(On<SquirmQueenClawAttack>(1)->IsStriking() ||
                     On<SquirmQueenClawAttack>(1)->IsReturning());
    });
}

TEST_F(StructurePeers, AClawLooksForItsTileEachFrameUntilItIsGone) {
    CharacterAgent* claw = SpawnEnemy(At(10.0f, 10.0f), kClaw);
    ASSERT_TRUE(claw);
    const loom::net::NetworkId clawId = id;
    devices->RunFrames(3);
    At(0, [&] {
        claw->GetComponent<CharacterBehavior>()->Server_TrySetVariable("SpawnDestination",
                                                                       loom::Vector3(10.0f, 10.0f, 2.0f));
        // No map has been built yet, so the search cannot succeed and has to carry on from frame
        // to frame without one.
        claw->GetComponent<SquirmQueenClawAttack>()->Server_InvokeAction("ShowOnGround");
    });
    devices->RunFrames(5);
    At(0, [&] {
        EXPECT_TRUE(claw->GetComponent<SquirmQueenClawAttack>()->IsSearchingForTile())
            << "no map: still looking";
    });
    // A map without that cell: the search goes on; then the claw despawns.
    BuildMaps(4, 4);
    devices->RunFrames(3);
    At(0, [&] {
        EXPECT_TRUE(claw->GetComponent<SquirmQueenClawAttack>()->IsSearchingForTile());
        claw->Server_DespawnFromGame();
    });
    devices->RunFrames(10);
    // Looked up by id because the claw pointer is no longer valid. The ten frames before it give a
    // search that was still running the chance to touch the despawned claw.
    EXPECT_EQ(OnObject<SquirmQueenClawAttack>(0, clawId), nullptr) << "the search ended with the claw";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
