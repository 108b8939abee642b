#pragma once
// Watches the screen's safe area, size and orientation once a frame and
// fits the registered objects again when any of them changed.

#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Screen.h"

namespace Quillmoor {

class FairyGUISafeArea : public loom::Component {
public:
    LOOM_COMPONENT(FairyGUISafeArea)

    loom::Rect _lastSafeArea;
    int _lastScreenWidth = 0;
    int _lastScreenHeight = 0;
    loom::ScreenOrientation _lastOrientation = loom::ScreenOrientation::AutoRotation;

protected:
    void Update() override;
};

// A component without behaviour of its own; the tooltip class drives it.
class TooltipController : public loom::Component {
public:
    LOOM_COMPONENT(TooltipController)
};

}  // namespace Quillmoor
