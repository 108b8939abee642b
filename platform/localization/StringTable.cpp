/*
 * Parses a string table from JSON and looks texts up in it by entry key, then by locale code.
 * Parse accepts a document whole or not at all, so a caller never gets a half-filled table.
 */
#include "platform/localization/StringTable.h"

#include <nlohmann/json.hpp>

namespace loom::localization {

// The result points into the table and lives no longer than its entry. A missing key and a missing
// locale both give null.
const std::string* StringTable::Find(std::string_view key, std::string_view localeCode) const {
    auto e = entries_.find(key);
    if (e == entries_.end()) return nullptr;
    auto t = e->second.find(localeCode);
    return t == e->second.end() ? nullptr : &t->second;
}

std::optional<StringTable> StringTable::Parse(std::string_view json, std::string* error) {
    auto fail = [&](std::string m) {
        if (error) *error = std::move(m);
        return std::nullopt;
    };
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("the table is not a JSON object");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        return fail("the table has no name");
    }
    StringTable t;
    t.name_ = j["name"].get<std::string>();
    if (!j.contains("entries") || !j["entries"].is_object())
        return fail("table " + t.name_ + ": no \"entries\" object");
    for (auto& [key, texts] : j["entries"].items()) {
        if (!texts.is_object())
            return fail("table " + t.name_ + ": entry '" + key + "' is not an object of texts");
        // Created before its texts are read, so an entry with no texts still counts for HasEntry,
        // while Find returns null for it.
        auto& entry = t.entries_[key];
        for (auto& [code, text] : texts.items()) {
            if (!text.is_string()) {
                // One bad text rejects the whole table: {"A": {"en": 5}} fails here, whatever
                // other entries are sound.
                return fail("table " + t.name_ + ": entry '" + key + "' has a text for '" + code +
                            "' that is not text");
            }
            entry[code] = text.get<std::string>();
        }
    }
    return t;
}

}  // namespace loom::localization
