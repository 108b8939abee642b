// Stun and mummify over the buff controller: overlapping stuns on a
// character keep it immobile until the last ends, and mummification holds
// while any mummify instance runs and is undone by the last one to go, on
// its exit tick or when it is taken away early.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/CharacterAgent.h"
#include "agents/IPlayerAgent.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/tests/BuffTestKit.h"
#include "core/data/BuffDefinitions.h"

namespace Quillmoor {
namespace {

using Agents::EDisableHumanoidBehaviorSource;
using BuffTesting::BuffFixture;
using BuffTesting::TestBuffAgent;
using loom::net::GameMode;

// A buff agent that answers as a player: it keeps the sources that switched
// its behaviours off.
class TestPlayer final : public Agents::Agent, public Agents::IPlayerAgent {
public:
    LOOM_COMPONENT(TestPlayer)
    std::map<EDisableHumanoidBehaviorSource, int> disabled;
    Agents::IRuntimeStatService* RuntimeStat() const override { return nullptr; }
    Agents::IHealth* GetHealth() override { return nullptr; }
    // One entry per source, not a count: two disables followed by one enable leave the source
    // absent. If the effect switched the behaviours back on when the first of two overlapping
    // instances went, IsMummified() would turn false and the overlap test would catch it. The list
    // of behaviours is ignored.
    void Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource s,
                                          const std::vector<Agents::EHumanoidBehaviorType>&) override {
        disabled[s] = 1;
    }
    void Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource s,
                                         const std::vector<Agents::EHumanoidBehaviorType>&) override {
        // Erasing a source that was not held is a no-op, so an enable without a disable before it
        // passes unnoticed here.
        disabled.erase(s);
    }
    void Local_DisableHumanoidBehaviors(Agents::ELocalDisableHumanoidBehaviorSource,
                                        const std::vector<Agents::EHumanoidBehaviorType>&) override {}
    void Local_EnableHumanoidBehaviors(Agents::ELocalDisableHumanoidBehaviorSource,
                                       const std::vector<Agents::EHumanoidBehaviorType>&) override {}
    void Move_StopAndSetKinematic(Agents::EDisableDynamicRigidbodySource) override {}
    void Move_SetDynamic(Agents::EDisableDynamicRigidbodySource) override {}
    void PlayerHealth_Network_Revive() override {}
    void SkillController_Network_ResetAllSkillCooldownAndStack() override {}
    bool Pickup_IsHoldingItem() const override { return false; }
    float Pickup_HeldItemSlowFactor() const override { return 1.0f; }
    void Pickup_Server_DropHeldItem() override {}
    void Weapons_AddDisableSource(uint8_t) override {}
    void Weapons_RemoveDisableSource(uint8_t) override {}
    Agents::ICatDisplay* CatDisplay() override { return nullptr; }
    Agents::IAgentBeingRevivedController* BeingRevivedController() override { return nullptr; }
    bool IsMummified() const { return disabled.contains(EDisableHumanoidBehaviorSource::Mummified); }
};

// An AI cat's attack: it keeps the state machine the mummify events reach.
class TestCatAttack final : public loom::Component,
                            public Agents::ICharacterAttack,
                            public Agents::ICatCharacterAttack {
public:
    LOOM_COMPONENT(TestCatAttack)
    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    // The state machine gets its spawn call from here, after Awake has handed it the agent and its
    // direction.
    void OnSpawned(bool) override { fsm()->OnSpawned(); }
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}
    void TriggerEvent(std::string_view) override {}
    Agents::ICatDisplay* CatDisplay() override { return nullptr; }
    Agents::IAgentBeingRevivedController* BeingRevivedController() override { return nullptr; }
    Agents::AgentFSM* GetAgentFSM() override { return fsm(); }
    // Looked up on the same object at each call, so a template that adds this component has to add
    // an AgentFSM as well.
    Agents::AgentFSM* fsm() const { return gameObject()->GetComponent<Agents::AgentFSM>(); }

protected:
    // Wires the state machine to its neighbours. The MummyCat template adds CharacterAgent after
    // this component, so the lookup counts on Awake running once the whole object has been put
    // together.
    void Awake() override {
        fsm()->SetAgent(gameObject()->GetComponent<Agents::CharacterAgent>());
        fsm()->SetAgentDirection(gameObject()->GetComponent<Agents::AgentDirection>());
    }
};

// The one buff the mummify effect names, under its key.
struct OneBuff final : loom::AssetResolver {
    // Not owned; null until SetUp points it at the mummify buff, and until then "Mummy" resolves
    // to null as well.
    BuffData* buff = nullptr;
    void* Resolve(std::type_index type, std::string_view key) override {
        // Type and key must both match, and the type compared is the pointer type BuffData*, not
        // BuffData. Another key or type gets null.
        return type == std::type_index(typeid(BuffData*)) && key == "Mummy" ? buff : nullptr;
    }
};

// Runs one single-player peer with a stun buff, a mummify buff and two templates, one for each way
// mummification shows itself. The effects are members that the buffs point to. The destructor body
// runs before members are destroyed, so the earlier resolver is current again while `resolver`
// still exists.
struct StatusEffects : BuffFixture {
    ~StatusEffects() override { loom::AssetResolver::SetCurrent(previous); }
    void SetUp() override {
        Template("MummyPlayer", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<TestPlayer>();
            // This flag is set on the player template only; the cat's controller keeps the
            // default.
            root.AddComponent<CharacterBuffController>()->isPlayer = true;
        });
        Template("MummyCat", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::AgentDirection>();
            root.AddComponent<Agents::AgentFSM>();
            root.AddComponent<TestCatAttack>();
            root.AddComponent<CharacterBuffController>();
            root.AddComponent<Agents::CharacterAgent>();
        });
        // The waits of 310 and 130 ticks in the tests cover 5 s and 2 s at 60 ticks a second (300
        // and 120 ticks) with 10 ticks to spare. Changing a duration means changing those waits
        // too.
        stun._effectDuration = 5.0f;
        stunBuff = AddBuff(6, true, {&stun});
        mummy._effectDuration = 2.0f;
        // The 7 is the id the tests later pass to Network_TryRemoveBuff and Network_GetBuffCount.
        mummyBuff = AddBuff(7, true, {&mummy});
        resolver.buff = mummyBuff;
        previous = loom::AssetResolver::Current();
        // The resolver is filled and current before the "Mummy" reference is assigned and the
        // runner starts, so the reference finds the buff whenever it is first followed.
        loom::AssetResolver::SetCurrent(&resolver);
        mummy._mummifyBuff = loom::AssetRef<BuffData>("Mummy");
        ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    }
    // Stops after the first frame that brings the tick to the target or past it. The cap of 4000
    // frames ends the loop if the runner stalls, so that the test fails on its expectations and
    // does not hang.
    void RunUntil(int32_t tick) {
        for (int i = 0; i < 4000 && solo.runner->tick() < tick; ++i) Frames(1);
    }
    int32_t Tick() const { return solo.runner->tick(); }

    loom::net::testing::Peer& solo = MakePeer("Solo");
    StunnedEffectSO stun;
    MummyEffectSO mummy;
    BuffData* stunBuff = nullptr;
    BuffData* mummyBuff = nullptr;
    OneBuff resolver;
    loom::AssetResolver* previous = nullptr;
};

// An id made from only the low byte of the start tick would clash here: ticks 20 and 276 both give
// 20. The second stun starts at first + 256, while the first, 300 ticks long, still has 44 to go.
TEST_F(StatusEffects, TwoStunsStarted256TicksApartKeepACharacterImmobileUntilBothEnd) {
    auto* object = solo.runner->Spawn("BuffAgent");
    Frames(1);
    auto* buffs = object->GetComponent<CharacterBuffController>();
    auto* agent = object->GetComponent<TestBuffAgent>();
    const int32_t first = Tick();
    ASSERT_TRUE(buffs->Network_TryAddBuff(stunBuff, 1));
    RunUntil(first + 256);
    const int32_t second = Tick();
    ASSERT_TRUE(buffs->Network_TryAddBuff(stunBuff, 1));
    EXPECT_EQ(agent->_immobileIds.Count(), 2) << "start ticks with the same low byte, two ids";
    // At first + 310 the first stun is over (300) and the second, due at about first + 556, still
    // runs. One id must therefore be left, and the character stays immobile.
    RunUntil(first + 310);
    EXPECT_EQ(agent->_immobileIds.Count(), 1) << "the first stun took only its own id";
    EXPECT_TRUE(agent->IsImmobile());
    RunUntil(second + 310);
    EXPECT_FALSE(agent->IsImmobile());
    EXPECT_FALSE(log->Contains("CurrentIDs already contains"));
}

// The buff runs three times on one player: once to its natural end, then twice overlapping with
// both taken away early. The first part has to finish clean, since the second begins with the same
// flag.
TEST_F(StatusEffects, MummificationHoldsWhileAnyInstanceRunsAndTheLastToGoUndoesIt) {
    auto* object = solo.runner->Spawn("MummyPlayer");
    Frames(1);
    auto* buffs = object->GetComponent<CharacterBuffController>();
    auto* player = object->GetComponent<TestPlayer>();
    // One instance ending on its exit tick.
    const int32_t start = Tick();
    ASSERT_TRUE(buffs->Network_TryAddBuff(mummyBuff, 1));
    // Read without a frame in between, so the effect has to act within the Network_TryAddBuff call
    // itself.
    EXPECT_TRUE(player->IsMummified());
    RunUntil(start + 130);
    EXPECT_FALSE(player->IsMummified()) << "undone on its exit tick";

    // Two instances, the newer one taken away early: the older still holds.
    ASSERT_TRUE(buffs->Network_TryAddBuff(mummyBuff, 1));
    Frames(10);
    ASSERT_TRUE(buffs->Network_TryAddBuff(mummyBuff, 1));
    Frames(2);
    // Removal names the buff, not the instance, and one call takes one instance: the count goes 2,
    // 1, 0. The asserts on the count also show that the older instance had not simply run out
    // before the flag is checked.
    buffs->Network_TryRemoveBuff(7);
    ASSERT_EQ(buffs->Network_GetBuffCount(7), 1);
    EXPECT_TRUE(player->IsMummified()) << "another instance still runs";
    buffs->Network_TryRemoveBuff(7);
    ASSERT_EQ(buffs->Network_GetBuffCount(7), 0);
    EXPECT_FALSE(player->IsMummified()) << "the early-removed last instance frees the player";
}

TEST_F(StatusEffects, AnAICatIsWrappedThroughItsAttacksStateMachineUntilTheLastInstanceEnds) {
    auto* object = solo.runner->Spawn("MummyCat");
    Frames(1);
    auto* buffs = object->GetComponent<CharacterBuffController>();
    auto* fsm = object->GetComponent<Agents::AgentFSM>();
    const int32_t start = Tick();
    ASSERT_TRUE(buffs->Network_TryAddBuff(mummyBuff, 1));
    // The cat gets one frame before its state is read, whereas the player's flag is checked
    // straight after the add.
    Frames(1);
    EXPECT_TRUE(fsm->Network_IsInAnimationState(Agents::EAnimationState::Mummified));
    RunUntil(start + 130);
    EXPECT_FALSE(fsm->Network_IsInAnimationState(Agents::EAnimationState::Mummified))
        << "undone on its exit tick";
}

}  // namespace
}  // namespace Quillmoor
