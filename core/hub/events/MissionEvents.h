#pragma once
// Hub events of mission rounds, quests and waves.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor {

class BaseWeaponSO;

struct PlayerLootPageDataStruct {
    Quillmoor::PlayerRef PlayerRef;
    int32_t DeathCount = 0;
    int32_t ReviveOtherCount = 0;
    int32_t KillEnemyCount = 0;
};

// What GameCompleteEvent reads of the current game context. The session layer
// installs the answers; until it does, the round is neither a mission map nor
// a quick match.
struct GameContextView {
    std::function<bool()> IsMissionMap;
    std::function<std::string()> CurrentMissionId;
    std::function<bool()> IsQuickMatch;
    // The quest id of the current session's properties.
    std::function<std::string()> CurrentQuestId;

    static GameContextView& Current();
};

struct LoadGameCompleteEvent {
    QM_EVENT(LoadGameCompleteEvent);
};
struct PostBuildStepEvent {
    QM_EVENT(PostBuildStepEvent);
};
struct RestartQuestEvent {
    QM_EVENT(RestartQuestEvent);
};
struct ShowRevivePanelEvent {
    QM_EVENT(ShowRevivePanelEvent);
    Callback OnWatchedAdCallback;
    Callback OnExitRevivePanelCallback;
};
// The revive panel's answers to the round: quit fails the mission, a
// watched advert lets it go on. Both are published without an event object.
struct FailMissionEvent {
    QM_EVENT(FailMissionEvent);
};
struct RevivePanelContinueMissionEvent {
    QM_EVENT(RevivePanelContinueMissionEvent);
    // The player who goes on; none for this peer's own player.
    Quillmoor::PlayerRef Player;
};
// A state authority without a player of its own (a dedicated server) offers
// a fallen player's own device the revive panel: that device hears
// ReviveOfferedEvent, and its player's answer comes back to the state
// authority as ReviveAnsweredEvent (Continues: the advert was watched).
struct ReviveOfferedEvent {
    QM_EVENT(ReviveOfferedEvent);
};
struct ReviveAnsweredEvent {
    QM_EVENT(ReviveAnsweredEvent);
    Quillmoor::PlayerRef Player;
    bool Continues = false;
};
// The result panel's map-result view has finished its presentation.
struct ResultPanelCompleteEvent {
    QM_EVENT(ResultPanelCompleteEvent);
};
struct ServerPauseEnemySpawnEvent {
    QM_EVENT(ServerPauseEnemySpawnEvent);
};
struct ServerResumeEnemySpawnEvent {
    QM_EVENT(ServerResumeEnemySpawnEvent);
};
struct ServerRestartEnemySpawnEvent {
    QM_EVENT(ServerRestartEnemySpawnEvent);
};
struct ServerEnemyGeneratorStartedEvent {
    QM_EVENT(ServerEnemyGeneratorStartedEvent);
};
struct ServerPauseGameEvent {
    QM_EVENT(ServerPauseGameEvent);
    bool IsPause = false;
    EPauseSource PauseSource{};
};
struct LocalPauseGameEvent {
    QM_EVENT(LocalPauseGameEvent);
    bool IsPause = false;
    EPauseSource PauseSource{};
};
struct LocalGamePausedEvent {
    QM_EVENT(LocalGamePausedEvent);
    bool isPause = false;
};
struct CreateExitPortalServerEvent {
    QM_EVENT(CreateExitPortalServerEvent);
};
struct CreateExitPortalAtPositionEvent {
    QM_EVENT(CreateExitPortalAtPositionEvent);
    loom::Vector3 WorldPosition;
};
// Published without an event object.
struct ExtractionPortalCountdownEndEvent {
    QM_EVENT(ExtractionPortalCountdownEndEvent);
};
// The round has started: an open cave entrance switches its countdown zone on.
struct SetActiveCaveEntranceZoneCountdown {
    QM_EVENT(SetActiveCaveEntranceZoneCountdown);
};
// The round has started: the mission's characters no player drives may be
// talked to. Published without an event object.
struct SetNPCAsInteractableEvent {
    QM_EVENT(SetNPCAsInteractableEvent);
};
struct ActivateExtractionDroneEvent {
    QM_EVENT(ActivateExtractionDroneEvent);
};
struct TeleportPlayerInServerEvent {
    QM_EVENT(TeleportPlayerInServerEvent);
    std::vector<PlayerRef> PlayerRefs;
    bool IsFinished = false;
};
struct RemoveNPCEvent {
    QM_EVENT(RemoveNPCEvent);
    std::string npcId;
};
// The round recorded a collected resource: collection objectives recount.
struct CollectedResourceInGameRoundManagerEvent {
    QM_EVENT(CollectedResourceInGameRoundManagerEvent);
};
struct GiveQuestToQuestGiverEvent {
    QM_EVENT(GiveQuestToQuestGiverEvent);
    std::string npcId;
    std::vector<std::string> questIds;
};
struct ServerGainExpEvent {
    QM_EVENT(ServerGainExpEvent);
    int32_t Exp = 0;
};
// A request the round's tower-defence manager fills while it is published:
// current ÷ maximum health of each ore it keeps; empty without one.
struct GetTowerHealthPercentageEvent {
    QM_EVENT(GetTowerHealthPercentageEvent);
    std::vector<float> TowerHealthPercentages;
};
// Every kept ore heals by its maximum health × `HealPercentage`, truncated.
struct HealTowerEvent {
    QM_EVENT(HealTowerEvent);
    HealTowerEvent() = default;
    explicit HealTowerEvent(float healPercentage) : HealPercentage(healPercentage) {}
    float HealPercentage = 0.0f;
};

// The judges of a wave or tower-defence mission: its goal is met (3 s of
// real time after the last enemy, and the boss where there is one, died).
struct MissionFinishedEvent {
    QM_EVENT(MissionFinishedEvent);
};
// A player went down or a tower fell: the quest-complete script offers the
// revive panel or ends the round. `Player` is the dying player (none for a
// fallen tower); `IsTowerFallen` says a tower fell.
struct TemporarilyFailMissionEvent {
    QM_EVENT(TemporarilyFailMissionEvent);
    TemporarilyFailMissionEvent() = default;
    explicit TemporarilyFailMissionEvent(Quillmoor::PlayerRef player, bool isTowerFallen = false)
        : Player(player), IsTowerFallen(isTowerFallen) {}
    Quillmoor::PlayerRef Player;
    bool IsTowerFallen = false;
};
// A tower's health changed (damage or healing).
struct TowerDamagedEvent {
    QM_EVENT(TowerDamagedEvent);
    TowerDamagedEvent() = default;
    TowerDamagedEvent(std::string towerId, int32_t maxHealth, int32_t currentHealth)
        : TowerID(std::move(towerId)), MaxHealth(maxHealth), CurrentHealth(currentHealth) {}
    std::string TowerID;
    int32_t MaxHealth = 0;
    int32_t CurrentHealth = 0;
};
// A request: the tower-defence manager calls `Response` with every tower id.
struct RequestTowerIDEvent {
    QM_EVENT(RequestTowerIDEvent);
    std::function<void(const std::vector<std::string>&)> Response;
};
// A weapon-selection wave offers these weapons, in display order; the
// roguelike weapon state of this peer answers it.
struct EnterWeaponSelectionEvent {
    QM_EVENT(EnterWeaponSelectionEvent);
    EnterWeaponSelectionEvent() = default;
    explicit EnterWeaponSelectionEvent(std::vector<const BaseWeaponSO*> baseWeaponSOList)
        : BaseWeaponSOList(std::move(baseWeaponSOList)) {}
    std::vector<const BaseWeaponSO*> BaseWeaponSOList;
};
// The chapter-005 script's end, with the game time the chapter started at.
struct Camp005_MissionFinishedEvent {
    QM_EVENT(Camp005_MissionFinishedEvent);
    float StartTime = 0.0f;
};

namespace MessageHubEvents {
struct GameManagerCompletedLoadingEvent {
    QM_EVENT(GameManagerCompletedLoadingEvent);
};
// Its analytics key is derived from the game context when it is constructed:
// "mission_<id>_success" or "mission_<id>_failed" for a mission map (the
// mission's id) or a quick match (the session's quest id); none otherwise.
struct GameCompleteEvent {
    QM_EVENT(GameCompleteEvent);
    GameCompleteEvent() = default;
    explicit GameCompleteEvent(bool isWin);

    bool IsWin = false;
    std::optional<std::string> EventKey;
};
struct MissionCompletedEvent {
    QM_EVENT(MissionCompletedEvent);
    MissionCompletedEvent() = default;
    MissionCompletedEvent(PlayerLootPageDataStruct lootPage, float roundTime, bool win)
        : playerLootPageData(lootPage), networkGameRoundTime(roundTime), isWin(win) {}

    PlayerLootPageDataStruct playerLootPageData;
    float networkGameRoundTime = 0.0f;
    bool isWin = false;
    float secondaryObjectiveCompletionTime = -1.0f;  // set after construction
};
// The in-game screen calls the callback when its failure display ends.
struct DisplayMissionFailedInGameViewEvent {
    QM_EVENT(DisplayMissionFailedInGameViewEvent);
    Callback OnDisplayMissionFailedFinished;
};
struct PlayerManager_PlayerLeftEvent {
    QM_EVENT(PlayerManager_PlayerLeftEvent);
};
}  // namespace MessageHubEvents

}  // namespace Quillmoor
