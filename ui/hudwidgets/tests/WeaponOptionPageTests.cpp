// The weapon offer on the real game screen: dragging a card onto the slots
// through the stage, the half-second report, the keep button and the drag
// tutorial's one-time event.

#include <gtest/gtest.h>

#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/hudwidgets/WeaponOptionPage.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/tests/HudTestSupport.h"
#include "weapons/data/BaseWeaponSO.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

const std::string kPage = "GameView_Mobile/BuffOptionPanel/WeaponOptionPage/";

// The constructor subscribes first and then opens the game, so each test starts with the screen
// up. Hub events go to events and slot or button callbacks to reports, because the two arrive at
// different times. The offers carry raw weapon pointers, so weapons must outlive any report still
// pending.
class WeaponOptionPageTest : public HudTest {
protected:
    WeaponOptionPageTest() {
        InstallInRoundHudWidgets();
        InstallOverlayPopups();
        for (int id : {1001, 1002}) {
            // The reference is used only until the next element is added. The weapon itself lives
            // on the heap, so pointers to it stay valid when the vector grows.
            auto& w = weapons.emplace_back(std::make_unique<Weapons::BaseWeaponSO>());
            w->baseWeaponID = id;
            w->rarity = 2;
        }
        tokens.push_back(hub->Subscribe<TutorialDragWeaponEvent>([this] { events.push_back("tutorial"); }));
        tokens.push_back(hub->Subscribe<MissionWeaponShowEvent>(
            [this](MissionWeaponShowEvent& e) { events.push_back("show " + e.WeaponID); }));
        tokens.push_back(hub->Subscribe<MissionSelectWeaponEvent>(
            [this](MissionSelectWeaponEvent& e) { events.push_back("select " + e.WeaponID); }));
        tokens.push_back(hub->Subscribe<MissionSelectRecommendedWeaponEvent>(
            [this](MissionSelectRecommendedWeaponEvent& e) {
                events.push_back(e.IsRecommended ? "recommended" : "not recommended");
            }));
        OpenGame();
    }
    Game::UI_WeaponOptionPage& Page() { return *Layout().m_BuffOptionPanel->m_WeaponOptionPage; }
    // Offers both weapons, with callbacks that write the slot and weapon id, such as "primary
    // 1001". The cards are named right after the publish, which works because the hub runs the
    // page's handler before Publish returns.
    void Offer(bool secondaryLocked, bool keepButton = false) {
        ShowWeaponOptionsEvent e;
        for (auto& w : weapons) e.WeaponOptionPropsList.emplace_back(w.get(), 3, std::vector<BuffData*>{});
        e.PrimaryWeaponSlotProps.WithOnSelectedCallback([this](const UI_WeaponOptionProps& p) {
            reports.push_back("primary " + std::to_string(p.WeaponSO->baseWeaponID));
        });
        e.SecondaryWeaponSlotProps.WithIsLocked(secondaryLocked)
            .WithOnSelectedCallback([this](const UI_WeaponOptionProps& p) {
                reports.push_back("secondary " + std::to_string(p.WeaponSO->baseWeaponID));
            });
        e.ShowKeepExistingWeaponButton = keepButton;
        e.KeepExistingWeaponsCallback = [this] { reports.push_back("keep"); };
        hub->Publish(e);
        auto* list = Page().m_WeaponOptions;
        for (int i = 0; i < list->numChildren(); ++i)
            list->GetChildAt(i)->SetName("card" + std::to_string(i));
        Frames(3, 0.1);  // the page fades in
    }
    // Drags card 0 so that the touch ends at (x, y) of the page.
    void DragFirstCardTo(float x, float y) {
        auto* card = Page().m_WeaponOptions->GetChildAt(0);
        const loom::Vector2 start = Page().GlobalToLocal(card->globalRect().center());
        // The touch begins at the card's centre, and the move is the difference to the target in
        // page coordinates, so the result doesn't depend on where the list placed the card. A
        // centre at (100, 200) and a target of (370, 80) give a move of (270, -120). A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(driver.TouchBegin(kPage + "WeaponOptions/card0"));
        driver.TouchMoveBy({x - start.x, y - start.y});
        EXPECT_FLOAT_EQ(card->alpha(), 0.5f);  // the card stays, half transparent
        driver.TouchEnd();
    }
    std::vector<std::unique_ptr<Weapons::BaseWeaponSO>> weapons;
    std::vector<std::string> events, reports;
};

TEST_F(WeaponOptionPageTest, ADroppedCardReportsFromTheSlotItOverlapsHalfASecondLater) {
    // With a drag image 60 wide, x 370 covers 340..400, inside slot 1, and x 480 covers 450..510,
    // inside slot 2. At 425 it covers 395..455 and overlaps both, where the primary wins. At 290
    // it ends at 320, exactly on the primary's edge, which does not count as overlap. The y of 80
    // lies within both slots.
    struct Case {
        const char* what;
        float x;  // where the touch ends; the drag image is 60 wide around it
        bool secondaryLocked;
        std::vector<std::string> reports;
    };
    // Slot 1 spans x 320..420, slot 2 430..530, both y 20..140.
    const Case cases[] = {
        {"onto the primary", 370, false, {"primary 1001"}},
        {"onto a locked secondary", 480, true, {}},
        {"onto an open secondary", 480, false, {"secondary 1001"}},
        {"over both", 425, false, {"primary 1001"}},
        {"touching the primary's edge only", 290, false, {}},
    };
    for (const auto& c : cases) {
        reports.clear();
        Offer(c.secondaryLocked);
        DragFirstCardTo(c.x, 80);
        // Four frames reach 0.4 s, before the half second, and two more reach 0.6 s, after it.
        // Keeping a frame's distance on both sides avoids a result that hangs on rounding.
        Frames(4, 0.1);
        EXPECT_TRUE(reports.empty()) << c.what;
        Frames(2, 0.1);
        EXPECT_EQ(reports, c.reports) << c.what;
        // The card is opaque again and the drag image gone whether the drop hit a slot, a locked
        // slot or nothing.
        EXPECT_FLOAT_EQ(Page().m_WeaponOptions->GetChildAt(0)->alpha(), 1.0f) << c.what;
        EXPECT_FALSE(Page().m_DragWeapon->visible()) << c.what;
        // Ends the offer so that the next case starts from a new one.
        hub->Publish(HideWeaponOptionsEvent{});
    }
}

TEST_F(WeaponOptionPageTest, TheTutorialEventComesOnceAndTheKeepButtonRunsItsCallback) {
    Offer(false);
    EXPECT_FALSE(Page().m_SkipWeaponOption->visible());
    DragFirstCardTo(370, 80);
    DragFirstCardTo(370, 80);
    hub->Publish(HideWeaponOptionsEvent{});
    Offer(false, true);
    DragFirstCardTo(370, 80);
    // Three drags over two offers give one tutorial event, one show of 1002 per offer and one
    // selection of 1001 per drag. No frame runs after the third drag, so the selection event does
    // not wait for the delayed report.
    EXPECT_EQ(std::count(events.begin(), events.end(), "tutorial"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "show 1002"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "select 1001"), 3);
    EXPECT_EQ(events.back(), "not recommended");

    EXPECT_TRUE(Page().m_SkipWeaponOption->visible());
    EXPECT_TRUE(driver.Click(kPage + "SkipWeaponOption"));
    // Only the last entry is compared, because the drags above have primary reports of their own
    // that may come before it.
    EXPECT_EQ(reports.back(), "keep");
}

// Two drops 0.1 s apart leave two reports pending on the primary slot. The reset cancels the later
// one, and the earlier one still arrives during the 0.8 s that follow, so exactly one entry is
// expected.
TEST_F(WeaponOptionPageTest, AResetCancelsOnlyTheLastPendingReportOfASlot) {
    Offer(false);
    DragFirstCardTo(370, 80);
    Frames(1, 0.1);
    DragFirstCardTo(370, 80);
    ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});  // the panel's reset
    Frames(8, 0.1);
    EXPECT_EQ(reports, (std::vector<std::string>{"primary 1001"}));
}

TEST_F(WeaponOptionPageTest, TheDragHintShowsAfterADropOnNothingAndStopsAtTheNextDrag) {
    Offer(false, false);
    auto* hint = Page().m_ShowDragTutorial;
    // Three seconds is longer than the 2 s idle time used below, so a hint still running would
    // have shown by now.
    Frames(30, 0.1);
    EXPECT_EQ(hint->selectedIndex(), 0);  // the first offer's waiting hint ends at once
    DragFirstCardTo(150, 190);            // below the slots
    // The one frame beyond 2 s carries through the checks that follow: they fall at 2.1, 7.1 and
    // 9.1 s after the drop, each just past a change at 2, 7 and 9 s. With 20 frames they would
    // land on the changes themselves.
    Frames(21, 0.1);
    EXPECT_EQ(hint->selectedIndex(), 1);  // 2 s idle
    Frames(50, 0.1);
    EXPECT_EQ(hint->selectedIndex(), 0);  // 5 s shown
    Frames(20, 0.1);
    EXPECT_EQ(hint->selectedIndex(), 1);  // and again
    ASSERT_TRUE(driver.TouchBegin(kPage + "WeaponOptions/card0"));
    driver.TouchMoveBy({10, 0});
    // Checked before the touch ends, so it is the drag and not the drop that stops the hint.
    EXPECT_EQ(hint->selectedIndex(), 0);
    driver.TouchEnd();
}

}  // namespace

namespace {

// Needs no screen, as both functions are static. Tag 12 has no name in the table: its text falls
// back to the number and its colour to the blue that tags 0, 2 and 7 share.
TEST(WeaponCardTags, ColoursAndTextsFollowTheTagTable) {
    struct Case {
        int32_t tag;
        const char* text;
        float r, g, b;
    };
    const Case cases[] = {
        {1, "Damage", 238, 98, 69},       {9, "Control", 238, 98, 69}, {2, "Speed", 69, 168, 238},
        {7, "EN Recovery", 69, 168, 238}, {0, "NONE", 69, 168, 238},   {5, "Support", 255, 211, 36},
        {8, "Heal", 91, 255, 67},         {12, "12", 69, 168, 238},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UI_WeaponOption::SkillTagText(c.tag), c.text);
        const loom::Color color = UI_WeaponOption::SkillTagColor(c.tag, "W_1001");
        // Colours are held as 0..1 while the table uses 0..255; the tolerance absorbs the float
        // rounding of the conversion.
        EXPECT_NEAR(color.r * 255, c.r, 1e-3) << c.tag;
        EXPECT_NEAR(color.g * 255, c.g, 1e-3) << c.tag;
        EXPECT_NEAR(color.b * 255, c.b, 1e-3) << c.tag;
        EXPECT_EQ(color.a, 1.0f);
    }
}

TEST_F(WeaponOptionPageTest, TheRecommendationCountsOnlyTheFirstOfThreeBaseAttributes) {
    auto& profile = UserRuntimeData::Instance->playerProfile;
    PlayerProfile::CharacterDictionary characters;
    APIInventorySchemaV2::InvCharacter cat;
    cat.itemID = std::string("C_51");
    cat.stats = APIInventorySchemaV2::InvCharacterStats{10, 10, 5, 5, 5, 5};  // leads with strength and tech
    characters["ch-1"] = cat;
    profile.UpdateCharacters(characters);
    // The cat is selected by its key in the dictionary, "ch-1", not by its item id, so the
    // dictionary must be filled first.
    profile.SelectCatByCharacterInstanceID("ch-1", nullptr);

    struct Case {
        float strength, tech, occult;
        int recommend;
        bool badge, glow;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, false},  {30, 20, 0, 2, true, true},  {0, 0, 40, 0, true, false},
        {30, 20, 10, 1, true, true}, {10, 0, 30, 1, true, false},
    };
    // One card serves all the cases, so Init must also undo what the case before it set: the
    // occult-only weapon has to clear the index 2 and the glow left by the row above it.
    auto card = Game::UI_WeaponOption::CreateInstance();
    ASSERT_NE(card, nullptr);
    for (const auto& c : cases) {
        Weapons::BaseWeaponSO weapon;
        weapon._gearStats.StrengthAttack = c.strength;
        weapon._gearStats.TechAttack = c.tech;
        weapon._gearStats.OccultAttack = c.occult;
        UI_WeaponOption::Of(card.get())->Init(UI_WeaponOptionProps(&weapon, 1, {}));
        EXPECT_EQ(card->m_Recommend->selectedIndex(), c.recommend) << c.strength << c.tech << c.occult;
        EXPECT_EQ(card->m_RecommendedText->visible(), c.recommend > 0);
        EXPECT_EQ(card->m_Attribute1->visible(), c.badge);
        // The last two rows both give index 1 but differ in glow. The strongest attribute is
        // strength in one, which the cat leads with, and occult in the other, which it doesn't.
        EXPECT_EQ(card->m_Attribute1->m_glow->visible(), c.glow);
        EXPECT_FALSE(card->m_Attribute2->visible());
    }

    // Without a cat only the badges are cleared.
    profile.SelectCatByCharacterInstanceID("", nullptr);
    Weapons::BaseWeaponSO weapon;
    weapon._gearStats.StrengthAttack = 30;
    // The last case left index 1 and a visible badge on this card, so both checks below prove that
    // this call reset them.
    UI_WeaponOption::Of(card.get())->Init(UI_WeaponOptionProps(&weapon, 1, {}));
    EXPECT_EQ(card->m_Recommend->selectedIndex(), 0);
    EXPECT_FALSE(card->m_Attribute1->visible());
}

TEST_F(WeaponOptionPageTest, TheHeldWeaponCardShowsItsWeaponLevelAndRarity) {
    auto card = Game::UI_ExistingWeaponOption::CreateInstance();
    ASSERT_NE(card, nullptr);
    Weapons::BaseWeaponSO weapon;
    weapon.baseWeaponID = 1203;
    weapon.rarity = 3;
    UI_ExistingWeaponOption::Of(card.get())->Init(&weapon, 7);
    EXPECT_EQ(card->m_Level->text(), "7");
    EXPECT_EQ(card->m_Rarity->selectedPage(), "SR");
    // Compared with the weapon's own localized strings rather than literals, so the test doesn't
    // depend on the language data.
    EXPECT_EQ(card->m_Name->text(), weapon.LocalizedName());
    EXPECT_EQ(card->m_Description->text(), weapon.LocalizedDescription());

    // No weapon: only the level changes.
    UI_ExistingWeaponOption::Of(card.get())->Init(nullptr, 2);
    EXPECT_EQ(card->m_Level->text(), "2");
    // The same card is reused on purpose: the page is still the one that rarity 3 selected before.
    EXPECT_EQ(card->m_Rarity->selectedPage(), "SR");
}

}  // namespace
