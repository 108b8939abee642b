/*
 * Resolves scene names, paths and indices, and loads scenes either from the engine's built-in list
 * or from content bundles. The index decides the route: an index that maps into AddressableScenes
 * loads by address, and other known ones go to the base class. LoadSceneAsync relies on both
 * lookups, while SwitchScene wraps the base switch to delay the hand-over of networked objects.
 */
#include "net/CustomNetworkSceneManagerDefault.h"

#include "core/content/AddressablesManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wait.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Networking {

using loom::net::SceneRef;

// The folder part is cut before the dot is looked for, so a dot in a folder name does no harm:
// "Assets/Scenes/HomeScene.json" becomes "HomeScene.json", then "HomeScene".
std::string CustomNetworkSceneManagerDefault::SceneName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool CustomNetworkSceneManagerDefault::IsBundleScene(std::string_view name) const {
    for (const auto& path : AddressableScenes) {
        if (SceneName(path) == name) return true;
    }
    return false;
}

bool CustomNetworkSceneManagerDefault::TryGetScenePath(SceneRef scene, std::string& path) const {
    std::string builtIn;
    if (scene.AsIndex() < AddressableSceneRefOffset &&
        NetworkSceneManagerBase::TryGetScenePath(scene, builtIn) && !IsBundleScene(builtIn)) {
        path = builtIn;
        return true;
    }
    return TryFindAddress(scene, path);
}

bool CustomNetworkSceneManagerDefault::TryGetSceneRef(std::string_view nameOrPath, SceneRef& scene) const {
    SceneRef builtIn;
    if (NetworkSceneManagerBase::TryGetSceneRef(nameOrPath, builtIn) && !IsBundleScene(nameOrPath) &&
        builtIn.AsIndex() < AddressableSceneRefOffset) {
        scene = builtIn;
        return true;
    }
    // A slash selects the comparison with the whole entry; without one the bare scene name is
    // compared. "GameScene" matches entry 2 and gives 1000 + 2 = 1002.
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (size_t i = 0; i < AddressableScenes.size(); ++i) {
        const std::string& path = AddressableScenes[i];
        if (isPath ? path == nameOrPath : SceneName(path) == nameOrPath) {
            scene = SceneRef::FromIndex(AddressableSceneRefOffset + static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Inverse of the index made in TryGetSceneRef. With three entries and offset 1000, 1002 gives
// entry 2, while 999 (-1) and 1003 (3) are refused and clear the address.
bool CustomNetworkSceneManagerDefault::TryFindAddress(SceneRef scene, std::string& address) const {
    const int index = scene.AsIndex() - AddressableSceneRefOffset;
    if (!scene.IsValid() || index < 0 || index >= static_cast<int>(AddressableScenes.size())) {
        address.clear();
        return false;
    }
    address = AddressableScenes[static_cast<size_t>(index)];
    return true;
}

loom::Task<void> CustomNetworkSceneManagerDefault::LoadSceneAsync(
    SceneRef scene, loom::net::NetworkLoadSceneParameters parameters,
    std::function<void(loom::Scene*)> loaded) {
    // The path serves as an existence check here; the load itself uses the scene or the address.
    std::string path;
    if (!TryGetScenePath(scene, path)) {
        throw loom::net::InvalidOperationError("Not going to load " + scene.ToString() +
                                               ": unable to find the scene name");
    }
    std::string address;
    if (!TryFindAddress(scene, address)) {
        loom::Task<void> builtIn =
            NetworkSceneManagerBase::LoadSceneAsync(scene, parameters, std::move(loaded));
        co_await builtIn;
        co_return;
    }
    auto load = MyAddressables::AddressablesManager::Content().LoadSceneAsync(address, parameters.loadMode);
    auto waiting = load.Wait();
    co_await waiting;
    if (load.Status() == loom::content::OperationStatus::Succeeded && load.Result() && loaded)
        loaded(load.Result());
}

loom::Task<void> CustomNetworkSceneManagerDefault::SwitchScene(SceneRef previous, SceneRef next,
                                                               Finished finished) {
    if (isMultiplePeer()) {
        loom::Task<void> switching = SwitchMultiplePeer(previous, next, std::move(finished));
        co_await switching;
        co_return;
    }
    // The single-peer switch; a scene that was loaded gets its rendered
    // frames before its networked objects go to the runner.
    const bool loads = next.IsValid() && (previous.IsValid() || !IsActive(next));
    // Nothing is delayed when no scene gets loaded, or when the delay is set to zero or less.
    if (!loads || PostLoadDelayFrames <= 0) {
        loom::Task<void> switching = SwitchSinglePeer(previous, next, std::move(finished));
        co_await switching;
        co_return;
    }
    loom::Handle<CustomNetworkSceneManagerDefault> self(this);
    std::vector<loom::net::NetworkObject*> collected;
    // Holds the objects back instead of passing them on. Capturing the local by reference works
    // because this coroutine awaits the switch before it ends.
    Finished collect = [&collected](const std::vector<loom::net::NetworkObject*>& objects) {
        collected = objects;
    };
    loom::Task<void> switching = SwitchSinglePeer(previous, next, std::move(collect));
    co_await switching;
    // The component may be destroyed during an await, so the handle is tested before a member is
    // read or the caller is told.
    if (!self) co_return;
    loom::WaitForFrames wait(PostLoadDelayFrames);
    co_await wait;
    if (!self) co_return;
    if (finished) finished(collected);
}

}  // namespace Quillmoor::Networking
