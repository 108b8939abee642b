// The social hub's onboarding as a new player meets it: the real home-space
// screen over the shipped packages, the equip-weapon panel's shipped layout
// and a map selection with the widgets the onboarding reaches for, the
// step's quest played by the test through the dialogue messages.

#include <gtest/gtest.h>

#include <cctype>

#include "agents/AgentSpawnData.h"
#include "agents/player/InteractPrompts.h"
#include "core/boot/GameInit.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "enemies/npcs/NpcDialogue.h"
#include "generated/ui/HomeSpace.h"
#include "onboarding/hubonboarding/SocialHubOnboarding000.h"
#include "onboarding/hubonboarding/SocialHubOnboarding001.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "onboarding/hubonboarding/SocialHubTutorialManager.h"
#include "onboarding/startup/LoginUtilities.h"
#include "onboarding/tests/OnboardingTestSupport.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"
#include "ui/home/HomeChatBox.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/onboarding/SocialHubOnboardingOverlays.h"
#include "weapons/display/AgentWeaponDisplay.h"

using namespace Quillmoor;

namespace {

using loom::ui::UIComponent;

// The quest's side of the conversation: every message of the steps, in order.
struct QuestRecorder : loom::dialogue::IMessageHandler {
    // Builds one comparable line per message: its name, its parameter and, if there is one, its
    // front value. A page request reads "Onboarding000 TutorialPage ClickMyCat", a plain report
    // "Onboarding000 ConfirmedBigBone".
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        std::string line = args.message + " " + args.parameter;
        if (!args.values.empty()) line += " " + loom::dialogue::AsString(args.values.front());
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// A half of a later step that only says which hooks reached it.
struct RecordingOverlay : OnboardingScreenHooks {
    // The log belongs to the fixture and must outlive the overlay. Three hooks are overridden, so
    // leaving the gacha station, for instance, writes nothing.
    RecordingOverlay(std::string id, std::vector<std::string>* log) : id(std::move(id)), log(log) {}
    void EnterHomeSpaceView(ViewLogic*, UIComponent&) override { log->push_back(id + " enter home"); }
    void EnterGachaStationView(ViewLogic*, UIComponent&) override { log->push_back(id + " enter gacha"); }
    void ExitHomeSpaceView() override { log->push_back(id + " exit home"); }
    std::string id;
    std::vector<std::string>* log;
};

// Runs the real home screen in its mobile layout with the real overlays for steps 000 and 001, and
// recorders in place of 002 and 003. The cat panel and the map selection are built by the test,
// which calls their enter and exit hooks itself. Messages go through the fixture's own message
// system, where the recorder listens beside the overlays.
struct HubOnboarding : Quillmoor::testing::OnboardingTest {
    void SetUp() override {
        OnboardingTest::SetUp();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        Await(settings.InitializationOperation());
        // Chooses the phone layout; the widget paths in these tests begin with
        // HomeSpaceView_Mobile and would not be found in another one.
        GameInit::links().isMobile = [] { return true; };
        RegisterHomeSpaceScreen();
        UIService::SetUserRuntimeData(UserRuntimeData::Instance);
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        PackageManager::LateInitCommonFairyPackages();
        PackageManager::AddPackage("EquipWeaponPanel");
        APIs::GameConfig::APIGameConfig = APIGameConfigResponse{};
        SocialHubOnboardingScreens::Install();
        // Registered after Install under the ids that StepsForState returns, so states with later
        // steps get recorders while 000 and 001 keep their real halves.
        SocialHubOnboardingScreens::RegisterOverlay(
            "002", [this] { return std::make_unique<RecordingOverlay>("002", &hookLog); });
        SocialHubOnboardingScreens::RegisterOverlay(
            "003", [this] { return std::make_unique<RecordingOverlay>("003", &hookLog); });
        OnboardingOverlayLinks::messageSystem = [this] { return &messages; };
        messages.AddListener(&quest, "Onboarding000");
        messages.AddListener(&quest, "Onboarding001");
        // Unlike a filter on the tutorial, this takes input events from every source. Tests here
        // therefore look at the newest entry and not at the full sequence.
        tokens.push_back(hub->GetMessageHub().Subscribe<AllowPlayerInputEvent>(
            [this](const AllowPlayerInputEvent& e) { inputs.push_back(e.CanInput); }));
    }
    void TearDown() override {
        // The views close while the hooks are still in place, so the overlays get their exit
        // calls. Only then do the coordinator, the provider and the links go; clearing them
        // earlier would leave the closing home screen without its hooks.
        hub->Publish(RemoveAllViewsEvent{false});
        HomeSpaceWidgets::Clear();
        if (equipPanel) equipPanel->Dispose();
        // The recorder is destroyed before the message system, being declared after it, so it has
        // to be unregistered here.
        messages.RemoveListener(&quest);
        SocialHubOnboardingScreens::DestroyInstance();
        OnboardingScreenHooks::provider = nullptr;
        OnboardingOverlayLinks::messageSystem = nullptr;
        GameInit::links().isMobile = nullptr;
        APIs::GameConfig::APIGameConfig = std::nullopt;
        UIToggleMediator::ResetAll();
        UIService::SetUserRuntimeData(nullptr);
        OnboardingTest::TearDown();
    }
    // Changes the runtime profile alone. Call it before OpenHome, because the halves are chosen
    // from the state when the coordinator comes into use.
    void SetState(EOnboardingState state) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.display_name = std::string("Alice");
        profile.skipTutorial = TutorialSave{true, state};
        profile.details.emplace();
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    EOnboardingState RuntimeState() {
        return UserRuntimeData::Instance->playerProfile.Profile()->skipTutorial->OnboardingState;
    }
    HomeSpaceViewLogic* OpenHome() {
        ViewHelper::ChangeView(EViewLogicID::HomeSpace);
        engine.RunFrame();
        return HomeSpaceViewLogic::Instance();
    }
    // Returns the front half as a step overlay the tests can ask for its pages. The result is null
    // without a coordinator, in a state with no halves, and also when the front half is a
    // recorder, which is not of this type.
    SocialHubOnboardingOverlay* Overlay() {
        auto* coordinator = SocialHubOnboardingScreens::Instance();
        if (!coordinator || coordinator->currentOverlays().empty()) return nullptr;
        return dynamic_cast<SocialHubOnboardingOverlay*>(coordinator->currentOverlays().front().get());
    }
    // The equip-weapon panel's shipped layout on stage, its weapon list with
    // three entries; the onboarding is told it opened.
    UIComponent* OpenEquipPanel() {
        equipPanel = std::dynamic_pointer_cast<UIComponent>(
            loom::ui::UIPackage::CreateObject("EquipWeaponPanel", "EquipWeaponPanelView"));
        EXPECT_NE(equipPanel, nullptr);
        if (!equipPanel) return nullptr;
        equipPanel->SetName("Panel");
        loom::ui::UIRoot::inst()->AddChild(equipPanel);
        // The entries must exist before the enter hook below, since the step attaches to the
        // weapon list there. Three of them make the paths "WeaponList.1" and "WeaponList.2" valid.
        if (auto* list =
                dynamic_cast<loom::ui::UIList*>(equipPanel->GetChildByPath("SelectWeaponView.WeaponList")))
            for (int i = 0; i < 3; ++i) list->AddItemFromPool();
        // Without a coordinator the panel simply opens with no onboarding on it.
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->EnterEquipWeaponView(*equipPanel);
        return equipPanel.get();
    }
    // The hook runs while the panel still exists, and the reset tells TearDown that nothing is
    // left to dispose. A panel must be open, as the pointer is used unchecked.
    void CloseEquipPanel() {
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->ExitEquipWeaponView();
        equipPanel->Dispose();
        equipPanel.reset();
    }
    // The map selection's quick page: three map buttons with their lock
    // controller, and the room buttons.
    std::shared_ptr<UIComponent> MakeMapSelection() {
        // Builds QuickMapSelectionView with a buttonList whose child 0 is a container for the
        // mission and training buttons, while children 1 and 2 are plain map buttons. The step
        // finds its targets by these names and positions, so neither may change on its own.
        auto view = std::make_shared<UIComponent>();
        auto quick = std::make_shared<UIComponent>();
        quick->SetName("QuickMapSelectionView");
        auto list = std::make_shared<UIComponent>();
        list->SetName("buttonList");
        // As the shipped package: the first entry holds the mission and training buttons.
        auto first = std::make_shared<UIComponent>();
        first->SetName("FirstItem");
        for (const char* name : {"MissionButton", "TrainingButton"}) {
            auto button = std::make_shared<loom::ui::UIButton>();
            button->SetName(name);
            // Stands for the button's everyday work. Counting it lets a test prove that the step
            // took this handler away and did not just add its own beside it.
            button->onClick.Add(std::function<void()>([this] { ++ordinaryMapClicks; }));
            first->AddChild(button);
        }
        list->AddChild(first);
        for (int i = 0; i < 2; ++i) {
            auto button = std::make_shared<loom::ui::UIButton>();
            // Page 0 is "open" and page 1 "locked", so a selected index of 1 later means the step
            // has locked the map.
            button->AddController("islock", {"open", "locked"});
            button->onClick.Add(std::function<void()>([this] { ++ordinaryMapClicks; }));
            list->AddChild(button);
        }
        quick->AddChild(list);
        for (const char* name : {"CreateRoomButton", "JoinRoomButton"}) {
            auto b = std::make_shared<loom::ui::UIButton>();
            b->SetName(name);
            quick->AddChild(b);
        }
        view->AddChild(quick);
        return view;
    }
    // A click on a panel widget by its path (an index for a list's entry).
    void ClickPanel(const std::string& path) {
        loom::ui::UIObject* target = nullptr;
        // A digit after the last dot marks a list entry: "SelectWeaponView.WeaponList.2" splits
        // into the list's path and index 2. Other paths, such as "MyCatBackButton" without a dot,
        // are looked up as they are. The cast is needed because isdigit is undefined for negative
        // char values.
        if (auto dot = path.rfind('.');
            dot != std::string::npos && std::isdigit(static_cast<unsigned char>(path[dot + 1]))) {
            auto* list = dynamic_cast<UIComponent*>(equipPanel->GetChildByPath(path.substr(0, dot)));
            // An entry is taken by position, since items from the list's pool are not given names
            // here. If the path leads to no component, the target stays null and the assertion
            // below reports the path.
            target = list ? list->GetChildAt(std::stoi(path.substr(dot + 1))) : nullptr;
        } else {
            target = equipPanel->GetChildByPath(path);
        }
        ASSERT_NE(target, nullptr) << path;
        loom::ui::EventContext context;
        target->onClick.Call(context);
    }
    // Plays the quest asking a step to show a page. The recorder hears it too, so Sent() returns
    // this request until a step sends something newer.
    void Quest(const std::string& message, const std::string& page) {
        messages.Send(loom::dialogue::MessageSender("Quest"), message, "TutorialPage", {page});
    }
    // Counts back from the newest line: with three lines, 0 gives the third and 1 the second.
    // Reaching past the oldest line gives an empty string instead of a bad index.
    std::string Sent(size_t fromEnd = 0) {
        return quest.lines.size() > fromEnd ? quest.lines[quest.lines.size() - 1 - fromEnd] : "";
    }
    bool Shown(const std::string& path) { return driver.IsShown("HomeSpaceView_Mobile/" + path); }

    loom::dialogue::MessageSystem messages;
    QuestRecorder quest;
    std::vector<std::string> hookLog;
    std::vector<bool> inputs;
    std::shared_ptr<UIComponent> equipPanel;
    int ordinaryMapClicks = 0;
};

}  // namespace

// Opens the home screen once per state and checks three things together: which halves exist and in
// what order, which features are hidden, and which hooks reach the halves. HammerCampaign and
// ShotgunCampaign have no halves yet still hide features, so the hiding cannot depend on a step
// overlay being present.
TEST_F(HubOnboarding, EachStateGetsItsHalvesInOrderAndTheEarlyStatesHideWhatIsNotYetTheirs) {
    struct Row {
        EOnboardingState state;
        std::vector<std::string> steps;
        bool hidden;
    };
    const std::vector<Row> rows = {
        {EOnboardingState::FindWarror, {"000"}, true},
        {EOnboardingState::HammerCampaign, {}, true},
        {EOnboardingState::UpgradeGear, {"001"}, true},
        {EOnboardingState::ShotgunCampaign, {}, true},
        {EOnboardingState::SetDisplayName, {"002", "003"}, false},
        {EOnboardingState::DrawGacha, {"002", "003"}, false},
        {EOnboardingState::SelectMission, {"003"}, false},
        {EOnboardingState::Completed, {}, false},
    };
    // The home view's chat slot carries the real chat box, hidden with it.
    InstallHomeChatBox();
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        // The coordinator keeps its choice once made, so each row needs a new one to pick the
        // halves for its own state.
        SocialHubOnboardingScreens::DestroyInstance();
        hookLog.clear();
        SetState(row.state);
        HomeSpaceViewLogic* home = OpenHome();
        ASSERT_NE(home, nullptr);
        auto* coordinator =
            row.state == EOnboardingState::Completed ? nullptr : SocialHubOnboardingScreens::Instance();
        // Turns the halves back into step ids by their types, keeping their order, so a swapped
        // pair fails as well as a missing one.
        std::vector<std::string> steps;
        if (coordinator)
            for (auto& overlay : coordinator->currentOverlays()) {
                if (dynamic_cast<SocialHubOnboarding000Overlay*>(overlay.get()))
                    steps.push_back("000");
                else if (dynamic_cast<SocialHubOnboarding001Overlay*>(overlay.get()))
                    steps.push_back("001");
                else if (auto* r = dynamic_cast<RecordingOverlay*>(overlay.get()))
                    steps.push_back(r->id);
            }
        EXPECT_EQ(steps, row.steps);
        for (const char* feature : {"TopBar/LeaderBoard", "TopBar/Gacha", "TopBar/RewardButton",
                                    "TopBar/FriendListButton", "ChatBox", "ChatBox/ChatBox/ChatButton"})
            EXPECT_EQ(Shown(feature), !row.hidden) << feature;
        auto* menu = dynamic_cast<loom::ui::UIList*>(
            home->phoneView()->GetChildByPath("HomeMenuPanel.HomeMenuButtonList"));
        ASSERT_NE(menu, nullptr);
        // The shop entry is expected to be gone from the menu list altogether, not merely
        // invisible, unlike the features above.
        EXPECT_EQ(menu->GetChild("ShopButton") == nullptr, row.hidden);
        auto map = MakeMapSelection();
        // The map is not put on stage; the visible flags of its room buttons can be read without
        // that.
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->EnterMapSelectionView(*map);
        EXPECT_EQ(map->GetChildByPath("QuickMapSelectionView.CreateRoomButton")->visible(), !row.hidden);
        EXPECT_EQ(map->GetChildByPath("QuickMapSelectionView.JoinRoomButton")->visible(), !row.hidden);
        // The map stands in for a gacha view here, because the recorders ignore the view they are
        // given and log just the call.
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->EnterGachaStationView(nullptr, *map);
        hub->Publish(RemoveAllViewsEvent{false});
        if (coordinator) {
            EXPECT_TRUE(coordinator->currentOverlays().empty()) << "leaving the home space drops the halves";
        }
        // The log is grouped by hook and not by half: for SetDisplayName it reads 002 and 003
        // entering home, then both entering gacha, then both leaving home. Comparing ids as text
        // works because they all have three digits.
        std::vector<std::string> expectedLog;
        for (const std::string& id : row.steps)
            if (id >= "002") expectedLog.push_back(id + " enter home");
        for (const std::string& id : row.steps)
            if (id >= "002") expectedLog.push_back(id + " enter gacha");
        for (const std::string& id : row.steps)
            if (id >= "002") expectedLog.push_back(id + " exit home");
        EXPECT_EQ(hookLog, expectedLog);
    }
    // The last row is Completed and began with a destroyed coordinator, so this asks for one
    // afresh and must get none.
    EXPECT_EQ(OnboardingScreenHooks::Instance(), nullptr) << "at Completed no coordinator is made";
}

// The state is looked at when the coordinator is first made and not to remove it later. Steps that
// reach Completed in mid-session still need their remaining hooks, so a change here would cut off
// the end of the onboarding.
TEST_F(HubOnboarding, OnceMadeTheCoordinatorStaysWhateverTheState) {
    SetState(EOnboardingState::FindWarror);
    SocialHubOnboardingScreens* made = SocialHubOnboardingScreens::Instance();
    ASSERT_NE(made, nullptr);
    SetState(EOnboardingState::Completed);
    EXPECT_EQ(SocialHubOnboardingScreens::Instance(), made);
}

// Walks the whole of step zero: cat button, weapon confirmation, back to the home screen, quick
// match, training button. In between it opens the cat panel and a map selection by unguided ways,
// to show that the step acts only on a screen it led the player to.
TEST_F(HubOnboarding, StepZeroLeadsFromTheCatButtonThroughTheBigBoneToTheHammerCampaign) {
    LoginUtilities::SetupGuestLoginTutorialAPI();
    SetState(EOnboardingState::FindWarror);
    ASSERT_NE(OpenHome(), nullptr);
    SocialHubOnboardingOverlay* step = Overlay();
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(Shown("TopBar/QuickMatch")) << "the quick game waits for its turn";
    // An empty page means nothing has been shown yet; after a page has been closed the overlay
    // reports "None".
    EXPECT_EQ(step->HomePage(), "") << "no overlay before the quest asks for a page";

    // Opening the cat panel without the quest's page leaves it untouched.
    OpenEquipPanel();
    EXPECT_EQ(step->EquipPage(), "");
    EXPECT_TRUE(quest.lines.empty());
    CloseEquipPanel();

    Quest("Onboarding000", "ClickMyCat");
    EXPECT_EQ(step->HomePage(), "ClickMyCat");
    // Goes through the driver and thus the real home screen, whereas the panel that follows is
    // opened by the test. The click ends the home page and marks the next cat panel as the guided
    // one.
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/TopBar/SelectCatButton")) << driver.Dump();
    EXPECT_EQ(step->HomePage(), "None");
    OpenEquipPanel();
    // The test did not ask for this page: the step sent the request itself when the panel opened,
    // and its own listener then showed it.
    EXPECT_EQ(Sent(), "Onboarding000 TutorialPage SelectPrimaryWeapon");
    EXPECT_EQ(step->EquipPage(), "SelectPrimaryWeapon") << "the step hears its own page";

    ClickPanel("SelectWeaponView.ConfirmButton");
    EXPECT_EQ(step->EquipPage(), "ExitMyCat");
    EXPECT_EQ(Sent(), "Onboarding000 ConfirmedBigBone");
    // The back button and the exit hook are both played, as a player leaving the panel would cause
    // both. Only then does quick match appear and the home overlay move to it.
    ClickPanel("MyCatBackButton");
    CloseEquipPanel();
    EXPECT_TRUE(Shown("TopBar/QuickMatch"));
    EXPECT_EQ(step->HomePage(), "QuickGame");

    // A map selection opened another way keeps its buttons.
    auto other = MakeMapSelection();
    OnboardingScreenHooks::Instance()->EnterMapSelectionView(*other);
    EXPECT_EQ(step->MapPage(), "");
    // Closed before the guided opening below, so the step does not see two map selections at once.
    OnboardingScreenHooks::Instance()->ExitMapSelectionView();

    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/TopBar/QuickMatch/TouchAreaButton"));
    auto map = MakeMapSelection();
    loom::ui::UIRoot::inst()->AddChild(map);
    OnboardingScreenHooks::Instance()->EnterMapSelectionView(*map);
    EXPECT_EQ(step->MapPage(), "SelectOnboardingGame");
    EXPECT_EQ(Sent(), "Onboarding000 SelectOnboardingGame");
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs.back()) << "input comes back with the map selection";
    auto* list = dynamic_cast<UIComponent*>(map->GetChildByPath("QuickMapSelectionView.buttonList"));
    // The training button sits one level deeper than the other maps, inside the list's first
    // entry, so it is reached through child 0.
    auto* first = dynamic_cast<UIComponent*>(list->GetChildAt(0));
    auto* training = dynamic_cast<loom::ui::UIButton*>(first->GetChild("TrainingButton"));
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(training->title(), "Warrior training");
    EXPECT_EQ(training->icon(), loom::ui::UIPackage::GetItemURL("MapSelection", "TrainingIcon"));
    // The maps beside the training are locked, leaving the player a single way on.
    for (int locked : {1, 2})
        EXPECT_EQ(
            dynamic_cast<UIComponent*>(list->GetChildAt(locked))->GetController("islock")->selectedIndex(),
            1);
    EXPECT_EQ(dynamic_cast<loom::ui::UIButton*>(first->GetChild("MissionButton"))->title(), "")
        << "the mission button beside it keeps its own look";

    // The button was built with a handler that counts ordinary clicks. A count of zero shows that
    // the step replaced it; otherwise the normal map flow would start along with the tutorial
    // game.
    training->FireClick();
    EXPECT_EQ(ordinaryMapClicks, 0) << "the training button does only the onboarding's work";
    EXPECT_EQ(RuntimeState(), EOnboardingState::HammerCampaign);
    ASSERT_EQ(createdGames.size(), 1u);
    EXPECT_EQ(createdGames[0].MapId().GetBiomeID(), 7);
    EXPECT_EQ(createdGames[0].GeneralQuestId(), "camp004");
    // The runtime state changes within the click, but the stored one follows later, so it is
    // pumped for. The number 4 is HammerCampaign.
    ASSERT_TRUE(Pump([&] { return StoredState() == 4; }, 50));
    // This map is a local on the shared stage, and TearDown does not know of it.
    map->Dispose();
}

// Drives the cat panel through the upgrade and both weapon slots, checking after each act the page
// shown and the newest message. The level page is the strict one: 9 and 11 leave it where it is,
// and 10 moves it on.
TEST_F(HubOnboarding, StepOneWalksThePanelPageByPageAndMovesOnOnlyAtLevelTen) {
    LoginUtilities::SetupGuestLoginTutorialAPI();
    SetState(EOnboardingState::UpgradeGear);
    ASSERT_NE(OpenHome(), nullptr);
    SocialHubOnboardingOverlay* step = Overlay();
    ASSERT_NE(step, nullptr);
    Quest("Onboarding001", "ClickMyCat");
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/TopBar/SelectCatButton"));
    OpenEquipPanel();
    ASSERT_EQ(step->EquipPage(), "SelectPrimaryWeapon");
    auto* slider = dynamic_cast<loom::ui::UISlider*>(
        equipPanel->GetChildByPath("SelectWeaponView.WeaponUpgradeWindow.LevelSlider"));
    ASSERT_NE(slider, nullptr);
    // Gives the slider room for the levels 9, 10 and 11 used below.
    slider->SetMax(20);
    auto click = [&](const std::string& path) { ClickPanel(path); };
    // Imitates letting go of the slider: the value is in place before the touch ends, since the
    // step judges the level at that moment.
    auto release = [&](double level) {
        slider->SetValue(level);
        loom::ui::EventContext context;
        slider->onTouchEnd.Call(context);
    };
    // Sets the level before pressing a level button, so the step's handler for that button finds
    // the slider at the given value.
    auto step_ = [&](double level, const std::string& button) {
        slider->SetValue(level);
        click("SelectWeaponView.WeaponUpgradeWindow." + button);
    };
    // The panel's weapon animation does not play here, so the test announces its end when it wants
    // to.
    auto completeAnimation = [&] { hub->Publish(UpgradeWeaponAnimationCompletedEvent{}); };
    struct Row {
        std::function<void()> act;
        std::string page;
        std::string sent;  // the newest message after the act
    };
    // The rows form one sequence, each starting from the page the last one left, so they cannot be
    // reordered or run alone. An act that sends nothing repeats the earlier message:
    // "UpgradeWeapon" stays the newest through two refused levels, the accepted one and the press
    // of the upgrade button. A second animation end on the EquipWeapon page must change nothing.
    const std::vector<Row> rows = {
        {[&] { click("MultiplayerWeaponPanel.WeaponSlot1"); }, "SelectShotgun",
         "Onboarding001 SelectShotgun"},
        {[&] { click("SelectWeaponView.WeaponList.2"); }, "UpgradeWeapon", "Onboarding001 SelectShotgun"},
        {[&] { click("SelectWeaponView.UpgradeButton"); }, "DragUpgradeLevel", "Onboarding001 UpgradeWeapon"},
        {[&] { release(9); }, "DragUpgradeLevel", "Onboarding001 UpgradeWeapon"},
        {[&] { step_(11, "DecreaseLevelButton"); }, "DragUpgradeLevel", "Onboarding001 UpgradeWeapon"},
        {[&] { release(10); }, "ConfirmUpgrade", "Onboarding001 UpgradeWeapon"},
        {[&] { click("SelectWeaponView.WeaponUpgradeWindow.UpgradeWeaponButton"); }, "None",
         "Onboarding001 UpgradeWeapon"},
        {completeAnimation, "ExitUpgradeWeapon", "Onboarding001 ExitUpgradeWeapon"},
        {[&] { click("UpgradeWeaponBackButton"); }, "EquipWeapon", "Onboarding001 EquipMusket"},
        {completeAnimation, "EquipWeapon", "Onboarding001 EquipMusket"},
        {[&] { click("SelectWeaponView.ConfirmButton"); }, "SelectSecondaryWeapon",
         "Onboarding001 EquipMusket"},
        {[&] { click("MultiplayerWeaponPanel.WeaponSlot2"); }, "SelectBigBone",
         "Onboarding001 SelectBigBone"},
        {[&] { click("SelectWeaponView.WeaponList.1"); }, "ConfirmBigBone", "Onboarding001 SelectedBigBone"},
        {[&] { click("SelectWeaponView.ConfirmButton"); }, "ExitMyCat", "Onboarding001 ConfirmedBigBone"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        rows[i].act();
        EXPECT_EQ(step->EquipPage(), rows[i].page);
        // The newest line is compared, so a message sent when a row expects silence fails here
        // too.
        EXPECT_EQ(Sent(), rows[i].sent);
    }
    // An upgrade left before its animation ends: the late completion changes nothing.
    click("SelectWeaponView.WeaponUpgradeWindow.UpgradeWeaponButton");
    // Going back returns the page to EquipWeapon, although the walk had already reached ExitMyCat;
    // the panel's buttons keep working after their turn. An animation end that still counted would
    // show ExitUpgradeWeapon in the check below.
    click("UpgradeWeaponBackButton");
    completeAnimation();
    EXPECT_EQ(step->EquipPage(), "EquipWeapon");

    click("MyCatBackButton");
    CloseEquipPanel();
    // Step one calls its home page SelectQuickGame, where step zero has QuickGame, so the two
    // names are not interchangeable.
    EXPECT_EQ(step->HomePage(), "SelectQuickGame");
    ASSERT_TRUE(driver.Click("HomeSpaceView_Mobile/TopBar/QuickMatch/TouchAreaButton"));
    auto map = MakeMapSelection();
    OnboardingScreenHooks::Instance()->EnterMapSelectionView(*map);
    EXPECT_EQ(Sent(), "Onboarding001 SelectOnboardingGame");
    auto* firstItem = dynamic_cast<UIComponent*>(
        dynamic_cast<UIComponent*>(map->GetChildByPath("QuickMapSelectionView.buttonList"))->GetChildAt(0));
    ASSERT_NE(firstItem, nullptr);
    auto* training = dynamic_cast<loom::ui::UIButton*>(firstItem->GetChild("TrainingButton"));
    ASSERT_NE(training, nullptr);
    // Starts this step's own quest, camp005, and moves the player to ShotgunCampaign, which the
    // backend receives as 6.
    training->FireClick();
    EXPECT_EQ(RuntimeState(), EOnboardingState::ShotgunCampaign);
    ASSERT_EQ(createdGames.size(), 1u);
    EXPECT_EQ(createdGames[0].GeneralQuestId(), "camp005");
    ASSERT_TRUE(Pump([&] { return StoredState() == 6; }, 50));
}

// Pins the three tables that must agree on the step numbers: scene set-ups, post-initialisations
// and overlay halves. Steps 0 and 1 have no post-initialisation, while 2 and 3 have one wherever
// they are set up. The functions are static and read nothing but the state, so no fixture is
// needed.
TEST(HubOnboardingTables, StatesChooseTheSceneSetUpsAndPostInitialisations) {
    struct Row {
        EOnboardingState state;
        std::vector<int> setup, postInit;
        std::vector<std::string> overlays;
    };
    using E = EOnboardingState;
    const std::vector<Row> rows = {
        {E::BasicTutorial, {}, {}, {}},
        {E::FindWarror, {0}, {}, {"000"}},
        {E::HammerCampaign, {}, {}, {}},
        {E::UpgradeGear, {1}, {}, {"001"}},
        {E::ShotgunCampaign, {}, {}, {}},
        {E::SetDisplayName, {2, 3}, {2, 3}, {"002", "003"}},
        {E::GetDrawGachaTicket, {2, 3}, {2, 3}, {"002", "003"}},
        {E::DrawGacha, {2, 3}, {2, 3}, {"002", "003"}},
        {E::SelectMission, {3}, {3}, {"003"}},
        {E::Completed, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        EXPECT_EQ(SocialHubTutorialManager::SetupStepsForState(row.state), row.setup);
        EXPECT_EQ(SocialHubTutorialManager::PostInitStepsForState(row.state), row.postInit);
        EXPECT_EQ(SocialHubOnboardingScreens::StepsForState(row.state), row.overlays);
    }
}

// Checks the throw's path as a straight line plus a lob. With p = t / 3, the lift is h = 4 · 1.5 ·
// p · (1 − p), added once to y and twice to z. At t = 0.75 this gives p = 0.25 and h = 1.125, so y
// is 2 − 0.75 + 1.125 = 2.375 and z is 2.25. A time before the throw gives the start.
TEST(HubOnboardingTables, TheBoneFollowsItsLobFromStartToDestination) {
    const loom::Vector3 start{1, 2, 0};
    const loom::Vector3 velocity{2, -1, 0};  // 6 to the right and 3 down over 3 s
    struct Row {
        float t;
        loom::Vector3 expected;
    };
    const std::vector<Row> rows = {
        {-0.5f, start},  // before the throw
        {0.0f, start},
        {0.75f, {2.5f, 1.25f + 1.125f, 2.25f}},  // p = 0.25: h = 1.125
        {1.5f, {4.0f, 0.5f + 1.5f, 3.0f}},       // the peak: 1.5 higher in y, 3 in z
        {3.0f, {7.0f, -1.0f, 0.0f}},             // landed on the straight line's end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        loom::Vector3 at = LobPosition(start, velocity, 1.5f, 3.0f, row.t);
        // Compared with a small tolerance because the path is worked out in floating point.
        EXPECT_NEAR(at.x, row.expected.x, 1e-5);
        EXPECT_NEAR(at.y, row.expected.y, 1e-5);
        EXPECT_NEAR(at.z, row.expected.z, 1e-5);
    }
}

namespace {

// The hub scene around the steps: the dialogue system, a stand-in for the
// hub's character spawner and warrior, and the objects the editor would set.
struct HubScene : HubOnboarding {
    // Adds the scene side to the overlay fixture. The scene steps talk through this dialogue
    // manager, while the overlays keep the base fixture's separate message system; the recorder
    // listens to both, so Sent() gives the newest line from either.
    void SetUp() override {
        HubOnboarding::SetUp();
        Enemies::NpcDialogue::findManager = [this] { return &dialogue; };
        dialogue.messages().AddListener(&quest, "Onboarding000");
        dialogue.messages().AddListener(&quest, "Onboarding001");
        SocialHubOnboardingLinks::despawnHubWarrior = [this] { events.push_back("hub warrior despawned"); };
        SocialHubOnboardingLinks::spawnCharacter = [this](const std::string& name,
                                                          std::shared_ptr<Agents::AgentSpawnData> data) {
            // Notes the behaviour tree along with the name, so one comparison covers who was
            // spawned, with what behaviour, and in what order relative to the despawn.
            events.push_back("spawned " + name + " with " +
                             data->BehaviorSpawnParameters->ExternalBehaviorTreeName);
            spawnedAt = data->SpawnPosition;
            // A bare object is enough for step zero. The shotgun test replaces this link, because
            // it needs a warrior with hands.
            return loom::GameObject::Create("Warrior");
        };
        // Keeps a copy of each reward with its claim callback, which the tests call in place of
        // the popup's button.
        tokens.push_back(hub->GetMessageHub().Subscribe<PopupWeaponRewardEvent>(
            [this](const PopupWeaponRewardEvent& e) { rewards.push_back(e); }));
    }
    // The links capture this fixture or a test's locals, so they are cleared before the base
    // fixture takes the rest down.
    void TearDown() override {
        dialogue.messages().RemoveListener(&quest);
        Enemies::NpcDialogue::findManager = nullptr;
        SocialHubOnboardingLinks::despawnHubWarrior = nullptr;
        SocialHubOnboardingLinks::spawnCharacter = nullptr;
        HubOnboarding::TearDown();
    }
    loom::Transform* Place(const std::string& name, loom::Vector3 at) {
        loom::GameObject* o = loom::GameObject::Create(name);
        o->transform()->SetPosition(at);
        return o->transform();
    }
    // Moves the manual clock and the engine together in steps of 0.05 s, so timed behaviour runs
    // without real waiting. The small margin absorbs rounding in the repeated additions: 0.1 s
    // gives two frames, not three.
    void Frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            engine.manualClock()->Advance(0.05);
            engine.RunFrame();
        }
    }

    loom::dialogue::DialogueManager dialogue;
    std::vector<std::string> events;
    loom::Vector3 spawnedAt;
    std::vector<PopupWeaponRewardEvent> rewards;
};

}  // namespace

// Plays the scene half of step zero: set-up, the walk to the warrior, the throw and the claim. The
// bone travels from (1, 2) to (7, −1) in 3 s, a velocity of (2, −1).
TEST_F(HubScene, TheWarriorThrowsTheBigBoneOnlyForThePlayerAndGivesItOnClaim) {
    LoginUtilities::SetupGuestLoginTutorialAPI();
    SetState(EOnboardingState::FindWarror);
    BaseWeaponSO bigBone;
    bigBone.baseWeaponID = 21001;
    // Inactive while the editor's references are set, as in a loaded scene.
    loom::GameObject* stage = loom::GameObject::Create("Step000");
    stage->SetActive(false);
    auto* step = stage->AddComponent<SocialHubOnboarding000>();
    loom::GameObject* zone = loom::GameObject::Create("Zone");
    step->_zoneTrigger = zone;
    step->_warriorSpawnPoint = Place("SpawnPoint", {4, 5, 0});
    step->_warriorDestination = Place("Destination", {9, 9, 0});
    step->_throwToDestination = Place("Landing", {7, -1, 0});
    step->_warriorPrefab = "Warrior";
    step->_warriorExternalBehaviorTree = "WarriorTree";
    step->_bigBoneWeaponSO = &bigBone;
    loom::GameObject* bone = loom::GameObject::Create("BigBone");
    bone->transform()->SetPosition({1, 2, 0});
    // Gives the bone a child object to carry its look, apart from the object that moves.
    loom::GameObject::Create("display", bone);
    step->_bigBone = bone->AddComponent<Agents::InteractableObject>();
    step->_bigBoneHint = loom::GameObject::Create("Hint");
    auto* manager = loom::GameObject::Create("Tutorial")->AddComponent<SocialHubTutorialManager>();
    manager->_onboardingSteps[0] = step;
    stage->SetActive(true);
    // Activating the step must hide the zone, or a player could trigger the meeting before the
    // warrior has been spawned.
    engine.RunFrame();
    EXPECT_FALSE(zone->activeSelf()) << "the zone waits for the set-up";

    manager->StartCoroutine(manager->InitCoroutine());
    Frames(0.1);
    EXPECT_TRUE(zone->activeSelf());
    // The order matters: the hub's own warrior goes before the step's one comes, so there are not
    // two at once.
    EXPECT_EQ(events,
              (std::vector<std::string>{"hub warrior despawned", "spawned Warrior with WarriorTree"}));
    // The spawn point lies at z 0 and the warrior appears at z 2, with x and y unchanged.
    EXPECT_EQ(spawnedAt, (loom::Vector3{4, 5, 2}));
    EXPECT_FALSE(step->_bigBoneHint->activeSelf());

    // Two near misses: the right zone entered by the wrong sender, and the right sender in another
    // zone. Each differs in one part, so both conditions are tested on their own.
    for (auto [parameter, sender] : {std::pair{"FoundWarrior", "Cat"}, std::pair{"Elsewhere", "Player"}})
        dialogue.messages().Send(loom::dialogue::MessageSender(sender), "EnterZone", parameter);
    Frames(2);
    EXPECT_FALSE(step->isThrown()) << "only the player reaching the warrior starts the throw";
    EXPECT_EQ(bone->transform()->position(), (loom::Vector3{1, 2, 0}));

    dialogue.messages().Send(loom::dialogue::MessageSender("Player"), "EnterZone", "FoundWarrior");
    // The zone goes off as soon as it is reached, so entering it again cannot start a second
    // throw.
    EXPECT_FALSE(zone->activeSelf());
    // The bone leaves one second after the meeting. The next 1.5 s are half of its 3 s flight.
    Frames(1.0);
    Frames(1.5);
    ASSERT_TRUE(step->isThrown());
    // Halfway: the straight line (1 + 2·1.5, 2 − 1·1.5) lifted by the lob's peak.
    const loom::Vector3 half = bone->transform()->position();
    // A frame lasts 0.05 s and moves the bone 0.1 in x, so the tolerance of 0.11 lets the throw
    // begin one frame early or late.
    EXPECT_NEAR(half.x, 4.0f, 0.11f);
    EXPECT_NEAR(half.y, 0.5f + 1.5f, 0.11f);
    EXPECT_NEAR(half.z, 3.0f, 0.11f);
    EXPECT_TRUE(quest.lines.empty());
    // Covers the remaining 1.5 s with some to spare. The landing is compared exactly, because the
    // bone has to rest on the destination itself and not near it.
    Frames(2);
    EXPECT_EQ(bone->transform()->position(), (loom::Vector3{7, -1, 0}));
    EXPECT_TRUE(step->_bigBoneHint->activeSelf());
    // The quest hears of the bone only after it has landed; during the flight the log was still
    // empty.
    EXPECT_EQ(Sent(), "Onboarding000 ReadyToInteractBone");

    step->_bigBone->Network_OnInteract(nullptr, {});
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].BaseWeaponSO, &bigBone);
    ASSERT_FALSE(inputs.empty());
    EXPECT_FALSE(inputs.back()) << "input is blocked while the reward shows";
    // Claiming is what grants the weapon: the gear appears under "G_" plus the weapon's id, the
    // quest is told, and the bone leaves the scene.
    rewards[0].ClaimRewardButtonOnClick();
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Gears().count("G_21001"), 1u);
    EXPECT_EQ(Sent(), "Onboarding000 PickedUpBone");
    EXPECT_FALSE(bone->activeSelf());
}

// In this state no step is set up, and the manager itself shows the way to the control panel with
// an arrow and a particle effect.
TEST_F(HubScene, TheHammerCampaignHintsGoAtTheFirstMapSelectionAndLaterOnesDoNothing) {
    SetState(EOnboardingState::HammerCampaign);
    // The arrow is created from a template by its name, so the name must be registered before the
    // manager starts. An empty builder will do, as just its presence and place are checked.
    loom::TemplateRegistry::Instance().Register("ArrowHint", [](loom::GameObject&) {});
    auto* manager = loom::GameObject::Create("Tutorial")->AddComponent<SocialHubTutorialManager>();
    manager->_arrowHintVFX = "ArrowHint";
    manager->_controlPanel = Place("ControlPanel", {10, 3, 0});
    manager->_controlPanelArrowHintPosition = Place("ArrowPlace", {10, 4, 0});
    auto* hint = loom::GameObject::Create("Hint")->AddComponent<loom::render::ParticleSystem>();
    manager->_hintVFX = hint;
    manager->StartCoroutine(manager->InitCoroutine());
    engine.RunFrame();
    ASSERT_NE(manager->arrowHint(), nullptr);
    // The arrow takes x and y from the arrow's own marker, not from the panel one unit below it,
    // and its z is 2 although the marker is at 0.
    EXPECT_EQ(manager->arrowHint()->transform()->position(), (loom::Vector3{10, 4, 2}));
    EXPECT_TRUE(hint->isPlaying());

    hub->Publish(AddedViewEvent{EViewLogicID::EquipWeaponPanel, {}});
    EXPECT_NE(manager->arrowHint(), nullptr) << "another screen leaves the hints";
    // The second opening finds the hints already gone and must cope with that. The frame lets the
    // removal take effect before the checks.
    for (int opening = 0; opening < 2; ++opening) {
        hub->Publish(AddedViewEvent{EViewLogicID::MapSelection, {}});
        engine.RunFrame();
        EXPECT_EQ(manager->arrowHint(), nullptr);
        EXPECT_FALSE(hint->isPlaying());
    }
    // The registry is shared by the whole process, so a template left behind would reach later
    // tests.
    loom::TemplateRegistry::Instance().Remove("ArrowHint");
}

// Plays the scene half of step one: the quest's message puts a shotgun at each hand the warrior
// shows, the step keeps the last one as the thing to take, and claiming it grants the musket.
TEST_F(HubScene, TheWarriorsWeaponBecomesTheShotgunTheLastOfWhichIsTakenAsTheMusket) {
    LoginUtilities::SetupGuestLoginTutorialAPI();
    SetState(EOnboardingState::UpgradeGear);
    BaseWeaponSO musket;
    musket.baseWeaponID = 11036;
    // The template brings the interactable component, which the test later fetches from the kept
    // shotgun to take it.
    loom::TemplateRegistry::Instance().Register(
        "Shotgun", [](loom::GameObject& root) { root.AddComponent<Agents::InteractableObject>(); });
    // The warrior shows its weapon at two hands; a third display is hidden.
    std::vector<loom::Transform*> hands;
    SocialHubOnboardingLinks::spawnCharacter = [&](const std::string&,
                                                   std::shared_ptr<Agents::AgentSpawnData>) {
        loom::GameObject* warrior = loom::GameObject::Create("Warrior");
        auto* display = warrior->AddComponent<Weapons::Display::AgentWeaponDisplay>();
        for (int i = 0; i < 3; ++i) {
            // Each hand gets an arm of its own, because a shotgun is placed under the hand's
            // parent. Counting an arm's children then tells whether one was put there: hand and
            // shotgun make two, the hand alone one.
            loom::GameObject* arm = loom::GameObject::Create("Arm" + std::to_string(i), warrior);
            loom::GameObject* hand = loom::GameObject::Create("Hand", arm);
            hand->transform()->SetPosition({float(i), 1, 0});
            hand->SetActive(i != 2);
            display->_activeWeaponDisplayParents[static_cast<size_t>(i)] = hand->transform();
            hands.push_back(hand->transform());
        }
        return warrior;
    };
    int cinemaExits = 0;
    // Takes the place of the cinema mode and answers at once. The step goes on through this
    // callback, so a handler that only counted would leave it waiting.
    tokens.push_back(hub->GetMessageHub().Subscribe<ExitCinemaModeEvent>([&](ExitCinemaModeEvent& e) {
        ++cinemaExits;
        e.OnExitedCinemaMode();
    }));
    loom::GameObject* stage = loom::GameObject::Create("Step001");
    // The component's references are filled in while its object is inactive, so it does not wake
    // up with them missing.
    stage->SetActive(false);
    auto* step = stage->AddComponent<SocialHubOnboarding001>();
    step->_musketWeaponSO = &musket;
    step->_shotgunPrefab = "Shotgun";
    step->_warriorSpawnPoint = Place("SpawnPoint", {4, 5, 0});
    auto* manager = loom::GameObject::Create("Tutorial")->AddComponent<SocialHubTutorialManager>();
    manager->_onboardingSteps[1] = step;
    stage->SetActive(true);
    manager->StartCoroutine(manager->InitCoroutine());
    Frames(0.1);
    ASSERT_NE(step->warrior(), nullptr);
    // Setting up the step spawns the warrior but no shotgun; that waits for the quest's message.
    EXPECT_EQ(step->shotgun(), nullptr);

    // Two messages from different senders: the player reaches the warrior, then the quest declares
    // the shotgun ready. Both are handled within the call, so the checks follow without running a
    // frame.
    dialogue.messages().Send(loom::dialogue::MessageSender("Player"), "EnterZone", "FoundWarrior");
    dialogue.messages().Send(loom::dialogue::MessageSender("Quest"), "Onboarding001",
                             "ReadyToInteractShotgun");
    ASSERT_NE(step->shotgun(), nullptr);
    // Hand 2 is hidden, so hand 1 is the last one shown and its shotgun is the one kept.
    EXPECT_EQ(step->shotgun()->transform()->parent(), hands[1]->parent())
        << "the last shown hand's is the one kept";
    EXPECT_EQ(hands[0]->parent()->gameObject()->children().size(), 2u)
        << "a shotgun lies at the first hand too";
    EXPECT_EQ(hands[2]->parent()->gameObject()->children().size(), 1u) << "none at the hidden one";
    EXPECT_EQ(cinemaExits, 1);
    EXPECT_EQ(Sent(), "Onboarding001 InteractShotgun");
    auto* take = step->shotgun()->GetComponent<Agents::InteractableObject>();
    EXPECT_TRUE(take->Network_IsInteractable());

    take->Network_OnInteract(nullptr, {});
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].BaseWeaponSO, &musket);
    // The claim stores the musket as "G_11036", reports to the quest and clears the step's
    // shotgun, so the pointer taken from it above must not be used after this.
    rewards[0].ClaimRewardButtonOnClick();
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Gears().count("G_11036"), 1u);
    EXPECT_EQ(Sent(), "Onboarding001 PickedUpShotgun");
    EXPECT_EQ(step->shotgun(), nullptr);
    loom::TemplateRegistry::Instance().Remove("Shotgun");
}
