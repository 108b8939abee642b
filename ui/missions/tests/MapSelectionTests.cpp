// The map selection popup on one device: unlocks by the last completed
// mission, the toggles and input it holds while open, the games its buttons
// start, and the wait for its creation.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/MapSelection.h"
#include "net/context/GameContext.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRoot.h"
#include "ui/missions/MapSelection.h"
#include "ui/missions/ResultPanel.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Maps::Models::GameContext;

namespace {

// Opens the map selection popup on a single device and observes it from outside, through hub
// events and replaceable screen services. The constructor loads the texts, swaps game creation for
// a recorder, starts the screens and registers the toggles, and the subscriptions then collect
// what the popup publishes. Tests set the last mission before opening the popup, click its
// buttons, and compare the recorded games, input changes, panels and popups. Opening and closing
// take a few frames to show, so most checks follow a call to Frames. The destructor resets the
// static state that would otherwise reach the next test.
class MapSelectionTest : public ScreenTest {
protected:
    MapSelectionTest() {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        auto& texts = loom::localization::LocalizationSettings::Instance();
        texts.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        // The tables load on a worker.
        auto ready = texts.InitializationOperation();
        // Waits at most 500 times 10 ms, about 5 seconds, and runs a frame on each pass so that
        // main-thread work can go on too. The unlock texts checked below come from these tables.
        for (int i = 0; i < 500 && !texts.GetTable("MissionLocalization"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frames(1);
        }
        // Reset comes first, so services replaced by an earlier test are gone before this fixture
        // installs its own recorder.
        SelectionScreenServices::Reset();
        SelectionScreenServices::Current().createGame =
            [this](const Networking::Models::CreateGameParameters& p) { games.push_back(p); };
        RegisterMissionScreens();
        UserRuntimeData::Initialize();
        StartScreens();
        // The mediator needs the hub before any toggle is registered. MapSelection is the popup's
        // own toggle; the other four are the ones it holds back while it is open.
        UIToggleMediator::Initialize(hub);
        for (EUIToggle t : {EUIToggle::MapSelection, EUIToggle::GameSettings, EUIToggle::Backpack,
                            EUIToggle::Station, EUIToggle::BuildMode})
            UIToggleMediator::Register(t);
        // Only input changes from the lobby source are kept, so blocks raised by other sources do
        // not disturb the exact sequences compared later.
        tokens.push_back(hub->Subscribe<AllowPlayerInputEvent>([this](AllowPlayerInputEvent& e) {
            if (e.Source == EBlockLocalInputSource::Lobby) input.push_back(e.CanInput);
        }));
        tokens.push_back(hub->Subscribe<ShowMissionSelectionPanelEvent>(
            [this](ShowMissionSelectionPanelEvent& e) { panels.push_back(e); }));
        tokens.push_back(
            hub->Subscribe<CreatePopupEvent>([this](CreatePopupEvent& e) { popups.push_back(e.Id); }));
        tokens.push_back(hub->Subscribe<OpenEquipWeaponPanelEvent>(
            [this](OpenEquipWeaponPanelEvent& e) { equip.push_back(e); }));
    }
    // The just-ended flags are static and set by some tests, so they are put back to their
    // defaults here.
    ~MapSelectionTest() override {
        UserRuntimeData::Shutdown();
        SelectionScreenServices::Reset();
        GameContext::JustEnded() = {};
    }

    // With nullopt the mission id keeps its default value, which stands for a player who has
    // completed nothing.
    void SetLastMission(std::optional<std::string> missionId) {
        APIProfile profile;
        if (missionId) profile.missionId = *missionId;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // Opens the popup the way the home space does: the toggle goes on, then the popup.
    void OpenPopup() {
        // The toggle has to be on as well as the popup open, because the tests close the popup by
        // switching this toggle off.
        UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
        ViewHelper::AddPopup(EViewLogicID::MapSelection);
        Frames(2);
    }
    bool IsOpen(EViewLogicID id) const {
        for (auto open : Open())
            if (open == id) return true;
        return false;
    }
    // Returns null while there is no popup view. Button and First use the result unchecked, so
    // they may be called only while the popup is open.
    MapSelection::UI_QuickMapSelectionView* Quick() const {
        auto* root = MapSelectionViewLogic::View();
        return root ? root->m_QuickMapSelectionView : nullptr;
    }
    MapSelection::UI_QuickMapSelectionButton* Button(const char* name) const {
        return Quick()->m_buttonList->GetChild<MapSelection::UI_QuickMapSelectionButton>(name);
    }
    MapSelection::UI_QuickMapSelectionFirstItem* First() const {
        return Quick()->m_buttonList->GetChild<MapSelection::UI_QuickMapSelectionFirstItem>("FirstItem");
    }

    // Calls the click listeners directly, without a hit test, so it works even on a covered
    // button. Tests about what a real tap reaches use driver.Click instead.
    static void Click(loom::ui::UIObject* button) {
        loom::ui::EventContext context;
        button->onClick.Call(context);
    }

    std::vector<Networking::Models::CreateGameParameters> games;
    std::vector<bool> input;
    std::vector<ShowMissionSelectionPanelEvent> panels;
    std::vector<EViewLogicID> popups;
    std::vector<OpenEquipWeaponPanelEvent> equip;
};

// Each case reopens the popup, so the locks are worked out afresh from the new profile.
TEST_F(MapSelectionTest, UnlocksFollowTheLastCompletedMissionAndLockedButtonsLeadToTheMissions) {
    struct Case {
        std::optional<std::string> last;
        bool quickMatch, campaigns;
    };
    // The cases sit on both sides of the two thresholds: 1-3 opens the quick match and 1-10 opens
    // the campaigns. The pair 1-9 and 1-10 also proves that stage numbers are compared as numbers,
    // since as text 1-10 would sort before 1-3. Mission 2-1 shows that a later chapter counts as
    // past both.
    for (const Case& c :
         {Case{std::nullopt, false, false}, Case{"1-2", false, false}, Case{"1-3", true, false},
          Case{"1-9", true, false}, Case{"1-10", true, true}, Case{"2-1", true, true}}) {
        const std::string label = c.last.value_or("none");
        SetLastMission(c.last);
        GameContext::JustEnded().HasJustCompletedNewMission = true;
        OpenPopup();
        ASSERT_NE(Quick(), nullptr) << label;
        // On this controller page 0 means open and page 1 means locked.
        EXPECT_EQ(Button("QuickMatch")->m_islock->selectedIndex(), c.quickMatch ? 0 : 1) << label;
        EXPECT_EQ(Button("QuickMatch")->m_isWarning->selectedIndex(), 1) << label;
        for (const char* name :
             {"Campaign1", "Campaign2", "Campaign3", "Campaign6", "CurseRoom", "TowerDefence", "Roguelike"}) {
            EXPECT_EQ(Button(name)->m_islock->selectedIndex(), c.campaigns ? 0 : 1) << label << " " << name;
            EXPECT_EQ(Button(name)->m_isTimeRemain->selectedIndex(), 0) << label;
        }
        // The room buttons share the quick match's threshold, but they are hidden where the quick
        // match is shown locked.
        EXPECT_EQ(Quick()->m_CreateRoomButton->visible(), c.quickMatch) << label;
        EXPECT_EQ(Quick()->m_JoinRoomButton->visible(), c.quickMatch) << label;
        if (!c.quickMatch) {
            EXPECT_NE(Button("QuickMatch")->m_UnlockText->text().find("1-3"), std::string::npos) << label;
        }
        if (!c.campaigns) {
            EXPECT_NE(Button("Campaign2")->m_UnlockText->text().find("1-10"), std::string::npos) << label;
        }

        // A locked button closes the popup for the missions page.
        const char* locked = !c.quickMatch ? "QuickMatch" : !c.campaigns ? "Campaign1" : nullptr;
        // Cleared after opening, so whatever the opening itself recorded does not count towards
        // the exact comparisons below.
        panels.clear();
        popups.clear();
        // Picks the first lock still closed: QuickMatch for none and 1-2, Campaign1 for 1-3 and
        // 1-9. For 1-10 and 2-1 nothing is locked, and the popup is closed through its toggle
        // instead.
        if (locked) {
            Click(Button(locked));
            Frames(2);
            EXPECT_FALSE(IsOpen(EViewLogicID::MapSelection)) << label;
            ASSERT_EQ(panels.size(), 1u) << label;
            EXPECT_TRUE(panels[0].IsShow && panels[0].HasJustCompletedNewMission) << label;
            EXPECT_EQ(popups, std::vector<EViewLogicID>{EViewLogicID::MissionSelection}) << label;
            // Takes down the missions popup that the locked button opened, so the next case starts
            // with a clear screen.
            hub->Publish(RemoveAllViewsEvent{false});
            Frames(2);
        } else {
            UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
            Frames(2);
        }
        EXPECT_TRUE(games.empty()) << label;
        EXPECT_FALSE(IsOpen(EViewLogicID::MapSelection)) << label;
    }
}

// The two flags are set to opposite values, so the value that reaches the panel shows which one
// was read. A locked button in the test above passes the new-mission flag.
TEST_F(MapSelectionTest, TheMissionButtonPassesTheJustWonFlagAndTheOtherButtonsStartTheirGames) {
    SetLastMission("2-1");
    GameContext::JustEnded().HasJustWinMission = true;
    GameContext::JustEnded().HasJustCompletedNewMission = false;
    int missionClicks = 0;
    tokens.push_back(hub->Subscribe<MissionButtonEvent>([&] { ++missionClicks; }));
    OpenPopup();
    Click(First()->m_MissionButton);
    EXPECT_EQ(missionClicks, 1);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0].HasJustCompletedNewMission) << "the just-won flag, not the new-mission one";
    EXPECT_EQ(popups.back(), EViewLogicID::MissionSelection);

    // The order of these clicks has to match the table below, because games are compared by
    // position. No frames run in between, and the same open popup serves every click.
    Click(First()->m_TrainingButton);
    Click(Button("Campaign1"));
    Click(Button("Campaign2"));
    Click(Button("Campaign3"));
    Click(Button("Campaign6"));
    Click(Button("CurseRoom"));
    Click(Button("TowerDefence"));
    Click(Button("Roguelike"));
    // Event and quest id are checked together; the training room is the one entry with an empty
    // quest id.
    struct Want {
        ESpecialEvents event;
        std::string quest;
    };
    const Want want[] = {{ESpecialEvents::TrainingRoom, ""},
                         {ESpecialEvents::DEPRECATED_Campaign001, "camp001"},
                         {ESpecialEvents::Campaign002_Drill, "camp002"},
                         {ESpecialEvents::Campaign003_Orb, "camp003"},
                         {ESpecialEvents::Campaign006_Boss, "camp006"},
                         {ESpecialEvents::CurseRoom, "curse001"},
                         {ESpecialEvents::TowerDefence, "TowerDefence"},
                         {ESpecialEvents::Roguelike, "rogue001"}};
    // Stops the test on a wrong count, since the loop indexes games by the table's size.
    ASSERT_EQ(games.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(games[i].MapId().PlanetID, EPlanetID::Special) << i;
        EXPECT_EQ(games[i].MapId().SpecialEvents, want[i].event) << i;
        EXPECT_EQ(games[i].GeneralQuestId(), want[i].quest) << i;
    }

    // The open quick match asks for the loadout in the multiplayer mode; once it
    // is loaded the popup's toggle goes off.
    Click(Button("QuickMatch"));
    // The loadout request carries no game parameters; what marks it as multiplayer is the
    // IsMultiplayer key in its extra view info.
    ASSERT_EQ(equip.size(), 1u);
    EXPECT_TRUE(equip[0].IsOpen);
    EXPECT_EQ(equip[0].CreateGameParameters, nullptr);
    ASSERT_TRUE(equip[0].ExtraViewInfo && equip[0].ExtraViewInfo->count("IsMultiplayer"));
    ASSERT_TRUE(IsOpen(EViewLogicID::MapSelection));
    // The test plays the loadout panel's part by calling its loaded callback. The popup is checked
    // as open just before, so the closing can only come from this call.
    equip[0].OnEquipWeaponPanelLoaded();
    Frames(2);
    EXPECT_FALSE(IsOpen(EViewLogicID::MapSelection));
}

// Follows one full life of the popup and compares complete logs, so a call that is missing,
// repeated or out of order fails.
TEST_F(MapSelectionTest, TheToggleClosesThePopupAndTheLocksAndInputComeBack) {
    SetLastMission("1-3");
    std::vector<std::string> onboarding;
    // The services are replaced before the popup opens, because its creation already calls them.
    auto& s = SelectionScreenServices::Current();
    s.onboardingExists = [] { return true; };
    // Logs a different word when it is handed a view other than the popup's current one, so the
    // log comparison also checks the argument.
    s.enterMapSelectionView = [&](loom::ui::UIComponent* view) {
        onboarding.push_back(view == MapSelectionViewLogic::View() ? "enter" : "enter another view");
    };
    s.exitMapSelectionView = [&] { onboarding.push_back("exit"); };
    // The team room's friend panels live as long as the popup.
    struct FriendPanels final : ITeamRoomFriendList {
        // Points at the same log as the onboarding callbacks, which puts the friend list's calls
        // and the onboarding's calls into a single order.
        std::vector<std::string>* log;
        explicit FriendPanels(std::vector<std::string>* l) : log(l) {}
        void Reset() override { log->push_back("friends reset"); }
    };
    s.makeTeamRoomFriendList = [&](TokenList&, IMessageHub* h, loom::ui::UIObject* list,
                                   loom::ui::UIObject* search) {
        EXPECT_EQ(h, hub);
        EXPECT_TRUE(list && search);
        onboarding.push_back("friends made");
        return std::make_unique<FriendPanels>(&onboarding);
    };
    OpenPopup();
    EXPECT_EQ(onboarding, (std::vector<std::string>{"friends made", "enter"}));
    ASSERT_TRUE(IsOpen(EViewLogicID::MapSelection));
    EXPECT_FALSE(loom::ui::UIPackage::GetItemURL("MapSelection", "TrainingIcon").empty())
        << "the onboarding's training icon comes with the popup";
    // A single entry: opening blocks input once, with no release before the popup closes.
    EXPECT_EQ(input, std::vector<bool>{false});
    for (EUIToggle t :
         {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode})
        EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(t)) << ToString(t);
    EXPECT_EQ(Quick()->m_ActiveView->selectedPage(), "None");

    // Another toggle's answer leaves it open; the back button switches the toggle off.
    UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
    // The answer says that a toggle is off, but it names Shop. The popup has to compare the toggle
    // before closing, or any other screen's answer would shut it.
    hub->Publish(ResponseUIToggleEvent{EUIToggle::Shop, false, {}, EUIViewType::Windowed, std::nullopt});
    Frames(1);
    EXPECT_TRUE(IsOpen(EViewLogicID::MapSelection));
    Click(Quick()->m_BackButton);
    Frames(2);
    EXPECT_FALSE(IsOpen(EViewLogicID::MapSelection));
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::MapSelection));
    // One block and one release, so input is neither left off nor handed back twice.
    EXPECT_EQ(input, (std::vector<bool>{false, true}));
    // The friend panels are reset before the onboarding is told of the exit.
    EXPECT_EQ(onboarding, (std::vector<std::string>{"friends made", "enter", "friends reset", "exit"}));
    for (EUIToggle t :
         {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode})
        EXPECT_TRUE(UIToggleMediator::IsAllowedToToggle(t)) << ToString(t);
}

// The selection's own buttons: every button of the popup outside its room pages.
void SelectionButtonsIn(loom::ui::UIObject* object, std::vector<loom::ui::UIObject*>& out) {
    // Objects without children end the recursion here.
    auto* component = dynamic_cast<loom::ui::UIComponent*>(object);
    if (!component) return;
    for (auto& child : component->children()) {
        const std::string& name = child->name();
        // Skips the page together with everything below it, so the pages' own buttons, such as
        // Cancel, never enter the list.
        if (name == "CreateRoomView" || name == "JoinRoomView" || name == "TeamRoomView") continue;
        // Buttons that are not on stage are left out. The walk still goes on into each button, so
        // one nested inside another is found as well. The pointers are borrowed and hold only
        // while the popup stays open.
        if (dynamic_cast<loom::ui::UIButton*>(child.get()) && child->onStage()) out.push_back(child.get());
        SelectionButtonsIn(child.get(), out);
    }
}

// First proves that every button can be hit with no page shown; without that, a tap failing under
// a page would say nothing about the page.
TEST_F(MapSelectionTest, WhileARoomPageIsShownATapOnTheSelectionUnderItReachesNoButton) {
    SetLastMission("2-1");
    OpenPopup();
    ASSERT_NE(Quick(), nullptr);
    popups.clear();
    std::vector<loom::ui::UIObject*> buttons;
    // The minimum count that follows keeps the loops from passing on an empty or nearly empty
    // list.
    SelectionButtonsIn(Quick(), buttons);
    // Back, the two room buttons, the missions and training, the quick match and the special modes.
    ASSERT_GE(buttons.size(), 12u);
    // Each lies on the screen, whole, and takes a tap where it is drawn.
    auto* root = loom::ui::UIRoot::inst();
    // The hit test may return a part drawn inside the button, so the walk goes up through the
    // parents until it meets the button itself or runs out.
    auto lands = [root](loom::ui::UIObject* button) {
        for (auto* hit = root->HitTest(button->globalRect().center()); hit; hit = hit->parent())
            if (hit == button) return true;
        return false;
    };
    for (auto* button : buttons) {
        const auto r = button->globalRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= root->width() &&
                    r.y + r.height <= root->height())
            << button->name() << " lies off the screen at " << r.x << "," << r.y;
        EXPECT_TRUE(lands(button)) << button->name() << " is covered with no room page";
    }

    // Every button is tried under every page, because the pages may cover different areas.
    for (const char* page : {"CreateRoomView", "JoinRoomView", "TeamRoomView"}) {
        for (auto* button : buttons) {
            // A tap that lands on the page's own Cancel closes it: shown anew for each tap.
            Quick()->m_ActiveView->SetSelectedPage(page);
            Frames(1);
            // Two things are checked for each tap: the driver reports that the button was not
            // reached, and the selection popup is still open afterwards.
            EXPECT_FALSE(driver.Click(button)) << button->name() << " took a tap under " << page;
            Frames(2);
            ASSERT_TRUE(IsOpen(EViewLogicID::MapSelection)) << button->name() << " under " << page;
        }
        // The recorders are checked once per page, so a button that reacted in spite of the
        // driver's answer would still be noticed.
        EXPECT_TRUE(games.empty()) << page;
        EXPECT_TRUE(equip.empty()) << page;
        EXPECT_TRUE(panels.empty()) << page;
        EXPECT_TRUE(popups.empty()) << page;
    }

    // With no room page the same taps reach the buttons again.
    Quick()->m_ActiveView->SetSelectedPage("None");
    // The frame lets the page change take effect before the tap. Exactly one game then shows that
    // the earlier taps left nothing pending.
    Frames(1);
    EXPECT_TRUE(driver.Click(Button("Campaign2")));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].MapId().SpecialEvents, ESpecialEvents::Campaign002_Drill);
}

TEST_F(MapSelectionTest, AWaiterIsReleasedByTheNextCreationAndGivesUpAfterTenSeconds) {
    SetLastMission("1-3");
    // The count is static and may already be above zero, so every check is relative to the value
    // read here.
    const int32_t before = MapSelectionViewLogic::CreatePopupCount();
    auto waiting = MapSelectionViewLogic::WaitUntilCreatedAsync(before);
    Frames(3);
    EXPECT_FALSE(waiting.IsCompleted());
    OpenPopup();
    UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
    Frames(2);
    OpenPopup();
    // Open, close, open makes two creations. The waiter needed only one past the count it was
    // given, and going beyond that must not leave it waiting.
    EXPECT_EQ(MapSelectionViewLogic::CreatePopupCount(), before + 2);
    Frames(2);
    ASSERT_TRUE(waiting.IsCompleted());
    EXPECT_TRUE(waiting.Result());

    // A second request while it is open creates nothing: the waiter gives up
    // after 10 s (at 9.9 s it still waits).
    const int32_t now = MapSelectionViewLogic::CreatePopupCount();
    auto late = MapSelectionViewLogic::WaitUntilCreatedAsync(now);
    ViewHelper::AddPopup(EViewLogicID::MapSelection);
    // 99 frames of 0.1 s make 9.9 s, just short of the limit. The three frames after that bring it
    // to 10.2 s, which leaves some room for rounding in the summed time.
    Frames(99, 0.1);
    EXPECT_FALSE(late.IsCompleted());
    Frames(3, 0.1);
    ASSERT_TRUE(late.IsCompleted());
    // Giving up completes the wait with false, so callers have to read the result and not only the
    // completion.
    EXPECT_FALSE(late.Result());
    EXPECT_EQ(MapSelectionViewLogic::CreatePopupCount(), now);
}

}  // namespace
