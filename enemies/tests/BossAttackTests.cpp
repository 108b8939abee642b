// A boss waiting for its battle, the two lobbing bosses and the spotlight,
// on a host and a client at 60 ticks a second.

#include <algorithm>

#include "BossTestKit.h"
#include "core/data/DataManager.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CampaignEvents.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/LobbingBossAttacks.h"
#include "enemies/bosses/SpotlightAttack.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Runs boss attacks on a host and a client and checks when they act, counted in ticks from the
// moment they were asked or found a player. The templates are registered once; each test then
// spawns an enemy, drives it on the host by calling its components or letting frames pass, and
// compares shots, tree variables, events and logs with ticks worked out from the tuning. Code that
// touches a peer's objects or services runs inside At for that peer, while the recorders are
// locals of the test and are read after the frames have run.
inline constexpr const char* kBoss = "BossTest.Boss";
inline constexpr const char* kKing = "BossTest.SquirmKing";
inline constexpr const char* kBushi = "BossTest.Bushi";
inline constexpr const char* kSpotlight = "BossTest.Spotlight";
inline constexpr const char* kSpotted = "BossTest.Spotted";

// Takes the place of the behavior component on the plain boss, so the battle test can see the tree
// being switched on without a tree. The other members give neutral answers: not spawning,
// following nobody and no target list.
class ToggleRecorder final : public Recording<Agents::ICharacterBehavior> {
public:
    ToggleRecorder() : Recording("Behavior") {}
    std::vector<bool> toggles;
    bool Server_TryToggleBehaviorTree(bool on) override {
        // Keeps each call in order instead of the last value, so the test can tell one start from
        // several.
        toggles.push_back(on);
        return true;
    }
    bool Network_IsSpawning() const override { return false; }
    bool IsFollowingPlayer() const override { return false; }
    Agents::AgentList* Server_TryGetAgentListVariable(std::string_view) override { return nullptr; }
    bool Server_TrySetBoolVariable(std::string_view, bool) override { return true; }
};

// The registry outlives a single test while each set-up calls this, so the first template's
// presence ends the call early.
void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kBoss)) return;
    registry.Register(kBoss, [](loom::GameObject& root) {
        AddEnemyBody(root);
        root.GetComponent<CharacterHealth>()->_healthBar = root.AddComponent<TestHealthBar>();
        root.AddComponent<ToggleRecorder>();
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("boss"));
        root.AddComponent<BossBehavior>()->_bossBGMEvent = "Play_BossTheme";
    });
    // Each entry is a name and a type for the tree to declare. Both lobbing bosses share the list,
    // and their registrations capture it by value because the registry keeps them after this
    // function has returned.
    const std::vector<std::string> lobVariables = {"TargetAgents:AgentList",
                                                   "AttackRange:Float",
                                                   "AttackInterval:Float",
                                                   "LungeAttackSelectWeight:Float",
                                                   "LungeDamage:Float",
                                                   "LungeSpeed:Float",
                                                   "LungeDistance:Float",
                                                   "JumpAttackSelectWeight:Float",
                                                   "JumpAttackDamage:Float",
                                                   "JumpAttackTime:Float",
                                                   "SpitAttackSelectWeight:Float",
                                                   "SpitRecovery:Float",
                                                   "SpitCount:Float",
                                                   "IsLunging:Bool",
                                                   "IsSpitting:Bool"};
    registry.Register(kKing, [lobVariables](loom::GameObject& root) {
        AddEnemyBody(root);
        // One shot serves as both spit and slam, so FiredCount does not tell the two apart.
        auto* shot = ArmBossSpawner(root);
        auto* attack = root.AddComponent<SquirmKingAttack>();
        for (const char* name : {"MouthA", "MouthB", "MouthC"}) {
            auto* mouth = loom::GameObject::Create(name, &root);
            // The list's size before the push is the mouth's index, which sets the three mouths
            // side by side at x = 0, 1 and 2, all at height 1. Pushing first would shift each by
            // one.
            mouth->transform()->SetLocalPosition(
                {static_cast<float>(attack->_spitSpawnPoints.size()), 1.0f, 0.0f});
            attack->_spitSpawnPoints.push_back(mouth->transform());
        }
        attack->_spitLobProjectile = shot;
        attack->_slamProjectile = shot;
        attack->_slamSpawnPoint = root.transform();
        AddTree(root, "SquirmKing", lobVariables);
        // Its death sequence keeps it in the game after a death.
        root.GetComponent<CharacterBehavior>()->_hasDeathSequence = true;
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("king"));
    });
    registry.Register(kBushi, [lobVariables](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* shot = ArmBossSpawner(root);
        auto* attack = root.AddComponent<BushiBushiAttack>();
        // Lob and ghost fire share one shot too, which is why the Bushi test can count both with a
        // single FiredCount.
        attack->_lobProjectile = attack->_ghostFireProjectile = shot;
        attack->_lobProjectileSpawnPoint = root.transform();
        AddTree(root, "Bushi", lobVariables);
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("bushi"));
    });
    registry.Register(kSpotlight, [](loom::GameObject& root) {
        AddEnemyBody(root);
        auto* attack = root.AddComponent<SpotlightAttack>();
        // With minimum and maximum equal, the random number of enemies is fixed at three, and the
        // test can list exact spawn ticks.
        attack->_minNumberOfEnemiesToSpawn = attack->_maxNumberOfEnemiesToSpawn = 3;
        attack->_spawnRadius = 3.0f;
        attack->_enemyPrefabs = {kSpotted};
        // At 60 ticks a second these four durations are 60, 180, 120 and 60 ticks. The spotlight
        // test adds them up from the tick of the find, so changing one moves the expected ticks
        // there.
        attack->_anticipationDuration = 1.0f;
        attack->_spawnEnemyDuration = 3.0f;
        attack->_delayAfterSpawnEnemyDuration = 2.0f;
        attack->_despawnDelay = 1.0f;
        // Centered one unit above the spotlight and wide enough to hold both agents the test
        // places, at (0.5, 1.0) and (-0.5, 1.2).
        attack->_raycastParameters.boxExtents = {4.0f, 2.0f};
        attack->_raycastParameters.boxOffset = {0.0f, 1.0f};
        AddTree(root, "Spotlight", {});
        root.AddComponent<CharacterAgent>()->SetCharacterData(BossAssets::Shared().Definition("boss"));
    });
    registry.Register(kSpotted, [](loom::GameObject& root) {
        AddEnemyBody(root);
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

struct LobbingPeers : BossPeers {
    void SetUp() override {
        RegisterTemplates();
        auto& king = BossAssets::Shared().king;
        // Half a second is 30 ticks, the wind-up that the king's lob test counts on. It is written
        // before the base set-up and so before a king is spawned.
        king.SpitStartUp = 0.5f;
        auto& ranged = EnemyAssets::Shared().ranged;
        ranged.AttackAnticipationDuration = 0.0f;
        BossPeers::SetUp();
    }
};

// Goes through the battle in order: a hit before it, the start on both peers, a hit during it and
// the death. After each step both peers are compared, because some effects reach each peer and
// others the host alone.
TEST_F(LobbingPeers, TheBossIgnoresHitsUntilItsBattleStartsAndEveryPeerHearsTheBattleAndItsHP) {
    RecordingBossBattle battles[2];
    std::vector<BossBattleEvent> battleEvents[2];
    std::vector<int32_t> hpEvents[2];
    for (size_t peer = 0; peer < 2; ++peer) {
        At(peer, [&, peer] {
            // Each peer gets its own manager, set before the boss spawns, since the boss registers
            // with it on spawning.
            Maps::IBossBattleManager::Set(&battles[peer]);
            auto* hub = MessageHubSingleton::Instance();
            // The peer index is captured by value because the loop variable is gone by the time an
            // event arrives; the vectors are captured by reference so that the test sees what was
            // recorded.
            hub->Subscribe<BossBattleEvent>(
                [&, peer](const BossBattleEvent& e) { battleEvents[peer].push_back(e); });
            hub->Subscribe<UpdateBossCurrentHPEvent>(
                [&, peer](const UpdateBossCurrentHPEvent& e) { hpEvents[peer].push_back(e.currentHp); });
        });
    }
    CharacterAgent* boss = SpawnEnemy(nullptr, kBoss);
    ASSERT_TRUE(boss);
    devices->RunFrames(5);
    At(0, [&] {
        auto hit = Hit(30);
        On<CharacterHealth>(0)->OnEnterHitbox(hit);
    });
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer) {
        At(peer, [&] {
            EXPECT_EQ(On<CharacterHealth>(peer)->CurrentHP(), 120)
                << "not damageable before the battle, peer " << peer;
            EXPECT_EQ(battles[peer].registered.size(), 1u) << "registered on every peer";
        });
        EXPECT_TRUE(hpEvents[peer].empty()) << "nothing for the first write at spawn, peer " << peer;
    }
    // Triggered on each peer, as the battle event is expected on both; the tree is checked on the
    // host, where it runs.
    for (size_t peer = 0; peer < 2; ++peer) At(peer, [&] { On<BossBehavior>(peer)->TriggerBoss(); });
    At(0, [&] {
        EXPECT_EQ(On<ToggleRecorder>(0)->toggles, std::vector<bool>{true})
            << "the tree starts on the authority";
        auto hit = Hit(30);
        On<CharacterHealth>(0)->OnEnterHitbox(hit);
    });
    devices->RunFrames(5);
    for (size_t peer = 0; peer < 2; ++peer) {
        ASSERT_EQ(battleEvents[peer].size(), 1u) << "peer " << peer;
        EXPECT_TRUE(battleEvents[peer][0].hasTriggerBattle);
        // Still 120 although the boss has 90 by now: the event was sent at the trigger, before the
        // hit.
        EXPECT_EQ(battleEvents[peer][0].currentHp, 120);
        EXPECT_EQ(battleEvents[peer][0].maxHp, 120);
        EXPECT_EQ(battleEvents[peer][0].bossName, "Gravel Tyrant");
        EXPECT_EQ(hpEvents[peer], std::vector<int32_t>{90})
            << "every change after the battle starts, peer " << peer;
    }
    // The damage of 500 far exceeds the 90 left, so this one blow kills. The health events were
    // compared before it and need not account for it.
    At(0, [&] { On<CharacterHealth>(0)->Network_DealDamage(Hit(500)); });
    devices->RunFrames(5);
    EXPECT_EQ(battles[0].dead.size(), 1u) << "the server's battle hears the death once";
    EXPECT_TRUE(battles[1].dead.empty());
    // The managers are locals of this test, so the pointers to them are cleared before they go out
    // of scope.
    for (size_t peer = 0; peer < 2; ++peer) At(peer, [] { Maps::IBossBattleManager::Set(nullptr); });
}

// Scaling comes first and the fraction is dropped afterwards: 2.5 x 1.2 = 3.0 is written as 3,
// while 2.5 x 1.1 = 2.75 becomes 2. Truncating before scaling would give 2 x 1.2 = 2.4, and so 2,
// in the first case.
TEST_F(LobbingPeers, TheKingsTreeValuesAreWholePartsOfTheScaledTuning) {
    struct Case {
        float movementScaling;
        float attackRange;  // "AttackRange" written
    };
    auto& king = BossAssets::Shared().king;
    king.AttackRange = 2.5f;
    king.AttackInterval = 3.99f;
    king.LungeDamage = 7;
    king.SpitRecovery = 0.75f;
    king.SpitCount = 4;
    for (const Case& c : {Case{1.2f, 3.0f}, Case{1.1f, 2.0f}}) {
        MapScalingSO scalingData;
        scalingData._mapScalingDataList = {{MapScalingDataKey::EnemyMovementSpeedScaling, c.movementScaling},
                                           {MapScalingDataKey::EnemyDamageScaling, 1.5f}};
        At(0, [&] {
            // Has to exist before the king spawns, since the tree values are read right after the
            // spawn with no frame in between.
            loom::GameObject::Create("Scaling")->AddComponent<MapScaling>()->_baseScaling = &scalingData;
        });
        CharacterAgent* agent = SpawnEnemy(nullptr, kKing);
        ASSERT_TRUE(agent);
        At(0, [&] {
            auto* tree = agent->GetComponent<CharacterBehavior>();
            EXPECT_EQ(tree->Server_TryGetVariable<float>("AttackRange"), c.attackRange) << c.movementScaling;
            EXPECT_EQ(tree->Server_TryGetVariable<float>("AttackInterval"), 3.0f) << "3.99 truncates to 3";
            EXPECT_EQ(tree->Server_TryGetVariable<float>("LungeDamage"), 10.0f) << "1.5 x 7 = 10.5";
            EXPECT_FLOAT_EQ(tree->Server_TryGetVariable<float>("SpitRecovery"), 0.75f) << "not truncated";
            EXPECT_EQ(tree->Server_TryGetVariable<float>("SpitCount"), 4.0f);
            // The wind-up keeps its fraction: 0.5 s gives 30 ticks, where truncating the seconds
            // first would give 0.
            EXPECT_EQ(agent->GetComponent<SquirmKingAttack>()->SpitStartUpTicks(), 30);
            // The component points at this case's local scaling data, so it is destroyed before
            // that goes out of scope, and the next case starts with its own.
            loom::Object::Destroy(MapScaling::Instance()->gameObject());
        });
        devices->RunFrames(2);
    }
}

TEST_F(LobbingPeers, ALobThrowsAfterItsWindUpUnlessTheBossDiesOrAskedAgain) {
    CharacterAgent* target = SpawnPlayerSide(4.0f, 0.0f);
    // This At takes two coordinates and gives a spawn position; the At that takes a peer and a
    // function runs code on that peer.
    CharacterAgent* king = SpawnEnemy(At(0.0f, 0.0f), kKing);
    ASSERT_TRUE(target && king);
    devices->RunFrames(3);
    // Sets the target and asks for a lob in one step on the host, returning the tick of the
    // request, from which the wind-up is counted.
    auto lob = [&] {
        int32_t asked = 0;
        At(0, [&] {
            *king->GetComponent<CharacterBehavior>()->Server_TryGetAgentListVariable("TargetAgents") = {
                target};
            asked = peers[0].runner->tick();
            king->GetComponent<SquirmKingAttack>()->Server_InvokeAction("Lob");
        });
        return asked;
    };
    const int32_t first = lob();
    // The wind-up is 30 ticks. Stopping at 29 and then at 31 brackets the throw without depending
    // on the order of work within tick 30.
    RunToTick(first + 29);
    EXPECT_EQ(FiredCount(king), 0);
    At(0, [&] { EXPECT_TRUE(king->GetComponent<SquirmKingAttack>()->Server_CheckBool("IsLobbing")); });
    RunToTick(first + 31);
    ASSERT_EQ(FiredCount(king), 1) << "thrown at +30";
    At(0, [&] { EXPECT_FALSE(king->GetComponent<SquirmKingAttack>()->Server_CheckBool("IsLobbing")); });

    // Asked again in the wind-up: the throw moves to 30 ticks after the second ask.
    const int32_t second = lob();
    RunToTick(second + 10);
    const int32_t third = lob();
    // The second request alone would have thrown by now. The third came 10 ticks after it, so its
    // throw is due at second + 40.
    RunToTick(second + 31);
    EXPECT_EQ(FiredCount(king), 1) << "the first wind-up was restarted";
    RunToTick(third + 31);
    EXPECT_EQ(FiredCount(king), 2);

    // Death in the wind-up drops it.
    const int32_t fourth = lob();
    RunToTick(fourth + 10);
    At(0, [&] { king->GetComponent<CharacterHealth>()->Network_Kill(); });
    // Well past the tick 30 at which the lob was due, so an unchanged count shows that it was
    // dropped and not merely late. The king's death sequence keeps the object in the game for this
    // last count.
    RunToTick(fourth + 40);
    EXPECT_EQ(FiredCount(king), 2) << "nothing thrown after the death";
}

TEST_F(LobbingPeers, WithoutWindUpTheBushiThrowsAtOnceAndNamesItsOwnActionsOnly) {
    CharacterAgent* target = SpawnPlayerSide(-3.0f, 0.0f);
    CharacterAgent* bushi = SpawnEnemy(At(0.0f, 0.0f), kBushi);
    ASSERT_TRUE(target && bushi);
    devices->RunFrames(3);
    // Opened before the actions are invoked, because the unknown one can be seen only in the log.
    loom::ScopedLogCapture log;
    At(0, [&] {
        auto* attack = bushi->GetComponent<BushiBushiAttack>();
        *bushi->GetComponent<CharacterBehavior>()->Server_TryGetAgentListVariable("TargetAgents") = {target};
        attack->Server_InvokeAction("Lob");
        EXPECT_FALSE(attack->Server_CheckBool("IsLobbing")) << "thrown in the same tick";
        attack->Server_InvokeAction("SpawnFlame");
        // A king's action that the Bushi does not know: it reports it and fires nothing, so the
        // count below stays at 2.
        attack->Server_InvokeAction("Slam");
    });
    EXPECT_EQ(FiredCount(bushi), 2) << "the lob and the ghost fire";
    EXPECT_TRUE(log->Contains("BushiBushiAttack.InvokeAction: Did not implement action 'Slam'!"));
}

TEST_F(LobbingPeers, TheSpotlightRunsItsSequenceFromOneFindAndDespawns) {
    // Started before the spotlight is spawned, so that the warning about its z position is
    // captured.
    loom::ScopedLogCapture log;
    int spottedEvents[2] = {0, 0};
    for (size_t peer = 0; peer < 2; ++peer) {
        At(peer, [&, peer] {
            MessageHubSingleton::Instance()->Subscribe<Camp002_SpotlightAttackEvent>(
                [&, peer](const Camp002_SpotlightAttackEvent&) { ++spottedEvents[peer]; });
        });
    }
    // Two hostile agents inside the box above the spotlight.
    ASSERT_TRUE(SpawnPlayerSide(0.5f, 1.0f) && SpawnPlayerSide(-0.5f, 1.2f));
    // The z of 1 is deliberate: it provokes the correction to 2 that the last check looks for in
    // the log.
    CharacterAgent* spotlight = SpawnEnemy(At(0.0f, 0.0f, 1.0f), kSpotlight);
    ASSERT_TRUE(spotlight);
    const loom::net::NetworkId spotlightId = id;
    int32_t found = -1;
    std::vector<int32_t> spawnTicks;
    bool despawnCalled = false;
    At(0, [&] {
        spotlight->GetComponent<SpotlightAttack>()->Server_OnDespawnSelf = [&] { despawnCalled = true; };
    });
    // Counted once the spotlight and both agents stand, so that later increases come from the
    // enemies it spawns.
    size_t characters = 0;
    At(0, [&] {
        characters = Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents().size();
    });
    // Steps one frame at a time, since states and counts must be seen on the tick they change. The
    // 900 frames, 15 seconds, are a bound well above the sequence's 421 ticks after the find.
    for (int guard = 0; guard < 900; ++guard) {
        devices->RunFrame();
        bool gone = false;
        At(0, [&] {
            // Looked up by id in each frame instead of keeping the pointer, because the spotlight
            // removes itself. The return leaves just the inner function, so gone carries the news
            // out to the loop.
            loom::net::NetworkObject* object = peers[0].runner->FindObject(spotlightId);
            if (!object) {
                gone = true;
                return;
            }
            auto* attack = object->GetComponent<SpotlightAttack>();
            // The test on found records the first tick in this state alone; without it each
            // further frame in the state would move the base of all later sums.
            if (found < 0 && attack->State() == SpotlightAttack::EState::FoundPlayer) {
                found = peers[0].runner->tick();
                EXPECT_EQ(attack->StartSpawningEnemiesTick(), found + 60);
            }
            const size_t now =
                Networking::NetworkGlobal::CharacterSpawner()->Local_GetAllCharacterAgents().size();
            // An increase marks a spawn tick, and the baseline then follows the count both ways.
            // Two spawns within one frame would add a single entry and fail the comparison below.
            if (now > characters) spawnTicks.push_back(peers[0].runner->tick());
            characters = now;
            if (attack->State() == SpotlightAttack::EState::SpawningEnemies) {
                // Anticipation, spawning and the delay after it add up to 60 + 180 + 120 = 360
                // ticks.
                EXPECT_EQ(attack->StopSpawningEnemiesTick(), found + 360);
            }
            if (attack->State() == SpotlightAttack::EState::Despawning) {
                // The 60-tick despawn delay counts from one tick after the stop: 360 + 1 + 60 =
                // 421.
                EXPECT_EQ(attack->DespawnTick(), found + 421);
            }
        });
        if (gone) break;
    }
    ASSERT_GE(found, 0);
    // Spawning starts at 60 and its 180 ticks are split among three enemies, each at the end of
    // its 60-tick share: 120, 180 and 240.
    EXPECT_EQ(spawnTicks, (std::vector<int32_t>{found + 120, found + 180, found + 240}));
    EXPECT_TRUE(despawnCalled);
    At(0, [&] { EXPECT_EQ(peers[0].runner->FindObject(spotlightId), nullptr); });
    EXPECT_EQ(spottedEvents[0], 1) << "two agents in the box, one find";
    EXPECT_EQ(spottedEvents[1], 1);
    EXPECT_TRUE(log->Contains("Spotlight: z position (1) not 2! Forcing z position..."));
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
