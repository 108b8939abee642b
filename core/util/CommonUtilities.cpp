/*
 * Reports failed checks to the engine's log and shortens UTF-8 text by its UTF-16 length. The null
 * checks build their message only once they fail and hand it to Warn or AssertIsTrue, which put
 * the object's path or a given prefix in front. A failed check logs and returns, so the caller
 * carries on and must still handle the bad value itself.
 */
#include "core/util/CommonUtilities.h"

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {
std::string_view ContextName(const loom::GameObject* context) {
    return context ? std::string_view(context->name()) : std::string_view();
}
std::string Prefixed(const loom::GameObject* context, std::string_view message) {
    if (!context) return std::string(message);
    return CommonUtilities::GetParentGameObjectNameRecursively(context) + ": " + std::string(message);
}
}  // namespace

std::string CommonUtilities::GetParentGameObjectNameRecursively(const loom::GameObject* object) {
    if (!object) return {};
    std::vector<const loom::GameObject*> chain;
    // Walking up the parents gives the names leaf first, so the chain is read backwards below:
    // Barrel under Gun under Player gives Player.Gun.Barrel.
    for (const loom::GameObject* o = object; o; o = o->parent()) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '.';
        path += (*it)->name();
    }
    return path;
}

void CommonUtilities::Warn(const loom::GameObject* context, std::string_view message) {
    loom::Log::Error(Prefixed(context, message), ContextName(context));
}

void CommonUtilities::Warn(std::string_view prefix, std::string_view message) {
    loom::Log::Error(std::string(prefix) + ": " + std::string(message));
}

void CommonUtilities::WarnIfTrue(const loom::GameObject* context, bool condition,
                                 std::string_view customMessage) {
    if (condition) Warn(context, customMessage);
}

void CommonUtilities::AssertIsTrue(const loom::GameObject* context, bool assertion,
                                   std::string_view customMessage) {
    if (assertion) return;
    loom::Log::Error(Prefixed(context, "Assertion is False! " + std::string(customMessage)),
                     ContextName(context));
}

void CommonUtilities::AssertIsFalse(const loom::GameObject* context, bool assertion) {
    if (!assertion) return;
    loom::Log::Error(Prefixed(context, "Assertion is True!"), ContextName(context));
}

void CommonUtilities::WarnIfNull(const loom::GameObject* context, const void* object, std::string_view name) {
    if (IsNull(object)) Warn(context, std::string(name) + " is null!");
}

void CommonUtilities::WarnIfNull(std::string_view prefix, const void* object, std::string_view name) {
    if (IsNull(object)) Warn(prefix, std::string(name) + " is null!");
}

void CommonUtilities::AssertIsNotNull(const loom::GameObject* context, const void* object,
                                      std::string_view name) {
    // Going through AssertIsTrue adds its wording: a null target on a root object Gun logs "Gun:
    // Assertion is False! target is null!".
    if (IsNull(object)) AssertIsTrue(context, false, std::string(name) + " is null!");
}

std::string CommonUtilities::ClampString(std::string_view text, int maxLength) {
    // The cast to size_t below would turn a negative limit into a huge one.
    if (maxLength < 0) maxLength = 0;
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character has; a byte that cannot start one is
        // taken as a character of one byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A character cut off by the end of the text takes just the bytes left, so i never passes
        // the end.
        if (i + len > text.size()) len = text.size() - i;
        const size_t needed = len == 4 ? 2 : 1;  // characters beyond the basic plane take two units
        // With a limit of 2, a letter followed by a four-byte character needs 1 + 2 = 3 units, so
        // only the letter comes back.
        if (units + needed > static_cast<size_t>(maxLength)) return std::string(text.substr(0, i));
        units += needed;
        i += len;
    }
    return std::string(text);
}

}  // namespace Quillmoor
