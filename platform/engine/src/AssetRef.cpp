#include "platform/engine/AssetRef.h"

#include <atomic>
#include <mutex>
#include <set>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"

namespace loom {

namespace {
// The process's resolver; a separate device has its own, so the assets a
// device loaded are that device's objects (main thread only there).
std::atomic<AssetResolver*> g_resolver{nullptr};
AssetResolver** DeviceResolver() {
    static DeviceLocal<AssetResolver*> resolvers;
    Engine* engine = Engine::CurrentOrNull();
    return engine && engine->separateDevice() ? &resolvers.Get() : nullptr;
}
}  // namespace

AssetResolver* AssetResolver::Current() {
    if (AssetResolver** device = DeviceResolver()) return *device;
    return g_resolver.load();
}
void AssetResolver::SetCurrent(AssetResolver* resolver) {
    if (AssetResolver** device = DeviceResolver()) {
        *device = resolver;
        return;
    }
    g_resolver.store(resolver);
}

void detail::ReportMissingAsset(std::type_index type, std::string_view key) {
    static std::mutex mutex;
    static std::set<std::pair<std::type_index, std::string>> reported;
    std::lock_guard lock(mutex);
    if (!reported.emplace(type, std::string(key)).second) return;
    Log::Error("AssetRef: no asset '" + std::string(key) + "' is loaded" +
               (AssetResolver::Current() ? "" : " (no content resolver is installed)"));
}

}  // namespace loom
