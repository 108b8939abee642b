#pragma once
// The weapon offer of the wave action panel: a row of weapon cards and the
// primary and secondary slots. The player drags a card onto an unlocked
// slot; the slot reports the choice half a second (real time) later. The
// opener decides the locks, the slots' weapons and the keep button; the page
// only presents and reports.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/CombatEvents.h"
#include "generated/ui/Game.h"
#include "platform/engine/Color.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

// A stat as four segments: every sub-bar takes the value, their own ranges
// decide how much of each fills.
struct UI_PreviewBar {
    static void SetValue(Game::UI_PreviewBar* bar, double value);
};

// One weapon card of the offer.
class UI_WeaponOption {
public:
    // A skill tag's colour and its text with "_" as a blank.
    static loom::Color SkillTagColor(int32_t tag, const std::string& weaponName);
    static std::string SkillTagText(int32_t tag);

    explicit UI_WeaponOption(Game::UI_WeaponOption* view) : _view(view) {}
    static std::shared_ptr<UI_WeaponOption> Of(loom::ui::UIObject* part);
    void Init(const UI_WeaponOptionProps& props);
    void Reset();
    const std::optional<UI_WeaponOptionProps>& Props() const { return _props; }
    Game::UI_WeaponOption* view() const { return _view; }

private:
    Game::UI_WeaponOption* _view;
    std::optional<UI_WeaponOptionProps> _props;
    std::optional<loom::tween::Tween> _tween1, _tween2;
};

// The card of a weapon the player already holds: its picture, name, level
// and description under the rarity's look.
class UI_ExistingWeaponOption {
public:
    explicit UI_ExistingWeaponOption(Game::UI_ExistingWeaponOption* view) : _view(view) {}
    static std::shared_ptr<UI_ExistingWeaponOption> Of(loom::ui::UIObject* part);
    void Init(const BaseWeaponSO* baseWeaponSO, int32_t level);

private:
    Game::UI_ExistingWeaponOption* _view;
};

class UI_WeaponSlot {
public:
    explicit UI_WeaponSlot(Game::UI_WeaponSlot* view) : _view(view) {}
    static std::shared_ptr<UI_WeaponSlot> Of(loom::ui::UIObject* part);
    void Init(const UI_WeaponSlotProps& props);
    void SelectWeapon(const UI_WeaponOptionProps& weaponOptionProps);
    void ShowWeapon();
    // Cancels the last pending report.
    void Reset();
    bool IsLocked() const { return _props.IsLocked; }
    const UI_WeaponSlotProps& props() const { return _props; }
    Game::UI_WeaponSlot* view() const { return _view; }

private:
    Game::UI_WeaponSlot* _view;
    UI_WeaponSlotProps _props;
    std::optional<loom::tween::Tween> _delayCallTween;
};

class UI_DragWeapon {
public:
    explicit UI_DragWeapon(Game::UI_DragWeapon* view) : _view(view) {}
    static std::shared_ptr<UI_DragWeapon> Of(loom::ui::UIObject* part);
    void UpdateDragWeapon(Game::UI_WeaponOption* sourceWeaponOption);
    bool TryGetSourceWeaponOptionProps(UI_WeaponOptionProps& props) const;
    void DropOnWeaponSlot();
    void DropOnNothing();
    void Reset();

private:
    Game::UI_DragWeapon* _view;
    Game::UI_WeaponOption* _sourceWeaponOption = nullptr;
};

class UI_WeaponOptionPage {
public:
    static constexpr float SHOW_TUTORIAL_INTERVAL = 2.0f;
    static constexpr float SHOW_TUTORIAL_DURATION = 5.0f;

    explicit UI_WeaponOptionPage(Game::UI_WeaponOptionPage* view) : _view(view) {}
    static std::shared_ptr<UI_WeaponOptionPage> Of(loom::ui::UIObject* part);

    void Init(Game::UI_WaveActionPanel* waveActionPanel, TokenList& tokenList, IMessageHub* messageHub);
    void Reset();
    void OnShowWeaponOptionsEvent(const ShowWeaponOptionsEvent& e);
    void OnHideWeaponOptionsEvent();
    static void ExistingWeaponOptionButtonOnClick(const std::function<void()>& keepExistingWeaponsCallback);

    Game::UI_WeaponOptionPage* view() const { return _view; }

private:
    void StartHints(bool immediate);
    void RunHintCycle(bool shownFirst);
    void StopHints();
    void OnCardDragStart(Game::UI_WeaponOption* card, loom::ui::EventContext& context);
    void OnDragMove();
    void OnDrop();
    void OnCardClick(Game::UI_WeaponOption* card, loom::ui::EventContext& context);
    void SetBothSlots(const char* controller, bool on);

    Game::UI_WeaponOptionPage* _view;
    Game::UI_WaveActionPanel* _waveActionPanel = nullptr;
    IMessageHub* _hub = nullptr;
    bool _isDragging = false;
    std::optional<loom::tween::Sequence> _showTutorialCoroutine;
    bool _firstTimeDrag = false;
    int _onDragWeaponIndex = 0;
};

}  // namespace Quillmoor
