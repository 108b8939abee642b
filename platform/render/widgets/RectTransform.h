#pragma once
// The rectangle of a world-space widget, in the space of its parent widget:
// anchors (fractions of the parent's rectangle), a pivot (fraction of its own)
// and the position and size relative to the anchors. It sits beside the
// object's Transform and keeps it in step.

#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

class RectTransform final : public Component {
public:
    LOOM_COMPONENT(RectTransform)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<RectTransform>& f);

    Vector2 anchorMin = {0.5f, 0.5f};
    Vector2 anchorMax = {0.5f, 0.5f};
    Vector2 pivot = {0.5f, 0.5f};

    Vector2 anchoredPosition() const { return anchoredPosition_; }
    // Moves the object's local position to match.
    void SetAnchoredPosition(Vector2 position);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 size) { sizeDelta_ = size; }
    // The rectangle in local space, around the pivot.
    Rect rect() const;
    // The parent widget's rectangle, or an empty one at the root.
    Rect parentRect() const;

private:
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_ = {100.0f, 100.0f};
};

}  // namespace loom::render
