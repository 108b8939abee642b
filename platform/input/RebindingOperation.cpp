/*
 * Listens by keeping a raw pointer to itself in the input system's list between Start and Stop.
 * OnControl puts each changed control through the canceling paths, the threshold, the excluded
 * paths and the expected type, in that order; the first control to pass ends the listening and
 * becomes the binding's override. Cancel, Dispose and the destructor leave the list through Stop
 * as well.
 */
#include "platform/input/RebindingOperation.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Assert.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"

namespace loom::input {

RebindingOperation::RebindingOperation(InputAction& action, size_t bindingIndex)
    : action_(&action), bindingIndex_(bindingIndex) {}

RebindingOperation::~RebindingOperation() {
    Stop();
}

RebindingOperation& RebindingOperation::WithControlsExcluding(std::string path) {
    excluded_.push_back(std::move(path));
    return *this;
}
RebindingOperation& RebindingOperation::WithExpectedControlType(std::string type) {
    expectedControlType_ = std::move(type);
    return *this;
}
RebindingOperation& RebindingOperation::WithCancelingThrough(std::string path) {
    canceling_.push_back(std::move(path));
    return *this;
}
RebindingOperation& RebindingOperation::OnComplete(std::function<void(RebindingOperation&)> callback) {
    onComplete_ = std::move(callback);
    return *this;
}
RebindingOperation& RebindingOperation::OnCancel(std::function<void(RebindingOperation&)> callback) {
    onCancel_ = std::move(callback);
    return *this;
}
RebindingOperation& RebindingOperation::WithMagnitudeThreshold(float threshold) {
    threshold_ = threshold;
    return *this;
}

void RebindingOperation::Start() {
    LOOM_ASSERT(!started_, "a rebinding operation starts once");
    started_ = true;
    completed_ = canceled_ = false;
    action_->actionMap().asset().system().rebinding_.push_back(this);
}

void RebindingOperation::Stop() {
    if (!started_) return;
    started_ = false;
    // Reads the pointer, which may be null, instead of calling system() as Start does, so an
    // operation can still stop when its asset has no system.
    if (InputSystem* s = action_->actionMap().asset().system_) std::erase(s->rebinding_, this);
}

void RebindingOperation::Cancel() {
    if (!started_) return;
    Stop();
    canceled_ = true;
    auto keep = weak_from_this().lock();  // the callback may drop the last owner
    if (onCancel_) onCancel_(*this);
}

void RebindingOperation::Dispose() {
    Stop();
    onComplete_ = nullptr;
    onCancel_ = nullptr;
}

bool RebindingOperation::Matches(const InputControl& control, const std::string& path) const {
    // The path is looked up anew on each call and may name several controls; the control must be
    // one of them by address.
    for (InputControl* c : action_->actionMap().asset().system().FindControls(path))
        if (c == &control) return true;
    return false;
}

void RebindingOperation::OnControl(const InputControl& control) {
    if (!started_ || control.synthetic()) return;
    // Canceling is tested before the exclusions, so a pressed control that is in both lists
    // cancels.
    for (const auto& path : canceling_)
        if (Matches(control, path) && control.IsPressed(threshold_)) return Cancel();
    if (control.magnitude() < threshold_) return;
    for (const auto& path : excluded_)
        if (Matches(control, path)) return;
    const std::string& expected = expectedControlType_;
    ControlType t = control.type();
    // "Vector2" lets only two-axis controls through, any other named type merely shuts them out,
    // and an empty type takes everything.
    if (expected == "Vector2" ? t != ControlType::Vector2 : (!expected.empty() && t == ControlType::Vector2))
        return;
    // A key, not the axis that a stick's movement also drives.
    if (expected == "Button" && t == ControlType::Axis && control.parent()) return;
    // Listening ends before the override is applied, so whatever the override or the callback sets
    // off finds the operation stopped and completed.
    Stop();
    selected_ = &control;
    completed_ = true;
    // lock() gives null when no shared_ptr owns the operation, where shared_from_this() would
    // throw.
    auto keep = weak_from_this().lock();
    action_->ApplyBindingOverride(bindingIndex_, control.path());
    if (onComplete_) onComplete_(*this);
}

}  // namespace loom::input
