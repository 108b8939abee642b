/*
 * Holds the geometry, visibility, relations and lifetime shared by everything on the stage. A
 * change made through SetSize travels to the objects related to this one and then to the
 * listeners. Visibility is computed on demand from the object's own flag, its display gear, its
 * group and its parents. Dragging is handed to the UIRoot, and tweens are tied to a life token
 * that Dispose drops.
 */
#include "platform/ui/UIObject.h"

#include <algorithm>

#include "platform/engine/Mathf.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace loom::ui {

UIObject::UIObject() : life_(std::make_shared<int>(0)) {
    static uint64_t next = 0;
    id_ = "o" + std::to_string(++next);
}

// Relations are raw pointers held on both sides, so each side has to forget this object here. This
// covers an object that is destroyed without Dispose having been called.
UIObject::~UIObject() {
    for (auto* owner : relationOwners_) {
        std::erase_if(owner->relations_, [this](const Relation& r) { return r.target == this; });
    }
    for (auto& r : relations_) std::erase(r.target->relationOwners_, this);
}

std::string UIObject::resourceURL() const {
    return packageItem_ ? packageItem_->url() : std::string();
}

void UIObject::SetXY(float x, float y) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    if (!onPositionChanged.isEmpty()) {
        EventContext c;
        c.sender = c.initiator = this;
        onPositionChanged.Call(c);
    }
}

void UIObject::SetSize(float w, float h) {
    // Negative sizes become 0 before the comparison, so the deltas passed on below describe the
    // change that really took place.
    w = Mathf::Max(w, 0.0f);
    h = Mathf::Max(h, 0.0f);
    if (w == width_ && h == height_) return;
    float dw = w - width_, dh = h - height_;
    width_ = w;
    height_ = h;
    OnSizeChanged();
    // Walks a copy, because resizing an owner can run listeners that add or remove relations and
    // so change the original vector.
    auto owners = relationOwners_;
    for (auto* owner : owners) owner->HandleTargetResized(this, dw, dh);
    if (!onSizeChanged.isEmpty()) {
        EventContext c;
        c.sender = c.initiator = this;
        onSizeChanged.Call(c);
    }
}

// The follower takes over the change, not the size: if the target grows from 100 to 130, a
// follower 80 wide becomes 110 and the difference of 20 stays. Its own SetSize then passes the
// change on to whoever follows it.
void UIObject::HandleTargetResized(UIObject* target, float dw, float dh) {
    for (auto& r : relations_) {
        if (r.target != target) continue;
        float w = width_, h = height_;
        if (r.type == RelationType::Width || r.type == RelationType::Size) w += dw;
        if (r.type == RelationType::Height || r.type == RelationType::Size) h += dh;
        SetSize(w, h);
    }
}

void UIObject::AddRelation(UIObject* target, RelationType type) {
    if (!target || target == this) return;
    relations_.push_back({target, type});
    // One owner may hold several relations to the same target but is listed once, or each resize
    // would be applied several times over.
    if (std::find(target->relationOwners_.begin(), target->relationOwners_.end(), this) ==
        target->relationOwners_.end())
        target->relationOwners_.push_back(this);
}

void UIObject::RemoveRelation(UIObject* target) {
    std::erase_if(relations_, [target](const Relation& r) { return r.target == target; });
    if (target) std::erase(target->relationOwners_, this);
}

void UIObject::SetVisible(bool v) {
    visible_ = v;
}

void UIObject::SetAlpha(float a) {
    alpha_ = Mathf::Clamp01(a);
}

void UIObject::SetSortingOrder(int order) {
    sortingOrder_ = order;
}

void UIObject::SetDisplayGear(Controller* controller, std::vector<std::string> pages) {
    gearController_ = controller;
    gearPages_ = std::move(pages);
}

// Looks at this object alone, not at its parents. With a gear controller set, an empty page list
// hides the object on every page that has a name. A group brings in its own flag, gear and group
// through the same call.
bool UIObject::displayed() const {
    if (!visible_ || disposed_) return false;
    if (gearController_) {
        auto page = gearController_->selectedPage();
        if (std::find(gearPages_.begin(), gearPages_.end(), page) == gearPages_.end()) return false;
    }
    if (group_ && !group_->displayed()) return false;
    return true;
}

// The chain has to end at a UIRoot, so an object in a detached tree is not on stage even if
// everything in it is visible.
bool UIObject::onStage() const {
    const UIObject* o = this;
    for (; o; o = o->parent_) {
        if (!o->displayed()) return false;
        if (dynamic_cast<const UIRoot*>(o)) return true;
    }
    return false;
}

UIRoot* UIObject::root() const {
    const UIObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<UIRoot*>(dynamic_cast<const UIRoot*>(o));
}

void UIObject::Dispose() {
    if (disposed_) return;
    // The parent may hold the last shared pointer, so this one keeps the object alive until the
    // function returns. The object must therefore be owned by a shared_ptr. The flag is set before
    // the hooks run, which makes a nested Dispose return at once.
    auto self = shared_from_this();
    disposed_ = true;
    StopDrag();
    OnDispose();
    RemoveFromParent();
    life_.reset();
    // RemoveRelation erases from the very lists being walked, here and for the targets below, so
    // both loops run over copies.
    auto owners = relationOwners_;
    for (auto* owner : owners) owner->RemoveRelation(this);
    auto targets = relations_;
    for (auto& r : targets) RemoveRelation(r.target);
}

void UIObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this, false);
}

Vector2 UIObject::LocalToGlobal(Vector2 local) const {
    Vector2 p = local;
    // Works outward from this object. With x 10 and scale 2 inside a parent at x 100 and scale 1,
    // local 5 becomes 10 + 5 * 2 = 20 and then 120. The top object's own position and scale are
    // not applied, and rotation plays no part.
    for (const UIObject* o = this; o && o->parent_; o = o->parent_) {
        p = {o->x_ + p.x * o->scaleX_, o->y_ + p.y * o->scaleY_};
    }
    return p;
}

Vector2 UIObject::GlobalToLocal(Vector2 global) const {
    // The inverse has to undo the outermost parent first, hence the chain walked backwards: 120
    // becomes 20 and then 5 in the same example. A scale of 0 is taken as 1 to avoid dividing by
    // zero.
    std::vector<const UIObject*> chain;
    for (const UIObject* o = this; o && o->parent_; o = o->parent_) chain.push_back(o);
    Vector2 p = global;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const UIObject* o = *it;
        p = {(p.x - o->x_) / (o->scaleX_ == 0 ? 1 : o->scaleX_),
             (p.y - o->y_) / (o->scaleY_ == 0 ? 1 : o->scaleY_)};
    }
    return p;
}

Rect UIObject::globalRect() const {
    // A negative scale swaps the two corners, so they are sorted before the rectangle is made.
    Vector2 a = LocalToGlobal({0, 0});
    Vector2 b = LocalToGlobal({width_, height_});
    return Rect::MinMaxRect(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Max(a.x, b.x),
                            Mathf::Max(a.y, b.y));
}

bool UIObject::HitTestSelf(Vector2 stagePoint) const {
    return globalRect().Contains(stagePoint);
}

tween::Target UIObject::tweenTarget() const {
    return tween::Target::Of(this, life_);
}

namespace {
// The getters and setters of the tweens below capture a bare pointer to the object. The target set
// here carries the life token, which is what ends them when the object goes.
tween::Tween RealTime(tween::Tween t, const UIObject* o) {
    return t.SetTarget(o->tweenTarget()).SetUpdate(tween::UpdateType::Unscaled);
}
}  // namespace

tween::Tween UIObject::TweenMove(Vector2 to, float duration) {
    return RealTime(
        tween::To<Vector2>([this] { return xy(); }, [this](Vector2 v) { SetXY(v.x, v.y); }, to, duration),
        this);
}
tween::Tween UIObject::TweenMoveX(float to, float duration) {
    return RealTime(tween::To([this] { return x_; }, [this](float v) { SetX(v); }, to, duration), this);
}
tween::Tween UIObject::TweenMoveY(float to, float duration) {
    return RealTime(tween::To([this] { return y_; }, [this](float v) { SetY(v); }, to, duration), this);
}
tween::Tween UIObject::TweenFade(float to, float duration) {
    return RealTime(tween::To([this] { return alpha_; }, [this](float v) { SetAlpha(v); }, to, duration),
                    this);
}
tween::Tween UIObject::TweenScale(Vector2 to, float duration) {
    return RealTime(tween::To<Vector2>([this] { return scale(); }, [this](Vector2 v) { SetScale(v.x, v.y); },
                                       to, duration),
                    this);
}
tween::Tween UIObject::TweenResize(Vector2 to, float duration) {
    return RealTime(
        tween::To<Vector2>([this] { return size(); }, [this](Vector2 v) { SetSize(v.x, v.y); }, to, duration),
        this);
}

void UIObject::RemoveAllEventListeners() {
    for (auto* l :
         {&onClick, &onRightClick, &onTouchBegin, &onTouchMove, &onTouchEnd, &onRollOver, &onRollOut,
          &onDragStart, &onDragMove, &onDragEnd, &onMouseWheel, &onSizeChanged, &onPositionChanged})
        l->Clear();
}

void UIObject::StartDrag(int touchId) {
    if (auto* r = UIRoot::instOrNull()) r->BeginDrag(this, touchId);
}

void UIObject::StopDrag() {
    if (auto* r = UIRoot::instOrNull()) r->EndDrag(this);
}

bool UIObject::dragging() const {
    auto* r = UIRoot::instOrNull();
    return r && r->draggingObject() == this;
}

}  // namespace loom::ui
