/*
 * Runs a timed chapter as a tick-driven state machine on the state authority and reports its
 * events to the device. Spawned resets the state and hooks up messages, hub events and the
 * player-death hook; a start message then opens the first stage. From there FixedUpdateNetwork
 * compares the current tick with stored ticks to advance stages, expire drills, respawn what is
 * due and finish. Spawn callbacks feed back into the same lists: a destroyed drill leaves
 * _spawnedDrills and queues a respawn. Ending takes two steps, a decision that clears
 * _isCampaignActive and a later tick that publishes the result and clears the map. Peers without
 * state authority keep no drill records and finish from the networked score.
 */
#include "campaigns/chapters/Campaign002.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/util/CommonUtilities.h"
#include "enemies/bosses/SpotlightAttack.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "missions/NetGameManager.h"
#include "missions/QuestCompleteScripts.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "ui/bars/WorldBars.h"

namespace Quillmoor::Campaigns {

namespace {
std::string Text(loom::Vector3 v) {
    return loom::Format("({0}, {1}, {2})", v.x, v.y, v.z);
}

// The name passed to SpawnCharacter: the network object's template name when there is one,
// otherwise the game object's own name. The agent must not be null, so both spawn methods check
// their prefab first.
std::string TemplateName(const Agents::CharacterAgent* agent) {
    const loom::net::NetworkObject* object = agent->object();
    return object && !object->templateName().empty() ? object->templateName() : agent->gameObject()->name();
}

// Does nothing when the drill, its attack component or the beam animator is absent, so callers can
// pass the result of a spawn unchecked. FixedUpdateNetwork calls it again on each tick that a
// drill spends under the warning threshold.
void ResetAndSet(Agents::CharacterAgent* drill, const char* trigger) {
    if (!drill) return;
    auto* attack = drill->GetComponent<Enemies::RIK_PCEE_Attack>();
    if (loom::animation::Animator* beam = attack ? attack->LightBeamAnimator() : nullptr) {
        beam->ResetTrigger(trigger);
        beam->SetTrigger(trigger);
    }
}

}  // namespace

// Both ticks are taken from the same runner tick, so the self-destruct time and the elapsed time
// used for scoring count from one starting point.
SpawnedDrillData::SpawnedDrillData(int32_t id, const loom::net::NetworkRunner& runner,
                                   Agents::CharacterAgent* drill, float selfDestructDuration,
                                   loom::Vector3 spawnPosition)
    : Id(id),
      DrillInstance(drill),
      SelfDestructTick(ChapterTicks::EndTick(runner.tick(), selfDestructDuration, runner.tickRate())),
      SpawnPosition(spawnPosition),
      SpawnTick(runner.tick()) {}

Campaign002::Campaign002() {
    Instance = this;
}
// Another chapter object may have taken the slot since, so it is emptied only if it still points
// here.
Campaign002::~Campaign002() {
    if (Instance.get() == this) Instance = nullptr;
}

// Whole seconds left plus a flat 10. In the default rounding mode halves go to the even number:
// 12.5 seconds left gives 12 + 10 = 22, and 13.5 gives 14 + 10 = 24.
int32_t Campaign002::DrillScore(float secondsLeft) {
    return static_cast<int32_t>(std::nearbyint(secondsLeft)) + 10;
}

// A maximum of zero or less yields 0 instead of a division by zero. For example 3 of 8 is 37.5 and
// becomes 38, while 1 of 8 is 12.5 and becomes 12.
int32_t Campaign002::HealthPercent(int32_t currentHP, int32_t maxHP) {
    if (maxHP <= 0) return 0;
    return static_cast<int32_t>(
        std::nearbyint(static_cast<float>(currentHP) / static_cast<float>(maxHP) * 100.0f));
}

// Reads the runner, so it may be called only while this object is spawned. OnMessage and
// OnBeforeEndCampaign test IsSpawned before taking a path that leads here.
int32_t Campaign002::NextTickPlus(float seconds) const {
    return ChapterTicks::EndTick(runner()->tick(), seconds, runner()->tickRate());
}

// The keys are the names used in the scene's document. Those for assets and prefabs bind to the
// reference and template members, not to the pointers of the same name, which
// ResolveSceneReferences fills afterwards. A changed key no longer matches documents written with
// the old one.
void Campaign002::Reflect(loom::Fields<Campaign002>& f) {
    f.Add("_catCharacterSO", &Campaign002::_catCharacterSOReference)
        .Add("_primaryWeaponSO", &Campaign002::_primaryWeaponSOReference)
        .Add("_augmentSkillWeaponSO", &Campaign002::_augmentSkillWeaponSOReference)
        .Add("_drillSpawnPositions", &Campaign002::_drillSpawnPositions)
        .Add("_drillPrefab", &Campaign002::_drillTemplate)
        .Add("_drillSelfDestructCountdownDuration", &Campaign002::_drillSelfDestructCountdownDuration)
        .Add("_drillRespawnDelay", &Campaign002::_drillRespawnDelay)
        .Add("_drillMinRespawnRadius", &Campaign002::_drillMinRespawnRadius)
        .Add("_spotlightSpawnPositions", &Campaign002::_spotlightSpawnPositions)
        .Add("_spotlightPrefab", &Campaign002::_spotlightTemplate)
        .Add("_spotlightRespawnDelay", &Campaign002::_spotlightRespawnDelay)
        .Add("_delayBetweenDrillSelfDestructAndCampaignEnd",
             &Campaign002::_delayBetweenDrillSelfDestructAndCampaignEnd)
        .Add("_drillSelfDestructWarningThreshold", &Campaign002::_drillSelfDestructWarningThreshold)
        .Add("_stageDataList", &Campaign002::_stageDataList);
}

// Has to run before anything reads the pointers, which is why Spawned and OnValidate both begin
// with it.
void Campaign002::ResolveSceneReferences() {
    ChapterFrame::Resolve(_catCharacterSO, _catCharacterSOReference);
    ChapterFrame::Resolve(_primaryWeaponSO, _primaryWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    ChapterFrame::Resolve(_drillPrefab, *gameObject(), _drillTemplate);
    ChapterFrame::Resolve(_spotlightPrefab, *gameObject(), _spotlightTemplate);
}

// Collects every failure instead of stopping at the first, so one run shows all that is unset. An
// empty result means that no check failed.
std::vector<std::string> Campaign002::OnValidate() {
    ResolveSceneReferences();
    std::vector<std::string> failures;
    const std::string path = CommonUtilities::GetParentGameObjectNameRecursively(gameObject());
    for (const auto& [agent, name] :
         {std::pair{_drillPrefab, "_drillPrefab"}, std::pair{_spotlightPrefab, "_spotlightPrefab"}})
        if (!agent) {
            CommonUtilities::AssertIsNotNull(gameObject(), agent, name);
            failures.push_back(path + ": " + name + " is null!");
        }
    // The last of the four loadout entries is null because this chapter sets three; the loadout
    // built in Spawned has the same shape.
    for (std::string& line : ChapterFrame::CheckConfiguration(
             gameObject(), {_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr}))
        failures.push_back(std::move(line));
    return failures;
}

void Campaign002::Spawned() {
    ResolveSceneReferences();
    Instance = this;
    _network_isSelfDestructWarningEnabled.OnChanged([this](bool, bool) { OnWarningChanged(); });
    // The networked values belong to the state authority; other peers read them and must leave
    // them alone here.
    if (HasStateAuthority()) {
        _network_isSelfDestructWarningEnabled = false;
        _network_totalScore = 0;
    }
    // Everything from here to the message registration is local to this peer and is reset so that
    // a repeated spawn does not inherit drills, queues or ticks from the previous run.
    _finishPublished = false;
    _isCampaignActive = false;
    _campaignStartTime = 0.0f;
    _spawnedDrills.clear();
    _dataToRespawnDrill.clear();
    _ticksToSpawnSpotlight.clear();
    _accumulatedDrillCount = _currentStageIndex = _goToNextStageTick = _totalScore = _endCampaignTick = 0;
    _messages.Register(this, {{"Tutorial", nullptr}, {"Common", nullptr}});
    if (auto* hub = MessageHubSingleton::Instance()) {
        // The loadout is built when the event arrives, not at subscription, so it uses the
        // pointers as they are at that moment. The callback captures this, so its token is kept
        // for Despawned to unsubscribe.
        _tokenList.push_back(hub->Subscribe<Missions::NetGameManager_OnBeforeTeleportPlayers>([this] {
            const ChapterLoadout loadout{_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr};
            // A dedicated server has no cat of its own: it equips every
            // player's, so that their weapons and stats are decided once.
            if (ChapterFrame::LocalPlayer())
                ChapterFrame::EquipLocalPlayer(loadout);
            else
                ChapterFrame::EquipPlayersWithoutLocalPlayer(loadout);
        }));
        _tokenList.push_back(
            hub->Subscribe<MessageHubEvents::GameCompleteEvent>([this] { OnGameComplete(); }));
    }
    // The hook captures nothing and looks the chapter up through Instance on each call. Despawned
    // can therefore leave it installed: once the slot is empty, the call does nothing.
    Missions::QuestCompleteHooks::endChapter002OnPlayerDeath = [] {
        if (Campaign002* chapter = Instance.get())
            chapter->OnBeforeEndCampaign(EEndCampaignReason::PlayerDeath);
    };
    CatCharacterSO = _catCharacterSO;
}

void Campaign002::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // The subscribed callbacks hold a raw this pointer, so they have to be gone before the object
    // is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    _messages.Release(this);
    if (Instance.get() == this) Instance = nullptr;
}

// Turns a change of the shared flag into an event on this device, so a peer that does not run the
// schedule can show the warning as well.
void Campaign002::OnWarningChanged() {
    PublishOnDevice(Camp002_SelfDestructWarningToggledEvent{_network_isSelfDestructWarningEnabled.Get()});
}

// Both the message and its parameter have to match exactly; everything else is just logged. The
// chapter must be spawned because starting it computes a stage tick from the runner.
void Campaign002::OnMessage(const loom::dialogue::MessageArgs& args) {
    Logger::Log("Campaign002.OnMessage: " + args.message + ": " + args.parameter);
    if (args.message == "Common" && args.parameter == "MissionStarted" && IsSpawned()) StartCampaign();
}

void Campaign002::StartCampaign() {
    Logger::Log("Campaign002: Start Campaign");
    PublishOnDevice(Camp002_StartCampaign{});
    // Must be set before GoToNextStage, which returns at once while the chapter is inactive.
    _isCampaignActive = true;
    _finishPublished = false;
    _campaignStartTime = loom::Time::time();
    // One before the first stage, since GoToNextStage moves to the index plus one.
    _currentStageIndex = -1;
    GoToNextStage();
}

// Called once at the start and then whenever the stage tick is reached. Past the last stage it
// returns without changing the index or the tick, so that stage lasts until the chapter ends.
void Campaign002::GoToNextStage() {
    if (!_isCampaignActive) return;
    const int32_t i = _currentStageIndex + 1;
    if (i >= static_cast<int32_t>(_stageDataList.size())) return;
    Logger::Log(loom::Format("Campaign002.GoToNextStage: going to index {0}", i));
    _currentStageIndex = i;
    const StageData& stage = _stageDataList[static_cast<size_t>(i)];
    const StageData* previous = i >= 1 ? &_stageDataList[static_cast<size_t>(i - 1)] : nullptr;
    // Stages hold totals, so just the increase over the previous stage is spawned: totals of 2, 3
    // and 5 drills spawn 2, then 1, then 2. An equal or lower total spawns none and removes none.
    // The comparison is with the configured total, not with the drills now standing, because
    // destroyed ones return through the respawn queue.
    const int32_t drills = stage.NumberOfDrills - (previous ? previous->NumberOfDrills : 0);
    const int32_t spotlights = stage.NumberOfSpotlights - (previous ? previous->NumberOfSpotlights : 0);
    // SpawnDrill records each drill before the next pass, so the following search already sees
    // that place as taken.
    for (int32_t k = 0; k < drills; ++k) {
        loom::Vector3 place;
        if (TryGetAnyFreePlace(place)) SpawnDrill(place);
    }
    for (int32_t k = 0; k < spotlights; ++k) SpawnSpotlight();
    _goToNextStageTick = NextTickPlus(stage.Duration);
}

void Campaign002::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    // Resimulated ticks are skipped because they replay ticks already handled; without this,
    // spawns and expiries would happen twice.
    if (!r || !HasStateAuthority() || r->isResimulation()) return;
    const int32_t t = r->tick();
    // The full countdown in ticks, rounded up: 30 seconds at 60 ticks per second is 1800. With a
    // threshold of 0.25 the warning starts when fewer than 450 ticks remain; at exactly 450 the
    // ratio equals the threshold and does not count. A countdown of zero gives no warning and
    // avoids dividing by zero.
    const int32_t C = static_cast<int32_t>(
        std::ceil(static_cast<double>(_drillSelfDestructCountdownDuration) * r->tickRate()));
    bool anyWarning = false;
    for (const SpawnedDrillData& drill : _spawnedDrills) {
        if (C > 0 && _drillSelfDestructWarningThreshold >
                         static_cast<float>(drill.SelfDestructTick - t) / static_cast<float>(C)) {
            anyWarning = true;
            ResetAndSet(drill.DrillInstance, "SelfDestructWarningTrigger");
        }
    }
    // One flag stands for all drills: it stays up while at least one is below the threshold.
    // Drills are removed further down, so an expiring drill still counts in its last tick and the
    // flag can drop on the next.
    if (anyWarning != _network_isSelfDestructWarningEnabled.Get())
        _network_isSelfDestructWarningEnabled = anyWarning;

    if (t == std::max(0, _goToNextStageTick)) GoToNextStage();

    // A drill that self-destructs leaves the standing list: it no longer
    // warns, holds its place or scores.
    for (size_t k = 0; k < _spawnedDrills.size();) {
        // The index moves on only when nothing was erased, since erasing shifts the next drill
        // into the same slot.
        if (t != std::max(0, _spawnedDrills[k].SelfDestructTick)) {
            ++k;
            continue;
        }
        // Copied out because the record is gone after the erase, while the log and the event still
        // need the id.
        const int32_t id = _spawnedDrills[k].Id;
        _spawnedDrills.erase(_spawnedDrills.begin() + static_cast<std::ptrdiff_t>(k));
        Logger::Log(loom::Format("Campaign002: Drill {0} Self destruct!", id));
        PublishOnDevice(Camp002_DrillSelfDestructEvent{id});
        // If two drills expire on the same tick, both publish their event, but the first has
        // already made the chapter inactive and so the second does not end it again.
        if (_isCampaignActive) OnBeforeEndCampaign(EEndCampaignReason::DrillSelfDestruct);
    }

    // Has to follow the drill loop: a self-destruct there sets the end tick, and one equal to the
    // current tick would be missed if this test came earlier.
    if (t == std::max(0, _endCampaignTick)) EndCampaign();

    // Respawns stop as soon as the end is decided, although standing drills go on warning and
    // expiring until EndCampaign.
    if (_isCampaignActive) {
        std::vector<RespawnData> due;
        std::vector<RespawnData> waiting;
        for (const RespawnData& entry : _dataToRespawnDrill)
            (t < entry.SpawnTick ? waiting : due).push_back(entry);
        // The queue is replaced before anything spawns, so an entry added by a callback during a
        // spawn is kept and not overwritten. The spotlight queue below follows the same order.
        _dataToRespawnDrill = std::move(waiting);
        for (const RespawnData& entry : due) {
            loom::Vector3 place;
            if (TryGetFreePlaceAwayFrom(entry.PreviousPosition, place)) SpawnDrill(place);
        }
    }
    if (_isCampaignActive) {
        std::vector<int32_t> waiting;
        int32_t dueCount = 0;
        for (int32_t tick : _ticksToSpawnSpotlight) {
            if (t < tick)
                waiting.push_back(tick);
            else
                ++dueCount;
        }
        _ticksToSpawnSpotlight = std::move(waiting);
        for (int32_t k = 0; k < dueCount; ++k) SpawnSpotlight();
    }
}

void Campaign002::Render() {
    // While the chapter is inactive the current time is sent as the start time, so the time
    // elapsed since it is zero.
    PublishOnDevice(Camp002_UpdateTimerEvent{_isCampaignActive ? _campaignStartTime : loom::Time::time()});
}

// Compares with the recorded spawn positions, not with where a drill is now. The limit is on the
// squared distance, so places closer than 0.00001 units count as the same one.
bool Campaign002::IsOccupied(loom::Vector3 place) const {
    return std::any_of(_spawnedDrills.begin(), _spawnedDrills.end(), [place](const SpawnedDrillData& d) {
        return (d.SpawnPosition - place).sqrMagnitude() < 1e-10f;
    });
}

bool Campaign002::TryGetAnyFreePlace(loom::Vector3& place) const {
    if (_drillSpawnPositions.empty()) {
        Logger::LogError(
            "Campaign002.TryGetRandomAvailableDrillSpawnPosition: no drill spawn positions available!");
        return false;
    }
    // Each place holds one drill, so with as many drills as places the random search below would
    // use up all its attempts for nothing.
    if (_spawnedDrills.size() >= _drillSpawnPositions.size()) {
        Logger::LogError(loom::Format(
            "Campaign002.TryGetRandomAvailableDrillSpawnPosition: Max drill count ({0}) reached!",
            _drillSpawnPositions.size()));
        return false;
    }
    return TryPick(_drillSpawnPositions, place);
}

// Prefers free places strictly farther than the minimum radius from the old one. With a radius of
// 5 and free places at distances 3, 5 and 8, only the last qualifies. If none does, any free place
// will do, including the one just vacated.
bool Campaign002::TryGetFreePlaceAwayFrom(loom::Vector3 previous, loom::Vector3& place) const {
    if (_drillSpawnPositions.empty()) {
        Logger::LogError(
            "Campaign002.TryGetRandomAvailableDrillSpawnPosition: no drill spawn positions available!");
        return false;
    }
    std::vector<loom::Vector3> candidates;
    for (const loom::Vector3& p : _drillSpawnPositions)
        if (!IsOccupied(p) && (p - previous).magnitude() > _drillMinRespawnRadius) candidates.push_back(p);
    if (candidates.empty()) return TryGetAnyFreePlace(place);
    // Every candidate is already known to be free, so the first draw succeeds.
    return TryPick(candidates, place);
}

// Draws at random until a free place turns up and gives up after kMaxRetry draws, leaving the
// output untouched. The list must not be empty. With 3 of 4 places taken, an even draw misses
// three times in four, so 101 misses in a row are extremely unlikely.
bool Campaign002::TryPick(const std::vector<loom::Vector3>& from, loom::Vector3& place) const {
    for (int32_t attempt = 0; attempt < kMaxRetry; ++attempt) {
        const loom::Vector3 candidate =
            from[static_cast<size_t>(loom::Random::Range(0, static_cast<int32_t>(from.size())))];
        if (!IsOccupied(candidate)) {
            place = candidate;
            return true;
        }
    }
    Logger::LogError("Campaign002.TryGetRandomAvailableDrillSpawnPosition: Max retry!");
    return false;
}

void Campaign002::SpawnDrill(loom::Vector3 place) {
    // Only the state authority spawns: elsewhere the record would stand for
    // a drill that never came, never falls and never self-destructs.
    if (!_isCampaignActive || !HasStateAuthority()) return;
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !_drillPrefab) return;
    // Ids start at 1 and are not reused within a run, so a late death callback cannot hit a newer
    // drill at the same place.
    const int32_t id = ++_accumulatedDrillCount;
    Logger::Log(loom::Format("Campaign002: spawning drill {0} at {1}...", id, Text(place)));
    auto parameters = std::make_shared<Agents::CharacterBehaviorSpawnParameters>();
    parameters->WithAutoStartBehaviorTree(true);
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition(place)
        .WithBehaviorTreeParameters(parameters)
        .WithOtherParameter("SpawnWallsOnSpawned", true);
    // The same duration goes to the bar, the record and the event, which keeps the displayed
    // countdown in line with the tick at which the drill expires.
    const float duration = _drillSelfDestructCountdownDuration;
    request->OnBeforeSpawnedDelegate = [duration](loom::net::NetworkRunner&,
                                                  loom::net::NetworkObject& object) {
        auto* bar = object.gameObject()->GetComponentInChildren<SelfDestructBar>();
        if (!bar) {
            Logger::LogError("RIK_PCEE does not have SelfDestructBar in children!");
            return;
        }
        bar->OnBeforeSpawn(true, duration);
    };
    // The callback may run after the chapter is gone, so it holds a handle and the drill's id
    // instead of pointers to either.
    const loom::Handle<Campaign002> self(this);
    request->Server_OnAgentDeadCallback = [self, id](Agents::Agent*) {
        if (Campaign002* chapter = self.Get()) chapter->OnDrillDestroyed(id);
    };
    Agents::CharacterAgent* drill = spawner->SpawnCharacter(TemplateName(_drillPrefab), request);
    _spawnedDrills.emplace_back(id, *runner(), drill, duration, place);
    PublishOnDevice(Camp002_DrillSpawnedEvent{id, duration});
    ResetAndSet(drill, "SelfDestructIdleTrigger");
}

void Campaign002::OnDrillDestroyed(int32_t id) {
    auto found = std::find_if(_spawnedDrills.begin(), _spawnedDrills.end(),
                              [id](const SpawnedDrillData& d) { return d.Id == id; });
    // A drill that already self-destructed, or one outliving the end, has
    // nothing left to score or replace.
    if (found == _spawnedDrills.end()) return;
    const int32_t t = runner()->tick();
    // Time is counted in ticks. With a 60 second countdown at 60 ticks per second, a drill
    // destroyed after 1200 ticks has 20 seconds elapsed and 40 left, which scores 50.
    const float elapsed = runner()->deltaTime() * static_cast<float>(t - found->SpawnTick);
    const float left = _drillSelfDestructCountdownDuration - elapsed;
    if (_isCampaignActive) {
        _totalScore += DrillScore(left);
        if (HasStateAuthority()) _network_totalScore = _totalScore;
        PublishOnDevice(Camp002_UpdateScoreEvent{_totalScore});
    }
    // Copied before the erase, which invalidates the found record; the respawn entry needs the
    // position to keep its distance from it.
    const loom::Vector3 place = found->SpawnPosition;
    _spawnedDrills.erase(found);
    PublishOnDevice(Camp002_DrillDestroyedEvent{id});
    _dataToRespawnDrill.push_back({NextTickPlus(_drillRespawnDelay), place});
    Logger::Log(loom::Format("Campaign002: drill {0} destroyed. Time elapsed since spawn: {1}", id, elapsed));
}

// Unlike drills, spotlights have no occupancy test, so two may be placed at the same position.
void Campaign002::SpawnSpotlight() {
    if (!_isCampaignActive || !HasStateAuthority() || _spotlightSpawnPositions.empty() || !_spotlightPrefab)
        return;
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return;
    const loom::Vector3 place = _spotlightSpawnPositions[static_cast<size_t>(
        loom::Random::Range(0, static_cast<int32_t>(_spotlightSpawnPositions.size())))];
    Logger::Log("Campaign002: spawning spotlight at " + Text(place) + "...");
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition(place);
    Agents::CharacterAgent* spotlight = spawner->SpawnCharacter(TemplateName(_spotlightPrefab), request);
    if (auto* attack = spotlight ? spotlight->GetComponent<Enemies::SpotlightAttack>() : nullptr) {
        const loom::Handle<Campaign002> self(this);
        // Spotlights are not kept in a list; this callback is what brings one back, by queueing a
        // tick that FixedUpdateNetwork picks up while the chapter is active.
        attack->Server_OnDespawnSelf = [self] {
            if (Campaign002* chapter = self.Get())
                chapter->_ticksToSpawnSpotlight.push_back(
                    chapter->NextTickPlus(chapter->_spotlightRespawnDelay));
        };
    }
    PublishOnDevice(Camp002_SpotlightSpawnedEvent{});
}

void Campaign002::OnBeforeEndCampaign(EEndCampaignReason endReason) {
    if (!_isCampaignActive || !IsSpawned()) return;
    // Cleared at once, not at the end tick, so that during the delay no drill scores, no stage
    // starts and nothing respawns.
    _isCampaignActive = false;
    PublishOnDevice(Camp002_BeforeEndCampaignEvent{endReason});
    _endCampaignTick = NextTickPlus(_delayBetweenDrillSelfDestructAndCampaignEnd);
}

void Campaign002::PublishFinished(int32_t score) {
    // Once a run: the state authority finishes at its end tick, a peer that
    // does not run the schedule on the verdict that end brings every player.
    if (_finishPublished) return;
    _finishPublished = true;
    // Stays 0 when this device has no local player or the player has no health, as on a dedicated
    // server.
    int32_t percent = 0;
    if (Agents::Agent* player = ChapterFrame::LocalPlayer())
        if (Agents::IHealth* health = player->GetHealth())
            percent = HealthPercent(health->CurrentHP(), health->RuntimeMaxHP());
    PublishOnDevice(Camp002_MissionFinishedEvent{score, percent, _campaignStartTime});
}

void Campaign002::OnGameComplete() {
    // The state authority's own end tick finishes its chapter; elsewhere the
    // round's verdict is the only end this peer hears.
    if (!IsSpawned() || HasStateAuthority()) return;
    _isCampaignActive = false;
    // Drills are recorded only on the state authority, so the local total does not grow on this
    // peer and the networked score is used instead.
    PublishFinished(_network_totalScore.Get());
}

void Campaign002::EndCampaign() {
    _isCampaignActive = false;
    Logger::Log("Campaign002: End Campaign");
    PublishFinished(_totalScore);
    // Nothing of the ended round may warn, score or come back.
    _spawnedDrills.clear();
    _dataToRespawnDrill.clear();
    _ticksToSpawnSpotlight.clear();
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_DespawnAllCharacters();
}

}  // namespace Quillmoor::Campaigns
