/*
 * Turns comma-separated text into one map per data line, keyed by column name. Read cuts the text
 * into lines, has SplitLine cut the first into column names and the later ones into values, then
 * pairs the two by position and picks a type for each value. SplitLine returns views into the text
 * it was given, so Read copies names and strings into its rows.
 */
#include "core/util/CSVReader.h"

#include "core/util/NumberParsing.h"

namespace Quillmoor::Services {

std::vector<std::string_view> CSVReader::SplitLine(std::string_view line) {
    // A comma separates when an even number of quotation marks follows it up
    // to the end of the line: the rule of SPLIT_RE, in one pass from the end.
    std::vector<size_t> cuts;
    size_t quotesAfter = 0;
    // Reading a,"b,c",d backwards, the comma before d has no quotation mark after it and cuts, the
    // one before c has one and does not, and the first has two and cuts.
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] == '"') {
            ++quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            cuts.push_back(i);
        }
    }
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        fields.push_back(line.substr(start, *it - start));
        start = *it + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<CSVRow> CSVReader::Read(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<CSVRow> rows;
    if (lines.size() < 2) return rows;
    const std::vector<std::string_view> header = SplitLine(lines[0]);
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string_view> values = SplitLine(lines[l]);
        // SplitLine gives one empty field for an empty line, so this also drops the empty piece
        // after a final newline.
        if (values.empty() || values[0].empty()) continue;
        CSVRow row;
        for (size_t j = 0; j < header.size() && j < values.size(); ++j) {
            std::string_view v = values[j];
            while (!v.empty() && v.front() == TRIM_CHARS) v.remove_prefix(1);
            while (!v.empty() && v.back() == TRIM_CHARS) v.remove_suffix(1);
            int32_t n = 0;
            float f = 0.0f;
            CSVValue value;
            if (TryParseInt32(v, n)) {
                value = n;
            } else if (TryParseSingle(v, f)) {
                value = f;
            } else {
                value = std::string(v);
            }
            row.insert_or_assign(std::string(header[j]), std::move(value));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace Quillmoor::Services
