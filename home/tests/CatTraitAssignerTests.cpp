// Slots take their codes from the record by the slot table; a rig is drawn
// from its direction's catalogue, a right-facing rig borrowing its left
// sibling's mirrored part or sorting, and the hat, face and scene rules
// clear the parts they hide.

#include <gtest/gtest.h>

#include <functional>

#include "combat/tests/ShippedContent.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataAssetTypes.h"
#include "home/appearance/CatDisplayHelper.h"
#include "home/appearance/CatTraitAssigner.h"
#include "home/tests/HomeTestKit.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/testing/Devices.h"
#include "platform/render/Texture.h"

namespace Quillmoor::Home::testing {
namespace {

using P = ECatPart;

TEST(CatTraitAssigner, SlotsDeriveTheirCodesFromTheirGroups) {
    // One record fills most groups and the other has only eyes, so each slot is seen with its
    // group present and, except for the eye slots, with it absent.
    const auto full =
        Record({{"B", "B0"}, {"HA", "HA7"}, {"CLF", "CLF4"}, {"W", "W1050"}, {"E", "E3"}, {"T", "T0"}});
    const auto bare = Record({{"E", "E0"}});
    struct Case {
        P slot;
        const char* withFull;
        const char* withBare;
    };
    // A slot code takes the number of its group's code and puts it behind the slot's own prefix,
    // then adds the side: B0 gives B-E0_L for the left ear, and E3 gives E-FA3. With the group
    // absent, a paired slot such as the ear is left with the bare side, _L, while the wings give
    // an empty code. DeathEyes0 does not depend on the record.
    const Case cases[] = {
        {P::B, "B0", ""},
        {P::BHEAD, "B-HEAD0", ""},
        {P::BE_L, "B-E0_L", "_L"},
        {P::BFH_R, "B-FH0_R", "_R"},
        {P::HAT, "HA7", ""},
        {P::HA_FA, "HA-FA7", ""},
        {P::CLFS_R, "CLF-S4_R", "_R"},
        {P::CLFFS_L, "CLF-FS4_L", "_L"},
        {P::CLFT, "CLF-T4", ""},
        {P::W_L, "W1050_L", ""},
        {P::W_R, "W1050_R", ""},
        {P::TA, "TA0", ""},
        {P::E_FA, "E-FA3", "E-FA0"},
        {P::E, "E3", "E0"},
        {P::HH, "", ""},
        {P::IBT, "", ""},
        {P::DeathEyes, "DeathEyes0", "DeathEyes0"},
    };
    for (const Case& c : cases) {
        const CatSlotRule* rule = nullptr;
        for (const auto& r : CatTraitAssigner::SlotTable())
            if (r.slot == c.slot) rule = &r;
        ASSERT_NE(rule, nullptr) << CatPartName(c.slot);
        EXPECT_EQ(CatTraitAssigner::SlotCode(*rule, full), c.withFull) << CatPartName(c.slot);
        EXPECT_EQ(CatTraitAssigner::SlotCode(*rule, bare), c.withBare) << CatPartName(c.slot);
    }
    EXPECT_EQ(CatTraitAssigner::SlotTable().front().slot, P::HH);
    // The fixed index counts the slots ahead of the eyes, so it has to change when a slot is
    // inserted before them.
    EXPECT_EQ(CatTraitAssigner::SlotTable()[35].slot, P::E) << "the eyes come last, after the face parts";
}

// Member order matters: the device scope is entered before the content is made, and members are
// destroyed in reverse, so the content goes while the device is still entered. Rigs, catalogues
// and libraries share one index: 0 back-left, 1 front-left, 2 front-right, 3 back-right.
struct RigFixture : ::testing::Test {
    loom::testing::Devices devices{1};
    loom::Engine::Scope in = devices.Enter(0);
    CatContent content = MakeCatContent();
    std::array<CatPartReference*, 4> rigs{};
    loom::GameObject* root = nullptr;
    CatTraitAssigner assigner;

    void SetUp() override {
        auto& scenes = loom::Engine::Current().scenes();
        // The active scene's name decides whether the head part is shown, so the tests start in a
        // scene that is not the mission scene.
        scenes.SetActiveScene(scenes.CreateScene("HomeScene"));
        root = loom::GameObject::Create("Cat");
        for (int i = 0; i < 4; ++i) {
            auto* rig = loom::GameObject::Create("Rig" + std::to_string(i), root);
            rig->AddComponent<loom::render::SpriteLibrary>()->SetSpriteLibraryAsset(content.libraries[i]);
            rigs[i] = BuildCatRig(*rig);
        }
    }
    DisplayCatContext Context(int i) {
        return DisplayCatContext(content.catalogues[i].get(), content.libraries[i]);
    }
    // Draws one rig as the assigner expects it: the right rigs also get the context of their left
    // sibling, 1 for rig 2 and 0 for rig 3, and the left rigs get null.
    void Assign(int rig, const PlayerMirelDisplayData& d) {
        DisplayCatContext own = Context(rig);
        DisplayCatContext left = Context(rig == 2 ? 1 : 0);
        assigner.AssignCatParts(&own, rig >= 2 ? &left : nullptr, *rigs[rig], rigs[rig]->transform(), d);
    }
    // The position expected of entry k in a rig's catalogue. Rig and entry can both be read from
    // it: At(1, 18) is (2.8, 18, 0), so a part placed from the wrong entry or rig stands out.
    static loom::Vector3 At(int rig, int k) {
        return {static_cast<float>(rig) + k / 10.0f, static_cast<float>(k), 0};
    }
    SlotLook Look(int rig, P part) { return LookOf(*rigs[rig], part); }
    // Puts a marker label in the slot, so that a slot the assigner left alone ("keep") can be told
    // from one it cleared (empty).
    void Preset(int rig, P part) {
        rigs[rig]->Part(part)->GetComponent<loom::render::SpriteResolver>()->SetCategoryAndLabel("keep",
                                                                                                 "keep");
    }
};

TEST_F(RigFixture, ARigIsDrawnFromItsCatalogueWithTheHideRulesAndPlaceholders) {
    const auto cat = Record({{"B", "B0"},
                             {"HA", "HA7"},
                             {"E", "E3"},
                             {"M", "M0"},
                             {"FA", "FA9"},
                             {"CLF", "CLF4"},
                             {"W", "W1050"},
                             {"HH", "HH2"}});
    Assign(1, cat);
    EXPECT_EQ(Look(1, P::B), (SlotLook{"B", "B0", 101, At(1, 1), false, true, true}))
        << Describe(Look(1, P::B));
    EXPECT_EQ(Look(1, P::HAT).label, "HA7_NoEar");
    EXPECT_TRUE(assigner.hideEar());
    // The body B0 would give the code B-E0_L, so an empty label here comes from the hat and not
    // from a missing code.
    EXPECT_EQ(Look(1, P::BE_L).label, "") << "the hat hides the ears";
    EXPECT_FALSE(Look(1, P::BE_R).hasSprite);
    EXPECT_EQ(Look(1, P::E_FA).label, "E-FA3");
    EXPECT_EQ(Look(1, P::E).label, "") << "the face part hides the eyes";
    // A zero-width placeholder: the plain variant's label and position, the
    // first entry's sorting.
    EXPECT_EQ(Look(1, P::FA), (SlotLook{"FA", "FA0", 116, At(1, 17), false, true, true}))
        << Describe(Look(1, P::FA));
    EXPECT_EQ(Look(1, P::CLFS_L).label, "CLF-S4_L");
    EXPECT_EQ(Look(1, P::W_R).order, 115) << "a left rig keeps its own sorting";
    EXPECT_EQ(Look(1, P::HH).label, "HH2") << "outside the mission scene the head part shows";

    // The right rig: the left-only collar part borrowed and mirrored, the
    // high-numbered wing sorted as the sibling's other side.
    Preset(2, P::CLFS_L);
    // The left collar slot of this rig was given the marker first, since the next checks tell an
    // untouched slot from a cleared one.
    Assign(2, cat);
    const SlotLook mirrored = Look(2, P::CLFS_R);
    EXPECT_TRUE(mirrored.flip && mirrored.hasSprite) << Describe(mirrored);
    // Sorting comes from the left sibling's part along with the sprite.
    EXPECT_EQ(mirrored.order, 118);
    // Mirroring negates x only: the sibling's (2.8, 18, 0) becomes (-2.8, 18, 0).
    EXPECT_EQ(mirrored.position, (loom::Vector3{-At(1, 18).x, At(1, 18).y, 0}));
    EXPECT_EQ(Look(2, P::CLFS_L).label, "keep") << "no side of it anywhere: the slot stays as it was";
    // Label and position are the rig's own, and only the sorting is swapped: the left rig's right
    // wing has 115, so here the left wing takes 115 and the right wing 114.
    EXPECT_EQ(Look(2, P::W_R), (SlotLook{"W", "W1050_R", 114, At(2, 15), false, true, true}))
        << Describe(Look(2, P::W_R));
    EXPECT_EQ(Look(2, P::W_L).order, 115);
}

TEST_F(RigFixture, PlainHatsKeepEarsAbsentGroupsLeavePairedSlotsAndTheMissionSceneDropsTheHeadPart) {
    Preset(1, P::BE_L);
    Preset(1, P::W_L);
    // Without a body the ear code is the bare _L, which matches no entry and leaves the marker in
    // place. Without wings the code is empty, which clears the slot. The two presets above make
    // that difference visible.
    Assign(1, Record({{"HA", "HA5"}, {"HH", "HH2"}, {"E", "E0"}}));
    EXPECT_FALSE(assigner.hideEar());
    EXPECT_EQ(Look(1, P::HAT).label, "HA5");
    EXPECT_EQ(Look(1, P::BE_L).label, "keep") << "no body: the bare side code finds nothing";
    EXPECT_EQ(Look(1, P::W_L).label, "") << "wings are cleared";
    EXPECT_EQ(Look(1, P::E).label, "E0");

    auto& scenes = loom::Engine::Current().scenes();
    // The assigner is run again after the switch, because the scene rule applies when the parts
    // are assigned. The record still carries HH2, so the empty label comes from the scene.
    scenes.SetActiveScene(scenes.CreateScene("GameScene"));
    Assign(1, Record({{"B", "B0"}, {"HH", "HH2"}}));
    EXPECT_EQ(Look(1, P::HH).label, "");
    EXPECT_EQ(Look(1, P::DeathEyes).label, "DeathEyes0");

    // Clearing is not a full reset: the body goes, but the death eyes assigned just before keep
    // their label.
    assigner.RemoveCatParts(*rigs[1]);
    EXPECT_EQ(Look(1, P::B).label, "");
    EXPECT_EQ(Look(1, P::DeathEyes).label, "DeathEyes0") << "clearing leaves the death parts";
}

// The shipped catalogues draw every shipped cat: each code finds its entry
// on the rigs that show it, the face only on the rigs facing the viewer, and
// a hat that hides the ears takes them off.
TEST_F(RigFixture, TheShippedCataloguesDrawEachShippedCat) {
    RegisterDataAssetTypes();
    loom::content::ContentSystem shipped;
    // A fatal failure inside the helper would only return from the helper, so the macro is needed
    // to stop this test as well.
    ASSERT_NO_FATAL_FAILURE(
        Testing::StartShippedContent(loom::Engine::Current(), shipped, "home-cat-content-cache"));
    // The pointer argument is null and only carries the asset type. Loading finishes as frames
    // run, so up to 200 are run while waiting. A lambda that returns a value cannot use ASSERT, so
    // a failed load is reported here and the caller stops on the null result.
    auto load = [&](auto* type, const std::string& key) {
        using A = std::remove_pointer_t<decltype(type)>;
        auto op = shipped.LoadAssetAsync<A>(key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) loom::Engine::Current().RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    };
    std::array<DisplayMirelSpriteData*, 4> catalogues{};
    // The order must match the rig indices, because the sibling choice and the front test below
    // work on the index.
    const char* facings[] = {"BackLeft", "FrontLeft", "FrontRight", "BackRight"};
    for (int i = 0; i < 4; ++i) {
        catalogues[i] = load(static_cast<DisplayMirelSpriteData*>(nullptr),
                             std::string("Data/Cats/Display/") + facings[i] + ".json");
        ASSERT_NE(catalogues[i], nullptr);
    }
    for (const char* name : {"Mirel", "Tansy", "Corvo"}) {
        const CatCharacterSO* cat =
            load(static_cast<CatCharacterSO*>(nullptr), std::string("Data/Cats/") + name + ".json");
        ASSERT_NE(cat, nullptr);
        const PlayerMirelDisplayData look = cat->CatDisplayData();
        for (int rig = 0; rig < 4; ++rig) {
            // No sprite library is passed, so these checks read labels and not sprites. The rigs
            // are reused from cat to cat without clearing, so each label has to be set or cleared
            // by this cat's own assignment.
            DisplayCatContext own(catalogues[rig], nullptr);
            DisplayCatContext left(catalogues[rig == 2 ? 1 : 0], nullptr);
            assigner.AssignCatParts(&own, rig >= 2 ? &left : nullptr, *rigs[rig], rigs[rig]->transform(),
                                    look);
            const bool front = rig == 1 || rig == 2;
            EXPECT_EQ(Look(rig, P::B).label, look.B) << name << " rig " << rig;
            // Dropping the first letter leaves the body's number: B0 gives 0 and so B-HEAD0.
            EXPECT_EQ(Look(rig, P::BHEAD).label, "B-HEAD" + look.B.substr(1)) << name << " rig " << rig;
            EXPECT_EQ(Look(rig, P::T).label, look.T) << name << " rig " << rig;
            EXPECT_EQ(Look(rig, P::M).label, front ? look.M : "") << name << " rig " << rig;
            EXPECT_EQ(Look(rig, P::E).label, front ? look.E : "") << name << " rig " << rig;
            if (!look.HA.empty()) {
                // HA7 is the hat that hides the ears, so its label gains _NoEar and the ear slot
                // must be empty. With any other hat the ear follows the body, for example B-E0_L
                // for B0.
                const bool noEar = look.HA == "HA7";
                EXPECT_EQ(Look(rig, P::HAT).label, noEar ? "HA7_NoEar" : look.HA) << name << " rig " << rig;
                EXPECT_EQ(Look(rig, P::BE_L).label, noEar ? "" : "B-E" + look.B.substr(1) + "_L") << name;
            }
            if (!look.W.empty()) {
                EXPECT_EQ(Look(rig, P::W_R).label, look.W + "_R") << name << " rig " << rig;
            }
        }
    }
}

// The four prepared looks: one shown with the weapon sprite, the others'
// renderers off, every group's object kept active.
TEST(CatDisplayHelper, EachToggleShowsOneGroupWithTheWeaponAndHidesTheOthers) {
    loom::Engine engine;
    auto* helper = loom::GameObject::Create("Helper")->AddComponent<CatDisplayHelper>();
    helper->WeaponSprite = loom::render::Sprite::Create(loom::render::Texture2D::Create("Blade", 1, 1),
                                                        {0, 0, 1, 1}, {0.5f, 0.5f}, 100.0f, "Blade");
    // The groups are listed in the same order as the toggles below, since one index is used for
    // both.
    CatDisplayHelper::DisplayGroup* groups[] = {&helper->BackRightDisaplyGroup, &helper->BackLeftDisaplyGroup,
                                                &helper->FrontRightDisaplyGroup,
                                                &helper->FrontLeftDisaplyGroup};
    for (auto* group : groups) {
        auto* display = loom::GameObject::Create("Display", helper->gameObject());
        // Each display starts inactive, so finding it active later proves that the helper switched
        // it on.
        display->SetActive(false);
        group->Display = loom::Handle<loom::GameObject>(display);
        group->Weapon = loom::Handle<loom::render::SpriteRenderer>(
            loom::GameObject::Create("Weapon", display)->AddComponent<loom::render::SpriteRenderer>());
        for (int i = 0; i < 2; ++i)
            group->BodyParts.emplace_back(
                loom::GameObject::Create("Part", display)->AddComponent<loom::render::SpriteRenderer>());
    }
    const std::function<void()> toggles[] = {
        [helper] { helper->ToggleBackRightDisaply(); }, [helper] { helper->ToggleBackLeftDisaply(); },
        [helper] { helper->ToggleFrontRightDisaply(); }, [helper] { helper->ToggleFrontLeftDisaply(); },
        [helper] { helper->ToggleOffAllDisaply(); }};
    // The toggles run one after another on the same helper, so each must also undo the one before.
    // Index 4 equals no group, so every group is then expected off.
    for (int shown = 0; shown < 5; ++shown) {  // 4: all off
        toggles[shown]();
        for (int g = 0; g < 4; ++g) {
            const bool on = g == shown;
            // Hiding works through the renderers: even a hidden group's object stays active, while
            // its weapon and body parts are disabled and its weapon sprite is null.
            EXPECT_TRUE(groups[g]->Display->activeSelf()) << shown << "/" << g;
            EXPECT_EQ(groups[g]->Weapon->enabled(), on) << shown << "/" << g;
            EXPECT_EQ(groups[g]->Weapon->sprite(), on ? helper->WeaponSprite : nullptr) << shown << "/" << g;
            for (const auto& part : groups[g]->BodyParts) EXPECT_EQ(part->enabled(), on) << shown << "/" << g;
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Home::testing
