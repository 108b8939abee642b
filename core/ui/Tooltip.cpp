/*
 * Runs one tooltip panel from registration to removal. A show first stops the tooltip's own
 * animation, then hides the other tooltips of its screen, places the panel at the pointer and
 * plays the "Show" transition, whose end makes the panel visible. The registry holds raw pointers,
 * so the destructor and Reset must keep it in step with the living tooltips. The panel is held
 * weakly and may go first, which is why each step locks it again.
 */
#include "core/ui/Tooltip.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/engine/EngineLocal.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {
namespace {
// Tooltips of the device's own screens.
std::map<EViewLogicID, std::vector<Tooltip*>>& Registry() {
    static loom::DeviceLocal<std::map<EViewLogicID, std::vector<Tooltip*>>> r;
    return *r;
}

bool Playing(const loom::ui::Transition* t) {
    return t && t->playing();
}
}  // namespace

Tooltip::Tooltip(std::shared_ptr<loom::ui::UIComponent> tooltipUI, EViewLogicID viewLogicID)
    : _tooltipUI(tooltipUI), _viewLogicID(viewLogicID) {
    if (tooltipUI) {
        tooltipUI->SetVisible(false);
        // Untouchable, so the panel does not take the pointer from the widgets beneath it.
        tooltipUI->SetTouchable(false);
    }
    auto& list = Registry()[viewLogicID];
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    _registered = true;
}

Tooltip::~Tooltip() {
    // The delayed call captures this and must not fire after destruction. The transition callbacks
    // hold only a weak pointer to the panel, so they may outlive the tooltip.
    _showTween.Kill();
    Forget();
}

void Tooltip::Forget() {
    // After Reset the flag is already false, and the destructor leaves the registry alone.
    if (!_registered) return;
    _registered = false;
    auto it = Registry().find(_viewLogicID);
    if (it == Registry().end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Tooltip::Reset(EViewLogicID id) {
    auto it = Registry().find(id);
    if (it == Registry().end()) return;
    // The list is taken out of the map before the loop, so the loop does not depend on the
    // registry entry. Reset stops the animations but leaves each panel's visibility as it is, and
    // a forgotten tooltip is no longer hidden when another one shows.
    auto list = std::move(it->second);
    Registry().erase(it);
    for (Tooltip* t : list) {
        t->KillTweensAndStopTransitions();
        t->_registered = false;
    }
}

namespace {
// A shown tooltip is visible and opaque, a hidden one neither.
void SetShown(const std::weak_ptr<loom::ui::UIComponent>& tooltip, bool shown) {
    if (auto ui = tooltip.lock()) {
        ui->SetVisible(shown);
        ui->SetAlpha(shown ? 1.0f : 0.0f);
    }
}
}  // namespace

int Tooltip::RegisteredCount(EViewLogicID id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? 0 : static_cast<int>(it->second.size());
}

void Tooltip::Show() {
    // Must precede the placement below, because UpdateTooltipPosition refuses to move a panel
    // whose hide transition is playing.
    KillTweensAndStopTransitions();
    CheckHideTooltip();
    auto ui = _tooltipUI.lock();
    if (!ui) return;
    UpdateTooltipPosition(loom::ui::UIRoot::inst()->touchPosition());
    _showTransition = ui->GetTransition("Show");
    if (!_showTransition) return;
    std::weak_ptr<loom::ui::UIComponent> weak = ui;
    _showTransition->Play([weak] { SetShown(weak, true); });
}

// The wait counts from this call, not from the end of the transition. A second call kills the
// pending hide first: calls at 0 and 2 seconds hide the panel at 5.
void Tooltip::ShowWithDuration() {
    KillTweensAndStopTransitions();
    CheckHideTooltip();
    auto ui = _tooltipUI.lock();
    if (!ui) return;
    UpdateTooltipPosition(loom::ui::UIRoot::inst()->touchPosition());
    _showTransition = ui->GetTransition("Show");
    // Shown as `Show` shows it: visible and opaque once the transition ends,
    // at once without one.
    std::weak_ptr<loom::ui::UIComponent> weak = ui;
    if (_showTransition)
        _showTransition->Play([weak] { SetShown(weak, true); });
    else
        SetShown(weak, true);
    // Real seconds: a paused game still hides its tooltips.
    _showTween = loom::tween::DelayedCall(
        SHOW_DURATION, [this] { Hide(); }, true);
}

void Tooltip::Hide() {
    // A repeated call lets the running transition finish instead of starting it again.
    if (Playing(_hideTransition)) return;
    auto ui = _tooltipUI.lock();
    if (!ui) return;
    _hideTransition = ui->GetTransition("Hide");
    if (!_hideTransition) return;
    std::weak_ptr<loom::ui::UIComponent> weak = ui;
    _hideTransition->Play([weak] { SetShown(weak, false); });
}

void Tooltip::HideImmediately() {
    KillTweensAndStopTransitions();
    SetShown(_tooltipUI, false);
}

void Tooltip::KillTweensAndStopTransitions() {
    if (_showTween.IsActive()) _showTween.Kill();
    // The transitions belong to the panel: touch them only while it lives.
    if (_tooltipUI.expired()) {
        _showTransition = _hideTransition = nullptr;
        return;
    }
    if (Playing(_showTransition)) _showTransition->Stop(false, false);
    if (Playing(_hideTransition)) _hideTransition->Stop(false, false);
}

void Tooltip::CheckHideTooltip() {
    auto it = Registry().find(_viewLogicID);
    if (it == Registry().end()) return;
    // Works on a copy, so the loop stays valid even if hiding a panel changes the registry.
    auto others = it->second;
    for (Tooltip* t : others) {
        if (t != this) t->HideImmediately();
    }
}

// Distance from the pointer to the nearest corner of the panel. Y grows downwards, so the upper
// quadrants move up by 10 and the lower ones down by 60.
loom::Vector2 Tooltip::GetOffset(Quadrant quadrant) {
    switch (quadrant) {
        case Quadrant::UpperLeft:
            return {-10.0f, -10.0f};
        case Quadrant::UpperRight:
            return {10.0f, -10.0f};
        case Quadrant::LowerLeft:
            return {-30.0f, 60.0f};
        case Quadrant::LowerRight:
            return {30.0f, 60.0f};
    }
    return {};
}

void Tooltip::UpdateTooltipPosition(loom::Vector2 pointer) {
    auto ui = _tooltipUI.lock();
    if (!ui) return;
    loom::ui::UIComponent* parent = ui->parent();
    if (!parent || Playing(_hideTransition)) return;
    auto* root = loom::ui::UIRoot::inst();
    const float stageW = root->width(), stageH = root->height();
    // Guards the divisions below.
    if (stageW <= 0.0f || stageH <= 0.0f) return;
    // Scales from stage to parent size: 960 on a stage 1920 wide becomes 640 in a parent 1280
    // wide. No offset is added, so the parent is taken to start at the stage's origin.
    const float x = pointer.x / stageW * parent->width();
    const float y = pointer.y / stageH * parent->height();
    const float w = ui->width(), h = ui->height();
    // Asks for 50 units beyond the panel's height: at y 200 a panel 160 high has no room, since
    // 200 - 210 is below zero.
    const bool roomAbove = y - (h + 50.0f) > 0.0f;
    const bool fitsRight = x + w < parent->width();
    loom::Vector2 at{x, y};
    if (roomAbove && fitsRight) {
        auto o = GetOffset(Quadrant::UpperRight);
        // The height is subtracted because the position is the panel's top left corner. Pointer
        // (100, 300) and a 200 by 120 panel give (110, 170).
        at = {x + o.x, y + o.y - h};
    } else if (roomAbove) {
        auto o = GetOffset(Quadrant::UpperLeft);
        at = {x + o.x - w, y + o.y - h};
    } else if (!fitsRight) {
        auto o = GetOffset(Quadrant::LowerLeft);
        // In a parent 1280 wide, pointer (1200, 50) and a panel 200 wide give (970, 110).
        at = {x + o.x - w, y + o.y};
    }
    // No room above but room to the right: the corner sits at the pointer.
    ui->SetXY(at.x, at.y);
}

}  // namespace Quillmoor
