#pragma once
// A chest on the map: a player opens it, every peer plays the opening and
// shows the same loot, and every player (at most four) collects it once on
// their own peer. The state authority alone writes its state: it opens the
// chest for a player within reach, draws random loot once for every peer,
// and accepts each player's collection once before that player's peer hands
// the loot to the inventory through the hub.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "agents/player/Interaction.h"
#include "core/data/ItemDefinitions.h"
#include "maps/steps/PreSpawnPrefabs.h"
#include "platform/animation/Animator.h"
#include "platform/engine/AssetRef.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom::render {
class Sprite;
}
namespace Quillmoor::Agents {
class InteractUI;
}

namespace Quillmoor::Maps {

// The opening animation ends with the event "ReadyToCollect".
class TreasureChest final : public loom::net::NetworkBehaviour,
                            public IPreSpawnPrefab,
                            public Agents::IInteractable,
                            public loom::animation::AnimationEventReceiver {
public:
    LOOM_COMPONENT(TreasureChest)
    static constexpr int32_t MaxCollectors = 4;

    loom::animation::Animator* _animator = nullptr;
    bool _isLootItemsFixed = false;
    std::vector<loom::AssetRef<LootDataSO>> _lootPool;
    // Tests and tools may give the pool directly.
    std::vector<const LootDataSO*> LootPool;
    std::string _itemId;
    Agents::InteractUI* _pressToInteractUI = nullptr;
    // Whether this device's player owns a cat; the player profile's answer
    // when unset.
    std::function<bool()> LocalPlayerOwnsCat;

    TreasureChest();

    bool IsOpened() const { return _network_isOpened.Get(); }
    bool IsReadyToCollect() const { return _local_isReadyToCollect; }
    const std::vector<const LootDataSO*>& LootDataList() const { return _lootDataList; }
    const loom::render::Sprite* ShownLootIcon() const { return _shownLootIcon; }
    // The end of the opening animation.
    void ReadyToCollect() { _local_isReadyToCollect = true; }
    void OnAnimationEvent(const loom::animation::AnimationEvent& event) override {
        if (event.functionName == "ReadyToCollect") ReadyToCollect();
    }

    // IPreSpawnPrefab
    std::string PreSpawnPrefabId() const override { return _itemId; }
    void OnBeforePreSpawn(const MapValueDictionary&) override {}

    // IInteractable
    loom::Transform* Local_GetTransform() override;
    bool Network_IsInteractable() override;
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_HideInteractableUI() override;
    void Local_OnInteract(loom::net::PlayerRef client) override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef client) override;
    void OnInteract_Offline() {}

    static void Reflect(loom::Fields<TreasureChest>& f);

protected:
    void Spawned() override;

private:
    std::vector<const LootDataSO*> Pool() const;
    bool OwnsCat() const;
    void Server_Open(loom::net::PlayerRef player);
    void OnOpenRequest(const loom::net::RpcInfo& info, loom::net::PlayerRef player);
    void OnCollectRequest(const loom::net::RpcInfo& info, loom::net::PlayerRef player);
    void OnCollectAccepted(loom::net::PlayerRef player);
    void OpenTreasureChest();
    void FinishOpeningWithoutAnimation();
    void CollectLoot();

    loom::net::Networked<bool> _network_isOpened{this, "_network_isOpened"};
    // The random loot the state authority drew, −1 before; every peer shows it.
    loom::net::Networked<int32_t> _network_randomLootIndex{this, "_network_randomLootIndex", -1};
    // The players whose collection the state authority accepted.
    loom::net::NetworkLinkedList<int32_t, MaxCollectors> _network_collectors{this, "_network_collectors"};

public:
    loom::net::Rpc<loom::net::PlayerRef> RPC_OpenChest{
        this, "RPC_OpenChest", loom::net::RpcSources::All, loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, loom::net::PlayerRef player) { OnOpenRequest(info, player); }};
    loom::net::Rpc<loom::net::PlayerRef> RPC_RequestCollect{
        this, "RPC_RequestCollect", loom::net::RpcSources::All, loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, loom::net::PlayerRef player) {
            OnCollectRequest(info, player);
        }};
    loom::net::Rpc<loom::net::PlayerRef> RPC_CollectAccepted{
        this, "RPC_CollectAccepted", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&, loom::net::PlayerRef player) { OnCollectAccepted(player); }};

private:
    std::vector<const LootDataSO*> _lootDataList;
    const loom::render::Sprite* _shownLootIcon = nullptr;
    bool _local_isReadyToCollect = false;
    bool _local_isFilled = false;
};

}  // namespace Quillmoor::Maps
