#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/render/widgets/Image.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

// A bar with a value between a minimum and a maximum; its fill image (if set)
// shows the normalized value as its fill amount.
class Slider final : public Component {
public:
    LOOM_COMPONENT(Slider)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Slider>& f);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // A range whose maximum is below its minimum is swapped.
    void SetRange(float minValue, float maxValue);
    void SetMinValue(float v) { SetRange(v, max_); }
    void SetMaxValue(float v) { SetRange(min_, v); }
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    // Clamped into the range (and rounded for whole numbers); raises
    // onValueChanged when the value changes.
    void SetValue(float value);
    // The same without onValueChanged.
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

    bool interactable = true;
    Handle<Image> fillImage;
    Signal<float> onValueChanged;

private:
    float Constrain(float v) const;
    void Show();

    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    bool wholeNumbers_ = false;
};

}  // namespace loom::render
