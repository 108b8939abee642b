/*
 * Turns changes of input controls into the phases, values and callbacks of an action. Resolve
 * looks up the controls behind each binding; a control change then goes through OnControlChanged
 * to Evaluate, which reads every binding or composite with HeadValue and moves the phase, while
 * UpdateHold finishes holds as time passes. The entries of resolved_ match bindings_ by index, so
 * Resolve has to run after the bindings change and before they are read. Callbacks run in the
 * middle of these methods and may disable the action, so some steps look at the state again after
 * raising one.
 */
#include "platform/input/InputAction.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/RebindingOperation.h"

namespace loom::input {
namespace {

bool HasGroup(const InputBinding& b, const std::string& group) {
    return std::find(b.groups.begin(), b.groups.end(), group) != b.groups.end();
}

// Prefers a live control and falls back to the layout's description, so a binding can be named
// with its device unplugged. For "<Pad>/up" the bracket closes at 4, giving layout "Pad" (3
// characters from 1) and control "up" (from 6). The length test keeps the second cut inside the
// text.
const InputControl* DescribeControl(const InputSystem* system, const std::string& path) {
    if (system)
        if (const InputControl* c = system->FindControl(path)) return c;
    size_t close = path.find('>');
    if (path.size() < 4 || path[0] != '<' || close == std::string::npos || close + 2 > path.size())
        return nullptr;
    return InputDevice::FindLayoutControl(std::string_view(path).substr(1, close - 1),
                                          std::string_view(path).substr(close + 2));
}

}  // namespace

InputSystem& InputAction::system() const {
    // Asserts that the system exists. Code that must also work after the system is gone, such as
    // Disable and Resolve, reads the pointer itself and tests it.
    InputSystem* s = map_->asset().system_;
    LOOM_ASSERT(s != nullptr, "the input system of this action was destroyed");
    return *s;
}

const InputBinding& InputAction::binding(size_t index) const {
    LOOM_ASSERT(index < bindings_.size(), "binding index out of range");
    return bindings_[index];
}

int InputAction::FindBindingIndex(std::string_view id) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].id == id) return static_cast<int>(i);
    return -1;
}

// Relies on the parts of a composite following their head without a gap. A head or a plain binding
// gives its own index.
size_t InputAction::HeadOf(size_t index) const {
    while (index > 0 && bindings_[index].isPartOfComposite) --index;
    return index;
}

void InputAction::Resolve() {
    // Has one entry per binding even without a system, so an index into bindings_ stays valid in
    // resolved_. Skipped bindings just have no controls.
    std::vector<Resolved> fresh(bindings_.size());
    InputSystem* s = map_->asset().system_;
    const auto& mask = map_->asset().bindingMask();
    for (size_t i = 0; s && i < bindings_.size(); ++i) {
        const InputBinding& b = bindings_[i];
        // A composite head has no controls of its own; its parts carry them. Under a mask, a
        // binding without the masked group is left out, and so is one with no groups at all.
        if (b.isComposite || (mask && !HasGroup(b, *mask))) continue;
        fresh[i].controls = s->FindControls(b.effectivePath());
        // Carries the start of a hold over. Left at 0.0, a hold in progress would look as old as
        // the clock and complete at the next UpdateHold.
        if (i < resolved_.size()) fresh[i].holdStart = resolved_[i].holdStart;
    }
    // A running action goes on while the control that drives it stays bound
    // (a device plugged in mid-press); otherwise it ends cleanly here.
    bool running =
        enabled_ && (phase_ != InputActionPhase::Waiting || holdPending_ || value_.sqrMagnitude() > 0.0f);
    bool keep =
        running && activeControl_ && std::any_of(fresh.begin(), fresh.end(), [&](const Resolved& r) {
            return std::find(r.controls.begin(), r.controls.end(), activeControl_) != r.controls.end();
        });
    // Raised before Reset, while the active control is still there to be put into the context.
    if (running && !keep) Raise(canceled, InputActionPhase::Canceled, s ? s->time() : 0.0);
    if (!keep) Reset();
    resolved_ = std::move(fresh);
}

void InputAction::BindingsChanged() {
    // Resolved before the notification, so listeners that ask for the controls get the new ones.
    Resolve();
    if (InputSystem* s = map_->asset().system_)
        s->Notify({nullptr, map_, nullptr}, InputActionChange::BoundControlsChanged);
}

// For a head at 2 with parts at 3 to 6 this collects the controls of 3 to 6; for a plain binding
// or a single part, its own. An index past the end gives an empty list, and a control bound to two
// parts is listed twice.
std::vector<const InputControl*> InputAction::ControlsOf(size_t index) const {
    std::vector<const InputControl*> out;
    if (index >= bindings_.size()) return out;
    size_t end = index + 1;
    if (bindings_[index].isComposite)
        while (end < bindings_.size() && bindings_[end].isPartOfComposite) ++end;
    for (size_t i = bindings_[index].isComposite ? index + 1 : index; i < end; ++i)
        for (const InputControl* c : resolved_[i].controls) out.push_back(c);
    return out;
}

// A plain binding gives its strongest control, a composite a value put together from its parts.
// Both out pointers are written without a test and must not be null.
Vector2 InputAction::HeadValue(size_t head, float* magnitude, const InputControl** control) const {
    auto strongest = [&](size_t i, float* mag, const InputControl** ctrl) {
        Vector2 v;
        *mag = 0.0f;
        *ctrl = nullptr;
        for (const InputControl* c : resolved_[i].controls) {
            float m = c->magnitude();
            // The first control is taken even at rest, so the control is null only when none is
            // bound. After that only a stronger one replaces it, so ties stay with the first.
            if (!*ctrl || m > *mag) {
                *mag = m;
                v = c->ReadVector2();
                *ctrl = c;
            }
        }
        return v;
    };
    *control = nullptr;
    const InputBinding& b = bindings_[head];
    if (!b.isComposite) return strongest(head, magnitude, control);

    Vector2 value;
    // Falls back to 0.5 without a system, because system() would assert.
    float pressPoint = map_->asset().system_ ? system().settings().defaultButtonPressPoint : 0.5f;
    float best = 0.0f;
    float up = 0, down = 0, left = 0, right = 0;
    // A button counts as a held modifier from the press point on; a control of another type counts
    // with any deflection.
    bool modifier1 = false, modifier2 = false;
    Vector2 bound;
    for (size_t i = head + 1; i < bindings_.size() && bindings_[i].isPartOfComposite; ++i) {
        float m = 0.0f;
        const InputControl* c = nullptr;
        Vector2 v = strongest(i, &m, &c);
        // Ties go to the later part. As best starts at 0, a control is reported even when all
        // parts rest.
        if (c && m >= best) {
            best = m;
            *control = c;
        }
        const std::string& part = bindings_[i].name;
        // Several bindings may fill the same part. The strongest counts and they do not add up, so
        // two keys for "up" still give 1.
        if (part == "up")
            up = std::max(up, m);
        else if (part == "down")
            down = std::max(down, m);
        else if (part == "left")
            left = std::max(left, m);
        else if (part == "right")
            right = std::max(right, m);
        else if (part == "modifier1")
            modifier1 = modifier1 || (c && (c->type() == ControlType::Button ? m >= pressPoint : m > 0.0f));
        else if (part == "modifier2")
            modifier2 = modifier2 || (c && (c->type() == ControlType::Button ? m >= pressPoint : m > 0.0f));
        else if (part == "binding" && m >= bound.magnitude())
            bound = v;
    }
    if (b.composite == InputBinding::Composite::Vector2D) {
        // Opposite parts cancel out: left and right both at 1 give x = 0. Up and right at 1 give
        // (1, 1) with length 1.41, or about (0.71, 0.71) when normalized.
        value = {right - left, up - down};
        if (b.normalize) value = value.normalized();
    } else if (modifier1 && modifier2) {
        // With either modifier missing the value stays zero, so the composite is not actuated
        // however far its main control is moved.
        value = bound;
    }
    *magnitude = value.magnitude();
    return value;
}

bool InputAction::Actuated(size_t head, float magnitude) const {
    // The press point itself counts as pressed: at a press point of 0.5, a magnitude of 0.5 is a
    // press and 0.49 is not.
    if (type_ == InputActionType::Button) return magnitude >= system().settings().defaultButtonPressPoint;
    (void)head;
    return magnitude > 0.0f;
}

void InputAction::Raise(const Signal<const CallbackContext&>& signal, InputActionPhase phase, double time) {
    // A canceled callback gets a zero value even while value_ still holds the last one. The phase
    // comes from the argument, and phase_ is not touched here; callers set it themselves.
    CallbackContext context{this, phase,      activeControl_,
                            time, startTime_, phase == InputActionPhase::Canceled ? Vector2{} : value_};
    signal.Raise(context);
}

// Tells no listener, so callers raise canceled first where one is due. The start time is left as
// it was.
void InputAction::Reset() {
    phase_ = InputActionPhase::Waiting;
    value_ = {};
    activeControl_ = nullptr;
    driver_ = -1;
    holdPending_ = false;
}

void InputAction::OnControlChanged(const InputControl* control, double time) {
    // Stops at the first binding that has the control, so one change leads to one evaluation even
    // if the control is bound several times.
    for (const auto& r : resolved_)
        if (std::find(r.controls.begin(), r.controls.end(), control) != r.controls.end())
            return Evaluate(control, time);
}

// A null changed means the initial state check made by Enable. The scan covers all heads before
// anything is decided, since the strongest one sets the value and any actuated one keeps the
// action alive.
void InputAction::Evaluate(const InputControl* changed, double time) {
    // The heads and what each reads now; ties go to the head that changed.
    int best = -1;
    float bestMagnitude = 0.0f;
    Vector2 bestValue;
    const InputControl* bestControl = nullptr;
    int changedHead = -1;
    bool anyActuated = false;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].isPartOfComposite) continue;
        float m = 0.0f;
        const InputControl* c = nullptr;
        Vector2 v = HeadValue(i, &m, &c);
        bool contains = false;
        if (changed) {
            auto controls = ControlsOf(i);
            contains = std::find(controls.begin(), controls.end(), changed) != controls.end();
            if (contains && changedHead < 0) changedHead = static_cast<int>(i);
        }
        if (type_ != InputActionType::PassThrough && Actuated(i, m)) anyActuated = true;
        // With two heads both at 1.0, the one whose control just moved wins; without a changed
        // head the earlier one stays.
        if (best < 0 || m > bestMagnitude || (m == bestMagnitude && contains)) {
            best = static_cast<int>(i);
            bestMagnitude = m;
            bestValue = v;
            bestControl = c;
        }
    }
    if (best < 0) return;

    // Reports the head that changed and not the strongest. Letting go of one control therefore
    // performs with zero even while another is held.
    if (type_ == InputActionType::PassThrough) {
        if (changedHead >= 0) {
            float m = 0.0f;
            const InputControl* c = nullptr;
            bestValue = HeadValue(static_cast<size_t>(changedHead), &m, &c);
            bestMagnitude = m;
        } else if (bestMagnitude == 0.0f) {
            return;  // initial state check with nothing actuated
        }
        value_ = bestValue;
        activeControl_ = changed ? changed : bestControl;
        phase_ = InputActionPhase::Performed;
        startTime_ = time;
        Raise(performed, InputActionPhase::Performed, time);
        // Back at rest the action must not read as pressed. If the callback disabled it, Disable
        // has already reset the phase.
        if (enabled_ && value_.sqrMagnitude() == 0.0f) phase_ = InputActionPhase::Waiting;
        return;
    }

    // While a hold is pending only the head that began it counts; presses on others neither
    // complete nor cancel it. The value follows the control without a callback.
    if (holdPending_) {
        float m = 0.0f;
        const InputControl* c = nullptr;
        Vector2 v = HeadValue(static_cast<size_t>(driver_), &m, &c);
        if (Actuated(static_cast<size_t>(driver_), m)) {
            value_ = v;
            return;
        }
        holdPending_ = false;  // released before the hold time
        value_ = {};
        Raise(canceled, InputActionPhase::Canceled, time);
        Reset();
        return;
    }

    if (phase_ == InputActionPhase::Waiting) {
        if (!Actuated(static_cast<size_t>(best), bestMagnitude)) return;
        // All state is in place before started is raised, so a callback reading the action sees
        // the same value and phase as its context.
        driver_ = best;
        value_ = bestValue;
        activeControl_ = bestControl;
        startTime_ = time;
        phase_ = InputActionPhase::Started;
        if (bindings_[static_cast<size_t>(best)].interaction) {
            holdPending_ = true;
            resolved_[static_cast<size_t>(best)].holdStart = time;
            Raise(started, InputActionPhase::Started, time);
            return;
        }
        Raise(started, InputActionPhase::Started, time);
        // The phase is tested too, because a callback may disable and enable the action again:
        // enabled_ is then true, but this press was already reset.
        if (!enabled_ || phase_ != InputActionPhase::Started) return;  // a callback disabled it
        phase_ = InputActionPhase::Performed;
        Raise(performed, InputActionPhase::Performed, time);
        return;
    }

    // Looks at every head: with two keys bound, releasing one keeps the action going and releasing
    // the second cancels it.
    if (!anyActuated) {
        Raise(canceled, InputActionPhase::Canceled, time);
        Reset();
        return;
    }
    // A button performs once per press, a Value action again on each change, say from 0.4 to 0.7.
    // The driver may move to another head here.
    if (type_ == InputActionType::Value && (bestValue.x != value_.x || bestValue.y != value_.y)) {
        driver_ = best;
        value_ = bestValue;
        activeControl_ = bestControl;
        Raise(performed, InputActionPhase::Performed, time);
    }
}

// A steadily held control sends no change, so the passing of time has to complete the hold here
// and not in Evaluate.
void InputAction::UpdateHold(double time) {
    if (!holdPending_ || driver_ < 0) return;
    const InputBinding& b = bindings_[static_cast<size_t>(driver_)];
    float duration = b.interaction && b.interaction->duration ? *b.interaction->duration
                                                              : system().settings().defaultHoldTime;
    // The small addition absorbs rounding: a 0.5 second hold measured as 0.4999999999 is complete.
    if (time - resolved_[static_cast<size_t>(driver_)].holdStart + 1e-9 < duration) return;
    // Cleared before the callback, so a later release takes the normal cancel path and not that of
    // an early release.
    holdPending_ = false;
    phase_ = InputActionPhase::Performed;
    Raise(performed, InputActionPhase::Performed, time);
}

void InputAction::Enable() {
    if (enabled_) return;
    InputSystem& s = system();
    enabled_ = true;
    Reset();
    s.enabled_.push_back(this);
    s.Notify({this, nullptr, nullptr}, InputActionChange::ActionEnabled);
    // Picks up a control that is already held, which would send no change of its own. A listener
    // may have disabled the action during the notification, hence the second test.
    if (initialStateCheck_ && enabled_) Evaluate(nullptr, s.time());
}

void InputAction::Disable() {
    if (!enabled_) return;
    InputSystem* s = map_->asset().system_;
    if (phase_ != InputActionPhase::Waiting || holdPending_ || value_.sqrMagnitude() > 0.0f)
        Raise(canceled, InputActionPhase::Canceled, s ? s->time() : 0.0);
    // Comes after the canceled callback, which still needs the active control, and leaves nothing
    // behind for the next Enable.
    Reset();
    enabled_ = false;
    if (s) {
        std::erase(s->enabled_, this);
        s->Notify({this, nullptr, nullptr}, InputActionChange::ActionDisabled);
    }
}

std::string InputAction::GetBindingDisplayString(size_t index, unsigned options) const {
    const InputBinding& b = binding(index);
    if (b.isComposite) {
        std::string text;
        for (size_t i = index + 1; i < bindings_.size() && bindings_[i].isPartOfComposite; ++i) {
            if (!text.empty()) text += "/";
            // Parts are built without their "Hold", so the word appears once in front of the
            // whole: "Hold W/S/A/D" and not once per key.
            text += GetBindingDisplayString(i, options | DontIncludeInteractions);
        }
        if (b.interaction && !(options & DontIncludeInteractions)) text = "Hold " + text;
        return text;
    }
    const std::string& path = (options & IgnoreBindingOverrides) ? b.path : b.effectivePath();
    // The raw path remains the text if no control can be found for it.
    std::string text = path;
    if (const InputControl* c = DescribeControl(map_->asset().system_, path)) {
        text = !(options & DontUseShortDisplayNames) && !c->shortDisplayName().empty() ? c->shortDisplayName()
                                                                                       : c->displayName();
        if (options & DontOmitDevice) text = c->device().layout() + " " + text;
    }
    if (b.interaction && !(options & DontIncludeInteractions)) text = "Hold " + text;
    return text;
}

bool InputAction::ApplyBindingOverride(size_t index, const std::string& path) {
    // A refused path leaves the former override in place. The index must be valid, as binding()
    // asserts it.
    const InputBinding& b = binding(index);
    ControlType type;
    if (b.isComposite || !InputSystem::IsValidControlPath(path, &type)) {
        Log::Error("Binding override \"" + path + "\" refused for " + name_ + ": " +
                   (b.isComposite ? "a composite takes overrides on its parts" : "no such control"));
        return false;
    }
    bindings_[index].overridePath = path;
    BindingsChanged();
    return true;
}

void InputAction::RemoveBindingOverride(size_t index) {
    if (!binding(index).hasOverride()) return;
    bindings_[index].overridePath.clear();
    BindingsChanged();
}

void InputAction::RemoveAllBindingOverrides() {
    bool any = false;
    for (auto& b : bindings_) {
        any = any || b.hasOverride();
        b.overridePath.clear();
    }
    // Resolves and notifies once for all bindings, and not at all if none had an override.
    if (any) BindingsChanged();
}

std::shared_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(size_t index) {
    LOOM_ASSERT(index < bindings_.size() && !bindings_[index].isComposite,
                "interactive rebinding needs a binding that is not a composite head");
    auto op = std::make_shared<RebindingOperation>(*this, index);
    // A plain binding accepts what the action expects. A direction of a 2D vector needs a button,
    // a modifier accepts any control, and the "binding" part follows the action again.
    std::string expected = expectedControlType_;
    if (bindings_[index].isPartOfComposite) {
        const InputBinding& head = bindings_[HeadOf(index)];
        expected = head.composite == InputBinding::Composite::Vector2D ? "Button" : std::string();
        if (head.composite == InputBinding::Composite::TwoModifiers && bindings_[index].name == "binding")
            expected = expectedControlType_;
    }
    op->WithExpectedControlType(expected);
    return op;
}

}  // namespace loom::input
