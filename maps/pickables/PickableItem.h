#pragma once
// Things a player picks up, carries (slowed by their weight), stacks with
// like items and drops. The state authority decides every change and tells
// every peer one frame later; it acts on a request only for the player who
// sent it, only within that player's reach, and a drop only for the carrier.

#include <cstdint>
#include <string>
#include <vector>

#include "agents/player/Interaction.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/AssetRef.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace loom::physics {
class Collider2D;
}
namespace Quillmoor::Agents {
class Agent;
class InteractUI;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Maps {

// Who may act on an interactable: the named player's agent, within its reach.
struct InteractionReach {
    // Added to the player's interaction range: what the state authority sees
    // lags what the player saw when they pressed.
    static constexpr float Tolerance = 0.5f;
    static constexpr float DefaultRange = 0.8f;
    // The agent of `player` on this peer, or null.
    static Agents::Agent* AgentOf(loom::net::PlayerRef player);
    // Whether `agent` stands within its interaction range (plus the tolerance) of `position`.
    static bool IsWithinReach(const Agents::Agent& agent, loom::Vector3 position);
};

class PickableItem final : public loom::net::NetworkBehaviour, public Agents::IPickableItem {
public:
    LOOM_COMPONENT(PickableItem)
    // The most items one stack may hold when the item names no maximum.
    static constexpr int32_t MaxStackAmount = 999;

    loom::AssetRef<ItemDataSO> _itemData;
    // Tests and tools may give the item directly.
    const ItemDataSO* ItemData = nullptr;
    bool _isStackable = false;
    Agents::InteractUI* _pressToInteractUI = nullptr;
    loom::physics::Collider2D* _collider = nullptr;
    loom::GameObject* _localDisplay = nullptr;
    loom::GameObject* _interpolatedDisplay = nullptr;

    PickableItem();

    const std::string& ItemID() const override;
    int32_t CurrentStackAmount() const override { return _network_currentStackAmount.Get(); }
    bool IsStackable() const override { return _isStackable; }
    bool IsBeingCarried() const { return _network_isBeingCarried.Get(); }
    loom::net::PlayerRef CarryingPlayer() const { return _network_carryingPlayer.Get(); }
    // max(minimum, base × stack^(n − 1)) of the item's factors and its stack.
    float CompoundMovementSlowFactor() const;

    void Server_PickupItem(loom::net::PlayerRef client, bool respondToClient);
    void Server_DropItem(loom::net::PlayerRef client, bool respondToClient);
    void Server_ResponseStackItem(int32_t amountToStack) override;

    // IInteractable
    loom::Transform* Local_GetTransform() override;
    bool Network_IsInteractable() override;
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_HideInteractableUI() override;
    void Local_OnInteract(loom::net::PlayerRef client) override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef client) override;
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef client) override;

    // The carrier's display.
    void SetParent(loom::Transform* parent);
    void SetParentAndPositionToTransform(loom::Transform* parent);
    void Client_SetPickupDisplay(loom::Vector2 lookDirection);
    void Client_SetDropDisplay();

    static void Reflect(loom::Fields<PickableItem>& f);

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Respond(loom::net::PlayerRef client, bool isPickup, bool isStack);
    void OnResponse(loom::net::PlayerRef player, bool isPickup, bool isStack);
    void OnRequestStack(const loom::net::RpcInfo& info, loom::net::PlayerRef client);
    int32_t StackLimit() const;

    loom::net::Networked<loom::net::NetworkString<32>> _network_instanceID{this, "_network_instanceID"};
    loom::net::Networked<bool> _network_isBeingCarried{this, "_network_isBeingCarried"};
    loom::net::Networked<loom::net::PlayerRef> _network_carryingPlayer{this, "_network_carryingPlayer",
                                                                       loom::net::PlayerRef::None()};
    loom::net::Networked<int32_t> _network_currentStackAmount{this, "_network_currentStackAmount", 1};

public:
    loom::net::Rpc<loom::net::PlayerRef, bool, bool> RPC_ResponseToClientOnInteract{
        this, "RPC_ResponseToClientOnInteract", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&, loom::net::PlayerRef player, bool isPickup, bool isStack) {
            OnResponse(player, isPickup, isStack);
        }};
    loom::net::Rpc<loom::net::PlayerRef> RPC_ServerOnRequestStackItem{
        this, "RPC_ServerOnRequestStackItem", loom::net::RpcSources::All,
        loom::net::RpcTargets::StateAuthority,
        [this](const loom::net::RpcInfo& info, loom::net::PlayerRef client) {
            OnRequestStack(info, client);
        }};

private:
    std::vector<SubscriptionToken> _tokenList;
};

}  // namespace Quillmoor::Maps
