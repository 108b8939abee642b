// The home settings popup on the desktop and phone layouts: every control
// stores its preference, mute and reset, the region in a session, the
// resolution list, the key-binding page, and the phone's account page.

#include <gtest/gtest.h>

#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerInputAction.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/settings/SettingsScreen.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using loom::PlayerPrefs;
using loom::audio::AudioEngine;

namespace {

// Runs the settings popup against the real preferences, audio values, quality settings and screen,
// which are shared by the process and so need a known state. The constructor loads the texts,
// stores a player with finished onboarding and points the services at the fixture's fields. A test
// first chooses layout, session and stored preferences, then calls Open, which builds the screens
// and sets the path prefix that Get, Click and Switch put before their paths. TEST_P cases run on
// both layouts through their parameter; TEST_F cases set the layout themselves or keep the desktop
// default.
class SettingsScreen : public ScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    SettingsScreen() {
        loom::Log::SetStderrEnabled(false);
        // Preferences left by an earlier test would hide the defaults that the first test expects.
        PlayerPrefs::DeleteAll();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto init = settings.InitializationOperation();
        // Loading the texts is asynchronous, so the engine is pumped until it completes; the
        // screens opened later show localized text.
        EXPECT_TRUE(loom::http::testing::PumpUntil(engine, [&] { return init.IsCompleted(); }));
        UserRuntimeData::Initialize();
        APIProfile profile;
        profile.display_name = std::string("Mirel");
        // skipTutorial is optional and must hold a value before its state can be set.
        // BeforeTheAccountExistsThereIsNothingToLinkOrLeave later changes just this state.
        profile.skipTutorial.emplace();
        profile.skipTutorial->OnboardingState = EOnboardingState::Completed;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        SettingsServices::Reset();
        auto& s = SettingsServices::Current();
        // The hooks read the fields when they are called, so a test may still set mobile or
        // inSession after construction.
        s.isMobile = [this] { return mobile; };
        s.inSession = [this] { return inSession; };
        s.setRegion = [this](const std::string& r) { regions.push_back(r); };
        // The rates differ on purpose: at 50 Hz only 800 x 600 and 1920 x 1080 match, and 1920 x
        // 1080 appears at two rates.
        loom::Screen::SetResolutions({{800, 600, 50}, {1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 50}});
        loom::Screen::SetResolution(1920, 1080, loom::FullScreenMode::Windowed, 60);
        RegisterSettingsScreens();
        tokens.push_back(hub->Subscribe<ToggleShakeCameraEvent>(
            [this](ToggleShakeCameraEvent& e) { shakes.push_back(e.isToggleOn); }));
    }
    ~SettingsScreen() override {
        // The hooks capture this fixture, so they must be gone from the shared services before it
        // is destroyed.
        SettingsServices::Reset();
        UserRuntimeData::Shutdown();
        loom::Log::SetStderrEnabled(true);
    }
    // The screens are made when the framework starts: after the test has
    // chosen the road and the display.
    void Open() {
        // On a repeated call the old views and the UI service go first, so the popup is built anew
        // from the current screen and preferences. Pointers to controls from before the call must
        // not be used afterwards.
        if (started) {
            hub->Publish(RemoveAllViewsEvent{});
            UIService::Shutdown();
        }
        started = true;
        StartScreens();
        UIToggleMediator::Initialize(hub);
        ViewHelper::AddPopup(EViewLogicID::GameSettingsV2);
        root = mobile ? "GameSettingsV2View_Mobile/" : "GameSettingsV2View/";
        // A failed ASSERT only leaves Open and does not stop the calling test; the dump shows
        // which screens did exist.
        ASSERT_TRUE(driver.Exists(root + "GeneralContent")) << driver.Dump();
    }
    template <class T>
    T* Get(const std::string& path) {
        // ASSERT can't be used in a function that returns a value, so a wrong path is reported
        // with EXPECT, before the caller dereferences the null.
        auto* o = driver.Get<T>(root + path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool Click(const std::string& path) { return driver.Click(root + path); }
    // Gives the page of the toggle's controller: 1 is on, 0 is off.
    int Switch(const std::string& path) {
        return Get<loom::ui::UIComponent>("GeneralContent/" + path)->GetController("toggle")->selectedIndex();
    }

    bool started = false;
    bool mobile = false;
    bool inSession = false;
    std::vector<std::string> regions;
    std::vector<bool> shakes;
    std::string root;
};

TEST_P(SettingsScreen, EveryControlStoresItsPreferenceFromTheDefaults) {
    mobile = GetParam();
    Open();
    const std::string g = "GeneralContent/";
    // An empty store shows the defaults.
    for (const char* slider : {"AudioMasterSlider", "MusicSlider", "SfxSlider"})
        EXPECT_EQ(Get<loom::ui::UISlider>(g + slider)->value(), 100.0) << slider;
    // These two indices, 2 for graphics and 1 for frame rate, are also what Reset stores further
    // down.
    EXPECT_EQ(Get<loom::ui::UIComboBox>(g + "GraphicsDropDownMenu")->selectedIndex(), 2);
    EXPECT_EQ(Get<loom::ui::UIComboBox>(g + "FrameRateDropDownMenu")->selectedIndex(), 1);
    EXPECT_EQ(Switch("CameraShakeToggle"), 1);
    EXPECT_EQ(Switch("SfxToggle"), 1);

    // Three different values, so a slider wired to another channel's preference would be noticed.
    Get<loom::ui::UISlider>(g + "AudioMasterSlider")->SlideTo(40);
    Get<loom::ui::UISlider>(g + "MusicSlider")->SlideTo(30);
    Get<loom::ui::UISlider>(g + "SfxSlider")->SlideTo(20);
    Get<loom::ui::UIComboBox>(g + "GraphicsDropDownMenu")->Choose(0);
    Get<loom::ui::UIComboBox>(g + "FrameRateDropDownMenu")->Choose(0);
    ASSERT_TRUE(Click(g + "CameraShakeToggle/ToggleOffButton"));
    ASSERT_TRUE(Click(g + "MusicToggle/ToggleOffButton"));

    // One float field serves both the float and the integer preferences; whole numbers this small
    // compare exactly.
    struct Stored {
        const char* key;
        float value;
    };
    for (Stored s : {Stored{"MasterVolume", 40}, Stored{"BGMVolume", 30}, Stored{"SFXVolume", 20}})
        EXPECT_EQ(PlayerPrefs::GetFloat(s.key, -1), s.value) << s.key;
    // The -1 for Mute_SFXVolume is the fallback of GetInt: neither opening the popup nor moving
    // the slider has written that key.
    for (Stored s : {Stored{"QualityLevel", 0}, Stored{"FrameRateIndex", 0}, Stored{"CameraShakeToggle", 0},
                     Stored{"Mute_BGMVolume", 1}, Stored{"Mute_SFXVolume", -1}})
        EXPECT_EQ(PlayerPrefs::GetInt(s.key, -1), s.value) << s.key;
    EXPECT_EQ(AudioEngine::GetRTPCValue("MasterVolume"), 40.0f);
    // Muting silences the channel, yet the stored BGMVolume above is still 30, so the level isn't
    // lost.
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 0.0f);
    EXPECT_EQ(loom::QualitySettings::GetQualityLevel(), 0);
    // The single entry comes from the click; opening the popup publishes no shake event of its
    // own.
    EXPECT_EQ(shakes, std::vector<bool>{false});
    // Index 0 means 30 frames a second. The phone sets it as the target rate, while the desktop
    // waits for every second refresh: 60 / 30 = 2.
    if (mobile) {
        EXPECT_EQ(loom::Application::targetFrameRate(), 30);
    } else {
        EXPECT_EQ(loom::QualitySettings::vSyncCount(), 2) << "60 Hz at 30 frames a second";
    }

    // Reset touches quality, frame rate, volumes and shake, nothing else.
    Get<loom::ui::UIComboBox>(g + "RegionDropDownMenu")->Choose(1);
    ASSERT_TRUE(Click(g + "ResetButton"));
    for (Stored s : {Stored{"MasterVolume", 100}, Stored{"BGMVolume", 100}, Stored{"SFXVolume", 100}})
        EXPECT_EQ(PlayerPrefs::GetFloat(s.key, -1), s.value) << s.key;
    // Reset also lifts the mute: the key goes from 1 to 0 and the music is heard at 100 again.
    for (Stored s : {Stored{"QualityLevel", 2}, Stored{"FrameRateIndex", 1}, Stored{"CameraShakeToggle", 1},
                     Stored{"Mute_BGMVolume", 0}})
        EXPECT_EQ(PlayerPrefs::GetInt(s.key, -1), s.value) << s.key;
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 100.0f);
    EXPECT_EQ(Switch("MusicToggle"), 1);
    EXPECT_EQ(shakes, (std::vector<bool>{false, true}));
    EXPECT_EQ(regions.size(), 1u) << "the region is not reset";
}

TEST_P(SettingsScreen, AMutedChannelStaysSilentUntilUnmutedAndTheRegionIsGreyedInASession) {
    mobile = GetParam();
    inSession = true;
    // The stored values must be in place before Open, as the popup takes its state from them when
    // it is built.
    PlayerPrefs::SetFloat("SFXVolume", 35);
    PlayerPrefs::SetInt("Mute_SFXVolume", 1);
    // 77 is neither 0 nor the stored 35, so the silence checked below can only come from opening
    // the popup.
    AudioEngine::SetRTPCValue("SFXVolume", 77);
    Open();
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 0.0f) << "opening keeps a muted channel silent";
    EXPECT_EQ(Switch("SfxToggle"), 0);
    EXPECT_EQ(Get<loom::ui::UISlider>("GeneralContent/SfxSlider")->value(), 35.0);
    // On a muted channel the slider changes the preference alone; the audible value stays 0.
    Get<loom::ui::UISlider>("GeneralContent/SfxSlider")->SlideTo(60);
    EXPECT_EQ(PlayerPrefs::GetFloat("SFXVolume"), 60.0f);
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 0.0f);
    ASSERT_TRUE(Click("GeneralContent/SfxToggle/ToggleOnButton"));
    // Unmuting applies the level stored last, 60, and not the 35 the popup opened with.
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 60.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("Mute_SFXVolume", -1), 0);

    auto* region = Get<loom::ui::UIComboBox>("GeneralContent/RegionDropDownMenu");
    EXPECT_TRUE(region->grayed());
    EXPECT_FALSE(region->touchable());
    // The choice is made directly on the greyed box, to show that even then no region is sent.
    region->Choose(1);
    EXPECT_TRUE(regions.empty());
}

TEST_P(SettingsScreen, TheLastSaveShowsTheSaveTimeAndTheQuitTabIsHidden) {
    mobile = GetParam();
    Open();
    EXPECT_FALSE(driver.IsShown(root + "LeftTabs/QUIT"));
    hub->Publish(SaveGameResultEvent{true});
    const std::string text = Get<loom::ui::UITextField>("LastSaveTime")->text();
    // rfind with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Last save: ", 0), 0u) << text;
    // The time comes from the running clock, so only its twelve-hour form is checked.
    EXPECT_TRUE(text.find("AM") != std::string::npos || text.find("PM") != std::string::npos) << text;
    InventoryListUpdateFromServerEvent update;
    // An update of this inventory type clears the time back to "-".
    update.InventoryTypes = {InventoryType::inventories};
    hub->Publish(update);
    EXPECT_EQ(Get<loom::ui::UITextField>("LastSaveTime")->text(), "Last save: -");
    update.InventoryTypes = {InventoryType::backpack};
    // A second save brings the time back first; without it the field would already read "-" and
    // the backpack update would have nothing to leave alone.
    hub->Publish(SaveGameResultEvent{true});
    hub->Publish(update);
    EXPECT_NE(Get<loom::ui::UITextField>("LastSaveTime")->text(), "Last save: -")
        << "other parts change nothing";
}

// The generator names the runs Desktop and Phone; GoogleTest would otherwise number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Roads, SettingsScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Phone" : "Desktop"; });

using DesktopSettings = SettingsScreen;

// The alias gives this test a suite name of its own, so it runs once and not per parameter.
// GetParam has no value here, and mobile keeps its default of false.
TEST_F(DesktopSettings, ResolutionsOfTheCurrentRateAndTheKeyBindingPage) {
    loom::Screen::SetResolution(1920, 1080, loom::FullScreenMode::Windowed, 50);
    auto* input = loom::GameObject::Create("Input")->AddComponent<Agents::PlayerInputAction>();
    (void)input;  // the rows take their actions from it
    Open();
    auto* resolution = Get<loom::ui::UIComboBox>("GeneralContent/ResolutionDropDownMenu");
    EXPECT_EQ(resolution->items, (std::vector<std::string>{"800 x 600", "1920 x 1080"}));
    // The screen is 1920 x 1080, the second of the two entries left at 50 Hz.
    EXPECT_EQ(resolution->selectedIndex(), 1);
    EXPECT_EQ(Get<loom::ui::UIComboBox>("GeneralContent/ScreenModeDropDownMenu")->selectedIndex(), 3);
    resolution->Choose(0);
    EXPECT_EQ(loom::Screen::width(), 800);
    // Choosing a size changes the size alone and keeps the window mode.
    EXPECT_EQ(loom::Screen::fullScreenMode(), loom::FullScreenMode::Windowed);

    EXPECT_EQ(Get<loom::ui::UIList>("KeyBindingsContent/RebindingList")->numItems(), 24);

    // No entry of the screen's size: the first entry.
    loom::Screen::SetResolutions({{1024, 768, 30}, {640, 480, 30}});
    loom::Screen::SetResolution(1111, 555, loom::FullScreenMode::Windowed, 30);
    Open();
    // Open has destroyed the earlier combo box, so the pointer is fetched again.
    resolution = Get<loom::ui::UIComboBox>("GeneralContent/ResolutionDropDownMenu");
    EXPECT_EQ(resolution->items, (std::vector<std::string>{"1024 x 768", "640 x 480"}));
    EXPECT_EQ(resolution->selectedIndex(), 0);

    // Nothing at the current rate nor at 60 Hz: an empty list, and the
    // handlers that need an entry change nothing.
    loom::Screen::SetResolutions({{1024, 768, 75}});
    loom::Screen::SetResolution(1111, 555, loom::FullScreenMode::Windowed, 30);
    // A known count of 1 before opening: had the frame rate choice taken effect, it could have
    // changed this, as it gave 2 at 60 Hz in the first test.
    loom::QualitySettings::SetVSyncCount(1);
    Open();
    resolution = Get<loom::ui::UIComboBox>("GeneralContent/ResolutionDropDownMenu");
    EXPECT_TRUE(resolution->items.empty());
    Get<loom::ui::UIComboBox>("GeneralContent/FrameRateDropDownMenu")->Choose(0);
    // The preference is stored all the same; only the step that needs a resolution entry is left
    // out.
    EXPECT_EQ(PlayerPrefs::GetInt("FrameRateIndex", -1), 0);
    EXPECT_EQ(loom::QualitySettings::vSyncCount(), 1);
    EXPECT_EQ(loom::Screen::width(), 1111);
}

using PhoneSettings = SettingsScreen;

TEST_F(PhoneSettings, TheAccountPageLinksRenamesAndLogsOut) {
    mobile = true;
    std::vector<std::string> record;
    std::function<void(const std::string*)> signedIn;
    // The callback is kept and not called, so the test decides when the sign-in ends and can look
    // at the loading screen in between.
    SettingsServices::Current().signInExternal = [&](std::function<void(const std::string*)> done) {
        record.push_back("sign in");
        signedIn = std::move(done);
    };
    tokens.push_back(hub->Subscribe<LogoutEvent>(
        [&](LogoutEvent& e) { record.push_back(e.DeleteAccessToken ? "logout" : "keep"); }));
    Open();
    const std::string a = "AccountContent/";
    ASSERT_TRUE(Click("LeftTabs/ACCOUNT"));
    EXPECT_TRUE(driver.IsShown(root + "AccountContent"));
    EXPECT_EQ(driver.Text(root + a + "PlayerName"), "Mirel");
    EXPECT_EQ(driver.Page(root + "AccountContent", "Platform"), "Android");
    EXPECT_EQ(driver.Page(root + "AccountContent", "Linked"), "0");

    ASSERT_TRUE(Click(a + "LinkExternalButton"));
    EXPECT_TRUE(driver.IsShown(root + "Loading"));
    // Shows that the button reached the service; calling an empty std::function would throw.
    ASSERT_TRUE(signedIn);
    signedIn(nullptr);  // the player backed out of the sign-in
    EXPECT_FALSE(driver.IsShown(root + "Loading"));
    // The success event is published directly, so the link state is seen to follow the event and
    // not the callback, which reported no token.
    hub->Publish(OAuthSuccessEvent{OAuthAction::link, OAuthProvider::external});
    EXPECT_EQ(driver.Page(root + "AccountContent", "Linked"), "1");
    const auto& providers = UserRuntimeData::Instance->playerProfile.Profile()->oauthProviders;
    // The fixture's profile sets no providers, so the event must have created the list before
    // adding to it.
    ASSERT_TRUE(providers);
    EXPECT_EQ(providers->back(), kExternalProviderIssuer);

    // A blank name is ignored; the name event renames.
    Get<loom::ui::UITextField>(a + "DisplayNameInputBox")->SetText("   ");
    ASSERT_TRUE(Click(a + "SetDisplayNameButton"));
    // No loading screen means that no rename was started for the three spaces.
    EXPECT_FALSE(driver.IsShown(root + "Loading"));
    ASSERT_TRUE(Click(a + "EditButton"));
    // Edit empties the box, which still held the spaces from before.
    EXPECT_EQ(Get<loom::ui::UITextField>(a + "DisplayNameInputBox")->text(), "");
    hub->Publish(UpdateDisplayNameEvent{"Tamsin"});
    EXPECT_EQ(driver.Text(root + a + "PlayerName"), "Tamsin");

    ASSERT_TRUE(Click(a + "LogoutButton"));
    // The exact list shows one sign-in request, and a logout that asks for the access token to be
    // deleted.
    EXPECT_EQ(record, (std::vector<std::string>{"sign in", "logout"}));
}

TEST_F(PhoneSettings, LinkFailuresShowTheirPopupAndATakenEmailSignsOut) {
    mobile = true;
    int signedOut = 0;
    SettingsServices::Current().signOutExternal = [&] { ++signedOut; };
    // This sign-in never answers, so the loading screen stays until the failure event ends it.
    SettingsServices::Current().signInExternal = [](std::function<void(const std::string*)>) {};
    SettingsServices::Current().supportAddress = "help@quillmoor.test";
    // Only code 400 together with the link action means a taken address. The same 400 on login, or
    // a 500 on link, gives the general popup with the backend's message and signs nobody out.
    struct Case {
        int code;
        OAuthAction action;
        const char* title;
        const char* content;  // a part of it
        int signOuts;
    } cases[] = {
        {400, OAuthAction::link, "THIS EMAIL IS ALREADY TAKEN", "help@quillmoor.test", 1},
        {500, OAuthAction::link, "Error", "Server is resting", 0},
        {400, OAuthAction::login, "Error", "Server is resting", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The counter is cleared for each case, so the sign-out of the first doesn't count in the
        // next.
        signedOut = 0;
        Open();
        ASSERT_TRUE(Click("LeftTabs/ACCOUNT"));
        ASSERT_TRUE(Click("AccountContent/LinkExternalButton"));
        EXPECT_TRUE(driver.IsShown(root + "Loading"));
        hub->Publish(OAuthFailEvent{c.code, "Server is resting", c.action, OAuthProvider::external, "tok"});
        EXPECT_FALSE(driver.IsShown(root + "Loading"));
        EXPECT_EQ(driver.Text("GenericPopUpView/Title"), c.title);
        EXPECT_NE(driver.Text("GenericPopUpView/Content").find(c.content), std::string::npos)
            << driver.Text("GenericPopUpView/Content");
        EXPECT_EQ(signedOut, c.signOuts);
    }
    // A sign-in that failed before reaching the backend only ends the wait.
    Open();
    ASSERT_TRUE(Click("LeftTabs/ACCOUNT"));
    ASSERT_TRUE(Click("AccountContent/LinkExternalButton"));
    // This event carries no code or message, and the wait has to end without them.
    hub->Publish(ProviderLoginFailEvent{});
    EXPECT_FALSE(driver.IsShown(root + "Loading"));
}

TEST_F(PhoneSettings, TheLegalPagesOpenTheAddressesOfTheBuildSettings) {
    std::vector<std::string> opened;
    // The handler catches the addresses in place of a browser. It refers to the local list, so it
    // is removed before the test returns.
    loom::Application::SetOpenURLHandler([&](std::string_view url) { opened.emplace_back(url); });
    Open();
    const auto& s = SettingsServices::Current();
    EXPECT_EQ(s.termsUrl.rfind("https://", 0), 0u) << s.termsUrl;
    EXPECT_EQ(s.privacyUrl.rfind("https://", 0), 0u) << s.privacyUrl;
    EXPECT_NE(s.supportAddress.find('@'), std::string::npos) << s.supportAddress;
    ASSERT_TRUE(Click("GeneralContent/TermsButton"));
    ASSERT_TRUE(Click("GeneralContent/PrivacyPolicyButton"));
    // Compared with the configured values and in click order, so two swapped buttons would fail.
    EXPECT_EQ(opened, (std::vector<std::string>{s.termsUrl, s.privacyUrl}));
    loom::Application::SetOpenURLHandler(nullptr);
}

TEST_F(PhoneSettings, BeforeTheAccountExistsThereIsNothingToLinkOrLeave) {
    mobile = true;
    // Works on a copy and stores it back through UpdateAPIProfile, the same way the constructor
    // set the profile.
    APIProfile profile = *UserRuntimeData::Instance->playerProfile.Profile();
    profile.skipTutorial->OnboardingState = EOnboardingState::ShotgunCampaign;
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    Open();
    ASSERT_TRUE(Click("LeftTabs/ACCOUNT"));
    const std::string a = root + "AccountContent/";
    for (const char* hidden :
         {"LinkExternalButton", "LinkSecondButton", "LinkedAccountText", "LogoutButton", "EditButton"})
        EXPECT_FALSE(driver.IsShown(a + hidden)) << hidden;
    // The name stays visible and can still be set; only linking, editing and logging out wait for
    // the onboarding to finish.
    EXPECT_TRUE(driver.IsShown(a + "PlayerName"));
    EXPECT_TRUE(driver.IsShown(a + "SetDisplayNameButton"));
}

}  // namespace
