/*
 * Records clear requests in one list shared by the whole process.
 */
#include "platform/render/RenderTarget.h"

namespace loom::render {

namespace {
std::vector<RenderTargetClear>& Record() {
    static std::vector<RenderTargetClear> clears;
    return clears;
}
}  // namespace

void RenderTarget::Clear(bool clearDepth, bool clearColor, Color backgroundColor) {
    Record().push_back({clearDepth, clearColor, backgroundColor});
}

// Returns the live list, not a copy: later calls to Clear or ResetRecord change what the caller
// sees.
const std::vector<RenderTargetClear>& RenderTarget::Recorded() {
    return Record();
}

void RenderTarget::ResetRecord() {
    Record().clear();
}

}  // namespace loom::render
