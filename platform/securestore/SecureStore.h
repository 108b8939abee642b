#pragma once
// Secrets of the player (access token, guest password) kept apart from the
// plain preferences: one file readable and writable only by its owner (mode
// 0600, whatever the umask), replaced atomically on every change so a crash
// never leaves half a file. Values are never logged; log lines name the key
// at most.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace loom::securestore {

class SecureStore {
public:
    // Keeps its values in `filePath`; the file and its folder are created on
    // the first write.
    explicit SecureStore(std::string filePath);
    // Keeps its values in memory only: they die with the store.
    SecureStore() = default;

    // The store the game uses. Its file lives in the folder set with
    // SetDefaultFolder, else in the application's persistent data folder.
    // A separate device (an engine made with `separateDevice`) has a store
    // of its own in memory: devices of one test process never share a
    // secrets file, and none is left behind.
    static SecureStore& Default();
    static void SetDefaultFolder(const std::string& folder);
    static constexpr const char* kFileName = "secure-store.json";

    std::optional<std::string> Get(const std::string& key);
    // False (and a log line) when the file can't be written; the value is then
    // not kept either, so memory and file never disagree.
    bool Set(const std::string& key, const std::string& value);
    bool Delete(const std::string& key);
    bool Has(const std::string& key) { return Get(key).has_value(); }

    // Empty for a store in memory.
    const std::string& filePath() const { return path_; }

private:
    void LoadLocked();
    bool SaveLocked(const std::map<std::string, std::string>& values);

    std::mutex mutex_;
    std::string path_;
    bool inMemory_ = true;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;
};

}  // namespace loom::securestore
