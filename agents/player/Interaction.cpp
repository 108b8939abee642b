/*
 * Finds what the cat can use, tells interactables when they come into or leave reach, and carries
 * a button press to the chosen one. Local_UpdateFrame turns colliders into candidates; the tracker
 * then picks the nearest and compares this frame's list with the last one's, in that order,
 * because the second step reads what the first stored. A press uses the stored choice and does not
 * search again. The pickup controller supplies the held item through a networked flag and separate
 * server and client pointers.
 */
#include "agents/player/Interaction.h"

#include <algorithm>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgentInput.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ContactFilter2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace Quillmoor::Agents {

namespace {
bool Contains(const std::vector<IInteractable*>& list, IInteractable* i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}
// Gives an empty string when the interactable, its transform or its game object is missing, so
// logs and events can name anything.
std::string NameOf(IInteractable* interactable) {
    loom::Transform* t = interactable ? interactable->Local_GetTransform() : nullptr;
    return t && t->gameObject() ? t->gameObject()->name() : std::string();
}
}  // namespace

IInteractable* InteractableTracker::Local_FindNearestInteractable(std::vector<InteractCandidate> found,
                                                                  IInteractable* heldItem) {
    // Last frame's prompts go down before the list is rebuilt; Local_UpdateInteractableUI can put
    // the winner's back up in the same frame.
    for (IInteractable* i : _local_cachedCurrentInteractableList)
        if (Alive(i)) i->Local_HideInteractableUI();
    _local_cachedCurrentInteractableList.clear();
    // Plain scene objects share id 0, so they come first and, the sort being stable, keep the
    // order they were found in. Ids 7, 0, 3 become 0, 3, 7.
    std::stable_sort(found.begin(), found.end(), [](const InteractCandidate& a, const InteractCandidate& b) {
        return a.networkID < b.networkID;
    });
    IInteractable* nearest = nullptr;
    float best = 0.0f;
    for (const InteractCandidate& c : found) {
        if (!c.interactable || !c.interactable->Network_IsInteractable()) continue;
        // One interactable can be found through several colliders. It must be listed once, or it
        // would be counted as entering twice.
        if (Contains(_local_cachedCurrentInteractableList, c.interactable)) continue;
        _local_cachedCurrentInteractableList.push_back(c.interactable);
        // The strict comparison keeps the earlier of two equals: with ids 5 and 9 both at 0.36, id
        // 5 stays. The null test makes the starting value of best irrelevant.
        if (!nearest || c.squareDistance < best) {
            nearest = c.interactable;
            best = c.squareDistance;
        }
    }
    // The held item wins even when out of reach or not usable. It is not added to the current
    // list, so being held alone brings no enter call.
    if (heldItem) {
        if (!Contains(_local_cachedCurrentInteractableList, heldItem))
            Logger::LogError(
                "PlayerInteractController: Picked up item is not in current interactables list. Setting the "
                "picked "
                "item as the nearest interactable anyways");
        nearest = heldItem;
    }
    _local_nearestInteractable = nearest;
    return nearest;
}

// Works by elimination: whatever stayed is struck from the previous list, so what remains there
// has left. With previous A, B and current B, C, B is struck, C gets the enter calls and A the
// exit calls.
void InteractableTracker::Local_UpdateInteractableUI(const Peer& peer) {
    IInteractable* nearest = _local_nearestInteractable;
    // The search passes over unusable things, so this is mainly false for a held item that cannot
    // be used now.
    const bool nearestUsable = nearest && nearest->Network_IsInteractable();
    if (nearest && peer.canInteract && peer.hasInputAuthority)
        nearest->Local_ShowInteractableUI(nearestUsable);
    for (IInteractable* i : _local_cachedCurrentInteractableList) {
        if (!i->Local_GetTransform()) continue;
        if (peer.hasInputAuthority && !(i == nearest && nearestUsable)) i->Local_HideInteractableUI();
        auto stayed = std::find(_local_cachedPreviousInteractableList.begin(),
                                _local_cachedPreviousInteractableList.end(), i);
        if (stayed != _local_cachedPreviousInteractableList.end()) {
            // Erasing invalidates the iterator, which is not used again before the next look-up.
            _local_cachedPreviousInteractableList.erase(stayed);
            continue;
        }
        // The two authorities are tested separately because one peer can hold both, and then makes
        // both calls.
        if (peer.hasStateAuthority) i->Server_OnEnterInteractRange(peer.player);
        if (peer.hasInputAuthority) i->Local_OnEnterInteractRange(peer.player);
    }
    for (IInteractable* left : _local_cachedPreviousInteractableList) {
        // A usable held item outside the circle is still the nearest, so it keeps its prompt and
        // gets no exit call.
        if (!Alive(left) || (left == nearest && nearestUsable)) continue;
        if (peer.hasInputAuthority) {
            left->Local_HideInteractableUI();
            left->Local_OnExitInteractRange(peer.player);
        }
        if (peer.hasStateAuthority) left->Server_OnExitInteractRange(peer.player);
    }
    // Must come last: the loops above use up the old list, and this one becomes the baseline for
    // the next frame.
    _local_cachedPreviousInteractableList = _local_cachedCurrentInteractableList;
}

// Only forgets the pointers; no prompt is hidden and no exit is reported.
void InteractableTracker::Reset() {
    _local_nearestInteractable = nullptr;
    _local_cachedCurrentInteractableList.clear();
    _local_cachedPreviousInteractableList.clear();
}

// Pickup.

void PlayerPickupController::Spawned() {
    // The callback captures this controller, so Despawned has to remove it again under the same
    // source.
    if (_agentDirection)
        _agentDirection->Network_TryAddFreezeDirectionSource(EFreezeDirectionSource::IsHoldingPickableItem,
                                                             [this] { return GetIsHoldingPickableItem(); });
}

void PlayerPickupController::Despawned(loom::net::NetworkRunner&, bool) {
    if (_agentDirection)
        _agentDirection->Network_TryRemoveFreezeDirectionSource(
            EFreezeDirectionSource::IsHoldingPickableItem);
    _server_pickableItem = nullptr;
    _client_pickableItem = nullptr;
}

// A second pickup while holding is ignored, so the first item stays the held one until it is
// dropped.
void PlayerPickupController::Server_OnPickupItem(IPickableItem* item) {
    if (!HasStateAuthority() || Network_IsHoldingPickableItem()) return;
    _network_isHoldingPickableItem = true;
    _server_pickableItem = item;
}

// Releases the held item whichever item is passed.
void PlayerPickupController::Server_OnDropItem(IPickableItem* item) {
    (void)item;
    if (!HasStateAuthority() || !Network_IsHoldingPickableItem()) return;
    _network_isHoldingPickableItem = false;
    _server_pickableItem = nullptr;
}

// Adds the other item's amount to the held one when both are stackable and share an item id. False
// means nothing was stacked; the other item is not changed here.
bool PlayerPickupController::Server_OnStackPickableItem(IPickableItem* other) {
    if (!HasStateAuthority() || !Network_IsHoldingPickableItem() || !other || !_server_pickableItem)
        return false;
    if (!other->IsStackable() || !_server_pickableItem->IsStackable()) return false;
    if (other->ItemID() != _server_pickableItem->ItemID()) return false;
    _server_pickableItem->Server_ResponseStackItem(other->CurrentStackAmount());
    return true;
}

// A stack replaces the pointer but skips the display. The networked flag is not touched here; the
// server calls set it.
void PlayerPickupController::Client_OnPickupItem(IPickableItem* item, bool isStack) {
    _client_pickableItem = item;
    if (!isStack && item && _catDisplay) _catDisplay->Local_PickupItem(*item);
}

void PlayerPickupController::Client_OnDropItem(IPickableItem* item) {
    _client_pickableItem = nullptr;
    // The display takes a reference, so a null item only clears the pointer.
    if (item && _catDisplay) _catDisplay->Local_DropItem(*item);
}

// Interaction.

void PlayerInteractController::Spawned() {
    // With an empty previous list, everything in reach reports as entering after a spawn.
    _tracker.Reset();
    _tracker.isAlive = [](IInteractable* i) { return i->Local_GetTransform() != nullptr; };
}

void PlayerInteractController::Despawned(loom::net::NetworkRunner&, bool) {
    _tracker.Reset();
}

// A cat without a state machine counts as able to interact.
bool PlayerInteractController::CanInteract() const {
    return !_agentFSM || !_agentFSM->Network_IsInState(EAgentState::Dead, false);
}

void PlayerInteractController::Local_UpdateFrame() {
    if (!IsSpawned() || !runner()) return;
    loom::physics::PhysicsWorld* world = runner()->GetPhysicsScene2D();
    std::vector<InteractCandidate> found;
    const loom::Vector3 p = transform()->position();
    const loom::Vector2 centre{p.x + _interactRadiusOffset.x, p.y + _interactRadiusOffset.y};
    if (world) {
        loom::physics::ContactFilter2D filter = loom::physics::ContactFilter2D::NoFilter();
        filter.useLayerMask = true;
        filter.layerMask = _interactLayerMask;
        loom::physics::Collider2D* buffer[RESULT_BUFFER_LENGTH] = {};
        // The buffer has room for 20 colliders, so in a crowd some in reach may not be considered.
        const int count =
            world->OverlapCircle(centre, _interactRange, filter,
                                 std::span<loom::physics::Collider2D*>(buffer, RESULT_BUFFER_LENGTH));
        // The look-ups below only ever find a component of the collider's
        // own hierarchy.
        _interactableRoots.clear();
        if (count > 0)
            for (IInteractable* i : IInteractable::Live())
                if (auto* component = dynamic_cast<loom::Component*>(i); component && component->gameObject())
                    _interactableRoots.push_back(component->gameObject()->root());
        // Sorted for the binary search below. Several interactables under one root leave
        // duplicates, which do no harm.
        std::sort(_interactableRoots.begin(), _interactableRoots.end());
        for (int c = 0; c < count; ++c) {
            loom::GameObject* go = buffer[c] ? buffer[c]->gameObject() : nullptr;
            if (!go || !std::binary_search(_interactableRoots.begin(), _interactableRoots.end(), go->root()))
                continue;
            // The collider may sit on the interactable's own object, below it or above it; the
            // first match in that order is taken.
            IInteractable* interactable = go->GetComponent<IInteractable>();
            if (!interactable) interactable = go->GetComponentInParent<IInteractable>();
            if (!interactable) interactable = go->GetComponentInChildren<IInteractable>();
            loom::Transform* t = interactable ? interactable->Local_GetTransform() : nullptr;
            if (!t) continue;
            const loom::Vector3 q = t->position();
            // Measured from the cat's own position, not the offset centre of the circle. Squares
            // rank the same as lengths: 0.3 across and 0.4 up gives 0.25.
            const float dx = q.x - p.x, dy = q.y - p.y;
            auto* networkObject = go->GetComponentInParent<loom::net::NetworkObject>();
            found.push_back({interactable, dx * dx + dy * dy, networkObject ? networkObject->id() : 0u});
        }
    }
    IInteractable* held = nullptr;
    // The flag says that something is held, the client pointer says what. While the pointer is
    // still null, the ordinary search result stands.
    if (_pickupController && _pickupController->Network_IsHoldingPickableItem())
        held = _pickupController->ClientSidePickableItem();
    // Runs even with no candidates, so that things from the last frame get their exit calls.
    _tracker.Local_FindNearestInteractable(std::move(found), held);
    _tracker.Local_UpdateInteractableUI(
        {HasInputAuthority(), HasStateAuthority(), CanInteract(), inputAuthority()});
}

// Usability is asked again because it may have changed since the search. The player passed on is
// the one who controls this cat, whichever peer runs the call.
void PlayerInteractController::Network_Interact() {
    IInteractable* nearest = _tracker.Nearest();
    if (!CanInteract() || !nearest || !nearest->Network_IsInteractable()) return;
    Logger::Log(loom::Format("PlayerInteractController.Network_Interact: '{0}'!", NameOf(nearest)));
    nearest->Network_OnInteract(runner(), inputAuthority());
}

void PlayerInteractController::Local_Interact() {
    IInteractable* nearest = _tracker.Nearest();
    if (!CanInteract() || !nearest || !nearest->Network_IsInteractable()) return;
    // Without a hub only the event is lost; the interaction still goes ahead.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(Quillmoor::InteractEvent{NameOf(nearest)});
    Logger::Log(loom::Format("PlayerInteractController.Local_Interact: '{0}'!", NameOf(nearest)));
    nearest->Local_OnInteract(inputAuthority());
}

std::optional<loom::Vector2> PlayerInteractController::Local_GetNearestInteractablePosition() const {
    IInteractable* nearest = _tracker.Nearest();
    loom::Transform* t = nearest ? nearest->Local_GetTransform() : nullptr;
    if (!t) return std::nullopt;
    const loom::Vector3 q = t->position();
    return loom::Vector2{q.x, q.y};
}

// The networked part runs wherever this input is handled, the local part only in forward ticks for
// the player in control. Local_Interact checks usability again, so an object that the networked
// part made unusable gets no local call.
void Interact::HandleInput(PlayerAgentInput& input) {
    if (!_playerInteractController || !input.WasActivated(EInputButton::Interact)) return;
    _playerInteractController->Network_Interact();
    loom::net::NetworkRunner* runner = _playerInteractController->runner();
    if (runner && runner->isForward() && _playerInteractController->HasInputAuthority())
        _playerInteractController->Local_Interact();
}

// On-screen button.

void PlayerUIButtonController::Publish(EButton button, bool isActive) {
    // NONE matches neither event, so a change from or to it sends just one.
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    if (button == EButton::INTERACT) hub->Publish(ToggleInteractUIEvent{isActive});
    if (button == EButton::REVIVE) hub->Publish(ToggleReviveUIEvent{isActive});
}

void PlayerUIButtonController::Local_Update(bool hasBeingRevivedAgentNearby, bool hasNearestInteractable) {
    const EButton wanted = hasBeingRevivedAgentNearby ? EButton::REVIVE
                           : hasNearestInteractable   ? EButton::INTERACT
                                                      : EButton::NONE;
    // Events go out only on a change, the old button off before the new one on: from INTERACT to
    // REVIVE sends interact false, then revive true.
    if (wanted == _lastShowingButtonUI) return;
    Publish(_lastShowingButtonUI, false);
    Publish(wanted, true);
    _lastShowingButtonUI = wanted;
}

}  // namespace Quillmoor::Agents
