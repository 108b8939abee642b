#pragma once
// The mouse cursor. The texture is named by its content key (empty: the
// system's own cursor); a presentation backend draws it, a headless run only
// keeps the state.

#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"

namespace loom {

enum class CursorMode { Auto = 0, ForceSoftware = 1 };
enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

class Cursor {
public:
    static void SetCursor(std::string_view textureKey, Vector2 hotspot, CursorMode mode = CursorMode::Auto);
    static const std::string& textureKey();
    static Vector2 hotspot();
    static CursorMode mode();
    static bool visible();
    static void SetVisible(bool visible);
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode mode);
};

}  // namespace loom
