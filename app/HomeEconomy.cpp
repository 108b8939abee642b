#include "app/HomeEconomy.h"

#include <exception>

#include "agents/player/PlayerEffectController.h"
#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/data/DataManager.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "inventory/CraftingManager.h"
#include "inventory/InventoryManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::App {

namespace {

const ItemDataSO* FindItem(const std::string& itemID) {
    auto* items = DataManager::Instance();
    return items ? items->FindItemByID(itemID, ItemReferenceType::ANY) : nullptr;
}

// The item definitions, loaded once the content is up: a dedicated server has
// no home or hub to load them, and a new device's first launch plays the first
// map's round (its fruit, backpack and toolbar) before it reaches either.
loom::Task<void> LoadItemTemplateWhenContentIsUp() {
    using MyAddressables::AddressablesManager;
    while (!AddressablesManager::Instance() || !AddressablesManager::Content().isInitialized())
        co_await loom::NextFrame();
    auto* items = DataManager::Instance();
    if (!items) co_return;
    try {
        auto load = items->LoadAddressablesDataManager();
        co_await load;
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("Quillmoor: the item template did not load: ") + e.what());
    }
}

// The recipes join the crafting manager before the first backpack opens: the
// first launch plays a whole round before the home space is reached.
// The manager is looked up after every wait: it goes with the inventory
// manager's object when the run ends.
Inventory::CraftingManager* Crafting() {
    auto* inventory = Inventory::InventoryManager::Instance();
    return inventory ? inventory->gameObject()->GetComponent<Inventory::CraftingManager>() : nullptr;
}

loom::Task<void> LoadRecipesWhenContentIsUp() {
    using MyAddressables::AddressablesManager;
    while (!AddressablesManager::Instance() || !AddressablesManager::Content().isInitialized()) {
        co_await loom::NextFrame();
        if (!Crafting()) co_return;
    }
    for (const char* key : kRecipeKeys) {
        const loom::AssetRef<RecipeDataSO> ref(key);
        // Kept for the run: the crafting slots point into it.
        auto load = AddressablesManager::LoadAssetAsync(&ref, false);
        if (!load.IsValid()) {
            loom::Log::Error(std::string("Quillmoor: the recipe '") + key + "' cannot be loaded");
            continue;
        }
        co_await load.Wait();
        Inventory::CraftingManager* crafting = Crafting();
        if (!crafting) co_return;
        const RecipeDataSO* recipe = load.Result();
        if (!recipe) {
            loom::Log::Error(std::string("Quillmoor: the recipe '") + key +
                             "' did not load: " + load.ErrorMessage());
            continue;
        }
        crafting->_recipeDataList.push_back(recipe);
    }
}

}  // namespace

void PlaceHomeEconomy(GameInit& boot) {
    // Both take a persistent slot of their own when they awake.
    auto* items = loom::GameObject::Create("DataManager")->AddComponent<DataManager>();
    items->_addressablesDataManagerAssetReference = kItemTemplateKey;
    // The state authority applies an item's effects from its definition.
    auto& effects = Agents::PlayerEffectController::catalogue;
    effects.itemUsageEffects = [](const std::string& itemID, Inventory::Models::EItemUsageType type) {
        const ItemDataSO* item = FindItem(itemID);
        const ItemUsage* usage = item ? item->FindItemUsage(type) : nullptr;
        return usage ? usage->Effects() : std::vector<EffectSO*>{};
    };
    effects.itemUsingEffect = [](const std::string& itemID) -> EffectSO* {
        const ItemDataSO* item = FindItem(itemID);
        EffectSO* effect = nullptr;
        return item && item->TryGetUsingEffect(effect) ? effect : nullptr;
    };
    auto load = LoadItemTemplateWhenContentIsUp();
    (void)load;
    if (Settings::ApplicationSettings::IsDedicatedServer()) return;
    auto* inventory =
        loom::GameObject::Create("InventoryManager")->AddComponent<Inventory::InventoryManager>();
    inventory->_onChainItemTableKey = kOnChainItemTableKey;
    inventory->gameObject()->AddComponent<Inventory::CraftingManager>();
    auto recipes = LoadRecipesWhenContentIsUp();
    (void)recipes;
    // Without players the draw clips never count as prepared, and the gacha
    // station waits for them before it offers a draw.
    for (const char* name : {"MainVideoPlayer", "RareDrawVideoPlayer", "NormalDrawVideoPlayer"}) {
        auto* object = loom::GameObject::Create(name);
        loom::GameObject::DontDestroyOnLoad(object);
        auto* player = object->AddComponent<VideoLoadAndPlay>();
        player->_audioSource = object->AddComponent<loom::audio::AudioSource>();
        boot.videoPlayers.push_back(player);
    }
}

}  // namespace Quillmoor::App
