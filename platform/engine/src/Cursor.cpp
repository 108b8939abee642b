/*
 * Stores the requested cursor look, visibility and lock mode in one process-wide record that the
 * getters read back. There is no lock, so calls from several threads must not overlap.
 */
#include "platform/engine/Cursor.h"

namespace loom {

namespace {
struct CursorState {
    std::string texture;
    Vector2 hotspot;
    CursorMode mode = CursorMode::Auto;
    bool visible = true;
    CursorLockMode lock = CursorLockMode::None;
};
CursorState& State() {
    static CursorState* state = new CursorState();
    return *state;
}
}  // namespace

void Cursor::SetCursor(std::string_view textureKey, Vector2 hotspot, CursorMode mode) {
    auto& s = State();
    s.texture = std::string(textureKey);
    // Without a texture the hotspot has no meaning and goes back to its default.
    s.hotspot = textureKey.empty() ? Vector2{} : hotspot;
    s.mode = mode;
}
const std::string& Cursor::textureKey() {
    // Refers to the shared string, so the next SetCursor changes what the caller sees.
    return State().texture;
}
Vector2 Cursor::hotspot() {
    return State().hotspot;
}
CursorMode Cursor::mode() {
    return State().mode;
}
bool Cursor::visible() {
    return State().visible;
}
void Cursor::SetVisible(bool visible) {
    State().visible = visible;
}
CursorLockMode Cursor::lockState() {
    return State().lock;
}
void Cursor::SetLockState(CursorLockMode mode) {
    State().lock = mode;
}

}  // namespace loom
