#pragma once
// Peers for agent tests: each a device of its own (hub, services host with
// the shipped factions, runner in its own scene) on the in-process network,
// and small stand-ins of the components later subsystems build.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/IPlayerAgent.h"
#include "agents/NetworkGlobal.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/util/CoroutineHelper.h"
#include "net/context/GameContext.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Agents::testing {

// What the hooks of this device's test components did, in order.
inline loom::DeviceValue<std::vector<std::string>> hookLog;
// Appends to the log of the device that is current at the time of the call, so the same component
// class on host and client fills two separate logs.
inline void Note(const std::string& line) {
    hookLog->push_back(line);
}

// An agent component that writes its hooks to the log under its name.
template <class Interface>
class Recording : public loom::Component, public Interface {
public:
    // The name becomes the prefix of each logged line, and the tests compare those lines
    // literally: "Health" gives "Health.OnSpawned(authority)" on the host and
    // "Health.OnSpawned(proxy)" on a client. Changing a name here means changing the expected
    // lists as well.
    explicit Recording(std::string name) : _name(std::move(name)) {}
    void OnBeforeSpawned(AgentSpawnData&) override { Note(_name + ".OnBeforeSpawned"); }
    void OnLateBeforeSpawned(AgentSpawnData&) override { Note(_name + ".OnLateBeforeSpawned"); }
    void OnSpawned(bool authority) override {
        Note(_name + ".OnSpawned(" + (authority ? "authority" : "proxy") + ")");
    }
    void OnFixedUpdate() override { Note(_name + ".OnFixedUpdate"); }
    void OnRender() override { Note(_name + ".OnRender"); }
    void OnDespawned() override { Note(_name + ".OnDespawned"); }

protected:
    std::string _name;
};

class TestHealth final : public Recording<HealthCallbacksOf<ICharacterHealth>> {
public:
    TestHealth() : Recording("Health") {}
    int32_t hp = 100;
    float maxHpMultiplier = 1.0f;
    int revives = 0;
    // The spawn request's server death callback, as the character health keeps it.
    AgentSpawnData::AgentCallback serverOnDead;

    // Registers its maximum-health multiplier before the spawn, as the
    // character health does.
    void OnBeforeSpawned(AgentSpawnData& data) override {
        // The override hides the recording one, so without this call the "Health.OnBeforeSpawned"
        // line would vanish from the log and the hook order check would fail.
        Recording::OnBeforeSpawned(data);
        serverOnDead = data.Server_OnAgentDeadCallback;
        auto* agent = gameObject()->GetComponent<Agent>();
        // Hands the state manager a getter, an apply and a remove function, all working on this
        // component's maxHpMultiplier. Applying 1.5 takes it from 1.0 to 1.5, and removing 1.5
        // divides it back to 1.0, so a factor has to be non-zero to be undone. The lambdas hold a
        // bare `this`, so they may be called only while this component lives.
        agent->GetCharacterStateManager().RegisterMultiplicativeState(
            EMultiplicativeCharacterState::MaxHPMultiplier, [this] { return maxHpMultiplier; },
            [this](float f) { maxHpMultiplier *= f; }, [this](float f) { maxHpMultiplier /= f; });
    }
    int32_t CurrentHP() const override { return hp; }
    // Both maximums are fixed at 100 and ignore maxHpMultiplier, so a test of the multiplier has
    // to read that field and not the maximum.
    int32_t BaseMaxHP() const override { return 100; }
    int32_t RuntimeMaxHP() const override { return 100; }
    bool IsDamageable() const override { return true; }
    // The boundary lies between 0 and 1: hp 1 is alive, hp 0 or below is dead. Tests can therefore
    // kill a character just by writing 0 to hp.
    bool IsDead() const override { return hp < 1; }
    ObjectMaterial GetObjectMaterial() const override { return ObjectMaterial::Flesh; }
    // Does nothing, so hp moves only through Network_Heal, Network_SetCurrentHP or a test that
    // writes the field itself.
    void Network_DealDamage(const DamageActionData&) override {}
    void Network_Heal(int32_t value) override { hp += value; }
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t value) override { hp = value; }
    void Network_SetDamageable(bool) override {}
    void Network_Revive() override { ++revives; }
};

class TestAttack final : public Recording<ICharacterAttack> {
public:
    TestAttack() : Recording("Attack") {}
    void TriggerEvent(std::string_view name) override { Note("Attack.TriggerEvent " + std::string(name)); }
};

class TestBehavior final : public Recording<ICharacterBehavior> {
public:
    TestBehavior() : Recording("Behavior") {}
    bool treeOn = true;
    AgentList targets;
    bool hasTargets = false;
    // Remembers the last requested state and reports success whatever it was, so a test can read
    // treeOn to see what the caller asked for.
    bool Server_TryToggleBehaviorTree(bool isOn) override {
        treeOn = isOn;
        return true;
    }
    bool Network_IsSpawning() const override { return false; }
    bool IsFollowingPlayer() const override { return false; }
    // Null unless the name matches and a test has set hasTargets; the && binds tighter than the
    // ?:, so both conditions guard the pointer. The pointer leads to this component's own list, so
    // the caller edits `targets` directly and must not keep it past the component's life.
    AgentList* Server_TryGetAgentListVariable(std::string_view name) override {
        return name == "TargetAgents" && hasTargets ? &targets : nullptr;
    }
    // The transparent comparator allows lookups by string_view without building a string; the
    // write below still needs a std::string key because operator[] may have to insert it.
    std::map<std::string, bool, std::less<>> bools;
    bool Server_TrySetBoolVariable(std::string_view name, bool value) override {
        bools[std::string(name)] = value;
        return true;
    }
};

// A scene service of the mission scene.
class TestGlobalService final : public loom::Component, public Networking::INetworkGlobalService {
public:
    void OnSpawned() override { Note("Service.OnSpawned"); }
    // Ticks and renders are counted and not logged, so this service adds just its one spawn line
    // to the hook log.
    void OnFixedUpdate() override { ++ticks; }
    void OnRender() override { ++renders; }
    int ticks = 0;
    int renders = 0;
};

class TestCatDisplay final : public ICatDisplay {
public:
    std::vector<std::string> calls;
    void Local_ResetAnimationAndReturnToCatDisplay() override { calls.push_back("Reset"); }
    void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view trigger) override {
        calls.push_back(std::string(trigger));
    }
};
class TestBeingRevived final : public IAgentBeingRevivedController {
public:
    std::vector<std::string> calls;
    void Local_StartBeingRevivedAnimation() override { calls.push_back("Start"); }
    void Local_CancelBeingRevivedAnimation() override { calls.push_back("Cancel"); }
};

// A player agent as the machines see it: what the humanoid has switched off,
// under which source.
class TestPlayerAgent final : public Agent, public IPlayerAgent {
public:
    LOOM_COMPONENT(TestPlayerAgent)
    std::map<EDisableHumanoidBehaviorSource, std::vector<EHumanoidBehaviorType>> networkDisabled;
    // Keyed by source like the network map, but kept apart from it, so a local switch-off and a
    // networked one can't cancel each other.
    std::map<ELocalDisableHumanoidBehaviorSource, std::vector<EHumanoidBehaviorType>> localDisabled;
    std::vector<std::string> calls;
    TestCatDisplay display;
    TestBeingRevived beingRevived;

    IRuntimeStatService* RuntimeStat() const override { return nullptr; }
    IHealth* GetHealth() override { return nullptr; }

    void Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                          const std::vector<EHumanoidBehaviorType>& list) override {
        // Replaces whatever list this source had before and leaves other sources alone. If two
        // sources disable the same behavior, enabling through one erases its own entry and the
        // other's still stands.
        networkDisabled[source] = list;
    }
    void Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                         const std::vector<EHumanoidBehaviorType>&) override {
        // Drops the source's whole entry and ignores the list passed in; enabling a source that
        // has no entry changes nothing.
        networkDisabled.erase(source);
    }
    void Local_DisableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                        const std::vector<EHumanoidBehaviorType>& list) override {
        localDisabled[source] = list;
    }
    void Local_EnableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                       const std::vector<EHumanoidBehaviorType>&) override {
        localDisabled.erase(source);
    }
    void Move_StopAndSetKinematic(EDisableDynamicRigidbodySource s) override {
        // The source is logged as its enum number, so the expected strings in tests depend on the
        // order of the enum's values.
        calls.push_back("Kinematic " + std::to_string(static_cast<int>(s)));
    }
    void Move_SetDynamic(EDisableDynamicRigidbodySource s) override {
        calls.push_back("Dynamic " + std::to_string(static_cast<int>(s)));
    }
    void PlayerHealth_Network_Revive() override { calls.push_back("Revive"); }
    void SkillController_Network_ResetAllSkillCooldownAndStack() override { calls.push_back("ResetSkills"); }
    bool Pickup_IsHoldingItem() const override { return false; }
    float Pickup_HeldItemSlowFactor() const override { return 1.0f; }
    void Pickup_Server_DropHeldItem() override { calls.push_back("Drop"); }
    void Weapons_AddDisableSource(uint8_t) override {}
    void Weapons_RemoveDisableSource(uint8_t) override {}
    // CatDisplay and BeingRevivedController hand out members of this agent, so what the machine
    // calls on them can be read afterwards from display.calls and beingRevived.calls.
    ICatDisplay* CatDisplay() override { return &display; }
    IAgentBeingRevivedController* BeingRevivedController() override { return &beingRevived; }

    AgentFSM* fsm() const { return GetAgentFSM(); }

protected:
    bool LogsColliderUpdates() const override { return true; }
    // Ties agent, machine and direction together before any hook uses them. The machine is
    // dereferenced without a check, so an object with this agent must carry an AgentFSM; the
    // player template adds it and the AgentDirection ahead of the agent.
    void Awake() override {
        auto* machine = gameObject()->GetComponent<AgentFSM>();
        SetAgentFSM(machine);
        machine->SetAgent(this);
        machine->SetAgentDirection(gameObject()->GetComponent<AgentDirection>());
    }
    // The base agent finishes its own spawn first, and then the machine is told, so the machine
    // starts on an agent that is already spawned.
    void Spawned() override {
        Agent::Spawned();
        fsm()->OnSpawned();
    }
    void Render() override { fsm()->OnRender(); }
};

inline constexpr const char* kCharacter = "AgentsTest.Character";
inline constexpr const char* kFriendlyCharacter = "AgentsTest.FriendlyCharacter";
inline constexpr const char* kPlayer = "AgentsTest.Player";
inline constexpr const char* kGlobal = "AgentsTest.Global";

// A character with its components out of table order on the object.
inline void BuildCharacter(loom::GameObject& root, EDesignTimeFaction faction) {
    root.AddComponent<loom::net::NetworkObject>();
    root.AddComponent<TestBehavior>();
    root.AddComponent<CharacterAnimator>();
    root.AddComponent<TestAttack>();
    root.AddComponent<TestHealth>();
    // The faction is set before CharacterAgent joins the object, so the agent finds a member that
    // already knows its side.
    root.AddComponent<FactionMember>()->SetDesignTimeFaction(ShippedFaction(faction));
    root.AddComponent<CharacterAgent>();
}

inline void RegisterTestTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // StartPeers comes here for every test, so the templates may already be registered. One name
    // stands for all four because they are registered together in a single pass.
    if (registry.Has(kCharacter)) return;
    registry.Register(kCharacter,
                      [](loom::GameObject& root) { BuildCharacter(root, EDesignTimeFaction::Enemy); });
    registry.Register(kFriendlyCharacter,
                      [](loom::GameObject& root) { BuildCharacter(root, EDesignTimeFaction::FriendlyNPCs); });
    registry.Register(kPlayer, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<AgentDirection>();
        root.AddComponent<AgentFSM>();
        root.AddComponent<TestPlayerAgent>();
    });
    registry.Register(kGlobal, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* global = root.AddComponent<Networking::NetworkGlobal>();
        root.AddComponent<TestGlobalService>();
        // The spawner sits on a child object, and SetCharacterSpawner below ties it to the global.
        // Without that link NetworkGlobal::CharacterSpawner(), through which the tests reach it,
        // would have nothing to give.
        auto* child = loom::GameObject::Create("CharacterSpawner", &root);
        auto* spawner = child->AddComponent<CharacterSpawner>();
        spawner->SetPlayerFaction(ShippedFaction(EDesignTimeFaction::Player));
        global->SetCharacterSpawner(spawner);
    });
}

// The boot of a device as far as agents need it: the hub, the services host
// with the shipped factions, a path-finding system in the session's scene.
inline void BootDevice(loom::Scene* scene) {
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    hub->gameObject()->AddComponent<CoroutineHelper>();
    auto* services = loom::GameObject::Create("Services");
    auto* factions = services->AddComponent<FactionManager>();
    factions->SetDesignTimeFactions(ShippedDesignTimeFactions());
    services->AddComponent<Global>(factions);
    loom::GameObject::Create("Pathfinding", scene)->AddComponent<loom::pathfinding::PathfindingSystem>();
}

struct Peer {
    loom::Scene* scene = nullptr;
    // A handle and not a bare pointer, because the runner is a component owned by its game object
    // on the device.
    loom::Handle<loom::net::NetworkRunner> runner;
};

// One device per peer; peer 0 starts first.
struct DevicesFixture : ::testing::Test {
    // Done in the constructor and destructor, not in SetUp and TearDown, so a derived fixture can
    // override SetUp without having to call this one to keep stderr quiet and restore it later.
    DevicesFixture() { loom::Log::SetStderrEnabled(false); }
    ~DevicesFixture() override { loom::Log::SetStderrEnabled(true); }

    // Every tick by default; the shipped rate sends one every few ticks.
    int snapshotRate = 60;
    // Peers start strictly one after another, each completing before the next boots, so with
    // {Host, Client} the session exists by the time the client joins. A failed assertion returns
    // from this function only; the caller carries on unless it checks for a fatal failure. The
    // second parameter is unused.
    void StartPeers(std::vector<loom::net::GameMode> modes, Maps::Models::GameContext::Runner* = nullptr) {
        RegisterTestTemplates();
        devices = std::make_unique<loom::testing::Devices>(modes.size());
        peers.resize(modes.size());
        for (size_t i = 0; i < modes.size(); ++i) {
            // Keeps device i current for one turn of the loop, so the boot, the runner and the
            // game context registration below all land on it.
            auto in = devices->Enter(i);
            Maps::Models::GameContext::ResetForTesting();
            peers[i].scene = loom::Engine::Current().scenes().CreateScene("Mission" + std::to_string(i));
            BootDevice(peers[i].scene);
            peers[i].runner =
                loom::GameObject::Create("Runner", peers[i].scene)->AddComponent<loom::net::NetworkRunner>();
            if (beforeStart) beforeStart(i, *peers[i].runner);
            loom::net::StartGameArgs args;
            args.gameMode = modes[i];
            args.sessionName = "AgentsRoom";
            args.scene = peers[i].scene;
            args.network = &network;
            args.snapshotRate = snapshotRate;
            auto start = peers[i].runner->StartGame(args);
            // Runs all devices, not just the starting one, since a client needs the host to
            // answer. The cap of 300 frames turns a start that never completes into a failed
            // assertion instead of a hang, and Result() is read only once the start has completed.
            for (int f = 0; f < 300 && !start.IsCompleted(); ++f) devices->RunFrame();
            ASSERT_TRUE(start.IsCompleted() && start.Result().ok) << "peer " << i;
            // A test that resets gameSessionType before StartPeers gets runners that aren't
            // registered with the game context.
            if (gameSessionType) {
                Maps::Models::GameContext::AddGameSessionRunner(*gameSessionType, peers[i].runner.Get());
            }
        }
        devices->RunFrames(10);
    }

    // Spawns at the default position with no rotation. The returned object belongs to that peer's
    // device; other peers get their own copy after some frames, to be found by its network id.
    loom::net::NetworkObject* Spawn(size_t peer, const char* name,
                                    loom::net::PlayerRef authority = loom::net::PlayerRef::None()) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->Spawn(name, {}, loom::Quaternion::identity(), authority);
    }

    // Copies the lines before clearing, so each call returns just what was logged since the
    // previous one.
    std::vector<std::string> TakeLog(size_t peer) {
        auto in = devices->Enter(peer);
        auto lines = hookLog.Get();
        hookLog->clear();
        return lines;
    }

    std::optional<EGameSessionType> gameSessionType = EGameSessionType::MainGame;
    // Runs on each peer's runner before it starts.
    std::function<void(size_t peer, loom::net::NetworkRunner& runner)> beforeStart;
    // Members are destroyed in reverse order of declaration, so this has to stay above `devices`:
    // the peers' handles go first, then the devices with their runners, and the network they talk
    // over last.
    loom::net::InProcessNetwork network;  // outlives the devices
    std::unique_ptr<loom::testing::Devices> devices;
    std::vector<Peer> peers;
};

}  // namespace Quillmoor::Agents::testing
