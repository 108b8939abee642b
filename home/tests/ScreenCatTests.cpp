// A screen cat is a cat model no network spawns: the reward spawner makes
// it, shows weapon 1001 first, draws the cat character's look and hands the
// model over a frame after the front-left rig is drawn, still hidden.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "agents/tests/AgentTestKit.h"
#include "core/data/CharacterDefinitions.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/Local_AgentWeaponController.h"
#include "home/appearance/PlayerFairyGUICatSpawner.h"
#include "home/tests/HomeDevice.h"
#include "platform/engine/testing/Devices.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Home::testing {
namespace {

// Sets up one device with a spawner in its scene and a reward character, so that each test can ask
// for a cat without any network.
struct ScreenCat : ::testing::Test {
    loom::testing::Devices devices{1};
    loom::Engine::Scope in = devices.Enter(0);
    std::unique_ptr<HomeDevice> home;
    CatCharacterSO reward;

    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        RegisterCatModelTemplates();
        Agents::testing::BootDevice(loom::Engine::Current().scenes().CreateScene("HomeScene"));
        home = std::make_unique<HomeDevice>();
        // SpawnRewardMirel is called without an instance, so a spawner that names its template has
        // to be in the scene beforehand.
        loom::GameObject::Create("Spawner")->AddComponent<PlayerFairyGUICatSpawner>()->_mirel =
            kScreenCatTemplate;
        reward.SetPlayerMirelDisplayData(Record({{"B", "B0"}, {"HA", "HA5"}, {"E", "E3"}}));
        InstallCatDisplayLinks();
    }
    void TearDown() override {
        home.reset();
        loom::Log::SetStderrEnabled(true);
    }
};

TEST_F(ScreenCat, TheRewardCatShowsItsLookOnItsFrontLeftRigAndIsHandedOverHidden) {
    // Holds the frame number of each callback. It stays empty during the call itself, and a size
    // of one later proves that the cat was handed over once.
    std::vector<int> handedOver;
    IsoCatDisplay* shown = nullptr;
    int frame = 0;
    ASSERT_TRUE(PlayerFairyGUICatSpawner::SpawnRewardMirel(
        &reward, 1001, [&](loom::GameObject* model, IsoCatDisplay* display) {
            handedOver.push_back(frame);
            shown = display;
            EXPECT_EQ(model, display->gameObject());
        }));
    EXPECT_TRUE(handedOver.empty()) << "never in the frame of the call";
    for (frame = 1; frame <= 8; ++frame) devices.RunFrame();
    ASSERT_EQ(handedOver.size(), 1u);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->IsSpawned());
    EXPECT_TRUE(shown->IsHidingCatDisplay());
    // Index 1 is the front-left rig. Across this test rigs 1 and 2 are the front ones, 0 and 3 the
    // back ones.
    EXPECT_EQ(shown->CurrentDirectionIndex(), 1);

    const CatPartReference& front = *shown->CatPartReferences()[1];
    EXPECT_EQ(LookOf(front, ECatPart::HAT).label, "HA5");
    // Code E3 is drawn on the E_FA part as E-FA3, while the plain E part is left without a label.
    EXPECT_EQ(LookOf(front, ECatPart::E_FA).label, "E-FA3");
    EXPECT_EQ(LookOf(front, ECatPart::E).label, "");
    EXPECT_EQ(LookOf(*shown->CatPartReferences()[3], ECatPart::B).label, "B0") << "every rig is drawn";

    auto* weapons = shown->gameObject()->GetComponent<Local_AgentWeaponController>();
    EXPECT_EQ(weapons->ActiveWeapon().BaseWeaponID(), 1001);
    auto* weaponDisplay = shown->gameObject()->GetComponent<Weapons::Display::AgentWeaponDisplay>();
    // The list of parents is indexed by rig, so entry 1 belongs to the front-left rig.
    EXPECT_EQ(weaponDisplay->ActiveWeaponDisplayParents()[1].Get(),
              front.Part(ECatPart::MELEE)->GetChild(0)->transform())
        << "the weapon hangs under the front-left rig's weapon root";

    // A hand-held weapon's sprites: the front one on the front rigs.
    Core::Weapons::Display::WeaponDisplayAsset hammer;
    hammer.HandheldFrontDisplaySprite = "Hammer_Front";
    hammer.HandheldBackDisplaySprite = "Hammer_Back";
    weaponDisplay->Local_OverrideHandheldVisuals(&hammer);
    for (int rig = 0; rig < 4; ++rig) {
        auto* melee = shown->CatPartReferences()[rig]
                          ->Part(ECatPart::MELEE)
                          ->GetComponent<loom::render::SpriteRenderer>();
        ASSERT_NE(melee->sprite(), nullptr) << rig;
        EXPECT_EQ(melee->sprite()->name(), rig == 1 || rig == 2 ? "Hammer_Front" : "Hammer_Back") << rig;
    }

    // The selection look: the icon in the front-left hand only, and the
    // weapon's way of holding it on every rig.
    hammer.Icon = "Hammer_Icon";
    Core::Weapons::WeaponProperties selected;
    // The ShoulderCarry type should raise isShoulderCarry and leave isHandHold down on all four
    // rigs.
    selected.WithDisplayAsset(&hammer).WithAnimationProperties(
        Core::Weapons::WeaponAnimationProperties().WithWeaponAnimationType(
            EWeaponAnimationType::ShoulderCarry));
    weaponDisplay->Local_OverrideSelectWeaponVisuals(&selected);
    devices.RunFrames(10);
    for (int rig = 0; rig < 4; ++rig) {
        auto* melee = shown->CatPartReferences()[rig]
                          ->Part(ECatPart::MELEE)
                          ->GetComponent<loom::render::SpriteRenderer>();
        // The icon replaces the front sprite on rig 1 alone. Rig 2 keeps the front sprite, and
        // rigs 0 and 3 keep the back one.
        EXPECT_EQ(melee->sprite()->name(), rig == 1   ? "Hammer_Icon"
                                           : rig == 2 ? "Hammer_Front"
                                                      : "Hammer_Back")
            << rig;
        EXPECT_TRUE(shown->RigAnimator(rig)->GetBool(IsoCatDisplay::AnimatorBool::isShoulderCarry)) << rig;
        EXPECT_FALSE(shown->RigAnimator(rig)->GetBool(IsoCatDisplay::AnimatorBool::isHandHold)) << rig;
    }

    // The screen shows it: only the front-left rig comes on.
    shown->Local_HideCatDisplay(false);
    for (int rig = 0; rig < 4; ++rig)
        EXPECT_EQ(shown->CatPartReferences()[rig]->Part(ECatPart::B)->activeSelf(), rig == 1) << rig;
}

TEST_F(ScreenCat, AFadeOutTellsTheShownRigAndFadesTheHeldWeaponAway) {
    IsoCatDisplay* shown = nullptr;
    ASSERT_TRUE(PlayerFairyGUICatSpawner::SpawnRewardMirel(
        &reward, 1001, [&](loom::GameObject*, IsoCatDisplay* display) { shown = display; }));
    // Stops as soon as the callback has delivered the cat, and gives up after eight frames so the
    // assertion below can report it.
    for (int frame = 0; frame < 8 && !shown; ++frame) devices.RunFrame();
    ASSERT_NE(shown, nullptr);
    shown->Local_HideCatDisplay(false);
    std::vector<loom::render::SpriteRenderer*> held;
    // The renderers are collected before the fade starts, so the final check looks at the same
    // objects whatever the fade does to the parents.
    for (loom::Transform* parent : shown->Local_GetActiveWeaponDisplayParents())
        for (auto* r : parent->gameObject()->GetComponentsInChildren<loom::render::SpriteRenderer>(true))
            held.push_back(r);
    // Without this check an empty list would let the loop at the end pass without testing
    // anything.
    ASSERT_FALSE(held.empty());
    FadeOutPlayerCat(nullptr);  // no player agent: nothing to fade
    shown->Local_FadeOut();
    // The trigger is read right after the call, before the frames below can use it up.
    EXPECT_TRUE(shown->RigAnimator(1)->GetBool(IsoCatDisplay::AnimatorTrigger::FadeOut)) << "the shown rig";
    // The fade takes many frames, and after 150 the alpha must be exactly zero.
    devices.RunFrames(150);
    for (auto* r : held) EXPECT_EQ(r->color().a, 0.0f) << r->gameObject()->name();
}

TEST_F(ScreenCat, ACharacterWithoutABodyKeepsTheModelsLookAndStillCallsBack) {
    CatCharacterSO bodiless;
    // The look has a hat but no body. The hat is expected to be left out too, so a look without a
    // body is skipped as a whole.
    bodiless.SetPlayerMirelDisplayData(Record({{"HA", "HA5"}}));
    int calls = 0;
    IsoCatDisplay* shown = nullptr;
    PlayerFairyGUICatSpawner::SpawnRewardMirel(&bodiless, 1001,
                                               [&](loom::GameObject*, IsoCatDisplay* display) {
                                                   ++calls;
                                                   shown = display;
                                               });
    devices.RunFrames(8);
    ASSERT_EQ(calls, 1);
    const CatPartReference& front = *shown->CatPartReferences()[1];
    EXPECT_EQ(LookOf(front, ECatPart::B).label, "B0") << "the white cat of its enable stays";
    EXPECT_EQ(LookOf(front, ECatPart::HAT).label, "");
}

TEST_F(ScreenCat, ABoolSetWhileARigIsRedrawnReachesThatRigWhenItsControllerReturns) {
    // The model is made straight from its template, without the spawner, so the test catches the
    // redraw that its enabling starts.
    loom::GameObject* model = loom::Instantiate(kScreenCatTemplate);
    auto* display = model->GetComponent<IsoCatDisplay>();
    // Enabling started a redraw: the front-left rig's controller is away now.
    ASSERT_FALSE(display->RigAnimator(1)->hasController());
    // Rig 1 has no controller to take the value now, so the display must keep it and apply it when
    // the controller is back.
    display->Local_SetAllAnimatorBool(IsoCatDisplay::AnimatorBool::isWalking, true);
    devices.RunFrames(6);
    for (int rig = 0; rig < 4; ++rig) {
        // The controller must be back before GetBool can say anything about the kept value.
        ASSERT_TRUE(display->RigAnimator(rig)->hasController()) << rig;
        EXPECT_TRUE(display->RigAnimator(rig)->GetBool(IsoCatDisplay::AnimatorBool::isWalking)) << rig;
    }
}

}  // namespace
}  // namespace Quillmoor::Home::testing
