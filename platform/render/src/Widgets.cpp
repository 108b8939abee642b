/*
 * Places widgets relative to their parents and keeps a slider's value, fill image and listeners in
 * step. Rectangles are computed on demand by walking up the parents, while the local position is
 * written only when SetAnchoredPosition runs. Every slider setter goes through Constrain before
 * value_ is stored and through Show after it.
 */
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"
#include "platform/render/widgets/Button.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Graphic.h"
#include "platform/render/widgets/Image.h"
#include "platform/render/widgets/RectTransform.h"
#include "platform/render/widgets/Slider.h"
#include "platform/render/widgets/Text.h"

namespace loom::render {

void RectTransform::SetAnchoredPosition(Vector2 position) {
    anchoredPosition_ = position;
    // The anchor point inside the parent's rectangle, plus the offset.
    Rect p = parentRect();
    // The midpoint of the two anchors. A parent 200 wide with a centred pivot has x = -100, so
    // anchors of 0.5 give 0 and anchors of 1 give 100, its right edge.
    Vector2 anchor = {p.x + p.width * (anchorMin.x + anchorMax.x) * 0.5f,
                      p.y + p.height * (anchorMin.y + anchorMax.y) * 0.5f};
    Vector3 local = transform()->localPosition();
    transform()->SetLocalPosition({anchor.x + position.x, anchor.y + position.y, local.z});
}

Rect RectTransform::rect() const {
    Rect p = parentRect();
    // Anchors set apart stretch with the parent: 0 and 1 in a width of 200 with a sizeDelta of -20
    // give 180. Equal anchors leave just sizeDelta.
    Vector2 size = {p.width * (anchorMax.x - anchorMin.x) + sizeDelta_.x,
                    p.height * (anchorMax.y - anchorMin.y) + sizeDelta_.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::parentRect() const {
    GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    auto* pr = parent ? parent->GetComponent<RectTransform>() : nullptr;
    return pr ? pr->rect() : Rect{};
}

Camera* Canvas::drawingCamera() const {
    if (Camera* c = worldCamera.Get()) return c;
    return Camera::main();
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>(true);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

void Slider::SetRange(float minValue, float maxValue) {
    if (maxValue < minValue) std::swap(minValue, maxValue);
    min_ = minValue;
    max_ = maxValue;
    // Applies the new bounds to the stored value, with a notice if it moves: 50 becomes 60 under a
    // range of 60 to 100.
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    SetValue(value_);
}

float Slider::Constrain(float v) const {
    // NaN compares false with everything, so it has to be replaced before the clamp; stored, it
    // would also count as a change on every call.
    if (std::isnan(v)) v = min_;
    v = Mathf::Clamp(v, min_, max_);
    return wholeNumbers_ ? Mathf::Round(v) : v;
}

void Slider::SetValue(float value) {
    float v = Constrain(value);
    bool changed = v != value_;
    // Stored and shown before the signal, so a listener that reads the slider or its fill image
    // finds the new value.
    value_ = v;
    Show();
    if (changed) onValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Constrain(value);
    Show();
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::Show() {
    if (Image* fill = fillImage.Get()) fill->SetFillAmount(normalizedValue());
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Raise();
    return true;
}

}  // namespace loom::render
