#pragma once
// One string table: entries by key, each with its text per locale code.
// Authored as JSON under the content folder:
//
//   {"name": "TranslationTable",
//    "entries": {"WifiRecommendedContent": {"en": "Wi-Fi is recommended…", "ja": "…"}}}

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace loom::localization {

class StringTable {
public:
    const std::string& name() const { return name_; }
    bool HasEntry(std::string_view key) const { return entries_.count(std::string(key)) > 0; }
    // The text of `key` in `localeCode`, or null when either is missing.
    const std::string* Find(std::string_view key, std::string_view localeCode) const;
    size_t size() const { return entries_.size(); }

    // Null, with the reason in `error`, for a malformed document.
    static std::optional<StringTable> Parse(std::string_view json, std::string* error);

private:
    std::string name_;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> entries_;
};

}  // namespace loom::localization
