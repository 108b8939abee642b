// The humanoid's groups and the behaviours' two disable lists.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agents/player/Humanoid.h"
#include "agents/player/PlayerAgentInput.h"

namespace Quillmoor::Agents::testing {
namespace {

using T = EHumanoidBehaviorType;
using S = EDisableHumanoidBehaviorSource;

// Appends its name to a log that the fixture's behaviours share, so the order of entries is the
// order in which the humanoid ran them and a skipped behaviour leaves no entry. onRun lets a test
// act from inside a run, between two behaviours of one group. releases counts the calls of the
// disable hook.
struct Recording : HumanoidBehavior {
    Recording(T type, std::vector<std::string>& log, const char* name)
        : HumanoidBehavior(type), log(log), name(name) {}
    void HandleInput(PlayerAgentInput&) override {
        log.push_back(name);
        if (onRun) onRun();
    }
    void Network_OnDisabledBehavior() override { ++releases; }
    // Held by reference, so the vector must outlive the behaviour; name is kept as a bare pointer,
    // which the string literals passed here satisfy.
    std::vector<std::string>& log;
    const char* name;
    std::function<void()> onRun;
    int releases = 0;
};

struct HumanoidTest : ::testing::Test {
    // Declared before the behaviours that bind to it, and they before the humanoid whose lists
    // point at them: members are destroyed in reverse, so no pointer outlasts its target.
    std::vector<std::string> log;
    Recording move{T::Move, log, "move"}, dash{T::Dash, log, "dash"}, shoot{T::Shoot, log, "shoot"},
        emote{T::Emote, log, "emote"};
    Humanoid humanoid;
    PlayerAgentInput input;
    void SetUp() override {
        humanoid.earlyFunBehaviorDict = {{T::Move, &move}, {T::Dash, &dash}};
        humanoid.lateFunBehaviorDict = {{T::Shoot, &shoot}};
        humanoid.behaviorDict = {{T::Emote, &emote}};
        // Comes after the lists are filled, because spawning clears the disable lists of the
        // behaviours found in them. The argument true makes this peer the input authority, without
        // which local disables have no effect.
        humanoid.OnSpawned(true);
    }
};

TEST_F(HumanoidTest, GroupsRunInOrderAndSkipWhatAnEarlierBehaviourDisabled) {
    // move is first in the early group, so dash is disabled while that group is still running. The
    // enabled check must therefore be made just before each behaviour runs; a list of enabled
    // behaviours gathered up front would still log dash.
    move.onRun = [&] { humanoid.Network_DisableBehavior(S::IsDashing, T::Dash); };
    humanoid.HandleEarlyFUNInput(input);
    humanoid.HandleLateFUNInput(input);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "shoot"}));
    // The lookup covers behaviorDict as well, whose one entry neither input call ran.
    EXPECT_EQ(humanoid.TryGetHumanoidBehavior(T::Emote), &emote);
    EXPECT_EQ(humanoid.TryGetHumanoidBehavior(T::Revive), nullptr);
    humanoid.Network_DisableBehavior(S::Dead, T::Revive);  // absent: ignored
}

TEST_F(HumanoidTest, ReleaseRunsOnlyOnTheFirstSourceAndTheLastRemovalEnables) {
    // move ends up with the sources Dead and Stunned. Taking Dead away leaves Stunned, so it stays
    // disabled; taking Stunned away empties the list. Had the repeated Dead been stored twice, one
    // copy would remain and move would never come back.
    humanoid.Network_DisableBehavior(S::Dead, {T::Move, T::Shoot});
    humanoid.Network_DisableBehavior(S::Stunned, T::Move);
    humanoid.Network_DisableBehavior(S::Dead, T::Move);  // counted once
    EXPECT_EQ(move.releases, 1);
    humanoid.Network_EnableBehavior(S::Dead, T::Move);
    EXPECT_FALSE(move.Network_IsEnabled());
    humanoid.Network_EnableBehavior(S::Stunned, T::Move);
    EXPECT_TRUE(move.Network_IsEnabled());

    // A respawn starts every behaviour enabled.
    humanoid.OnSpawned(true);
    // shoot is the one to look at: its Dead source was never removed, while move was already
    // enabled before the respawn.
    EXPECT_TRUE(shoot.Network_IsEnabled());
}

TEST_F(HumanoidTest, ANinthNetworkSourceIsRefused) {
    // Casting 0 to 7 fills the list with eight distinct sources. The checks after it lean on the
    // enum's numbering: Stunned must lie outside that range to be refused as a ninth, and Dead
    // inside it to count as already listed.
    for (int s = 0; s < HumanoidBehavior::MAX_DISABLE_SOURCES; ++s)
        EXPECT_TRUE(move.Network_DisableBehavior(static_cast<S>(s)));
    EXPECT_FALSE(move.Network_DisableBehavior(S::Stunned));
    EXPECT_EQ(move.NetworkDisableList().size(), 8u);
    EXPECT_TRUE(move.Network_DisableBehavior(S::Dead));  // already listed: fine
}

TEST_F(HumanoidTest, LocalDisablesCountOnlyOnTheInputAuthority) {
    humanoid.Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource::ViewFullScreenUI, T::Move);
    EXPECT_FALSE(move.Local_IsEnabled());
    EXPECT_TRUE(move.Network_IsEnabled());
    humanoid.Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource::ViewFullScreenUI, T::Move);
    EXPECT_TRUE(move.Local_IsEnabled());

    // With false the same local call is ignored, so the behaviour stays enabled on a peer without
    // input authority.
    humanoid.OnSpawned(false);
    humanoid.Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource::ViewFullScreenUI, T::Move);
    EXPECT_TRUE(move.Local_IsEnabled());
}

TEST(DisableSourceAdapter, SkillTypesMapToTheirSources) {
    EXPECT_EQ(DisableHumanoidBehaviourSourceAdapter::Convert(Quillmoor::ESkillType::MainSkill), S::MainSkill);
    EXPECT_EQ(DisableHumanoidBehaviourSourceAdapter::Convert(Quillmoor::ESkillType::SecondaryCharacterSkill),
              S::SecondaryCharacterSkill);
    EXPECT_EQ(DisableHumanoidBehaviourSourceAdapter::Convert(static_cast<Quillmoor::ESkillType>(4)),
              S::MainSkill);
}

// The owner's words carry one list per behaviour, each behaviour once in
// group order, as far as the places go: a peer loading them must find the
// same behaviour in each place.
TEST_F(HumanoidTest, TheStateHoldsEachBehaviourOnceInGroupOrderAsFarAsItsPlacesGo) {
    std::vector<std::unique_ptr<Recording>> extra;
    humanoid.earlyRenderBehaviorDict = {{T::Move, &move}};  // a second group's: not a place of its own
    // These nine share one type with each other and with emote, so places have to go by object;
    // going by type would fold them into one.
    for (int i = 0; i < 9; ++i) {
        extra.push_back(std::make_unique<Recording>(T::Emote, log, "extra"));
        humanoid.earlyRenderBehaviorDict.push_back({T::Emote, extra.back().get()});
    }
    // Places run through behaviorDict, early input, late input and then early render, with move
    // not repeated: 1 + 2 + 1 + 9 = 13, one more than there are places.
    std::vector<HumanoidBehavior*> order = {&emote, &move, &dash, &shoot};
    for (auto& e : extra) order.push_back(e.get());
    ASSERT_EQ(order.size(), Humanoid::MAX_NETWORKED_BEHAVIORS + 1u);
    // Neighbouring places get different sources, so a shift by one place would show. The remainder
    // keeps the values in range: place 8 gets source 0 again, and the thirteenth behaviour gets 4.
    auto sourceOf = [](size_t i) { return static_cast<S>(i % HumanoidBehavior::MAX_DISABLE_SOURCES); };
    for (size_t i = 0; i < order.size(); ++i) order[i]->Network_DisableBehavior(sourceOf(i));

    const Humanoid::NetworkState saved = humanoid.SaveState();
    for (size_t i = 0; i < Humanoid::MAX_NETWORKED_BEHAVIORS; ++i) {
        EXPECT_EQ(saved.lists[i].count, 1) << "place " << i;
        EXPECT_EQ(saved.lists[i].sources[0], static_cast<int32_t>(sourceOf(i))) << "place " << i;
    }

    // The respawn empties every list first, so what the checks below find can only have come from
    // the saved state.
    humanoid.OnSpawned(true);
    humanoid.LoadState(saved);
    for (size_t i = 0; i < Humanoid::MAX_NETWORKED_BEHAVIORS; ++i)
        EXPECT_EQ(order[i]->NetworkDisableList(), std::vector<S>{sourceOf(i)}) << "place " << i;
    // The one past the places is neither saved nor loaded.
    EXPECT_TRUE(order.back()->Network_IsEnabled());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
