#pragma once
// The home space's settings popup. Every control stores its preference at
// once (the desktop resolution and screen mode go to the display instead):
// language, region (greyed while a networked session exists), three volumes
// with their mute switches, graphics quality, frame rate, camera shake, and
// on desktop the resolution, the screen mode and the key-binding page. The
// phone layout has an account page instead: link the external sign-in,
// change the display name, log out.
//
// Main thread only. The popup opens and closes through the toggle registry's
// `GameSettings`.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Screen.h"
#include "ui/settings/KeyBinding.h"

namespace loom::ui {
class UIComboBox;
class UIComponent;
class UIObject;
class UISlider;
}  // namespace loom::ui
namespace Quillmoor {

namespace GameSettingsV2 {
class UI_GameSettingsV2View;
class UI_GameSettingsV2View_Mobile;
class UI_GeneralContent;
class UI_Toggle2;
}  // namespace GameSettingsV2

struct ResponseUIToggleEvent;
struct SaveGameParameters;
struct SaveGameResultEvent;
struct InventoryListUpdateFromServerEvent;

// What the settings screens read of other subsystems; tests and the
// application replace the parts they need.
struct SettingsServices {
    std::function<bool()> isMobile;
    // A networked session object exists (the region cannot change then).
    std::function<bool()> inSession;
    std::function<void(const std::string&)> setRegion;
    // The external sign-in of the onboarding subsystem: calls back with the
    // identity token on success and with nothing on failure or cancel.
    std::function<void(std::function<void(const std::string* token)>)> signInExternal;
    std::function<void()> signOutExternal;
    // Starts a save of the player's data without waiting for it; the
    // result comes as `SaveGameResultEvent`.
    std::function<void(const SaveGameParameters&)> saveGame;
    // Leaves the round for the social hub.
    std::function<void()> backToSocialHub;
    // Build settings (QUILLMOOR_TERMS_URL, QUILLMOOR_PRIVACY_URL,
    // QUILLMOOR_SUPPORT_ADDRESS).
    std::string termsUrl;
    std::string privacyUrl;
    std::string supportAddress;

    static SettingsServices& Current();
    static void Reset();
};

// The issuer identifier that marks a linked external account in the
// profile's provider list.
inline constexpr const char* kExternalProviderIssuer = "https://accounts.google.com";

struct StoredLevels {
    static constexpr const char* Channels[3] = {"MasterVolume", "BGMVolume", "SFXVolume"};
};

class GameSettingsV2Logic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
    // Starts the external sign-in; its token goes to the backend's link
    // request (and is never logged).
    void LinkExternal(std::function<void()> onSignInFailed);
    void SignOut();
    void SetDisplayName(const std::string& name, std::function<void()> onSuccess,
                        std::function<void()> onFailed);
};

class GameSettingsV2ViewLogic : public ViewLogic {
public:
    explicit GameSettingsV2ViewLogic(const ScreenInputs& in);
    ~GameSettingsV2ViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    // The offered resolutions of the current refresh rate (else of 60 Hz).
    static std::vector<loom::Resolution> SelectableResolutions();

    const KeyBindingRows& bindingList() const { return _bindingList; }
    UI_RebindingPopup* keyBindingPage() const { return _keyBindings.get(); }

private:
    void SetupGeneralPage(GameSettingsV2::UI_GeneralContent* general);
    void SetupAudio(loom::ui::UISlider* slider, GameSettingsV2::UI_Toggle2* toggle, const char* channel);
    void SetQuality(int index);
    void ApplyFrameRate(int index);
    void SaveCameraToggle(GameSettingsV2::UI_Toggle2* toggle);
    void ApplyResolutionAndScreenMode();
    void ResetButtonOnClick();
    void SetupAccountPage();
    void OnResponseUIToggleEvent(ResponseUIToggleEvent& e);
    void OnSaveGameResultEvent();
    void OnInventoryUpdate(InventoryListUpdateFromServerEvent& e);
    void SetLoading(bool shown);
    void ShowLastSave(const std::string& when);

    std::shared_ptr<GameSettingsV2Logic> _logic;
    std::shared_ptr<GameSettingsV2::UI_GameSettingsV2View> _view;
    std::shared_ptr<GameSettingsV2::UI_GameSettingsV2View_Mobile> _mobileView;
    std::vector<loom::Resolution> _resolutions;
    int _selectedResolutionIndex = 0;
    int _selectedScreenModeIndex = 0;
    GameSettingsV2::UI_GeneralContent* m_GeneralContent = nullptr;
    loom::ui::UIObject* m_Loading = nullptr;
    loom::ui::UITextField* m_LastSaveTime = nullptr;
    KeyBindingRows _bindingList;
    std::unique_ptr<UI_RebindingPopup> _keyBindings;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

void RegisterSettingsScreens();

}  // namespace Quillmoor
