/*
 * A chest passes through three stages: closed, opened and collected. An interaction reaches
 * Server_Open on the state authority, directly or by request, which writes the drawn index and the
 * opened flag. Changes to those two values run OpenTreasureChest on each peer, which fills the
 * local loot list and starts the animation. Once the opening is over, the next interaction asks to
 * collect, and the authority's acceptance leads to CollectLoot. Opened state, index and collectors
 * are networked, while readiness and the filled list belong to one peer.
 */
#include "maps/pickables/TreasureChest.h"

#include "agents/player/InteractPrompts.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "maps/pickables/PickableItem.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

using loom::net::PlayerRef;

// Either value may be the later one to reach a peer, so both callbacks try to open. The index
// alone does nothing until the opened flag is set, and _local_isFilled stops a second run.
TreasureChest::TreasureChest() {
    _network_isOpened.OnChanged([this](bool, bool now) {
        if (now) OpenTreasureChest();
    });
    _network_randomLootIndex.OnChanged([this](int32_t, int32_t) {
        if (IsOpened()) OpenTreasureChest();
    });
}

void TreasureChest::Reflect(loom::Fields<TreasureChest>& f) {
    f.Add("_isLootItemsFixed", &TreasureChest::_isLootItemsFixed)
        .Add("_lootPool", &TreasureChest::_lootPool)
        .Add("_itemId", &TreasureChest::_itemId);
}

void TreasureChest::Spawned() {
    if (HasStateAuthority()) _network_isOpened = false;
    _local_isReadyToCollect = false;
    // A peer that joins after the opening shows it as well.
    if (IsOpened()) OpenTreasureChest();
}

// LootPool wins whenever it has entries. Null references keep their place in the result, because
// the networked index counts positions in this list.
std::vector<const LootDataSO*> TreasureChest::Pool() const {
    if (!LootPool.empty()) return LootPool;
    std::vector<const LootDataSO*> pool;
    for (const auto& loot : _lootPool) pool.push_back(loot.Get());
    return pool;
}

bool TreasureChest::OwnsCat() const {
    if (LocalPlayerOwnsCat) return LocalPlayerOwnsCat();
    const UserRuntimeData* user = UserRuntimeData::Instance;
    return user && user->playerProfile.HasCatNFT();
}

// ---- the state authority ----

void TreasureChest::Server_Open(PlayerRef player) {
    if (!HasStateAuthority() || IsOpened()) return;
    Agents::Agent* agent = InteractionReach::AgentOf(player);
    if (!agent || !InteractionReach::IsWithinReach(*agent, transform()->position())) return;
    if (!_isLootItemsFixed) {
        // Drawn once, here, with the engine's random source; every peer
        // shows what the state authority drew.
        const std::vector<const LootDataSO*> pool = Pool();
        // A weighted draw: with chances 1 and 3 the total is 4, and r = 2 passes over the first
        // entry (running 1) and stops at the second (running 4), index 1. A null entry adds
        // nothing and cannot be picked.
        float total = 0;
        for (const LootDataSO* loot : pool) total += loot ? loot->LootChance() : 0.0f;
        const float r = loom::Random::Range(0.0f, total);
        float running = 0;
        for (size_t i = 0; i < pool.size(); ++i) {
            running += pool[i] ? pool[i]->LootChance() : 0.0f;
            if (pool[i] && r <= running) {
                _network_randomLootIndex = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // Set after the index, so that the drawn loot is already in place when the flag says opened.
    // From here on the check at the top refuses another draw.
    _network_isOpened = true;
}

void TreasureChest::OnOpenRequest(const loom::net::RpcInfo& info, PlayerRef player) {
    // A peer may ask only for itself; a request naming another player is dropped.
    if (info.source != player) return;
    Server_Open(player);
}

void TreasureChest::OnCollectRequest(const loom::net::RpcInfo& info, PlayerRef player) {
    if (!HasStateAuthority() || !IsOpened() || info.source != player || player.IsNone()) return;
    Agents::Agent* agent = InteractionReach::AgentOf(player);
    if (!agent || !InteractionReach::IsWithinReach(*agent, transform()->position())) return;
    // The id is recorded before the acceptance goes out, so a repeated request ends here. A
    // refused Add ends it too, and the player gets no loot.
    if (_network_collectors.Contains(player.playerId()) || !_network_collectors.Add(player.playerId()))
        return;
    RPC_CollectAccepted.InvokeOn(player, player);
}

void TreasureChest::OnCollectAccepted(PlayerRef player) {
    loom::net::NetworkRunner* r = runner();
    // CollectLoot clears the ready flag, so a second acceptance would publish nothing.
    if (!r || r->localPlayer() != player || !_local_isReadyToCollect) return;
    CollectLoot();
}

// ---- every peer ----

void TreasureChest::OpenTreasureChest() {
    if (_local_isFilled) return;
    const std::vector<const LootDataSO*> pool = Pool();
    if (_isLootItemsFixed) {
        if (_animator) _animator->SetTrigger("open");
        const bool ownsCat = OwnsCat();
        // The cat check is answered on each device, so loot that requires it is listed only for
        // owners. The icon is the first sprite found among the listed loot.
        for (const LootDataSO* loot : pool) {
            if (!loot || (loot->RequireNft() && !ownsCat)) continue;
            if (!_shownLootIcon) _shownLootIcon = loot->LootSprite();
            _lootDataList.push_back(loot);
        }
        _local_isFilled = true;
        FinishOpeningWithoutAnimation();
        return;
    }
    const int32_t index = _network_randomLootIndex.Get();
    // The drawn loot arrives with the opening; wait for it when it lags.
    if (index < 0 || index >= static_cast<int32_t>(pool.size())) {
        // No index can fit an empty pool, so later callbacks need not try again.
        if (pool.empty()) _local_isFilled = true;
        return;
    }
    if (_animator) _animator->SetTrigger("open");
    _lootDataList.push_back(pool[static_cast<size_t>(index)]);
    _shownLootIcon =
        pool[static_cast<size_t>(index)] ? pool[static_cast<size_t>(index)]->LootSprite() : nullptr;
    _local_isFilled = true;
    FinishOpeningWithoutAnimation();
}

void TreasureChest::FinishOpeningWithoutAnimation() {
    // Without an animator no animation event will ever say the opening is
    // over, and the loot could never be collected.
    if (!_animator) ReadyToCollect();
}

void TreasureChest::CollectLoot() {
    // Cleared before publishing: the opened chest stops being interactable on this peer, while
    // other peers keep their own flag.
    _local_isReadyToCollect = false;
    _shownLootIcon = nullptr;
    CollectedTreasureChestItemEvent event;
    event.chestID = gameObject()->name();
    event.lootDataList = _lootDataList;
    event.playerID = runner() ? runner()->localPlayer().playerId() : 0;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}

// ---- interaction ----

loom::Transform* TreasureChest::Local_GetTransform() {
    return IsSpawned() ? transform() : nullptr;
}

bool TreasureChest::Network_IsInteractable() {
    // An opened chest refuses interaction while its opening plays and again after this peer has
    // collected.
    return IsOpened() ? _local_isReadyToCollect : true;
}

void TreasureChest::Local_ShowInteractableUI(bool isInteractable) {
    if (!_pressToInteractUI) return;
    if (isInteractable)
        _pressToInteractUI->ShowInteractableUI();
    else
        _pressToInteractUI->HideInteractableUI();
}

void TreasureChest::Local_HideInteractableUI() {
    if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
}

void TreasureChest::Local_OnInteract(PlayerRef client) {
    loom::net::NetworkRunner* r = runner();
    if (!r || client != r->localPlayer()) return;
    // Between the two cases, opened but not ready, a press does nothing.
    if (!IsOpened() && !_local_isReadyToCollect) {
        // A client asks; the state authority opened it in its simulated
        // interaction already.
        if (!HasStateAuthority()) RPC_OpenChest(client);
    } else if (IsOpened() && _local_isReadyToCollect) {
        // The hint goes away on the request, without waiting for the authority's answer.
        if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
        RPC_RequestCollect(client);
    }
}

void TreasureChest::Network_OnInteract(loom::net::NetworkRunner* r, PlayerRef client) {
    // Only the state authority writes the chest, and only for its own player
    // here: other players' openings arrive as requests.
    if (!r || !HasStateAuthority() || client != r->localPlayer()) return;
    if (!IsOpened() && !_local_isReadyToCollect) Server_Open(client);
}

}  // namespace Quillmoor::Maps
