#pragma once
// The aim telegraph of the local player: while the shoot button or a skill
// button is touched, a marker on the cat shows where the basic attack or the
// skill will land, and its world position goes out with the input record as
// the telegraph position. The state authority never trusts that position as
// sent: the weapon controller clamps it to the weapon's or skill's reach.
//
// Local_ code of the input authority's device, driven by the HUD's buttons
// and by the local input once per rendered frame.

#include <functional>
#include <optional>
#include <string>

#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Core::Weapons {
class ISkillTelegraphProperties;
}

namespace Quillmoor::Weapons {

class AgentWeaponController;
class AgentSkillController;

class AimTelegraph final : public loom::Component {
public:
    LOOM_COMPONENT(AimTelegraph)
    static constexpr float LOB_MIN_DISTANCE = 0.5f;

    // What a touch holds, copied, so a weapon change mid-touch cannot leave
    // it pointing at a gone model.
    struct Held {
        bool hasTelegraph = false;
        std::string image;
        loom::render::SpriteDrawMode drawMode = loom::render::SpriteDrawMode::Tiled;
        bool lookAtAimDirection = false;
        bool dynamicRange = false;
        float distance = 0.0f;
        float height = 0.0f;
        loom::Vector2 scale{1.0f, 1.0f};
        static Held From(const Core::Weapons::ISkillTelegraphProperties& p);
    };

    // Configuration.
    loom::Handle<loom::render::SpriteRenderer> _telegraph;  // a child of the agent
    loom::Handle<AgentWeaponController> _weaponController;
    loom::Handle<AgentSkillController> _skillController;

    std::optional<Held> Local_TryGetTelegraphProperties(ESkillType type) const;
    bool IsShowTelegraph(ESkillType type, const std::optional<Held>& properties) const;
    void Local_UpdateTelegraph_OnTouchStart(ESkillType type);
    void Local_UpdateTelegraph_OnTouchMove(ESkillType type, loom::Vector2 touchAimPosition,
                                           float touchMaxRadius);
    void Local_UpdateTelegraph_OnUpdateAutoAim(loom::Vector2 aimDirection);
    void Local_UpdateTelegraph_OnTouchEnd();
    void Local_OnEnterWindupState();
    void Local_OnExitWindupState() { Local_UpdateTelegraph_OnTouchEnd(); }

    const std::optional<Held>& HeldProperties() const { return _local_telegraphProperties; }
    bool IsShown() const;

    // A dynamic-range marker's local offset from the touch (in the button's
    // units) or from the auto-aim vector; never nearer than LOB_MIN_DISTANCE
    // unless the input is zero.
    static loom::Vector2 GetLobLocalPositionFromTouchAimPosition(loom::Vector2 touchAimPosition,
                                                                 float touchMaxRadius,
                                                                 float telegraphDistance);
    static loom::Vector2 GetLobLocalPositionFromUnnormalizedAimDirection(loom::Vector2 aimDirection,
                                                                         float telegraphDistance);

    // The skill auto-aim setting and the input record's telegraph position;
    // the game's by default.
    static inline std::function<bool()> isSkillAutoAim;
    static inline std::function<bool()> isAutoAim;
    static inline std::function<void(loom::Vector2)> setTelegraphPosition;

protected:
    void Update() override;

private:
    loom::Vector2 DirectionFor(ESkillType type) const;
    void Place(const Held& held, loom::Vector2 direction, loom::Vector2 offset);
    void SetShown(bool shown);

    std::optional<Held> _local_telegraphProperties;
    bool _local_hideTelegraphOnNextUpdate = false;
};

}  // namespace Quillmoor::Weapons
