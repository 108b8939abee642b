// The control layer of the mission screen: touch buttons that set the local
// player's input flags, the shoot stick with its aim lock and telegraph,
// skill cooldown sweeps, charge stacks, the dash and weapon timers, the
// use-item button and the tutorial's reveal events.

#include <cmath>

#include "agents/CharacterEvents.h"
#include "agents/player/PlayerInputAction.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/services/Logger.h"
#include "generated/ui/Game.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/input/OnScreenStick.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRoot.h"
#include "ui/hud/GameViewLogic.h"
#include "ui/hud/Joystick.h"

namespace Quillmoor {

using namespace Game;
using namespace MessageHubEvents;
using Agents::PlayerInputAction;

namespace {

// Fetched anew at each use because the buttons are wired once while the instance may come later or
// change; the handlers therefore test it for null each time.
PlayerInputAction* Input() {
    return PlayerInputAction::Instance();
}

// The names serve the log, the cooldown wrappers and the widget keys built in SetUpControls, so
// changing one changes its key as well. Any value without a case of its own is named as the basic
// attack.
const char* SkillName(ESkillType type) {
    switch (type) {
        case ESkillType::MainSkill:
            return "MainSkill";
        case ESkillType::AugmentSkill:
            return "AugmentSkill";
        case ESkillType::PrimaryCharacterSkill:
            return "PrimaryCharacterSkill";
        case ESkillType::SecondaryCharacterSkill:
            return "SecondaryCharacterSkill";
        default:
            return "WeaponBasicAttack";
    }
}

// Touch begin and end of a held button: the page shows the press, the flag follows.
template <class Button>
void WireHeld(Button* button, std::function<void(bool)> setFlag, bool withPage = true) {
    button->onTouchBegin.Add([button, setFlag, withPage](loom::ui::EventContext& context) {
        // The touch is captured so that its end comes back to this button even when the finger has
        // slid off; without that the flag could stay true after the finger lifts.
        context.CaptureTouch();
        if (withPage) button->m_state->SetSelectedPage("pressed");
        setFlag(true);
    });
    button->onTouchEnd.Add([button, setFlag, withPage] {
        if (withPage) button->m_state->SetSelectedPage("default");
        setFlag(false);
    });
}

}  // namespace

UI_SkillButton* GameViewLogic::SkillButton(ESkillType type) const {
    // The secondary character skill and the weapon's basic attack have no sweep here.
    switch (type) {
        case ESkillType::MainSkill:
            return _mobile->m_SkillButton1;
        case ESkillType::AugmentSkill:
            return _mobile->m_SkillButton2;
        case ESkillType::PrimaryCharacterSkill:
            return _mobile->m_SkillButton3;
        default:
            // Callers must expect null for these types; SetUpControls picks the fourth button
            // itself for the secondary character skill.
            return nullptr;
    }
}

// Meant to run once per screen: each call adds its subscriptions to tokenList and its handlers to
// the buttons, so a second run would make them all act twice. _mobile, _topLeft and messageHub
// must be set beforehand.
void GameViewLogic::SetUpControls() {
    auto* hub = messageHub;
    auto* m = _mobile;
    tokenList.push_back(hub->Subscribe<Agents::ToggleInteractUIEvent>(
        [this](Agents::ToggleInteractUIEvent& e) { Show(_mobile->m_InteractButton, e.IsActive); }));
    tokenList.push_back(hub->Subscribe<Agents::ToggleReviveUIEvent>(
        [this](Agents::ToggleReviveUIEvent& e) { Show(_mobile->m_ReviveButton, e.IsActive); }));
    tokenList.push_back(
        hub->Subscribe<TutorialShowDashButtonEvent>([this] { Show(_mobile->m_DashPanel, true); }));
    tokenList.push_back(hub->Subscribe<TutorialShowShootButtonEvent>(
        [this](TutorialShowShootButtonEvent& e) { Show(_mobile->m_ShootJoystick, e.IsShow); }));
    tokenList.push_back(
        hub->Subscribe<TutorialShowSkillButton1Event>([this] { Show(_mobile->m_SkillButton1, true); }));
    tokenList.push_back(
        hub->Subscribe<TutorialShowMapEvent>([this] { _topLeft->m_PlayerPanel->SetVisible(true); }));
    tokenList.push_back(
        hub->Subscribe<TutorialShowHpEvent>([this] { _topLeft->m_PlayerPanel->m_HPBar->SetVisible(true); }));
    tokenList.push_back(
        hub->Subscribe<TutorialShowUseitemButtonEvent>([this] { Show(_mobile->m_UseItemButton, true); }));
    tokenList.push_back(hub->Subscribe<TutorialShowEnergyBarEvent>(
        [this] { _topLeft->m_PlayerPanel->m_showEnergyBar->SetSelectedIndex(1); }));
    tokenList.push_back(hub->Subscribe<TutorialShowSkill1>(
        [this](TutorialShowSkill1& e) { Show(_mobile->m_SkillButton1, e.IsShow); }));
    tokenList.push_back(hub->Subscribe<TutorialShowSkill2>(
        [this](TutorialShowSkill2& e) { Show(_mobile->m_SkillButton2, e.IsShow); }));
    tokenList.push_back(hub->Subscribe<TutorialShowSkill3>(
        [this](TutorialShowSkill3& e) { Show(_mobile->m_SkillButton3, e.IsShow); }));
    tokenList.push_back(hub->Subscribe<ShakeShootJoystickEvent>([this] {
        // A shake still playing is left to finish, so events in quick succession do not restart it
        // from the beginning.
        if (!_mobile->m_ShootJoystick->m_Shake->playing()) _mobile->m_ShootJoystick->m_Shake->Play();
    }));
    tokenList.push_back(hub->Subscribe<LocalGamePausedEvent>([this](LocalGamePausedEvent& e) {
        // Skill sweeps are held through a shared wrapper and stack timers as plain optional
        // tweens, hence the two loops. An empty slot has no tween to pause and is skipped.
        for (auto& slot : _skillCooldownTweeners)
            if (slot) slot->SetPaused(e.isPause);
        for (auto* slot : {&_skillStackCooldownTweeners[0], &_skillStackCooldownTweeners[1],
                           &_skillStackCooldownTweeners[2], &_dashStackCooldownTweener}) {
            if (!*slot) continue;
            if (e.isPause) {
                (*slot)->Pause();
            } else {
                (*slot)->Play();
            }
        }
    }));

    // Without view info only the hub subscriptions above are in place; the sticks, the button
    // handlers and the skill widgets below are left out.
    if (!viewInfo) return;
    // The round keeps its own sticks: the screen hosts copies of them.
    auto hostCopy = [this](const char* key) -> loom::GameObject* {
        loom::GameObject* copy = CopyStickObject(Info<loom::GameObject*>(key).value_or(nullptr));
        if (copy) _hostedSticks.emplace_back(copy);
        return copy;
    };
    if (loom::GameObject* stick = HostMoveJoystick(
            *m->m_JoystickHolder, Info<loom::GameObject*>("movementJoystick").value_or(nullptr)))
        _hostedSticks.emplace_back(stick);
    if (auto* shoot = hostCopy("shootButton")) {
        // The knob is found inside the copy, not in the round's own object, so moving it leaves
        // the original stick alone. If no ShootButton is found, _shootIndicator is not set here
        // and the stick handlers do without a knob.
        m->m_ShootJoystick->m_outerHolder->SetNativeObject(shoot);
        if (auto* button = shoot->GetComponentInChildren<ShootButton>())
            _shootIndicator = button->transform();
    }
    // Runs after the sticks are hosted and before the use-item subscription; it reads the current
    // item itself, so the subscription only has to cover later changes.
    WireButtons();
    tokenList.push_back(
        HudServices::Current().subscribeUseItemChanged
            ? HudServices::Current().subscribeUseItemChanged(*hub, [this] { RefreshUseItem(); })
            : SubscriptionToken{});
    for (auto type : {ESkillType::MainSkill, ESkillType::AugmentSkill, ESkillType::PrimaryCharacterSkill,
                      ESkillType::SecondaryCharacterSkill}) {
        // SkillButton gives null for the secondary character skill, which does have a button to
        // set up, so that one is named here directly.
        UI_SkillButton* button =
            type == ESkillType::SecondaryCharacterSkill ? m->m_SkillButton4 : SkillButton(type);
        HudWidgets::Init(std::string("SkillButton:") + SkillName(type), button, tokenList, hub);
    }
}

void GameViewLogic::WireButtons() {
    auto* m = _mobile;
    // Read once while wiring: the button stays hidden if the service is absent or reports no such
    // weapon, and this code does not ask again later.
    m->m_SwitchGunButton->SetVisible(HudServices::Current().hasAugmentSkillWeapon &&
                                     HudServices::Current().hasAugmentSkillWeapon());
    m->m_SwitchGunButton->onClick.Add([] {
        if (Input()) Input()->SetSwitchGunPressed(true);
    });

    // The shoot stick: its knob (the indicator) follows the finger's offset
    // from where it landed, y upward, and goes back when it lifts; the aim
    // lock and the telegraph read the knob. While the finger is on it the
    // hosted shoot button holds the fire button and leans the aim stick.
    auto* stick = m->m_ShootJoystick;
    // Looked up from the knob at each touch instead of being captured, so a hosted stick that has
    // gone away gives null here and not a stale pointer.
    auto button = [this]() -> ShootButton* {
        loom::Transform* knob = _shootIndicator.Get();
        return knob ? knob->gameObject()->GetComponent<ShootButton>() : nullptr;
    };
    stick->onTouchBegin.Add([this, button](loom::ui::EventContext& context) {
        context.CaptureTouch();
        // The landing point is the origin of all later offsets, so the stick starts at zero
        // wherever on the control the finger comes down.
        _shootStart = context.inputEvent.position;
        MoveShootIndicator({});
        // Must follow MoveShootIndicator, since the lock is worked out from the knob's position
        // and would otherwise use the one left by the last touch.
        UpdateAimLock();
        if (HudServices::Current().telegraph && HudServices::Current().telegraph())
            HudServices::Current().telegraph()->OnTouchStart(ESkillType::WeaponBasicAttack);
        if (ShootButton* b = button()) b->Hold({});
    });
    stick->onTouchMove.Add([this, button](loom::ui::EventContext& context) {
        auto p = context.inputEvent.position;
        // Screen y grows downward, so it is subtracted the other way round: a finger that landed
        // at (100, 200) and is now at (130, 160) gives the offset (30, 40).
        MoveShootIndicator({p.x - _shootStart.x, _shootStart.y - p.y});
        UpdateAimLock();
        // The telegraph gets the vertical part halved while the fire button below gets the offset
        // in full: (30, 40) arrives here as 30 and 20. Both read _shootOffset, which
        // MoveShootIndicator has just set.
        if (HudServices::Current().telegraph && HudServices::Current().telegraph())
            HudServices::Current().telegraph()->OnTouchMove(ESkillType::WeaponBasicAttack, _shootOffset.x,
                                                            _shootOffset.y * 0.5f, ShootButton::kAimRange);
        if (ShootButton* b = button()) b->Hold(_shootOffset);
    });
    stick->onTouchEnd.Add([this, button] {
        MoveShootIndicator({});
        if (HudServices::Current().telegraph && HudServices::Current().telegraph())
            HudServices::Current().telegraph()->OnTouchEnd(ESkillType::WeaponBasicAttack);
        if (ShootButton* b = button()) b->Release();
        // Sent last, so the telegraph has ended and the button is released by the time listeners
        // hear of it.
        messageHub->Publish<AttackButtonReleasedEvent>();
    });

    // Starts hidden and appears when a ToggleInteractUIEvent with IsActive set arrives.
    Show(m->m_InteractButton, false);
    WireHeld(m->m_InteractButton, [](bool on) {
        if (Input()) Input()->SetInteractPressed(on);
    });
    WireHeld(m->m_ReviveButton, [](bool on) {
        if (Input()) Input()->SetRevivePressed(on);
    });
    // The emote button is left out on the onboarding map; its handlers are attached all the same.
    m->m_NewEmoteButton->SetVisible(!_onboardingMap);
    WireHeld(m->m_NewEmoteButton, [](bool on) {
        if (Input()) Input()->SetEmotePressed(on);
    });
    auto* use = m->m_UseItemButton;
    use->m_icon->SetURL({});
    use->m_icon->SetVisible(false);
    // Wired directly because WireHeld names the button's m_state in its template, even with
    // withPage false, and here only the flag has to follow the finger.
    use->onTouchBegin.Add([](loom::ui::EventContext& context) {
        context.CaptureTouch();
        if (Input()) Input()->SetUseItemPressed(true);
    });
    use->onTouchEnd.Add([] {
        if (Input()) Input()->SetUseItemPressed(false);
    });
    // Fills the button from what the player holds now; otherwise an item already carried would not
    // show before the next change.
    RefreshUseItem();
    _topLeft->m_SettingButton->onClick.Add([] {
        if (Input()) Input()->PressPause();
    });
    m->m_DashPanel->onClick.Add([] {
        if (Input()) Input()->SetDashPressed(true);
    });
    m->m_BackpackButton->onClick.Add([] {
        if (Input()) Input()->PressBackpack();
    });
}

void GameViewLogic::MoveShootIndicator(loom::Vector2 offset) {
    _shootOffset = offset;
    if (loom::Transform* knob = _shootIndicator.Get()) {
        const loom::Vector3 at = knob->localPosition();
        // Only x and y follow the finger; z is written back as it was, so the knob keeps its
        // depth.
        knob->SetLocalPosition({offset.x, offset.y, at.z});
    }
}

// Tells the aim lock service whether the knob is still near the centre. Without a knob or the
// service nothing is sent, and the earlier setting stands.
void GameViewLogic::UpdateAimLock() {
    loom::Transform* knob = _shootIndicator.Get();
    if (!knob || !HudServices::Current().setShootAimLock) return;
    const float distance = std::hypot(knob->localPosition().x, knob->localPosition().y);
    // The comparison is strict: a knob at (3, 4) is 5 away from the centre and locks only if the
    // threshold is above 5, not at exactly 5.
    HudServices::Current().setShootAimLock(distance < ShootButton::AutoAimThreshold());
}

void GameViewLogic::RefreshUseItem() {
    auto* use = _mobile->m_UseItemButton;
    auto content =
        HudServices::Current().useItemContent ? HudServices::Current().useItemContent() : std::nullopt;
    // No service, no item and an amount below 1 all look the same: icon and count disappear. An
    // amount of 3 shows the icon with "3".
    if (!content || content->amount < 1) {
        use->m_icon->SetVisible(false);
        use->m_itemStackCount->SetVisible(false);
        return;
    }
    // Icon and text are set before they are made visible, so the button does not show the previous
    // item for a moment.
    use->m_icon->SetURL(content->iconUrl);
    use->m_itemStackCount->SetText(std::to_string(content->amount));
    use->m_icon->SetVisible(true);
    use->m_itemStackCount->SetVisible(true);
}

void GameViewLogic::SetCooldownState(UI_SkillButton* button, bool on) {
    button->m_IsOnCooldown->SetSelectedIndex(on ? 1 : 0);
    button->m_UpperIcon->SetGrayed(on);
}

// Runs one value from 1 to 0 over the duration and draws both the sweep and the remaining seconds
// from it. For 8 seconds, after 2 the value is 0.75, so the filler stands at 0.75 and the text is
// made from 6. The linear ease is what keeps that text in step with real time. The button and this
// view are captured as plain pointers and must outlive the tween.
void GameViewLogic::StartSkillCooldown_Mobile(float duration, UI_SkillButton* button, ESkillType type,
                                              std::shared_ptr<TweenerWrapper>& slot) {
    Logger::Log("GameViewLogic_Mobile.StartSkillCooldown_Mobile: type: " + std::string(SkillName(type)) +
                ", duration: " + std::to_string(duration) +
                ", tweenerRef == null: " + (slot ? "False" : "True"));
    // A zero duration means there is nothing to wait for: the button goes back to its ready look
    // and no tween is made.
    if (duration == 0.0f) {
        SetCooldownState(button, false);
        return;
    }
    SetCooldownState(button, true);
    button->m_SkillCooldownFiller->fillAmount = 1.0f;
    button->m_SkillCooldownText->SetText(CooldownText(duration));
    // The earlier sweep has to stop first; it would go on drawing on the same button, and its
    // completion would switch the cooldown look off while the new one still runs.
    if (slot) slot->Kill();
    auto wrapper = std::make_shared<TweenerWrapper>(1.0f, SkillName(type));
    // The callbacks hold the wrapper weakly because the wrapper is given the tween below; strong
    // references both ways would keep the two alive forever.
    std::weak_ptr<TweenerWrapper> weak = wrapper;
    auto tween = loom::tween::To(
                     [weak] {
                         auto w = weak.lock();
                         return w ? w->GetValue() : 0.0f;
                     },
                     [weak](float v) {
                         if (auto w = weak.lock()) w->SetValue(v);
                     },
                     0.0f, duration)
                     .SetEase(loom::tween::Ease::Linear)
                     .SetTarget(button->tweenTarget())
                     .OnUpdate([weak, button, duration] {
                         auto w = weak.lock();
                         // The wrapper is gone once its slot has been emptied or refilled, and a
                         // late update must then leave the button alone.
                         if (!w) return;
                         button->m_SkillCooldownFiller->fillAmount = w->GetValue();
                         button->m_SkillCooldownText->SetText(CooldownText(w->GetValue() * duration));
                     })
                     .OnComplete([this, weak, button] {
                         SetCooldownState(button, false);
                         if (auto w = weak.lock()) w->ForgetTween();
                     })
                     .OnKill([weak] {
                         if (auto w = weak.lock()) w->ForgetTween();
                     });
    wrapper->WithTween(tween);
    // The slot is the lasting owner of the wrapper. Were it not stored, the wrapper would die on
    // return and the sweep would stop drawing. Storing it also lets the pause handler reach the
    // sweep.
    slot = wrapper;
}

template <class Button>
void GameViewLogic::UpdateStack(Button* button, bool hasStack, const std::optional<int32_t>& count,
                                const std::optional<float>& duration, std::optional<loom::tween::Tween>& slot,
                                bool killFirst) {
    button->m_HasStack->SetSelectedIndex(hasStack ? 1 : 0);
    // Without a stack only the controller is switched; count, timer and slot stay as they are.
    if (!hasStack) return;
    // Count and duration are independent: an update with only a count changes the number and
    // leaves a running recharge timer alone.
    if (count) button->m_StackCount->SetText(std::to_string(*count));
    if (!duration) return;
    Logger::Log("UpdateSkillStackUI_Mobile: duration: " + std::to_string(*duration));
    if (killFirst && slot) slot->Kill();
    button->m_StackTimer->SetValue(0);
    auto tween = button->m_StackTimer->TweenValue(100, *duration);
    // The handler holds a reference to the caller's slot, so the slot must outlive the tween; a
    // member of the view does, a local variable would not. Emptying it on completion keeps later
    // pauses and kills away from a finished tween.
    if (killFirst) tween.OnComplete([&slot] { slot.reset(); });
    slot = tween;
}

// The template body is in this .cpp file, so other files can link only to the versions named here;
// a further button type needs its own line.
template void GameViewLogic::UpdateStack<UI_SkillButton>(UI_SkillButton*, bool, const std::optional<int32_t>&,
                                                         const std::optional<float>&,
                                                         std::optional<loom::tween::Tween>&, bool);
template void GameViewLogic::UpdateStack<UI_DashPanel>(UI_DashPanel*, bool, const std::optional<int32_t>&,
                                                       const std::optional<float>&,
                                                       std::optional<loom::tween::Tween>&, bool);

// Fills the bar from 0 to 100 over the given seconds. The cooldown controller may be null, in
// which case only the bar runs.
void GameViewLogic::RestartTimer(loom::ui::UIProgressBar* bar, loom::ui::Controller* cooldown, float seconds,
                                 std::optional<loom::tween::Tween>& slot) {
    bar->SetValue(0);
    if (cooldown) cooldown->SetSelectedIndex(1);
    // A timer still running on this slot would go on moving the same bar, and its completion would
    // empty the slot that by then holds the new tween.
    if (slot) slot->Kill();
    auto tween = bar->TweenValue(100, seconds);
    tween.OnComplete([&slot] { slot.reset(); });
    slot = tween;
}

}  // namespace Quillmoor
