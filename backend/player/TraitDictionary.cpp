/*
 * Parses a comma-separated trait table into the three look-up maps. The constructor reads the text
 * from a file and FromText takes it directly; both hand it to Parse. Parse splits the text into
 * trimmed rows, then walks them twice: the group maps must be complete before the second walk,
 * which finds a trait's group by the letters in its code.
 */
#include "backend/player/TraitDictionary.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "backend/links/CoreLink.h"
#include "platform/engine/Application.h"

namespace Quillmoor {

namespace {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Missing columns of a short row read as empty.
std::vector<std::string> Columns(std::string_view line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        out.push_back(Trim(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Parse reads c[0] to c[4] unchecked and relies on this minimum of five; longer rows keep
    // their extra columns.
    out.resize(std::max<size_t>(out.size(), 5));
    return out;
}

// Skips anything before the first letter and stops at the first non-letter after it: "F02" gives
// "F", "12AB3" gives "AB", and a code without letters gives an empty string.
std::string LeadingLetters(const std::string& code) {
    size_t b = 0;
    while (b < code.size() && !std::isalpha(static_cast<unsigned char>(code[b]))) ++b;
    size_t e = b;
    while (e < code.size() && std::isalpha(static_cast<unsigned char>(code[e]))) ++e;
    std::string letters = code.substr(b, e - b);
    return letters;
}

}  // namespace

TraitDictionary::TraitDictionary(const std::string& path) {
    const std::string file = loom::Application::streamingAssetsPath() + "/" + path + ".csv";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("TraitDictionary: the table " + path + " is missing");
    std::ostringstream text;
    text << in.rdbuf();
    BackendLink::Log(BackendLink::LogLevel::Verbose, text.str(), BackendLink::LogCategory::NoCategory);
    Parse(text.str());
}

TraitDictionary TraitDictionary::FromText(std::string_view text) {
    TraitDictionary d;
    d.Parse(text);
    return d;
}

void TraitDictionary::Parse(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    bool header = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The first line is dropped whatever it holds. Trimming also removes the carriage return
        // of Windows line ends, so such blank lines are skipped too.
        if (!header && !Trim(line).empty()) rows.push_back(Columns(line));
        header = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (const auto& c : rows) {
        if (!c[0].empty()) {
            groupIDToNameDict[c[0]] = c[1];
            groupNameToIDDict[c[1]] = c[0];
        }
    }
    std::string groupName, traitName;
    for (const auto& c : rows) {
        // An empty group or trait cell inherits the last value seen above it, so row order
        // matters.
        if (!c[1].empty()) groupName = c[1];
        if (!c[3].empty()) traitName = c[3];
        if (!c[3].empty() && !c[2].empty()) {
            // With the row "F,Fur,F01,Red" the key "Fur_Red" gets "F01"; a fifth column is ignored
            // in such a row.
            idDict[groupName + "_" + c[3]] = c[2];
        } else if (c[4].find("9999") == std::string::npos && c[4].find('-') == std::string::npos) {
            auto group = groupIDToNameDict.find(LeadingLetters(c[4]));
            if (group == groupIDToNameDict.end()) {
                BackendLink::Log(BackendLink::LogLevel::Warning,
                                 "TraitDictionary: the code '" + c[4] + "' names no known group; row skipped",
                                 BackendLink::LogCategory::NoCategory);
                continue;
            }
            // The group comes from the code, not from the carried group name. After the row above,
            // ",,,Blue,F02" yields the letters "F", hence the group "Fur", and stores "Fur_Blue"
            // as "F02". A repeated key keeps the last id.
            idDict[group->second + "_" + traitName] = c[4];
        }
    }
}

}  // namespace Quillmoor
