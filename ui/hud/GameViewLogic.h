#pragma once
// The mission screen: the HUD over a running mission, a campaign chapter,
// the tutorial map and the quick-match maps. It gathers the HUD widgets of
// its layout, follows the room players' pings and health, the boss bar, the
// per-quest panel, and hosts the touch controls (buttons, the shoot stick,
// skill cooldown sweeps and charge stacks, the dash and weapon timers).
// Only the phone layout is wired; the desktop road differs where a handler
// acts on phones only.
//
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/player/PlayerProfile.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"
#include "ui/hud/HudServices.h"

namespace loom::ui {
class UIObject;
class UIProgressBar;
class UITextField;
class Controller;
}  // namespace loom::ui

namespace Quillmoor {

namespace Game {
class UI_GameView_Mobile;
class UI_TopLeftComponent;
class UI_FriendIcon;
class UI_Ping;
class UI_SkillButton;
class UI_DashPanel;
}  // namespace Game

// A per-quest panel of the layout's quest loader.
class IQuestView {
public:
    virtual ~IQuestView() = default;
    virtual void Init(TokenList& tokens, IMessageHub* hub) = 0;
    virtual void OnRemove() {}
};

class GameLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
    std::string DisplayName() const;
    // The sprite of the player's current cat image; none without a profile.
    PlayerProfile::Image GetSelectedNFTImage() const;
    bool CompletedControlTutorial() const;
    // Marks the control tutorial done in the profile and stores it.
    void CompleteControlTutorial(std::function<void()> onTutorialSaveSuccess);
};

// The ping of a player as "<n> ms" and its page: 0 up to 100, 1 to 299, 2 from 300.
std::string PingText(int32_t ping);
int PingPage(int32_t ping);
// The remaining time of a cooldown: whole seconds rounded up from 1 s, one
// decimal below.
std::string CooldownText(float remainingSeconds);

class GameViewLogic : public ViewLogic {
public:
    // One numeric tween of a timer slot.
    class TweenerWrapper {
    public:
        TweenerWrapper(float startValue, std::string label)
            : _label(std::move(label)), _tweenValue(startValue) {}
        float GetValue() const { return _tweenValue; }
        void SetValue(float v) { _tweenValue = v; }
        void SetPaused(bool paused);
        void Kill();
        void WithTween(loom::tween::Tween tween) { _tween = std::move(tween); }
        void ForgetTween() { _tween.reset(); }
        bool HasTween() const { return _tween.has_value() && _tween->IsActive(); }
        const std::string& label() const { return _label; }

    private:
        int32_t _id = 0;
        std::string _label;
        float _tweenValue;
        std::optional<loom::tween::Tween> _tween;
    };

    explicit GameViewLogic(const ScreenInputs& in);

    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    // The full-screen minimap's open and close: the main panel hides while it is open.
    void OnMiniMapOpen(bool open);

    // Asks whether to leave the tutorial; no control of the layout calls it.
    void SkipTutorialConfirmation();

    Game::UI_GameView_Mobile* layout() const { return _mobile; }
    IQuestView* questView() const { return _questView; }
    size_t friendIconCount() const { return _playerIcons.size(); }

private:
    void SetUpControls();
    void WireButtons();
    void SetUpMultiplayerUI();
    void ReleaseMultiplayerUI();
    void LoadQuestView();
    void OnPingUpdated(PlayerRef player, int32_t ping);
    void ShowPing(Game::UI_Ping* ping, int32_t value);
    void RefreshUseItem();
    void UpdateAimLock();
    void MoveShootIndicator(loom::Vector2 offset);
    void StartSkillCooldown_Mobile(float duration, Game::UI_SkillButton* button, ESkillType type,
                                   std::shared_ptr<TweenerWrapper>& slot);
    void SetCooldownState(Game::UI_SkillButton* button, bool on);
    template <class Button>
    void UpdateStack(Button* button, bool hasStack, const std::optional<int32_t>& count,
                     const std::optional<float>& duration, std::optional<loom::tween::Tween>& slot,
                     bool killFirst);
    void RestartTimer(loom::ui::UIProgressBar* bar, loom::ui::Controller* cooldown, float seconds,
                      std::optional<loom::tween::Tween>& slot);
    Game::UI_SkillButton* SkillButton(ESkillType type) const;
    void Show(loom::ui::UIObject* part, bool shown);

    std::shared_ptr<GameLogic> _logic;
    std::shared_ptr<Game::UI_GameView_Mobile> _mobileRoot;
    Game::UI_GameView_Mobile* _mobile = nullptr;
    Game::UI_TopLeftComponent* _topLeft = nullptr;
    struct FriendEntry {
        Game::UI_FriendIcon* icon = nullptr;
        loom::Signal<PlayerRef, int32_t>* pingChanged = nullptr;
        loom::SignalConnection connection = 0;
        void Disconnect() {
            if (pingChanged) pingChanged->Disconnect(connection);
            pingChanged = nullptr;
        }
    };
    std::map<PlayerRef, FriendEntry> _playerIcons;
    // The local player's own ping, shown in the top left corner (no icon).
    FriendEntry _localPing;
    IQuestView* _questView = nullptr;
    // The HUD widget name of a quest panel bound beside its layout, or empty.
    std::string _questWidget;
    InventorySystemUI* _inventorySystem = nullptr;
    bool _onboardingMap = false;
    bool _tutorialMap = false;
    // The shoot stick's knob: the hosted ShootButton's transform, which
    // follows the finger's offset from where it landed (y upward).
    loom::Handle<loom::Transform> _shootIndicator;
    loom::Vector2 _shootStart;
    loom::Vector2 _shootOffset;
    // The copies of the round's sticks this screen hosts; gone with it.
    std::vector<loom::Handle<loom::GameObject>> _hostedSticks;

    std::array<std::shared_ptr<TweenerWrapper>, 3> _skillCooldownTweeners;
    std::array<std::optional<loom::tween::Tween>, 3> _skillStackCooldownTweeners;
    std::optional<loom::tween::Tween> _dashStackCooldownTweener;
    std::optional<loom::tween::Tween> _dashCooldownTweener;
    std::optional<loom::tween::Tween> _weaponCooldownTweener;
    // The desktop layout's weapon bar; the phone layout has none.
    loom::ui::UIProgressBar* m_WeaponCooldownTimer = nullptr;
    loom::ui::Controller* m_WeaponIsOnCooldown = nullptr;
    int _skipTutorialCount = 0;
};

}  // namespace Quillmoor
