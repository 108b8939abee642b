#pragma once
// The stage of a mission room before the mission: one avatar per room player
// in four fixed slots, seen through a stage camera, each with the player's
// name, a leader mark on the room host, a ready mark and the primary weapon.
// The team manager (networked) gives avatars out on the state authority; the
// stage (TeamRoomUI) is each peer's own scene component.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "agents/records/NetworkGear.h"
#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "core/net/IServerInit.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Networking {

class RoomPlayer;
class TeamPlayer;

}  // namespace Quillmoor::Networking

namespace Quillmoor::MessageHubEvents {
// Another player's avatar was pressed: the team panel opens its interaction
// panel about that player.
struct TeamPlayerInteractUITriggerEvent {
    QM_EVENT(TeamPlayerInteractUITriggerEvent);
    Networking::RoomPlayer* TargetPlayerPrefs = nullptr;
    Networking::RoomPlayer* RequestedBy = nullptr;
    loom::Vector2 ClickedWorldPosition;  // pixels, origin at the bottom left
    TeamPlayerInteractUITriggerEvent() = default;
    TeamPlayerInteractUITriggerEvent(Networking::RoomPlayer* target, Networking::RoomPlayer* requestedBy,
                                     loom::Vector2 clickedWorldPosition)
        : TargetPlayerPrefs(target), RequestedBy(requestedBy), ClickedWorldPosition(clickedWorldPosition) {}
};
}  // namespace Quillmoor::MessageHubEvents

namespace Quillmoor::Networking {

using loom::net::PlayerRef;

class TeamRoomUI final : public loom::Component {
public:
    LOOM_COMPONENT(TeamRoomUI)
    static TeamRoomUI* Instance() { return _instance; }
    static loom::GameObject* SpawnGroup();

    loom::Handle<loom::GameObject> _teamRoomCamera;
    std::array<loom::Handle<loom::GameObject>, 4> _playerSlots;  // slots 1 to 4
    loom::Handle<loom::GameObject> _spawnGroup;

    // The first free slot (1, 2, 3, 4 in order), now taken, with its index
    // 0 to 3; (null, -1) when all are taken.
    std::pair<loom::GameObject*, int> GetEmptySlot();
    void RemoveSlotChild(int slotIndex);
    // Numbered from 1; any other number warns and gives slot 1.
    loom::GameObject* GetSlotByIndex(int index) const;
    void EnableCamera(bool enabled);
    void EnableSpawnGroup(bool enabled);
    void Reset();
    bool SlotUsed(int index) const { return _slotUsed.at(static_cast<size_t>(index)); }

    void Awake() override { _instance = this; }
    void OnDestroy() override {
        if (_instance.get() == this) _instance = nullptr;
    }

private:
    std::array<bool, 4> _slotUsed{};
    static inline loom::DeviceSlot<TeamRoomUI> _instance;
};

class TeamPlayer final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(TeamPlayer)
    static constexpr loom::Color kLocalNameColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    loom::Handle<loom::GameObject> _notReadyButton, _readyButton, _leadIcon;

    void UpdatePlayerInfo(RoomPlayer* roomPlayer, int slotIndex);
    void UpdateReadyStatus(bool isReady);
    bool IsBound() const { return static_cast<bool>(_roomPlayer); }
    void EnableRaycast(bool isEnabled) { _raycastEnabled = isEnabled; }
    bool RaycastEnabled() const { return _raycastEnabled; }
    // A press on the avatar's image at this screen position.
    void OnPointerDown(loom::Vector2 pointerPosition);

    int SlotIndex = -1;
    loom::Signal<const Core::Weapons::NetworkGear&> OnUpdatePlayerWeapon;
    // The room player the avatar shows now (null when it shows none); raised
    // on each binding, so the avatar's cat takes that player's look.
    loom::Signal<RoomPlayer*> OnBoundRoomPlayer;
    RoomPlayer* BoundRoomPlayer() const { return _roomPlayer.Get(); }
    // What the avatar's name text shows, and in which colour.
    const std::string& PlayerNameText() const { return _playerName; }
    loom::Color PlayerNameColor() const { return _playerNameColor; }
    // The name shown for a display name on this peer.
    std::pair<std::string, loom::Color> NameFor(const std::string& displayName) const;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void SetName(const std::string& displayName);
    void SetLeadIcon(bool shown);
    bool IsRoomHost(PlayerRef player) const;

    std::string _playerName;
    loom::Color _playerNameColor = loom::Color::white();
    bool _raycastEnabled = true;
    loom::Handle<RoomPlayer> _roomPlayer;  // the room player may go first
    loom::SignalConnection _stateConnection{};
    std::vector<SubscriptionToken> _tokenList;
};

class TeamManager final : public loom::net::NetworkBehaviour, public IServerInit {
public:
    LOOM_COMPONENT(TeamManager)
    using TeamPlayerRef = loom::net::NetworkBehaviourRef<TeamPlayer>;

    // The template of the avatars.
    std::string _server_teamPlayer = "TeamPlayer";

    // The spawned manager, or null after an error line.
    static TeamManager* Instance();
    static bool HasInstance() { return _instance.get() != nullptr; }

    void ServerInit() override;
    void UpdateTeamPlayer(RoomPlayer* roomPlayer);
    void EnableCamera(bool isCameraEnable, bool isSpawnGroupEnable);
    TeamPlayer* GetTeamPlayer(PlayerRef player) const;
    int TeamPlayerCount() const { return _teamPlayers.Count(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void OnRoomPlayerLeft(PlayerRef player);

    loom::net::NetworkDictionary<PlayerRef, TeamPlayerRef, 4> _teamPlayers{this, "_teamPlayers"};
    loom::Handle<TeamRoomUI> _local_teamRoomUI;
    std::vector<SubscriptionToken> _tokenList;
    static inline loom::DeviceSlot<TeamManager> _instance;
};

}  // namespace Quillmoor::Networking
