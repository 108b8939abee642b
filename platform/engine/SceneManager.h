#pragma once
// Scenes are built by registered factories. Loading a scene in single mode
// unloads every other loaded scene (except the persistent one, which holds the
// objects marked DontDestroyOnLoad); an unloaded scene stops being found at
// once and its objects are destroyed at the end of the frame, so a load may be
// asked for from inside any callback or routine.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"

namespace loom {

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
public:
    using Factory = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    // Registers a buildable scene. `path` defaults to the name; scenes are
    // numbered (build index) in registration order.
    void RegisterScene(std::string name, Factory factory, std::string path = {});
    bool HasScene(std::string_view nameOrPath) const;
    std::vector<std::string> RegisteredScenes() const;

    // Builds the scene now. Null, with an error line, for an unknown name.
    Scene* LoadScene(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds the scene at the start of the next frame's update.
    Task<Scene*> LoadSceneAsync(std::string nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // An empty scene added to the loaded ones (a networking peer's own scene).
    Scene* CreateScene(std::string name);
    // Moves a root object with its children to another loaded (or the
    // persistent) scene, keeping its place and state. False, with a warning,
    // for a child object, a destroyed one or a scene that is not loaded.
    bool MoveGameObjectToScene(GameObject* root, Scene* scene);
    // False for a scene that is not loaded or is the persistent one.
    bool UnloadScene(Scene* scene);
    Task<bool> UnloadSceneAsync(Scene* scene);

    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    Scene* GetSceneByPath(std::string_view path) const;
    int sceneCount() const;
    Scene* GetSceneAt(int index) const;
    std::vector<Scene*> LoadedScenes(bool includePersistent = true) const;
    Scene* persistentScene() const { return persistent_.get(); }

    template <class T>
    T* FindFirstObjectOfType(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes()) {
            if (auto* t = s->FindFirstObjectOfType<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes()) {
            for (auto* t : s->FindObjectsOfType<T>(includeInactive)) out.push_back(t);
        }
        return out;
    }

    Signal<Scene*, LoadSceneMode> sceneLoaded;
    Signal<Scene*> sceneUnloaded;
    // Previous and next active scene; the previous is null when it was unloaded.
    Signal<Scene*, Scene*> activeSceneChanged;

    // Engine: frees scenes whose objects were destroyed this frame.
    void CollectUnloaded();
    void DestroyAll(const std::function<void(GameObject*)>& destroy);

private:
    struct Registered {
        std::string name;
        std::string path;
        Factory factory;
    };
    const Registered* FindRegistered(std::string_view nameOrPath) const;

    std::vector<Registered> registered_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::vector<std::unique_ptr<Scene>> unloading_;
    Scene* active_ = nullptr;
    bool quietActiveChanges_ = false;
};

}  // namespace loom
