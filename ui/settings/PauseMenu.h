#pragma once
// The mission's and the home space's pause menu: a hidden popup the mission
// screen prepares, shown and hidden through the toggle registry's
// `GameSettings`. While it is shown it asks the server to pause the round
// (the round manager decides whether this client may) and locks the other
// full-screen toggles. It offers resume, save, graphics, volumes, key
// bindings, skill auto-aim, how-to-play, quit and return to the social hub,
// and shows a guest account's bind code, copied only on the player's click.
//
// Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/EViewLogicID.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Screen.h"
#include "ui/settings/KeyBinding.h"

namespace loom::ui {
class UIButton;
class UIComponent;
}  // namespace loom::ui
namespace Quillmoor {

namespace GameSettings {
class UI_GameSettingsView;
class UI_VolumeSlider;
}  // namespace GameSettings

struct ResponseUIToggleEvent;
struct InventoryListUpdateFromServerEvent;

class GameSettingsViewLogic : public ViewLogic {
public:
    explicit GameSettingsViewLogic(const ScreenInputs& in);
    ~GameSettingsViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void ResumeGame();
    void SwitchResolutionButtonOnClick(bool toNext);
    void SwitchScreenModeButtonOnClick(bool toNext);

    static constexpr float SLIDER_MAX = 100.0f;
    static constexpr std::array<const char*, 4> SCREEN_MODE = {"Fullscreen", "Windowed Fullscreen",
                                                               "Maximized Window", "Windowed"};
    // The bind code's characters shown before "...".
    static constexpr size_t kBindCodeShown = 20;

    GameSettings::UI_GameSettingsView* layout() const { return GameSettingsView.get(); }
    int selectedResolutionIndex() const { return _selectedResolutionIndex; }
    int selectedScreenModeIndex() const { return _selectedScreenModeIndex; }
    const KeyBindingRows& bindingList() const { return _bindingList; }

private:
    void WireButton(loom::ui::UIObject* child);
    void UpdateFreeAccountMessage();
    void OnResponseUIToggleEvent(ResponseUIToggleEvent& e);
    void OnSaveGameResult(bool success);
    void OnInventoryUpdate(InventoryListUpdateFromServerEvent& e);
    void ShowLastSave(const std::string& when);
    void StartSave();
    void OpenGraphics();
    void ShowResolution();
    void ShowScreenMode();
    void SetupAudio(GameSettings::UI_VolumeSlider* volume, const char* channel);
    void CameraShakeToggleOnClick(bool isToggleOn);
    void ShowConfirmPopup(const std::string& titleKey, const std::string& contentKey,
                          const std::string& buttonKey, std::function<void()> onEnter);
    void QuitGameEnterButtonOnClick();

    static inline GameSettingsViewLogic* _instance = nullptr;
    std::shared_ptr<GameSettings::UI_GameSettingsView> GameSettingsView;
    std::vector<loom::Resolution> _resolutions;
    int _selectedResolutionIndex = 0;
    int _selectedScreenModeIndex = 0;
    bool _waitingToQuitGame = false;
    EViewLogicID _currentScene = static_cast<EViewLogicID>(-1);
    KeyBindingRows _bindingList;
    std::unique_ptr<UI_RebindingPopup> _keyBindings;
};

// Registered by RegisterSettingsScreens.
void RegisterPauseMenu();

}  // namespace Quillmoor
