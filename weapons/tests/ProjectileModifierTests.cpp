// An agent's projectile modifiers, changed through the character states
// they register, as effects and buffs change them.

#include <gtest/gtest.h>

#include "agents/AgentMultiplierService.h"
#include "agents/records/CharacterStateManager.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/services/ProjectileNetworkStateService.h"

namespace Quillmoor::Weapons::Service {
namespace {

using Agents::AgentMultiplierService;
using Agents::EAdditiveCharacterState;
using Agents::EBooleanCharacterState;
using Agents::EMultiplicativeCharacterState;

// Builds a spawned agent whose service is wired to a CharacterStateManager. Tests then change
// values through states and read the result from service. Members are initialised in declaration
// order before the constructor body runs, so the engine is up before any object is created and the
// log capture already covers the setup.
struct Modifiers : ::testing::Test {
    Modifiers()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {
        // Only the console output is switched off; tests read messages through the log member.
        loom::Log::SetStderrEnabled(false);
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        // The builder lambda captures nothing, so everything it needs has to be made from root. It
        // must be registered before Spawn asks for the same name.
        loom::TemplateRegistry::Instance().Register("ModifiersTest.Agent", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            // This local hides the fixture's member of the same name, which is set later from the
            // spawned object.
            auto* service = root.AddComponent<ProjectileNetworkStateService>();
            loom::GameObject* damage = loom::GameObject::Create("Damage", &root);
            loom::GameObject* skill = loom::GameObject::Create("Skill", &root);
            loom::GameObject* weapon = loom::GameObject::Create("Weapon", &root);
            // Damage, skill and weapon go in by position and share one type, so swapping two of
            // them would still compile and would only show up as wrong multipliers in the tests.
            service->SetMultiplierServices(damage->AddComponent<AgentMultiplierService>(),
                                           skill->AddComponent<AgentMultiplierService>(),
                                           weapon->AddComponent<AgentMultiplierService>());
        });
        scene = engine.scenes().CreateScene("Peer");
        runner = loom::GameObject::Create("Runner", scene)->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = loom::net::GameMode::Single;
        args.scene = scene;
        // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor; a
        // failed start is reported, but the lines below still run.
        EXPECT_TRUE(runner->StartGame(args).Result().ok);
        service = runner->Spawn("ModifiersTest.Agent")->GetComponent<ProjectileNetworkStateService>();
        // The order from here is fixed: the pre-spawn step, then the dependencies, then
        // initialisation, after which the service reacts to changes made through states.
        service->OnBeforeSpawned();
        ProjectileNetworkStateServiceDependencies dependencies;
        // Hands out the address of the fixture's own manager, so the service and the tests work on
        // the same object.
        dependencies.CharacterStateManagerGetter = [this] { return &states; };
        service->InjectDependencies(dependencies);
        service->InitializeOnSpawned();
    }
    // The registry is reached through a static Instance() and gtest builds a new fixture for each
    // test, so every registration is paired with a removal.
    ~Modifiers() override { loom::TemplateRegistry::Instance().Remove("ModifiersTest.Agent"); }

    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::net::NetworkRunner* runner = nullptr;
    ProjectileNetworkStateService* service = nullptr;
    Agents::CharacterStateManager states;
    loom::ScopedLogCapture log;
};

// Neutral means 0 for the offsets, which are added, and 1 for the multipliers.
TEST_F(Modifiers, TheBlockIsSeventeenWordsAndStartsNeutral) {
    // Pins the size of the block, so a change to what it holds has to be reflected here as well.
    EXPECT_EQ(service->wordCount(), 17);
    EXPECT_EQ(service->PotencyOffset(), 0);
    EXPECT_FALSE(service->IsZeroDispersion());
    EXPECT_EQ(service->ProjectileCountOffset(), 0);
    EXPECT_FLOAT_EQ(service->DamageMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(service->AllSkillsCooldownReductionMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(service->WeaponCooldownReductionMultiplier(), 1.0f);
}

// The inputs are picked to tell rounding modes apart: 2.5 gives 2 where rounding half up gives 3,
// and 3.5 gives 4 where truncation gives 3.
TEST_F(Modifiers, OffsetsRoundHalfToEvenAndRemoveTheSameWay) {
    struct Case {
        EAdditiveCharacterState state;
        float x;
        // The expected change from this one effect, not the running total.
        int32_t step;
    } cases[] = {
        {EAdditiveCharacterState::PotencyOffset, 2.5f, 2},
        {EAdditiveCharacterState::PotencyOffset, 3.5f, 4},
        {EAdditiveCharacterState::PotencyOffset, -1.5f, -2},
        {EAdditiveCharacterState::PotencyOffset, 0.4f, 0},
        {EAdditiveCharacterState::ProjectileCountOffset, 1.5f, 2},
        {EAdditiveCharacterState::ProjectileCountOffset, 0.5f, 0},
    };
    auto value = [&](EAdditiveCharacterState s) {
        return s == EAdditiveCharacterState::PotencyOffset ? service->PotencyOffset()
                                                           : service->ProjectileCountOffset();
    };
    for (const Case& c : cases) {
        // Effects pile up over the loop, so each case is measured as a difference from the value
        // just before it.
        const int32_t before = value(c.state);
        states.ApplyAdditiveEffect(c.state, c.x);
        EXPECT_EQ(value(c.state) - before, c.step) << c.x;
    }
    // Each effect is rounded on its own before it is added, giving 4. Rounding the raw sum 2.5 +
    // 3.5 - 1.5 + 0.4 = 4.9 would give 5 instead.
    EXPECT_EQ(service->PotencyOffset(), 2 + 4 - 2 + 0);
    // Removal gets the same unrounded inputs and must round them identically, or a remainder would
    // be left after the last one.
    for (const Case& c : cases) states.RemoveAdditiveEffect(c.state, c.x);
    EXPECT_EQ(service->PotencyOffset(), 0);
    EXPECT_EQ(service->ProjectileCountOffset(), 0);
}

TEST_F(Modifiers, ZeroDispersionSourcesAreAtMostFourAndAFifthIsRefused) {
    for (int32_t id = 1; id <= 4; ++id)
        states.ApplyBooleanEffect(EBooleanCharacterState::WeaponZeroDispersion, id);
    EXPECT_TRUE(service->IsZeroDispersion());
    // Cleared so that the count of one error below can come only from the fifth source.
    log->Clear();
    states.ApplyBooleanEffect(EBooleanCharacterState::WeaponZeroDispersion, 5);
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("Cannot add zero dispersion source 5"));
    // Source 5 is deliberately not removed: had it been stored, the flag would still be true after
    // this loop.
    for (int32_t id = 1; id <= 4; ++id)
        states.RemoveBooleanEffect(EBooleanCharacterState::WeaponZeroDispersion, id);
    EXPECT_FALSE(service->IsZeroDispersion()) << "the refused source was never stored";
}

// Covers three conversions: damage is used as given, a cooldown reduction r becomes the factor 1 -
// r, and an attack speed s becomes 1 / s.
TEST_F(Modifiers, MultipliersScaleTheirServicesAndAZeroAttackSpeedIsRefused) {
    states.ApplyMultiplicativeEffect(EMultiplicativeCharacterState::DamageMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(service->DamageMultiplier(), 1.5f);
    // A reduction of 0.25 leaves 1 - 0.25 = 0.75 of the cooldown.
    states.ApplyMultiplicativeEffect(EMultiplicativeCharacterState::AllSkillsCooldownReductionMultiplier,
                                     0.25f);
    EXPECT_FLOAT_EQ(service->AllSkillsCooldownReductionMultiplier(), 0.75f);
    // A negative reduction would lengthen the cooldown: 1 - (-0.5) = 1.5, which is clamped to 1,
    // so the product stays 0.75 * 1 = 0.75.
    states.ApplyMultiplicativeEffect(EMultiplicativeCharacterState::AllSkillsCooldownReductionMultiplier,
                                     -0.5f);
    EXPECT_FLOAT_EQ(service->AllSkillsCooldownReductionMultiplier(), 0.75f)
        << "a factor above 1 is clamped to 1";
    // Each effect is taken off with the same value it was applied with, the clamped one included.
    states.RemoveMultiplicativeEffect(EMultiplicativeCharacterState::AllSkillsCooldownReductionMultiplier,
                                      -0.5f);
    states.RemoveMultiplicativeEffect(EMultiplicativeCharacterState::AllSkillsCooldownReductionMultiplier,
                                      0.25f);

    states.ApplyMultiplicativeEffect(
        EMultiplicativeCharacterState::AttackSpeed_WeaponCooldownReductionMultiplier, 2.0f);
    // Twice the attack speed means half the cooldown: 1 / 2.0 = 0.5.
    EXPECT_FLOAT_EQ(service->WeaponCooldownReductionMultiplier(), 0.5f);
    // Fetched so the callbacks can be called directly, without going through the manager's apply
    // and remove methods.
    auto* weaponState = states.GetRegisteredState(
        EMultiplicativeCharacterState::AttackSpeed_WeaponCooldownReductionMultiplier);
    ASSERT_NE(weaponState, nullptr);
    // The callback reports in attack speed terms, so it gives 2.0 and not the stored cooldown
    // factor of 0.5.
    EXPECT_FLOAT_EQ(weaponState->GetCurrentValueCallback(), 2.0f);
    log->Clear();
    // Zero has no usable reciprocal, so both directions must ignore it. The 2.0 effect is still in
    // place, which lets the 0.5 check below tell an ignored call from one that reset the value to
    // 1.
    weaponState->ApplyEffectCallback(0.0f);
    weaponState->RemoveEffectCallback(0.0f);
    EXPECT_TRUE(log->Contains("Apply AttackSpeedMultiplierEffect: attackSpeedMultiplier is 0! ignoring..."));
    EXPECT_TRUE(log->Contains("Remove AttackSpeedMultiplierEffect: attackSpeedMultiplier is 0! ignoring..."));
    EXPECT_FLOAT_EQ(service->WeaponCooldownReductionMultiplier(), 0.5f);
    // Taking off the one real effect returns the factor to 1, showing that the two refused calls
    // left nothing behind.
    states.RemoveMultiplicativeEffect(
        EMultiplicativeCharacterState::AttackSpeed_WeaponCooldownReductionMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(service->WeaponCooldownReductionMultiplier(), 1.0f);
}

}  // namespace
}  // namespace Quillmoor::Weapons::Service
