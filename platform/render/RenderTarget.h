#pragma once
// Immediate clears of the render target that is current when they run. The
// drawing backend applies them to the frame being composed; without one
// (headless) they are only recorded, so callers can be checked.
//
// Main thread only.

#include <vector>

#include "platform/engine/Color.h"

namespace loom::render {

struct RenderTargetClear {
    bool depth = false;
    bool color = false;
    Color value;
};

class RenderTarget {
public:
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);
    // Every clear since the last ResetRecord, oldest first.
    static const std::vector<RenderTargetClear>& Recorded();
    static void ResetRecord();
};

}  // namespace loom::render
