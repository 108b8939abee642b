// The companion is drawn from its five codes on a front and a back rig: body
// pairing, face layers, bone and sprite animations, effects made once per
// rig and code, the level-0 look, and the rig facing the followed player.

#include <gtest/gtest.h>

#include <memory>

#include "combat/tests/ShippedContent.h"
#include "home/appearance/CatModels.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/companion/SableBeanSpriteData.h"
#include "home/tests/HomeTestKit.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Home::testing {
namespace {

// Names the effect template that SetUp registers and ties to code IB4, so the display has
// something to instantiate for a particle trait.
constexpr const char* kSparkle = "HomeTest.Sparkle";
using T = ETraitAnimationType;

// Builds one shipped companion per test on a single device and fills a small catalogue by hand.
// Member order matters: the scope is entered after devices exists and is left before devices is
// destroyed.
struct Companion : ::testing::Test {
    loom::testing::Devices devices{1};
    loom::Engine::Scope in = devices.Enter(0);
    SableBeanSpriteData data;
    SableBeanDisplay* display = nullptr;
    PlayerSableBeanData* bean = nullptr;
    std::array<SableBeanTraitReference*, 2> rigs{};
    loom::GameObject* root = nullptr;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // SetUp runs for every test of the fixture, so the name is registered just when the
        // registry does not hold it yet.
        if (!registry.Has(kSparkle))
            registry.Register(kSparkle, [](loom::GameObject& o) {
                // The effect's own order is not zero, so a test can tell whether the display adds
                // the entry's order to it or overwrites it.
                o.AddComponent<loom::render::ParticleSystem>()->renderer.sortingOrder = 1;
            });
        // The last number of each entry is the sorting order its renderer ends up with: H9-B2 is
        // drawn at 7, M3 at 21.
        data.AddToCatergory("B", "B2", {0, 1}, T::Default, 5);
        data.AddToCatergory("H", "H9-B2", {0, 2}, T::Default, 7);
        data.AddToCatergory("T", "T1_1", {0, 0}, T::BoneAnimation, 11);
        data.AddToCatergory("T", "T1_2", {0, 0}, T::BoneAnimation, 12);
        data.AddToCatergory("T", "T3", {0, 0}, T::SpriteAnimation, 13);
        data.AddToCatergory("M", "M3", {0, 0}, T::Default, 21);
        data.AddToCatergory("E", "E3_Blink", {0, 0}, T::Default, 22);
        data.AddToCatergory("IB", "IB4", {0, 3}, T::ParticleSystem, 30);
        // The two back() calls reach IB4 because it was added last. An entry added between these
        // two lines would receive the sparkle instead.
        data.catergories.back().SableBeanTraitsSpriteData.back().ParticleSystem = loom::TemplateRef{kSparkle};
        // A code listed here is looked up together with the body, so H9 on body B2 takes the entry
        // H9-B2.
        data.traitIdsWithBodyPairList = {"H9"};

        // The shipped model, with this test's catalogue and animator parameters.
        RegisterCatModelTemplates();
        root = loom::Instantiate(kSableBeanTemplate);
        ASSERT_NE(root, nullptr);
        display = root->GetComponent<SableBeanDisplay>();
        bean = root->GetComponent<PlayerSableBeanData>();
        ASSERT_TRUE(display && bean);
        for (int i = 0; i < 2; ++i) {
            auto animatorController = std::make_shared<loom::animation::AnimatorController>();
            // T1 is declared on the front animator alone and T3 on both, so the test can show that
            // one declaring rig is enough for a bool to be tracked.
            if (i == 0) animatorController->AddParameter("T1", loom::animation::AnimatorParameterType::Bool);
            animatorController->AddParameter("T3", loom::animation::AnimatorParameterType::Bool);
            display->animators[static_cast<size_t>(i)]->SetRuntimeAnimatorController(animatorController);
            // Both rigs share one asset: each still keeps its own effects.
            display->spriteData[static_cast<size_t>(i)] = &data;
            loom::GameObject* rig = display->displayArray[static_cast<size_t>(i)].Get();
            // Every resolver starts with a marker label. Afterwards "keep" means the display did
            // not touch the label, while an empty one means it cleared it.
            for (auto* resolver : rig->GetComponentsInChildren<loom::render::SpriteResolver>(true))
                resolver->SetCategoryAndLabel("keep", "keep");
            rigs[static_cast<size_t>(i)] = rig->GetComponent<SableBeanTraitReference>();
        }
    }
    // The name has to exist on the rig, because the result of Find is used directly.
    loom::GameObject* Part(int rig, const char* name) {
        return display->displayArray[rig]->transform()->Find(name)->gameObject();
    }
    std::string Label(int rig, const char* name) {
        return Part(rig, name)->GetComponent<loom::render::SpriteResolver>()->GetLabel();
    }
    loom::render::SpriteRenderer* Renderer(int rig, const char* name) {
        return Part(rig, name)->GetComponent<loom::render::SpriteRenderer>();
    }
    // The look goes in through the data component rather than the display, so each test also
    // covers the step from changed data to a drawn companion.
    void Draw(PlayerSableBeanDisplayData d) { bean->SetSableBeanDisplay(d); }
};

// Fields are set by name, so the argument order here does not depend on the struct's order. An
// empty string leaves that slot without a code.
PlayerSableBeanDisplayData Bean(const char* b, const char* h, const char* t, const char* f, const char* ib) {
    PlayerSableBeanDisplayData d;
    d.B = b;
    d.H = h;
    d.T = t;
    d.F = f;
    d.IB = ib;
    return d;
}

TEST_F(Companion, TraitsAreDrawnByTheirKindOnEveryRig) {
    // One code of each kind: H9 pairs with the body, T1 moves bones, F3 stands for the M3 and
    // E3_Blink entries, and IB4 brings an effect.
    Draw(Bean("B2", "H9", "T1", "F3", "IB4"));
    for (int rig = 0; rig < 2; ++rig) {
        EXPECT_EQ(Label(rig, "H"), "H9-B2") << "H9 pairs with the body";
        EXPECT_EQ(Renderer(rig, "H")->sortingOrder(), 7);
        EXPECT_EQ(Label(rig, "B"), "B2");
        EXPECT_TRUE(Renderer(rig, "B")->enabled());
        // The face lights the mouth and eyes with its number's layers only.
        EXPECT_EQ(Label(rig, "M"), "keep");
        // The label stayed "keep" but the order is now 21, so the M3 entry was found and just its
        // layer was applied.
        EXPECT_EQ(Renderer(rig, "M")->sortingOrder(), 21);
        EXPECT_EQ(Renderer(rig, "E")->sortingOrder(), 22);
        EXPECT_TRUE(Renderer(rig, "E")->enabled());
        // Bones take the entries of their third name field.
        EXPECT_EQ(Label(rig, "T1_Bone_1"), "T1_1");
        // The name T1_Bone_2 has 2 as its third field, which picks the entry T1_2 and its order
        // 12.
        EXPECT_EQ(Renderer(rig, "T1_Bone_2")->sortingOrder(), 12);
        EXPECT_EQ(Label(rig, "T"), "") << "the anchor of a bone trait is cleared";
    }
    EXPECT_EQ(display->AnimatorBools().count("T1"), 1u) << "the front animator declares T1";

    loom::GameObject* front = display->ParticleOf(0, "IB4");
    loom::GameObject* back = display->ParticleOf(1, "IB4");
    ASSERT_TRUE(front && back);
    EXPECT_NE(front, back) << "each rig keeps its own effect";
    // The entry's 30 plus the template's own 1 gives 31.
    EXPECT_EQ(front->GetComponent<loom::render::ParticleSystem>()->renderer.sortingOrder, 31);
    // The second look drops H and F and swaps T1 for T3 but keeps IB4, so the same pointer must
    // come back for the effect.
    Draw(Bean("B2", "", "T3", "", "IB4"));
    EXPECT_EQ(display->ParticleOf(0, "IB4"), front) << "drawn again, not made again";
    EXPECT_TRUE(front->activeSelf());
    // Changing the trait has to take the old bool out as well as put the new one in, or both
    // animations would be asked for.
    EXPECT_EQ(display->AnimatorBools().count("T1"), 0u);
    EXPECT_EQ(display->AnimatorBools().count("T3"), 1u);
    EXPECT_TRUE(Part(0, "T_SA")->GetComponent<loom::render::SpriteRenderer>()->enabled());

    // No body: no tail; nothing at all: only the shadow.
    Draw(Bean("", "", "T1", "", ""));
    // T1 is a known code, yet its bones stay off because the look has no body.
    EXPECT_FALSE(Renderer(0, "T1_Bone_1")->enabled());
    // The effect is switched off, not destroyed, so the pointer taken earlier can still be read
    // here.
    EXPECT_FALSE(front->activeSelf());
    Draw(Bean("", "", "", "", ""));
    for (auto* r : display->normalDisplay->GetComponentsInChildren<loom::render::SpriteRenderer>())
        EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(display->shadow->enabled());
}

TEST_F(Companion, LevelsAndTheFollowedPlayerChooseWhatShows) {
    struct Case {
        int level;
        bool incubator, level0, normal, frontRig, backRig;
    };
    // Level 9 shows the level-0 look and level 10 the normal one, so 10 is the first normal level.
    // The incubator at level 10 also shows the normal look, but with the front rig alone.
    for (const Case& c : {Case{9, false, true, false, true, true}, Case{10, false, false, true, true, true},
                          Case{10, true, false, true, true, false}}) {
        // Each case starts with the back rig on, so a rig found off was switched off by the call
        // under test.
        display->displayArray[1]->SetActive(true);
        if (c.incubator)
            display->SetupIncubatorSableBean(c.level);
        else
            display->SetupSableBeanDisplay(c.level);
        EXPECT_EQ(display->level0Display->activeSelf(), c.level0) << c.level;
        EXPECT_EQ(display->normalDisplay->activeSelf(), c.normal) << c.level;
        EXPECT_EQ(display->displayArray[0]->activeSelf(), c.frontRig) << c.level;
        EXPECT_EQ(display->displayArray[1]->activeSelf(), c.backRig) << c.level;
    }
    auto* player = loom::GameObject::Create("Player");
    display->SetupFollowingTarget(player->transform());
    // A player above at 5 turns the companion to its back, and one below at -5 to its front. The
    // repeated 5 shows that it can turn back again.
    for (auto [y, front] : {std::pair{5.0f, false}, std::pair{-5.0f, true}, std::pair{5.0f, false}}) {
        player->transform()->SetPosition({0, y, 0});
        // No frame runs in this loop, so the direction is worked out by this direct call.
        display->SetDirection();
        EXPECT_EQ(display->IsFront(), front) << y;
        EXPECT_EQ(display->displayArray[0]->activeSelf(), front) << y;
        EXPECT_EQ(display->displayArray[1]->activeSelf(), !front) << y;
    }
}

// The shipped companion: its model draws every shipped code from its two
// shipped catalogues, and each rig makes its own sparkle.
TEST(ShippedCompanion, TheModelDrawsTheShippedCodesFromItsTwoCatalogues) {
    loom::testing::Devices devices{1};
    auto in = devices.Enter(0);
    RegisterCatModelTemplates();
    loom::content::ContentSystem shipped;
    // A fatal failure inside the helper would end just the helper, so the macro is needed to stop
    // this test too.
    ASSERT_NO_FATAL_FAILURE(
        Testing::StartShippedContent(loom::Engine::Current(), shipped, "home-bean-content-cache"));
    // Both catalogues are loaded before the model is made, because the model is expected to hold
    // them right after Instantiate, with no frame in between.
    for (const char* key : {kSableBeanFrontSpriteData, kSableBeanBackSpriteData}) {
        auto op = shipped.LoadAssetAsync<SableBeanSpriteData>(key);
        // Loading advances with the frames. The limit of 200 turns a load that never ends into a
        // failed assertion instead of a hang.
        for (int i = 0; i < 200 && !op.IsDone(); ++i) loom::Engine::Current().RunFrame();
        ASSERT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    }
    loom::GameObject* model = loom::Instantiate(kSableBeanTemplate);
    ASSERT_NE(model, nullptr);
    auto* display = model->GetComponent<SableBeanDisplay>();
    ASSERT_TRUE(display->spriteData[0] && display->spriteData[1]);
    model->GetComponent<PlayerSableBeanData>()->SetSableBeanDisplay(Bean("B2", "H9", "T1", "F3", "IB4"));
    auto label = [&](int rig, const char* part) {
        return display->displayArray[rig]
            ->transform()
            ->Find(part)
            ->gameObject()
            ->GetComponent<loom::render::SpriteResolver>()
            ->GetLabel();
    };
    for (int rig = 0; rig < 2; ++rig) {
        EXPECT_EQ(label(rig, "B"), "B2") << rig;
        EXPECT_EQ(label(rig, "H"), "H9-B2") << rig;
        EXPECT_EQ(label(rig, "T1_Bone_1"), "T1_1") << rig;
        EXPECT_EQ(label(rig, "T1_Bone_2"), "T1_2") << rig;
    }
    // The face lights the front rig's mouth at its layer.
    auto* mouth = display->displayArray[0]
                      ->transform()
                      ->Find("M")
                      ->gameObject()
                      ->GetComponent<loom::render::SpriteRenderer>();
    EXPECT_TRUE(mouth->enabled());
    EXPECT_EQ(mouth->sortingOrder(), 21);
    loom::GameObject* front = display->ParticleOf(0, "IB4");
    loom::GameObject* back = display->ParticleOf(1, "IB4");
    ASSERT_TRUE(front && back);
    EXPECT_NE(front, back);
}

}  // namespace
}  // namespace Quillmoor::Home::testing
