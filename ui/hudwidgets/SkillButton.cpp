/*
 * Turns touches on a skill button into skill input for the local player. Init subscribes to aim
 * mode changes and routes the view's touch events: a begin may be refused, otherwise it presses
 * the skill and claims one finger, moves of that finger steer the aim, and an end releases the
 * skill. Player state and input go through the replaceable functions in SkillButtonServices, while
 * the telegraph comes from HudServices and may be absent. The touch methods share _touchID, where
 * -1 means that no finger owns the aim.
 */
#include "ui/hudwidgets/SkillButton.h"

#include <cmath>

#include "agents/player/LocalAimDirectionInput.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/hub/events/CombatEvents.h"
#include "net/GameHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRoot.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/WidgetBinding.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/skills/AgentSkillController.h"
#include "weapons/skills/GearSkillServices.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor {

using namespace MessageHubEvents;

namespace {

// Looked up at each call and not kept, so a change of local player is picked up. Null when there
// is no manager or the local player is not a PlayerAgent.
Agents::PlayerAgent* Local() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    return dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get());
}

// Vectors no longer than 1e-5 become zero, which avoids dividing by zero; (3, 4) becomes (0.6,
// 0.8).
loom::Vector2 Normalized(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? loom::Vector2{v.x / length, v.y / length} : loom::Vector2{};
}

// The provider may be unset and may itself return null, so callers test the result.
ISkillTelegraph* Telegraph() {
    auto& t = HudServices::Current().telegraph;
    return t ? t() : nullptr;
}

// The functions that need the player look it up when they are called, not here. Where a link in
// the chain is null they answer false or a zero direction, or do nothing.
SkillButtonServices DefaultSkillButtonServices() {
    SkillButtonServices s;
    s.hasBuff = [](uint8_t id) {
        auto* local = Local();
        auto* buffs = local ? local->gameObject()->GetComponent<CharacterBuffController>() : nullptr;
        return buffs && buffs->Network_HasBuff(id);
    };
    s.inCooldownOrNoStack = [](ESkillType type) {
        auto* local = Local();
        auto* skills =
            local ? dynamic_cast<Weapons::AgentSkillController*>(local->SkillController()) : nullptr;
        Weapons::Service::GearSkillNetworkStateService* state = nullptr;
        // A skill without a network state yields false, so OnTouchBegin does not refuse it on this
        // ground.
        return skills && skills->Network_TryGetSkillNetworkStateService(type, state) && state &&
               state->Network_IsInCooldownOrNoMoreStack();
    };
    s.anySkillActive = [] {
        auto* local = Local();
        auto* skills =
            local ? dynamic_cast<Weapons::AgentSkillController*>(local->SkillController()) : nullptr;
        return skills && skills->Network_IsAnySkillActive();
    };
    s.isDead = [] {
        auto* local = Local();
        return local && local->GetHealth() && local->GetHealth()->IsDead();
    };
    s.skillAutoAim = [] { return Networking::GameHandler::isSkillAutoAim(); };
    s.updateMobileAimLock = [](ESkillType type, bool on) {
        auto* local = Local();
        if (auto* aim = local ? local->AimDirectionInput() : nullptr) aim->UpdateMobileAimLock(type, on);
    };
    s.defaultLookDirection = [] {
        auto* local = Local();
        auto* weapons =
            local ? dynamic_cast<Weapons::AgentWeaponController*>(local->WeaponController()) : nullptr;
        return weapons ? Weapons::GearSkillUtilities::GetDefaultLookDirection_Normalized(*weapons)
                       : loom::Vector2{};
    };
    s.setSkillPressed = [](bool pressed, ESkillType type) {
        if (auto* input = Agents::PlayerInputAction::Instance()) input->SetSkillPressed(pressed, type);
    };
    s.setSkillDirection = [](loom::Vector2 direction, ESkillType type) {
        if (auto* input = Agents::PlayerInputAction::Instance()) input->SetSkillDirection(direction, type);
    };
    return s;
}

SkillButtonServices& S() {
    return SkillButtonServices::Current();
}

}  // namespace

SkillButtonServices& SkillButtonServices::Current() {
    static SkillButtonServices current = DefaultSkillButtonServices();
    return current;
}

// Assigns into the existing object: references taken from Current stay valid, but functions set on
// it are replaced.
void SkillButtonServices::Reset() {
    Current() = DefaultSkillButtonServices();
}

std::shared_ptr<UI_SkillButton> UI_SkillButton::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_SkillButton, Game::UI_SkillButton>(part);
}

loom::Vector2 UI_SkillButton::Centre(const loom::ui::UIObject* o) const {
    return {o->x() + o->width() / 2, o->y() + o->height() / 2};
}

void UI_SkillButton::Centre(loom::ui::UIObject* o, loom::Vector2 c) {
    // SetXY places the corner, so half the size comes off: a 40 by 40 object centred on (100, 100)
    // goes to (80, 80).
    o->SetXY(c.x - o->width() / 2, c.y - o->height() / 2);
}

loom::Vector2 UI_SkillButton::RootPosition(const loom::ui::EventContext& context) const {
    return context.inputEvent.position;  // stage coordinates are the root's
}

// The handlers capture this, so the binding must outlive the subscription and the view's
// listeners. Listeners are added without clearing earlier ones, so run this once per view.
void UI_SkillButton::Init(TokenList& tokenList, IMessageHub* messageHub, ESkillType number) {
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<UpdateSkillAimModeEvent>(
            [this](UpdateSkillAimModeEvent& e) { UpdateSkillAimMode(e.SkillIndex, e.SkillAimMode); }));
    _skillIndex = number;
    _aimHelper = _view->m_AimHelper;
    _skillIcon = _view->m_UpperIcon;
    // The rest positions are measured here, so the marker and the icon must still be at their
    // layout places.
    const loom::Vector2 c = Centre(_aimHelper);
    _initX = c.x;
    _initY = c.y;
    _iconX = _skillIcon->x();
    _iconY = _skillIcon->y();
    _touchID = -1;
    _radius = 150;
    _view->onTouchBegin.Add([this](loom::ui::EventContext& context) {
        context.CaptureTouch();
        OnTouchBegin(context);
    });
    _view->onTouchMove.Add([this](loom::ui::EventContext& context) { OnTouchMove(context); });
    _view->onTouchEnd.Add([this](loom::ui::EventContext& context) { OnTouchEnd(context); });
}

void UI_SkillButton::UpdateSkillAimMode(ESkillType skillIndex, ESkillAimMode aimMode) {
    if (skillIndex == _skillIndex) _aimMode = aimMode;
}

void UI_SkillButton::OnTouchBegin(loom::ui::EventContext& context) {
    // An unset service counts as false, so a missing check does not block the press.
    auto ask = [](const auto& f, auto... args) { return f && f(args...); };
    for (uint8_t id : kBlockingBuffs)
        if (ask(S().hasBuff, id)) return;
    if (ask(S().inCooldownOrNoStack, _skillIndex) || ask(S().anySkillActive) || ask(S().isDead)) return;

    _view->m_state->SetSelectedPage("pressed");
    if (S().setSkillPressed) S().setSkillPressed(true, _skillIndex);
    // A further finger still presses the skill but does not take the aim from the finger that owns
    // it.
    if (_touchID != -1) return;
    _touchID = context.inputEvent.touchId;
    // A marker still gliding back from the last release would otherwise be pulled away from the
    // new press.
    if (_tweener && _tweener->IsActive()) _tweener->Kill();
    _tweener.reset();
    if (ask(S().skillAutoAim)) {
        if (S().updateMobileAimLock) S().updateMobileAimLock(_skillIndex, true);
    } else {
        // The aim marker lives in the button: root positions become its parent's.
        const loom::Vector2 p = RootPosition(context);
        _startStageX = _lastStageX = p.x;
        _startStageY = _lastStageY = p.y;
        Centre(_aimHelper, _view->GlobalToLocal(p));
        // Makes the first move of this press switch the mobile aim lock off, once.
        _isAimLock = true;
    }
    if (auto* t = Telegraph()) t->OnTouchStart(_skillIndex);
    // A tap without a drag still needs a direction, so an aimable skill starts with the default
    // one.
    if (_aimMode == ESkillAimMode::Aimable && S().setSkillDirection)
        S().setSkillDirection(S().defaultLookDirection ? S().defaultLookDirection() : loom::Vector2{},
                              _skillIndex);
}

void UI_SkillButton::OnTouchMove(loom::ui::EventContext& context) {
    if ((S().skillAutoAim && S().skillAutoAim()) || _touchID == -1 || context.inputEvent.touchId != _touchID)
        return;
    const loom::Vector2 p = RootPosition(context);
    loom::Vector2 centre = Centre(_aimHelper);
    // The finger's step since the last event is added to the marker's place, which is already
    // limited to the circle. After an overshoot the marker therefore turns back as soon as the
    // finger does.
    centre = {centre.x + p.x - _lastStageX, centre.y + p.y - _lastStageY};
    _lastStageX = p.x;
    _lastStageY = p.y;
    const loom::Vector2 start = _view->GlobalToLocal({_startStageX, _startStageY});
    loom::Vector2 offset{centre.x - start.x, centre.y - start.y};
    const float theta = std::atan2(offset.y, offset.x);
    const float c = std::cos(theta), s = std::sin(theta);
    const float r = static_cast<float>(_radius);
    // Limits the length and keeps the direction. With radius 150, an offset of (300, 400) gives c
    // = 0.6 and s = 0.8, so the limits are 90 and 120 and the offset becomes (90, 120). Shorter
    // offsets pass unchanged.
    if (std::abs(offset.x) > std::abs(c * r)) offset.x = c * r;
    if (std::abs(offset.y) > std::abs(s * r)) offset.y = s * r;
    if (_isAimLock) {
        if (S().updateMobileAimLock) S().updateMobileAimLock(_skillIndex, false);
        _isAimLock = false;
    }
    Centre(_aimHelper, {start.x + offset.x, start.y + offset.y});
    if (_aimMode == ESkillAimMode::Aimable) {
        // For that same drag the icon shifts by (30, 40). The skill gets (0.6, -0.8), since its y
        // points the other way, and the telegraph gets (90, -60), with y flipped and halved.
        _skillIcon->SetXY(_iconX + c * _magnitude, _iconY + s * _magnitude);
        if (S().setSkillDirection) S().setSkillDirection(Normalized({c, -s}), _skillIndex);
        if (auto* t = Telegraph()) t->OnTouchMove(_skillIndex, offset.x, offset.y * -0.5f, r);
    } else {
        _skillIcon->SetXY(_iconX, _iconY);
    }
    if (_onMove) _onMove(Normalized({c, s}));
}

// The release and _onEnd run for whichever touch ends, while the marker and icon return just for
// the finger that owns the aim.
void UI_SkillButton::OnTouchEnd(loom::ui::EventContext& context) {
    _view->m_state->SetSelectedPage("default");
    if (S().setSkillPressed) S().setSkillPressed(false, _skillIndex);
    if (_touchID != -1 && context.inputEvent.touchId == _touchID) {
        _touchID = -1;
        _skillIcon->SetXY(_iconX, _iconY);
        // _initX and _initY hold a centre, but the tween moves the corner.
        const loom::Vector2 rest{_initX - _aimHelper->width() / 2, _initY - _aimHelper->height() / 2};
        _tweener = _aimHelper->TweenMove(rest, 0.3f);
        _tweener->OnComplete([this] { _tweener.reset(); });
        if (auto* t = Telegraph()) t->OnTouchEnd(_skillIndex);
    }
    if (_onEnd) _onEnd();
}

}  // namespace Quillmoor
