#pragma once
// The base of everything on the UI stage: a named rectangle with visibility,
// alpha, touchability, a greyed look, a sorting order and input events. The
// UI's coordinates are pixels of the UI root with y growing downward.
//
// Objects are shared: a component owns its children, and whoever else keeps
// an object (a screen keeps its root) holds a shared pointer and asks
// isDisposed(). Dispose() removes an object from its parent, disposes its
// children and kills the tweens that target it.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIEvents.h"

namespace loom::render {
class Material;
}

namespace loom::ui {

class UIComponent;
class UIGroup;
class Controller;
class PackageItem;

struct BlurFilter {
    float blurSize = 1.0f;
};

enum class RelationType { Width, Height, Size };

class UIObject : public std::enable_shared_from_this<UIObject> {
public:
    UIObject();
    virtual ~UIObject();
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    // The type name used in documents, paths and error lines ("text", "button").
    virtual const char* typeName() const { return "object"; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // The "Table/Key" of the localized text the layout gave this object (its
    // title or text), empty when the layout gave a literal text or none.
    const std::string& textKey() const { return textKey_; }
    const std::string& id() const { return id_; }
    std::any data;

    UIComponent* parent() const { return parent_; }
    // The package item this object was made from, if any.
    const PackageItem* packageItem() const { return packageItem_.get(); }
    std::string resourceURL() const;

    float x() const { return x_; }
    float y() const { return y_; }
    Vector2 xy() const { return {x_, y_}; }
    void SetX(float v) { SetXY(v, y_); }
    void SetY(float v) { SetXY(x_, v); }
    void SetXY(float x, float y);
    float width() const { return width_; }
    float height() const { return height_; }
    Vector2 size() const { return {width_, height_}; }
    void SetWidth(float w) { SetSize(w, height_); }
    void SetHeight(float h) { SetSize(width_, h); }
    virtual void SetSize(float w, float h);
    Vector2 scale() const { return {scaleX_, scaleY_}; }
    void SetScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    float rotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    float actualWidth() const { return width_ * scaleX_; }
    float actualHeight() const { return height_ * scaleY_; }

    bool visible() const { return visible_; }
    void SetVisible(bool v);
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool touchable() const { return touchable_; }
    void SetTouchable(bool t) { touchable_ = t; }
    virtual bool grayed() const { return grayed_; }
    virtual void SetGrayed(bool g) { grayed_ = g; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    bool draggable() const { return draggable_; }
    void SetDraggable(bool d) { draggable_ = d; }

    // Filters: only a blur exists; null removes it.
    const std::optional<BlurFilter>& filter() const { return filter_; }
    void SetFilter(std::optional<BlurFilter> f) { filter_ = f; }
    // The material the object is drawn with; null: the stage's default.
    const std::shared_ptr<render::Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<render::Material> material) { material_ = std::move(material); }

    // Shown only while `controller` is on one of `pages` (a page-dependent
    // display, as documents declare it).
    void SetDisplayGear(Controller* controller, std::vector<std::string> pages);
    UIGroup* group() const { return group_; }
    void SetGroup(UIGroup* g) { group_ = g; }
    // Visible, on the page its display gear asks for, and its group visible.
    bool displayed() const;
    // Displayed here and in every parent up to the UI root.
    bool onStage() const;

    void Dispose();
    bool isDisposed() const { return disposed_; }
    // Removes this object from its parent without disposing it.
    void RemoveFromParent();

    // Coordinates.
    Vector2 LocalToGlobal(Vector2 local) const;
    Vector2 GlobalToLocal(Vector2 global) const;
    Rect globalRect() const;
    // Whether a stage point falls on this object (children aside).
    virtual bool HitTestSelf(Vector2 stagePoint) const;

    // The width and/or height follow the changes of `target`'s size.
    void AddRelation(UIObject* target, RelationType type);
    void RemoveRelation(UIObject* target);

    // Tweens of this object, on real time; they die with it.
    tween::Tween TweenMove(Vector2 to, float duration);
    tween::Tween TweenMoveX(float to, float duration);
    tween::Tween TweenMoveY(float to, float duration);
    tween::Tween TweenFade(float to, float duration);
    tween::Tween TweenScale(Vector2 to, float duration);
    tween::Tween TweenResize(Vector2 to, float duration);
    tween::Target tweenTarget() const;

    // Events.
    EventListener onClick;
    EventListener onRightClick;
    EventListener onTouchBegin;
    EventListener onTouchMove;
    EventListener onTouchEnd;
    EventListener onRollOver;
    EventListener onRollOut;
    EventListener onDragStart;
    EventListener onDragMove;
    EventListener onDragEnd;
    EventListener onMouseWheel;
    EventListener onSizeChanged;
    EventListener onPositionChanged;
    void RemoveAllEventListeners();

    // Starts dragging this object with the given touch, as if it had moved.
    void StartDrag(int touchId = 0);
    void StopDrag();
    bool dragging() const;

    // The root this object hangs under, or null.
    class UIRoot* root() const;

protected:
    friend class UIComponent;
    friend class UIPackage;
    friend class UIRoot;
    virtual void OnDispose() {}
    virtual void OnSizeChanged() {}
    // The widget's own reaction to input, before the listeners of the event
    // run (a button shows its pressed look); `context.sender` is this object.
    virtual void OnTouchBeginSelf(EventContext&) {}
    virtual void OnTouchEndSelf(EventContext&) {}
    virtual void OnClickSelf(EventContext&) {}
    void HandleTargetResized(UIObject* target, float dw, float dh);

    std::string name_;
    std::string textKey_;
    std::string id_;
    UIComponent* parent_ = nullptr;
    std::shared_ptr<const PackageItem> packageItem_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    float alpha_ = 1.0f;
    bool touchable_ = true;
    bool grayed_ = false;
    int sortingOrder_ = 0;
    bool draggable_ = false;
    bool disposed_ = false;
    std::optional<BlurFilter> filter_;
    std::shared_ptr<render::Material> material_;
    Controller* gearController_ = nullptr;
    std::vector<std::string> gearPages_;
    UIGroup* group_ = nullptr;
    // Dies with Dispose, so tweens on this object stop.
    std::shared_ptr<const int> life_;

    struct Relation {
        UIObject* target;
        RelationType type;
    };
    std::vector<Relation> relations_;        // what this object follows
    std::vector<UIObject*> relationOwners_;  // who follows this object
};

// A group: a named switch of visibility for the objects that name it.
class UIGroup final : public UIObject {
public:
    const char* typeName() const override { return "group"; }
};

}  // namespace loom::ui
