#pragma once
// Reads the game's comma-separated tables: the first line names the columns,
// every further line becomes one row. A comma inside quotation marks does not
// separate fields. Values read as a 32-bit integer when they can, else as a
// single-precision number (decimal point), else as text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Quillmoor::Services {

using CSVValue = std::variant<int32_t, float, std::string>;
using CSVRow = std::map<std::string, CSVValue, std::less<>>;

class CSVReader {
public:
    static constexpr std::string_view SPLIT_RE = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
    static constexpr std::string_view LINE_SPLIT_RE = R"(\r\n|\n\r|\n|\r)";
    static constexpr char TRIM_CHARS = '"';

    // Lines split at "\n" (a carriage return stays at the end of its line);
    // fewer than two lines give no rows; a line whose first field is empty is
    // skipped; a row with fewer fields than columns leaves the rest out.
    static std::vector<CSVRow> Read(std::string_view text);
    // The fields of one line, split at commas outside quotation marks.
    static std::vector<std::string_view> SplitLine(std::string_view line);
};

}  // namespace Quillmoor::Services
