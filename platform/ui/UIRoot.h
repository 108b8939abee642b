#pragma once
// The UI root of the current engine: the stage that holds every open screen,
// a popup layer and a modal layer above them, the touch input of the stage
// (hit-testing, capture, clicks, roll over and out, drag and drop), the UI
// timers, the content scale factor and the stage's scene object, which is the
// default audio emitter.
//
// Stage coordinates: pixels of the root, y grows downward. Engine screen
// positions start at the bottom left; ScreenToStage converts.

#include <map>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UITimers.h"

namespace loom {
class Engine;
}

namespace loom::ui {

class UIRoot final : public UIComponent {
public:
    // The root of the current engine, made on first use (1136 × 640 until
    // sized).
    static UIRoot* inst();
    static UIRoot* instOrNull();
    const char* typeName() const override { return "root"; }

    GameObject* stageObject() const { return stageObject_.Get(); }
    UITimers& timers() { return timers_; }

    // The scale from the design resolution to the screen.
    float contentScaleFactor() const { return scale_; }
    // Sizes the root to the design resolution that fits a screen of this
    // size, keeping the design's shorter side.
    void SetContentScaleFactor(int designWidth, int designHeight, int screenWidth, int screenHeight);
    Vector2 ScreenToStage(Vector2 screen) const;
    Vector2 StageToScreen(Vector2 stage) const;
    int screenHeight() const { return screenHeight_; }

    // Popups sit above every other child and close when a touch begins
    // outside them.
    void ShowPopup(std::shared_ptr<UIObject> popup);
    void HidePopup(UIObject* popup = nullptr);
    bool hasAnyPopup() const { return !popups_.empty(); }
    // A layer that takes every touch, just below the top child.
    void ShowModalLayer();
    void HideModalLayer();
    bool modalLayerShown() const;
    UIObject* modalLayer() const { return modal_.get(); }

    // Stage input, in stage coordinates.
    void TouchBegin(Vector2 position, int touchId = 0, int button = 0);
    void TouchMove(Vector2 position, int touchId = 0);
    void TouchEnd(Vector2 position, int touchId = 0);
    // A pointer move without a touch (roll over and out).
    void PointerMove(Vector2 position);
    // A turn of the mouse wheel over a stage point: onMouseWheel bubbles up
    // from the object under it, with the wheel steps (a float, positive away
    // from the player) as the context's data.
    void MouseWheel(Vector2 position, float delta);
    // The top-most touchable object under a stage point, or null.
    UIObject* HitTest(Vector2 position) const;
    bool IsTouchOnUI(Vector2 position) const { return HitTest(position) != nullptr; }
    // The object under the current touch (or the pointer), or null.
    UIObject* touchTarget() const { return touchTarget_.lock().get(); }
    Vector2 touchPosition(int touchId = 0) const;
    bool touchScreen = true;

    EventListener onStageTouchBegin;
    EventListener onStageTouchMove;
    EventListener onStageTouchEnd;

    // The global sound volume of UI sounds (0 to 1), shared with the audio
    // middleware.
    void SetSoundVolume(float volume);
    float soundVolume() const;

    // Drag and drop, through UIObject::StartDrag.
    void BeginDrag(UIObject* object, int touchId);
    void EndDrag(UIObject* object);
    UIObject* draggingObject() const { return drag_.object.lock().get(); }

    // Per engine; public for the engine-local holder.
    explicit UIRoot(Engine& engine);
    ~UIRoot() override;
    Engine& engine() const { return engine_; }

private:
    struct Touch {
        Vector2 position;
        Vector2 beginPosition;
        bool down = false;
        int button = 0;
        std::weak_ptr<UIObject> begin;  // the object the touch began on
        std::vector<std::weak_ptr<UIObject>> captured;
        double lastClickTime = -10.0;
        Vector2 lastClickPosition;
        std::weak_ptr<UIObject> lastClickTarget;
        int clickCount = 0;
    };
    struct Drag {
        std::weak_ptr<UIObject> object;
        int touchId = 0;
        bool pending = false;  // waits for the touch to move
        Vector2 last;
    };

    UIObject* HitTestIn(const UIObject* o, Vector2 position) const;
    void Bubble(UIObject* target, EventListener UIObject::*listener, EventContext& context);
    void Tick();
    void UpdateRollOver(Vector2 position);

    Engine& engine_;
    Handle<GameObject> stageObject_;
    UITimers timers_;
    float scale_ = 1.0f;
    int screenHeight_ = 640;
    std::vector<std::weak_ptr<UIObject>> popups_;
    std::shared_ptr<UIObject> modal_;
    std::map<int, Touch> touches_;
    std::weak_ptr<UIObject> touchTarget_;
    std::weak_ptr<UIObject> rollOver_;
    Drag drag_;
    uint64_t hook_ = 0;
};

}  // namespace loom::ui
