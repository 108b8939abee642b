/*
 * Builds the settings popup for the phone or the desktop layout and ties its controls to stored
 * preferences, audio, display, region and account. SettingsServices holds the replaceable links to
 * other subsystems. CreatePopup picks the layout, takes the parts both layouts share, wires what
 * is special to one of them and then the general page. Controls are filled from stored values
 * first, and their handlers then apply and store changes as they happen. Slow work such as linking
 * or saving ends in hub events or callbacks, which take the loading cover off and refresh the
 * text.
 */
#include "ui/settings/SettingsScreen.h"

#include <algorithm>
#include <utility>

#include "backend/facade/APIManager.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/TimeHelper.h"
#include "generated/ui/GameSettingsV2.h"
#include "net/GameHandler.h"
#include "net/Session.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/QualitySettings.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/settings/PauseMenu.h"

namespace Quillmoor {

using GameSettingsV2::UI_GameSettingsV2View;
using GameSettingsV2::UI_GameSettingsV2View_Mobile;
using GameSettingsV2::UI_GeneralContent;
using GameSettingsV2::UI_Toggle2;
using Localization::OnLanguageChangedEvent;
using loom::PlayerPrefs;
namespace Const = Settings::Const;

namespace {

// The default signInExternal answers with a null token at once, so with it a link attempt runs
// straight into the failure callback.
SettingsServices Defaults() {
    SettingsServices s;
    // The device's own answer, as the other screens take it: a phone shows
    // the phone layout, whose account page holds the sign-out.
    s.isMobile = [] { return GameInit::IsMobileDevice(); };
    s.inSession = [] { return Networking::Session::HasInstance(); };
    s.setRegion = [](const std::string& region) { Networking::GameHandler::SetRegion(region); };
    s.signInExternal = [](std::function<void(const std::string*)> done) { done(nullptr); };
    s.signOutExternal = [] {};
    s.saveGame = [](const SaveGameParameters& parameters) {
        auto saving = UserRuntimeData::SaveGameAsync(parameters);
    };
    s.backToSocialHub = [] { auto leaving = Networking::GameHandler::MainGameBackToSocialHub(); };
    s.termsUrl = QUILLMOOR_TERMS_URL;
    s.privacyUrl = QUILLMOOR_PRIVACY_URL;
    s.supportAddress = QUILLMOOR_SUPPORT_ADDRESS;
    return s;
}

// The switch's controller: page 1 is on.
void ShowSwitch(UI_Toggle2* toggle, bool on) {
    // Does nothing for a missing switch or controller, so callers need no check of their own.
    if (toggle && toggle->m_toggle) toggle->m_toggle->SetSelectedIndex(on ? 1 : 0);
}

// Index 0 gives 30; every other index, -1 included, gives 60.
int FrameRateOf(int index) {
    return index == 0 ? 30 : 60;
}

}  // namespace

// Built on first use and handed out by reference. The button handlers call Current() when they run
// instead of keeping a copy, so a service replaced later takes effect on a popup that is already
// open.
SettingsServices& SettingsServices::Current() {
    static SettingsServices services = Defaults();
    return services;
}

// Assigns into the same object, so references taken from Current() earlier stay valid and see the
// defaults.
void SettingsServices::Reset() {
    Current() = Defaults();
}

// ---- logic ----

void GameSettingsV2Logic::LinkExternal(std::function<void()> onSignInFailed) {
    // The callback covers the sign-in step alone. Once a token exists it is passed to the link
    // request and this method reports nothing more; the screen learns the outcome from its OAuth
    // event subscriptions.
    SettingsServices::Current().signInExternal([onSignInFailed](const std::string* token) {
        if (!token) {
            if (onSignInFailed) onSignInFailed();
            return;
        }
        // Whatever logs the request later shows the token masked.
        Logger::RegisterSecret(*token);
        APIs::APIManager::FetchOAuth(APIs::OAuthAction::link, APIs::OAuthProvider::external, *token);
    });
}

void GameSettingsV2Logic::SignOut() {
    SettingsServices::Current().signOutExternal();
}

// Both kinds of error end in the same onFailed call without details, so the caller can only tell
// success from failure.
void GameSettingsV2Logic::SetDisplayName(const std::string& name, std::function<void()> onSuccess,
                                         std::function<void()> onFailed) {
    APIs::API::DataForUpdateProfile data;
    data.display_name = name;
    APIs::APIManager::UpdateProfile(
        std::move(data), std::move(onSuccess),
        [onFailed](const APIs::APIException*, const std::exception*) {
            if (onFailed) onFailed();
        },
        true);
}

// ---- screen ----

GameSettingsV2ViewLogic::GameSettingsV2ViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<GameSettingsV2Logic>(in.logic)) {
    // The layout preference is set here, before CreatePopup asks isMobile again to choose the root
    // type; the two answers have to agree. On a phone _resolutions stays empty.
    view->preferMobile = SettingsServices::Current().isMobile();
    if (!view->preferMobile) _resolutions = SelectableResolutions();
}

// Callbacks of unfinished requests hold their own copy of this shared flag. They can still read it
// after the screen is gone, and see false before they touch `this`.
GameSettingsV2ViewLogic::~GameSettingsV2ViewLogic() {
    *_alive = false;
}

// Filters the display's list down to one refresh rate, so a size is not repeated for each rate.
// With 60 and 144 Hz on offer and the display at 144, the 144 Hz entries are returned. If the
// display reports 59 and no entry has exactly that, the rate becomes 60. The result is empty when
// 60 is not offered either.
std::vector<loom::Resolution> GameSettingsV2ViewLogic::SelectableResolutions() {
    const loom::Resolution current = loom::Screen::currentResolution();
    Logger::Log(loom::Format("Current resolution: width {0}, height {1} , refreshrate {2}", current.width,
                             current.height, current.refreshRate));
    const auto offered = loom::Screen::resolutions();
    int rate = current.refreshRate;
    if (std::none_of(offered.begin(), offered.end(),
                     [&](const loom::Resolution& r) { return r.refreshRate == rate; }))
        rate = 60;
    std::vector<loom::Resolution> out;
    for (const auto& r : offered) {
        Logger::Log(loom::Format("Resolution: width {0}, height {1}, refreshRate {2}", r.width, r.height,
                                 r.refreshRate));
        if (r.refreshRate == rate) out.push_back(r);
    }
    return out;
}

// The first three subscriptions serve both layouts and are made before the layout is known. If the
// root is not of the expected type, the method logs and returns before any control is touched; the
// handlers cope with that, as SetLoading and ShowLastSave check their parts for null.
void GameSettingsV2ViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
        [this](ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    tokenList.push_back(messageHub->Subscribe<SaveGameResultEvent>(
        [this](SaveGameResultEvent&) { OnSaveGameResultEvent(); }));
    tokenList.push_back(messageHub->Subscribe<InventoryListUpdateFromServerEvent>(
        [this](InventoryListUpdateFromServerEvent& e) { OnInventoryUpdate(e); }));

    loom::ui::UIList* tabs = nullptr;
    loom::ui::UIButton* back = nullptr;
    loom::ui::UITextField* version = nullptr;
    // Both layouts name their common parts alike.
    auto takeSharedParts = [&](auto& v) {
        // The parameter is generic because the two views are separate types. Parts that later
        // event handlers need go into members; the tabs, back button and version text are used
        // during this call and stay local.
        tabs = v.m_LeftTabs;
        back = v.m_BackButton;
        m_GeneralContent = v.m_GeneralContent;
        m_Loading = v.m_Loading;
        m_LastSaveTime = v.m_LastSaveTime;
        version = v.m_VersionCode;
    };
    if (SettingsServices::Current().isMobile()) {
        _mobileView = RootAs<UI_GameSettingsV2View_Mobile>();
        if (!_mobileView) {
            Logger::LogError("GameSettingsV2ViewLogic: the layout has no phone view");
            return;
        }
        auto& v = *_mobileView;
        takeSharedParts(v);
        tokenList.push_back(messageHub->Subscribe<OAuthSuccessEvent>([this](OAuthSuccessEvent&) {
            Logger::Log("Bind Account Success");
            // The cached profile is updated as well as the page, because SetupAccountPage derives
            // the linked state from this provider list the next time the popup opens.
            if (auto* user = UserRuntimeData::Instance.get(); user && user->playerProfile.Profile()) {
                auto& providers = user->playerProfile.Profile()->oauthProviders;
                // A profile without linked providers may have no list at all, so one is created
                // before the push.
                if (!providers) providers.emplace();
                providers->push_back(kExternalProviderIssuer);
            }
            _mobileView->m_AccountContent->m_Linked->SetSelectedIndex(1);
            SetLoading(false);
        }));
        // LinkExternal's failure callback publishes this event when the sign-in yields no token.
        tokenList.push_back(messageHub->Subscribe<ProviderLoginFailEvent>([this] { SetLoading(false); }));
        tokenList.push_back(messageHub->Subscribe<OAuthFailEvent>([this](OAuthFailEvent& e) {
            SetLoading(false);
            auto popup = std::make_shared<GenericPopupData>();
            // Code 400 on a link request gets its own message and also signs out of the external
            // account, so a new attempt does not start from the refused one. Other failures show
            // the message the event carries.
            if (e.action == OAuthAction::link && e.errorCode == 400) {
                popup->SetupPopup(
                    "THIS EMAIL IS ALREADY TAKEN",
                    "Please link with another email. If you encounter an issue, please contact us on " +
                        SettingsServices::Current().supportAddress);
                if (_logic) _logic->SignOut();
            } else {
                popup->SetupPopup("Error", e.ErrorMessage);
            }
            GenericPopUpHelper::ShowPopup(popup);
        }));
        tokenList.push_back(messageHub->Subscribe<UpdateDisplayNameEvent>([this](UpdateDisplayNameEvent& e) {
            _mobileView->m_AccountContent->m_PlayerName->SetText(e.NewDisplayName);
        }));
        // Needs _mobileView, which it uses without a check, so it comes after the root test above.
        SetupAccountPage();
        // The tabs swap the two pages.
        auto* general = v.m_GeneralContent;
        auto* account = v.m_AccountContent;
        // Tabs are found by their child name; a layout without the tab simply gets no handler.
        if (auto* tab = tabs ? tabs->GetChild<loom::ui::UIButton>("ACCOUNT") : nullptr)
            tab->onClick.Set([general, account] {
                general->SetVisible(false);
                account->SetVisible(true);
            });
        if (auto* tab = tabs ? tabs->GetChild<loom::ui::UIButton>("GENERAL") : nullptr)
            tab->onClick.Set([general, account] {
                account->SetVisible(false);
                general->SetVisible(true);
            });
        FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(v.m_GameSettingPage);
    } else {
        _view = RootAs<UI_GameSettingsV2View>();
        if (!_view) {
            Logger::LogError("GameSettingsV2ViewLogic: the layout has no desktop view");
            return;
        }
        auto& v = *_view;
        takeSharedParts(v);
        auto* page = v.m_KeyBindingsContent;
        // _keyBindings owns the page's object for the life of this screen, while _bindingList is
        // emptied earlier, in OnBeforeRemove.
        _keyBindings = SetUpKeyBindingPage(page, _bindingList);
        // The tab of the page opens it.
        if (auto* tab = tabs ? tabs->GetChild<loom::ui::UIButton>("KEYBINDINGS") : nullptr)
            tab->onClick.Set([page] { page->SetVisible(true); });
    }
    if (tabs) {
        for (int i = 0; i < tabs->numChildren(); ++i) {
            auto* child = tabs->GetChildAt(i);
            // No action is attached to this tab here, so it is made both untouchable and
            // invisible.
            if (child->name() != "QUIT") continue;
            child->SetTouchable(false);
            child->SetVisible(false);
        }
    }
    if (version) version->SetText(loom::Application::version());
    SetupGeneralPage(m_GeneralContent);
    if (back) {
        // Closing goes through the toggle registry, not straight to CallRemoveSelf, so the
        // registry's state follows the popup.
        back->onClick.Set([] {
            AudioService::PostButtonCloseEvent();
            UIToggleMediator::ToggleOff(EUIToggle::GameSettings);
        });
    }
}

// Fills each control before attaching its change handler, so that loading stored values is not
// taken for a choice by the player. Some lists come from code and others, such as quality and
// frame rate, from the layout itself.
void GameSettingsV2ViewLogic::SetupGeneralPage(UI_GeneralContent* g) {
    if (!g) return;
    // Language.
    auto* language = g->m_LanguageDropDownMenu;
    // Names and keys are parallel lists: the box shows a name, and the change event carries the
    // key at the same position.
    language->items = Localization::LocalizationManager::LanguageNames();
    language->values = Localization::LocalizationManager::LanguageKeys();
    language->SetText(Localization::LocalizationData::GetSelectedLocale().name);
    language->onChanged.Set(
        [this, language] { messageHub->Publish(OnLanguageChangedEvent{language->value()}); });

    // Region.
    auto* region = g->m_RegionDropDownMenu;
    region->values = Const::GetRegions();
    region->items = Const::GetRegionNames();
    // The first region stands when the stored one is not in the list.
    region->SetSelectedIndex(0);
    const std::string current = Settings::NetworkSettings::CurrentRegion.Get();
    for (size_t i = 0; i < region->values.size(); ++i) {
        if (region->values[i] == current) region->SetSelectedIndex(static_cast<int>(i));
    }
    // The bounds are checked against the names, because the index was found in the separate list
    // of values.
    if (region->selectedIndex() >= 0 && region->selectedIndex() < static_cast<int>(region->items.size()))
        region->SetText(region->items[static_cast<size_t>(region->selectedIndex())]);
    const bool inSession = SettingsServices::Current().inSession();
    region->SetGrayed(inSession);
    region->SetTouchable(!inSession);
    region->onChanged.Set([region] {
        // Asked again at the moment of the change, since a session may have begun after the box
        // was set up as touchable.
        if (SettingsServices::Current().inSession()) return;
        SettingsServices::Current().setRegion(region->value());
    });

    // Legal pages.
    g->m_TermsButton->onClick.Set([] {
        AudioService::PostButtonCloseEvent();
        loom::Application::OpenURL(SettingsServices::Current().termsUrl);
    });
    g->m_PrivacyPolicyButton->onClick.Set([] {
        AudioService::PostButtonCloseEvent();
        loom::Application::OpenURL(SettingsServices::Current().privacyUrl);
    });
    g->m_ResetButton->onClick.Set([this] { ResetButtonOnClick(); });

    // Audio.
    SetupAudio(g->m_AudioMasterSlider, g->m_AudioMasterToggle, StoredLevels::Channels[0]);
    SetupAudio(g->m_MusicSlider, g->m_MusicToggle, StoredLevels::Channels[1]);
    SetupAudio(g->m_SfxSlider, g->m_SfxToggle, StoredLevels::Channels[2]);

    // Graphics.
    auto* quality = g->m_GraphicsDropDownMenu;
    // The stored number is a position in the box's list, with 2, the third entry, when nothing is
    // stored. A position past the end of the list leaves the box's text as it is.
    const int qualityLevel = PlayerPrefs::GetInt("QualityLevel", 2);
    quality->SetSelectedIndex(qualityLevel);
    if (qualityLevel >= 0 && qualityLevel < static_cast<int>(quality->items.size()))
        quality->SetText(quality->items[static_cast<size_t>(qualityLevel)]);
    quality->onChanged.Set([this, quality] { SetQuality(quality->selectedIndex()); });

    auto* frameRate = g->m_FrameRateDropDownMenu;
    // Stores a position too, not a rate; the default 1 means 60 through FrameRateOf.
    const int frameIndex = PlayerPrefs::GetInt("FrameRateIndex", 1);
    frameRate->SetSelectedIndex(frameIndex);
    if (frameIndex >= 0 && frameIndex < static_cast<int>(frameRate->items.size()))
        frameRate->SetText(frameRate->items[static_cast<size_t>(frameIndex)]);
    frameRate->onChanged.Set([this, frameRate] { ApplyFrameRate(frameRate->selectedIndex()); });

    auto* shake = g->m_CameraShakeToggle;
    ShowSwitch(shake, PlayerPrefs::GetInt("CameraShakeToggle", 1) == 1);
    // The switch has to move before the save, because SaveCameraToggle reads the new state back
    // from the switch's controller.
    auto flip = [this, shake](bool on) {
        AudioService::PostButtonClickEvent();
        ShowSwitch(shake, on);
        SaveCameraToggle(shake);
    };
    shake->m_ToggleOnButton->onClick.Set([flip] { flip(true); });
    shake->m_ToggleOffButton->onClick.Set([flip] { flip(false); });

    // Desktop: resolution and screen mode.
    auto* resolution = g->m_ResolutionDropDownMenu;
    auto* screenMode = g->m_ScreenModeDropDownMenu;
    // On a phone the constructor gathered no resolutions, so the two desktop boxes are left alone.
    if (SettingsServices::Current().isMobile()) return;
    resolution->items.clear();
    resolution->values.clear();
    // -1 marks "no match yet", which makes the first entry of the current size win. The comparison
    // uses the screen's present width and height: at 1920 x 1080, with 1280 x 720 and 1920 x 1080
    // listed, the index becomes 1.
    _selectedResolutionIndex = -1;
    for (size_t i = 0; i < _resolutions.size(); ++i) {
        const auto& r = _resolutions[i];
        std::string text = loom::Format("{0} x {1}", r.width, r.height);
        resolution->items.push_back(text);
        resolution->values.push_back(text);
        if (_selectedResolutionIndex < 0 && r.width == loom::Screen::width() &&
            r.height == loom::Screen::height())
            _selectedResolutionIndex = static_cast<int>(i);
    }
    if (_selectedResolutionIndex < 0) {
        Logger::LogError(
            "GameSettingsV2ViewLogic: selected resolution index is -1! Setting to 0 as fallback...");
        _selectedResolutionIndex = 0;
    }
    // With an empty list the fallback index 0 points at nothing, so the box must not be indexed.
    if (!_resolutions.empty()) {
        resolution->SetSelectedIndex(_selectedResolutionIndex);
        resolution->SetText(resolution->items[static_cast<size_t>(_selectedResolutionIndex)]);
    }
    // The mode's enum value doubles as the position in the box; ApplyResolutionAndScreenMode casts
    // it back, so the order of the box's entries must follow the enum.
    _selectedScreenModeIndex = static_cast<int>(loom::Screen::fullScreenMode());
    screenMode->SetSelectedIndex(_selectedScreenModeIndex);
    if (_selectedScreenModeIndex < static_cast<int>(screenMode->items.size()))
        screenMode->SetText(screenMode->items[static_cast<size_t>(_selectedScreenModeIndex)]);
    resolution->onChanged.Set([this] { ApplyResolutionAndScreenMode(); });
    screenMode->onChanged.Set([this] { ApplyResolutionAndScreenMode(); });
}

// Level and mute are stored apart, for example under "MusicA" style keys: channel c and "Mute_"
// plus c. Moving the slider of a muted channel to 40 therefore stores 40 while the channel stays
// silent. The key strings are captured by value, as the handlers outlive this call.
void GameSettingsV2ViewLogic::SetupAudio(loom::ui::UISlider* slider, UI_Toggle2* toggle,
                                         const char* channel) {
    const std::string c = channel;
    const std::string mute = "Mute_" + c;
    const float stored = PlayerPrefs::GetFloat(c, 100.0f);
    slider->SetValue(stored);
    // A muted channel stays silent on opening: its switch shows it muted.
    AudioService::SetRTPCValue(c, PlayerPrefs::GetInt(mute, 0) == 1 ? 0.0f : stored);
    slider->onChanged.Set([slider, c, mute] {
        const float value = static_cast<float>(slider->value());
        PlayerPrefs::SetFloat(c, value);
        // The mute state is read on each change, not captured when the popup opened.
        if (PlayerPrefs::GetInt(mute, 0) != 1) AudioService::SetRTPCValue(c, value);
    });
    // The switch means "audible", the inverse of the stored flag: mute 1 shows page 0.
    ShowSwitch(toggle, PlayerPrefs::GetInt(mute, 0) != 1);
    toggle->m_ToggleOnButton->onClick.Set([toggle, c] {
        ShowSwitch(toggle, true);
        AudioService::UnmuteAudio(c);
    });
    toggle->m_ToggleOffButton->onClick.Set([toggle, c] {
        ShowSwitch(toggle, false);
        AudioService::MuteAudio(c);
    });
}

// Applies the level and stores its position, which SetupGeneralPage reads back under the same key.
void GameSettingsV2ViewLogic::SetQuality(int index) {
    loom::QualitySettings::SetQualityLevel(index, true);
    PlayerPrefs::SetInt("QualityLevel", index);
}

// A phone gets the target rate directly; a desktop gets a sync count, the display's rate divided
// by the target. At 120 Hz, index 0 gives 120 / 30 = 4 and index 1 gives 120 / 60 = 2. The
// division drops the remainder, so 144 / 60 is 2. The first resolution can speak for the list
// because SelectableResolutions keeps a single refresh rate.
void GameSettingsV2ViewLogic::ApplyFrameRate(int index) {
    const int rate = FrameRateOf(index);
    if (SettingsServices::Current().isMobile()) {
        Logger::Log(loom::Format("Mobile changed target frame rate to {0}", rate));
        loom::Application::SetTargetFrameRate(rate);
    } else {
        Logger::Log(loom::Format("PC changed target frame rate to {0}", rate));
        // Without a listed resolution the display's own rate is not known:
        // the sync count stays as it is.
        if (!_resolutions.empty())
            loom::QualitySettings::SetVSyncCount(_resolutions.front().refreshRate / rate);
    }
    PlayerPrefs::SetInt("FrameRateIndex", index);
}

// Expects the controller to show the new state already, as its page index is both the stored value
// and the published one.
void GameSettingsV2ViewLogic::SaveCameraToggle(UI_Toggle2* toggle) {
    const int index = toggle->m_toggle->selectedIndex();
    PlayerPrefs::SetInt("CameraShakeToggle", index);
    messageHub->Publish(ToggleShakeCameraEvent{index == 1});
}

// Serves both boxes, because the display call takes size and mode together: a change of one sends
// the current choice of the other with it. Without a valid resolution entry nothing is applied.
void GameSettingsV2ViewLogic::ApplyResolutionAndScreenMode() {
    AudioService::PostButtonClickEvent();
    auto* g = m_GeneralContent;
    const int index = g->m_ResolutionDropDownMenu->selectedIndex();
    if (index < 0 || index >= static_cast<int>(_resolutions.size())) return;
    const auto& r = _resolutions[static_cast<size_t>(index)];
    // A mode box with no selection reports a negative index, which is raised to 0 before the cast.
    loom::Screen::SetResolution(
        r.width, r.height,
        static_cast<loom::FullScreenMode>(std::max(0, g->m_ScreenModeDropDownMenu->selectedIndex())));
}

// Resets quality, frame rate, volumes and camera shake. Language, region, resolution and screen
// mode keep their values.
void GameSettingsV2ViewLogic::ResetButtonOnClick() {
    auto* g = m_GeneralContent;
    if (!g) return;
    // Selects the last entry and returns its position for the caller to apply; the text is set
    // only if there is an entry.
    auto last = [](loom::ui::UIComboBox* box) {
        const int index = static_cast<int>(box->items.size()) - 1;
        box->SetSelectedIndex(index);
        if (index >= 0) box->SetText(box->items[static_cast<size_t>(index)]);
        return index;
    };
    SetQuality(last(g->m_GraphicsDropDownMenu));
    ApplyFrameRate(last(g->m_FrameRateDropDownMenu));
    // The order must match StoredLevels::Channels, as the loop pairs the two by index; a swap
    // would store one slider's level under another channel's key.
    const std::pair<loom::ui::UISlider*, UI_Toggle2*> channels[] = {
        {g->m_AudioMasterSlider, g->m_AudioMasterToggle},
        {g->m_MusicSlider, g->m_MusicToggle},
        {g->m_SfxSlider, g->m_SfxToggle}};
    for (size_t i = 0; i < 3; ++i) {
        channels[i].first->SetValue(100);
        // Written directly, so the stored level does not depend on SetValue raising the slider's
        // change handler.
        PlayerPrefs::SetFloat(StoredLevels::Channels[i], 100.0f);
        ShowSwitch(channels[i].second, true);
        AudioService::UnmuteAudio(StoredLevels::Channels[i]);
    }
    ShowSwitch(g->m_CameraShakeToggle, true);
    SaveCameraToggle(g->m_CameraShakeToggle);
}

// Fills the page from the cached profile. With no user or no profile the name is empty and the
// account counts as not linked. The profile pointer refers into the user's data and is used during
// this call alone; no handler captures it.
void GameSettingsV2ViewLogic::SetupAccountPage() {
    auto* a = _mobileView->m_AccountContent;
    auto* user = UserRuntimeData::Instance.get();
    const APIProfile* profile =
        user && user->playerProfile.Profile() ? &*user->playerProfile.Profile() : nullptr;
    a->m_PlayerName->SetText(profile && profile->display_name ? *profile->display_name : std::string());
    a->m_Platform->SetSelectedPage(std::string(Const::AndroidText));
    bool linked = false;
    if (profile && profile->oauthProviders) {
        const auto& list = *profile->oauthProviders;
        linked = std::find(list.begin(), list.end(), kExternalProviderIssuer) != list.end();
    }
    a->m_Linked->SetSelectedIndex(linked ? 1 : 0);
    a->m_LinkExternalButton->onClick.Set([this, alive = _alive] {
        SetLoading(true);
        if (_logic)
            _logic->LinkExternal([this, alive] {
                // The sign-in may end after the popup is destroyed, so the flag is tested before
                // `this` is used. Publishing the event lets the subscription from CreatePopup take
                // the loading cover off.
                if (*alive) messageHub->Publish(ProviderLoginFailEvent{});
            });
    });
    a->m_SetDisplayNameButton->onClick.Set([this, a, alive = _alive] {
        const std::string text = a->m_DisplayNameInputBox->text();
        // A name made up of blanks is ignored before the loading cover appears; any other text is
        // sent as typed.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
        SetLoading(true);
        if (!_logic) return;
        _logic->SetDisplayName(
            text,
            [this, a, alive] {
                if (!*alive) return;
                // Success returns the controller to page 0. The failure callback leaves it where
                // it is and just removes the loading cover, so the typed name is still there for
                // another try.
                a->m_SetDisplayName->SetSelectedIndex(0);
                SetLoading(false);
            },
            [this, alive] {
                if (*alive) SetLoading(false);
            });
    });
    a->m_EditButton->onClick.Set([a] { a->m_DisplayNameInputBox->SetText(""); });
    a->m_LogoutButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        messageHub->Publish(LogoutEvent{true});
    });
    // Before the account exists there is nothing to link or leave.
    if (profile && profile->skipTutorial && static_cast<int>(profile->skipTutorial->OnboardingState) <= 6) {
        // An onboarding state of 6 hides these parts and 7 keeps them. A profile without tutorial
        // data keeps them as well.
        for (loom::ui::UIObject* o : std::initializer_list<loom::ui::UIObject*>{
                 a->m_LinkExternalButton, a->m_LinkSecondButton, a->m_LinkedAccountText, a->m_LogoutButton,
                 a->m_EditButton})
            o->SetVisible(false);
    }
}

// The controller goes back to page 0 here so that an unfinished name change does not carry over.
// _mobileView is null on desktop.
void GameSettingsV2ViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    _bindingList.clear();
    if (_mobileView) _mobileView->m_AccountContent->m_SetDisplayName->SetSelectedIndex(0);
}

// The popup is already open when the answer comes, so a refusal removes it again; answers about
// other toggles are ignored.
void GameSettingsV2ViewLogic::OnResponseUIToggleEvent(ResponseUIToggleEvent& e) {
    if (e.UIToggle == EUIToggle::GameSettings && !e.CanToggleOn) CallRemoveSelf();
}

void GameSettingsV2ViewLogic::SetLoading(bool shown) {
    if (m_Loading) m_Loading->SetVisible(shown);
}

// The localized label is joined directly to the text, so callers pass their own leading space, as
// in " -".
void GameSettingsV2ViewLogic::ShowLastSave(const std::string& when) {
    if (m_LastSaveTime)
        m_LastSaveTime->SetText(
            Localization::LocalizationData::GetLocaleString("TranslationTable", "LastSaveContent") + when);
}

// Uses the device's clock at the moment the result arrives; a later inventory update replaces it
// with the time the server recorded.
void GameSettingsV2ViewLogic::OnSaveGameResultEvent() {
    SetLoading(false);
    ShowLastSave(" " + loom::DateTime::Now().ToString("dd/MM/yyyy hh:mm tt"));
}

// Updates that do not concern the inventories leave the text alone. One that does but has no time
// stamp shows a dash.
void GameSettingsV2ViewLogic::OnInventoryUpdate(InventoryListUpdateFromServerEvent& e) {
    if (!e.Has(InventoryType::inventories)) return;
    if (e.ApiInventory && e.ApiInventory->inventories_updated_at) {
        const auto at =
            TimeHelper::UnixTimeStampToDateTime(static_cast<double>(*e.ApiInventory->inventories_updated_at));
        ShowLastSave(" " + at.ToString("dd/MM/yyyy hh:mm tt"));
    } else {
        ShowLastSave(" -");
    }
}

// Stores factories and builds no screen itself. The logic is registered by name and the screen by
// id; the screen's constructor then takes its logic from the inputs it is given.
void RegisterSettingsScreens() {
    UIService::SetLogicFactory("GameSettingsV2Logic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<GameSettingsV2Logic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::GameSettingsV2, [](const ScreenInputs& in) {
        return std::make_shared<GameSettingsV2ViewLogic>(in);
    });
    RegisterPauseMenu();
}

}  // namespace Quillmoor
