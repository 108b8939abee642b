/*
 * Converts single values between the typed fields of SessionProps and the session property, a
 * variant of integer and text. SessionProps calls the Convert overloads when it writes its
 * dictionary and the To functions when it reads one. Reading checks which kind the variant holds
 * and never converts between kinds, so the integer 7 does not become a text.
 */
#include "net/context/SessionPropsUtilities.h"

#include "platform/engine/Log.h"

namespace Quillmoor::Networking::Models {

std::optional<loom::net::SessionProperty> SessionPropsUtilities::ConvertToSessionProp(
    const std::optional<std::string>& value) {
    if (!value) {
        loom::Log::Error("SessionPropsUtilities.ConvertToSessionProp: value is null!");
        return std::nullopt;
    }
    return loom::net::SessionProperty(*value);
}

loom::net::SessionProperty SessionPropsUtilities::ConvertToSessionProp(bool value) {
    return loom::net::SessionProperty(int32_t{value ? 1 : 0});
}

loom::net::SessionProperty SessionPropsUtilities::ConvertToSessionProp(int32_t value) {
    return loom::net::SessionProperty(value);
}

loom::net::SessionProperty SessionPropsUtilities::ConvertToSessionProp(Attribute::EGameplayMode value) {
    return loom::net::SessionProperty(static_cast<int32_t>(value));
}

bool SessionPropsUtilities::ToBool(const loom::net::SessionProperty& property) {
    const auto* value = std::get_if<int32_t>(&property);
    // The kind is tested before the value is read; a text gives a null pointer and so false, as
    // does the integer 2.
    return value && *value == 1;
}

std::optional<int32_t> SessionPropsUtilities::ToInt(const loom::net::SessionProperty& property) {
    if (const auto* value = std::get_if<int32_t>(&property)) return *value;
    return std::nullopt;
}

std::optional<std::string> SessionPropsUtilities::ToText(const loom::net::SessionProperty& property) {
    if (const auto* value = std::get_if<std::string>(&property)) return *value;
    return std::nullopt;
}

}  // namespace Quillmoor::Networking::Models
