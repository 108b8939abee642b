#pragma once
// Using things in the world: everything the cat can use is an
// `IInteractable`. Each rendered frame the interact controller finds the
// nearest usable one in a circle around the cat, shows its prompt to the
// local player and reports what came into and left the range; the interact
// behaviour turns the button into the interaction; the pickup controller
// keeps the networked fact that the cat holds an item, which then always
// wins as the nearest; the button controller picks the phone's on-screen
// button.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agents/player/Humanoid.h"
#include "platform/engine/Vector2.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/PlayerRef.h"
#include "platform/physics/LayerMask.h"

namespace loom {
class Transform;
class GameObject;
}  // namespace loom
namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Agents {

class AgentFSM;
class AgentDirection;

class IInteractable {
public:
    virtual ~IInteractable() { std::erase(LiveList(), this); }
    // Every interactable that exists, in the order they were made. The
    // search in reach asks only the hierarchies holding one of these for
    // their components: most colliders in reach (walls, enemies, shots)
    // belong to none, and the look-ups walk whole hierarchies.
    static const std::vector<IInteractable*>& Live() { return LiveList(); }
    virtual loom::Transform* Local_GetTransform() = 0;
    virtual bool Network_IsInteractable() = 0;
    virtual void Local_ShowInteractableUI(bool isInteractable) = 0;
    virtual void Local_HideInteractableUI() = 0;
    virtual void Local_OnInteract(loom::net::PlayerRef player) = 0;
    virtual void Local_OnEnterInteractRange(loom::net::PlayerRef player) = 0;
    virtual void Local_OnExitInteractRange(loom::net::PlayerRef player) = 0;
    virtual void Server_OnEnterInteractRange(loom::net::PlayerRef player) = 0;
    virtual void Server_OnExitInteractRange(loom::net::PlayerRef player) = 0;
    virtual void Network_OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef player) = 0;

protected:
    IInteractable() { LiveList().push_back(this); }
    IInteractable(const IInteractable&) : IInteractable() {}
    IInteractable& operator=(const IInteractable&) { return *this; }

private:
    static std::vector<IInteractable*>& LiveList() {
        // Never destroyed: an interactable may outlive the statics at exit.
        static auto* live = new std::vector<IInteractable*>();
        return *live;
    }
};

// A thing the cat can carry, as the pickup controller needs it.
class IPickableItem : public IInteractable {
public:
    virtual bool IsStackable() const = 0;
    virtual const std::string& ItemID() const = 0;
    virtual int32_t CurrentStackAmount() const = 0;
    virtual void Server_ResponseStackItem(int32_t amount) = 0;
};

// The cat's paws: shows an item held or dropped.
class IHeldItemDisplay {
public:
    virtual ~IHeldItemDisplay() = default;
    virtual void Local_PickupItem(IPickableItem& item) = 0;
    virtual void Local_DropItem(IPickableItem& item) = 0;
};

// One interactable the search found, in the order it is considered.
struct InteractCandidate {
    IInteractable* interactable = nullptr;
    float squareDistance = 0.0f;
    // The network id of its object, 0 for a plain scene object.
    uint32_t networkID = 0;
};

// The search and the range bookkeeping, without the engine. The caller
// says what this peer is; `isAlive` tells whether an interactable of an
// earlier frame still exists.
class InteractableTracker {
public:
    struct Peer {
        bool hasInputAuthority = false;
        bool hasStateAuthority = false;
        bool canInteract = true;  // not dead
        loom::net::PlayerRef player;
    };
    std::function<bool(IInteractable*)> isAlive;

    // Picks the nearest usable candidate: candidates are first ordered by
    // network id, so peers whose physics report ties in their own order
    // agree; the first of equal distances wins. A held item overrides.
    IInteractable* Local_FindNearestInteractable(std::vector<InteractCandidate> found,
                                                 IInteractable* heldItem);
    // Prompts and range enter and exit for this frame's result. A frame with
    // nothing in range reports the exits of the previous frame's things.
    void Local_UpdateInteractableUI(const Peer& peer);

    IInteractable* Nearest() const { return _local_nearestInteractable; }
    const std::vector<IInteractable*>& Current() const { return _local_cachedCurrentInteractableList; }
    void Reset();

private:
    bool Alive(IInteractable* i) const { return i && (!isAlive || isAlive(i)); }

    IInteractable* _local_nearestInteractable = nullptr;
    std::vector<IInteractable*> _local_cachedCurrentInteractableList;
    std::vector<IInteractable*> _local_cachedPreviousInteractableList;
};

class PlayerPickupController final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerPickupController)

    IHeldItemDisplay* _catDisplay = nullptr;
    AgentDirection* _agentDirection = nullptr;

    bool Network_IsHoldingPickableItem() const { return _network_isHoldingPickableItem.Get(); }
    bool GetIsHoldingPickableItem() const { return IsSpawned() && Network_IsHoldingPickableItem(); }
    IPickableItem* ServerPickableItem() const { return _server_pickableItem; }
    IPickableItem* ClientSidePickableItem() const { return _client_pickableItem; }

    void Server_OnPickupItem(IPickableItem* item);
    void Server_OnDropItem(IPickableItem* item);
    bool Server_OnStackPickableItem(IPickableItem* other);
    void Client_OnPickupItem(IPickableItem* item, bool isStack);
    void Client_OnDropItem(IPickableItem* item);

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::net::Networked<bool> _network_isHoldingPickableItem{this, "_network_isHoldingPickableItem"};
    IPickableItem* _server_pickableItem = nullptr;
    IPickableItem* _client_pickableItem = nullptr;
};

class PlayerInteractController final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerInteractController)
    static constexpr int RESULT_BUFFER_LENGTH = 20;

    float _interactRange = 0.8f;
    loom::Vector2 _interactRadiusOffset;
    loom::physics::LayerMask _interactLayerMask = loom::physics::LayerMask::All();
    AgentFSM* _agentFSM = nullptr;
    PlayerPickupController* _pickupController = nullptr;

    void Network_Interact();
    void Local_Interact();
    std::optional<loom::Vector2> Local_GetNearestInteractablePosition() const;
    IInteractable* Nearest() const { return _tracker.Nearest(); }
    // One search and prompt update; each rendered frame runs it.
    void Local_UpdateFrame();

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void Render() override { Local_UpdateFrame(); }

private:
    bool CanInteract() const;
    InteractableTracker _tracker;
    // The roots of the hierarchies that hold an interactable, found once a
    // search has colliders in reach.
    std::vector<loom::GameObject*> _interactableRoots;
};

// The interact button as a humanoid behaviour.
class Interact final : public HumanoidBehavior {
public:
    explicit Interact(PlayerInteractController* controller)
        : HumanoidBehavior(EHumanoidBehaviorType::Interact), _playerInteractController(controller) {}
    void HandleInput(PlayerAgentInput& input) override;

private:
    PlayerInteractController* _playerInteractController;
};

// The phone's on-screen button: revive wins over interact.
class PlayerUIButtonController {
public:
    enum class EButton : int32_t { NONE = 0, INTERACT = 1, REVIVE = 2 };
    // Each rendered frame on the input authority.
    void Local_Update(bool hasBeingRevivedAgentNearby, bool hasNearestInteractable);
    void Reset() { _lastShowingButtonUI = EButton::NONE; }
    EButton Showing() const { return _lastShowingButtonUI; }

private:
    void Publish(EButton button, bool isActive);
    EButton _lastShowingButtonUI = EButton::NONE;
};

}  // namespace Quillmoor::Agents
