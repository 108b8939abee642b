/*
 * Forwards preference calls to a PreferenceStore that is looked up anew on each call. An engine
 * with a separate device gets its device's own store; otherwise one process-wide store serves,
 * rebuilt whenever the persistent data path changes. The mutex guards only the choice of that
 * shared store, as the store locks its own data.
 */
#include "platform/engine/PlayerPrefs.h"

#include <memory>
#include <mutex>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

namespace loom {

namespace {
std::mutex g_mutex;
std::unique_ptr<PreferenceStore>& Current() {
    // Allocated once and not deleted, so it stays usable while other statics are torn down at
    // exit.
    static auto* store = new std::unique_ptr<PreferenceStore>();
    return *store;
}
}  // namespace

PreferenceStore& PlayerPrefs::store() {
    if (Engine* engine = Engine::CurrentOrNull(); engine && engine->separateDevice()) {
        static DeviceLocal<PreferenceStore> deviceStores;  // main thread only, as device state is
        return deviceStores.Get();
    }
    std::lock_guard lock(g_mutex);
    auto& current = Current();
    std::string folder = Application::persistentDataPath();
    if (!current || current->folder() != folder) current = std::make_unique<PreferenceStore>(folder);
    return *current;
}

// Drops the shared store without saving it, so the next call builds a new one; device stores are
// untouched.
void PlayerPrefs::Reload() {
    std::lock_guard lock(g_mutex);
    Current().reset();
}

int PlayerPrefs::GetInt(std::string_view key, int d) {
    return store().GetInt(key, d);
}
float PlayerPrefs::GetFloat(std::string_view key, float d) {
    return store().GetFloat(key, d);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) {
    return store().GetString(key, d);
}
void PlayerPrefs::SetInt(std::string_view key, int v) {
    store().SetInt(key, v);
}
void PlayerPrefs::SetFloat(std::string_view key, float v) {
    store().SetFloat(key, v);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view v) {
    store().SetString(key, v);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    store().DeleteAll();
}
bool PlayerPrefs::Save() {
    return store().Save();
}

}  // namespace loom
