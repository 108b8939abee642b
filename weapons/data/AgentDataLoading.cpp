/*
 * Makes the agent data manager and fills it. CreateAgentDataManager comes first;
 * LoadAgentDataManagerAsync then works on the instance it finds, applies the settings and waits
 * for the assets of the listed weapons. The load waits three times, and after a wait it checks
 * that the manager still exists before using it.
 */
#include "weapons/data/AgentDataLoading.h"

#include <vector>

#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Weapons {

loom::GameObject* CreateAgentDataManager() {
    // The weapon types are registered before any settings can load; otherwise the weapons would be
    // built as the core class and From() would answer null for them.
    RegisterWeaponDefinitionTypes();
    auto* object = loom::GameObject::Create("AgentDataManager");
    loom::GameObject::DontDestroyOnLoad(object);
    object->AddComponent<AgentDataManager>();
    return object;
}

loom::Task<bool> LoadAgentDataManagerAsync(loom::content::ContentSystem& content, std::string settingsKey) {
    // A handle and not a pointer, since the manager can be destroyed during any of the waits
    // below.
    loom::Handle<AgentDataManager> held(AgentDataManager::Instance());
    if (!held) co_return false;
    // The same operation when the boot already started it.
    auto init = content.InitializeAsync();
    co_await init;
    auto settings = content.LoadAssetAsync<AgentDataManagerSettings>(settingsKey);
    co_await settings;
    if (settings.Status() != loom::content::OperationStatus::Succeeded || !settings.Result()) {
        Logger::LogError("LoadAgentDataManagerAsync: the settings '" + settingsKey +
                         "' did not load: " + settings.ErrorMessage());
        co_return false;
    }
    if (!held) {
        Logger::LogError(
            "LoadAgentDataManagerAsync: the agent data manager went away while its settings loaded");
        co_return false;
    }
    held->ApplySettings(*settings.Result());
    std::vector<const BaseWeaponSO*> definitions;
    for (const Quillmoor::BaseWeaponSO* listed : held->LocalBaseWeaponSOList()) {
        const BaseWeaponSO* definition = BaseWeaponSO::From(listed);
        if (!definition) {
            Logger::LogError("LoadAgentDataManagerAsync: the local weapon '" +
                             (listed ? listed->assetName : "") + "' was not read as a weapon definition");
            // An entry of another class costs only itself: the remaining weapons still load, and
            // the result depends on them alone.
            continue;
        }
        definitions.push_back(definition);
    }
    auto loading = LoadReferencedAssetsAsync(content, std::move(definitions));
    const bool loaded = co_await loading;
    if (!held) co_return false;
    loom::Log::Info("LoadAgentDataManagerAsync: " + std::to_string(held->LocalBaseWeaponSOList().size()) +
                    " local weapons" + (loaded ? " with their assets" : ", some assets missing"));
    co_return loaded;
}

}  // namespace Quillmoor::Weapons
