#pragma once
// The desktop mouse cursor: a crosshair or a hand drawn by the engine, or the
// system's own cursor. Textures are content keys set where the object is built.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class MouseCursor : public loom::Component {
public:
    LOOM_COMPONENT(MouseCursor)
    ~MouseCursor() override;

    static MouseCursor* instance() { return _instance; }

    bool isCrosshair = false;
    std::string crosshair;
    std::string hand;

    // Without a cursor component the textures are unknown: logged, the cursor stays.
    static void ToCrosshair();
    static void ToHand();
    static void ToNormal();

protected:
    void Start() override;

private:
    static inline loom::DeviceSlot<MouseCursor> _instance;
};

}  // namespace Quillmoor
