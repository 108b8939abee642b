// A host and a client, each its own device: a character spawned through the
// mission's character spawner runs its hooks in table order on the host and
// its spawned, tick and render hooks on the client's proxy; despawning runs
// the component hooks on both and the server callback once on the host.

#include <algorithm>

#include "AgentTestKit.h"
#include "agents/CharacterEvents.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;

struct CharacterLifecycle : DevicesFixture {
    // Spawns the global object on the host and gives it ten frames to reach the client, so both
    // sides have a spawner. The logs are then emptied, because "Service.OnSpawned" would otherwise
    // turn up in the exact lists the tests compare.
    void SetUp() override {
        StartPeers({GameMode::Host, GameMode::Client});
        Spawn(0, kGlobal);
        devices->RunFrames(10);
        TakeLog(0);
        TakeLog(1);
    }

    // The static lookup answers for the current device, hence the Enter. That guard ends on
    // return, so a caller whose next call depends on the device, such as a spawn, has to hold its
    // own.
    CharacterSpawner* SpawnerOf(size_t peer) {
        auto in = devices->Enter(peer);
        return Networking::NetworkGlobal::CharacterSpawner();
    }

    // The character as `peer` sees it, by the host's object id.
    CharacterAgent* OnPeer(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        // Host and client hold different objects for one character, so pointers can't be compared
        // across peers and the network id is the link. Null means that this peer doesn't have the
        // object, either not yet or no longer.
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(id);
        return object ? object->GetComponent<CharacterAgent>() : nullptr;
    }

    // Keeps the lines that contain the text, in order and case-sensitively. "Spawn" matches
    // OnBeforeSpawned, OnLateBeforeSpawned and OnSpawned but not OnDespawned, whose "spawned" is
    // lower case.
    static std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& hook) {
        std::vector<std::string> out;
        std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                     [&](const std::string& line) { return line.find(hook) != std::string::npos; });
        return out;
    }
};

TEST_F(CharacterLifecycle, HooksRunInTableOrderOnTheHostAndTheClientsProxy) {
    int despawnCallbacks = 0;
    int beforeSpawnDelegate = 0;
    std::vector<std::string> spawnedEvents;
    CharacterAgent* hostCharacter = nullptr;
    {
        auto in = devices->Enter(0);
        // Subscribes on the host's hub, inside the host's scope and before the spawn, so the event
        // can't be missed.
        MessageHubSingleton::Instance()->Subscribe<CharacterSpawnedServerEvent>(
            [&](const CharacterSpawnedServerEvent& e) {
                spawnedEvents.push_back(e.CharacterInstance->gameObject()->name());
            });
        auto request = std::make_shared<AgentSpawnData>();
        request->WithSpawnPosition({3.0f, 4.0f, 2.0f})
            .WithServerOnDespawned([&] { ++despawnCallbacks; })
            .WithOnBeforeSpawned([&](loom::net::NetworkRunner&, loom::net::NetworkObject&) {
                Note("request.OnBeforeSpawnedDelegate");
                ++beforeSpawnDelegate;
            });
        hostCharacter = SpawnerOf(0)->SpawnCharacter(kCharacter, request);
        ASSERT_NE(hostCharacter, nullptr);
    }
    // No frame has run since the spawn, so the event, the delegate and all hooks up to OnSpawned
    // must have happened inside SpawnCharacter itself.
    EXPECT_EQ(spawnedEvents.size(), 1u);
    EXPECT_EQ(beforeSpawnDelegate, 1);
    // The hooks run in phases: every component finishes one phase before the next begins, and the
    // request's delegate comes between the late hooks and OnSpawned. The animator isn't a
    // recording component, so each phase shows three lines and not four.
    EXPECT_EQ(TakeLog(0),
              (std::vector<std::string>{"Health.OnBeforeSpawned", "Attack.OnBeforeSpawned",
                                        "Behavior.OnBeforeSpawned", "Health.OnLateBeforeSpawned",
                                        "Attack.OnLateBeforeSpawned", "Behavior.OnLateBeforeSpawned",
                                        "request.OnBeforeSpawnedDelegate", "Health.OnSpawned(authority)",
                                        "Attack.OnSpawned(authority)", "Behavior.OnSpawned(authority)"}));
    const loom::net::NetworkId id = hostCharacter->object()->id();

    devices->RunFrames(10);
    CharacterAgent* proxy = OnPeer(1, id);
    ASSERT_NE(proxy, nullptr) << "the spawn reached the client";
    auto clientLog = TakeLog(1);
    // Filtering by "Spawn" and comparing the whole list also proves the absence of both
    // before-spawn hooks, since their lines would match too.
    EXPECT_EQ(Only(clientLog, "Spawn"),
              (std::vector<std::string>{"Health.OnSpawned(proxy)", "Attack.OnSpawned(proxy)",
                                        "Behavior.OnSpawned(proxy)"}))
        << "a client runs no before-spawn hook";
    EXPECT_FALSE(Only(clientLog, "OnRender").empty());
    auto hostLog = TakeLog(0);
    const auto hostTicks = Only(hostLog, "OnFixedUpdate");
    // Fatal on purpose: the comparison below takes begin() + 3, which is valid only with at least
    // three lines.
    ASSERT_GE(hostTicks.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(hostTicks.begin(), hostTicks.begin() + 3),
        (std::vector<std::string>{"Health.OnFixedUpdate", "Attack.OnFixedUpdate", "Behavior.OnFixedUpdate"}));

    // The component list keeps the table's order, the animator in its place.
    {
        // The template adds behavior, animator, attack and health in that order, yet the list
        // reads health, attack, animator, behavior, so it can't simply be following the order on
        // the object.
        auto in = devices->Enter(0);
        const auto& components = hostCharacter->CharacterComponents();
        ASSERT_EQ(components.size(), 4u);
        EXPECT_NE(dynamic_cast<TestHealth*>(components[0]), nullptr);
        EXPECT_NE(dynamic_cast<TestAttack*>(components[1]), nullptr);
        EXPECT_NE(dynamic_cast<CharacterAnimator*>(components[2]), nullptr);
        EXPECT_NE(dynamic_cast<TestBehavior*>(components[3]), nullptr);
        EXPECT_EQ(SpawnerOf(0)->Local_GetAllCharacterAgents(), std::vector<CharacterAgent*>{hostCharacter});
    }
    {
        auto in = devices->Enter(1);
        // Each device's spawner lists its own object, so the client's list holds the proxy and not
        // the host's character.
        EXPECT_EQ(SpawnerOf(1)->Local_GetAllCharacterAgents(), std::vector<CharacterAgent*>{proxy});
    }

    {
        auto in = devices->Enter(0);
        hostCharacter->Server_DespawnFromGame();
    }
    // The host removes the character at once, but the client needs frames to hear of it.
    devices->RunFrames(10);
    EXPECT_EQ(despawnCallbacks, 1) << "the server's despawn callback runs once, on the host";
    // The filter is needed because the frames since the last TakeLog also added tick and render
    // lines.
    EXPECT_EQ(Only(TakeLog(0), "OnDespawned"),
              (std::vector<std::string>{"Health.OnDespawned", "Attack.OnDespawned", "Behavior.OnDespawned"}));
    EXPECT_EQ(Only(TakeLog(1), "OnDespawned"),
              (std::vector<std::string>{"Health.OnDespawned", "Attack.OnDespawned", "Behavior.OnDespawned"}));
    EXPECT_TRUE(SpawnerOf(0)->Local_GetAllCharacterAgents().empty());
    EXPECT_TRUE(SpawnerOf(1)->Local_GetAllCharacterAgents().empty());
}

TEST_F(CharacterLifecycle, ABeforeSpawnRegistrationHoldsAfterTheSpawn) {
    auto in = devices->Enter(0);
    CharacterAgent* character = SpawnerOf(0)->SpawnCharacter(kCharacter, std::make_shared<AgentSpawnData>());
    ASSERT_NE(character, nullptr);
    auto& states = character->GetCharacterStateManager();
    // A non-null state shows that the multiplier registered by TestHealth in OnBeforeSpawned
    // wasn't wiped by the later spawn steps. Applying 1.5 to the initial 1.0 must then reach the
    // component's own field: 1.0 * 1.5 = 1.5.
    ASSERT_NE(states.GetRegisteredState(EMultiplicativeCharacterState::MaxHPMultiplier), nullptr)
        << "the health's before-spawn registration survives the spawn";
    states.ApplyMultiplicativeEffect(EMultiplicativeCharacterState::MaxHPMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(character->gameObject()->GetComponent<TestHealth>()->maxHpMultiplier, 1.5f);
}

TEST_F(CharacterLifecycle, FriendlyCharactersJoinThePlayersSideOnEveryPeerByIdentity) {
    loom::net::NetworkId id;
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(AgentManager::AreAllPlayerSideCatsDead()) << "an empty registry has no one alive";
        CharacterAgent* friendly = SpawnerOf(0)->SpawnCharacter(kFriendlyCharacter, nullptr);
        ASSERT_NE(friendly, nullptr);
        // The enemy is there as a counterexample: with two characters spawned, the player-side
        // list must still have size 1.
        SpawnerOf(0)->SpawnCharacter(kCharacter, nullptr);
        id = friendly->object()->id();
        ASSERT_EQ(AgentManager::PlayerSideAgentList().size(), 1u);
        EXPECT_EQ(AgentManager::PlayerSideAgentList()[0].Get(), friendly);
        // Adding again changes nothing.
        AgentManager::TryAddAgentToPlayerSideAgents(friendly);
        EXPECT_EQ(AgentManager::PlayerSideAgentList().size(), 1u);
        EXPECT_TRUE(AgentManager::PlayerAgentList().empty());
        EXPECT_EQ(AgentManager::GetAlivePlayerSideAgents(), std::vector<Agent*>{friendly});
        EXPECT_FALSE(AgentManager::AreAllPlayerSideAgentsDead());
        // Writing 0 makes IsDead() true, as 0 < 1. The agent isn't removed by this; it just stops
        // counting as alive, so the alive list empties while the character still exists.
        friendly->gameObject()->GetComponent<TestHealth>()->hp = 0;
        EXPECT_TRUE(AgentManager::AreAllPlayerSideAgentsDead());
        EXPECT_TRUE(AgentManager::GetAlivePlayerSideAgents().empty());
    }
    devices->RunFrames(10);
    CharacterAgent* proxy = OnPeer(1, id);
    ASSERT_NE(proxy, nullptr);
    {
        auto in = devices->Enter(1);
        ASSERT_EQ(AgentManager::PlayerSideAgentList().size(), 1u) << "each device keeps its own registry";
        EXPECT_EQ(AgentManager::PlayerSideAgentList()[0].Get(), proxy);
    }
    {
        auto in = devices->Enter(0);
        // The host's registry is empty right after the call, without a frame; the client's is
        // checked only after ten more frames have delivered the despawn.
        SpawnerOf(0)->Network_DespawnAllCharacters();
        EXPECT_TRUE(AgentManager::PlayerSideAgentList().empty());
    }
    devices->RunFrames(10);
    auto in = devices->Enter(1);
    EXPECT_TRUE(AgentManager::PlayerSideAgentList().empty());
}

TEST_F(CharacterLifecycle, APooledLifeRunsOnlyItsOwnRequestsDespawnCallback) {
    auto in = devices->Enter(0);
    std::vector<std::string> calls;
    CharacterAgent* character = SpawnerOf(0)->SpawnCharacter(
        kCharacter, std::make_shared<AgentSpawnData>(
                        AgentSpawnData().WithServerOnDespawned([&] { calls.push_back("first"); })));
    ASSERT_NE(character, nullptr);
    // The same object's next life (as a pool would hand it out again).
    AgentSpawnData second;
    second.WithServerOnDespawned([&] { calls.push_back("second"); });
    // Calls the hook directly with a new request and no despawn in between, which imitates the
    // start of another life on the same object. The second request's callback has to replace the
    // first one's and not add to it.
    character->OnBeforeSpawned(second);
    character->Server_DespawnFromGame();
    // Comparing the whole list rules out a leftover "first" as well as a second run of "second".
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(CharacterLifecycle, DespawningAllEnemiesLeavesTheFriendsAndFailuresAreLogged) {
    auto in = devices->Enter(0);
    // Opened before the first spawn, because the message about the missing spawn data is logged
    // during that call.
    loom::ScopedLogCapture log;
    CharacterSpawner* spawner = SpawnerOf(0);
    spawner->SpawnCharacter(kCharacter, nullptr);
    spawner->SpawnCharacter(kFriendlyCharacter, nullptr);
    EXPECT_TRUE(log->Contains(
        "CharacterSpawner.SpawnCharacter(): spawnData null! Creating spawn data with default values..."));
    ASSERT_EQ(spawner->Local_GetAllCharacterAgents().size(), 2u);
    EXPECT_EQ(spawner->Local_GetAllCharacterAgents()[0]->TransformPosition(),
              (loom::Vector3{0.0f, 0.0f, 2.0f}))
        << "the default request spawns at (0, 0, 2)";

    // The list keeps spawn order, so index 0 is the enemy and index 1 the friend; the health
    // checks below rely on that.
    CharacterAgent* enemy = spawner->Local_GetAllCharacterAgents()[0];
    // Adding a character that is already listed is refused with a log line, and the count stays at
    // 2.
    spawner->Local_TryAddToCharactersInGame(enemy);
    EXPECT_TRUE(
        log->Contains("TryAdd: CharacterSpawner already contains character " + enemy->gameObject()->name()));
    EXPECT_EQ(spawner->Local_GetAllCharacterAgents().size(), 2u);

    spawner->Network_KillAllEnemies();
    EXPECT_EQ(enemy->GetHealth()->CurrentHP(), 0);
    EXPECT_EQ(spawner->Local_GetAllCharacterAgents()[1]->GetHealth()->CurrentHP(), 100);
    // Once the enemy is gone the friend moves from index 1 to index 0, which is why the size is
    // asserted before the element is read.
    spawner->Network_DespawnAllEnemies();
    ASSERT_EQ(spawner->Local_GetAllCharacterAgents().size(), 1u);
    EXPECT_TRUE(spawner->Local_GetAllCharacterAgents()[0]->FactionMember()->IsFriendlyToPlayers());

    EXPECT_EQ(spawner->SpawnCharacter("", nullptr), nullptr);
    // A name without a registered template yields null and no character, so callers of
    // SpawnCharacter have to check the result.
    EXPECT_EQ(spawner->SpawnCharacter("AgentsTest.NoSuchTemplate", nullptr), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
