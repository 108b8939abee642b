#pragma once
// The on-screen skill buttons of the phone HUD: a press triggers the skill;
// on aimable skills a drag aims inside a circle of radius 150 around the
// press, moves the icon 50 along the aim and steers the skill's telegraph.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "generated/ui/Game.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"

namespace loom::ui {
class EventContext;
}

namespace Quillmoor {

// What the buttons read of and ask of the local player. The defaults go to
// the player manager's local player agent and the shared input actions.
struct SkillButtonServices {
    // Whether the local player carries the buff with this id.
    std::function<bool(uint8_t buffID)> hasBuff;
    // Whether the skill of this type is cooling down or has no charge left;
    // false when it has no state yet.
    std::function<bool(ESkillType)> inCooldownOrNoStack;
    std::function<bool()> anySkillActive;
    std::function<bool()> isDead;
    std::function<bool()> skillAutoAim;
    std::function<void(ESkillType, bool)> updateMobileAimLock;
    std::function<loom::Vector2()> defaultLookDirection;
    std::function<void(bool pressed, ESkillType)> setSkillPressed;
    std::function<void(loom::Vector2, ESkillType)> setSkillDirection;

    static SkillButtonServices& Current();
    static void Reset();
};

class UI_SkillButton {
public:
    // Presses are refused while the player carries one of these buffs.
    static constexpr uint8_t kBlockingBuffs[] = {11, 14, 36};

    explicit UI_SkillButton(Game::UI_SkillButton* view) : _view(view) {}
    static std::shared_ptr<UI_SkillButton> Of(loom::ui::UIObject* part);

    void Init(TokenList& tokenList, IMessageHub* messageHub, ESkillType number);
    void UpdateSkillAimMode(ESkillType skillIndex, ESkillAimMode aimMode);
    ESkillType SkillType() const { return _skillIndex; }
    int32_t radius() const { return _radius; }
    void SetRadius(int32_t r) { _radius = r; }
    // Fired with the aim direction (the screen's y downward) while aiming,
    // and at every touch end.
    std::function<void(loom::Vector2)> _onMove;
    std::function<void()> _onEnd;

    void OnTouchBegin(loom::ui::EventContext& context);
    void OnTouchMove(loom::ui::EventContext& context);
    void OnTouchEnd(loom::ui::EventContext& context);

private:
    loom::Vector2 Centre(const loom::ui::UIObject* o) const;
    void Centre(loom::ui::UIObject* o, loom::Vector2 c);
    loom::Vector2 RootPosition(const loom::ui::EventContext& context) const;

    Game::UI_SkillButton* _view;
    ESkillType _skillIndex = ESkillType::MainSkill;
    ESkillAimMode _aimMode = ESkillAimMode::NoAim;
    bool _isAimLock = false;
    loom::ui::UIObject* _aimHelper = nullptr;
    loom::ui::UIObject* _skillIcon = nullptr;
    float _initX = 0, _initY = 0;
    float _startStageX = 0, _startStageY = 0;
    float _lastStageX = 0, _lastStageY = 0;
    int _touchID = -1;
    int32_t _radius = 150;
    std::optional<loom::tween::Tween> _tweener;
    float _iconX = 0, _iconY = 0;
    float _magnitude = 50;
};

}  // namespace Quillmoor
