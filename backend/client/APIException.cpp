#include "backend/client/APIException.h"

namespace Quillmoor::APIs {

namespace {
APIErrorInfo ParseErrorInfo(std::string_view text) {
    try {
        auto parsed = FromJson<Nullable<APIErrorInfo>>(text);
        if (parsed) return *parsed;
    } catch (const std::exception&) {
        // not an error body: the text itself is the message
    }
    APIErrorInfo info;
    info.message = std::string(text);
    return info;
}
}  // namespace

APIException::APIException(std::string_view text) : APIException() {
    info = ParseErrorInfo(text);
    static_cast<std::runtime_error&>(*this) = std::runtime_error(info.message.value_or(""));
}

APIException::APIException() : std::runtime_error("") {
    info.error = "Connection error";
    info.message = "";
}

}  // namespace Quillmoor::APIs
