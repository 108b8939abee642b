#pragma once
// Checking and logging helpers. Everything is logged as an error of the
// engine's log, with the scene object attached when one is given. The path
// of a scene object is the names from its root down to it, joined with ".".

#include <string>
#include <string_view>

namespace loom {
class GameObject;
}

namespace Quillmoor {

class CommonUtilities {
public:
    static std::string GetParentGameObjectNameRecursively(const loom::GameObject* object);

    static void Warn(const loom::GameObject* context, std::string_view message);
    static void Warn(std::string_view prefix, std::string_view message);
    static void WarnIfTrue(const loom::GameObject* context, bool condition,
                           std::string_view customMessage = "The condition is true!");
    static void AssertIsTrue(const loom::GameObject* context, bool assertion,
                             std::string_view customMessage = {});
    static void AssertIsFalse(const loom::GameObject* context, bool assertion);

    static bool IsNull(const void* object) { return object == nullptr; }
    // "<path>: <name> is null!" when `object` is null.
    static void WarnIfNull(const loom::GameObject* context, const void* object, std::string_view name);
    static void WarnIfNull(std::string_view prefix, const void* object, std::string_view name);
    static void AssertIsNotNull(const loom::GameObject* context, const void* object, std::string_view name);

    // The first `maxLength` UTF-16 code units of UTF-8 text, never splitting a
    // character; absent, empty and short texts come back unchanged.
    static std::string ClampString(std::string_view text, int maxLength);
};

}  // namespace Quillmoor
