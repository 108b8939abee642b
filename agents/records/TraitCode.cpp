/*
 * Scans text by hand for a category run followed by digits. Find does the search, Parse accepts
 * its result only when it covers the whole text, and Value turns the stored digits into a bounded
 * integer.
 */
#include "agents/records/TraitCode.h"

#include <cctype>
#include <limits>

namespace Quillmoor {

namespace {
bool IsCategoryChar(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<TraitCode> TraitCode::Find(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!IsCategoryChar(text[i])) {
            ++i;
            continue;
        }
        // A greedy run: a shorter one would end before a letter, not a digit,
        // so only the whole run can match from here.
        size_t end = i;
        while (end < text.size() && IsCategoryChar(text[end])) ++end;
        size_t digits = end;
        while (digits < text.size() && IsDigit(text[digits])) ++digits;
        if (digits > end) {
            return TraitCode{std::string(text.substr(i, end - i)),
                             std::string(text.substr(end, digits - end)), i};
        }
        // The run had no digit after it, so scanning resumes at its end: in "B 1" the run "B"
        // stops at the space, and the lone "1" starts no category.
        i = end;
    }
    return std::nullopt;
}

std::optional<TraitCode> TraitCode::Parse(std::string_view text) {
    auto code = Find(text);
    if (!code || code->position != 0 || code->length() != text.size()) return std::nullopt;
    return code;
}

int32_t TraitCode::Value() const {
    int64_t v = 0;
    for (char c : number) {
        // The check after each digit keeps v at or below the 32-bit maximum before the next
        // multiplication, so the 64-bit sum cannot overflow however long the number is.
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

}  // namespace Quillmoor
