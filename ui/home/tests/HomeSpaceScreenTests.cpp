// The home-space screen on a phone, over the shipped "HomeSpace" package and
// a loopback backend, driven through the UI as a player would.

#include "backend/tests/FacadeTestSupport.h"
#include "core/boot/GameInit.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/HomeSideMenu.h"
#include "generated/ui/HomeSpace.h"
#include "net/SessionMatchmakingService.h"
#include "net/context/GameContext.h"
#include "platform/localization/LocalizationSettings.h"
#include "ui/home/HomeMenuPanel.h"
#include "ui/home/HomeQuestTracker.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/hud/QuestTracker.h"

using namespace Quillmoor;

namespace {

// Every path under the top bar is built on this prefix; it names the phone layout, so it holds
// only while isMobile answers true.
constexpr const char* kTopBar = "HomeSpaceView_Mobile/TopBar";

// SetUp starts localization, the UI service, the toggles and the packages and stores a finished
// player's profile; a test may replace that profile, then calls OpenScreen and clicks or publishes
// events. The hub subscriptions record what the screen asks for, so a test can check a popup or a
// view change without that view being built. Much of the state is static and outlives a test,
// which is why TearDown puts it back piece by piece.
struct HomeSpaceScreen : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        // Waited for here because the tests compare popup texts with localized strings, which must
        // be loaded before the first lookup.
        Await(settings.InitializationOperation());
        GameInit::links().isMobile = [] { return true; };
        RegisterHomeSpaceScreen();
        UIService::SetUserRuntimeData(UserRuntimeData::Instance);
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        PackageManager::LateInitCommonFairyPackages();
        APIs::GameConfig::APIGameConfig = APIGameConfigResponse{};
        // This is the figure after the slash in the energy text: energy 7 shows as "7/20".
        APIs::GameConfig::APIGameConfig->maxEnergy = 20;
        SetProfile(EOnboardingState::Completed, "1-3");
        auto& h = hub->GetMessageHub();
        // The handlers capture this, so their tokens are kept and given back in TearDown, before
        // the fixture's vectors are destroyed.
        tokens.push_back(
            h.Subscribe<CreatePopupEvent>([this](const CreatePopupEvent& e) { popups.push_back(e.Id); }));
        tokens.push_back(
            h.Subscribe<CreateViewEvent>([this](const CreateViewEvent& e) { changes.push_back(e); }));
        tokens.push_back(h.Subscribe<MenuShopButtonEvent>([this] { ++shopClicks; }));
    }
    void TearDown() override {
        // Unsubscribing comes first, so that closing the views below no longer reaches the
        // recording handlers. The base TearDown comes last because these steps still use the hub.
        hub->GetMessageHub().Unsubscribe(tokens);
        hub->Publish(RemoveAllViewsEvent{false});
        GameInit::links().isMobile = nullptr;
        Maps::Models::GameContext::JustEnded() = {};
        APIs::GameConfig::APIGameConfig = std::nullopt;
        UIToggleMediator::ResetAll();
        UIService::SetUserRuntimeData(nullptr);
        FacadeTest::TearDown();
    }
    // Stores a whole new profile, so nothing a test changed on the old one carries over. The
    // screen adds the two gamma parts: 120 free and 30 paid show as 150. The display name holds
    // markup on purpose. To affect what happens on opening, call this before OpenScreen.
    void SetProfile(EOnboardingState state, std::string missionId, bool claimedFirstDraw = false) {
        APIProfile profile;
        profile.address = "0xA11CE";
        profile.display_name = std::string("[b]Alice[/b]");
        profile.nGammaFree = 120;
        profile.nGammaPaid = 30;
        profile.nPhoton = 450;
        profile.energy = 7;
        profile.missionId = std::move(missionId);
        profile.skipTutorial = TutorialSave{true, state};
        profile.details.emplace();
        profile.details->claimedFirstDraw = claimedFirstDraw;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    APIProfile& Profile() { return *UserRuntimeData::Instance->playerProfile.Profile(); }
    // The view is built while the frame runs, so the instance is read only after it. A test that
    // closes and reopens the screen must come through here again, because the old pointer belongs
    // to the removed screen.
    void OpenScreen(ViewInfo info = {}) {
        ViewHelper::ChangeView(EViewLogicID::HomeSpace, std::move(info));
        engine.RunFrame();
        screen = HomeSpaceViewLogic::Instance();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->phoneView(), nullptr) << driver.Dump();
    }
    // Counts entries instead of testing for presence, so a view opened twice gives 2 and fails a
    // comparison with 1.
    size_t Opened(EViewLogicID id) const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return static_cast<size_t>(std::count(open.begin(), open.end(), id));
    }
    std::string Text(const std::string& path) { return driver.Text(std::string(kTopBar) + "/" + path); }

    HomeSpaceViewLogic* screen = nullptr;
    TokenList tokens;
    // Ids in the order the popups were asked for. The list grows over the whole test, so a test
    // with two phases clears it between them.
    std::vector<EViewLogicID> popups;
    // Whole events are copied, so the ViewInfo values can still be read after the publish has
    // returned.
    std::vector<CreateViewEvent> changes;
    int shopClicks = 0;
};

}  // namespace

TEST_F(HomeSpaceScreen, TheTopBarShowsTheBalancesAndThePlainNameAndFollowsCurrencyChanges) {
    OpenScreen();
    EXPECT_EQ(Text("GammaBalance/balance"), "150");
    EXPECT_EQ(Text("PhotonBalance/balance"), "450");
    EXPECT_EQ(Text("EnergyBalance/balance"), "7/20");
    EXPECT_EQ(Text("PlayerName"), "[b]Alice[/b]") << "a name is text, never markup";
    EXPECT_EQ(Text("PlayerLevel"), "1");
    EXPECT_TRUE(driver.IsShown(std::string(kTopBar) + "/WeaponButton")) << "mission 1-3 is past the first";

    // No event is published by the test here: the change through the profile's own method must
    // reach the text by itself, 120 + 10 free and 30 paid giving 160. The photon field below is
    // written directly and therefore needs UpdateCurrencyEvent.
    Profile().ChangeFreeGamma(10);
    EXPECT_EQ(Text("GammaBalance/balance"), "160");
    Profile().nPhoton.reset();
    hub->Publish(UpdateCurrencyEvent{});
    EXPECT_EQ(Text("PhotonBalance/balance"), "") << "no soft currency is an empty text, not 0";
    Profile().SetEnergy(8);
    hub->Publish(UpdateEnergyEvent{});
    EXPECT_EQ(Text("EnergyBalance/balance"), "8/20");
}

TEST_F(HomeSpaceScreen, TheScreenRegistersItsSeventeenTogglesAndTheShopButtonOpensTheShopByItsToggle) {
    OpenScreen();
    for (EUIToggle t :
         {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode,
          EUIToggle::Arsenal, EUIToggle::FriendList, EUIToggle::SearchFriendPanel, EUIToggle::GachaStation,
          EUIToggle::Shop, EUIToggle::MapSelection, EUIToggle::SableBean, EUIToggle::News,
          EUIToggle::Achievement, EUIToggle::MailBox, EUIToggle::Leaderboard, EUIToggle::EnquiryForm,
          EUIToggle::RedeemCode})
        EXPECT_TRUE(UIToggleMediator::IsRegistered(t)) << ToString(t);
    // Two toggles that the screen must leave alone, which shows that IsRegistered does not simply
    // answer true for everything.
    EXPECT_FALSE(UIToggleMediator::IsRegistered(EUIToggle::MiniMap));
    EXPECT_FALSE(UIToggleMediator::IsRegistered(EUIToggle::Tutorial));

    ASSERT_TRUE(driver.Click(std::string(kTopBar) + "/ShopButton"));
    // The click event and the toggle are checked before a frame runs, as both happen within the
    // click; the shop view itself needs the next frame.
    EXPECT_EQ(shopClicks, 1);
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::Shop));
    engine.RunFrame();
    EXPECT_EQ(Opened(EViewLogicID::Shop), 1u) << "the side menu opens the shop on its toggle";
    UIToggleMediator::ToggleOff(EUIToggle::Shop);
    engine.RunFrame();
    // Zero or one passes: whether the shop has closed is not the point, only that ToggleOff does
    // not open another.
    EXPECT_LE(Opened(EViewLogicID::Shop), 1u) << "switching the toggle off asks for no second shop";
}

TEST_F(HomeSpaceScreen, TheSideMenuKeepsKnownButtonsAndGreysGachaAndShopWhileMatchmakingRuns) {
    OpenScreen();
    auto* menu = dynamic_cast<HomeSideMenu::UI_HomeMenuPanel*>(screen->phoneView()->m_HomeMenuPanel);
    ASSERT_NE(menu, nullptr);
    auto names = [](loom::ui::UIList* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->numChildren(); ++i) out.push_back(list->GetChildAt(i)->name());
        return out;
    };
    // The comparison covers order as well as content, so a reordered list fails too.
    EXPECT_EQ(names(menu->m_HomeGameMenuButtonList),
              (std::vector<std::string>{"EnquiryForm", "RedeemButton"}))
        << "an unknown name is removed";
    EXPECT_FALSE(menu->m_GameGroupText->visible());
    ASSERT_TRUE(driver.Click(std::string(kTopBar) + "/HomeMenuButton"));
    EXPECT_TRUE(menu->visible());

    auto& matchmaking = Networking::SessionMatchmakingService::Local_OnStateChangedEvent();
    // Counted while the screen is open, so the number includes its own handler; after closing it
    // must be exactly one lower.
    const size_t listeners = matchmaking.Count();
    // Raising the event directly puts the menu into the searching state without any real
    // matchmaking.
    matchmaking.Raise(Networking::EMatchmakingState::SearchingForOpenRoom);
    for (int i = 0; i < menu->m_HomeMenuButtonList->numChildren(); ++i) {
        auto* button = menu->m_HomeMenuButtonList->GetChildAt(i);
        const bool locked = button->name() == "GachaButton" || button->name() == "ShopButton";
        EXPECT_EQ(button->grayed(), locked) << button->name();
        EXPECT_EQ(button->touchable(), !locked) << button->name();
    }
    matchmaking.Raise(Networking::EMatchmakingState::Idle);
    for (int i = 0; i < menu->m_HomeMenuButtonList->numChildren(); ++i)
        EXPECT_FALSE(menu->m_HomeMenuButtonList->GetChildAt(i)->grayed());

    // The event object is reached through a static accessor and outlives the screen, so a handler
    // left behind would be called on a removed menu.
    hub->Publish(RemoveAllViewsEvent{false});
    engine.RunFrame();
    EXPECT_EQ(matchmaking.Count(), listeners - 1) << "the handler goes with the screen";
}

TEST_F(HomeSpaceScreen, OwedPopupsShowAtTheNextOpeningTheLostSessionFirst) {
    // One round: the disconnect reason, whether a failed channel switch is owed as well, and the
    // popup texts expected in order.
    struct Case {
        int32_t reason;
        bool channel;
        std::vector<std::string> contents;
    };
    Settings::NetworkSettings::CurrentRegion = std::string("asia");
    std::vector<std::string> contents;
    // The handler writes to a local vector by reference, so its token is kept apart from the
    // fixture's and released before the test returns.
    auto token = hub->GetMessageHub().Subscribe<GenericPopupStartLogEvent>(
        [&](const GenericPopupStartLogEvent& e) { contents.push_back(e.Content); });
    const std::string hostLeft = Localization::LocalizationData::GetLocaleString("PopupText", "HostLeft");
    const std::string full = Localization::LocalizationData::GetLocaleString("PopupText", "IsFull");
    // Reason 4 gives the host-left text alone. Reason 1 gives the connection text, followed by the
    // channel popup, built from the region, the channel number and the localized text: "asia", 3,
    // then IsFull.
    for (const Case& c :
         {Case{4, false, {hostLeft}},
          Case{1,
               true,
               {"Network Connection Error. Please check your Internet connection", "asia 3 " + full}}}) {
        contents.clear();
        // Both events are published while no screen is open, so they have to be remembered until
        // OpenScreen.
        hub->Publish(MessageHubEvents::ShowGameSceneDisconnectedPopupInHomeSpace{c.reason});
        if (c.channel) hub->Publish(MessageHubEvents::FailedToSwitchSocialHubChannelEvent{3});
        OpenScreen();
        // A popup must be closed before the next can show, so each frame closes whatever is open.
        // Six rounds are more than the two popups need, and an unexpected third would show up in
        // contents.
        for (int i = 0; i < 6; ++i) {
            engine.RunFrame();
            if (PopupOpen()) ClosePopup();
        }
        EXPECT_EQ(contents, c.contents) << c.reason;
        hub->Publish(RemoveAllViewsEvent{false});
        engine.RunFrame();
    }
    hub->GetMessageHub().Unsubscribe(token);
}

TEST_F(HomeSpaceScreen,
       AClaimedFirstDrawMovesTheOnboardingToMissionSelectionAndAWinOpensItOnlyWithNothingQueued) {
    // Set before opening, since the screen acts on the win as it opens.
    Maps::Models::GameContext::JustEnded().HasJustWinMission = true;
    SetProfile(EOnboardingState::SetDisplayName, "", true);
    OpenScreen();
    EXPECT_EQ(Profile().skipTutorial->OnboardingState, EOnboardingState::SelectMission);
    // The new onboarding state is also sent to the backend, which takes a few rounds, so the
    // request is waited for.
    ASSERT_TRUE(Pump([&] { return !RequestsTo("POST", "/profile/updateSkipTutorial").empty(); }));
    EXPECT_EQ(std::count(popups.begin(), popups.end(), EViewLogicID::MissionSelection), 0)
        << "the first-name panel was queued before the top bar";
    EXPECT_FALSE(driver.IsShown(std::string(kTopBar) + "/WeaponButton")) << "no mission completed yet";
    hub->Publish(RemoveAllViewsEvent{false});
    engine.RunFrame();

    // The win flag is not set again, so it must have survived the first opening; with onboarding
    // completed nothing is queued ahead, and mission selection opens once.
    SetProfile(EOnboardingState::Completed, "2-1");
    popups.clear();
    OpenScreen();
    EXPECT_EQ(std::count(popups.begin(), popups.end(), EViewLogicID::MissionSelection), 1);
}

TEST_F(HomeSpaceScreen, TheControlPanelSocialHubAndLogoutLeadToTheirScreens) {
    OpenScreen(ViewInfo{{"Source", std::string("HomeScene")}});
    // Two requests in a row, with either flag value, must lead to a single map selection once the
    // flash is over.
    hub->Publish(OpenControlPanelEvent{false});
    hub->Publish(OpenControlPanelEvent{true});
    EXPECT_EQ(std::count(popups.begin(), popups.end(), EViewLogicID::MapSelection), 0)
        << "the logo flash plays first";
    ASSERT_TRUE(
        Pump([&] { return std::count(popups.begin(), popups.end(), EViewLogicID::MapSelection) == 1; }));

    // Cleared so that only the changes caused by the next event are counted. They are recorded
    // during the publish, so no frame is needed before checking them.
    changes.clear();
    hub->Publish(ConnectSocialHubEvent{});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Id, EViewLogicID::Loading);
    // any_cast needs the exact stored type: a value put in as a string literal would throw here
    // instead of comparing.
    EXPECT_EQ(std::any_cast<std::string>(changes[0].ViewInfo.at("SceneName")), "SocialHub");
    EXPECT_EQ(std::any_cast<std::string>(changes[0].ViewInfo.at("LoadingScene")), "SocialHub");
    engine.RunFrame();
    EXPECT_EQ(HomeSpaceViewLogic::Instance(), nullptr);

    OpenScreen();
    changes.clear();
    hub->Publish(LogoutEvent{});
    // Order matters: the loading view is asked for first, then the login view, which carries the
    // logout mark.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Id, EViewLogicID::Loading);
    EXPECT_EQ(changes[1].Id, EViewLogicID::Login);
    EXPECT_TRUE(std::any_cast<bool>(changes[1].ViewInfo.at("IsLogout")));
}

TEST_F(HomeSpaceScreen, TheHomeScreenHostsTheQuestTrackerWhileItIsOpen) {
    // Installed before opening, so that the slot is filled when the screen is built.
    InstallHomeQuestTracker();
    int requests = 0;
    tokens.push_back(
        hub->GetMessageHub().Subscribe<QuestHUD::RequestUpdateContentEvent>([&] { ++requests; }));
    OpenScreen();
    // Opening alone makes the tracker ask for its content, and it asks just once.
    EXPECT_EQ(requests, 1);
    auto tracker = UI_QuestHUD::Of(screen->phoneView()->GetChild("QuestHUD"));
    ASSERT_NE(tracker, nullptr);
    QuestHUD::UpdateContentEvent content;
    content.coreQuestContent = {{"q1", "Visit the workshop", {{"s1", "Walk over", false, ""}}}};
    hub->Publish(content);
    ASSERT_EQ(tracker->m_TaskList->numChildren(), 1);
    EXPECT_EQ(UI_QuestHUD_Task::Of(tracker->m_TaskList->GetChildAt(0))->m_Heading->text(),
              "Visit the workshop");

    hub->Publish(RemoveAllViewsEvent{false});
    engine.RunFrame();
    // Still subscribed, this would write to the removed rows.
    hub->Publish(content);
    // The slot is static, so it is emptied again; otherwise later tests would open the screen with
    // this tracker in it.
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::QuestHUD, nullptr);
}
