#pragma once
// The scene manager every connection manager attaches to its runner. Three
// scenes come from content bundles instead of the engine's built-in list:
// they get scene indices from `AddressableSceneRefOffset` on and load
// through the content system by address. The engine scenes those addresses
// name are not part of the built-in list, so "HomeScene", "SocialHubScene"
// and "GameScene" resolve to 1001, 1000 and 1002 in both switch modes.

#include <string>
#include <vector>

#include "platform/net/NetworkSceneManager.h"

namespace Quillmoor::Networking {

class CustomNetworkSceneManagerDefault : public loom::net::NetworkSceneManagerBase {
public:
    LOOM_COMPONENT(CustomNetworkSceneManagerDefault)

    // Rendered frames to wait after a single-peer load before the scene's
    // networked objects are collected.
    int32_t PostLoadDelayFrames = 1;
    int32_t AddressableSceneRefOffset = 1000;
    // Each entry is the scene's path and its content address.
    std::vector<std::string> AddressableScenes = {
        "Assets/Scenes/SocialHubScene.json", "Assets/Scenes/HomeScene.json", "Assets/Scenes/GameScene.json"};

    bool TryGetScenePath(loom::net::SceneRef scene, std::string& path) const override;
    bool TryGetSceneRef(std::string_view nameOrPath, loom::net::SceneRef& scene) const override;
    bool TryFindAddress(loom::net::SceneRef scene, std::string& address) const;
    loom::Task<void> LoadSceneAsync(loom::net::SceneRef scene,
                                    loom::net::NetworkLoadSceneParameters parameters,
                                    std::function<void(loom::Scene*)> loaded) override;
    loom::Task<void> SwitchScene(loom::net::SceneRef previous, loom::net::SceneRef next,
                                 Finished finished) override;

private:
    // The engine scene name of a content-bundle path ("HomeScene").
    static std::string SceneName(const std::string& path);
    bool IsBundleScene(std::string_view name) const;
};

}  // namespace Quillmoor::Networking
