/*
 * Registers scene factories and loads, activates and unloads the scenes built from them. A load
 * runs the factory, activates the new roots, then raises the change of active scene and the loaded
 * signal, in that order. An unload only schedules the roots for destruction and parks the scene in
 * unloading_, where CollectUnloaded drops it once it is empty. The persistent scene sits outside
 * loaded_, so single loads and scene counts pass it by.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneKeeping.h"
#include "platform/engine/Wait.h"

namespace loom {

namespace {
// By address: a scene is in it only while loaded (an unload takes it out).
std::set<const Scene*>& KeptScenes() {
    static std::set<const Scene*> kept;
    return kept;
}
}  // namespace

void KeepOnSingleLoad(const Scene* scene) {
    // Null and unloaded scenes are ignored, so the set gains no address that an unload would not
    // take out.
    if (scene && scene->isLoaded()) KeptScenes().insert(scene);
}

bool KeptOnSingleLoad(const Scene* scene) {
    return KeptScenes().count(scene) != 0;
}

SceneManager::SceneManager()
    : persistent_(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad", "DontDestroyOnLoad", -1, true))) {
    loaded_.push_back(std::unique_ptr<Scene>(new Scene("Untitled", "Untitled", -1, false)));
    active_ = loaded_.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(std::string name, Factory factory, std::string path) {
    if (path.empty()) path = name;
    // Registering a name again replaces its factory and path in place, so the indices of all
    // entries stay the same.
    for (auto& r : registered_) {
        if (r.name == name) {
            r.factory = std::move(factory);
            r.path = std::move(path);
            return;
        }
    }
    registered_.push_back({std::move(name), std::move(path), std::move(factory)});
}

const SceneManager::Registered* SceneManager::FindRegistered(std::string_view nameOrPath) const {
    for (auto& r : registered_) {
        if (r.name == nameOrPath || r.path == nameOrPath) return &r;
    }
    return nullptr;
}

bool SceneManager::HasScene(std::string_view nameOrPath) const {
    return FindRegistered(nameOrPath) != nullptr;
}

std::vector<std::string> SceneManager::RegisteredScenes() const {
    std::vector<std::string> out;
    for (auto& r : registered_) out.push_back(r.name);
    return out;
}

Scene* SceneManager::LoadScene(std::string_view nameOrPath, LoadSceneMode mode) {
    const Registered* reg = FindRegistered(nameOrPath);
    if (!reg) {
        Log::Error("Scene '" + std::string(nameOrPath) +
                   "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    Scene* previousActive = active_;
    if (mode == LoadSceneMode::Single) {
        // One change of the active scene, from the old to the new, not one per unload.
        std::vector<Scene*> old;
        // Collected first, because UnloadScene erases from loaded_ and would upset a loop over it.
        for (auto& s : loaded_)
            if (!KeptOnSingleLoad(s.get())) old.push_back(s.get());
        quietActiveChanges_ = true;
        for (Scene* s : old) UnloadScene(s);
        quietActiveChanges_ = false;
    }
    // The position in the registration list serves as the build index; scenes made without a
    // factory get -1.
    int index = static_cast<int>(reg - registered_.data());
    loaded_.push_back(std::unique_ptr<Scene>(new Scene(reg->name, reg->path, index, false)));
    Scene* scene = loaded_.back().get();
    scene->constructing_ = true;
    try {
        reg->factory(*scene);
    } catch (...) {
        // A factory that throws does not cancel the load: the scene stays, with whatever was built
        // before the failure.
        Log::Exception(std::current_exception(), scene->name());
    }
    scene->constructing_ = false;
    // Activation waits until the factory is done, so activated objects find the scene fully built.
    // The list is a copy, so roots added meanwhile do not disturb the loop.
    for (GameObject* root : scene->GetRootGameObjects()) {
        if (root->activeSelf()) GameObject::RunActivation(root);
    }
    // An additive load takes over as active only when no scene is active.
    if (mode == LoadSceneMode::Single || !active_) {
        active_ = scene;
        if (previousActive != scene) activeSceneChanged.Raise(previousActive, scene);
    }
    sceneLoaded.Raise(scene, mode);
    return scene;
}

// The name is taken by value because the coroutine still needs it after the wait.
Task<Scene*> SceneManager::LoadSceneAsync(std::string nameOrPath, LoadSceneMode mode) {
    if (!HasScene(nameOrPath)) co_return LoadScene(nameOrPath, mode);  // logs the error, gives null
    co_await NextFrame();
    co_return LoadScene(nameOrPath, mode);
}

Scene* SceneManager::CreateScene(std::string name) {
    loaded_.push_back(std::unique_ptr<Scene>(new Scene(name, name, -1, false)));
    Scene* scene = loaded_.back().get();
    if (!active_) SetActiveScene(scene);
    return scene;
}

bool SceneManager::MoveGameObjectToScene(GameObject* root, Scene* scene) {
    bool loaded =
        scene && (scene == persistent_.get() ||
                  std::any_of(loaded_.begin(), loaded_.end(), [&](auto& s) { return s.get() == scene; }));
    // Only roots can move, since a child is owned by its parent; the persistent scene is a valid
    // target too.
    if (!root || root->parent_ || root->IsDestroying() || !loaded) {
        Log::Warning("MoveGameObjectToScene: needs a live root object and a loaded scene");
        return false;
    }
    if (root->scene_ == scene) return true;
    // Holds ownership between the two scenes; without it the object would have no owner while its
    // scene pointers are updated.
    auto self = root->DetachFromOwner();
    root->SetSceneRecursive(scene);
    scene->roots_.push_back(std::move(self));
    return true;
}

bool SceneManager::UnloadScene(Scene* scene) {
    auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](auto& s) { return s.get() == scene; });
    if (it == loaded_.end()) return false;
    auto owned = std::move(*it);
    loaded_.erase(it);
    // The set works by address, so a stale entry could make a later scene at the same address
    // count as kept.
    KeptScenes().erase(scene);
    owned->loaded_ = false;
    for (GameObject* root : owned->GetRootGameObjects()) Object::Destroy(root);
    // The scene must outlive its roots, which still refer to it until their scheduled destruction
    // has happened.
    unloading_.push_back(std::move(owned));
    if (active_ == scene) {
        // The oldest remaining scene takes over, or none. A single load silences the signal here
        // and raises one of its own.
        Scene* next = loaded_.empty() ? nullptr : loaded_.front().get();
        active_ = next;
        if (!quietActiveChanges_) activeSceneChanged.Raise(scene, next);
    }
    return true;
}

Task<bool> SceneManager::UnloadSceneAsync(Scene* scene) {
    // Taken before the wait and tested after it, so a scene that is gone by then gives false.
    Handle<Scene> handle(scene);
    co_await NextFrame();
    co_return handle ? UnloadScene(handle.Get()) : false;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    // The persistent scene can't become the active one.
    if (!scene || !scene->loaded_ || scene->persistent_) return false;
    if (scene == active_) return true;
    Scene* previous = active_;
    active_ = scene;
    activeSceneChanged.Raise(previous, scene);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : loaded_) {
        if (s->name() == name) return s.get();
    }
    return nullptr;
}

Scene* SceneManager::GetSceneByPath(std::string_view path) const {
    for (auto& s : loaded_) {
        if (s->path() == path) return s.get();
    }
    return nullptr;
}

int SceneManager::sceneCount() const {
    return static_cast<int>(loaded_.size());
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= static_cast<int>(loaded_.size())) return nullptr;
    return loaded_[index].get();
}

std::vector<Scene*> SceneManager::LoadedScenes(bool includePersistent) const {
    std::vector<Scene*> out;
    for (auto& s : loaded_) out.push_back(s.get());
    if (includePersistent) out.push_back(persistent_.get());
    return out;
}

void SceneManager::CollectUnloaded() {
    for (auto it = unloading_.begin(); it != unloading_.end();) {
        if ((*it)->roots_.empty()) {
            // Raised before the erase, so listeners still receive a valid scene pointer.
            sceneUnloaded.Raise(it->get());
            it = unloading_.erase(it);
        } else {
            // Something was created in the scene after it was unloaded.
            for (GameObject* root : (*it)->GetRootGameObjects()) Object::Destroy(root);
            ++it;
        }
    }
}

void SceneManager::DestroyAll(const std::function<void(GameObject*)>& destroy) {
    // Each call to destroy must remove the object from roots_, or the loop would not end.
    auto wipe = [&](Scene& s) {
        while (!s.roots_.empty()) destroy(s.roots_.back().get());
    };
    for (auto& s : loaded_) wipe(*s);
    for (auto& s : unloading_) wipe(*s);
    wipe(*persistent_);
    // Must come before loaded_ is cleared, while the addresses can still be listed.
    for (auto& s : loaded_) KeptScenes().erase(s.get());
    loaded_.clear();
    unloading_.clear();
    active_ = nullptr;
}

}  // namespace loom
