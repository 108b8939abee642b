/*
 * Percent-encodes one path segment byte by byte; dot segments are handled first, since the loop
 * would copy their unreserved dots unchanged.
 */
#include "platform/http/Url.h"

namespace loom::http {

std::string EncodePathSegment(std::string_view segment) {
    static const char* hex = "0123456789ABCDEF";
    if (segment == "." || segment == "..") return segment == "." ? "%2E" : "%2E%2E";
    std::string out;
    out.reserve(segment.size());
    for (unsigned char c : segment) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble first: a space, 0x20, becomes "%20". The unsigned loop variable keeps
            // both indexes within 0 to 15.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace loom::http
