/*
 * Runs a scene change as one coroutine, started either by a ChangeSceneEvent on the hub or by a
 * direct call to LoadSceneAssetsAsync. It looks up a definition for the scene and, if a map is
 * named, one for the planet, turns their enum lists into label texts and loads the UI packages
 * before the asset bundles. The loaded flag is false from the start of a change until a frame
 * after the closing event. The ToString texts link the enums to content labels and to the names in
 * events, so a changed spelling changes what is found.
 */
#include "core/content/ChangeSceneManager.h"

#include "core/content/AddressablesManager.h"
#include "core/content/FairyGUIAddressablesManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ScreenEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

using MyAddressables::AddressablesManager;

// The texts are used as content labels by LoadAssets, so they must match the labels in the content
// exactly. A value outside the enum gives an empty text.
const char* ToString(FairyBundleData v) {
    switch (v) {
        case FairyBundleData::LandingFairy:
            return "LandingFairy";
        case FairyBundleData::SharedFairy:
            return "SharedFairy";
        case FairyBundleData::HomeSpaceSocialHubFairy:
            return "HomeSpaceSocialHubFairy";
        case FairyBundleData::HomeSpaceFairy:
            return "HomeSpaceFairy";
        case FairyBundleData::GameSceneFairy:
            return "GameSceneFairy";
        case FairyBundleData::CommonFairy:
            return "CommonFairy";
    }
    return "";
}

const char* ToString(AssetBundleData v) {
    switch (v) {
        case AssetBundleData::SocialHub:
            return "SocialHub";
        case AssetBundleData::HomeSpace:
            return "HomeSpace";
        case AssetBundleData::GameScene:
            return "GameScene";
        case AssetBundleData::SharedBundle:
            return "SharedBundle";
        case AssetBundleData::Planet1:
            return "Planet1";
        case AssetBundleData::Planet2:
            return "Planet2";
    }
    return "";
}

// GetSceneSO compares these texts with the requested map name, so the spelling and case are part
// of the look-up.
const char* ToString(EPlanetID v) {
    switch (v) {
        case EPlanetID::Special:
            return "Special";
        case EPlanetID::Planet1:
            return "Planet1";
        case EPlanetID::Planet2:
            return "Planet2";
        case EPlanetID::Planet3:
            return "Planet3";
        case EPlanetID::NONE:
            return "NONE";
        case EPlanetID::ALL:
            return "ALL";
    }
    return "";
}

// Compared with the event name of a change in GetSceneSO; a new enumerator needs its case here, or
// it yields an empty text and cannot be found by name.
const char* ToString(ESpecialEvents v) {
    switch (v) {
        case ESpecialEvents::All:
            return "All";
        case ESpecialEvents::Testing:
            return "Testing";
        case ESpecialEvents::Tutorial:
            return "Tutorial";
        case ESpecialEvents::CurseRoom:
            return "CurseRoom";
        case ESpecialEvents::DEPRECATED_Campaign001:
            return "DEPRECATED_Campaign001";
        case ESpecialEvents::Campaign002_Drill:
            return "Campaign002_Drill";
        case ESpecialEvents::Campaign003_Orb:
            return "Campaign003_Orb";
        case ESpecialEvents::Campaign004_NewHammer:
            return "Campaign004_NewHammer";
        case ESpecialEvents::Campaign005_Shotgun:
            return "Campaign005_Shotgun";
        case ESpecialEvents::Campaign006_Boss:
            return "Campaign006_Boss";
        case ESpecialEvents::TrainingRoom:
            return "TrainingRoom";
        case ESpecialEvents::Dirty:
            return "Dirty";
        case ESpecialEvents::TowerDefence:
            return "TowerDefence";
        case ESpecialEvents::Roguelike:
            return "Roguelike";
    }
    return "";
}

void ChangeSceneManager::Awake() {
    // A second manager removes its own game object and returns before subscribing, so a change
    // event is not handled twice.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    // Applied to a root object only; a parented one shares the lifetime of its parent.
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
    if (auto* hub = MessageHubSingleton::Instance()) {
        // The handler captures this, so the token has to be given back in OnDestroy.
        _tokenList.push_back(hub->Subscribe<ChangeSceneEvent>(
            [this](ChangeSceneEvent& e) { OnSceneChangeLoadSceneAssets(e); }));
    }
}

void ChangeSceneManager::OnDestroy() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    // A destroyed duplicate must not clear the slot that the first manager still holds.
    if (_instance == this) _instance = nullptr;
}

loom::Task<void> ChangeSceneManager::LoadSceneAssetsAsync(std::string sceneName) {
    return LoadSceneAssetsAsync(
        std::move(sceneName), std::nullopt, false, [] {}, std::nullopt);
}

loom::Task<void> ChangeSceneManager::LoadSceneAssetsAsync(std::string sceneName,
                                                          std::optional<std::string> mapName,
                                                          bool isAssetAlreadyLoaded,
                                                          std::function<void()> loadFinishedCallback,
                                                          std::optional<std::string> specialEventName) {
    // With the assets already loaded, or without a manager, nothing is loaded but the callback
    // still runs.
    if (!isAssetAlreadyLoaded && _instance) {
        // A missing map becomes an empty text, which skips the planet step. A missing event
        // becomes an empty text as well, not nullopt, and no named ESpecialEvents value has an
        // empty text, so a map given without an event can match by SceneName only.
        ChangeSceneEvent e{std::move(sceneName), mapName.value_or(std::string()),
                           specialEventName.value_or(std::string())};
        auto changing = _instance->OnSceneChangeLoadSceneAssets(std::move(e));
        co_await changing;
    }
    if (loadFinishedCallback) loadFinishedCallback();
}

// The first fitting entry wins, so the list order matters. An entry fits by its SceneName, or by
// planet and event together: "Planet1" with "Tutorial" finds the entry whose PlanetID is Planet1
// and whose SpecialEvents is Tutorial. Without an event the planet test cannot succeed. No match
// logs an error and gives null.
SceneSO* ChangeSceneManager::GetSceneSO(const std::string& name,
                                        const std::optional<std::string>& specialEventName) const {
    for (SceneSO* so : _sceneSO) {
        if (!so) continue;
        if (!so->SceneName.empty() && so->SceneName == name) return so;
        if (so->PlanetID != EPlanetID::NONE && ToString(so->PlanetID) == name && specialEventName &&
            ToString(so->SpecialEvents) == *specialEventName) {
            return so;
        }
    }
    loom::Log::Error("Scene SO " + name + " is null!");
    return nullptr;
}

// Takes the event by value, so the coroutine keeps its own copy while it is suspended.
loom::Task<void> ChangeSceneManager::OnSceneChangeLoadSceneAssets(ChangeSceneEvent e) {
    isCurrentSceneAssetsLoaded_ = false;
    // Published before the first load, so listeners are told to release the old content ahead of
    // the new.
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish<MyAddressables::ReleaseAddressablesHandleEvent>();
    auto scene = LoadAssets(e.SceneName, std::nullopt);
    co_await scene;
    loom::Log::Warning("LoadChangeScene: Loaded " + e.SceneName);
    // "NONE" is the text of EPlanetID::NONE and counts as no map, like an empty name.
    if (!e.MapName.empty() && e.MapName != "NONE") {
        auto planet = LoadAssets(e.MapName, e.SpecialEventName);
        co_await planet;
        loom::Log::Warning("LoadChangeScene: Loaded " + e.MapName);
    }
    co_await loom::NextFrame();
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish<MyAddressables::PlayerLoadedAddressablesEvent>();
    // During this frame IsCurrentSceneAssetsLoaded still returns false, so a listener of the event
    // must not depend on the flag.
    co_await loom::NextFrame();
    isCurrentSceneAssetsLoaded_ = true;
}

// Hands no result back: without a definition it ends early, and the change goes on with its next
// step.
loom::Task<void> ChangeSceneManager::LoadAssets(std::string name,
                                                std::optional<std::string> specialEventName) {
    loom::Log::Info("ChangeSceneManager.LoadAssets: name: " + name +
                    ", specialEventName: " + specialEventName.value_or(std::string()));
    SceneSO* definition = GetSceneSO(name, specialEventName);
    if (!definition) co_return;
    std::vector<std::string> fairy;
    for (auto v : definition->fairyLabelToLoad) fairy.push_back(ToString(v));
    std::vector<std::string> bundles;
    for (auto v : definition->assetBundlesToLoad) bundles.push_back(ToString(v));
    if (!fairy.empty()) {
        auto packages = MyAddressables::FairyGUIAddressablesManager::TryLoadFairyResources(fairy);
        co_await packages;
    }
    if (!bundles.empty()) {
        auto query = AddressablesManager::GetLocationByLabels(bundles);
        auto locations = co_await query;
        // The query may give no list or an empty one; both mean there is nothing to load for these
        // labels.
        if (locations && !locations->empty()) {
            loom::Log::Info("ChangeSceneManager.LoadAssets: locations.Count > 0");
            auto loading = AddressablesManager::LoadAssetsAsync<loom::content::Asset>(locations, true);
            co_await loading;
        }
    }
    loom::Log::Info("Asset Loaded for " + name + " Scene.");
}

void ChangeSceneHelper::Start() {
    // Without a hub the start goes unannounced.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish<ChangeSceneHelperStartEvent>();
}

}  // namespace Quillmoor
