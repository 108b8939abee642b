#pragma once
// The home-space screen: the heads-up display of the player's home space
// between missions and of the social hub. `HomeSpaceLogic` lives for the run
// and remembers the popups owed while another scene was shown (a lost
// mission session, a full social-hub channel); `HomeSpaceViewLogic` opens
// the screen: it binds the phone layout ("HomeSpaceView_Mobile", the only
// one bound: a desktop opening skips the panels that only the phone has),
// registers the screen's toggles, sets up the top bar, side menu and the
// neighbours' widgets, shows the owed popups and then runs the start-of-view
// queue (first-name panel, daily bonus, new pack, onboarding rewards) one
// popup at a time. While open it answers the dash displays, cinema mode, the
// control panel, the social hub, logout, pack offers and the redeem-code
// toggle; removal releases what it set up.
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/ui/ActionQueue.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

struct ScreenInputs;
struct APIProfile;
struct DashEvent;
struct UpdateDashStackUIEvent;
class UI_TopBar;
class UI_HomeMenuPanel;
class UI_DailyBonusPanel;
class UI_EnterRedeemCodeView;
namespace HomeSpace {
class UI_HomeSpaceView_Mobile;
}

class HomeSpaceLogic : public SystemLogic {
public:
    HomeSpaceLogic(UserRuntimeData* userRuntimeData, IMessageHub* hub);
    ~HomeSpaceLogic() override;
    HomeSpaceLogic(const HomeSpaceLogic&) = delete;
    HomeSpaceLogic& operator=(const HomeSpaceLogic&) = delete;

    // The profile of the runtime user data, or null.
    const APIProfile* Profile() const;
    // Shows the owed popups: the lost session's first, then the full channel's.
    void CheckHandlingWhenCreateView();
    // Saves the profile's tutorial record; the result is not waited for.
    void UpdateTutorialSave();

    bool showGameSceneDisconnectedPopUp() const { return _showGameSceneDisconnectedPopUp; }
    bool failedToJoinChannel() const { return _failedToJoinChannel; }

private:
    void ShowNextOwedPopup();
    bool _showGameSceneDisconnectedPopUp = false;
    int32_t _gameSceneDisconnectedReason = 0;
    bool _failedToJoinChannel = false;
    int32_t _failedSelectedChannel = 0;
    std::deque<std::pair<std::string, std::string>> _owedPopups;  // title, content
    bool _showingOwedPopup = false;
    TokenList _tokens;
};

class HomeSpaceViewLogic final : public ViewLogic {
public:
    explicit HomeSpaceViewLogic(const ScreenInputs& in);
    ~HomeSpaceViewLogic() override;

    // The open home-space screen, or null.
    static HomeSpaceViewLogic* Instance() { return _instance; }

    void CreateView(const ViewInfo* viewInfo) override;
    void OnUpdate() override;
    void OnBeforeRemove() override;
    void TryStartQuickMatch_Mobile(const std::string& roomName);

    ActionQueue& homeSpaceViewStartActionQueue() { return _startQueue; }
    TokenList& tokens() { return tokenList; }
    IMessageHub* hub() const { return messageHub; }
    // The bound phone view, or null.
    HomeSpace::UI_HomeSpaceView_Mobile* phoneView() const { return _mobile.get(); }
    UI_TopBar* topBar() const { return _topBar.get(); }
    UI_HomeMenuPanel* homeMenuPanel() const { return _homeMenuPanel.get(); }
    bool isInventoryExpanded() const { return _isInventoryExpanded; }

private:
    void SetupMobileUI();
    void SetupMobileButtons();
    void Init();
    void InitToolbar();
    void CheckOnboarding();
    void SetupFirstTimeSetPlayerNamePanel();
    void SetupWeaponButton();
    void OnDashEvent(const DashEvent& e);
    void OnUpdateDashStackUIEvent(const UpdateDashStackUIEvent& e);
    void GoToSocialHub();
    void GoToLogin();
    void OpenWidgets(int from, int to);
    loom::Task<void> PrepareGachaVideo(std::shared_ptr<bool> alive);

    std::shared_ptr<HomeSpaceLogic> _logic;
    ActionQueue _startQueue;
    std::shared_ptr<HomeSpace::UI_HomeSpaceView_Mobile> _mobile;
    std::unique_ptr<UI_TopBar> _topBar;
    std::unique_ptr<UI_HomeMenuPanel> _homeMenuPanel;
    std::unique_ptr<UI_DailyBonusPanel> _dailyBonusPanel;
    std::unique_ptr<UI_EnterRedeemCodeView> _redeemCodeView;
    loom::tween::Tween _dashCooldownTweener;
    loom::tween::Tween _dashStackCooldownTweener;
    std::shared_ptr<bool> _gachaVideoAlive;
    // The copy of the scene's movement stick that the joystick holder shows.
    loom::Handle<loom::GameObject> _hostedStick;
    bool _isInventoryExpanded = true;
    static inline loom::DeviceSlot<HomeSpaceViewLogic> _instance;
};

// Puts the home-space screen's classes in the screen registry; at boot,
// before the registry is initialised.
void RegisterHomeSpaceScreen();

}  // namespace Quillmoor
