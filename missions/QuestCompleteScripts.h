#pragma once
// The quest-complete scripts: for one kind of mission each, they turn the
// round's hub events into the revive offer, the loss or the win (through
// the mission manager's calls), hand the round manager the result, set the
// game context's just-ended flags and open the result panel with its view
// information. The mission manager initialises the script after the
// objective; every subscription goes into the manager's token list, so it
// ends when the manager goes.
//
// Main thread only; the result sequences wait in real time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/hub/events/MissionEvents.h"
#include "missions/QuestObjective.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Missions {

class GameRoundManager;

// What the scripts need of the layers above this one; each installs its
// answer at boot. Unset hooks do nothing.
struct QuestCompleteHooks {
    // The running chapter-002 script ends for a player death.
    static inline std::function<void()> endChapter002OnPlayerDeath;
    // Whether the essential download the tutorial started still runs.
    static inline std::function<bool()> isEssentialDownloadRunning;
    // The end of the first-run onboarding after chapter 005's result.
    static inline std::function<void()> completeOnboarding;
    // The onboarding run of m00g002: cat 51's display and weapon 11048 for
    // the local player.
    static inline std::function<void()> initTutorialCatAndWeapon;
    // Whether a mission id comes after the profile's last completed one; by
    // default the runtime profile's answer.
    static inline std::function<bool(const std::string&)> hasCompletedNewMission;
};

// Shared steps of the scripts.
class QuestCompleteSteps {
public:
    // The loss record: once per round (the failure time still −1) and, with
    // `requireAllCatsDead`, only when every player-side cat is dead; sets the
    // failure time and sends the loss call. False when nothing was recorded.
    static bool RecordLoss(MissionManager* manager, bool requireAllCatsDead);
    // The same for a player who gave up: every player agent must be dead
    // (companion cats are not waited for).
    static bool RecordGivenUpLoss(MissionManager* manager);
    static void ClearScreens();
    static void OpenTransition();
    static void OpenResults(ViewInfo viewInformation);
    // The round time, halves to even, as minutes and seconds.
    static std::string RoundTimeText(float networkGameRoundTime);
    // The general missions' view information of a round's end.
    static ViewInfo GeneralResult(const std::string& questId,
                                  const MessageHubEvents::MissionCompletedEvent& e);
    // The game end: a win tells the round manager at once; a loss shows the
    // failure display first, except on a peer without a local player (a
    // dedicated server), which tells it at once.
    static void GameEnd(bool isWin);
    static GameRoundManager* RoundManager();
    static std::string SessionQuestId();
};

// General (wave) missions and tower defence: the revive panel until one
// advert continue, then the loss.
class WaveMissionQuestComplete : public QuestComplete {
public:
    // How long the state authority waits for the offered device's answer, in
    // real seconds. The panel has no countdown of its own: this covers a
    // rewarded advert of up to a minute, its loading and a retry, and the
    // link's delay. A device silent for longer (connected, its panel left
    // open) has turned the revive down: its panel is closed, and its late
    // answer is not taken.
    static constexpr float kReviveAnswerSeconds = 90.0f;

    bool _watchedAd = false;
    bool _isInRevivePanel = false;

    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    void OnRestart() override;
    void OnTemporaryLose(const TemporarilyFailMissionEvent& e);
    virtual void MissionFailed() = 0;
    void OnGameCompleteEvent(const MessageHubEvents::GameCompleteEvent& e);

protected:
    // This peer's own player; none on a dedicated server.
    loom::net::PlayerRef OwnPlayer() const;
    // The panel is for this peer's own dying player, or a fallen tower.
    bool OffersRevivePanel(const TemporarilyFailMissionEvent& e) const;
    // The state authority (a dedicated server, or a hosting device for its
    // joiners) offers the panel on the fallen player's own device and waits
    // for its answer: no loss is judged while an offer is open.
    bool OffersRemoteRevive(const TemporarilyFailMissionEvent& e) const;
    // A state authority with no player of its own (a dedicated server) has
    // no screen for a fallen tower's panel: it offers the revive on the
    // devices of the room's players who have not yet continued after an
    // advert this round. The first Yes rebuilds the towers and closes the
    // other offers; the loss waits until every offer is answered No, timed
    // out or left with its player.
    bool OffersTowerToTheRoom(const TemporarilyFailMissionEvent& e) const;
    void OfferTowerToTheRoom();
    void OnReviveOffered();
    void OnReviveOfferClosed();
    void OnReviveAnswered(const ReviveAnsweredEvent& e);
    // The open offer to `player` closes with its answer, or as turned down
    // once its time is up.
    void CloseReviveOffer(loom::net::PlayerRef player, bool continues);
    loom::Routine ReviveAnswerDeadline(loom::net::PlayerRef player, uint32_t serial);
    void OnPlayerLeft();
    void JudgeLoss();
    // Whether the last failure came from a give-up.
    bool _givenUp = false;
    // An offer a device shows now; its serial tells it from a later offer to
    // the same player, so that an old deadline leaves the new one alone.
    // A player's device shows one panel: an offer for its own fall may also
    // stand for a fallen tower, which its Yes rebuilds as well.
    struct OpenReviveOffer {
        loom::net::PlayerRef player;
        uint32_t serial = 0;
        bool ownFall = true;
        bool tower = false;
    };
    void OpenOffer(loom::net::PlayerRef player, bool ownFall, bool tower);
    // On the state authority: the offers open now, and the players who went
    // on after an advert (offered no more this round).
    std::vector<OpenReviveOffer> _awaitingRevive;
    std::vector<loom::net::PlayerRef> _continuedAfterAd;
    // Never reset, so a deadline from an earlier round finds no offer of its own.
    uint32_t _nextOfferSerial = 0;
};

class GeneralMissionQuestComplete final : public WaveMissionQuestComplete {
public:
    // The loss waits for every cat on the players' side, so the state
    // authority checks it again when a friendly character falls: a round
    // whose AI cat outlives its players is lost when the cat falls too.
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    void MissionFailed() override;
    static void Reflect(Fields<GeneralMissionQuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class TowerDefenceQuestComplete final : public WaveMissionQuestComplete {
public:
    void MissionFailed() override;
    static void Reflect(Fields<TowerDefenceQuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

// General quests that end at the extraction portal, and the onboarding run
// of m00g002.
class GeneralQuestComplete : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    static std::string ModifiedFromSecondToMinutes(int32_t totalTime);
    static void Reflect(Fields<GeneralQuestComplete>& f) { f.Inherit<QuestComplete>(); }

protected:
    void SubscribeEnd(TokenList& tokenList);
};

class Tutorialm00g002QuestComplete final : public GeneralQuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    // Only records the failure time; the round goes on.
    void CheckMissionFailed();
    static void Reflect(Fields<Tutorialm00g002QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class TutorialQuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    static void Reflect(Fields<TutorialQuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class Campaign001QuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    static void Reflect(Fields<Campaign001QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class Campaign002QuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    // The result of a chapter that started at `startTime` and ends at `now`
    // (game seconds).
    static ViewInfo Result(const Camp002_MissionFinishedEvent& e, double now);
    static void Reflect(Fields<Campaign002QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class Campaign003QuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    void OnRestart() override;
    static void Reflect(Fields<Campaign003QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class Campaign004QuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    void OnRestart() override;
    static void Reflect(Fields<Campaign004QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

class Campaign005QuestComplete final : public QuestComplete {
public:
    void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
              QuestRunner* runner) override;
    static void Reflect(Fields<Campaign005QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

// The boss chapter ends as a general quest does: leaving by the room's
// portal wins it, all players down loses it.
class Campaign006QuestComplete final : public GeneralQuestComplete {
public:
    void OnRestart() override;
    static void Reflect(Fields<Campaign006QuestComplete>& f) { f.Inherit<QuestComplete>(); }
};

void RegisterQuestCompleteTypes(loom::content::AssetTypes& types);

}  // namespace Quillmoor::Missions
