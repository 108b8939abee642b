/*
 * Keeps the devices and turns queued control values into calls on actions and rebinding
 * operations. QueueValue only stores a value; Update clears the controls that reset, polls the
 * sources, then passes the queued values to Apply. Apply writes the value, finds which related
 * controls now read differently and sends each to Dispatch. Adding or removing a device makes the
 * assets resolve their bindings again. Devices are owned here, while sources, assets, actions and
 * rebinding operations are held as plain pointers.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/RebindingOperation.h"

namespace loom::input {
namespace {

// "<Layout>/control/part" split into layout and control name.
bool SplitPath(std::string_view path, std::string_view* layout, std::string_view* control) {
    // For <Gamepad>/leftStick/up the layout is Gamepad and the control leftStick/up. An empty
    // layout or control is refused; both results are views into path and live no longer than its
    // text.
    if (path.size() < 4 || path.front() != '<') return false;
    size_t close = path.find('>');
    if (close == std::string_view::npos || close < 2 || close + 2 > path.size() || path[close + 1] != '/')
        return false;
    *layout = path.substr(1, close - 1);
    *control = path.substr(close + 2);
    return !control->empty();
}

}  // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    // Comes first so that the frame loop no longer calls into a system that is being taken down.
    Detach();
    for (RebindingOperation* op : std::vector(rebinding_)) op->Dispose();
    // Assets that outlive the system keep working as plain data.
    for (InputActionAsset* asset : assets_) {
        for (auto& map : asset->maps_)
            for (auto& action : map->actions_) {
                // What was resolved against the devices is cleared as well, since they are
                // destroyed with the system.
                action->enabled_ = false;
                for (auto& r : action->resolved_) r.controls.clear();
            }
        asset->system_ = nullptr;
    }
}

InputDevice* InputSystem::AddDevice(std::string_view layout, std::string name) {
    auto device = InputDevice::Create(layout, std::move(name));
    if (!device) {
        Log::Error("Input device layout \"" + std::string(layout) + "\" is unknown");
        return nullptr;
    }
    devices_.push_back(std::move(device));
    // Runs after the device is in the list, so that bindings can find its controls.
    ResolveAssets();
    return devices_.back().get();
}

void InputSystem::RemoveDevice(InputDevice* device) {
    auto it =
        std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == device; });
    if (it == devices_.end()) return;
    // Queued values hold plain pointers to controls, so those of this device must go before it is
    // destroyed.
    std::erase_if(queue_, [&](const Queued& q) { return &q.control->device() == device; });
    // Let go of what the device held before its controls disappear.
    for (const auto& c : device->controls())
        if (!c->parent() && !c->synthetic() && c->magnitude() > 0.0f) Apply(c.get(), Vector2{});
    // Moving it out leaves a null entry, which the next line finds and erases. The device itself
    // lives until the function returns, so its controls still exist while the assets resolve
    // without it.
    std::unique_ptr<InputDevice> removed = std::move(*it);
    devices_.erase(std::find_if(devices_.begin(), devices_.end(), [](const auto& d) { return !d; }));
    ResolveAssets();
}

std::vector<InputDevice*> InputSystem::deviceList() const {
    std::vector<InputDevice*> out;
    for (const auto& d : devices_) out.push_back(d.get());
    return out;
}

// Gives at most one control per device, in the order the devices were added. A malformed path
// gives an empty list.
std::vector<InputControl*> InputSystem::FindControls(std::string_view path) const {
    std::vector<InputControl*> out;
    std::string_view layout, control;
    if (!SplitPath(path, &layout, &control)) return out;
    for (const auto& d : devices_)
        if (d->IsLayout(layout))
            if (InputControl* c = d->FindControl(control)) out.push_back(c);
    return out;
}

InputControl* InputSystem::FindControl(std::string_view path) const {
    auto all = FindControls(path);
    return all.empty() ? nullptr : all.front();
}

bool InputSystem::IsValidControlPath(std::string_view path, ControlType* type) {
    std::string_view layout, control;
    if (!SplitPath(path, &layout, &control)) return false;
    return InputDevice::LayoutHasControl(layout, control, type);
}

void InputSystem::QueueValue(InputControl* control, Vector2 value) {
    LOOM_ASSERT(control != nullptr, "queued a value for no control");
    queue_.push_back({control, value});
}

// The path is looked up now, not at the update, and only the first device that has the control
// gets the value.
bool InputSystem::QueueValue(std::string_view path, Vector2 value) {
    InputControl* c = FindControl(path);
    if (!c) return false;
    QueueValue(c, value);
    return true;
}

void InputSystem::AddSource(IInputSource* source) {
    // Not owned: a source must be removed before it is destroyed. One added twice is polled twice,
    // and RemoveSource takes out both entries.
    sources_.push_back(source);
}
void InputSystem::RemoveSource(IInputSource* source) {
    std::erase(sources_, source);
}

void InputSystem::Apply(InputControl* control, Vector2 value) {
    if (control->synthetic()) return;  // follows its sources
    InputControl* target = control;
    if (control->parent_) {
        // A part written alone changes its component of the parent.
        target = control->parent_;
        Vector2 v = target->value_;
        float s = value.x;
        switch (control->part_) {
            case InputControl::Part::X:
                v.x = s;
                break;
            case InputControl::Part::Y:
                v.y = s;
                break;
            case InputControl::Part::Up:
                // Releasing a direction clears only its own side. If Down set y to -1 and Up is
                // then released, y stays -1; had y been 0.8, it would become 0.
                v.y = s > 0.0f ? s : (v.y > 0.0f ? 0.0f : v.y);
                break;
            case InputControl::Part::Down:
                v.y = s > 0.0f ? -s : (v.y < 0.0f ? 0.0f : v.y);
                break;
            case InputControl::Part::Left:
                v.x = s > 0.0f ? -s : (v.x < 0.0f ? 0.0f : v.x);
                break;
            case InputControl::Part::Right:
                v.x = s > 0.0f ? s : (v.x > 0.0f ? 0.0f : v.x);
                break;
            case InputControl::Part::None:
                break;
        }
        value = v;
    }
    // Other types use x alone; a stray y would otherwise be stored with it.
    if (target->type_ != ControlType::Vector2) value.y = 0.0f;
    // Everything whose reading may change: the control, its parts and what
    // combines it.
    std::vector<InputControl*> affected{target};
    for (InputControl* c : target->children_) affected.push_back(c);
    for (InputControl* c : target->dependents_) affected.push_back(c);
    std::vector<Vector2> before;
    for (InputControl* c : affected) before.push_back(c->ReadVector2());
    // The old readings must be taken before this write, and all new ones come after it. Queuing 1
    // for a key that already reads 1 therefore dispatches nothing.
    target->value_ = value;
    for (size_t i = 0; i < affected.size(); ++i) {
        Vector2 now = affected[i]->ReadVector2();
        if (now.x != before[i].x || now.y != before[i].y) Dispatch(*affected[i]);
    }
}

void InputSystem::Dispatch(const InputControl& control) {
    // Both loops walk a copy and look each entry up again, because a callback may remove others
    // from the list. An entry added meanwhile does not get this change.
    for (RebindingOperation* op : std::vector(rebinding_))
        if (std::find(rebinding_.begin(), rebinding_.end(), op) != rebinding_.end()) op->OnControl(control);
    for (InputAction* action : std::vector(enabled_))
        if (std::find(enabled_.begin(), enabled_.end(), action) != enabled_.end())
            action->OnControlChanged(&control, time_);
}

void InputSystem::Update(double time) {
    // Set first, because Dispatch hands it to the actions.
    time_ = time;
    // A resetting control keeps its value from one update to the start of the next: a 5 applied
    // now reads 5 until then, and goes back to 0 before new values arrive.
    for (const auto& d : devices_)
        for (const auto& c : d->controls())
            if (c->resetsEachUpdate() && !c->parent() && (c->value_.x != 0.0f || c->value_.y != 0.0f))
                Apply(c.get(), Vector2{});
    // Polling comes before the swap, so what the sources queue is applied in this same update.
    for (IInputSource* s : std::vector(sources_)) s->Poll(*this, time);
    // Callbacks may queue more: those wait for the next update.
    std::vector<Queued> queued;
    queued.swap(queue_);
    for (const auto& q : queued) Apply(q.control, q.value);
    // Holds are checked after all values are applied, so they see this update's presses and
    // releases.
    for (InputAction* action : std::vector(enabled_))
        if (std::find(enabled_.begin(), enabled_.end(), action) != enabled_.end()) action->UpdateHold(time);
}

void InputSystem::AttachTo(Engine& engine) {
    // Drops an earlier hook, so that Update does not run twice a frame.
    Detach();
    engine_ = &engine;
    hook_ = engine.AddHook(FramePhase::Input, [this] { Update(engine_->time().unscaledTime); });
}

void InputSystem::Detach() {
    // The pointer is compared with the current engine before it is used, since the engine may have
    // gone first. Calling this again does nothing.
    if (engine_ && Engine::CurrentOrNull() == engine_) engine_->RemoveHook(hook_);
    engine_ = nullptr;
    hook_ = 0;
}

void InputSystem::ResolveAssets() {
    for (InputActionAsset* asset : std::vector(assets_)) asset->ResolveAll();
}

}  // namespace loom::input
