#include "platform/net/NetworkSceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"

namespace loom::net {

bool NetworkSceneManagerBase::isMultiplePeer() const {
    return NetworkRunner::RunningCount() > 1;
}

bool NetworkSceneManagerBase::TryGetScenePath(SceneRef scene, std::string& path) const {
    auto scenes = Engine::Current().scenes().RegisteredScenes();
    int i = scene.AsIndex();
    if (i < 0 || i >= static_cast<int>(scenes.size())) return false;
    path = scenes[static_cast<size_t>(i)];
    return true;
}

bool NetworkSceneManagerBase::TryGetSceneRef(std::string_view nameOrPath, SceneRef& scene) const {
    auto scenes = Engine::Current().scenes().RegisteredScenes();
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == nameOrPath) {
            scene = SceneRef::FromIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool NetworkSceneManagerBase::IsActive(SceneRef scene) const {
    std::string path;
    Scene* active = Engine::Current().scenes().GetActiveScene();
    return active && TryGetScenePath(scene, path) && (active->name() == path || active->path() == path);
}

Task<void> NetworkSceneManagerBase::LoadSceneAsync(SceneRef scene, NetworkLoadSceneParameters parameters,
                                                   std::function<void(Scene*)> loaded) {
    std::string path;
    if (!TryGetScenePath(scene, path))
        throw InvalidOperationError("Not going to load " + scene.ToString() +
                                    ": unable to find the scene name");
    // Awaited through named tasks: temporaries with destructors inside a
    // co_await operand are not safe with every compiler.
    Task<Scene*> loading = Engine::Current().scenes().LoadSceneAsync(path, parameters.loadMode);
    Scene* s = co_await loading;
    if (s && loaded) loaded(s);
}

Task<void> NetworkSceneManagerBase::UnloadSceneAsync(Scene* scene) {
    if (!scene) co_return;
    Task<bool> unloading = Engine::Current().scenes().UnloadSceneAsync(scene);
    co_await unloading;
}

std::vector<NetworkObject*> NetworkSceneManagerBase::CollectSceneObjects(Scene* scene, bool disable) {
    std::vector<NetworkObject*> out;
    if (!scene) return out;
    for (NetworkObject* obj : scene->FindObjectsOfType<NetworkObject>(true)) {
        if (obj->IsSpawned()) continue;
        out.push_back(obj);
    }
    if (disable) {
        for (NetworkObject* obj : out) obj->gameObject()->SetActive(false);
    }
    return out;
}

Task<void> NetworkSceneManagerBase::SwitchScene(SceneRef previous, SceneRef next, Finished finished) {
    Task<void> switching = isMultiplePeer() ? SwitchMultiplePeer(previous, next, std::move(finished))
                                            : SwitchSinglePeer(previous, next, std::move(finished));
    co_await switching;
}

Task<void> NetworkSceneManagerBase::SwitchSinglePeer(SceneRef previous, SceneRef next, Finished finished) {
    if (!next.IsValid()) {
        if (finished) finished({});
        co_return;
    }
    // The manager may go (its runner shut down) while a load is awaited.
    Handle<NetworkSceneManagerBase> self(this);
    Scene* loaded = nullptr;
    if (!previous.IsValid() && IsActive(next)) {
        loaded = Engine::Current().scenes().GetActiveScene();
    } else {
        // The load replaces every scene but the persistent one: what the
        // runner spawns or receives meanwhile (a late joiner gets the
        // session's objects right after its scene) waits in the runner's
        // temporary scene and moves into the loaded one, instead of going
        // with the scene it would have been put in.
        if (runner_ && runner_->scene() && !runner_->scene()->isPersistent()) runner_->MoveToTemporaryScene();
        std::function<void(Scene*)> onLoaded = [&](Scene* s) { loaded = s; };
        Task<void> loading = LoadSceneAsync(next, {LoadSceneMode::Single, false}, std::move(onLoaded));
        co_await loading;
        if (!self) co_return;
    }
    if (!loaded) throw InvalidOperationError("Failed to load scene " + next.ToString() + ": async op failed");
    current_ = loaded;
    if (finished) finished(CollectSceneObjects(loaded, true));
}

namespace {

// Whether a running runner of this process lives in `scene`.
bool IsRunnerScene(const Scene* scene) {
    for (NetworkRunner* runner : Engine::Current().scenes().FindObjectsOfType<NetworkRunner>(true)) {
        if (runner->IsValid() && runner->scene() == scene) return true;
    }
    return false;
}

}  // namespace

Task<void> NetworkSceneManagerBase::SwitchMultiplePeer(SceneRef previous, SceneRef next, Finished finished) {
    if (!next.IsValid()) {
        if (finished) finished({});
        co_return;
    }
    // What the runner spawns or receives while the next scene loads waits
    // in a temporary scene of its own: never in the scene about to go, nor
    // in another peer's. The runner moves it into the loaded scene.
    // The manager may go (its runner shut down) while a load is awaited,
    // and a later switch may overtake this one. A scene a runner lives in is
    // never unloaded here but by that runner's own switch.
    Handle<NetworkSceneManagerBase> self(this);
    uint32_t generation = ++multiPeerSwitches_;
    SceneManager& scenes = Engine::Current().scenes();
    Scene* active = scenes.GetActiveScene();
    const bool canTakeOver = !previous.IsValid() && IsActive(next);
    Scene* old = current_;
    const bool temporaryObjects =
        runner_ && runner_->isInTemporaryScene() && !runner_->temporaryScene()->GetRootGameObjects().empty();
    // The active scene is the one to load but belongs to no peer (a scene
    // the process opened before any runner): each peer loads its own copy.
    if (canTakeOver && active && !active->isPersistent() && !IsRunnerScene(active) &&
        scenes.LoadedScenes(false).size() > 1) {
        Task<void> unloading = UnloadSceneAsync(active);
        co_await unloading;
        if (!self) co_return;
    }
    LoadSceneMode mode = LoadSceneMode::Additive;
    auto loadedScenes = scenes.LoadedScenes(false);
    if (loadedScenes.size() == 1 && !temporaryObjects && !IsRunnerScene(loadedScenes.front())) {
        // Nothing of any peer would be lost: the scene replaces what is loaded.
        mode = LoadSceneMode::Single;
        if (old == loadedScenes.front()) old = nullptr;
    } else if (old && runner_ && runner_->MoveToTemporaryScene()) {
        current_ = nullptr;
        Task<void> unloading = UnloadSceneAsync(old);
        co_await unloading;
        if (!self) co_return;
        old = nullptr;
    } else if (runner_) {
        runner_->MoveToTemporaryScene();
    }
    Scene* loaded = nullptr;
    std::function<void(Scene*)> onLoaded = [&](Scene* s) { loaded = s; };
    Task<void> loading = LoadSceneAsync(next, {mode, true}, std::move(onLoaded));
    co_await loading;
    if (!self) co_return;
    if (!loaded) throw InvalidOperationError("Failed to load scene " + next.ToString() + ": async op failed");
    if (generation != multiPeerSwitches_) {
        // Overtaken: the later switch loads the runner's scene; this copy
        // would only linger.
        Task<void> unloading = UnloadSceneAsync(loaded);
        co_await unloading;
        co_return;
    }
    current_ = loaded;
    auto objects = CollectSceneObjects(loaded, true);
    if (old && old != loaded) {
        Task<void> unloading = UnloadSceneAsync(old);
        co_await unloading;
        if (!self) co_return;
    }
    if (finished) finished(objects);
}

}  // namespace loom::net
