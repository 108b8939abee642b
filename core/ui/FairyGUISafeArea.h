#pragma once
// Watches the screen's safe area, size and orientation once a frame and
// fits the registered objects again when any of them changed.

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"

namespace Quillmoor {

enum class ScreenOrientation { AutoRotation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class FairyGUISafeArea : public loom::Component {
public:
    LOOM_COMPONENT(FairyGUISafeArea)

    struct ScreenState {
        loom::Rect safeArea;
        int width = 0;
        int height = 0;
        ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    };
    // What the screen reports; the UI root with no insets until the engine
    // reports the device's screen.
    static inline std::function<ScreenState()> screen;

    loom::Rect _lastSafeArea;
    int _lastScreenWidth = 0;
    int _lastScreenHeight = 0;
    ScreenOrientation _lastOrientation = ScreenOrientation::AutoRotation;

protected:
    void Update() override;
};

// A component without behaviour of its own; the tooltip class drives it.
class TooltipController : public loom::Component {
public:
    LOOM_COMPONENT(TooltipController)
};

}  // namespace Quillmoor
