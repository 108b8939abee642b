/*
 * Switches the cursor through static calls that take their textures from the component that
 * started last.
 */
#include "core/util/MouseCursor.h"

#include "platform/engine/Cursor.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

MouseCursor::~MouseCursor() {
    // A component started later may own the slot by now; destroying an older one must not clear
    // it.
    if (_instance == this) _instance = nullptr;
}

void MouseCursor::Start() {
    // Must come first, because ToCrosshair reads the textures through the instance.
    _instance = this;
    if (isCrosshair) {
        ToCrosshair();
    } else {
        ToNormal();
    }
}

void MouseCursor::ToCrosshair() {
    if (!_instance) {
        loom::Log::Error("MouseCursor.ToCrosshair: instance is null!");
        return;
    }
    loom::Cursor::SetCursor(_instance->crosshair, {25.0f, 25.0f}, loom::CursorMode::ForceSoftware);
}

void MouseCursor::ToHand() {
    if (!_instance) {
        loom::Log::Error("MouseCursor.ToHand: instance is null!");
        return;
    }
    loom::Cursor::SetCursor(_instance->hand, {0.0f, 0.0f}, loom::CursorMode::ForceSoftware);
}

// Reads no instance, so it needs no cursor component.
void MouseCursor::ToNormal() {
    loom::Cursor::SetCursor("", {0.0f, 0.0f}, loom::CursorMode::Auto);
}

}  // namespace Quillmoor
