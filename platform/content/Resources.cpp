/*
 * Reads text files below the streaming assets folder and keeps them in a map by the requested
 * path. Load does the work under a mutex; LoadAsync calls it directly and wraps the answer in an
 * operation that is already done. The map owns the assets, so pointers handed out are valid only
 * until UnloadAll.
 */
#include "platform/content/Resources.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/content/BundleFiles.h"
#include "platform/content/Catalog.h"
#include "platform/content/ContentError.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace loom::content {

namespace {
std::mutex g_resourcesMutex;
std::unordered_map<std::string, std::unique_ptr<TextAsset>>& LoadedResources() {
    static std::unordered_map<std::string, std::unique_ptr<TextAsset>> loaded;
    return loaded;
}
}  // namespace

TextAsset* Resources::Load(std::string_view path) {
    std::lock_guard lock(g_resourcesMutex);
    auto& loaded = LoadedResources();
    std::string key(path);
    if (auto it = loaded.find(key); it != loaded.end()) return it->second.get();
    // Checked before the key is joined to the folder, so no file is touched for a refused path.
    if (!IsSafeRelativePath(key)) {
        Log::Error("Resources.Load: the path '" + key + "' is not a path inside the resources folder");
        return nullptr;
    }
    std::filesystem::path base = std::filesystem::path(Application::streamingAssetsPath()) / "Resources";
    // The empty extension comes first, so "Data/A.json" also works, but it is cached apart from
    // "Data/A".
    for (const char* ext : {"", ".json", ".txt", ".csv", ".xml", ".bytes"}) {
        auto file = base / (key + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        auto text = ReadWholeFile(file.string());
        // A file that exists but can't be read ends the search; later extensions are not tried.
        if (!text) break;
        auto asset = std::make_unique<TextAsset>();
        asset->text = std::move(*text);
        TextAsset* raw = asset.get();
        loaded[key] = std::move(asset);
        return raw;
    }
    return nullptr;
}

Operation<TextAsset*> Resources::LoadAsync(std::string_view path) {
    auto state = std::make_shared<OperationState>();
    state->debugName = std::string(path);
    // Load takes the mutex itself, so it must not be held here.
    TextAsset* asset = Load(path);
    if (asset) {
        // Stored as Asset* because AssetResult looks for exactly that type.
        state->Succeed(static_cast<Asset*>(asset));
    } else {
        state->Fail(std::make_exception_ptr(
            ContentException(ContentErrorKind::InvalidKey, "no resource '" + std::string(path) + "'")));
    }
    return Operation<TextAsset*>(state);
}

void Resources::UnloadAll() {
    std::lock_guard lock(g_resourcesMutex);
    LoadedResources().clear();
}

}  // namespace loom::content
