#pragma once
// The failures of backend requests.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/records/Json.h"

namespace Quillmoor::APIs {

// The error body the backend sends with a failing status.
struct APIErrorInfo {
    int32_t statusCode = 0;  // the backend's own code, not the HTTP status
    Nullable<std::string> error;
    Nullable<std::string> message;  // may carry tags the failure popups look for

    template <class V>
    void Visit(V& v) {
        v("statusCode", statusCode);
        v("error", error);
        v("message", message);
    }
};

class APIException : public std::runtime_error {
public:
    // Parses `text` as an error body; when that fails or yields nothing, the
    // whole text becomes the message, with status code 0 and no error.
    explicit APIException(std::string_view text);
    // A connection error without details.
    APIException();

    APIErrorInfo info;
};

// A call that can't go on in the client's present state ("auth response
// null!", a server request without its key, a gear the player doesn't hold).
class InvalidOperationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Quillmoor::APIs
