/*
 * Turns raw pointer input into events on the tree of UI objects, and keeps the stage scale,
 * popups, modal layer and drag. A press, move or release hit-tests the tree afresh, calls the
 * root's stage listeners, then walks from the object hit up its parents, stopping short of the
 * root. Press, capture and click state is kept per touch id in touches_, while one drag_ record is
 * shared by all touches. Objects remembered between calls for touches, popups, drag and roll-over
 * are weak pointers, so each use must lock them first; dispatch holds shared pointers while
 * handlers run.
 */
#include "platform/ui/UIRoot.h"

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UIButton.h"

namespace loom::ui {
namespace {

EngineLocal<UIRoot> g_root;

// Before the tweens of the frame, after the components' Update.
constexpr int kHookOrder = 90;
// Two taps on one object within this time and distance make a double click.
constexpr double kDoubleClickSeconds = 0.35;
// Measured in the units of the positions passed to the touch calls; no scaling is applied here.
constexpr float kDoubleClickDistance = 50.0f;
// A touch must move this far before a drag starts.
constexpr float kDragSensitivity = 2.0f;

// An object counts as inside itself. A null object is inside nothing, so a press on the empty
// stage is outside every popup.
bool IsInside(const UIObject* object, const UIObject* ancestor) {
    for (const UIObject* o = object; o; o = o->parent()) {
        if (o == ancestor) return true;
    }
    return false;
}

}  // namespace

UIRoot* UIRoot::inst() {
    return &g_root.Get();
}
UIRoot* UIRoot::instOrNull() {
    return g_root.Find();
}

// The 1136 x 640 size holds until SetContentScaleFactor replaces it. The modal layer is made once
// and owned by modal_, so taking it off the root does not free it.
UIRoot::UIRoot(Engine& engine) : engine_(engine) {
    SetName("Root");
    SetSize(1136, 640);
    stageObject_ = GameObject::Create("Stage", engine.scenes().persistentScene());
    audio::AudioEngine::SetDefaultEmitter(stageObject_.Get());
    hook_ = engine.AddHook(
        FramePhase::Update, [this] { Tick(); }, kHookOrder);
    modal_ = std::make_shared<UIObject>();
    modal_->SetName("ModalLayer");
}

UIRoot::~UIRoot() = default;

// Timers advance by unscaled frame time, so they do not follow the engine's time scale.
void UIRoot::Tick() {
    timers_.Tick(engine_.time().unscaledDeltaTime);
}

// Takes the smaller ratio so the whole design area fits, and lets the root grow along the other
// axis. For a 1136 x 640 design on a 2272 x 1600 screen the ratios are 2 and 2.5: scale_ is 2 and
// the root becomes 1136 x 800. A size of zero or less changes nothing.
void UIRoot::SetContentScaleFactor(int designWidth, int designHeight, int screenWidth, int screenHeight) {
    if (designWidth <= 0 || designHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return;
    float sx = static_cast<float>(screenWidth) / static_cast<float>(designWidth);
    float sy = static_cast<float>(screenHeight) / static_cast<float>(designHeight);
    scale_ = std::min(sx, sy);
    screenHeight_ = screenHeight;
    SetSize(static_cast<float>(screenWidth) / scale_, static_cast<float>(screenHeight) / scale_);
}

// Screen y runs up from the bottom and stage y down from the top, hence the flip. With scale 2 and
// height 1600, screen (200, 1500) is stage (100, 50); StageToScreen is the exact inverse.
Vector2 UIRoot::ScreenToStage(Vector2 screen) const {
    return {screen.x / scale_, (static_cast<float>(screenHeight_) - screen.y) / scale_};
}

Vector2 UIRoot::StageToScreen(Vector2 stage) const {
    return {stage.x * scale_, static_cast<float>(screenHeight_) - stage.y * scale_};
}

void UIRoot::ShowPopup(std::shared_ptr<UIObject> popup) {
    if (!popup) return;
    UIObject* raw = popup.get();
    AddChild(std::move(popup));
    // Drops an earlier entry for the same popup along with dead ones, so a popup shown twice is
    // listed once, at the end.
    std::erase_if(popups_, [raw](const auto& w) { return w.expired() || w.lock().get() == raw; });
    popups_.push_back(raw->weak_from_this());
}

// Null hides every popup. The loop runs over a copy, so it stays valid if removing a child changes
// popups_.
void UIRoot::HidePopup(UIObject* popup) {
    auto popups = popups_;
    for (auto& w : popups) {
        auto p = w.lock();
        if (!p || (popup && p.get() != popup)) continue;
        RemoveChild(p.get(), false);
    }
    std::erase_if(popups_,
                  [popup](const auto& w) { return w.expired() || !popup || w.lock().get() == popup; });
}

void UIRoot::ShowModalLayer() {
    modal_->SetSize(width(), height());
    modal_->SetXY(0, 0);
    // Taken out first so that numChildren() does not count the layer itself. With children A, B, C
    // it then goes in at index 2, just below C; with one child or none the index is 0.
    if (modal_->parent() == this) RemoveChild(modal_.get());
    AddChildAt(modal_, std::max(numChildren() - 1, 0));
}

void UIRoot::HideModalLayer() {
    RemoveChild(modal_.get());
}

bool UIRoot::modalLayerShown() const {
    return modal_->parent() == this;
}

// Walks the drawing order backwards so the topmost object wins, and asks children before their
// container. A hidden or untouchable child drops its whole subtree. Children are tested without
// asking the container's own bounds, so one that sticks out can still be hit. The root never
// returns itself: null means the empty stage.
UIObject* UIRoot::HitTestIn(const UIObject* o, Vector2 position) const {
    auto* c = dynamic_cast<const UIComponent*>(o);
    if (c) {
        auto order = c->DrawingOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            UIObject* child = *it;
            if (!child->displayed() || !child->touchable()) continue;
            if (auto* hit = HitTestIn(child, position)) return hit;
        }
        if (o != this && c->HitTestSelf(position)) return const_cast<UIObject*>(o);
        return nullptr;
    }
    return o->HitTestSelf(position) ? const_cast<UIObject*>(o) : nullptr;
}

UIObject* UIRoot::HitTest(Vector2 position) const {
    return HitTestIn(this, position);
}

Vector2 UIRoot::touchPosition(int touchId) const {
    // Looks up with find, since operator[] would add an entry for an unknown touch id.
    auto it = touches_.find(touchId);
    return it == touches_.end() ? Vector2{} : it->second.position;
}

// Sends one event from the target up to, but not including, the root. The initiator stays the
// target while the sender changes at each step, and the object's built-in handling runs before its
// listeners.
void UIRoot::Bubble(UIObject* target, EventListener UIObject::*listener, EventContext& context) {
    // Hold the chain: a handler may dispose the objects it runs on.
    std::vector<std::shared_ptr<UIObject>> chain;
    for (UIObject* o = target; o && o != this; o = o->parent()) chain.push_back(o->shared_from_this());
    context.initiator = target;
    for (auto& o : chain) {
        // A disposed ancestor ends the walk: if a label's handler disposes the button around it,
        // neither the button nor the panel above gets the event. The target itself is exempt.
        if (o->isDisposed() && o.get() != target) break;
        context.sender = o.get();
        if (listener == &UIObject::onTouchBegin) o->OnTouchBeginSelf(context);
        if (listener == &UIObject::onTouchEnd) o->OnTouchEndSelf(context);
        if (listener == &UIObject::onClick) o->OnClickSelf(context);
        ((*o).*listener).Call(context);
        if (context.isPropagationStopped()) break;
    }
}

void UIRoot::MouseWheel(Vector2 position, float delta) {
    UIObject* target = HitTest(position);
    if (!target) return;
    EventContext c;
    c.inputEvent = {position, 0, 0, 1};
    c.data = delta;
    Bubble(target, &UIObject::onMouseWheel, c);
}

void UIRoot::TouchBegin(Vector2 position, int touchId, int button) {
    auto& touch = touches_[touchId];
    touch.position = touch.beginPosition = position;
    touch.down = true;
    touch.button = button;
    touch.captured.clear();
    UIObject* target = HitTest(position);

    if (!popups_.empty()) {
        // Hides each popup the press lies outside of: with A and B open, a press in B hides A
        // alone. The hit test is repeated because hiding changes the tree.
        auto popups = popups_;
        for (auto& w : popups) {
            auto p = w.lock();
            if (p && !IsInside(target, p.get())) HidePopup(p.get());
        }
        target = HitTest(position);
    }
    touchTarget_ = target ? target->weak_from_this() : std::weak_ptr<UIObject>();
    touch.begin = touchTarget_;

    EventContext stage;
    stage.sender = stage.initiator = this;
    stage.inputEvent = {position, touchId, button, 1};
    // Stage listeners hear the press even when it hits nothing, so this comes before the null
    // check.
    onStageTouchBegin.Call(stage);
    if (!target) return;

    // Objects that capture the touch are the senders whose handler asked for it.
    std::vector<std::shared_ptr<UIObject>> chain;
    for (UIObject* o = target; o && o != this; o = o->parent()) chain.push_back(o->shared_from_this());
    EventContext c;
    c.inputEvent = {position, touchId, button, 1};
    c.initiator = target;
    for (auto& o : chain) {
        c.sender = o.get();
        o->OnTouchBeginSelf(c);
        o->onTouchBegin.Call(c);
        if (c.touchCaptured()) {
            touch.captured.push_back(o);
            // A fresh context clears the capture flag; otherwise every parent after this one would
            // be recorded as capturing too.
            c = EventContext{};
            c.inputEvent = {position, touchId, button, 1};
            c.initiator = target;
        }
        if (c.isPropagationStopped()) break;
    }
    // An object already being dragged with this touch (started by code, with
    // no touch down) keeps its drag: the press only ends it on release.
    auto current = drag_.object.lock();
    if (current && !drag_.pending && drag_.touchId == touchId) return;
    // The nearest draggable object, counting from the target upwards, becomes the candidate. It
    // stays pending until TouchMove passes kDragSensitivity.
    for (auto& o : chain) {
        if (o->draggable() && !o->isDisposed()) {
            drag_ = {o, touchId, true, position};
            break;
        }
    }
}

void UIRoot::TouchMove(Vector2 position, int touchId) {
    auto& touch = touches_[touchId];
    touch.position = position;
    UIObject* target = HitTest(position);
    touchTarget_ = target ? target->weak_from_this() : std::weak_ptr<UIObject>();

    EventContext stage;
    stage.sender = stage.initiator = this;
    stage.inputEvent = {position, touchId, touch.button, 1};
    onStageTouchMove.Call(stage);

    // Captured objects get moves even after the pointer has left them, with a null initiator over
    // the empty stage. The copy protects the loop from handlers that lead to a change of the list.
    auto captured = touch.captured;
    for (auto& w : captured) {
        if (auto o = w.lock()) {
            EventContext c;
            c.sender = o.get();
            c.initiator = target;
            c.inputEvent = {position, touchId, touch.button, 1};
            o->onTouchMove.Call(c);
        }
    }

    auto dragged = drag_.object.lock();
    if (!dragged || drag_.touchId != touchId) return;
    if (drag_.pending) {
        // From a press at (100, 100), a move to (101, 101) is about 1.41 and waits; (102, 100) is
        // exactly 2 and starts the drag. Because drag_.last still holds the press position, the
        // first step covers the whole distance and the object does not lag behind.
        if ((position - touch.beginPosition).magnitude() < kDragSensitivity) return;
        drag_.pending = false;
        EventContext c;
        c.sender = c.initiator = dragged.get();
        c.inputEvent = {position, touchId, touch.button, 1};
        dragged->onDragStart.Call(c);
        if (c.isDefaultPrevented()) {
            // A handler may hand the touch to another object's drag (a drag
            // image standing in for the touched item): that drag goes on.
            if (drag_.object.lock() == dragged) drag_ = {};
            return;
        }
    }
    Vector2 delta = position - drag_.last;
    drag_.last = position;
    Vector2 parentScale{1, 1};
    if (auto* p = dragged->parent()) {
        // Measures how far one local unit of the parent reaches globally, to turn the pointer's
        // step into parent units. If (0, 0) and (1, 1) map to (10, 10) and (12, 12), a step of 6
        // moves the object by 3. A zero extent counts as 1 to avoid dividing by zero.
        Vector2 a = p->LocalToGlobal({0, 0}), b = p->LocalToGlobal({1, 1});
        parentScale = {b.x - a.x == 0 ? 1 : b.x - a.x, b.y - a.y == 0 ? 1 : b.y - a.y};
    }
    dragged->SetXY(dragged->x() + delta.x / parentScale.x, dragged->y() + delta.y / parentScale.y);
    EventContext c;
    c.sender = c.initiator = dragged.get();
    c.inputEvent = {position, touchId, touch.button, 1};
    dragged->onDragMove.Call(c);
}

// The order is stage listeners, drag end, touch end along the target's chain, remaining captured
// objects, then the click.
void UIRoot::TouchEnd(Vector2 position, int touchId) {
    auto& touch = touches_[touchId];
    touch.position = position;
    touch.down = false;
    UIObject* target = HitTest(position);
    touchTarget_ = target ? target->weak_from_this() : std::weak_ptr<UIObject>();
    // Keeps the target alive through the stage and drag handlers, which run before any chain holds
    // it.
    auto targetHold = target ? target->shared_from_this() : nullptr;

    EventContext stage;
    stage.sender = stage.initiator = this;
    stage.inputEvent = {position, touchId, touch.button, 1};
    onStageTouchEnd.Call(stage);

    bool dragged = false;
    if (auto d = drag_.object.lock(); d && drag_.touchId == touchId) {
        dragged = !drag_.pending;
        // Cleared before onDragEnd, so a drag begun by that handler is not wiped.
        drag_ = {};
        if (dragged) {
            EventContext c;
            c.sender = c.initiator = d.get();
            c.inputEvent = {position, touchId, touch.button, 1};
            d->onDragEnd.Call(c);
        }
    }

    std::vector<std::shared_ptr<UIObject>> chain;
    if (target) {
        EventContext c;
        c.inputEvent = {position, touchId, touch.button, 1};
        Bubble(target, &UIObject::onTouchEnd, c);
        for (UIObject* o = target; o && o != this; o = o->parent()) chain.push_back(o->shared_from_this());
    }
    auto captured = touch.captured;
    touch.captured.clear();
    for (auto& w : captured) {
        auto o = w.lock();
        // Objects on the target's chain were covered by the bubbling above; this reaches capturers
        // the pointer has slid away from, so they still learn of the release.
        if (!o || std::find(chain.begin(), chain.end(), o) != chain.end()) continue;
        EventContext c;
        c.sender = o.get();
        c.initiator = target;
        c.inputEvent = {position, touchId, touch.button, 1};
        o->OnTouchEndSelf(c);
        o->onTouchEnd.Call(c);
    }

    auto begin = touch.begin.lock();
    touch.begin.reset();
    // A completed drag never counts as a click.
    if (dragged || !begin || !target || begin->isDisposed()) return;
    // A press that starts on one part of a button and ends on another (its
    // pressed frame shows on top once it goes down) is still a press of it.
    const UIObject* pressed = begin.get();
    // For a press on a button's icon released on its label, the label is not inside the icon, so
    // the test widens to the button, which contains both.
    if (!IsInside(target, pressed)) {
        for (const UIObject* o = pressed; o && o != this; o = o->parent())
            if (dynamic_cast<const UIButton*>(o)) {
                pressed = o;
                break;
            }
    }
    if (!IsInside(target, pressed)) return;
    double now = engine_.time().unscaledTime;
    // Requiring a count of 1 makes a third quick tap start over: taps at 0.0, 0.2 and 0.4 seconds
    // count 1, 2, 1.
    bool twice = touch.lastClickTarget.lock() == begin && now - touch.lastClickTime < kDoubleClickSeconds &&
                 (position - touch.lastClickPosition).magnitude() < kDoubleClickDistance &&
                 touch.clickCount == 1;
    touch.clickCount = twice ? 2 : 1;
    touch.lastClickTime = now;
    touch.lastClickPosition = position;
    touch.lastClickTarget = begin;
    EventContext c;
    c.inputEvent = {position, touchId, touch.button, touch.clickCount};
    // Only the main button (a finger, the left mouse button) presses: a
    // right click is a right click, and a middle click neither.
    if (touch.button == 0) Bubble(target, &UIObject::onClick, c);
    if (touch.button == 1) {
        EventContext r;
        r.inputEvent = c.inputEvent;
        Bubble(target, &UIObject::onRightClick, r);
    }
}

void UIRoot::PointerMove(Vector2 position) {
    // While touch 0 is down, its position belongs to the touch calls; hovering still updates
    // roll-over.
    if (!touches_[0].down) touches_[0].position = position;
    UpdateRollOver(position);
}

void UIRoot::UpdateRollOver(Vector2 position) {
    // Like a pointer entering and leaving nested boxes: every object whose
    // subtree the pointer leaves rolls out, every one it enters rolls over.
    UIObject* target = HitTest(position);
    auto old = rollOver_.lock();
    if (old.get() == target) return;
    // Stored before any handler runs, so a nested update compares against the new target.
    rollOver_ = target ? target->weak_from_this() : std::weak_ptr<UIObject>();
    auto chainOf = [this](UIObject* o) {
        std::vector<std::shared_ptr<UIObject>> chain;
        for (; o && o != this; o = o->parent()) chain.push_back(o->shared_from_this());
        return chain;
    };
    auto before = chainOf(old && !old->isDisposed() ? old.get() : nullptr);
    auto after = chainOf(target);
    auto contains = [](const auto& chain, const std::shared_ptr<UIObject>& o) {
        return std::find(chain.begin(), chain.end(), o) != chain.end();
    };
    // Moving from an icon in button A to button B in the same panel rolls out the icon, then A,
    // and rolls over B; the panel is in both chains and hears nothing. Roll-outs go from the
    // inside out, roll-overs from the outside in.
    for (auto& o : before) {
        if (contains(after, o)) continue;
        EventContext c;
        c.sender = c.initiator = o.get();
        c.inputEvent.position = position;
        o->onRollOut.Call(c);
    }
    for (auto it = after.rbegin(); it != after.rend(); ++it) {
        if (contains(before, *it)) continue;
        EventContext c;
        c.sender = c.initiator = it->get();
        c.inputEvent.position = position;
        (*it)->onRollOver.Call(c);
    }
}

// Sets the audio engine's global volume, not a level of the UI's own.
void UIRoot::SetSoundVolume(float volume) {
    audio::AudioEngine::SetGlobalVolume(volume);
}

float UIRoot::soundVolume() const {
    return audio::AudioEngine::globalVolume();
}

// Starts without the pending stage, so the next move of this touch drags at once, with no
// threshold and no onDragStart. It replaces a drag in progress without raising onDragEnd.
void UIRoot::BeginDrag(UIObject* object, int touchId) {
    if (!object) return;
    drag_ = {object->weak_from_this(), touchId, false, touchPosition(touchId)};
}

// Drops the drag without raising onDragEnd, and leaves another object's drag alone.
void UIRoot::EndDrag(UIObject* object) {
    if (drag_.object.lock().get() == object) drag_ = {};
}

}  // namespace loom::ui
