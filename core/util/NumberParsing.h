#pragma once
// Reading numbers from outside text (command lines, table files) the way the
// game's data has always been read: blanks around the number are allowed, a
// leading sign too, and the decimal separator is the point whatever the locale.

#include <cstdint>
#include <string_view>

namespace Quillmoor {

bool TryParseInt32(std::string_view text, int32_t& value);
// Also reads exponents ("1e5"), "Infinity" and "NaN".
bool TryParseSingle(std::string_view text, float& value);

}  // namespace Quillmoor
