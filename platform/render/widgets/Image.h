#pragma once

#include <memory>

#include "platform/render/Sprite.h"
#include "platform/render/widgets/Graphic.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image final : public Graphic {
public:
    LOOM_COMPONENT(Image)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<Image>& f);

    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // The shown part of a filled image, 0 to 1.
    float fillAmount() const { return fillAmount_; }
    // Clamped into 0..1.
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace loom::render
