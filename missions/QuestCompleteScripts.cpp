#include "missions/QuestCompleteScripts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "agents/AgentManager.h"
#include "agents/PauseService.h"
#include "agents/player/PlayerManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ReviveEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CoroutineHelper.h"
#include "core/util/TimeHelper.h"
#include "missions/DialogueBridges.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
#include "net/context/GameContext.h"
#include "platform/content/AssetTypes.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions {

using loom::Log;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

namespace {

template <class E, class F>
void Add(TokenList& tokens, F handler) {
    if (IMessageHub* hub = RoundHub()) tokens.push_back(hub->Subscribe<E>(std::move(handler)));
}

bool HasLocalPlayer(const QuestRunner* runner) {
    return !runner || runner->isPlayer();
}

}  // namespace

// ---- shared steps

GameRoundManager* QuestCompleteSteps::RoundManager() {
    return GameRoundManager::Instance();
}

std::string QuestCompleteSteps::SessionQuestId() {
    const auto& props = GameContext::SessionProps();
    return props ? props->QuestId.value_or(std::string()) : std::string();
}

bool QuestCompleteSteps::RecordLoss(MissionManager* manager, bool requireAllCatsDead) {
    GameRoundManager* round = RoundManager();
    if (!round || round->MissionFailedTime != -1.0f) return false;
    if (requireAllCatsDead && !Agents::AgentManager::AreAllPlayerSideCatsDead()) return false;
    round->MissionFailedTime = round->CurrentAccumulatedGameRoundTime;
    if (manager) manager->RPC_PublishGameCompleteFalseEvent();
    return true;
}

bool QuestCompleteSteps::RecordGivenUpLoss(MissionManager* manager) {
    GameRoundManager* round = RoundManager();
    if (!round || round->MissionFailedTime != -1.0f) return false;
    if (!Agents::AgentManager::AreAllAgentsDead(Agents::AgentManager::PlayerAgentList())) return false;
    round->MissionFailedTime = round->CurrentAccumulatedGameRoundTime;
    if (manager) manager->RPC_PublishGameCompleteFalseEvent();
    return true;
}

void QuestCompleteSteps::ClearScreens() {
    if (IMessageHub* hub = RoundHub()) hub->Publish(RemoveAllViewsEvent{false});
}

void QuestCompleteSteps::OpenTransition() {
    ViewHelper::AddPopup(EViewLogicID::TeleportTransition, {}, false);
}

void QuestCompleteSteps::OpenResults(ViewInfo viewInformation) {
    ViewHelper::ChangeView(EViewLogicID::ResultPanel, std::move(viewInformation));
}

std::string QuestCompleteSteps::RoundTimeText(float networkGameRoundTime) {
    const double t = std::isfinite(networkGameRoundTime) ? std::max(0.0f, networkGameRoundTime) : 0.0;
    return TimeHelper::ModifiedFromSecondToMinutes(static_cast<int32_t>(std::nearbyint(std::min(t, 2.0e9))));
}

ViewInfo QuestCompleteSteps::GeneralResult(const std::string& questId, const MissionCompletedEvent& e) {
    ViewInfo info;
    info["QuestID"] = questId;
    info["IsCompleted"] = e.isWin;
    info["TimePassed"] = RoundTimeText(e.networkGameRoundTime);
    info["EnemyCounter"] = e.playerLootPageData.KillEnemyCount;
    info["PlayerLootPageData"] = e.playerLootPageData;
    return info;
}

void QuestCompleteSteps::GameEnd(bool isWin) {
    GameRoundManager* round = RoundManager();
    if (isWin) {
        if (round) round->UpdateGameEndData(true);
        return;
    }
    DisplayMissionFailedInGameViewEvent display;
    display.OnDisplayMissionFailedFinished = [] {
        if (GameRoundManager* r = RoundManager()) r->UpdateGameEndData(false);
    };
    if (IMessageHub* hub = RoundHub()) hub->Publish(display);
}

// ---- general missions and tower defence

void WaveMissionQuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    _watchedAd = _isInRevivePanel = _givenUp = false;
    _awaitingRevive.clear();
    _continuedAfterAd.clear();
    Add<MissionFinishedEvent>(tokens, [this] {
        if (GameRoundManager* round = QuestCompleteSteps::RoundManager())
            round->Server_SetMissionCompletedTime();
        if (missionManager) missionManager->RPC_StartWinGameSequence();
    });
    Add<TemporarilyFailMissionEvent>(tokens, [this](TemporarilyFailMissionEvent& e) { OnTemporaryLose(e); });
    Add<FailMissionEvent>(tokens, [this] {
        // A device whose panel the state authority offered has sent its
        // answer already; the state authority judges.
        if (missionManager && missionManager->IsProxy()) return;
        _givenUp = true;
        JudgeLoss();
    });
    Add<ReviveOfferedEvent>(tokens, [this] { OnReviveOffered(); });
    Add<ReviveOfferClosedEvent>(tokens, [this] { OnReviveOfferClosed(); });
    Add<ReviveAnsweredEvent>(tokens, [this](ReviveAnsweredEvent& e) { OnReviveAnswered(e); });
    Add<PlayerManager_PlayerLeftEvent>(tokens, [this] { OnPlayerLeft(); });
    Add<MissionCompletedEvent>(tokens, [this](MissionCompletedEvent& e) {
        QuestCompleteSteps::ClearScreens();
        QuestCompleteSteps::OpenResults(
            QuestCompleteSteps::GeneralResult(questObjective ? questObjective->QuestID() : "", e));
    });
    Add<GameCompleteEvent>(tokens, [this](GameCompleteEvent& e) { OnGameCompleteEvent(e); });
}

void WaveMissionQuestComplete::OnRestart() {
    if (IMessageHub* hub = RoundHub()) hub->Publish<RestartQuestEvent>();
}

loom::net::PlayerRef WaveMissionQuestComplete::OwnPlayer() const {
    auto local = runner ? runner->localPlayer() : loom::net::PlayerRef::None();
    if (local.IsNone() && Agents::PlayerManager::HasInstance())
        local = Agents::PlayerManager::Instance()->LocalPlayerRef;
    return local;
}

bool WaveMissionQuestComplete::OffersRevivePanel(const TemporarilyFailMissionEvent& e) const {
    if (e.IsTowerFallen) return true;
    const auto local = OwnPlayer();
    return local.IsRealPlayer() && e.Player == local;
}

bool WaveMissionQuestComplete::OffersRemoteRevive(const TemporarilyFailMissionEvent& e) const {
    // Without a runner there is no other device to ask.
    return !e.IsTowerFallen && e.Player.IsRealPlayer() && runner && missionManager &&
           missionManager->HasStateAuthority() && e.Player != OwnPlayer();
}

void WaveMissionQuestComplete::OnTemporaryLose(const TemporarilyFailMissionEvent& e) {
    // A joiner's fall is its own device's offer, whether or not this peer's
    // own panel is open.
    if (OffersRemoteRevive(e)) {
        const auto& p = e.Player;
        if (std::any_of(_awaitingRevive.begin(), _awaitingRevive.end(),
                        [p](const OpenReviveOffer& o) { return o.player == p; }))
            return;
        if (std::find(_continuedAfterAd.begin(), _continuedAfterAd.end(), p) == _continuedAfterAd.end()) {
            OpenOffer(p, true, false);
            return;
        }
        _givenUp = false;
        JudgeLoss();
        return;
    }
    if (OffersTowerToTheRoom(e)) {
        OfferTowerToTheRoom();
        return;
    }
    if (_isInRevivePanel) return;
    // A fall where this peer has nobody to revive, or its own player's after
    // its advert continue: only the loss check.
    if (_watchedAd || !OffersRevivePanel(e)) {
        _givenUp = false;
        JudgeLoss();
        return;
    }
    _isInRevivePanel = true;
    ShowRevivePanelEvent show;
    show.OnWatchedAdCallback = [this] {
        _watchedAd = true;
        _isInRevivePanel = false;
    };
    show.OnExitRevivePanelCallback = [this] { _isInRevivePanel = false; };
    if (IMessageHub* hub = RoundHub()) hub->Publish(show);
}

bool WaveMissionQuestComplete::OffersTowerToTheRoom(const TemporarilyFailMissionEvent& e) const {
    return e.IsTowerFallen && runner && missionManager && missionManager->HasStateAuthority() &&
           !OwnPlayer().IsRealPlayer();
}

void WaveMissionQuestComplete::OpenOffer(loom::net::PlayerRef player, bool ownFall, bool tower) {
    const uint32_t serial = ++_nextOfferSerial;
    _awaitingRevive.push_back({player, serial, ownFall, tower});
    missionManager->RPC_OfferRevive(player);
    missionManager->StartCoroutine(ReviveAnswerDeadline(player, serial),
                                   "WaveMissionQuestComplete.ReviveAnswerDeadline");
}

void WaveMissionQuestComplete::OfferTowerToTheRoom() {
    // The towers' judge sends one failure until a continue or a restart;
    // an offer for it still open is that failure's.
    if (std::any_of(_awaitingRevive.begin(), _awaitingRevive.end(),
                    [](const OpenReviveOffer& o) { return o.tower; }))
        return;
    int offered = 0;
    for (const loom::net::PlayerRef p : runner->activePlayers()) {
        if (!p.IsRealPlayer() ||
            std::find(_continuedAfterAd.begin(), _continuedAfterAd.end(), p) != _continuedAfterAd.end())
            continue;
        ++offered;
        auto open = std::find_if(_awaitingRevive.begin(), _awaitingRevive.end(),
                                 [p](const OpenReviveOffer& o) { return o.player == p; });
        // Its panel is open for its own fall already; that answer stands for both.
        if (open != _awaitingRevive.end())
            open->tower = true;
        else
            OpenOffer(p, false, true);
    }
    Log::Info(loom::Format("WaveMissionQuestComplete: a tower fell; the revive is offered to {0} players",
                           offered));
    if (offered > 0) return;
    // Every player has had its advert continue this round: the fall is final.
    _givenUp = false;
    JudgeLoss();
}

void WaveMissionQuestComplete::OnReviveOffered() {
    if (!missionManager || missionManager->HasStateAuthority() || _isInRevivePanel) return;
    _isInRevivePanel = true;
    ShowRevivePanelEvent show;
    show.OnWatchedAdCallback = [this] {
        _watchedAd = true;
        _isInRevivePanel = false;
        if (missionManager) missionManager->RPC_AnswerRevive(true);
    };
    show.OnExitRevivePanelCallback = [this] {
        _isInRevivePanel = false;
        if (missionManager) missionManager->RPC_AnswerRevive(false);
    };
    if (IMessageHub* hub = RoundHub()) hub->Publish(show);
}

void WaveMissionQuestComplete::OnReviveOfferClosed() {
    // The state authority took the offer as turned down: the panel closed
    // without an answer, and a later offer shows again.
    if (!missionManager || missionManager->HasStateAuthority()) return;
    _isInRevivePanel = false;
}

void WaveMissionQuestComplete::OnReviveAnswered(const ReviveAnsweredEvent& e) {
    // An answer nobody was asked for, or one that came after its time, changes
    // nothing.
    if (std::none_of(_awaitingRevive.begin(), _awaitingRevive.end(),
                     [&e](const OpenReviveOffer& o) { return o.player == e.Player; }))
        return;
    Log::Info(loom::Format("WaveMissionQuestComplete: {0} {1} the revive", e.Player.ToString(),
                           e.Continues ? "took" : "turned down"));
    CloseReviveOffer(e.Player, e.Continues);
}

loom::Routine WaveMissionQuestComplete::ReviveAnswerDeadline(loom::net::PlayerRef player, uint32_t serial) {
    // Real time: a paused round does not hold the device's link open longer.
    co_await loom::WaitForSecondsRealtime(kReviveAnswerSeconds);
    if (std::none_of(_awaitingRevive.begin(), _awaitingRevive.end(),
                     [&](const OpenReviveOffer& o) { return o.player == player && o.serial == serial; }))
        co_return;
    Log::Info(loom::Format("WaveMissionQuestComplete: {0} did not answer the revive in {1} s: turned down",
                           player.ToString(), static_cast<int>(kReviveAnswerSeconds)));
    // Its panel is still open there, waiting for an answer that no longer counts.
    if (missionManager) missionManager->RPC_CloseReviveOffer(player);
    CloseReviveOffer(player, false);
}

void WaveMissionQuestComplete::CloseReviveOffer(loom::net::PlayerRef player, bool continues) {
    auto answered = std::find_if(_awaitingRevive.begin(), _awaitingRevive.end(),
                                 [player](const OpenReviveOffer& o) { return o.player == player; });
    const bool forTower = answered != _awaitingRevive.end() && answered->tower;
    std::erase_if(_awaitingRevive, [player](const OpenReviveOffer& o) { return o.player == player; });
    if (continues && forTower) {
        // The towers stand again with this Yes: the other devices' offers
        // for them close unanswered, those for their own falls stay open.
        std::vector<loom::net::PlayerRef> closed;
        for (OpenReviveOffer& o : _awaitingRevive) {
            o.tower = false;
            if (!o.ownFall) closed.push_back(o.player);
        }
        std::erase_if(_awaitingRevive, [](const OpenReviveOffer& o) { return !o.ownFall; });
        if (missionManager)
            for (const loom::net::PlayerRef p : closed) missionManager->RPC_CloseReviveOffer(p);
    }
    if (continues) {
        _continuedAfterAd.push_back(player);
        RevivePanelContinueMissionEvent go;
        go.Player = player;
        if (IMessageHub* hub = RoundHub()) hub->Publish(go);
        return;
    }
    // The player gave up: the loss check, which waits for every cat on the
    // players' side.
    _givenUp = false;
    JudgeLoss();
}

void WaveMissionQuestComplete::OnPlayerLeft() {
    if (_awaitingRevive.empty() || !Agents::PlayerManager::HasInstance()) return;
    // A player who left with the panel open has given up.
    const auto before = _awaitingRevive.size();
    std::erase_if(_awaitingRevive, [](const OpenReviveOffer& o) {
        Agents::Agent* agent = nullptr;
        return !Agents::PlayerManager::Instance()->TryGetPlayer(o.player, agent) || !agent;
    });
    if (_awaitingRevive.size() == before) return;
    _givenUp = false;
    JudgeLoss();
}

void WaveMissionQuestComplete::JudgeLoss() {
    // A hosting device's own player may still come back from its open panel,
    // and every offered device's from its own.
    if ((_isInRevivePanel && HasLocalPlayer(runner)) || !_awaitingRevive.empty()) return;
    MissionFailed();
}

void WaveMissionQuestComplete::OnGameCompleteEvent(const GameCompleteEvent& e) {
    GameContext::JustEnded().HasJustCompletedMission = true;
    GameRoundManager* round = QuestCompleteSteps::RoundManager();
    if (!e.IsWin) {
        // Without a local player there is no failure display to wait for.
        if (!HasLocalPlayer(runner)) {
            if (round) round->UpdateGameEndData(false);
            return;
        }
        QuestCompleteSteps::GameEnd(false);
        return;
    }
    if (round) round->UpdateGameEndData(true);
    GameContext::JustEnded().HasJustWinMission = true;
    const auto& props = GameContext::SessionProps();
    const std::string missionId = props ? props->MissionId.value_or(std::string()) : std::string();
    bool newer = false;
    if (QuestCompleteHooks::hasCompletedNewMission) {
        newer = QuestCompleteHooks::hasCompletedNewMission(missionId);
    } else if (UserRuntimeData* data = UserRuntimeData::Instance) {
        const auto& profile = data->playerProfile.Profile();
        newer = profile.has_value() && profile->HasCompletedNewMission(missionId);
    }
    if (newer) GameContext::JustEnded().HasJustCompletedNewMission = true;
}

void GeneralMissionQuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                       QuestRunner* questRunner) {
    WaveMissionQuestComplete::Init(tokens, manager, objective, questRunner);
    if (!manager || !manager->HasStateAuthority()) return;
    // While this peer's revive panel is open its player may still come back.
    Add<FriendlyCharacterKilledServerEvent>(tokens, [this] {
        if (!_isInRevivePanel && _awaitingRevive.empty())
            QuestCompleteSteps::RecordLoss(missionManager, true);
    });
}

void GeneralMissionQuestComplete::MissionFailed() {
    if (_givenUp)
        QuestCompleteSteps::RecordGivenUpLoss(missionManager);
    else
        QuestCompleteSteps::RecordLoss(missionManager, true);
}

void TowerDefenceQuestComplete::MissionFailed() {
    GameRoundManager* round = QuestCompleteSteps::RoundManager();
    if (!round) return;
    if (round->MissionFailedTime != -1.0f) {
        Log::Error(
            loom::Format("TowerDefenceQuestComplete.MissionFailed: Not doing anything because "
                         "MissionFailedTime ({0}) != -1",
                         round->MissionFailedTime));
        return;
    }
    Log::Info(loom::Format(
        "TowerDefenceQuestComplete.MissionFailed: setting MissionFailedTime to {0}, publishing game "
        "complete false event on all clients...",
        round->CurrentAccumulatedGameRoundTime));
    QuestCompleteSteps::RecordLoss(missionManager, false);
}

// ---- general quests and the m00g002 onboarding run

std::string GeneralQuestComplete::ModifiedFromSecondToMinutes(int32_t totalTime) {
    return TimeHelper::ModifiedFromSecondToMinutes(totalTime);
}

void GeneralQuestComplete::SubscribeEnd(TokenList& tokens) {
    Add<GameCompleteEvent>(tokens, [this](GameCompleteEvent& e) {
        if (!e.IsWin && !HasLocalPlayer(runner)) {
            if (GameRoundManager* round = QuestCompleteSteps::RoundManager()) round->UpdateGameEndData(false);
            return;
        }
        QuestCompleteSteps::GameEnd(e.IsWin);
    });
    Add<MissionCompletedEvent>(tokens, [](MissionCompletedEvent& e) {
        QuestCompleteSteps::ClearScreens();
        QuestCompleteSteps::OpenResults(
            QuestCompleteSteps::GeneralResult(QuestCompleteSteps::SessionQuestId(), e));
    });
}

void GeneralQuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    if (manager && manager->HasStateAuthority()) {
        auto check = [this] { QuestCompleteSteps::RecordLoss(missionManager, true); };
        Add<PlayerManager_PlayerLeftEvent>(tokens, check);
        Add<PlayerDyingServerEvent>(tokens, check);
        Add<FriendlyCharacterKilledServerEvent>(tokens, check);
        Add<ExtractionPortalCountdownEndEvent>(tokens, [this] {
            if (missionManager) missionManager->RPC_StartWinGameSequence();
        });
    }
    SubscribeEnd(tokens);
}

void Tutorialm00g002QuestComplete::CheckMissionFailed() {
    GameRoundManager* round = QuestCompleteSteps::RoundManager();
    if (round && round->MissionFailedTime == -1.0f && Agents::AgentManager::AreAllPlayerSideCatsDead())
        round->MissionFailedTime = round->CurrentAccumulatedGameRoundTime;
}

void Tutorialm00g002QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                        QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    Add<PlayerManager_PlayerLeftEvent>(tokens, [this] { CheckMissionFailed(); });
    Add<PlayerDyingServerEvent>(tokens, [this] { CheckMissionFailed(); });
    Add<ExtractionPortalCountdownEndEvent>(tokens, [this] {
        if (missionManager) missionManager->RPC_StartWinGameSequence();
    });
    SubscribeEnd(tokens);
    if (QuestCompleteHooks::initTutorialCatAndWeapon) QuestCompleteHooks::initTutorialCatAndWeapon();
}

void TutorialQuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                 QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    Add<GameCompleteEvent>(tokens, [] { ViewHelper::ChangeView(EViewLogicID::TutorialRewardClaim, {}); });
    Add<ExtractionPortalCountdownEndEvent>(tokens, [this] {
        if (missionManager) missionManager->RPC_StartWinGameSequence();
    });
}

// ---- campaign chapters

namespace {

// Clear, wait, transition, wait, results: the chapters' result sequence.
loom::Routine ResultSequence(ViewInfo info, float beforeTransition, float afterTransition, bool clearFirst) {
    if (clearFirst) QuestCompleteSteps::ClearScreens();
    if (beforeTransition > 0.0f) co_await loom::WaitForSecondsRealtime(beforeTransition);
    QuestCompleteSteps::OpenTransition();
    co_await loom::WaitForSecondsRealtime(afterTransition);
    QuestCompleteSteps::OpenResults(std::move(info));
}

void StartSequence(loom::Routine routine) {
    CoroutineHelper::HelpStartCoroutine(std::move(routine));
}

// A dedicated server shows no result screen: there the chapter's own end,
// when completed, is the round's win, which every player's device hears, and
// the verdict either way ends the server's round.
void WinOnServer(MissionManager* manager) {
    if (!manager) return;
    if (GameRoundManager* round = QuestCompleteSteps::RoundManager()) round->Server_SetMissionCompletedTime();
    manager->RPC_StartWinGameSequence();
}
// On a dedicated server a chapter's end is the round's verdict, retried
// nowhere: completed, every player's win; not, every player's loss. False on
// a device, which ends its chapter itself.
bool JudgedOnServer(const QuestRunner* runner, MissionManager* manager, bool completed) {
    if (HasLocalPlayer(runner)) return false;
    if (completed)
        WinOnServer(manager);
    else
        QuestCompleteSteps::RecordLoss(manager, false);
    return true;
}
// The server's round ends once every client reported its round's data, so
// a client of the server sends its own on the verdict too; a device that
// holds the round itself ends it by its result screen, as before.
void EndServerRoundOnVerdict(TokenList& tokens, const QuestRunner* runner) {
    if (HasLocalPlayer(runner) && !(runner && runner->isClient())) return;
    Add<GameCompleteEvent>(tokens, [](GameCompleteEvent& e) {
        if (GameRoundManager* round = QuestCompleteSteps::RoundManager()) round->UpdateGameEndData(e.IsWin);
    });
}

}  // namespace

void Campaign001QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    Add<Camp001_MissionFinishedEvent>(tokens, [this](Camp001_MissionFinishedEvent& e) {
        if (!HasLocalPlayer(runner)) {
            if (e.IsCompleted) WinOnServer(missionManager);
            return;
        }
        ViewInfo info;
        info["QuestID"] = std::string("camp001");
        // A round lost before the countdown's end shows as not completed.
        info["IsCompleted"] = e.IsCompleted;
        info["TimePassed"] = e.TimePassed;
        info["EnemyCounter"] = e.EnemyKilledCounter;
        StartSequence(ResultSequence(std::move(info), 0.5f, 1.5f, true));
    });
    auto check = [this] { QuestCompleteSteps::RecordLoss(missionManager, true); };
    Add<PlayerManager_PlayerLeftEvent>(tokens, check);
    Add<PlayerDyingServerEvent>(tokens, check);
    Add<FriendlyCharacterKilledServerEvent>(tokens, check);
    EndServerRoundOnVerdict(tokens, questRunner);
}

ViewInfo Campaign002QuestComplete::Result(const Camp002_MissionFinishedEvent& e, double now) {
    const double elapsed = now - static_cast<double>(e.StartTime);
    const auto totalTime = static_cast<int32_t>(std::ceil(elapsed));
    ViewInfo info;
    info["QuestID"] = std::string("camp002");
    info["IsCompleted"] = true;
    info["TimePassed"] = TimeHelper::FormatElapsedSecondsAndMilliseconds(elapsed);
    info["BaseScore"] = e.Score;
    info["TotalTime"] = totalTime;
    info["RemainingHealth"] = e.RemainingHealthPercentage;
    info["TotalScore"] = e.Score + totalTime + e.RemainingHealthPercentage;
    return info;
}

void Campaign002QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    // The chapter's end: on a device its result screen; on a dedicated
    // server, which shows none, the round's verdict for every player's
    // device. The drill that self-destructs ends the run with the players
    // standing, as it always ends: the chapter is completed with its score.
    // Every cat down ends it lost.
    auto lostToPlayerDeath = std::make_shared<bool>(false);
    Add<Camp002_BeforeEndCampaignEvent>(tokens, [lostToPlayerDeath](Camp002_BeforeEndCampaignEvent& e) {
        *lostToPlayerDeath = e.EndReason == Campaign002::EEndCampaignReason::PlayerDeath;
    });
    Add<Camp002_MissionFinishedEvent>(tokens, [this, lostToPlayerDeath](Camp002_MissionFinishedEvent& e) {
        if (!HasLocalPlayer(runner)) {
            if (*lostToPlayerDeath)
                QuestCompleteSteps::RecordLoss(missionManager, false);
            else
                WinOnServer(missionManager);
            return;
        }
        QuestCompleteSteps::ClearScreens();
        QuestCompleteSteps::OpenResults(Result(e, loom::Time::time()));
    });
    auto tryFinish = [] {
        Log::Info("Campaign002QuestComplete.TryFinishMissionIfAllPlayersAreDead");
        if (Agents::AgentManager::AreAllPlayerSideCatsDead() &&
            QuestCompleteHooks::endChapter002OnPlayerDeath)
            QuestCompleteHooks::endChapter002OnPlayerDeath();
    };
    Add<PlayerManager_PlayerLeftEvent>(tokens, tryFinish);
    Add<PlayerDyingServerEvent>(tokens, tryFinish);
    Add<FriendlyCharacterKilledServerEvent>(tokens, tryFinish);
    EndServerRoundOnVerdict(tokens, questRunner);
}

void Campaign003QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    // A device tries again in place after an orb fell. A dedicated server
    // shows no result screen and restarts nothing: the chapter's end there
    // is the round's verdict for every player's device (the time run out
    // with both orbs standing wins, an orb destroyed loses), and its
    // clients, which heard that verdict, show how it ended.
    Add<Camp003_MissionFinishedEvent>(tokens, [this](Camp003_MissionFinishedEvent& e) {
        if (JudgedOnServer(runner, missionManager, e.IsCompleted)) return;
        const bool clientOfServer = runner && runner->isClient();
        if (!e.IsCompleted && !clientOfServer) {
            if (missionManager) missionManager->RestartMission();
            return;
        }
        ViewInfo info;
        info["QuestID"] = std::string("camp003");
        info["IsCompleted"] = e.IsCompleted;
        info["TimePassed"] = e.TimePassed;
        info["SmallBugKilledAmount"] = e.SmallBugKilledAmount;
        info["BigBugKilledAmount"] = e.BigBugKilledAmount;
        info["TopOreHpRemainingPercentage"] = e.TopOreHpRemaining;
        info["BottomOreHpRemainingPercentage"] = e.BottomOreHpRemaining;
        StartSequence(ResultSequence(std::move(info), 0.5f, 1.5f, true));
    });
    // In this chapter the first fall loses the attempt.
    auto failed = [this] { QuestCompleteSteps::RecordLoss(missionManager, false); };
    Add<PlayerManager_PlayerLeftEvent>(tokens, failed);
    Add<PlayerDyingServerEvent>(tokens, failed);
    Add<FriendlyCharacterKilledServerEvent>(tokens, failed);
    EndServerRoundOnVerdict(tokens, questRunner);
    Add<ResultPanelCompleteEvent>(tokens, [] {
        StartSequence([]() -> loom::Routine {
            IMessageHub* hub = RoundHub();
            const auto running = QuestCompleteHooks::isEssentialDownloadRunning;
            if (running && running()) {
                if (hub) hub->Publish<StillDownloadingEssentialBundleAfterTutorialEvent>();
                Networking::PauseService::TrySingleplayerPauseGame(true);
                // Named: this compiler destroys a lambda built inside the
                // awaited expression twice, and the copy of the hook with it.
                loom::WaitWhile downloading([running] { return running(); });
                co_await downloading;
                Networking::PauseService::TrySingleplayerPauseGame(false);
                if ((hub = RoundHub()))
                    hub->Publish<FinishWaitDownloadingEssentialBundleAfterTutorialEvent>();
            }
            if ((hub = RoundHub())) hub->Publish<ShowQuitButtonInCamp003ResultViewEvent>();
        }());
    });
}

void Campaign003QuestComplete::OnRestart() {
    if (IMessageHub* hub = RoundHub()) hub->Publish<RestartQuestEvent>();
}

void Campaign004QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    Add<Camp004_MissionFinishedEvent>(tokens, [this](Camp004_MissionFinishedEvent& e) {
        // A dedicated server retries nothing: the trial won is every
        // player's win, the trial missed every player's loss.
        if (JudgedOnServer(runner, missionManager, e.IsCompleted)) return;
        if (!e.IsCompleted) {
            if (missionManager) missionManager->RestartMission();
            return;
        }
        auto count = [&e](const char* key) {
            auto it = e.EnemyKilledCounter.find(key);
            return it == e.EnemyKilledCounter.end() ? 0 : it->second;
        };
        ViewInfo info;
        info["QuestID"] = std::string("camp004");
        info["IsCompleted"] = true;
        info["TimePassed"] = e.TimePassed;
        info["TimePassedInSecond"] = e.TimePassedInSecond;
        info["SmallBugKilledAmount"] = count("smallbug");
        info["BigBugKilledAmount"] = count("bigbug");
        info["SquirollKilledAmount"] = count("squiroll");
        info["Points"] = e.Points;
        QuestCompleteSteps::ClearScreens();
        StartSequence(ResultSequence(std::move(info), 0.0f, 1.0f, false));
    });
    // There every cat down ends the round lost too; a device alone keeps
    // its own revive and retry.
    auto allDown = [this] {
        if (!HasLocalPlayer(runner)) QuestCompleteSteps::RecordLoss(missionManager, true);
    };
    Add<PlayerManager_PlayerLeftEvent>(tokens, allDown);
    Add<PlayerDyingServerEvent>(tokens, allDown);
    Add<FriendlyCharacterKilledServerEvent>(tokens, allDown);
    EndServerRoundOnVerdict(tokens, questRunner);
}

void Campaign004QuestComplete::OnRestart() {
    if (IMessageHub* hub = RoundHub()) hub->Publish<RestartQuestEvent>();
}

void Campaign005QuestComplete::Init(TokenList& tokens, MissionManager* manager, QuestObjective* objective,
                                    QuestRunner* questRunner) {
    QuestComplete::Init(tokens, manager, objective, questRunner);
    // A dedicated server restarts no boss fight and shows no result screen:
    // the exit portal reached is every player's win, every cat down every
    // player's loss, and its clients show how it ended.
    if (!HasLocalPlayer(questRunner)) {
        Add<Camp005_MissionFinishedEvent>(tokens, [this] { WinOnServer(missionManager); });
        auto allDown = [this] { QuestCompleteSteps::RecordLoss(missionManager, true); };
        Add<PlayerManager_PlayerLeftEvent>(tokens, allDown);
        Add<PlayerDyingServerEvent>(tokens, allDown);
        Add<FriendlyCharacterKilledServerEvent>(tokens, allDown);
        EndServerRoundOnVerdict(tokens, questRunner);
        return;
    }
    EndServerRoundOnVerdict(tokens, questRunner);
    Add<PlayerDyingServerEvent>(tokens, [] {
        loom::GameObject* player = nullptr;
        if (Agents::PlayerManager::HasInstance())
            if (Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get())
                player = local->gameObject();
        if (loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages())
            messages->Send(loom::dialogue::MessageSender(player), "Campaign005", "RestartBossFight");
    });
    Add<Camp005_MissionFinishedEvent>(tokens, [](Camp005_MissionFinishedEvent& e) {
        ViewInfo info;
        info["QuestID"] = std::string("camp005");
        info["IsCompleted"] = true;
        info["TimePassed"] = TimeHelper::FormatElapsedSecondsAndMilliseconds(
            loom::Time::time() - static_cast<double>(e.StartTime));
        QuestCompleteSteps::ClearScreens();
        QuestCompleteSteps::OpenResults(std::move(info));
    });
    Add<ResultPanelCompleteEvent>(tokens, [] {
        if (QuestCompleteHooks::completeOnboarding) QuestCompleteHooks::completeOnboarding();
    });
}

void Campaign006QuestComplete::OnRestart() {
    if (IMessageHub* hub = RoundHub()) hub->Publish<RestartQuestEvent>();
}

void RegisterQuestCompleteTypes(loom::content::AssetTypes& types) {
    // Wave missions name their script as either kind of this base.
    types.RegisterCast<WaveMissionQuestComplete>();
    types.RegisterDataAsset<GeneralMissionQuestComplete>("GeneralMissionQuestComplete");
    types.RegisterDataAsset<TowerDefenceQuestComplete>("TowerDefenceQuestComplete");
    types.RegisterDataAsset<GeneralQuestComplete>("GeneralQuestComplete");
    types.RegisterDataAsset<Tutorialm00g002QuestComplete>("Tutorialm00g002QuestComplete");
    types.RegisterDataAsset<TutorialQuestComplete>("TutorialQuestComplete");
    types.RegisterDataAsset<Campaign001QuestComplete>("Campaign001QuestComplete");
    types.RegisterDataAsset<Campaign002QuestComplete>("Campaign002QuestComplete");
    types.RegisterDataAsset<Campaign003QuestComplete>("Campaign003QuestComplete");
    types.RegisterDataAsset<Campaign004QuestComplete>("Campaign004QuestComplete");
    types.RegisterDataAsset<Campaign005QuestComplete>("Campaign005QuestComplete");
    types.RegisterDataAsset<Campaign006QuestComplete>("Campaign006QuestComplete");
}

}  // namespace Quillmoor::Missions
