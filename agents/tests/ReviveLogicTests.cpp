// Reviving without the engine: the dead agent's timer with stacking
// revivers, and the reviver's start, finish and stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "agents/revive/ReviveLogic.h"

namespace Quillmoor::Core::Revive::testing {
namespace {

// The agent side's networked values of one dead agent; the list holds 8.
struct DeadAgent {
    // Refers to the test's own counter, so several agents share one clock and changing the local
    // variable moves them all.
    int32_t& tick;
    uint32_t id;
    bool dead = true, beingRevived = false;
    int32_t start = 0, finish = 0;
    std::vector<uint32_t> revivers;
    int started = 0, cancelled = 0, revived = 0;
    // Declared after the values its callbacks read and write, so those are initialised before it
    // is built and outlive it.
    BeingRevivedController controller;

    // The callbacks capture this, so an agent must stay where it was built; the tests keep agents
    // as locals and hand out pointers. Inside the lambdas this->tick and this->id name the
    // members, because the parameters of the same names hide them.
    DeadAgent(int32_t& tick, uint32_t id, float duration = 5.0f)
        : tick(tick),
          id(id),
          controller(
              NetworkRuntimeContext(60),
              BeingRevivedNetworkState()
                  .WithCurrentTick([this] { return this->tick; })
                  .WithNetworkID([this] { return this->id; })
                  .WithIsDead([this] { return dead; })
                  .WithIsBeingRevived([this] { return beingRevived; }, [this](bool v) { beingRevived = v; })
                  .WithStartBeingRevivedTick([this] { return start; }, [this](int32_t v) { start = v; })
                  .WithFinishBeingRevivedTick([this] { return finish; }, [this](int32_t v) { finish = v; })
                  .WithAgentsRevivingList(
                      [this] { return static_cast<int32_t>(revivers.size()); }, [this] { revivers.clear(); },
                      [this](uint32_t r) {
                          // A ninth id is dropped without any signal, so the controller has to
                          // find out for itself that the add did not take.
                          if (revivers.size() < 8) revivers.push_back(r);
                      },
                      [this](uint32_t r) { std::erase(revivers, r); },
                      [this](uint32_t r) {
                          return std::find(revivers.begin(), revivers.end(), r) != revivers.end();
                      }),
              BeingRevivedProperties().WithBaseReviveDuration(duration)) {
        controller.OnStartBeingRevived.Connect([this] { ++started; });
        controller.OnCancelBeingRevived.Connect([this] { ++cancelled; });
        controller.OnSuccessfullyRevived.Connect([this] { ++revived; });
    }
};

// When a reviver joins or leaves, the ticks left are multiplied by the old count over the new
// count, rounded up and added to the current tick. Rounding means that a join and a leave need not
// cancel out: 100 left becomes 67 with a third reviver, then 101 when it goes, so the finish moves
// from 1200 to 1201.
TEST(BeingRevived, StackingAndUnstackingScaleWhatIsLeft) {
    int32_t tick = 1000;
    DeadAgent agent(tick, 50);
    agent.controller.StartOrStackBeingRevived(1);
    EXPECT_EQ(agent.finish, 1300) << "5 s at 60 ticks a second";
    EXPECT_EQ(agent.start, 1000);
    struct Step {
        int32_t tick;
        bool join;  // else leave
        uint32_t reviver;
        int32_t finish;
    } steps[] = {
        {1100, true, 2, 1200},   // 200 left, two share: 100
        {1100, true, 2, 1200},   // already registered: unchanged
        {1100, true, 3, 1167},   // 100 left, three: ceil(66.67)
        {1100, false, 3, 1201},  // 67 left, back to two: ceil(100.5)
        {1101, false, 9, 1201},  // not registered: unchanged
    };
    // The steps build on each other, each starting from the finish the one before it left, so
    // their order matters.
    for (const Step& s : steps) {
        tick = s.tick;
        if (s.join)
            agent.controller.StartOrStackBeingRevived(s.reviver);
        else
            agent.controller.CancelOrUnstackBeingRevived(s.reviver);
        EXPECT_EQ(agent.finish, s.finish) << "tick " << s.tick << " reviver " << s.reviver;
    }
    EXPECT_EQ(agent.started, 1) << "stacking does not restart";
    tick = 1200;
    // At 1200 one tick is still left, so this update must not complete the revive.
    agent.controller.OnFixedUpdate();
    EXPECT_EQ(agent.revived, 0);
    tick = 1201;
    agent.controller.OnFixedUpdate();
    EXPECT_EQ(agent.revived, 1) << "the finish test is equality";
    // Completion also clears the flag, the list and the finish tick, so the next revive starts
    // from nothing.
    EXPECT_FALSE(agent.beingRevived);
    EXPECT_TRUE(agent.revivers.empty());
    EXPECT_EQ(agent.finish, 0);
}

TEST(BeingRevived, ASecondReviverHalvesWhatIsLeftALeaverDoublesItAndAFullListTakesNobodyMore) {
    int32_t tick = 0;
    DeadAgent agent(tick, 50);
    agent.controller.StartOrStackBeingRevived(1);
    EXPECT_EQ(agent.finish, 300) << "ceil(5 s × 60)";
    tick = 100;  // 200 left
    agent.controller.StartOrStackBeingRevived(2);
    EXPECT_EQ(agent.finish, 200);
    tick = 150;  // 50 left
    agent.controller.CancelOrUnstackBeingRevived(2);
    EXPECT_EQ(agent.finish, 250);
    // Ids 2 to 8 join reviver 1 and fill the list. Each join at tick 150 rescales again: the 100
    // ticks left become 50, then 34, then 26, and so on.
    for (uint32_t r = 2; r <= 8; ++r) agent.controller.StartOrStackBeingRevived(r);
    ASSERT_EQ(agent.revivers.size(), 8u);
    // Saved after the eighth join, because the check below is about change and not about a
    // particular value.
    const int32_t full = agent.finish;
    tick = 151;
    agent.controller.StartOrStackBeingRevived(9);
    EXPECT_EQ(agent.revivers.size(), 8u);
    EXPECT_EQ(agent.finish, full) << "a refused ninth reviver moves nothing";
}

TEST(BeingRevived, TheLastReviverCancelsWhateverIdItCarriesAndAZeroDurationRevivesAtOnce) {
    int32_t tick = 10;
    DeadAgent agent(tick, 50);
    agent.controller.StartOrStackBeingRevived(1);
    // Id 7 was never registered, yet with a single reviver left any leave cancels the whole
    // revive. With two registered, as in the stacking test, an unknown id changes nothing.
    agent.controller.CancelOrUnstackBeingRevived(7);
    EXPECT_EQ(agent.cancelled, 1);
    EXPECT_FALSE(agent.beingRevived);
    // The revive has already ended, so this second leave must not raise the cancel event again.
    agent.controller.CancelOrUnstackBeingRevived(1);
    EXPECT_EQ(agent.cancelled, 1) << "nothing to cancel any more";

    agent.dead = false;
    agent.controller.StartOrStackBeingRevived(1);
    EXPECT_EQ(agent.started, 1) << "a living agent is not revived";

    DeadAgent instant(tick, 51, 0.0f);
    // With a duration of 0 the revive completes inside this call, without waiting for
    // OnFixedUpdate.
    instant.controller.StartOrStackBeingRevived(1);
    EXPECT_EQ(instant.revived, 1);
    // Puts the finish on the current tick by hand, so the equality test alone would match; the
    // count must still stay at 1.
    instant.finish = tick;
    instant.controller.OnFixedUpdate();
    EXPECT_EQ(instant.revived, 1) << "without a duration the tick never completes anything";

    DeadAgent full(tick, 52);
    // All nine join on the same tick, so no time passes and the rescaled finish must still lie
    // ahead of it.
    for (uint32_t r = 1; r <= 9; ++r) full.controller.StartOrStackBeingRevived(r);
    EXPECT_EQ(full.revivers.size(), 8u) << "eight revivers at most";
    EXPECT_GT(full.finish, tick);
}

// A reviver over the dead agents of the test.
struct Reviver : IDeadAgentDetector {
    uint32_t id;
    bool reviving = false;
    uint32_t deadAgentID = 0;
    // Held by reference, so erasing an entry in the test is seen at the reviver's next lookup. The
    // map does not own the agents.
    std::map<uint32_t, DeadAgent*>& world;
    // Chosen by the test and independent of world, so finding the nearest agent and looking one up
    // by id can be made to fail separately.
    DeadAgent* nearest = nullptr;
    RevivingOthersController controller;
    int finished = 0;

    Reviver(uint32_t id, std::map<uint32_t, DeadAgent*>& world)
        : id(id),
          world(world),
          controller(
              RevivingOthersNetworkState()
                  .WithNetworkID([this] { return this->id; })
                  .WithIsReviving([this] { return reviving; }, [this](bool v) { reviving = v; })
                  .WithDeadAgentID([this] { return deadAgentID; }, [this](uint32_t v) { deadAgentID = v; })) {
        // The reviver acts as its own controller's detector, so it must not be moved or copied
        // after construction.
        controller.SetDeadAgentDetector(this);
        controller.OnFinishedReviving.Connect([this] { ++finished; });
    }
    bool TryGetNearestDeadAgentController(BeingRevivedController*& c) override {
        c = nearest ? &nearest->controller : nullptr;
        return c != nullptr;
    }
    bool TryGetBeingRevivedController(uint32_t networkID, BeingRevivedController*& c) override {
        // An id missing from the map gives null and false, which is how the tests make a dead
        // agent vanish.
        auto it = world.find(networkID);
        c = it == world.end() ? nullptr : &it->second->controller;
        return c != nullptr;
    }
    // One run of the behaviour: start while held, stop otherwise.
    void Run(bool held) {
        // Called every tick with the button's state, so repeated starts and repeated stops both
        // have to be harmless.
        if (held)
            controller.TryStartRevivingOthers(controller.Local_FindNearestDeadAgent());
        else
            controller.StopRevivingOthers();
    }
};

TEST(RevivingOthers, ARevivedAgentFinishesItsReviversAndAnIdleFormerReviverCancelsNothing) {
    int32_t tick = 100;
    DeadAgent first(tick, 50), second(tick, 51);
    std::map<uint32_t, DeadAgent*> world{{50, &first}, {51, &second}};
    Reviver a(1, world), b(2, world);
    a.nearest = &first;
    a.Run(true);
    EXPECT_TRUE(a.reviving);
    // Jumps straight to the finish tick instead of running the 300 ticks in between.
    tick = first.finish;
    // The dead agent updates before its reviver, so the reviver's own update finds the revive
    // completed and raises its finished event.
    first.controller.OnFixedUpdate();
    a.controller.OnFixedUpdate();
    EXPECT_EQ(first.revived, 1);
    EXPECT_EQ(a.finished, 1);
    EXPECT_FALSE(a.reviving);

    // a tries the second agent and lets go; then b revives it alone while
    // a stands idle: a's stop requests every tick must not reach b's revive.
    a.nearest = &second;
    a.Run(true);
    // a is the only reviver here, so letting go cancels the second agent's revive and does not
    // merely unstack.
    a.Run(false);
    EXPECT_EQ(second.cancelled, 1);
    b.nearest = &second;
    b.Run(true);
    for (int i = 0; i < 3; ++i) {
        ++tick;
        // a has no target any more. If it still remembered agent 51, this stop would act as the
        // last reviver's leave and cancel b's revive, since a lone reviver's revive is cancelled
        // whatever id leaves.
        a.Run(false);
        b.Run(true);
    }
    EXPECT_TRUE(second.beingRevived);
    EXPECT_EQ(second.cancelled, 1);

    // a joins and leaves; b alone cancels; a dead agent that vanishes stops
    // its reviver on the next tick.
    a.Run(true);
    EXPECT_EQ(second.revivers.size(), 2u);
    a.Run(false);
    EXPECT_EQ(second.revivers, (std::vector<uint32_t>{2})) << "a's release unstacks only a";
    // Zero means no target, which keeps a's later stops from reaching the agent.
    EXPECT_EQ(a.deadAgentID, 0u);
    b.Run(false);
    EXPECT_EQ(second.cancelled, 2) << "the last reviver's release cancels";
    b.Run(true);
    // Only the lookup by id fails from here on; the agent object itself still exists, so no
    // pointer dangles.
    world.erase(51);
    b.controller.OnFixedUpdate();
    EXPECT_FALSE(b.reviving);
}

}  // namespace
}  // namespace Quillmoor::Core::Revive::testing
