#pragma once
// Small helpers around the UI layer that many screens share: the safe-area
// registry, full-screen children, the rectangle overlap test and the blur.

#include <memory>

#include "platform/engine/Rect.h"
#include "platform/ui/UIComponent.h"

namespace Quillmoor::FairyGUIUtility {

class SafeArea {
public:
    // The screen's current safe area, in screen pixels.
    static loom::Rect CurrentSafeArea();

    // Adds the object (shared by every screen) and fits it at once.
    static void RegisterSafeAreaGObject(loom::ui::UIObject* gObject);
    static void ClearSafeAreaGObjects();
    // Fits every registered object that still exists.
    static void RefreshSafeAreaGObject(loom::Rect safeArea);
    static size_t registeredCount();
};

class View {
public:
    // Inserts `component` into `mainView` where the placeholder `spawner`
    // stands, sized to the UI root and following mainView's size.
    static void CreateFullScreenComponentAsChild(std::shared_ptr<loom::ui::UIObject> component,
                                                 loom::ui::UIObject* spawner,
                                                 loom::ui::UIComponent* mainView);
    static void CreateFullScreenComponentAsChild(std::shared_ptr<loom::ui::UIObject> component,
                                                 loom::ui::UIComponent* mainView, int index);
    // Strict: rectangles that only touch do not overlap.
    static bool AABB_IsOverlapping(const loom::ui::UIObject* a, const loom::ui::UIObject* b);
};

class Effect {
public:
    static void CreateBlurFilter(loom::ui::UIObject* component, float blurSize);
};

}  // namespace Quillmoor::FairyGUIUtility
