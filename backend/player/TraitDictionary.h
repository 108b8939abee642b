#pragma once
// Look-ups from a comma-separated trait table shipped with the application:
// a trait group's name and a trait's name to the trait's id, and between trait
// group ids and group names. Built once per table; read-only afterwards.

#include <map>
#include <string>
#include <string_view>

namespace Quillmoor {

class TraitDictionary {
public:
    // Loads "<path>.csv" under the streaming-assets folder; `path` is one of
    // the game's own table names. A missing table throws std::runtime_error.
    explicit TraitDictionary(const std::string& path);
    static TraitDictionary FromText(std::string_view text);

    std::map<std::string, std::string> idDict;             // "<group name>_<trait name>" to trait id
    std::map<std::string, std::string> groupIDToNameDict;  // group id to group name
    std::map<std::string, std::string> groupNameToIDDict;  // group name to group id

private:
    TraitDictionary() = default;
    void Parse(std::string_view text);
};

}  // namespace Quillmoor
