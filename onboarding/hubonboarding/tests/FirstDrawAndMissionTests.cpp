// The hub's last two onboarding steps as a new player meets them: the scene
// halves run by the tutorial manager, the overlay halves over the shipped
// home-space, gacha-station, mission-selection and cat-panel layouts, the
// steps' quests played by the test through the dialogue messages, and the
// tutorial saves as the backend receives them.

#include <gtest/gtest.h>

#include "core/data/ItemDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/PackageManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "onboarding/hubonboarding/FirstDrawAndMissionOverlays.h"
#include "onboarding/hubonboarding/SocialHubOnboarding002.h"
#include "onboarding/hubonboarding/SocialHubOnboarding003.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "onboarding/hubonboarding/SocialHubTutorialManager.h"
#include "onboarding/tests/OnboardingTestSupport.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

using namespace Quillmoor;

namespace {

using loom::ui::UIComponent;

// Flattens a message into one string, so a test can compare a whole exchange with plain text.
// Message "Onboarding003" with parameter "TutorialPage" and value "SelectMission" becomes
// "Onboarding003 TutorialPage SelectMission". Values after the front one are dropped.
struct QuestLog : loom::dialogue::IMessageHandler {
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        std::string line = args.message + " " + args.parameter;
        // front() on an empty list is undefined, so a message without values keeps its two words,
        // as in "Onboarding002 ReadyToClickGachaStation".
        if (!args.values.empty()) line += " " + loom::dialogue::AsString(args.values.front());
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// Holds what a started hub needs: a dialogue manager, the two scene steps, the views on stage, and
// logs of what the steps send out. StartHub builds the scene for a given state; the test then acts
// as the player through Click and as the quest through Quest.
struct FirstDrawAndMission : Quillmoor::testing::OnboardingTest {
    void SetUp() override {
        OnboardingTest::SetUp();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        // The localization must have finished loading before a test runs, because the ticket
        // popup's title is compared with a looked-up string.
        Await(settings.InitializationOperation());
        PackageManager::LateInitCommonFairyPackages();
        for (const char* package : {"HomeSpace", "GachaStation", "MissionSelection", "EquipWeaponPanel"})
            PackageManager::AddPackage(package);
        SocialHubOnboardingScreens::Install();
        APIs::API::AccessToken = "token-of-player-1";
        // Both links lead to the same message system: scene steps reach it through the dialogue
        // manager, overlays through the link below. That is how one half hears what the other
        // sends, and how the log sees both. They capture this fixture, so TearDown has to clear
        // them.
        Enemies::NpcDialogue::findManager = [this] { return &dialogue; };
        OnboardingOverlayLinks::messageSystem = [this] { return &dialogue.messages(); };
        for (const char* step : {"Onboarding002", "Onboarding003"})
            dialogue.messages().AddListener(&quest, step);
        auto& h = hub->GetMessageHub();
        tokens.push_back(h.Subscribe<AllowPlayerInputEvent>([this](const AllowPlayerInputEvent& e) {
            // Input events from other sources are left out, so the tests can compare the exact
            // sequence of blocks and releases.
            if (e.Source == EBlockLocalInputSource::Tutorial) inputs.push_back(e.CanInput);
        }));
        // The whole event is copied, its claim callback included, so a test can press the claim
        // button later at a moment of its choosing.
        tokens.push_back(h.Subscribe<HomeSpaceStartPopupItemRewardEvent>(
            [this](const HomeSpaceStartPopupItemRewardEvent& e) { ticketPopups.push_back(e); }));
        tokens.push_back(h.Subscribe<TutorialMissionButtonEvent>([this] { ++missionButtonEvents; }));
    }
    void TearDown() override {
        // The overlays are told to leave the home view while its widgets still exist; disposing
        // comes after. A test that has already closed its home leaves the pointer null and skips
        // this.
        if (auto* hooks = OnboardingScreenHooks::Instance(); hooks && home) hooks->ExitHomeSpaceView();
        for (auto* view : {&home, &station, &missionSelection, &equipPanel})
            if (*view) (*view)->Dispose();
        // The log is declared after the dialogue manager and so is destroyed before it; removing
        // the listener here keeps the message system from holding a pointer to a dead object.
        dialogue.messages().RemoveListener(&quest);
        SocialHubOnboardingScreens::DestroyInstance();
        OnboardingScreenHooks::provider = nullptr;
        OnboardingOverlayLinks::messageSystem = nullptr;
        Enemies::NpcDialogue::findManager = nullptr;
        OnboardingTest::TearDown();
    }

    // Puts the player at a state in the runtime profile alone. Nothing goes to the backend, so
    // SavedStates lists just what the steps themselves saved.
    void SetState(EOnboardingState state) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.display_name = std::string("Alice");
        profile.skipTutorial = TutorialSave{true, state};
        profile.details.emplace();
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // Dereferences the profile and its tutorial save unchecked, so SetState must have run before
    // it.
    EOnboardingState RuntimeState() {
        return UserRuntimeData::Instance->playerProfile.Profile()->skipTutorial->OnboardingState;
    }
    // The states the backend was sent, in order.
    std::vector<int> SavedStates() {
        std::vector<int> out;
        // The request body is JSON whose skipTutorial field is a string holding JSON again, hence
        // the two parses. A save without a state shows as -1 in the comparison.
        for (const std::string& body : tutorialSaves)
            out.push_back(Json::parse(Json::parse(body).at("skipTutorial").get<std::string>())
                              .value("OnboardingState", -1));
        return out;
    }

    // The hub start at `state`: the manager runs the steps' set-ups, the home
    // space opens (its Enter hook), then the post-initialisations.
    void StartHub(EOnboardingState state) {
        // The state goes in before the manager starts, since it decides which steps are set up and
        // which overlay halves are made.
        SetState(state);
        auto* manager = loom::GameObject::Create("Tutorial")->AddComponent<SocialHubTutorialManager>();
        step002 = loom::GameObject::Create("Step002")->AddComponent<SocialHubOnboarding002>();
        step002->_sableFishyBlessedTicket = &ticket;
        step003 = loom::GameObject::Create("Step003")->AddComponent<SocialHubOnboarding003>();
        // The keys are the step numbers that SetupStepsForState returns, such as 2 and 3 for
        // DrawGacha.
        manager->_onboardingSteps[2] = step002;
        manager->_onboardingSteps[3] = step003;
        manager->StartCoroutine(manager->InitCoroutine());
        for (int i = 0; i < 4; ++i) engine.RunFrame();
        home = Open("HomeSpace", "HomeSpaceView_Mobile");
        // The top bar's own handler opens the station within the same click,
        // ahead of the step's listener, as the home space's toggle does.
        if (auto* gacha = home->GetChildByPath("TopBar.Gacha.TouchAreaButton"))
            gacha->onClick.Add(std::function<void()>([this] { OpenStation(); }));
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->EnterHomeSpaceView(nullptr, *home);
        manager->PostInit();
    }
    std::shared_ptr<UIComponent> Open(const char* package, const char* component) {
        auto view =
            std::dynamic_pointer_cast<UIComponent>(loom::ui::UIPackage::CreateObject(package, component));
        // EXPECT is used because ASSERT cannot return from a function with a result. A missing
        // component is reported here, and the caller receives null.
        EXPECT_NE(view, nullptr) << component;
        if (view) loom::ui::UIRoot::inst()->AddChild(view);
        return view;
    }
    // The member is set before the hook runs, because the hook receives the view by reference. A
    // coordinator must already exist.
    void OpenStation() {
        station = Open("GachaStation", "GachaStationView");
        OnboardingScreenHooks::Instance()->EnterGachaStationView(nullptr, *station);
    }
    // The exit hook comes before Dispose, so the overlay lets go of a view that is still whole.
    // The reset then keeps TearDown from disposing it a second time.
    void CloseStation() {
        OnboardingScreenHooks::Instance()->ExitGachaStationView();
        station->Dispose();
        station.reset();
    }
    // Finds an overlay half by its type among those the coordinator holds now. The coordinator
    // keeps ownership, so the pointer is good only while that half is current. The result is null
    // if there is no coordinator or the state has no such half.
    template <class Overlay>
    Overlay* Half() {
        auto* coordinator = SocialHubOnboardingScreens::Instance();
        if (coordinator)
            for (auto& half : coordinator->currentOverlays())
                if (auto* h = dynamic_cast<Overlay*>(half.get())) return h;
        return nullptr;
    }
    // Calls the widget's click event directly, which proves nothing about whether a finger could
    // reach it; Touchable checks that separately. A failed assertion leaves this helper but not
    // the calling test.
    static void Click(const std::shared_ptr<UIComponent>& view, const std::string& path) {
        loom::ui::UIObject* target = view ? view->GetChildByPath(path) : nullptr;
        ASSERT_NE(target, nullptr) << path;
        loom::ui::EventContext context;
        target->onClick.Call(context);
    }
    bool Touchable(const std::string& path) { return home->GetChildByPath(path)->touchable(); }
    // Speaks as the quest and asks a step for a page. The log listens to the same step, so this
    // message lands in it too, and Last() then gives for example "Onboarding002 TutorialPage
    // SelectGacha".
    void Quest(const std::string& step, const std::string& page) {
        dialogue.messages().Send(loom::dialogue::MessageSender("Quest"), step, "TutorialPage", {page});
    }
    // An empty log gives an empty string, so a comparison fails cleanly where back() would be
    // undefined.
    std::string Last() { return quest.lines.empty() ? "" : quest.lines.back(); }

    loom::dialogue::DialogueManager dialogue;
    QuestLog quest;
    ItemDataSO ticket;
    SocialHubOnboarding002* step002 = nullptr;
    SocialHubOnboarding003* step003 = nullptr;
    std::shared_ptr<UIComponent> home, station, missionSelection, equipPanel;
    std::vector<bool> inputs;
    std::vector<HomeSpaceStartPopupItemRewardEvent> ticketPopups;
    int missionButtonEvents = 0;
};

}  // namespace

// Follows one player through three saves: claiming the ticket stores DrawGacha (9), confirming the
// draw stores SelectMission (10), and starting the mission stores Completed (11). Each stage
// relies on the state the one before it left, so the blocks cannot be reordered.
TEST_F(FirstDrawAndMission, FromTheTicketThroughTheFirstDrawToTheFirstMissionWithEachStateSavedInOrder) {
    StartHub(EOnboardingState::GetDrawGachaTicket);
    ASSERT_EQ(ticketPopups.size(), 1u);
    EXPECT_EQ(ticketPopups[0].Title,
              Localization::LocalizationManager::GetLocaleString("UILocalization", "HeadquarterMailTitle")
                  .value_or("?"));
    // Guards the comparison above: if the lookup merely handed back its key, both sides could
    // agree without any translation.
    EXPECT_NE(ticketPopups[0].Title, "HeadquarterMailTitle") << "the localized title";
    EXPECT_EQ(ticketPopups[0].ItemDataSO, &ticket);
    EXPECT_TRUE(quest.lines.empty()) << "the quest waits for the claim";

    // The claim changes the runtime state within the call, while the backend save needs pumping.
    // The wait is for the quest's opening line, and the save must already be there when that line
    // arrives.
    ticketPopups[0].ClaimRewardButtonOnClick();
    EXPECT_EQ(RuntimeState(), EOnboardingState::DrawGacha) << "stored at once";
    ASSERT_TRUE(Pump([&] { return !quest.lines.empty(); }, 100));
    EXPECT_EQ(SavedStates(), (std::vector<int>{9})) << "the dialogue starts after the save";
    EXPECT_EQ(Last(), "Onboarding002 ReadyToClickGachaStation");
    EXPECT_EQ(inputs, (std::vector<bool>{false}));

    auto* first = Half<SocialHubOnboarding002Overlay>();
    auto* mission = Half<SocialHubOnboarding003Overlay>();
    ASSERT_TRUE(first && mission);
    Quest("Onboarding002", "SelectGacha");
    EXPECT_EQ(first->HomePage(), "SelectGacha");
    EXPECT_FALSE(Touchable("TopBar.QuickMatch"));
    EXPECT_FALSE(Touchable("TopBar.Mission"));

    // One click runs two handlers: the fixture's opens the station, then the step's closes its
    // home page and reports. That is why station can be used straight after.
    Click(home, "TopBar.Gacha.TouchAreaButton");
    EXPECT_EQ(first->HomePage(), "None");
    EXPECT_EQ(Last(), "Onboarding002 SelectGacha") << "the station opened by the guided click";
    auto* firstDraw = dynamic_cast<UIComponent*>(station->GetChildByPath("DrawGacha.DrawButton_FirstDraw"));
    ASSERT_NE(firstDraw, nullptr);
    EXPECT_EQ(firstDraw->GetController("currency")->selectedPage(), "ticket");
    Quest("Onboarding002", "SelectFirstDraw");
    EXPECT_EQ(first->GachaPage(), "SelectFirstDraw");
    // With the player inside the station, quick match is released, but the mission button stays
    // locked until its own step begins.
    EXPECT_TRUE(Touchable("TopBar.QuickMatch"));
    EXPECT_FALSE(Touchable("TopBar.Mission"));
    Click(station, "DrawGacha.DrawButton_FirstDraw");
    EXPECT_EQ(first->GachaPage(), "None");

    int startEvents = 0;
    tokens.push_back(hub->GetMessageHub().Subscribe<StartMissionSelectionTutorial>([&] { ++startEvents; }));
    // Confirming the draw result moves the state on at once but holds back the start of the
    // mission step, which would otherwise point at a home screen still covered by the station.
    Click(station, "GachaResultPanel.ConfirmPopup.YesButton");
    EXPECT_EQ(RuntimeState(), EOnboardingState::SelectMission);
    EXPECT_EQ(startEvents, 0) << "the mission step waits for the station to close";
    ASSERT_TRUE(Pump([&] { return tutorialSaves.size() == 2; }, 100));
    CloseStation();
    EXPECT_EQ(startEvents, 1);
    EXPECT_EQ(Last(), "Onboarding003 TutorialPage SelectMission") << "the scene half heard it first";
    EXPECT_EQ(mission->HomePage(), "SelectMission");
    EXPECT_TRUE(mission->HomeOverlayVisible());
    EXPECT_TRUE(Touchable("TopBar.Mission"));
    EXPECT_FALSE(Touchable("TopBar.QuickMatch"));
    // The one block from the start of step 002 is followed by the block of step 003 and then the
    // release from closing the station. The release has to come last, or the player could not
    // press the mission button.
    EXPECT_EQ(inputs, (std::vector<bool>{false, false, true}))
        << "003 blocks, then the station's close allows";

    Click(home, "TopBar.Mission.TouchAreaButton");
    EXPECT_EQ(missionButtonEvents, 1);
    // Nothing in the fixture opens this screen on the mission click, so the test puts it on stage
    // and calls the hook itself.
    missionSelection = Open("MissionSelection", "MissionSelectionView");
    OnboardingScreenHooks::Instance()->EnterMissionSelectionView(*missionSelection);
    EXPECT_EQ(Last(), "Onboarding003 ReadyToClickMissionStartButton");
    Quest("Onboarding003", "MissionStart");
    EXPECT_EQ(mission->MissionSelectionPage(), "MissionStart");
    EXPECT_TRUE(Touchable("TopBar.QuickMatch"));
    Quest("Onboarding003", "SomethingElse");
    EXPECT_EQ(mission->MissionSelectionPage(), "MissionStart") << "another page only logs";

    Click(missionSelection, "StartButton");
    EXPECT_EQ(RuntimeState(), EOnboardingState::Completed);
    // The count goes from one to two: the home screen's mission button raised the event before,
    // and the start button raises it again.
    EXPECT_EQ(missionButtonEvents, 2);
    EXPECT_TRUE(inputs.back()) << "input is free once the onboarding is over";
    OnboardingScreenHooks::Instance()->ExitMissionSelectionView();
    equipPanel = Open("EquipWeaponPanel", "EquipWeaponPanelView");
    // The coordinator and its mission half still work although the state is now Completed, because
    // the coordinator is not dropped when the state changes. The cat panel's page depends on that.
    OnboardingScreenHooks::Instance()->EnterEquipWeaponView(*equipPanel);
    EXPECT_EQ(Last(), "Onboarding003 TutorialPage MyCatPlay");
    EXPECT_EQ(mission->EquipWeaponPanelPage(), "MyCatPlay") << "the step hears its own page";
    // The last save is still under way here, so the test waits for the third body before comparing
    // the list.
    ASSERT_TRUE(Pump([&] { return tutorialSaves.size() == 3; }, 100));
    EXPECT_EQ(SavedStates(), (std::vector<int>{9, 10, 11}));
}

// Starts the hub in three states and checks what happens without any player action: a ticket
// popup, the gacha dialogue, or the mission page. The popup row expects no message and no input
// block, since both wait for the claim.
TEST_F(FirstDrawAndMission, TheHubStartStateDecidesWhatStartsAtOnce) {
    struct Row {
        EOnboardingState state;
        size_t popups;
        std::vector<std::string> sent;
        std::vector<bool> inputs;
    };
    const std::vector<Row> rows = {
        {EOnboardingState::SetDisplayName, 1, {}, {}},
        {EOnboardingState::DrawGacha, 0, {"Onboarding002 ReadyToClickGachaStation"}, {false}},
        {EOnboardingState::SelectMission, 0, {"Onboarding003 TutorialPage SelectMission"}, {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        // A coordinator outlives state changes, so without this the next row would run with the
        // halves of the previous one.
        SocialHubOnboardingScreens::DestroyInstance();
        quest.lines.clear();
        inputs.clear();
        ticketPopups.clear();
        StartHub(row.state);
        EXPECT_EQ(ticketPopups.size(), row.popups);
        EXPECT_EQ(quest.lines, row.sent);
        EXPECT_EQ(inputs, row.inputs);
        EXPECT_TRUE(tutorialSaves.empty()) << "nothing is saved before the player acts";
        // Takes the row's scene down in the order TearDown uses: exit hook, then dispose. The
        // reset matters because TearDown would otherwise treat the last row's home as still open.
        // The steps are destroyed and a frame is run before the next row builds its own.
        OnboardingScreenHooks::Instance()->ExitHomeSpaceView();
        home->Dispose();
        home.reset();
        loom::Object::Destroy(step002->gameObject());
        loom::Object::Destroy(step003->gameObject());
        engine.RunFrame();
    }
}

TEST_F(FirstDrawAndMission, AStationNotOpenedByTheGuidedClickIsLeftAloneAndClosingWithoutYesOnlyAllowsInput) {
    StartHub(EOnboardingState::DrawGacha);
    auto* first = Half<SocialHubOnboarding002Overlay>();
    ASSERT_NE(first, nullptr);
    int startEvents = 0;
    tokens.push_back(hub->GetMessageHub().Subscribe<StartMissionSelectionTutorial>([&] { ++startEvents; }));
    // Starting at DrawGacha has already logged one block, so later checks compare against this
    // count and not against zero.
    const size_t allowed = inputs.size();

    // Opened from the home menu, before the quest points at the gacha button.
    OpenStation();
    Quest("Onboarding002", "SelectFirstDraw");
    // Taken after the quest's own message, which the log also records; anything beyond this count
    // would have come from the step.
    const size_t sent = quest.lines.size();
    // An empty page means no overlay was ever put on this screen. A page that was shown and then
    // closed reads "None".
    EXPECT_EQ(first->GachaPage(), "") << "no overlay in a station the step did not lead to";
    CloseStation();
    EXPECT_EQ(quest.lines.size(), sent) << "nothing sent";
    EXPECT_EQ(inputs.size(), allowed) << "an unguided station changes no input";

    // The same station is now reached through the guided click, so closing it does release the
    // input. Without the yes button the state stays at DrawGacha and the player can draw another
    // time.
    Quest("Onboarding002", "SelectGacha");
    Click(home, "TopBar.Gacha.TouchAreaButton");
    EXPECT_EQ(Last(), "Onboarding002 SelectGacha");
    CloseStation();
    EXPECT_EQ(startEvents, 0) << "without the yes button nothing starts the mission step";
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs.back());
    EXPECT_EQ(RuntimeState(), EOnboardingState::DrawGacha);
}
