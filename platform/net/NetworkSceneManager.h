#pragma once
// Scenes of a session. The state authority decides the active scene
// (NetworkRunner::SetActiveScene); every peer's runner then asks its scene
// manager to switch to it, and once the scene is loaded the runner attaches
// the networked objects placed in it. Every peer numbers those objects alike
// (hierarchy order), so they get the same ids everywhere; snapshots and
// remote calls for them wait on a peer until it has attached them.
//
// Single-peer mode (one runner in the process): a switch replaces every
// loaded scene. Multiple-peer mode (several runners in one process, as in
// tests and local play): each runner loads its own additive copy, which
// becomes its scene, with its own physics world. While that copy loads, the
// runner sits in a temporary scene of its own (NetworkRunner::
// MoveToTemporaryScene): objects it spawns or receives meanwhile live there
// and move into the loaded copy once it is ready; the copy the runner
// leaves is unloaded with what is in it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkObjectProvider.h"

namespace loom::net {

class NetworkObject;
class NetworkRunner;

// A scene by its index (built-in scenes in registration order; a derived
// manager may add its own ranges); one value means no scene.
struct SceneRef {
    static constexpr uint32_t kNoneRaw = 0xFFFFFFFFu;
    uint32_t raw = kNoneRaw;
    static SceneRef FromIndex(int index) {
        return index < 0 ? SceneRef{} : SceneRef{static_cast<uint32_t>(index)};
    }
    static SceneRef None() { return {}; }
    bool IsValid() const { return raw != kNoneRaw; }
    int AsIndex() const { return IsValid() ? static_cast<int>(raw) : -1; }
    bool operator==(const SceneRef&) const = default;
    std::string ToString() const {
        return IsValid() ? "[Scene " + std::to_string(raw) + "]" : "[Scene none]";
    }
};

struct NetworkLoadSceneParameters {
    LoadSceneMode loadMode = LoadSceneMode::Single;
    bool localPhysics = false;  // the scene gets its own physics world
};

class NetworkSceneManagerBase : public Component, public NetworkSceneManager {
public:
    LOOM_COMPONENT(NetworkSceneManagerBase)
    using Finished = std::function<void(const std::vector<NetworkObject*>& sceneObjects)>;

    NetworkRunner* runner() const { return runner_; }
    // The scene the last switch loaded (the runner's scene in multiple-peer
    // mode).
    Scene* currentScene() const { return current_; }
    bool IsReady() const override { return !switching_; }
    // Several runners in this process: each its own additive scene.
    bool isMultiplePeer() const;

    // Built-in scenes: the engine's registered scenes, by index.
    virtual bool TryGetScenePath(SceneRef scene, std::string& path) const;
    virtual bool TryGetSceneRef(std::string_view nameOrPath, SceneRef& scene) const;
    // Loads the scene; `loaded` hears the scene once it is there. Throws
    // InvalidOperationError for a reference without a path.
    virtual Task<void> LoadSceneAsync(SceneRef scene, NetworkLoadSceneParameters parameters,
                                      std::function<void(Scene*)> loaded);
    virtual Task<void> UnloadSceneAsync(Scene* scene);
    // Switches from `previous` to `next` and reports the networked objects
    // placed in the loaded scene, disabled until the runner attaches them.
    virtual Task<void> SwitchScene(SceneRef previous, SceneRef next, Finished finished);

protected:
    // The networked objects placed in `scene`, in hierarchy order; disabled
    // when asked.
    static std::vector<NetworkObject*> CollectSceneObjects(Scene* scene, bool disable);
    Task<void> SwitchSinglePeer(SceneRef previous, SceneRef next, Finished finished);
    Task<void> SwitchMultiplePeer(SceneRef previous, SceneRef next, Finished finished);
    // Whether the active scene already is `scene` (by name or path).
    bool IsActive(SceneRef scene) const;

    Scene* current_ = nullptr;

private:
    friend class NetworkRunner;
    NetworkRunner* runner_ = nullptr;
    bool switching_ = false;
    uint32_t multiPeerSwitches_ = 0;
};

}  // namespace loom::net
