/*
 * Keeps int, float and string preferences in a map backed by one JSON file. Every access by key
 * takes the mutex and loads the file on first use; the methods ending in Locked expect the caller
 * to hold that mutex. Changes only mark the store dirty, and Save writes the whole map out. An
 * in-memory store follows the same path but skips the file both ways.
 */
#include "platform/engine/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Log.h"

namespace loom {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFileName = "PlayerPrefs.json";

// The double whose shortest text is the float's own ("0.1", not
// "0.10000000149011612"), so the file reads as written.
double ShortestDouble(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    (void)ec;
    // The plain widening is the fallback value should the text not parse.
    double d = static_cast<double>(f);
    std::from_chars(buf, end, d);
    return d;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string folder) : folder_(std::move(folder)), inMemory_(false) {}

std::string PreferenceStore::filePath() const {
    return inMemory_ ? std::string() : (fs::path(folder_) / kFileName).string();
}

void PreferenceStore::LoadLocked() {
    if (loaded_) return;
    // Set before reading, so a missing or broken file is tried once and the store then carries on
    // empty.
    loaded_ = true;
    if (inMemory_) return;
    const std::string path = filePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad syntax comes back as a discarded value, which the test below
    // catches along with read errors and documents such as [1, 2] that are not objects.
    auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!in || doc.is_discarded() || !doc.is_object()) {
        std::string aside = path + ".corrupt";
        // Moving the bad file away keeps the next Save from overwriting what the user might still
        // recover.
        fs::rename(path, aside, ec);
        Log::Error("PlayerPrefs: '" + path + "' is not a preferences file; starting empty" +
                   (ec ? std::string(" (could not keep it aside: ") + ec.message() + ")"
                       : std::string(", the old file is kept as '") + aside + "'"));
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            auto v = value.get<long long>();
            // An integer that does not fit, such as 3000000000, falls through to the warning at
            // the end of the loop. Values skipped there are not in the map, so the next write
            // drops them from the file.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        } else if (value.is_number_float()) {
            values_[key] = value.get<float>();
            continue;
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
            continue;
        }
        Log::Warning("PlayerPrefs: ignoring the value of '" + key + "' in '" + path +
                     "'; it is not an int, float or string");
    }
}

// Rebuilds the document from the map alone, so edits made to the file since it was loaded are
// overwritten. Invalid UTF-8 in a string is replaced while dumping, where the library would by
// default throw.
bool PreferenceStore::WriteLocked() {
    if (inMemory_) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) {
            doc[key] = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            // JSON has no infinities or NaN; keep the key readable.
            doc[key] = std::isfinite(*f) ? ShortestDouble(*f) : 0.0;
        } else {
            doc[key] = std::get<std::string>(value);
        }
    }
    // A float must read back as a float, so it always carries a decimal point.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, the write below fails and
    // reports it.
    fs::create_directories(folder_, ec);
    const std::string path = filePath();
    if (auto error = WriteFileAtomically(path, text)) {
        Log::Error("PlayerPrefs.Save: cannot write '" + path + "': " + *error);
        return false;
    }
    return true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // No conversion from float: a key holding 2.5 yields the default, not 2.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    // A whole number in the file loads as an int, so a hand-written 3 must still be readable as
    // 3.0.
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    values_.insert_or_assign(std::string(key), std::string(value));
    dirty_ = true;
}

bool PreferenceStore::HasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    auto it = values_.find(key);
    // Removing an absent key leaves the store clean and so causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    values_.clear();
    dirty_ = true;
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    if (!dirty_) return true;
    // On failure the dirty flag stays set, so a later Save tries again.
    if (!WriteLocked()) return false;
    dirty_ = false;
    return true;
}

bool PreferenceStore::dirty() {
    std::lock_guard lock(mutex_);
    return dirty_;
}

}  // namespace loom
