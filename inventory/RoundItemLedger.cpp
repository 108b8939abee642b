/*
 * Credits what players collect to a record on the server's main game runner, and ties item
 * hand-over, item use and the round's end report to it through the hooks set in
 * InstallRoundItemLedger. The record is a component on the runner's game object, so it is found
 * again from the runner alone. Collected fruit goes two ways: into the use ledger, where uses
 * lower it, and into the collected totals, which only grow until Clear. The server's queries give
 * no value where nothing is counted, and an empty map where counting applies but nothing was
 * recorded.
 */
#include "inventory/RoundItemLedger.h"

#include <algorithm>
#include <climits>

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerManager.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/services/Logger.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "maps/tiles/ResourceDataSO.h"
#include "net/PlayerVerification.h"
#include "net/RoomPlayer.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Inventory {

using Agents::PlayerEffectController;
using Inventory::Models::EItemType;
using Inventory::Models::EItemUsageType;

// Creates the ledger on first use. The queries and the reset look the component up themselves, so
// that they never add one to a runner.
RoundItemLedger& RoundItemLedger::Of(loom::net::NetworkRunner& runner) {
    if (auto* ledger = runner.gameObject()->GetComponent<RoundItemLedger>()) return *ledger;
    return *runner.gameObject()->AddComponent<RoundItemLedger>();
}

// Compares the runner's address with that of the main game session, so any other runner is refused
// even while a mission runs; with no such session the result is false.
bool RoundItemLedger::Counts(const loom::net::NetworkRunner& runner) {
    loom::net::NetworkRunner* mission = nullptr;
    return Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, mission) &&
           mission == &runner;
}

void RoundItemLedger::Server_AddCollectedResource(const std::string& kind,
                                                  const Maps::ResourceDataSO* resource) {
    if (!Agents::PlayerManager::HasInstance()) return;
    // Every device asks the quest once per drop, with the count from before
    // the collection, and every player keeps the same part.
    std::vector<std::pair<const ItemDataSO*, int32_t>> kept;
    // Without a resource nothing is kept, but the collection still counts towards its kind below.
    if (resource)
        for (const auto& drop : resource->ItemDrops) {
            const ItemDataSO* item = drop.itemData.Get();
            if (!item) continue;
            // Asked once per drop, outside the player loop, so all players share the answer: if
            // the hook leaves 2 of a drop of 5, each is credited 2; with no hook set, each gets 5.
            const int32_t left =
                amountLeftAfterQuest ? amountLeftAfterQuest(item->ItemID(), drop.ItemCount) : drop.ItemCount;
            if (left > 0) kept.emplace_back(item, left);
        }
    std::string got;
    for (const auto& [item, amount] : kept) got += ", " + item->ItemID() + " " + std::to_string(amount);
    // The players whose characters are in the room now are the ones the
    // collection hands its drops to.
    for (Agents::Agent* agent : Agents::PlayerManager::Instance()->GetPlayers()) {
        // The player id comes from the network object's input authority, so a character without
        // that object cannot be credited.
        if (!agent || !agent->object()) continue;
        const int32_t player = agent->object()->inputAuthority().playerId();
        for (const auto& [item, amount] : kept) {
            // Fruit are usable in the round; the rest only counts for its end.
            if (item->ItemType() == EItemType::Fruit) _ledger.AddCollected(player, item->ItemID(), amount);
            // Keyed by item id, so two drops of the same item add up; the sum is made in 64 bits
            // and stops at INT32_MAX.
            auto& total = _collectedItems[player][item->ItemID()];
            total = static_cast<int32_t>(std::min<int64_t>(int64_t{total} + amount, INT32_MAX));
        }
        // One per collection, whatever it dropped: a resource yielding 3 of one item and 2 of
        // another raises its kind by 1.
        auto& count = _collectedKinds[player][kind];
        if (count < INT32_MAX) ++count;
        loom::Log::Info("RoundItemLedger: player " + std::to_string(player) + " collected a " + kind + got);
    }
}

// Looks up with find, so asking about a player who collected nothing adds no entry; the result is
// a copy that later collections do not change.
std::map<std::string, int32_t> RoundItemLedger::CollectedItems(int32_t player) const {
    auto it = _collectedItems.find(player);
    return it == _collectedItems.end() ? std::map<std::string, int32_t>{} : it->second;
}

std::map<std::string, int32_t> RoundItemLedger::CollectedKinds(int32_t player) const {
    auto it = _collectedKinds.find(player);
    return it == _collectedKinds.end() ? std::map<std::string, int32_t>{} : it->second;
}

void RoundItemLedger::Clear() {
    // The use ledger must be cleared along with the totals, or its hand-over marks would turn away
    // the same players in the next round.
    _ledger.Clear();
    _collectedKinds.clear();
    _collectedItems.clear();
}

void CreditCollectedResource(loom::net::NetworkRunner& runner, const std::string& kind,
                             const Maps::ResourceDataSO* resource) {
    // Returns before Of is reached, so clients and runners outside the mission never get a ledger.
    if (!runner.isServer() || !RoundItemLedger::Counts(runner)) return;
    RoundItemLedger::Of(runner).Server_AddCollectedResource(kind, resource);
}

std::optional<std::map<std::string, int32_t>> ServerCollectedResources(loom::net::NetworkRunner& runner,
                                                                       loom::net::PlayerRef player) {
    // Only where collections are credited does the ledger know them all.
    if (!runner.isServer() || !RoundItemLedger::Counts(runner)) return std::nullopt;
    auto* ledger = runner.gameObject()->GetComponent<RoundItemLedger>();
    // A missing ledger here means that nothing has been recorded yet, hence an empty map and not
    // nullopt.
    return ledger ? ledger->CollectedKinds(player.playerId()) : std::map<std::string, int32_t>{};
}

std::optional<std::map<std::string, int32_t>> ServerCollectedItems(loom::net::NetworkRunner& runner,
                                                                   loom::net::PlayerRef player) {
    if (!runner.isServer() || !RoundItemLedger::Counts(runner)) return std::nullopt;
    auto* ledger = runner.gameObject()->GetComponent<RoundItemLedger>();
    return ledger ? ledger->CollectedItems(player.playerId()) : std::map<std::string, int32_t>{};
}

// No value says that the inventory is not loaded yet, an empty map that it holds nothing usable.
// The two must stay apart, because the ledger accepts one hand-over per player and round, and an
// empty one sent too early would use it up.
std::optional<std::map<std::string, int32_t>> LocalUsableItems() {
    std::map<std::string, int32_t> items;
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory || !inventory->ResourceInventoriesLoaded()) return std::nullopt;
    auto add = [&items](const ItemStack* stack) {
        if (!stack || !stack->ItemData() || stack->Amount() < 1) return;
        // The same item can lie in several slots; stacks of 3 and 4 become one entry of 7.
        auto& count = items[stack->ItemData()->ItemID()];
        count =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) + stack->Amount(), INT32_MAX));
    };
    for (const auto& [id, stack] : inventory->FruitResourceItems()) add(stack.get());
    if (const InventoryList* toolbar = inventory->GetInventoryList("Toolbar"))
        for (const auto& stack : toolbar->Items()) add(stack.get());
    return items;
}

// Keeps stacks whose amount is 0, unlike LocalUsableItems, so a fruit that was used up is still
// listed.
std::vector<Networking::RoomPlayer::FruitStack> LocalFruitStacks() {
    std::vector<Networking::RoomPlayer::FruitStack> stacks;
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory) return stacks;
    for (const auto& [id, stack] : inventory->FruitResourceItems()) {
        if (!stack || !stack->ItemData()) continue;
        // ItemStack::SetAmount stores its value unclamped, so a negative amount is possible here
        // and is reported as 0.
        const auto amount = static_cast<int32_t>(std::clamp<int64_t>(stack->Amount(), 0, INT32_MAX));
        stacks.push_back({stack->ItemData()->ItemID(), amount});
    }
    return stacks;
}

// The hooks capture nothing and find the ledger or the inventory at each call, so they hold no
// pointer that could outlive a runner or an inventory.
void InstallRoundItemLedger() {
    PlayerEffectController::localUsableItems = [] { return LocalUsableItems(); };
    // The ledger is there from the round's first character on, so the fruit
    // collected before a late hand-over is counted too.
    // A dedicated server counts a verified player's items from its account's
    // inventory, from the round's first character on.
    PlayerEffectController::openItemCount = [](loom::net::NetworkRunner& runner,
                                               loom::net::PlayerRef player) {
        if (!RoundItemLedger::Counts(runner)) return;
        RoundItemLedger& ledger = RoundItemLedger::Of(runner);
        // A player without a verified account gets no count here and is left to the hand-over hook
        // below. Opening the count again in the same round adds nothing, as the ledger keeps the
        // first hand-over.
        if (const Networking::VerifiedAccount* account = Networking::AccountVerifier::Of(runner, player))
            ledger.Ledger().HandOver(player.playerId(), Networking::UsableItemsOf(*account));
    };
    // The round's end: this peer's fruit stacks, one per item id.
    Networking::RoomPlayer::localFruitStacks = [] { return LocalFruitStacks(); };
    PlayerEffectController::receiveItemHandOver = [](loom::net::NetworkRunner& runner,
                                                     loom::net::PlayerRef player,
                                                     const PlayerEffectController::UsableItems& items) {
        if (!RoundItemLedger::Counts(runner)) return;
        // What a verified player's client says it holds changes nothing.
        if (Networking::AccountVerifier::Of(runner, player)) {
            Logger::LogWarning("RoundItemLedger: player " + std::to_string(player.playerId()) +
                               " handed over the items its client counts; it holds its account's");
            return;
        }
        RoundItemLedger::Of(runner).Ledger().HandOver(player.playerId(), items);
    };
    PlayerEffectController::decideItemUse = [](loom::net::NetworkRunner& runner, loom::net::PlayerRef player,
                                               const std::string& itemID, EItemUsageType type) {
        // Only a use spends an item; outside a mission nothing is counted.
        if (type != EItemUsageType::Use || !RoundItemLedger::Counts(runner))
            return PlayerEffectController::ItemUseDecision{};
        ItemUseLedger& ledger = RoundItemLedger::Of(runner).Ledger();
        // Has to run before Count, so that the answer carries what remains: with 3 held the use is
        // applied and 2 are reported, with none held it is refused and 0 reported.
        const bool applied = ledger.TryUse(player.playerId(), itemID);
        return PlayerEffectController::ItemUseDecision{applied, ledger.Count(player.playerId(), itemID)};
    };
    // The round's end reports the fruit this authority counted.
    Networking::RoomPlayer::serverFruitCount =
        [](loom::net::NetworkRunner& runner,
           loom::net::PlayerRef player) -> std::optional<std::map<std::string, int32_t>> {
        if (!RoundItemLedger::Counts(runner)) return std::nullopt;
        std::map<std::string, int32_t> fruit;
        const DataManager* data = DataManager::Instance();
        if (auto* ledger = runner.gameObject()->GetComponent<RoundItemLedger>()) {
            for (const auto& [id, count] : ledger->Ledger().Report(player.playerId())) {
                // The ledger also holds handed-over items of other types, such as toolbar stacks,
                // so the definition decides what is fruit. An id without a definition is left out,
                // while fruit used down to 0 stays in the report.
                const ItemDataSO* item = data ? data->FindItemByID(id, ItemReferenceType::ANY) : nullptr;
                if (item && item->ItemType() == EItemType::Fruit) fruit[id] = count;
            }
        }
        return fruit;
    };
    Agents::RoomResetExtension = [](loom::net::NetworkRunner& runner) {
        // Empties the component but leaves it in place, so the next round on this runner counts in
        // the same ledger.
        if (auto* ledger = runner.gameObject()->GetComponent<RoundItemLedger>()) ledger->Clear();
    };
}

}  // namespace Quillmoor::Inventory
