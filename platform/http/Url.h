#pragma once
// Building URLs from outside values: an id or a name placed in a path segment
// is percent-encoded, so it can't add segments ("/"), a query ("?") or a
// fragment ("#") of its own, nor walk up the path ("..").

#include <string>
#include <string_view>

namespace loom::http {

// Every byte except the unreserved characters (letters, digits, "-", ".",
// "_", "~") becomes "%" and two upper-case hexadecimal digits. A segment that
// is exactly "." or ".." is encoded as well.
std::string EncodePathSegment(std::string_view segment);

}  // namespace loom::http
