#pragma once
// Loads the content a scene needs before it becomes active: releases the
// previous scene's releasable content and package files, loads the scene's
// labels, then those of the map's planet with its special event, and
// publishes PlayerLoadedAddressablesEvent. A change must not start while
// another is loading; the connection managers switch the scene only after
// their change has finished. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/content/AddressablesEvents.h"
#include "core/content/SceneSO.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class ChangeSceneManager : public loom::Component {
public:
    LOOM_COMPONENT(ChangeSceneManager)

    static ChangeSceneManager* Instance() { return _instance; }
    static bool IsCurrentSceneAssetsLoaded() { return isCurrentSceneAssetsLoaded_; }

    static loom::Task<void> LoadSceneAssetsAsync(std::string sceneName);
    static loom::Task<void> LoadSceneAssetsAsync(std::string sceneName, std::optional<std::string> mapName,
                                                 bool isAssetAlreadyLoaded = false,
                                                 std::function<void()> loadFinishedCallback = {},
                                                 std::optional<std::string> specialEventName = std::nullopt);

    loom::Task<void> OnSceneChangeLoadSceneAssets(ChangeSceneEvent e);
    SceneSO* GetSceneSO(const std::string& name, const std::optional<std::string>& specialEventName) const;
    loom::Task<void> LoadAssets(std::string name, std::optional<std::string> specialEventName);

    // All scene and planet definitions, in search order (set in the editor,
    // or from the scene list asset of the content).
    std::vector<SceneSO*> _sceneSO;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<ChangeSceneManager> _instance;
    static inline loom::DeviceValue<bool> isCurrentSceneAssetsLoaded_;
    TokenList _tokenList;
};

// The component of the helper scene used while a broken connection is
// handled: announces that the helper scene has started.
class ChangeSceneHelper : public loom::Component {
public:
    LOOM_COMPONENT(ChangeSceneHelper)

protected:
    void Start() override;
};

}  // namespace Quillmoor
