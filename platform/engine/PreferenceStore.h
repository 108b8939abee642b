#pragma once
// Stored preferences of one folder: typed values (int, float, string) by key,
// kept as one JSON object in "<folder>/PlayerPrefs.json".
//
// The file is read once, at the first access. Save() writes the whole set to
// a temporary file next to it, flushes it to the disk and renames it over the
// old one, so a crash at any moment leaves either the old or the new file,
// never a torn one. A file that cannot be read as preferences is logged, kept
// aside as "PlayerPrefs.json.corrupt" and treated as empty.
//
// Thread-safe; the game uses it from the main thread.

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace loom {

class PreferenceStore {
public:
    explicit PreferenceStore(std::string folder);
    // Keeps the preferences in memory only: Save() writes nothing.
    PreferenceStore() = default;

    int GetInt(std::string_view key, int defaultValue = 0);
    // An integer value reads as a float too.
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the preferences if they changed since the last save. False (and
    // an error line) when the file could not be written; the values stay.
    bool Save();
    bool dirty();

    // Both empty for a store in memory.
    const std::string& folder() const { return folder_; }
    std::string filePath() const;

private:
    using Value = std::variant<int, float, std::string>;
    void LoadLocked();
    bool WriteLocked();

    std::mutex mutex_;
    std::string folder_;
    bool inMemory_ = true;
    bool loaded_ = false;
    bool dirty_ = false;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace loom
