/*
 * Sets up the surroundings an inventory test needs: an engine on a manual clock, a message hub, a
 * data manager with nine items, and a resolver that finds the same items by id. Hub events go into
 * a log of short strings that tests can compare or count. SetUp creates the hub before the log
 * subscribes to it, and TearDown unsubscribes before the hub is destroyed. The fake for effect
 * requests is not installed by the fixture; a test points LocalPlayerItemEffects::Instance at its
 * own, and TearDown clears that pointer.
 */
#pragma once
// A running engine with the hub, a data manager holding a small item set,
// and a recorder of the inventory's hub events.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/player/PlayerInventoryData.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryList.h"
#include "inventory/ItemEffectRequests.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor::test {

using Inventory::Models::EInventoryType;
using Inventory::Models::EItemType;
using Inventory::Models::EItemUsageType;

// Hub events in arrival order, as "Name" or "Name:<id>:<index>".
struct EventLog {
    std::vector<std::string> events;
    // One token for each subscription made by Start; the fixture hands them all back to the hub in
    // TearDown.
    TokenList tokens;
    // The handlers capture this, so the log must stay where it is until its tokens are
    // unsubscribed. A second call would record each event twice.
    void Start(MessageHubSingleton* hub) {
        tokens.push_back(hub->Subscribe<UpdateInventoryItemUIEvent>([this](UpdateInventoryItemUIEvent& e) {
            // Index 0 of a list named Backpack gives "Slot:Backpack:0".
            events.push_back("Slot:" + e.InventoryId + ":" + std::to_string(e.Index));
        }));
        tokens.push_back(hub->Subscribe<TidyUpInventoryUpdateUIEvent>(
            [this](TidyUpInventoryUpdateUIEvent& e) { events.push_back("TidyUp:" + e.InventoryId); }));
        tokens.push_back(
            hub->Subscribe<UpdateInventoryListSelectedIndex>([this](UpdateInventoryListSelectedIndex& e) {
                events.push_back("Selected:" + e.InventoryId + ":" + std::to_string(e.SelectedIndex));
            }));
        tokens.push_back(
            hub->Subscribe<CheckInventoryEvent>([this](CheckInventoryEvent&) { events.push_back("Check"); }));
        tokens.push_back(hub->Subscribe<CompleteUpdateFromServer>(
            [this](CompleteUpdateFromServer&) { events.push_back("Complete"); }));
        tokens.push_back(
            hub->Subscribe<UIPageUpdateEvent>([this](UIPageUpdateEvent&) { events.push_back("Page"); }));
        tokens.push_back(hub->Subscribe<UpdateInventoryUseItemEvent>(
            [this](UpdateInventoryUseItemEvent&) { events.push_back("UseItem"); }));
        tokens.push_back(hub->Subscribe<ConsumedItemEvent>([this](ConsumedItemEvent& e) {
            // An event without an item is logged as "Consumed:" with nothing after the colon.
            events.push_back("Consumed:" + (e.ItemDataSO ? e.ItemDataSO->ItemID() : std::string()));
        }));
        tokens.push_back(hub->Subscribe<UseItemLocalEvent>([this](UseItemLocalEvent& e) {
            events.push_back(std::string("UseLocal:") + (e.IsUsing ? "true" : "false"));
        }));
        tokens.push_back(hub->Subscribe<UpdateDragItemEvent>([this](UpdateDragItemEvent& e) {
            events.push_back("Drag:" + e.itemID + ":" + e.displayAmount);
        }));
    }
    // Matches the start of an entry only. "Slot:" counts the slot events of every list, and
    // "Slot:Backpack:1" would also count index 10.
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

// The local player's item requests: records them and answers as told.
struct FakeItemEffects : Inventory::IItemEffectRequests {
    // Filled before the answer is given, so refused requests are listed too.
    std::vector<std::string> asked;
    bool applies = true;
    void RPC_TEMPORARY_TriggerItemUsageEffect(const std::string& itemId, EItemUsageType,
                                              std::function<void(bool, int32_t)> answered) override {
        asked.push_back(itemId);
        // The answer runs inside the request, before it returns, so the caller's callback has
        // finished by the time the caller goes on. Without a callback the request is only
        // recorded.
        if (answered) answered(applies, -1);
    }
};

// Resolves asset references to the fixture's items by item id.
struct ItemResolver : loom::AssetResolver {
    std::map<std::string, void*> assets;
    // The type is ignored, so a key must be asked for as the type it was stored with, here
    // ItemDataSO. An unknown key gives null.
    void* Resolve(std::type_index, std::string_view key) override {
        auto it = assets.find(std::string(key));
        return it == assets.end() ? nullptr : it->second;
    }
};

// A derived fixture has to call this SetUp before it uses hub, data or the item pointers, and this
// TearDown after it has destroyed its own objects.
class ItemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        loom::AssetResolver::SetCurrent(&resolver);
        hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        A = Item("A", EItemType::CommonReward, 10);
        B = Item("B", EItemType::CommonReward, 10);
        C = Item("C", EItemType::CommonReward, 10);
        Keeps = Item("K", EItemType::CommonReward, 10);
        // Has to follow the Item call, which turns automatic removal on for every item it makes.
        Keeps->_autoRemoveEmptyStack = false;
        // A maximum of 0 does not mean an empty stack: the player link tests hold 3 of a fruit
        // made this way in one stack.
        Instant = Item("FRUIT_Instant", EItemType::Fruit, 0);
        Instant->_itemUsages.push_back(ItemUsage{EItemUsageType::Use, {}});
        Timed = Item("FRUIT_Timed", EItemType::Fruit, 0);
        // The use lasts 2 seconds, so a test must step the engine past that to see it end.
        Timed->_useDuration = 2.0f;
        Timed->_itemUsages.push_back(ItemUsage{EItemUsageType::Use, {}});
        Exp = Item("EXP_001", EItemType::EXPReward, 0);
        Fragment = Item("FRAGMENT_Mirel", EItemType::Fragment, 0);
        Essence = Item("ESSENCE_Fire", EItemType::Essence, 0);
        log.Start(hub);
    }
    void TearDown() override {
        // A test's fake is usually a local that is already gone by now, so the pointer is cleared
        // before anything else is torn down.
        Inventory::LocalPlayerItemEffects::Instance = nullptr;
        hub->Unsubscribe(log.tokens);
        loom::Object::Destroy(data->gameObject());
        loom::Object::Destroy(hub->gameObject());
        // Runs while the resolver is still installed and owned still holds the items.
        engine.FlushDestroyed();
        loom::AssetResolver::SetCurrent(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
    // Registers the item with the data manager and the resolver, so a lookup by id and an asset
    // reference reach the same object. The returned pointer stays valid when owned grows, because
    // the vector moves only the unique_ptrs.
    ItemDataSO* Item(const std::string& id, EItemType type, int32_t max) {
        owned.push_back(std::make_unique<ItemDataSO>());
        auto* item = owned.back().get();
        item->itemId = id;
        item->_itemType = type;
        item->_stackAmountMax = max;
        item->_autoRemoveEmptyStack = true;
        data->_localItems.push_back(item);
        resolver.assets[id] = item;
        return item;
    }
    // "A3" for a slot of 3 A, "-" for an empty slot.
    static std::vector<std::string> Slots(const InventoryList& list) {
        std::vector<std::string> out;
        // A null entry is an empty slot. A stack that was emptied but kept is not null and shows
        // its zero, as in "K0".
        for (const auto& s : list.Items())
            out.push_back(s ? s->ItemData()->ItemID() + std::to_string(s->Amount()) : "-");
        return out;
    }

    // Static because it runs while the fixture's members are still being built, so it must not
    // touch them.
    static loom::EngineOptions ManualTime() {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }
    // Declared first, so it is built before the other members and destroyed after them.
    loom::Engine engine{ManualTime()};
    ItemResolver resolver;
    MessageHubSingleton* hub = nullptr;
    DataManager* data = nullptr;
    std::vector<std::unique_ptr<ItemDataSO>> owned;
    ItemDataSO *A, *B, *C, *Keeps, *Instant, *Timed, *Exp, *Fragment, *Essence;
    EventLog log;
};

}  // namespace Quillmoor::test
