#include "platform/engine/AssetRef.h"

#include <atomic>
#include <mutex>
#include <set>

#include "platform/engine/Log.h"

namespace loom {

namespace {
std::atomic<AssetResolver*> g_resolver{nullptr};
}

AssetResolver* AssetResolver::Current() {
    return g_resolver.load();
}
void AssetResolver::SetCurrent(AssetResolver* resolver) {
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
