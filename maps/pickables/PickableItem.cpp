/*
 * Runs an item that players pick up, carry, drop and stack. The state authority decides: it checks
 * the player's agent and the item's state, updates the networked fields and the player's pickup
 * controller, and answers a frame later. The answer's handler switches the collider and tells the
 * controller on the receiving peer. Stacking begins when a player comes into range with a
 * stackable item: the lying item's amount goes to the held one, and the lying item is despawned.
 * The carried flag and the carrying player change together.
 */
#include "maps/pickables/PickableItem.h"

#include <algorithm>
#include <cmath>

#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerManager.h"
#include "core/data/ItemDefinitions.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Maps {

using loom::net::PlayerRef;

// Null covers a missing player manager, an empty player reference and a player it doesn't know, so
// callers need one test.
Agents::Agent* InteractionReach::AgentOf(PlayerRef player) {
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    Agents::Agent* agent = nullptr;
    if (!players || player.IsNone() || !players->TryGetPlayer(player, agent)) return nullptr;
    return agent;
}

// Measures in the plane only, from the agent's position shifted by its controller's offset; height
// is ignored. Squares are compared to spare the root, and the rim counts as inside: with a range
// of 2 and a tolerance of 0.5, an item 1.5 across and 2 up gives 6.25 against 6.25 and is in
// reach.
bool InteractionReach::IsWithinReach(const Agents::Agent& agent, loom::Vector3 position) {
    float range = DefaultRange;
    loom::Vector2 offset;
    if (auto* controller = agent.gameObject()->GetComponent<Agents::PlayerInteractController>()) {
        range = controller->_interactRange;
        offset = controller->_interactRadiusOffset;
    }
    const loom::Vector3 at = agent.transform()->position();
    const float dx = position.x - (at.x + offset.x), dy = position.y - (at.y + offset.y);
    const float reach = range + Tolerance;
    return dx * dx + dy * dy <= reach * reach;
}

namespace {
// Accepts null so that it can wrap AgentOf directly. A non-null controller also proves the agent
// non-null, which callers rely on when they dereference it.
Agents::PlayerPickupController* PickupControllerOf(Agents::Agent* agent) {
    return agent ? agent->gameObject()->GetComponent<Agents::PlayerPickupController>() : nullptr;
}
}  // namespace

PickableItem::PickableItem() {
    _network_currentStackAmount.OnChanged([](int32_t, int32_t now) {
        loom::Log::Info(loom::Format("PickableItem.UpdateSprite(): currentStackAmount: {0}", now));
    });
}

void PickableItem::Reflect(loom::Fields<PickableItem>& f) {
    f.Add("_itemData", &PickableItem::_itemData).Add("_isStackable", &PickableItem::_isStackable);
}

// ItemData set by code wins over the asset named in the template, as in the two methods below. The
// static empty string gives the returned reference something lasting to refer to when there is
// neither.
const std::string& PickableItem::ItemID() const {
    static const std::string none;
    const ItemDataSO* data = ItemData ? ItemData : _itemData.Get();
    return data ? data->itemId : none;
}

// Without item data the factor is 1, which leaves the carrier's speed alone.
float PickableItem::CompoundMovementSlowFactor() const {
    const ItemDataSO* data = ItemData ? ItemData : _itemData.Get();
    return data ? data->CalculatePickableItemMovementSlowFactor(CurrentStackAmount()) : 1.0f;
}

// A maximum of zero or less in the data means none was given, and MaxStackAmount applies.
int32_t PickableItem::StackLimit() const {
    const ItemDataSO* data = ItemData ? ItemData : _itemData.Get();
    return data && data->StackAmountMax() > 0 ? data->StackAmountMax() : MaxStackAmount;
}

void PickableItem::Spawned() {
    // A template names no collider: the item's own is the one that turns
    // into a trigger while carried.
    if (!_collider) _collider = gameObject()->GetComponent<loom::physics::Collider2D>();
    if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
    // Only the authority writes the networked fields; a fresh item lies free as a stack of one.
    if (HasStateAuthority()) {
        _network_isBeingCarried = false;
        _network_carryingPlayer = PlayerRef::None();
        _network_currentStackAmount = 1;
    }
}

void PickableItem::Despawned(loom::net::NetworkRunner&, bool) {
    _tokenList.clear();
}

// ---- the state authority's decisions ----

void PickableItem::Server_PickupItem(PlayerRef client, bool respondToClient) {
    // When two players reach for the item, the first call marks it carried and the second ends
    // here.
    if (!HasStateAuthority() || IsBeingCarried()) return;
    // A player without an agent, or out of reach, leaves the item lying.
    Agents::Agent* agent = InteractionReach::AgentOf(client);
    Agents::PlayerPickupController* controller = PickupControllerOf(agent);
    if (!controller || controller->Network_IsHoldingPickableItem()) return;
    if (!InteractionReach::IsWithinReach(*agent, transform()->position())) return;
    // The item's state is set before the controller is told, so the controller already sees it
    // carried by this player.
    _network_isBeingCarried = true;
    _network_carryingPlayer = client;
    controller->Server_OnPickupItem(this);
    if (respondToClient) Respond(client, true, false);
}

void PickableItem::Server_DropItem(PlayerRef client, bool respondToClient) {
    // Only the carrier can drop the item; a drop asked for by anyone else changes nothing.
    if (!HasStateAuthority() || !IsBeingCarried() || CarryingPlayer() != client) return;
    Agents::PlayerPickupController* controller = PickupControllerOf(InteractionReach::AgentOf(client));
    if (!controller) return;
    // The reverse of the pickup order: the controller hears of the drop while the item still names
    // its carrier.
    controller->Server_OnDropItem(this);
    _network_isBeingCarried = false;
    _network_carryingPlayer = PlayerRef::None();
    if (respondToClient) Respond(client, false, false);
}

// Called on the held item, not the one being absorbed, so the answer goes to its carrier. The
// amount is taken whole or not at all: with a limit of 10 and 8 held, 3 more are refused and 8
// remain.
void PickableItem::Server_ResponseStackItem(int32_t amountToStack) {
    if (!HasStateAuthority() || !IsStackable()) return;
    // Summed in 64 bits, because two large 32-bit amounts could overflow before the limit is
    // compared.
    const int64_t total = static_cast<int64_t>(CurrentStackAmount()) + amountToStack;
    if (amountToStack < 1 || total > StackLimit()) {
        loom::Log::Warning(loom::Format("PickableItem: a stack of {0} more refused at {1}", amountToStack,
                                        CurrentStackAmount()));
        return;
    }
    _network_currentStackAmount = static_cast<int32_t>(total);
    Respond(CarryingPlayer(), true, true);
}

// Runs on the lying item. The sender has to be the player it names, so no client can ask on behalf
// of another.
void PickableItem::OnRequestStack(const loom::net::RpcInfo& info, PlayerRef client) {
    if (!HasStateAuthority() || !IsStackable() || IsBeingCarried() || info.source != client) return;
    Agents::Agent* agent = InteractionReach::AgentOf(client);
    Agents::PlayerPickupController* controller = PickupControllerOf(agent);
    if (!controller || !InteractionReach::IsWithinReach(*agent, transform()->position())) return;
    // A stack beyond its limit would lose this item: it stays where it is.
    Agents::IPickableItem* held = controller->ServerPickableItem();
    if (!held || static_cast<int64_t>(held->CurrentStackAmount()) + CurrentStackAmount() > StackLimit())
        return;
    // The item is despawned only after the controller has accepted the stack; the other order
    // would lose its amount on a refusal.
    if (!controller->Server_OnStackPickableItem(this)) return;
    if (loom::net::NetworkRunner* r = runner()) r->Despawn(object());
}

// The values are passed as parameters rather than captured: a coroutine copies its parameters into
// its own frame, while captures would die with the temporary lambda at its first wait. The item
// can be despawned during that frame, hence the IsSpawned test before sending.
void PickableItem::Respond(PlayerRef client, bool isPickup, bool isStack) {
    StartCoroutine([](PickableItem* self, PlayerRef player, bool pickup, bool stack) -> loom::Routine {
        co_await loom::NextFrame();
        if (self->IsSpawned()) self->RPC_ResponseToClientOnInteract(player, pickup, stack);
    }(this, client, isPickup, isStack));
}

void PickableItem::OnResponse(PlayerRef player, bool isPickup, bool isStack) {
    // Comes before the controller lookup, so the collider also switches on a peer that has no
    // agent for this player. A stack answer arrives as a pickup too and leaves the collider a
    // trigger.
    if (_collider) _collider->SetIsTrigger(isPickup);
    Agents::PlayerPickupController* controller = PickupControllerOf(InteractionReach::AgentOf(player));
    if (!controller) return;
    if (isPickup) {
        if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
        controller->Client_OnPickupItem(this, isStack);
    } else {
        controller->Client_OnDropItem(this);
    }
}

// ---- interaction ----

loom::Transform* PickableItem::Local_GetTransform() {
    return IsSpawned() ? transform() : nullptr;
}

bool PickableItem::Network_IsInteractable() {
    if (!runner() || !object() || !IsSpawned()) return false;
    if (!IsBeingCarried()) return true;
    // The state authority judges the interacting player when it acts.
    if (HasStateAuthority()) return true;
    // On other peers a carried item responds only to its carrier, whose next interaction drops it.
    return CarryingPlayer() == runner()->localPlayer();
}

void PickableItem::Local_ShowInteractableUI(bool isInteractable) {
    if (!_pressToInteractUI) return;
    if (IsBeingCarried() || !isInteractable)
        _pressToInteractUI->HideInteractableUI();
    else
        _pressToInteractUI->ShowInteractableUI();
}

void PickableItem::Local_HideInteractableUI() {
    if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
}

void PickableItem::Local_OnEnterInteractRange(PlayerRef client) {
    // Sent on entering range, without a key press. Whether the player holds anything to stack onto
    // is left to OnRequestStack.
    if (IsStackable()) RPC_ServerOnRequestStackItem(client);
}

void PickableItem::Network_OnInteract(loom::net::NetworkRunner*, PlayerRef client) {
    if (!HasStateAuthority()) return;
    // One interaction takes exactly one branch. Testing again after a pickup would find the item
    // carried and drop it at once.
    if (IsBeingCarried())
        Server_DropItem(client, true);
    else
        Server_PickupItem(client, true);
}

void PickableItem::Local_OnInteract(PlayerRef client) {
    // The state authority acted on the simulated interaction already; acting
    // again would undo a host's own pickup in the same tick.
    if (HasStateAuthority()) return;
    (void)client;
}

// ---- display ----

void PickableItem::SetParent(loom::Transform* parent) {
    transform()->SetParent(parent);
}

void PickableItem::SetParentAndPositionToTransform(loom::Transform* parent) {
    transform()->SetParent(parent);
    // Set after the parent, since a local position is measured from whatever parent the transform
    // has by then.
    transform()->SetLocalPosition({0, 0, 0});
}

// Swaps the interpolated display for the local one and hangs that beside the item, under the
// item's parent. The item must therefore be attached to its carrier first, or the display lands
// under the old parent.
void PickableItem::Client_SetPickupDisplay(loom::Vector2) {
    if (_interpolatedDisplay) _interpolatedDisplay->SetActive(false);
    if (_localDisplay) {
        _localDisplay->transform()->SetParent(transform()->parent());
        _localDisplay->transform()->SetLocalPosition({0, 0, 0});
        _localDisplay->SetActive(true);
    }
}

// Undoes the pickup display: the local one is hidden before it moves back under the item, so the
// jump isn't seen.
void PickableItem::Client_SetDropDisplay() {
    if (_interpolatedDisplay) _interpolatedDisplay->SetActive(true);
    if (_localDisplay) {
        _localDisplay->SetActive(false);
        _localDisplay->transform()->SetParent(transform());
        _localDisplay->transform()->SetLocalPosition({0, 0, 0});
    }
}

}  // namespace Quillmoor::Maps
