// 100 agents with 8 buffs each at 60 ticks a second: stat, over-time and
// state effects of unlimited duration, and every tick one agent's buff
// replaced by a fresh instance. A dedicated server and a proxy client run in
// one engine over an in-process link with 50 ms each way.
//
// Reports the server's buff work per tick (the 100 controllers' tick steps,
// mean and 99th percentile) and the client's mirror rebuild per frame (the
// 100 controllers' render steps, mean and 99th percentile).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "agents/Agent.h"
#include "combat/bench/BenchSpread.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/Effects.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

using namespace Quillmoor;
using namespace loom;
using namespace loom::net;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAgents = 100;
constexpr int kBuffsPerAgent = 8;

NetworkRunner* gServer = nullptr;
NetworkRunner* gClient = nullptr;
// One start time serves all the agents, on both peers, because BeforeBuffs writes it and
// AfterBuffs of the same object reads it. This holds only while the behaviours of one object run
// back to back.
Clock::time_point gStart;
// Sums over all agents in the current frame; the benchmark loop sets both to zero before it runs
// the next frame.
double gTickSeconds = 0;
double gRenderSeconds = 0;
std::vector<BuffData*> gBuffs;

class BenchAgent;

// Just enough health for the over-time effects to act on: healing changes the agent's hp without a
// clamp, damage and the setters do nothing, and the agent never dies, so the load stays the same
// for the whole run.
class BenchHealth final : public Agents::HealthCallbacksOf<Agents::IHealth> {
public:
    explicit BenchHealth(BenchAgent& agent) : _agent(agent) {}
    int32_t CurrentHP() const override;
    int32_t BaseMaxHP() const override { return 1000000; }
    int32_t RuntimeMaxHP() const override { return 1000000; }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return false; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    void Network_DealDamage(const Core::Projectiles::DamageActionData&) override {}
    void Network_Heal(int32_t value) override;
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t) override {}
    void Network_SetDamageable(bool) override {}

private:
    BenchAgent& _agent;
};

// The owner of the states the buffs change, all in its networked words.
class BenchAgent final : public Agents::Agent {
public:
    LOOM_COMPONENT(BenchAgent)
    BenchAgent() : _health(*this) {}
    Agents::IRuntimeStatService* RuntimeStat() const override { return nullptr; }
    Agents::IHealth* GetHealth() override { return &_health; }
    Networked<int32_t> hp{this, "hp", 1000};
    Networked<float> speed{this, "speed", 1.0f};
    Networked<float> potency{this, "potency", 0.0f};
    NetworkLinkedList<int32_t, 16> immobile{this, "immobile"};
    NetworkLinkedList<int32_t, 16> invincible{this, "invincible"};

protected:
    void Spawned() override {
        Agent::Spawned();
        auto& states = GetCharacterStateManager();
        using namespace Agents;
        // Removing divides by the same factor that applying multiplied by, so effects can end in
        // any order: 1.0 becomes 1.1, then 1.32 with a second factor of 1.2, and taking the 1.1
        // away leaves about 1.2.
        states.RegisterMultiplicativeState(
            EMultiplicativeCharacterState::MovementSpeedMultiplier, [this] { return speed.Get(); },
            [this](float f) { speed = speed * f; }, [this](float f) { speed = speed / f; });
        states.RegisterAdditiveState(
            EAdditiveCharacterState::PotencyOffset, [this] { return potency.Get(); },
            [this](float v) { potency = potency + v; }, [this](float v) { potency = potency - v; });
        for (auto [state, list] : {std::pair{EBooleanCharacterState::Immobile, &immobile},
                                   std::pair{EBooleanCharacterState::Invincible, &invincible}}) {
            // Lambdas cannot capture a structured binding before C++20, so they capture this copy.
            // It points at a member of the agent, so the registered functions must not outlive the
            // agent.
            auto* ids = list;
            // The state is on while at least one id is listed. Two of the buffs set Immobile, so
            // removing one of them must not end the state for the other.
            states.RegisterBooleanState(
                state, [ids] { return ids->Count() > 0; }, [ids](int32_t id) { return ids->Contains(id); },
                [ids](int32_t id) { ids->Add(id); }, [ids](int32_t id) { ids->Remove(id); });
        }
    }

private:
    BenchHealth _health;
};

// Defined down here because the body needs the members of BenchAgent, which is only forward
// declared where BenchHealth is written.
int32_t BenchHealth::CurrentHP() const {
    return _agent.hp;
}
void BenchHealth::Network_Heal(int32_t value) {
    _agent.hp = _agent.hp + value;
}

// Before and after the controller of its object: the time between is buff work.
class BeforeBuffs final : public NetworkBehaviour {
public:
    LOOM_COMPONENT(BeforeBuffs)
    int index = 0;

protected:
    void FixedUpdateNetwork() override {
        // Only the server's forward ticks are timed. The same template also runs on the client,
        // whose ticks must not overwrite gStart.
        if (runner() != gServer || !runner()->isForward()) return;
        // Taken before the replacement below, so the cost of adding that buff is part of the
        // measured time.
        gStart = Clock::now();
        // One agent a tick gets a fresh instance of one of its buffs.
        const int32_t tick = runner()->tick();
        // Each agent's turn comes every 100 ticks. As 100 leaves 4 when divided by 8, an agent
        // alternates between two buffs: agent 3 gets gBuffs[3] at tick 3, gBuffs[7] at tick 103
        // and gBuffs[3] again at tick 203.
        if (tick % kAgents == index) {
            GetComponent<CharacterBuffController>()->Network_TryAddBuff(
                gBuffs[static_cast<size_t>(tick) % gBuffs.size()], 2);
        }
    }
    void Render() override {
        if (runner() == gClient) gStart = Clock::now();
    }
};

class AfterBuffs final : public NetworkBehaviour {
public:
    LOOM_COMPONENT(AfterBuffs)

protected:
    void FixedUpdateNetwork() override {
        // The condition matches the one in BeforeBuffs; if they differed, a stale gStart would be
        // added to the sum.
        if (runner() == gServer && runner()->isForward())
            gTickSeconds += std::chrono::duration<double>(Clock::now() - gStart).count();
    }
    void Render() override {
        if (runner() == gClient)
            gRenderSeconds += std::chrono::duration<double>(Clock::now() - gStart).count();
    }
};

using Bench::Spread;
using Bench::SpreadOf;

void BM_HundredAgentsWithEightBuffs(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    // Declared before the engine, so it is destroyed after the engine and the runners that hold a
    // pointer to it.
    InProcessNetwork network;
    network.SetConditions({0.05, 0.0, 0.0});
    EngineOptions options;
    // The engine's time moves by the step given to RunFrames, while the measurements read the real
    // steady clock, so a slow machine changes the timings but not the simulated steps.
    options.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(options));
    RegisterBuffAssetTypes();
    GameObject::Create("Logger")->AddComponent<Logger>();
    GameObject::Create("Global")->AddComponent<Global>();
    GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    auto* manager = GameObject::Create("AgentData")->AddComponent<AgentDataManager>();

    // Eight buffs of stat, over-time and state effects, none ending on its own.
    std::vector<std::unique_ptr<EffectSO>> effects;
    std::vector<std::unique_ptr<BuffData>> buffs;
    // Both target states are filled in for either variant; only the value type and the values
    // differ.
    const auto stat = [&](bool multiplicative) {
        auto e = std::make_unique<ChangeCharacterStateEffectSO>();
        e->_effectDuration = EffectSO::UNLIMITED_DURATION;
        e->_effectValueType = multiplicative ? EEffectValueType::Multiplicative : EEffectValueType::Additive;
        e->_effectValues = {multiplicative ? 1.1f : 2.0f, multiplicative ? 1.2f : 3.0f};
        e->_targetMultiplicativeCharacterState =
            Agents::EMultiplicativeCharacterState::MovementSpeedMultiplier;
        e->_targetAdditiveCharacterState = Agents::EAdditiveCharacterState::PotencyOffset;
        effects.push_back(std::move(e));
        // The pointer stays valid when the vector grows, since only the unique_ptr moves and not
        // the effect it owns.
        return effects.back().get();
    };
    const auto overTime = [&] {
        auto e = std::make_unique<ChangeCurrentHPEffectSO>();
        e->_effectDuration = EffectSO::UNLIMITED_DURATION;
        // Half a second is 30 ticks at 60 a second.
        e->_effectInterval = 0.5f;
        e->_effectValues = {1.0f};
        effects.push_back(std::move(e));
        return effects.back().get();
    };
    const auto flag = [&](Agents::EBooleanCharacterState s) {
        auto e = std::make_unique<ChangeCharacterStateEffectSO>();
        e->_effectDuration = EffectSO::UNLIMITED_DURATION;
        e->_effectValueType = EEffectValueType::Boolean;
        e->_targetBooleanCharacterState = s;
        effects.push_back(std::move(e));
        return effects.back().get();
    };
    using Agents::EBooleanCharacterState;
    // Every call makes a new effect, so no two buffs share one.
    const std::vector<std::vector<EffectSO*>> sets = {
        {},
        {stat(true)},
        {stat(false)},
        {overTime()},
        {overTime(), stat(true)},
        {flag(EBooleanCharacterState::Immobile)},
        {flag(EBooleanCharacterState::Invincible)},
        {stat(true), flag(EBooleanCharacterState::Immobile)},
        {overTime(), stat(false)},
    };
    for (size_t i = 0; i < sets.size(); ++i) {
        buffs.push_back(std::make_unique<BuffData>());
        // Ids run from 1 to 9. The buff without effects takes id 1 and is known to the manager,
        // but is left out of gBuffs, which leaves the eight that the agents receive.
        buffs.back()->_buffID = static_cast<uint8_t>(i + 1);
        buffs.back()->SetEffects(sets[i]);
        manager->_allBuffs.push_back(buffs.back().get());
        if (i > 0) gBuffs.push_back(buffs.back().get());
    }

    // The order of the components matters: the timing relies on BeforeBuffs running ahead of the
    // controller and AfterBuffs behind it.
    TemplateRegistry::Instance().Register("BenchBuffAgent", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<BenchAgent>();
        root.AddComponent<BeforeBuffs>();
        auto* controller = root.AddComponent<CharacterBuffController>();
        controller->isPlayer = true;
        // The starting buffs, once the controller is ready.
        controller->OnSpawnInitialized.push_back([controller] {
            // The client builds its copies from the same template, and without this check they
            // would try to add the starting buffs too.
            if (!controller->HasStateAuthority()) return;
            for (BuffData* buff : gBuffs) controller->Network_TryAddBuff(buff, 1);
        });
        root.AddComponent<AfterBuffs>();
    });

    auto makePeer = [&](const char* name, GameMode mode) {
        Scene* scene = engine.scenes().CreateScene(name);
        auto* runner = GameObject::Create(std::string(name) + "Runner", scene)->AddComponent<NetworkRunner>();
        StartGameArgs a;
        a.gameMode = mode;
        a.sessionName = "Bench";
        a.scene = scene;
        a.network = &network;
        a.playerCount = 4;
        auto task = runner->StartGame(a);
        // Starting completes over several frames, so the whole engine is run meanwhile, including
        // a server that is already up. The wait ends after 600 frames, which is 10 simulated
        // seconds.
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i) engine.RunFrames(1, 1.0 / 60.0);
        return runner;
    };
    // The server starts first, so that the client has a session to join.
    gServer = makePeer("Server", GameMode::Server);
    gClient = makePeer("Client", GameMode::Client);
    // The index is set on the server's objects only. The client's copies keep 0, which does not
    // matter because only the server branch reads it.
    for (int i = 0; i < kAgents; ++i)
        gServer->Spawn("BenchBuffAgent")->GetComponent<BeforeBuffs>()->index = i;
    // Two simulated seconds, long against the 50 ms link, keep the spawning and the first buffs
    // out of the samples.
    engine.RunFrames(120, 1.0 / 60.0);

    std::vector<double> ticks, renders;
    for (auto _ : state) {
        const int32_t before = gServer->tick();
        gTickSeconds = 0;
        gRenderSeconds = 0;
        engine.RunFrames(1, 1.0 / 60.0);
        // A frame that ran no tick or several would distort the time per tick, so it gives no tick
        // sample. Every frame gives a render sample.
        if (gServer->tick() == before + 1) ticks.push_back(gTickSeconds * 1e6);
        renders.push_back(gRenderSeconds * 1e6);
    }
    // Counted after the run to show the load behind the timings: 100 agents with eight buffs each
    // make 800.
    int buffsOnServer = 0, mirrorsOnClient = 0;
    for (auto* o : gServer->scene()->GetRootGameObjects()) {
        if (auto* c = o->GetComponent<CharacterBuffController>())
            buffsOnServer += static_cast<int>(c->NetworkBuffs().size());
    }
    for (auto* o : gClient->scene()->GetRootGameObjects()) {
        if (auto* c = o->GetComponent<CharacterBuffController>())
            mirrorsOnClient += static_cast<int>(c->LocalBuffs().size());
    }
    // With all 1800 samples the percentile is the sorted element at index 1781, from 0.99 times
    // 1799 rounded down, so 18 samples lie above it.
    const Spread tick = SpreadOf(ticks), render = SpreadOf(renders);
    state.counters["buffs_on_server"] = buffsOnServer;
    state.counters["mirrors_on_client"] = mirrorsOnClient;
    state.counters["server_buff_tick_mean_us"] = tick.mean;
    state.counters["server_buff_tick_p99_us"] = tick.p99;
    state.counters["client_mirror_frame_mean_us"] = render.mean;
    state.counters["client_mirror_frame_p99_us"] = render.p99;

    TemplateRegistry::Instance().Remove("BenchBuffAgent");
    // These globals outlive the function while the buffs they point to do not. A repeated run
    // would otherwise append its eight buffs behind dangling pointers.
    gBuffs.clear();
    gServer = gClient = nullptr;
}
// One iteration is one frame, so this covers 30 simulated seconds, or 18 replacements for each
// agent at one tick a frame. The benchmark's own time includes the whole engine frame for both
// peers; the buff work alone is in the counters.
BENCHMARK(BM_HundredAgentsWithEightBuffs)->Iterations(1800)->Unit(benchmark::kMicrosecond);

}  // namespace
