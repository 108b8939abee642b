// The pause menu over the mission screen and the home space: the server
// pause and the locked toggles, quitting (at once in a mission, after a
// successful save at home), the graphics arrows, the volumes, the guest's
// bind code and the return-home button by onboarding progress.

#include <gtest/gtest.h>

#include "agents/CharacterEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/GameSettings.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Clipboard.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Screen.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/settings/PauseMenu.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using loom::PlayerPrefs;

namespace {

// Fixture for the pause menu. Its constructor replaces the settings services with lambdas that
// only record what the menu asked for, and its hub subscriptions log pauses and closings of the
// controls help. A test sets its preferences, profile, screen mode and `mobile` first, then calls
// OpenMenu, then drives the view with Press and reads the recorded members. No real save runs, so
// a test that needs a save result publishes it itself.
class PauseMenu : public HudTest {
protected:
    PauseMenu() {
        // Stored preferences would otherwise carry over from one test to the next; the volume test
        // counts on an unset master volume reading as 100.
        PlayerPrefs::DeleteAll();
        auto& localization = loom::localization::LocalizationSettings::Instance();
        localization.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = localization.InitializationOperation();
        // Initialization is asynchronous and needs the engine to turn, so the frames are pumped
        // here until it is done and before a screen asks for a text.
        EXPECT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return init.IsCompleted(); }));
        SettingsServices::Reset();
        auto& s = SettingsServices::Current();
        // Read through `this` at the time of the call, so a test may change `mobile` after
        // construction, as long as it does so before the menu is opened.
        s.isMobile = [this] { return mobile; };
        s.saveGame = [this](const SaveGameParameters& p) { saves.push_back(p.saveTypes); };
        s.backToSocialHub = [this] { ++returnedHome; };
        // These three are taken before the first change to the screen, because the destructor puts
        // the process-wide display back from them.
        shownBefore = loom::Screen::currentResolution();
        offeredBefore = loom::Screen::resolutions();
        modeBefore = loom::Screen::fullScreenMode();
        // The 50 Hz entry is there to be filtered out by the menu; the other three, in this order,
        // are what the resolution arrows step through.
        loom::Screen::SetResolutions({{800, 600, 50}, {1280, 720, 60}, {1920, 1080, 60}, {2560, 1440, 144}});
        loom::Screen::SetResolution(1920, 1080, loom::FullScreenMode::Windowed, 60);
        tokens.push_back(hub->Subscribe<ServerPauseGameEvent>([this](ServerPauseGameEvent& e) {
            // Other sources can pause the server as well, so their events are left out and the
            // list holds just the menu's own requests in order.
            if (e.PauseSource == EPauseSource::GameSettings) pauses.push_back(e.IsPause);
        }));
        tokens.push_back(hub->Subscribe<RemoveControlViewEvent>([this] { ++controlsClosed; }));
    }
    ~PauseMenu() override {
        // The service lambdas and the hub handlers capture this fixture. Both are dealt with in
        // the destructor body, while `pauses` and the other members still exist, since removing
        // the views makes an open menu publish one more pause event.
        SettingsServices::Reset();
        hub->Publish(RemoveAllViewsEvent{});
        if (addedPackage) loom::ui::UIPackage::RemovePackage("GameSettings");
        // The display is process-wide: later screens lay out on the one they expect.
        loom::Screen::SetResolutions(offeredBefore);
        loom::Screen::SetResolution(shownBefore.width, shownBefore.height, modeBefore,
                                    shownBefore.refreshRate);
    }

    // The screens are made when the framework starts, after the test set
    // the profile and the road.
    void Restart() {
        // The old views go while the UI service still runs, and the toggle mediator is set up
        // last. Toggles a test needs are therefore registered after this call, as OpenMenu does.
        // View pointers taken before it must be fetched again.
        hub->Publish(RemoveAllViewsEvent{});
        UIService::Shutdown();
        StartScreens();
        UIToggleMediator::Initialize(hub);
    }
    // The menu alone, as the home space prepares it.
    void OpenMenu(EViewLogicID scene) {
        // Returns void because the ASSERT macros return from the function they stand in. The scene
        // passed here and `mobile` together decide the page: Game gives "Game" on a desktop,
        // HomeSpace on a phone gives "HomeSpace_Mobile".
        Restart();
        UIToggleMediator::Register(EUIToggle::GameSettings);
        // The package may already have been loaded by someone else. The flag makes the destructor
        // remove it just when this fixture added it.
        if (!Loaded("GameSettings")) {
            PackageManager::AddUIPackage("GameSettings");
            addedPackage = true;
        }
        ViewHelper::AddPopup(EViewLogicID::GameSettings, ViewInfo{{"SceneName", scene}});
        // The message tells the two failures apart: no view logic was made, or the logic exists
        // but its layout does not.
        ASSERT_NE(Menu(), nullptr) << driver.Dump() << (Logic() ? "logic" : "no logic");
    }
    GameSettingsViewLogic* Logic() {
        // Gives null both when the view is not there and when the registered logic is of another
        // type; Menu passes that null on.
        return dynamic_cast<GameSettingsViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::GameSettings));
    }
    GameSettings::UI_GameSettingsView* Menu() {
        auto* logic = Logic();
        return logic ? logic->layout() : nullptr;
    }
    loom::ui::UIList* Buttons() {
        // Each page has its own button list, so a button must be looked up in the list of the
        // selected page. Any page not named here falls through to the mobile home list. Menu must
        // not be null.
        auto& m = *Menu();
        if (m.m_Scene->selectedPage() == "Game") return m.m_GameSceneSettingButtons;
        if (m.m_Scene->selectedPage() == "Game_Mobile") return m.m_GameSceneMobileSettingButtons;
        if (m.m_Scene->selectedPage() == "HomeSpace") return m.m_HomeSpaceSettingButtons;
        return m.m_HomeSpaceMobileSettingButtons;
    }
    void Press(const char* name) {
        // The lookup is by child name in the current page's list, so a name that this page lacks
        // fails here with the name in the message.
        auto* b = Buttons()->GetChild<loom::ui::UIButton>(name);
        ASSERT_NE(b, nullptr) << name;
        b->FireClick();
    }
    void SetOnboarding(int state) {
        auto& profile = *UserRuntimeData::Instance->playerProfile.Profile();
        // The profile keeps the step as an enum, while the test thinks in step numbers. Call this
        // before OpenMenu, as the button's state is checked right after opening.
        profile.skipTutorial->OnboardingState = static_cast<EOnboardingState>(state);
    }

    bool addedPackage = false;
    loom::Resolution shownBefore;
    std::vector<loom::Resolution> offeredBefore;
    loom::FullScreenMode modeBefore{};
    // True for a pause and false for a release, in the order they were published.
    std::vector<bool> pauses;
    // One entry for each save request, holding the save types in the order the menu passed them.
    std::vector<std::vector<ESaveType>> saves;
    int returnedHome = 0;
    int controlsClosed = 0;
};

// The toggles that the open menu must block and that must be free again after Resume.
const EUIToggle kLocked[] = {EUIToggle::Arsenal, EUIToggle::Backpack, EUIToggle::MiniMap,
                             EUIToggle::SableBean};

TEST_F(PauseMenu, OverTheMissionScreenItPausesAndLocksOnOpeningAndReleasesOnResume) {
    int resumed = 0;
    // Subscribed once, outside the loop: the hub outlives Restart, and a second subscription would
    // count each click twice.
    tokens.push_back(hub->Subscribe<ResumeButtonEvent>([&] { ++resumed; }));
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        mobile = phone;
        pauses.clear();
        resumed = 0;
        Restart();
        Room({{1, "Mirel", 42}});
        OpenGame();
        // The screens of the round's other subsystems register these.
        UIToggleMediator::Register(EUIToggle::Arsenal);
        UIToggleMediator::Register(EUIToggle::SableBean);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->m_Scene->selectedPage(), phone ? "Game_Mobile" : "Game");
        EXPECT_FALSE(Logic()->GetView().fairyUI->visible()) << "prepared hidden";

        UIToggleMediator::ToggleOn(EUIToggle::GameSettings);
        EXPECT_TRUE(Logic()->GetView().fairyUI->visible());
        // The log may hold other sounds too, so the test looks for the name and not for an exact
        // list.
        const auto posted = loom::audio::AudioEngine::PostedEvents();
        EXPECT_NE(std::find(posted.begin(), posted.end(), "Play_OpenSettings"), posted.end());
        EXPECT_EQ(pauses, std::vector<bool>{true});
        for (auto t : kLocked) EXPECT_FALSE(UIToggleMediator::IsAllowedToToggle(t)) << static_cast<int>(t);

        // Unlike `pauses` and `resumed`, this counter is not reset for each pass, so only its
        // growth across the click is compared.
        const int closedBefore = controlsClosed;
        Press("Resume");
        EXPECT_EQ(resumed, 1);
        EXPECT_FALSE(Logic()->GetView().fairyUI->visible());
        EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
        EXPECT_EQ(controlsClosed, closedBefore + 1) << "the controls help closes too";
        for (auto t : kLocked) EXPECT_TRUE(UIToggleMediator::IsAllowedToToggle(t)) << static_cast<int>(t);

        // Removing the menu always ends the pause.
        hub->Publish(RemoveAllViewsEvent{});
        // The third entry comes from the removal: opening gave true, Resume gave false, and
        // removing the menu publishes false again although the pause is already over, so the list
        // is true, false, false.
        EXPECT_EQ(pauses.back(), false);
        EXPECT_EQ(pauses.size(), 3u);
    }
}

TEST_F(PauseMenu, QuitInAMissionQuitsAtOnceWithoutSaving) {
    mobile = false;
    OpenMenu(EViewLogicID::Game);
    Press("Quit");
    EXPECT_TRUE(Menu()->m_ConfirmPopUp->visible());
    EXPECT_EQ(Menu()->m_ConfirmPopUp->m_Title->text(), "Leave Game");
    EXPECT_FALSE(Menu()->m_ConfirmPopUp->m_Content->text().empty());
    // Pressing Quit only opens the question. The request to the engine may come from the enter
    // button alone.
    EXPECT_FALSE(engine.quitRequested());
    Menu()->m_ConfirmPopUp->m_EnterButton->FireClick();
    EXPECT_TRUE(engine.quitRequested());
    // The recording save hook would have an entry here if the mission path shared the save step of
    // the home path.
    EXPECT_TRUE(saves.empty());
}

TEST_F(PauseMenu, QuitAtHomeWaitsForASuccessfulSave) {
    mobile = false;
    OpenMenu(EViewLogicID::HomeSpace);
    int exits = 0;
    tokens.push_back(hub->Subscribe<ExitButtonEvent>([&] { ++exits; }));
    // Vectors compare in order, so this fixes both which types are saved and their sequence.
    const std::vector<ESaveType> all{ESaveType::Inventory, ESaveType::PlayerState, ESaveType::Buildings};

    Press("Quit");
    Menu()->m_ConfirmPopUp->m_EnterButton->FireClick();
    EXPECT_EQ(exits, 1);
    // One request that holds three types, not three requests. The hook merely records it, so the
    // save stays pending until the test publishes a result.
    EXPECT_EQ(saves, std::vector<std::vector<ESaveType>>{all});
    EXPECT_TRUE(Menu()->m_Loading->visible());
    EXPECT_FALSE(engine.quitRequested()) << "the save is still running";

    // A failed save keeps the player here: the wait and the overlay end.
    hub->Publish(SaveGameResultEvent{false});
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_FALSE(Menu()->m_Loading->visible());
    // Just the label's beginning is compared, which is enough to show that the text is filled in
    // even after a failed save.
    EXPECT_NE(Menu()->m_LastSaveTime->text().find("Last save:"), std::string::npos);

    // A later save of the save button alone does not quit either.
    Press("SaveGame");
    hub->Publish(SaveGameResultEvent{true});
    // The failed attempt must have dropped its wish to quit. If it were still remembered, this
    // successful result would close the game.
    EXPECT_FALSE(engine.quitRequested());

    Press("Quit");
    Menu()->m_ConfirmPopUp->m_EnterButton->FireClick();
    hub->Publish(SaveGameResultEvent{true});
    EXPECT_TRUE(engine.quitRequested());
    // The three requests are the failed quit, the save button and the second quit.
    EXPECT_EQ(saves.size(), 3u);
}

TEST_F(PauseMenu, ReturnHomeIsHiddenUntilTheOnboardingIsPastItsSixthStep) {
    mobile = false;
    // The two values sit on either side of the limit: 6 is still hidden, 7 is the first step that
    // shows the button. The order matters, because the menu left open by the last pass is used
    // below and needs the button shown.
    for (auto [state, shown] : {std::pair{6, false}, std::pair{7, true}}) {
        SCOPED_TRACE(state);
        SetOnboarding(state);
        OpenMenu(EViewLogicID::Game);
        auto* home = Buttons()->GetChild<loom::ui::UIButton>("ReturnHome");
        // The button exists in both states and is hidden rather than removed, so visibility and
        // touch are checked separately.
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->visible(), shown);
        EXPECT_EQ(home->touchable(), shown);
    }
    int hubEvents = 0;
    tokens.push_back(hub->Subscribe<ReturnToHubButtonEvent>([&] { ++hubEvents; }));
    Press("ReturnHome");
    EXPECT_EQ(Menu()->m_ConfirmPopUp->m_Title->text(), "Return to Home Space");
    Menu()->m_ConfirmPopUp->m_EnterButton->FireClick();
    EXPECT_EQ(hubEvents, 1);
    EXPECT_EQ(returnedHome, 1);
    // The popup's enter button holds only the latest action.
    Press("Quit");
    Menu()->m_ConfirmPopUp->m_EnterButton->FireClick();
    // Still 1, because Quit replaced the action of the return button. Had the actions piled up,
    // this click would have gone home again and made it 2.
    EXPECT_EQ(returnedHome, 1);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(PauseMenu, TheGraphicsArrowsWrapAndSkipTheMaximizedWindow) {
    mobile = false;
    // Forward the modes run Fullscreen, Windowed Fullscreen, Windowed and back to Fullscreen. The
    // third case wraps forward from Windowed to Fullscreen, the fourth wraps backward from
    // Fullscreen to Windowed.
    struct Case {
        loom::FullScreenMode current;
        bool next;
        const char* shown;
    } cases[] = {
        {loom::FullScreenMode::FullScreenWindow, true, "Windowed"},
        {loom::FullScreenMode::Windowed, false, "Windowed Fullscreen"},
        {loom::FullScreenMode::Windowed, true, "Fullscreen"},
        {loom::FullScreenMode::ExclusiveFullScreen, false, "Windowed"},
        {loom::FullScreenMode::ExclusiveFullScreen, true, "Windowed Fullscreen"},
    };
    for (const Case& c : cases) {
        // Set before the menu opens, since the panel takes its starting mode and resolution from
        // the screen.
        loom::Screen::SetResolution(1920, 1080, c.current, 60);
        OpenMenu(EViewLogicID::Game);
        Press("Graphics");
        auto* g = Menu()->m_GraphicsSetting;
        EXPECT_TRUE(g->visible());
        EXPECT_EQ(g->m_Resolution->m_content->text(), "1920 x 1080");
        (c.next ? g->m_ScreeMode->m_SwitchToNextButton : g->m_ScreeMode->m_SwitchToPreviousButton)
            ->FireClick();
        EXPECT_EQ(g->m_ScreeMode->m_content->text(), c.shown) << static_cast<int>(c.current) << c.next;
    }
    // The current mode is shown on opening, even the one the arrows skip.
    loom::Screen::SetResolution(1920, 1080, loom::FullScreenMode::MaximizedWindow, 60);
    OpenMenu(EViewLogicID::Game);
    Press("Graphics");
    // Fetched anew, as OpenMenu has torn down the view that the earlier pointers belonged to.
    auto* g = Menu()->m_GraphicsSetting;
    EXPECT_EQ(g->m_ScreeMode->m_content->text(), "Maximized Window");

    // Resolutions of 60 Hz and more, wrapping both ways; apply sets the choice.
    g->m_Resolution->m_SwitchToNextButton->FireClick();
    // The list after the filter is 1280, 1920 and 2560 wide. From 1920 one step gives 2560, the
    // next wraps to 1280, and one step back wraps to 2560 again.
    EXPECT_EQ(g->m_Resolution->m_content->text(), "2560 x 1440");
    g->m_Resolution->m_SwitchToNextButton->FireClick();
    EXPECT_EQ(g->m_Resolution->m_content->text(), "1280 x 720");
    g->m_Resolution->m_SwitchToPreviousButton->FireClick();
    EXPECT_EQ(g->m_Resolution->m_content->text(), "2560 x 1440");
    // One step forward from Maximized Window lands on Windowed, so a mode outside the arrows'
    // cycle still has a place to go on from.
    g->m_ScreeMode->m_SwitchToNextButton->FireClick();
    g->m_ApplyChangesButton->FireClick();
    // One click on apply sets both choices together: the resolution reached by the arrows and the
    // window mode.
    EXPECT_EQ(loom::Screen::width(), 2560);
    EXPECT_EQ(loom::Screen::fullScreenMode(), loom::FullScreenMode::Windowed);

    // A current resolution that is not offered (below 60 Hz) shows the first.
    loom::Screen::SetResolution(800, 600, loom::FullScreenMode::Windowed, 50);
    OpenMenu(EViewLogicID::Game);
    Press("Graphics");
    EXPECT_EQ(Menu()->m_GraphicsSetting->m_Resolution->m_content->text(), "1280 x 720");
}

TEST_F(PauseMenu, VolumesStoreTheirLevelAndReachTheMixerOnlyWhenUnmuted) {
    using loom::audio::AudioEngine;
    // Written before the menu opens, because the sliders and the mixer values checked below are
    // taken from these keys. Levels run from 0 to 100.
    PlayerPrefs::SetFloat("BGMVolume", 40);
    PlayerPrefs::SetInt("Mute_SFXVolume", 1);
    PlayerPrefs::SetFloat("SFXVolume", 70);
    mobile = true;
    OpenMenu(EViewLogicID::HomeSpace);
    EXPECT_EQ(Menu()->m_Scene->selectedPage(), "HomeSpace_Mobile");
    Press("Audio");
    auto* a = Menu()->m_AudioSetting;
    EXPECT_TRUE(a->visible());
    // No master level was stored, so this is the default.
    EXPECT_EQ(a->m_MasterVolume->m_slider->value(), 100.0);
    EXPECT_EQ(a->m_MusicVolume->m_slider->value(), 40.0);
    // The bar takes a fraction: level 40 of 100 fills 0.4 of it.
    EXPECT_FLOAT_EQ(a->m_MusicVolume->m_bar_display->fillAmount, 0.4f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 40.0f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 0.0f) << "a muted channel stays silent";

    a->m_MusicVolume->m_slider->SlideTo(25);
    // This channel is muted, so the move must change the stored level to 55 while the mixer stays
    // at 0. That way the chosen level is there when the channel is heard again.
    a->m_SfxVolume->m_slider->SlideTo(55);
    EXPECT_EQ(PlayerPrefs::GetFloat("BGMVolume", 0), 25.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("SFXVolume", 0), 55.0f);
    EXPECT_FLOAT_EQ(a->m_MusicVolume->m_bar_display->fillAmount, 0.25f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 25.0f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 0.0f);

    // Camera shake and auto-aim store their preferences.
    Menu()->m_CameraShakeToggle->m_ToggleOffButton->FireClick();
    // The fallback is the opposite of the expected value, so a preference that was never written
    // would fail the check.
    EXPECT_EQ(PlayerPrefs::GetInt("CameraShakeToggle", 1), 0);
    Press("Gameplay");
    auto* gameplay = Menu()->m_GameplaySetting;
    gameplay->m_SkillAutoAimToggle->m_ToggleOffButton->FireClick();
    gameplay->m_ApplyChangesButton->FireClick();
    // Here the off button ends as 1, unlike camera shake, which stores 0. The value is read after
    // apply, and the fallback 0 proves that it was written.
    EXPECT_EQ(PlayerPrefs::GetInt("AutoAimSetting", 0), 1);
}

TEST_F(PauseMenu, AGuestSeesTheStartOfTheBindCodeAndCopiesItOnlyOnAClick) {
    const std::string code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    UserRuntimeData::Instance->playerProfile.Profile()->details.emplace();
    UserRuntimeData::Instance->playerProfile.Profile()->details->bindCode = code;
    // Emptied first, so that the check after opening shows that the menu copies nothing on its
    // own.
    loom::Clipboard::SetSystemCopyBuffer("");
    mobile = false;
    OpenMenu(EViewLogicID::HomeSpace);
    auto& m = *Menu();
    auto* button = m.m_GuestVersion->m_BindCodeButton;
    EXPECT_TRUE(m.m_GuestVersion->visible());
    EXPECT_FALSE(m.m_TrialVersionText->visible());
    // The label holds the first 20 of the 30 characters and then three dots.
    EXPECT_EQ(button->m_BindCodeText->text(), "ABCDEFGHIJKLMNOPQRST...");
    EXPECT_EQ(loom::Clipboard::systemCopyBuffer(), "");
    UIToggleMediator::ToggleOn(EUIToggle::GameSettings);
    EXPECT_TRUE(button->m_pasteIcon->visible());
    EXPECT_FALSE(button->m_tickIcon->visible());
    button->FireClick();
    // The whole code is copied, not the shortened label. The tick then takes the place of the
    // paste icon.
    EXPECT_EQ(loom::Clipboard::systemCopyBuffer(), code);
    EXPECT_TRUE(button->m_tickIcon->visible());
    EXPECT_FALSE(button->m_pasteIcon->visible());
    EXPECT_EQ(Logger::Redact("bind " + code), "bind ***") << "the code never reaches the log";
    // The logger's list of secrets is shared by the process, so the code is taken out again for
    // the tests that follow.
    Logger::ForgetSecret(code);

    // Without a code the guest box goes.
    UserRuntimeData::Instance->playerProfile.Profile()->details->bindCode.reset();
    OpenMenu(EViewLogicID::HomeSpace);
    // The details are still there and only the code was reset, so it is the code that decides
    // whether the box is shown.
    EXPECT_FALSE(Menu()->m_GuestVersion->visible());
}

}  // namespace
