/*
 * Keeps a map of strings in memory, read from a JSON file on first use and written back whole on
 * each change. Get, Set and Delete take mutex_ and call LoadLocked before they touch values_. The
 * methods ending in Locked expect that lock to be held and must not take it again, since
 * std::mutex isn't recursive. A separate lock guards the choice of the default store.
 */
#include "platform/securestore/SecureStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"

namespace loom::securestore {

namespace {

std::mutex defaultMutex;
std::string defaultFolder;
std::unique_ptr<SecureStore> defaultStore;

}  // namespace

SecureStore::SecureStore(std::string filePath) : path_(std::move(filePath)), inMemory_(false) {}

SecureStore& SecureStore::Default() {
    // A separate device returns here, so it never touches the shared folder or store below.
    if (Engine* engine = Engine::CurrentOrNull(); engine && engine->separateDevice()) {
        static DeviceLocal<SecureStore> deviceStores;  // main thread only, as device state is
        return deviceStores.Get();
    }
    std::lock_guard lock(defaultMutex);
    if (!defaultStore) {
        std::string folder = defaultFolder.empty() ? Application::persistentDataPath() : defaultFolder;
        defaultStore = std::make_unique<SecureStore>(folder + "/" + kFileName);
    }
    return *defaultStore;
}

void SecureStore::SetDefaultFolder(const std::string& folder) {
    std::lock_guard lock(defaultMutex);
    defaultFolder = folder;
    // Makes the next Default() open a store in the new folder. References handed out earlier end
    // here, so callers must fetch the store again.
    defaultStore.reset();
}

void SecureStore::LoadLocked() {
    if (loaded_) return;
    // Set before the outcome is known: a missing or unreadable file is not tried again, and later
    // changes to the file from elsewhere go unseen by this instance.
    loaded_ = true;
    values_.clear();
    if (inMemory_) return;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;  // nothing stored yet
    // The mask covers group and others: 0644 leaves 044 and is narrowed, 0600 leaves 0.
    if ((st.st_mode & 077) != 0) {
        // Someone widened the file's rights: narrow them again before reading.
        ::chmod(path_.c_str(), 0600);
        Log::Warning("SecureStore: the store file was readable by others; its rights are owner-only again: " +
                     path_);
    }
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off. Broken text gives a discarded value, which fails
    // is_object() just as a valid array or number does.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_object()) {
        // Kept aside rather than overwritten by the next write.
        std::string aside = path_ + ".unreadable";
        ::rename(path_.c_str(), aside.c_str());
        Log::Error("SecureStore: the store file is unreadable; starting empty and keeping it as " + aside);
        return;
    }
    for (auto& [key, value] : parsed.items()) {
        // Entries that aren't strings are skipped, so they are also absent from the next write.
        if (value.is_string()) values_[key] = value.get<std::string>();
    }
}

bool SecureStore::SaveLocked(const std::map<std::string, std::string>& values) {
    if (inMemory_) return true;
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    // A bare file name has no parent folder, so there is nothing to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error("SecureStore: cannot create the folder " + folder.string() + ": " + ec.message());
            return false;
        }
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    std::string text = doc.dump();

    if (auto error = WriteFileAtomically(path_, text)) {
        Log::Error("SecureStore: cannot write " + path_ + ": " + *error);
        return false;
    }
    return true;
}

std::optional<std::string> SecureStore::Get(const std::string& key) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool SecureStore::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    // The change is made on a copy, and values_ takes it only after the save; a failed write
    // leaves the old map in force.
    auto next = values_;
    next[key] = value;
    if (!SaveLocked(next)) return false;
    values_ = std::move(next);
    return true;
}

bool SecureStore::Delete(const std::string& key) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    // Deleting an absent key succeeds without writing the file.
    if (!values_.count(key)) return true;
    auto next = values_;
    next.erase(key);
    if (!SaveLocked(next)) return false;
    values_ = std::move(next);
    return true;
}

}  // namespace loom::securestore
