#pragma once
// Hub events of network sessions and room players.

#include <memory>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

// Records of the server's round result, as the networked room player carries them.
struct NetworkLevelUpAtrributes {
    int32_t Strength = 0;
    int32_t Tech = 0;
    int32_t Occult = 0;
    int32_t Agility = 0;
    int32_t Vitality = 0;
    int32_t Resilience = 0;
};
struct NetworkValorStat {
    int32_t valor = 0;
    int32_t valorLevel = 0;
    int32_t lastValorRequired = 0;
    int32_t nextValorRequired = 0;
};
struct NetworkItem {
    std::string itemID;  // at most 16 characters on the wire
    int32_t amount = 0;
};

// Owned by other layers, carried by pointer.
struct PlayerStateNetworkData;
struct APIGameRoundEndResponse;
struct InventoryPlayerState;
struct InventoryCatCharacter;

// Shuts the listed session runners down before connecting to the social hub.
struct ConnectSocialHubEvent {
    QM_EVENT(ConnectSocialHubEvent);
    std::vector<EGameSessionType> GameRunnersToRemove;
};
// The player is to go to the home space; the listed runners are removed first.
struct ConnectHomeSpaceEvent {
    QM_EVENT(ConnectHomeSpaceEvent);
    std::vector<EGameSessionType> GameRunnersToRemove;
};
struct StartGameEvent {
    QM_EVENT(StartGameEvent);
    bool hasSpentEnergy = false;
};
struct MissionCompleteGameEndEvent {
    QM_EVENT(MissionCompleteGameEndEvent);
    std::shared_ptr<const std::map<std::string, APIGameRoundEndResponse>> GameEndResult;
};

namespace MessageHubEvents {
struct DisconnectedGameSessionEvent {
    QM_EVENT(DisconnectedGameSessionEvent);
    EGameSessionType GameSession{};
};
// Starting or joining a mission room failed (never on the dedicated server),
// or the player confirmed the room-full popup.
struct UnableToJoinSessionEvent {
    QM_EVENT(UnableToJoinSessionEvent);
};
// The mission room was lost while the game scene showed; the home space shows
// the reason once it is open.
struct ShowGameSceneDisconnectedPopupInHomeSpace {
    QM_EVENT(ShowGameSceneDisconnectedPopupInHomeSpace);
    int32_t Reason = 0;  // the runner's shutdown reason
};
struct ConnectedLobbyEvent {
    QM_EVENT(ConnectedLobbyEvent);
};
struct FailedToSwitchSocialHubChannelEvent {
    QM_EVENT(FailedToSwitchSocialHubChannelEvent);
    int32_t SelectedChannel = 0;
};
// The mission room was lost while the home scene showed without a loading screen.
struct DisconnectInHomeSpaceEvent {
    QM_EVENT(DisconnectInHomeSpaceEvent);
};
struct UpdateSessionListEvent {
    QM_EVENT(UpdateSessionListEvent);
};
struct PlayerLeftEvent {
    QM_EVENT(PlayerLeftEvent);
    NetworkRunner* Runner = nullptr;
    Quillmoor::PlayerRef PlayerRef;
    EGameSessionType GameSessionType{};
};
struct SessionSpawnedEvent {
    QM_EVENT(SessionSpawnedEvent);
};
struct SessionDespawnedEvent {
    QM_EVENT(SessionDespawnedEvent);
};
struct UpdateRoomPlayerDisplayNameEvent {
    QM_EVENT(UpdateRoomPlayerDisplayNameEvent);
    Quillmoor::PlayerRef PlayerRef;
    std::string DisplayName;
};
struct UpdateRoomPlayerReadyStateEvent {
    QM_EVENT(UpdateRoomPlayerReadyStateEvent);
    Quillmoor::PlayerRef PlayerRef;
    bool IsReady = false;
};
struct UpdateRoomPlayerLoadingStateEvent {
    QM_EVENT(UpdateRoomPlayerLoadingStateEvent);
    Quillmoor::PlayerRef PlayerRef;
    int32_t LoadingPercentage = 0;
};
struct CheckPlayerPingEvent {
    QM_EVENT(CheckPlayerPingEvent);
    int32_t Ping = 0;
    int32_t PingCheckCount = 0;
};
struct RoomHostPlayerChangedEvent {
    QM_EVENT(RoomHostPlayerChangedEvent);
    PlayerRef RoomHostPlayer;
};
struct UpdatedRoomPlayerListEvent {
    QM_EVENT(UpdatedRoomPlayerListEvent);
};
struct ShowTeamPanelEvent {
    QM_EVENT(ShowTeamPanelEvent);
};
// Constructed empty; the publisher sets IsAllReady before publishing.
struct AllPlayerReadyToEnterGameEvent {
    QM_EVENT(AllPlayerReadyToEnterGameEvent);
    bool IsAllReady = false;
};
struct CheckAllPlayersReadyEvent {
    QM_EVENT(CheckAllPlayersReadyEvent);
};
struct CheckAllPlayersReadyToLeaveGameEvent {
    QM_EVENT(CheckAllPlayersReadyToLeaveGameEvent);
};
struct StartCountDownEvent {
    QM_EVENT(StartCountDownEvent);
};
// An open quick-match room, announced so the public chat can invite to it.
struct MatchmakingOpenRoomEvent {
    QM_EVENT(MatchmakingOpenRoomEvent);
    std::string RoomName;
    MatchmakingOpenRoomEvent() = default;
    explicit MatchmakingOpenRoomEvent(std::string roomName) : RoomName(std::move(roomName)) {}
};
struct StopCountDownEvent {
    QM_EVENT(StopCountDownEvent);
};
struct StartCountDownTimerSecondsLeftChangedEvent {
    QM_EVENT(StartCountDownTimerSecondsLeftChangedEvent);
    int32_t SecondsLeft = 0;
};
struct RequestedRemovePlayerEvent {
    QM_EVENT(RequestedRemovePlayerEvent);
    Quillmoor::PlayerRef PlayerRef;
};
struct DisconnectMainGameSessionEvent {
    QM_EVENT(DisconnectMainGameSessionEvent);
};
struct RequestSpawnTeamManagerEvent {
    QM_EVENT(RequestSpawnTeamManagerEvent);
};
struct DisconnectedInGameSceneEvent {
    QM_EVENT(DisconnectedInGameSceneEvent);
};
struct ExitGameLocalEvent {
    QM_EVENT(ExitGameLocalEvent);
};
// The new and the previous networked player state, copied at publishing.
struct PlayerStateNetworkDataChangedEvent {
    QM_EVENT(PlayerStateNetworkDataChangedEvent);
    std::shared_ptr<const Quillmoor::PlayerStateNetworkData> PlayerStateNetworkData;
    std::shared_ptr<const Quillmoor::PlayerStateNetworkData> OldPlayerStateNetworkData;
    PlayerRef TargetPlayer;
};
struct SavePlayerStateEvent {
    QM_EVENT(SavePlayerStateEvent);
    std::shared_ptr<const InventoryPlayerState> PlayerState;
    std::shared_ptr<const InventoryCatCharacter> CurrentCatCharacter;
};
struct ReceiveGameEndResultFromServerEvent {
    QM_EVENT(ReceiveGameEndResultFromServerEvent);
    int32_t SablePhotonGain = 0;
    int32_t FirstTimeGammaGain = 0;
    int32_t CharacterExp = 0;
    bool HasLevelUp = false;
    NetworkLevelUpAtrributes LevelUpAttributes;
    NetworkValorStat PrevValorStat;
    NetworkValorStat CurrentValorStat;
    std::vector<NetworkItem> RewardItems;
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
