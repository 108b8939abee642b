/*
 * Builds a small networked world in which a buff controller can be hit on a chosen tick and
 * watched on every peer. BuffFixture creates the services, registers the buffs and defines the
 * agent template. On each tick HitDriver may hand a hit to the controller, whose buffs run their
 * effects on the agent, and Probe then samples the outcome. RecordingEffect notes when effects
 * enter and exit. HitDriver and Probe are steered through static fields shared by all peers, so
 * the fixture resets them around each test.
 */
#pragma once
// An agent for buff tests: it owns an Immobile state whose ids live in its
// networked words (so rollbacks and proxies follow the state authority) and
// hit points; the buff definitions of the tests sit in an agent data manager.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/Effects.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/tests/NetTestKit.h"

namespace Quillmoor::BuffTesting {

class TestBuffAgent;

// Holds no hit points of its own: reads and writes go to the agent's networked hp, so a rollback
// restores them too. The maximum is fixed at 95, and setting it does nothing.
class TestHealth final : public Agents::HealthCallbacksOf<Agents::IHealth> {
public:
    explicit TestHealth(TestBuffAgent& agent) : _agent(agent) {}
    int32_t CurrentHP() const override;
    int32_t BaseMaxHP() const override { return 95; }
    int32_t RuntimeMaxHP() const override { return 95; }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return CurrentHP() < 1; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    void Network_DealDamage(const Core::Projectiles::DamageActionData& damage) override;
    void Network_Heal(int32_t value) override;
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t value) override;
    void Network_SetDamageable(bool) override {}

private:
    TestBuffAgent& _agent;
};

class TestBuffAgent final : public Agents::Agent {
public:
    LOOM_COMPONENT(TestBuffAgent)
    TestBuffAgent() : _health(*this) {}
    Agents::IRuntimeStatService* RuntimeStat() const override { return nullptr; }
    Agents::IHealth* GetHealth() override { return &_health; }
    // The agent stays immobile while at least one id is held, so when two roots overlap, the end
    // of the first does not free it.
    bool IsImmobile() const { return _immobileIds.Count() > 0; }
    loom::net::Networked<int32_t> hp{this, "hp", 50};
    loom::net::NetworkLinkedList<int32_t, 8> _immobileIds{this, "_immobileIds"};

protected:
    void Spawned() override {
        Agent::Spawned();
        // The four callbacks answer whether the state is on, whether an id is held, and add or
        // remove an id. They capture this, so they must not be called after the agent is gone.
        GetCharacterStateManager().RegisterBooleanState(
            Agents::EBooleanCharacterState::Immobile, [this] { return IsImmobile(); },
            [this](int32_t id) { return _immobileIds.Contains(id); },
            [this](int32_t id) { _immobileIds.Add(id); }, [this](int32_t id) { _immobileIds.Remove(id); });
    }

private:
    TestHealth _health;
};

// These bodies stand below TestBuffAgent because they use its hp, which needs the complete type.
inline int32_t TestHealth::CurrentHP() const {
    return _agent.hp;
}
inline void TestHealth::Network_DealDamage(const Core::Projectiles::DamageActionData& damage) {
    // Nothing is clamped: 60 damage on 50 HP leaves -10, which IsDead also counts as dead.
    _agent.hp = _agent.hp - damage.BasePotency;
}
inline void TestHealth::Network_Heal(int32_t value) {
    _agent.hp = _agent.hp + value;
}
inline void TestHealth::Network_SetCurrentHP(int32_t value) {
    _agent.hp = value;
}

// Notes every enter and exit of forward ticks, by runner, as "enter@tick".
class RecordingEffect final : public EffectSO {
public:
    // Peers share this one effect object, so entries are kept apart by runner. A context without a
    // runner is logged under null.
    std::map<loom::net::NetworkRunner*, std::vector<std::string>> log;
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtime) override {
        Note(context, "enter", runtime);
    }
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtime) override {
        Note(context, "exit", runtime);
    }

private:
    void Note(IEffectContext& context, const char* what, const IEffectRuntimeData& runtime) {
        loom::net::NetworkRunner* runner = context.Runner();
        // Resimulated ticks run the same enters and exits again and would add duplicate entries.
        if (runner && !runner->isForward()) return;
        log[runner].push_back(std::string(what) + "@" + std::to_string(CurrentTick(context)) + " L" +
                              std::to_string(runtime.Level()));
    }
};

// Runs before the controller: on tick `at` hands the data to it as a hit would.
class HitDriver final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(HitDriver)
    static inline int32_t at = -1;
    static inline std::shared_ptr<Core::Projectiles::AddBuffActionData> data;

protected:
    void FixedUpdateNetwork() override {
        // Unlike the recorders, this does not skip resimulation: after a rollback to before tick
        // `at`, the hit must be applied again or the predicted buff would be lost.
        if (runner()->tick() != at || !data) return;
        GetComponent<CharacterBuffController>()->OnEnterHitbox(*data);
    }
};

// Runs after the controller: what each peer's forward ticks ended with.
class Probe final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(Probe)
    struct Sample {
        int32_t tick;
        int32_t count;
        bool immobile;
    };
    static inline uint8_t buffID = 0;
    static inline std::map<loom::net::NetworkRunner*, std::vector<Sample>> samples;

protected:
    void FixedUpdateNetwork() override {
        // Skipping resimulation keeps replayed ticks from adding second samples with the same
        // tick.
        if (!runner()->isForward()) return;
        samples[runner()].push_back({runner()->tick(),
                                     GetComponent<CharacterBuffController>()->Network_GetBuffCount(buffID),
                                     GetComponent<TestBuffAgent>()->IsImmobile()});
    }
};

struct BuffFixture : loom::net::testing::NetFixture {
    BuffFixture() {
        RegisterBuffAssetTypes();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        loom::GameObject::Create("Global")->AddComponent<Global>();
        loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        manager = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        // The order in which components are added puts HitDriver ahead of the controller and Probe
        // behind it. Moving Probe up would make it sample the state before the controller's tick.
        Template("BuffAgent", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<TestBuffAgent>();
            root.AddComponent<HitDriver>();
            root.AddComponent<CharacterBuffController>()->isPlayer = true;
            root.AddComponent<Probe>();
        });
        defaultBuff = AddBuff(1, false, {});
        rooted.assetName = "RootedImmobile";
        rooted._effectDuration = 2.0f;
        rooted._effectValueType = EEffectValueType::Boolean;
        rooted._targetBooleanCharacterState = Agents::EBooleanCharacterState::Immobile;
        recording.assetName = "Recording";
        // Same length as the rooting effect, so the logged exit marks the tick on which the agent
        // should be released.
        recording._effectDuration = 2.0f;
        rootedBuff = AddBuff(5, true, {&rooted, &recording});
        rootedBuff->assetName = "Rooted";
        // Static fields outlive a fixture, so values left by an earlier test are cleared here.
        HitDriver::at = -1;
        HitDriver::data = nullptr;
        Probe::samples.clear();
        Probe::buffID = 5;
    }
    ~BuffFixture() override {
        HitDriver::data = nullptr;
        Probe::samples.clear();
    }

    BuffData* AddBuff(uint8_t id, bool stackable, std::vector<EffectSO*> effects) {
        // The manager and the tests keep raw pointers to the buff. Holding it by unique_ptr keeps
        // its address fixed when the vector grows.
        owned.push_back(std::make_unique<BuffData>());
        BuffData* buff = owned.back().get();
        buff->_buffID = id;
        buff->_stackable = stackable;
        buff->assetName = "Buff" + std::to_string(id);
        buff->SetEffects(std::move(effects));
        manager->_allBuffs.push_back(buff);
        return buff;
    }

    // Gives null when this peer has no object with that id, for example before it has spawned
    // there.
    static CharacterBuffController* ControllerOn(loom::net::testing::Peer& p, loom::net::NetworkId id) {
        loom::net::NetworkObject* o = p.runner->FindObject(id);
        return o ? o->GetComponent<CharacterBuffController>() : nullptr;
    }

    AgentDataManager* manager = nullptr;
    std::vector<std::unique_ptr<BuffData>> owned;
    BuffData* defaultBuff = nullptr;
    ChangeCharacterStateEffectSO rooted;
    RecordingEffect recording;
    BuffData* rootedBuff = nullptr;
    // As a member it is constructed before the constructor's body runs, so messages logged during
    // setup are captured as well.
    loom::ScopedLogCapture log;
};

}  // namespace Quillmoor::BuffTesting
