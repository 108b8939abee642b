#pragma once
// One property value between a typed field of SessionProps and the
// networking service's session property: texts as texts, Booleans as 1/0,
// integers and the gameplay mode as 32-bit integers.

#include <cstdint>
#include <optional>
#include <string>

#include "core/boot/SessionProps.h"
#include "platform/net/Types.h"

namespace Quillmoor::Networking::Models {

class SessionPropsUtilities {
public:
    // Nothing for a text without a value, with an error line.
    static std::optional<loom::net::SessionProperty> ConvertToSessionProp(
        const std::optional<std::string>& value);
    static loom::net::SessionProperty ConvertToSessionProp(bool value);
    static loom::net::SessionProperty ConvertToSessionProp(int32_t value);
    static loom::net::SessionProperty ConvertToSessionProp(Attribute::EGameplayMode value);

    // Read into the field's type: a Boolean is true exactly for the integer 1.
    // A property of the other kind gives nothing (ToBool: false), and the
    // reader keeps the field's default.
    static bool ToBool(const loom::net::SessionProperty& property);
    static std::optional<int32_t> ToInt(const loom::net::SessionProperty& property);
    static std::optional<std::string> ToText(const loom::net::SessionProperty& property);
};

}  // namespace Quillmoor::Networking::Models
