#pragma once
// The shared behaviour of every tooltip panel: showing and hiding through the
// panel's "Show" and "Hide" transitions, placing it beside the pointer, and a
// registry by screen id, so that showing one tooltip hides the screen's other
// tooltips at once and closing a screen stops and forgets its tooltips.
//
// A tooltip widget owns its `Tooltip`; the registry only points at it, and a
// tooltip leaves the registry when it is destroyed. Main thread only.

#include <cstdint>
#include <memory>

#include "core/ui/EViewLogicID.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIComponent.h"

namespace Quillmoor {

class Tooltip {
public:
    enum class Quadrant : int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    static constexpr float SHOW_DURATION = 3.0f;

    // The panel starts hidden and untouchable.
    Tooltip(std::shared_ptr<loom::ui::UIComponent> tooltipUI, EViewLogicID viewLogicID);
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // Stops the tweens and transitions of every tooltip registered for the
    // screen and forgets them; nothing when none is registered.
    static void Reset(EViewLogicID viewLogicID);
    static int RegisteredCount(EViewLogicID viewLogicID);

    void Show();
    // Shows, then hides by itself after `SHOW_DURATION` real seconds; a new
    // show restarts the wait.
    void ShowWithDuration();
    void Hide();
    void HideImmediately();
    void KillTweensAndStopTransitions();
    // Hides every other tooltip of the same screen at once.
    void CheckHideTooltip();
    static loom::Vector2 GetOffset(Quadrant quadrant);
    // `pointer` in stage coordinates.
    void UpdateTooltipPosition(loom::Vector2 pointer);

    loom::ui::UIComponent* tooltipUI() const { return _tooltipUI.lock().get(); }
    EViewLogicID viewLogicID() const { return _viewLogicID; }

private:
    void Forget();

    loom::ui::Transition* _showTransition = nullptr;
    loom::ui::Transition* _hideTransition = nullptr;
    loom::tween::Tween _showTween;
    std::weak_ptr<loom::ui::UIComponent> _tooltipUI;
    EViewLogicID _viewLogicID;
    bool _registered = false;
};

}  // namespace Quillmoor
