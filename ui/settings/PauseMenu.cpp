/*
 * Drives the settings menu of the home space and of a running game. CreatePopup wires one layout
 * to the current scene's buttons and subscribes to the hub, after which clicks and messages do the
 * rest. Opening and closing go through the toggle responses, which show or hide the view and send
 * the matching pause or unpause. Saves end in a SaveGameResultEvent, and _waitingToQuitGame tells
 * that handler whether to leave the application afterwards. Panel choices go to PlayerPrefs, the
 * screen, the sound engine or the network handler, some at once and some on Apply.
 */
#include "ui/settings/PauseMenu.h"

#include <algorithm>
#include <utility>

#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/util/TimeHelper.h"
#include "generated/ui/GameSettings.h"
#include "net/GameHandler.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clipboard.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/settings/SettingsScreen.h"

namespace Quillmoor {

using GameSettings::UI_GameSettingsView;
using GameSettings::UI_Selector;
using GameSettings::UI_VolumeSlider;
using loom::PlayerPrefs;

namespace {

std::string Translated(const std::string& key) {
    return Localization::LocalizationData::GetLocaleString("TranslationTable", key);
}

// Sends through the singleton's hub instead of the view's own messageHub. Without a singleton the
// event is dropped silently, so callers need no check.
void PublishOnSingleton(auto event) {
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Publish(event);
}

// The second modulo is needed because % keeps the sign of a negative index: for -1 of 4, -1 % 4 is
// -1, plus 4 is 3, and 3 % 4 stays 3. A count of zero gives 0 instead of dividing by zero, so a
// caller with an empty list must still test it before indexing.
int Wrap(int index, int count) {
    return count <= 0 ? 0 : ((index % count) + count) % count;
}

// Built once, on first use, and shared by the plain save and the save before quitting, so both ask
// for the same three parts.
const SaveGameParameters& MenuSave() {
    static const SaveGameParameters save(
        {ESaveType::Inventory, ESaveType::PlayerState, ESaveType::Buildings});
    return save;
}

}  // namespace

// Modes at 59 Hz or lower are left out. The list is filled only here and may stay empty, which is
// why ShowResolution and the graphics Apply button test for that before indexing.
GameSettingsViewLogic::GameSettingsViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {
    for (const auto& r : loom::Screen::resolutions())
        if (r.refreshRate > 59) _resolutions.push_back(r);
}

// Clears the shared pointer only while it still points here. If another menu has been created
// since, _instance is already that one and must survive this destruction.
GameSettingsViewLogic::~GameSettingsViewLogic() {
    if (_instance == this) _instance = nullptr;
}

void GameSettingsViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    _instance = this;
    ViewLogic::CreatePopup(viewInfo);
    // Hidden until the toggle opens it, even when its layout is not usable.
    SetViewVisible(false);
    GameSettingsView = RootAs<UI_GameSettingsView>();
    // Returning here leaves nothing wired and nothing subscribed, so the button handlers below can
    // use GameSettingsView without a null test: they exist only once it is set.
    if (!GameSettingsView) {
        Logger::LogError("GameSettingsViewLogic: the layout has no settings view");
        return;
    }
    auto& v = *GameSettingsView;
    UpdateFreeAccountMessage();
    v.m_VersionCode->SetText(loom::Application::version());

    // A missing scene name becomes -1. With a value that is neither HomeSpace nor Game no page is
    // selected, buttons stays null so the wiring loop does not run, and QuitGameEnterButtonOnClick
    // has no branch to take.
    _currentScene = Info<EViewLogicID>("SceneName").value_or(static_cast<EViewLogicID>(-1));
    const bool mobile = SettingsServices::Current().isMobile();
    loom::ui::UIList* buttons = nullptr;
    if (_currentScene == EViewLogicID::HomeSpace) {
        v.m_Scene->SetSelectedPage(mobile ? "HomeSpace_Mobile" : "HomeSpace");
        buttons = mobile ? v.m_HomeSpaceMobileSettingButtons : v.m_HomeSpaceSettingButtons;
    } else if (_currentScene == EViewLogicID::Game) {
        v.m_Scene->SetSelectedPage(mobile ? "Game_Mobile" : "Game");
        buttons = mobile ? v.m_GameSceneMobileSettingButtons : v.m_GameSceneSettingButtons;
    }

    v.m_ConfirmPopUp->m_CloseButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        GameSettingsView->m_HidePopUp->Play();
    });

    for (int i = 0; buttons && i < buttons->numChildren(); ++i) WireButton(buttons->GetChildAt(i));

    v.m_CameraShakeToggle->m_ToggleOnButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        CameraShakeToggleOnClick(true);
    });
    v.m_CameraShakeToggle->m_ToggleOffButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        CameraShakeToggleOnClick(false);
    });

    // The account profile and the inventory can change after the page is built, so the texts made
    // from them are refreshed by message. The toggle response is what shows and hides the menu,
    // and the end of a game removes it.
    tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
        [this](ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    tokenList.push_back(messageHub->Subscribe<MessageHubEvents::GameProfileFetchSuccessEvent>(
        [this] { UpdateFreeAccountMessage(); }));
    tokenList.push_back(
        messageHub->Subscribe<MessageHubEvents::GameCompleteEvent>([this] { CallRemoveSelf(); }));
    tokenList.push_back(messageHub->Subscribe<SaveGameResultEvent>(
        [this](SaveGameResultEvent& e) { OnSaveGameResult(e.success); }));
    tokenList.push_back(messageHub->Subscribe<InventoryListUpdateFromServerEvent>(
        [this](InventoryListUpdateFromServerEvent& e) { OnInventoryUpdate(e); }));

    // Graphics panel.
    auto* graphics = v.m_GraphicsSetting;
    graphics->m_Resolution->m_SwitchToPreviousButton->onClick.Set(
        [this] { SwitchResolutionButtonOnClick(false); });
    graphics->m_Resolution->m_SwitchToNextButton->onClick.Set(
        [this] { SwitchResolutionButtonOnClick(true); });
    graphics->m_ScreeMode->m_SwitchToPreviousButton->onClick.Set(
        [this] { SwitchScreenModeButtonOnClick(false); });
    graphics->m_ScreeMode->m_SwitchToNextButton->onClick.Set([this] { SwitchScreenModeButtonOnClick(true); });
    // The arrows only move the two indices; this click is what changes the screen. Size and mode
    // go in one call, so with an empty resolution list neither is applied.
    graphics->m_ApplyChangesButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        if (_resolutions.empty()) return;
        const auto& r = _resolutions[static_cast<size_t>(_selectedResolutionIndex)];
        // The cast holds because _selectedScreenModeIndex is kept as the numeric FullScreenMode
        // value, the same form in which OpenGraphics stores it.
        loom::Screen::SetResolution(r.width, r.height,
                                    static_cast<loom::FullScreenMode>(_selectedScreenModeIndex));
    });
    graphics->m_CloseButton->onClick.Set([this] { GameSettingsView->m_HideGraphicSetting->Play(); });

    // Audio panel.
    auto* audio = v.m_AudioSetting;
    // Position in StoredLevels::Channels decides which slider drives which channel: master, music,
    // effects. Reordering that array would cross the sliders and their stored levels.
    SetupAudio(audio->m_MasterVolume, StoredLevels::Channels[0]);
    SetupAudio(audio->m_MusicVolume, StoredLevels::Channels[1]);
    SetupAudio(audio->m_SfxVolume, StoredLevels::Channels[2]);
    audio->m_CloseButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        GameSettingsView->m_HideAudioSetting->Play();
    });

    // Gameplay panel: the switch's page 0 is auto-aim on.
    auto* gameplay = v.m_GameplaySetting;
    auto* autoAim = gameplay->m_SkillAutoAimToggle;
    // The two buttons only flip the page. The choice is sent by Apply below, and closing without
    // it drops the choice, since the Gameplay button reloads the switch on each opening.
    autoAim->m_ToggleOnButton->onClick.Set([autoAim] { autoAim->m_Toggle->SetSelectedIndex(0); });
    autoAim->m_ToggleOffButton->onClick.Set([autoAim] { autoAim->m_Toggle->SetSelectedIndex(1); });
    gameplay->m_CloseButton->onClick.Set([this] {
        AudioService::PostButtonClickEvent();
        GameSettingsView->m_HideGameplaySetting->Play();
    });
    gameplay->m_ApplyChangesButton->onClick.Set([this, autoAim] {
        Networking::GameHandler::UpdateAutoAimSetting(autoAim->m_Toggle->selectedIndex() == 0);
        GameSettingsView->m_HideGameplaySetting->Play();
    });

    // The default of 1 means a player who has never touched the switch sees it on. This only sets
    // the display; ToggleShakeCameraEvent is sent on a click.
    v.m_CameraShakeToggle->m_Toggle->SetSelectedPage(
        PlayerPrefs::GetInt("CameraShakeToggle", 1) == 1 ? "on" : "off");

    // Key bindings, as on the home settings screen.
    _keyBindings = SetUpKeyBindingPage(v.m_rebindPopup, _bindingList);
}

// Buttons are recognised by their names in the layout, so renaming one there without changing the
// string here leaves it without a handler. Children that are not buttons, and unknown names, are
// skipped silently.
void GameSettingsViewLogic::WireButton(loom::ui::UIObject* child) {
    auto* button = dynamic_cast<loom::ui::UIButton*>(child);
    if (!button) return;
    const std::string& name = button->name();
    if (name == "Resume") {
        // Does not hide the view itself. ResumeGame runs from OnResponseUIToggleEvent, when a
        // response for GameSettings arrives with CanToggleOn false.
        button->onClick.Set([this] {
            AudioService::PostButtonClickEvent();
            messageHub->Publish(ResumeButtonEvent{});
            UIToggleMediator::ToggleOff(EUIToggle::GameSettings);
        });
    } else if (name == "SaveGame") {
        // The loading overlay goes up before StartSave because OnSaveGameResult takes it down. In
        // the other order, a result delivered during the call would leave the overlay on screen.
        button->onClick.Set([this] {
            AudioService::PostButtonClickEvent();
            GameSettingsView->m_Loading->SetVisible(true);
            GameSettingsView->m_SavingGame->Play();
            messageHub->Publish(SaveGameButtonEvent{});
            StartSave();
        });
    } else if (name == "Graphics") {
        button->onClick.Set([this] { OpenGraphics(); });
    } else if (name == "HowToPlay") {
        button->onClick.Set([this] {
            messageHub->Publish(ControlsButtonEvent{});
            AudioService::PostButtonClickEvent();
            ViewHelper::AddPopup(EViewLogicID::Tutorial);
        });
    } else if (name == "Audio") {
        button->onClick.Set([this] {
            messageHub->Publish(AudioButtonEvent{});
            AudioService::PostButtonClickEvent();
            GameSettingsView->m_ShowAudioSetting->Play();
        });
    } else if (name == "KeyBindings") {
        button->onClick.Set([this] {
            messageHub->Publish(KeyBindingsButtonEvent{});
            AudioService::PostButtonClickEvent();
            GameSettingsView->m_rebindPopup->SetVisible(true);
        });
    } else if (name == "Gameplay") {
        button->onClick.Set([this] {
            messageHub->Publish(GameplaySettingButtonEvent{});
            AudioService::PostButtonClickEvent();
            GameSettingsView->m_ShowGameplaySetting->Play();
            // Reloads the value in force, so a flip that was never applied does not show up again.
            // Index 0 is on, matching the test in the Apply handler.
            GameSettingsView->m_GameplaySetting->m_SkillAutoAimToggle->m_Toggle->SetSelectedIndex(
                Networking::GameHandler::isSkillAutoAim() ? 0 : 1);
        });
    } else if (name == "Quit") {
        button->onClick.Set([this] {
            AudioService::PostButtonClickEvent();
            const char* content = _currentScene == EViewLogicID::HomeSpace ? "HomeSpaceLeaveGameContent"
                                  : _currentScene == EViewLogicID::Game    ? "GameLeaveGameContent"
                                                                           : "";
            ShowConfirmPopup("LeaveGameTitle", content, "LeaveGameButton",
                             [this] { QuitGameEnterButtonOnClick(); });
        });
    } else if (name == "ReturnHome") {
        // Before the tutorial is through there is no hub to return to.
        auto* user = UserRuntimeData::Instance.get();
        const APIProfile* profile =
            user && user->playerProfile.Profile() ? &*user->playerProfile.Profile() : nullptr;
        // Decided once, while the page is built. A state of 6 hides the button and 7 leaves it;
        // without a profile or a skipTutorial entry it stays visible too.
        if (profile && profile->skipTutorial &&
            static_cast<int>(profile->skipTutorial->OnboardingState) <= 6) {
            button->SetVisible(false);
            button->SetTouchable(false);
        }
        // Goes through _instance instead of capturing this, and does nothing when no menu is
        // registered. The confirm handler inside captures nothing and so depends on no menu
        // object.
        button->onClick.Set([] {
            if (!_instance) return;
            AudioService::PostButtonClickEvent();
            _instance->ShowConfirmPopup(
                "ReturnToHomeSpaceTitle", "ReturnToSocialHubContent", "ReturnToSocialHubButton", [] {
                    Logger::Log("GameSettingsViewLogic.BackToSocialHubEnterButtonOnClickAsync");
                    PublishOnSingleton(ReturnToHubButtonEvent{});
                    AudioService::PostButtonClickEvent();
                    SettingsServices::Current().backToSocialHub();
                });
        });
    }
}

// Quit and ReturnHome share this one popup, so title, content, button label and handler are all
// rewritten before it is shown. Setting only some of them would pair one question with the other's
// action.
void GameSettingsViewLogic::ShowConfirmPopup(const std::string& titleKey, const std::string& contentKey,
                                             const std::string& buttonKey, std::function<void()> onEnter) {
    auto* popup = GameSettingsView->m_ConfirmPopUp;
    popup->m_Title->SetText(Translated(titleKey));
    popup->m_Content->SetText(contentKey.empty() ? std::string() : Translated(contentKey));
    popup->m_EnterButton->SetTitle(Translated(buttonKey));
    popup->m_EnterButton->onClick.Set(std::move(onEnter));
    GameSettingsView->m_ShowPopUp->Play();
}

// In a game the application quits at once, without a save. From the home space a save is started
// first, and OnSaveGameResult does the quitting once it has succeeded.
void GameSettingsViewLogic::QuitGameEnterButtonOnClick() {
    AudioService::PostButtonClickEvent();
    if (_currentScene == EViewLogicID::Game) {
        Logger::Log("Quit Game");
        loom::Application::Quit();
    } else if (_currentScene == EViewLogicID::HomeSpace) {
        GameSettingsView->m_Loading->SetVisible(true);
        GameSettingsView->m_SavingGame->Play();
        messageHub->Publish(ExitButtonEvent{});
        // Must be set before StartSave: OnSaveGameResult reads it, and a result arriving during
        // the call would otherwise count as a plain save and not quit.
        _waitingToQuitGame = true;
        StartSave();
    }
}

void GameSettingsViewLogic::StartSave() {
    SettingsServices::Current().saveGame(MenuSave());
}

// Runs at creation and again after each profile fetch. HasCatNFT hides both notes; otherwise a
// non-empty bind code swaps the trial text for the guest block. With no code only the guest block
// is hidden, and the trial text keeps its current state.
void GameSettingsViewLogic::UpdateFreeAccountMessage() {
    if (!GameSettingsView) return;
    auto& v = *GameSettingsView;
    auto* user = UserRuntimeData::Instance.get();
    const APIProfile* profile =
        user && user->playerProfile.Profile() ? &*user->playerProfile.Profile() : nullptr;
    if (user && user->playerProfile.HasCatNFT()) {
        v.m_TrialVersionText->SetVisible(false);
        v.m_GuestVersion->SetVisible(false);
        return;
    }
    const std::string* code =
        profile && profile->details && profile->details->bindCode ? &*profile->details->bindCode : nullptr;
    if (!code || code->empty()) {
        v.m_GuestVersion->SetVisible(false);
        return;
    }
    // The bind code links this guest account elsewhere: it is shown cut
    // short, copied only on a click and never written to the log.
    Logger::RegisterSecret(*code);
    v.m_TrialVersionText->SetVisible(false);
    v.m_GuestVersion->SetVisible(true);
    auto* button = v.m_GuestVersion->m_BindCodeButton;
    // substr from position 0 accepts a code shorter than kBindCodeShown and returns all of it; the
    // dots are added either way.
    button->m_BindCodeText->SetText(code->substr(0, kBindCodeShown) + "...");
    // The handler keeps its own copy of the code, because the pointer leads into profile data that
    // may be replaced before the click. A later fetch sets a new handler with the new code.
    button->onClick.Set([button, full = *code] {
        loom::Clipboard::SetSystemCopyBuffer(full);
        button->m_tickIcon->SetVisible(true);
        button->m_pasteIcon->SetVisible(false);
    });
}

// Responses for other toggles pass through the same event and are ignored. Opening also resets the
// copy icons, so a tick from an earlier visit does not suggest that the code was just copied.
void GameSettingsViewLogic::OnResponseUIToggleEvent(ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::GameSettings) return;
    if (e.CanToggleOn) {
        AudioService::PostEvent("Play_OpenSettings");
        MoveToFront();
        SetViewVisible(true);
        PublishOnSingleton(ServerPauseGameEvent{true, EPauseSource::GameSettings});
        if (GameSettingsView) {
            auto* button = GameSettingsView->m_GuestVersion->m_BindCodeButton;
            button->m_pasteIcon->SetVisible(true);
            button->m_tickIcon->SetVisible(false);
        }
    } else {
        ResumeGame();
    }
    // The four other screens get the opposite permission: blocked while this menu is open, allowed
    // again once it closes.
    for (auto t : {EUIToggle::Arsenal, EUIToggle::Backpack, EUIToggle::MiniMap, EUIToggle::SableBean})
        UIToggleMediator::SetIsAllowedToToggle(t, !e.CanToggleOn);
}

// Closes the open sub-panels along with the menu, so the next opening does not start inside one.
// The visibility test keeps hide transitions from playing on panels that are already closed. The
// unpause carries the same source as the pause sent on opening, and goes out even without a
// layout.
void GameSettingsViewLogic::ResumeGame() {
    if (GameSettingsView) {
        auto& v = *GameSettingsView;
        const std::pair<loom::ui::UIObject*, loom::ui::Transition*> panels[] = {
            {v.m_ConfirmPopUp, v.m_HidePopUp},
            {v.m_GraphicsSetting, v.m_HideGraphicSetting},
            {v.m_AudioSetting, v.m_HideAudioSetting},
            {v.m_rebindPopup, v.m_HideRebindPopup},
            {v.m_GameplaySetting, v.m_HideGameplaySetting}};
        for (auto [panel, hide] : panels)
            if (panel->visible()) hide->Play();
    }
    messageHub->Publish(RemoveControlViewEvent{});
    SetViewVisible(false);
    PublishOnSingleton(ServerPauseGameEvent{false, EPauseSource::GameSettings});
}

// Reads the real size and mode on every opening, so arrow choices that were never applied are
// forgotten.
void GameSettingsViewLogic::OpenGraphics() {
    messageHub->Publish(GraphicButtonEvent{});
    AudioService::PostButtonClickEvent();
    GameSettingsView->m_ShowGraphicSetting->Play();
    const int w = loom::Screen::width(), h = loom::Screen::height();
    auto it = std::find_if(_resolutions.begin(), _resolutions.end(),
                           [&](const loom::Resolution& r) { return r.width == w && r.height == h; });
    // A current resolution below 60 Hz is not offered: show the first one.
    _selectedResolutionIndex = it == _resolutions.end() ? 0 : static_cast<int>(it - _resolutions.begin());
    _selectedScreenModeIndex = static_cast<int>(loom::Screen::fullScreenMode());
    ShowResolution();
    ShowScreenMode();
}

void GameSettingsViewLogic::ShowResolution() {
    auto* text = GameSettingsView->m_GraphicsSetting->m_Resolution->m_content;
    if (_resolutions.empty()) {
        text->SetText("");
        return;
    }
    // The index is in range here because OpenGraphics and Wrap only produce positions within the
    // list. For an empty list they still produce 0, hence the test above.
    const auto& r = _resolutions[static_cast<size_t>(_selectedResolutionIndex)];
    text->SetText(loom::Format("{0} x {1}", r.width, r.height));
}

// Wrap keeps the lookup within entries 0 to 3 even if the platform reports a mode outside them; a
// value of 4 would show entry 0.
void GameSettingsViewLogic::ShowScreenMode() {
    GameSettingsView->m_GraphicsSetting->m_ScreeMode->m_content->SetText(
        SCREEN_MODE[static_cast<size_t>(Wrap(_selectedScreenModeIndex, 4))]);
}

// The list is circular: with five entries, next from 4 gives 5 % 5 = 0 and previous from 0 gives
// 4.
void GameSettingsViewLogic::SwitchResolutionButtonOnClick(bool toNext) {
    AudioService::PostButtonClickEvent();
    _selectedResolutionIndex =
        Wrap(_selectedResolutionIndex + (toNext ? 1 : -1), static_cast<int>(_resolutions.size()));
    if (GameSettingsView) ShowResolution();
}

// Mode 2 is stepped over in the direction of travel: next from 1 lands on 2 and becomes 3,
// previous from 3 lands on 2 and becomes 1. A fixed replacement would trap the player in one
// direction. Next from 3 wraps to 0.
void GameSettingsViewLogic::SwitchScreenModeButtonOnClick(bool toNext) {
    AudioService::PostButtonClickEvent();
    int index = Wrap(_selectedScreenModeIndex + (toNext ? 1 : -1), 4);
    // The arrows never offer a maximized window.
    if (index == 2) index = toNext ? 3 : 1;
    _selectedScreenModeIndex = index;
    if (GameSettingsView) ShowScreenMode();
}

// Loads one channel's stored level, full if none is stored, into the slider, the bar and the sound
// engine. The bar takes a fraction, so half of SLIDER_MAX fills it to 0.5.
void GameSettingsViewLogic::SetupAudio(UI_VolumeSlider* volume, const char* channel) {
    const std::string c = channel;
    const std::string mute = "Mute_" + c;
    auto* slider = volume->m_slider;
    auto* fill = volume->m_bar_display;
    const float stored = PlayerPrefs::GetFloat(c, SLIDER_MAX);
    slider->SetValue(stored);
    fill->fillAmount = stored / SLIDER_MAX;
    // A muted channel stays silent until its switch on the settings screen.
    AudioService::SetRTPCValue(c, PlayerPrefs::GetInt(mute, 0) == 1 ? 0.0f : stored);
    // Attached after SetValue, so loading the stored level cannot trigger it. The mute flag is
    // read on each change because it can be switched elsewhere meanwhile. While muted, the new
    // level is saved but not sent to the sound engine.
    slider->onChanged.Set([slider, fill, c, mute] {
        const float value = static_cast<float>(slider->value());
        fill->fillAmount = value / static_cast<float>(slider->max());
        if (PlayerPrefs::GetInt(mute, 0) != 1) AudioService::SetRTPCValue(c, value);
        PlayerPrefs::SetFloat(c, value);
    });
}

// The preference is written before the event goes out, so a listener that reads it back already
// finds the new value.
void GameSettingsViewLogic::CameraShakeToggleOnClick(bool isToggleOn) {
    PlayerPrefs::SetInt("CameraShakeToggle", isToggleOn ? 1 : 0);
    GameSettingsView->m_CameraShakeToggle->m_Toggle->SetSelectedPage(isToggleOn ? "on" : "off");
    AudioService::PostButtonClickEvent();
    messageHub->Publish(ToggleShakeCameraEvent{isToggleOn});
}

void GameSettingsViewLogic::ShowLastSave(const std::string& when) {
    if (GameSettingsView)
        GameSettingsView->m_LastSaveTime->SetText(Translated("LastSaveContent") + " " + when);
}

// Handles the result of the plain save and of the save before quitting alike, up to the flag test;
// a plain save ends there.
void GameSettingsViewLogic::OnSaveGameResult(bool success) {
    if (GameSettingsView) GameSettingsView->m_Loading->SetVisible(false);
    ShowLastSave(loom::DateTime::Now().ToString("dd/MM/yyyy hh:mm tt"));
    if (!_waitingToQuitGame) return;
    // Quitting after a failed save would lose the progress the player asked
    // to keep: the wait ends and the failure stays on screen instead.
    _waitingToQuitGame = false;
    // The flag is already lowered at this point. Left set after a failure, it would make the next
    // successful plain save close the application.
    if (!success) return;
    Logger::Log("Quit Game");
    loom::Application::Quit();
}

// Messages without the inventories part leave the shown time alone. With it, the server's Unix
// timestamp becomes the last-save text, or a dash when no timestamp came along.
void GameSettingsViewLogic::OnInventoryUpdate(InventoryListUpdateFromServerEvent& e) {
    if (!e.Has(InventoryType::inventories)) return;
    if (e.ApiInventory && e.ApiInventory->inventories_updated_at) {
        const auto at =
            TimeHelper::UnixTimeStampToDateTime(static_cast<double>(*e.ApiInventory->inventories_updated_at));
        ShowLastSave(at.ToString("dd/MM/yyyy hh:mm tt"));
    } else {
        ShowLastSave("-");
    }
}

void GameSettingsViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // Destroys the rows while the view is being removed, since they must not outlive the page. The
    // vector itself stays, because the key-binding page holds a pointer to it.
    _bindingList.clear();
    // Covers a removal that never went through ResumeGame, such as one at the end of a game, which
    // would otherwise leave this menu's pause in force.
    PublishOnSingleton(ServerPauseGameEvent{false, EPauseSource::GameSettings});
}

// Has to run before the GameSettings view is first requested. Each request builds a new object,
// which becomes _instance only in CreatePopup.
void RegisterPauseMenu() {
    UIService::SetViewLogicFactory(EViewLogicID::GameSettings, [](const ScreenInputs& in) {
        return std::make_shared<GameSettingsViewLogic>(in);
    });
}

}  // namespace Quillmoor
