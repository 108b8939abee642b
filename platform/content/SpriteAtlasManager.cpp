/*
 * Keeps one process-wide handler and passes atlas requests to it, or answers null itself when none
 * is set.
 */
#include "platform/content/SpriteAtlasManager.h"

namespace loom::content {

namespace {
SpriteAtlasManager::Handler& AtlasHandler() {
    // A function-local static is built on first use, so registration during static initialisation
    // works too.
    static SpriteAtlasManager::Handler handler;
    return handler;
}
}  // namespace

void SpriteAtlasManager::RegisterHandler(Handler handler) {
    AtlasHandler() = std::move(handler);
}
void SpriteAtlasManager::UnregisterHandler() {
    AtlasHandler() = nullptr;
}
bool SpriteAtlasManager::HasHandler() {
    return static_cast<bool>(AtlasHandler());
}

void SpriteAtlasManager::RequestAtlas(const std::string& atlasName, Callback callback) {
    if (auto& h = AtlasHandler()) {
        h(atlasName, std::move(callback));
    } else if (callback) {
        // Answering null keeps the requester from waiting for a reply.
        callback(nullptr);
    }
}

}  // namespace loom::content
