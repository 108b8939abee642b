/*
 * Runs a chapter in which waves of four enemy kinds appear during a countdown and kills are
 * counted for points. Tutorial messages drive it: one waits for the first attack, one answers
 * after a pause, and one starts the countdown. While that countdown runs, each new network tick
 * may schedule the next wave into per-kind queues and spawn whatever is due. The chapter ends
 * through PublishFinished, either when the countdown is over or when a game-complete event
 * arrives, and the result goes out once per run. Spawned must come first, since it resolves the
 * references and resets the state that the rest relies on.
 */
#include "campaigns/chapters/Campaign001.h"

#include <algorithm>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/components/CharacterBehavior.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

namespace {
// The index is the enemy id. The same order is used by the spawn queues, the numbers in
// ScheduleWave and _characterAgents, so a change in one place must be made in all of them. The
// keys index the kill counter; the names appear in log text.
constexpr const char* kKindKeys[] = {"smallbug", "bigbug", "squiroll", "minibomb"};
constexpr const char* kKindNames[] = {"Small bugs", "Big bugs", "Squirolls", "Mini bombs"};
}  // namespace

// Completed means that everything scheduled has been spawned, not that it has been killed. It also
// holds before the first wave, which is what lets that wave start.
bool Campaign001::IsCurrentWaveCompleted() const {
    return std::all_of(std::begin(_spawnQueues), std::end(_spawnQueues),
                       [](const auto& q) { return q.empty(); });
}

// The strings are the names used in the documents and do not always match the members:
// "_smallBugAgent" fills _smallBugTemplate. What is read here are references, which
// ResolveSceneReferences turns into the pointers the chapter uses.
void Campaign001::Reflect(loom::Fields<Campaign001>& f) {
    f.Add("_characterSO", &Campaign001::_characterSOReference)
        .Add("_baseWeaponSO", &Campaign001::_baseWeaponSOReference)
        .Add("_augmentSkillWeaponSO", &Campaign001::_augmentSkillWeaponSOReference)
        .Add("_currentRandomSeed", &Campaign001::_currentRandomSeed)
        .Add("StartToEndLocations", &Campaign001::_routeDocument)
        .Add("_minibombSpawnPositions", &Campaign001::_minibombSpawnPositions)
        .Add("_intervalToTriggerSelfDetonate", &Campaign001::_intervalToTriggerSelfDetonate)
        .Add("_anticipationTime", &Campaign001::_anticipationTime)
        .Add("_smallBugAgent", &Campaign001::_smallBugTemplate)
        .Add("_bigBugAgent", &Campaign001::_bigBugTemplate)
        .Add("_squirollAgent", &Campaign001::_squirollTemplate)
        .Add("_miniBombAgent", &Campaign001::_miniBombTemplate)
        .Add("_spawnIntervalData", &Campaign001::_spawnIntervalData)
        .Add("_invincibleBuff", &Campaign001::_invincibleBuffReference);
}

// Fills the pointers from the reflected references. Both OnValidate and Spawned call it, so
// neither depends on the other having run.
void Campaign001::ResolveSceneReferences() {
    ChapterFrame::Resolve(_characterSO, _characterSOReference);
    ChapterFrame::Resolve(_baseWeaponSO, _baseWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    ChapterFrame::Resolve(_invincibleBuff, _invincibleBuffReference);
    ChapterFrame::ResolveRoutes(StartToEndLocations, _routeDocument);
    ChapterFrame::Resolve(_smallBugAgent, *gameObject(), _smallBugTemplate);
    ChapterFrame::Resolve(_bigBugAgent, *gameObject(), _bigBugTemplate);
    ChapterFrame::Resolve(_squirollAgent, *gameObject(), _squirollTemplate);
    ChapterFrame::Resolve(_miniBombAgent, *gameObject(), _miniBombTemplate);
}

std::vector<std::string> Campaign001::OnValidate() {
    // Must come before the check, which is handed the resolved pointers and not the references.
    ResolveSceneReferences();
    return ChapterFrame::CheckConfiguration(gameObject(),
                                            {_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, nullptr});
}

void Campaign001::Spawned() {
    // Has to run first: the loadouts and the _characterAgents table below are built from the
    // pointers it sets.
    ResolveSceneReferences();
    // Paired with Release in OnDestroy, not in Despawned, so the registration lasts until the
    // component is destroyed.
    _messages.Register(this,
                       {{"Tutorial", nullptr}, {"Common", nullptr}, {"EnterZone", "TutorialDestination"}});
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(hub->Subscribe<GameViewCreatedEvent>([this] {
            ChapterFrame::EquipLocalPlayer({_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, nullptr});
        }));
        // A dedicated server has no game view: it equips every player's cat
        // as it comes and once more when the round has loaded.
        ChapterFrame::EquipPlayersWithoutLocalPlayerFromTheirSpawn(_tokenList, [this] {
            return ChapterLoadout{_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, nullptr};
        });
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
            [this](MessageHubEvents::GameCompleteEvent& e) { OnGameComplete(e.IsWin); }));
    }
    // Spawn times, routes and mini-bomb points are all drawn from this one generator. An added,
    // removed or reordered draw therefore changes the results that follow for the same seed.
    _random = SubtractiveRandom(SeedHash(_currentRandomSeed));
    _timePassed = 0;
    _currentAliveEnemies = 0;
    _points = 0;
    _enemyKilledCounter.clear();
    // Every kind starts with an entry of zero, so the result also lists kinds that nobody killed.
    for (const char* key : kKindKeys) _enemyKilledCounter[key] = 0;
    _characterAgents = {{0, _smallBugAgent}, {1, _bigBugAgent}, {2, _squirollAgent}, {3, _miniBombAgent}};
    // A working copy that is emptied wave by wave. The configured list stays whole, because the
    // countdown's length is summed from it.
    _spawnWaveQueue.assign(_spawnIntervalData.begin(), _spawnIntervalData.end());
    for (auto& queue : _spawnQueues) queue.clear();
    // Stands for no spawn pending. It must be larger than any real tick, since the minimum is
    // taken against it and spawning begins once the tick reaches it.
    _minSpawnTick = kNoSpawnTick;
    _lastFiredEventInSecond = 0;
    _finishPublished = false;
    CatCharacterSO = _characterSO;
}

void Campaign001::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    if (auto* hub = MessageHubSingleton::Instance()) {
        hub->Unsubscribe(_tokenList);
        // The attack listener has its own token outside _tokenList and is subscribed only while
        // the flag is set, so it is removed separately.
        if (_listeningForAttack) hub->Unsubscribe(_attackListener);
    }
    _listeningForAttack = false;
}

void Campaign001::OnDestroy() {
    _messages.Release(this);
}

void Campaign001::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != "Tutorial") return;
    if (args.parameter == "Shoot") {
        auto* hub = MessageHubSingleton::Instance();
        // A repeated "Shoot" message while one is still waiting is ignored; otherwise the first
        // token would be overwritten and its subscription could no longer be removed.
        if (!hub || _listeningForAttack) return;
        _listeningForAttack = true;
        // Answers a single attack. The flag drops before the unsubscribe, so a further press that
        // still gets through returns at once and "Shoot" is answered one time.
        _attackListener = hub->Subscribe<Agents::AttackPressedEvent>([this] {
            if (!_listeningForAttack) return;
            _listeningForAttack = false;
            if (auto* h = MessageHubSingleton::Instance()) h->Unsubscribe(_attackListener);
            ChapterFrame::SendCommon("Shoot");
        });
    } else if (args.parameter == "StartPrepareTime") {
        StartCoroutine(AnswerAfterPreparation(), "Campaign001.Prepare");
    } else if (args.parameter == "StartSwarmExtermination") {
        StartSwarmExtermination();
    }
}

loom::Routine Campaign001::AnswerAfterPreparation() {
    // Five seconds of real time before the dialogue gets its answer.
    co_await loom::WaitForSecondsRealtime(5.0f);
    ChapterFrame::SendCommon("StartPrepareTime");
}

void Campaign001::StartSwarmExtermination() {
    if (_spawnIntervalData.empty()) {
        Logger::LogError(
            "Unable to start Campaign001 Spawn enemy wave. SpawnIntervalData list is either null(False) or "
            "empty.");
        return;
    }
    // A second start replaces the running countdown; two at once would both advance _timePassed
    // and publish timer updates.
    if (_timerCoroutine.IsRunning()) {
        Logger::LogWarning("Timer is not null. will stop and reset again.");
        StopCoroutine(_timerCoroutine);
        _timerCoroutine = {};
    }
    _finishPublished = false;
    int32_t total = 0;
    // The countdown covers all waves together: durations of 30 and 45 give 75 seconds.
    for (const SpawnIntervalData& wave : _spawnIntervalData) total += wave.Duration;
    _timerCoroutine = StartCoroutine(Countdown(total), "Campaign001.Countdown");
    Logger::Log("Campaign001: started.");
}

void Campaign001::PublishFinished(bool completed) {
    auto* hub = MessageHubSingleton::Instance();
    // Once a run: a client ends with its own countdown and again when the
    // server's verdict reaches it, and its result screen opens once.
    if (!hub || _finishPublished) return;
    _finishPublished = true;
    Camp001_MissionFinishedEvent finished;
    finished.IsCompleted = completed;
    finished.EnemyKilledCounter = _enemyKilledCounter;
    finished.TimePassed = CampaignUtilities::ModifiedFromSecondToMinutes(_timePassed);
    hub->Publish(finished);
}

loom::Routine Campaign001::Countdown(int32_t totalSeconds) {
    int32_t remaining = totalSeconds;
    // The remaining time is published before the exit test, so zero is shown too: a total of 3
    // publishes 3, 2, 1 and 0 with three waits between them.
    for (int32_t i = 0;; ++i) {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(Camp001_TimerUpdateEvent{CampaignUtilities::ModifiedFromSecondToMinutes(remaining)});
        if (i >= totalSeconds) break;
        --remaining;
        ++_timePassed;
        // Measured from the last event, not by a remainder. With _timePassed starting at 0, a run
        // of 25 seconds fires at 10 and 20.
        if (_timePassed >= _lastFiredEventInSecond + 10) {
            if (auto* hub = MessageHubSingleton::Instance())
                hub->Publish(Camp001_PassEvery10Second{_timePassed});
            _lastFiredEventInSecond = _timePassed;
        }
        co_await loom::WaitForSecondsRealtime(1.0f);
    }
    // No spawning from here on; the routine itself finishes the chapter.
    _timerCoroutine = {};
    co_await loom::WaitForSecondsRealtime(1.0f);
    ChapterFrame::SendCommon("SwarmExterminationFinished");
    PublishFinished(true);
}

void Campaign001::OnGameComplete(bool isWin) {
    // Before its own countdown ends a device only hears a loss; a client of
    // a dedicated server also hears the server's win when the server's
    // countdown ended first.
    PublishFinished(isWin);
    // Stopping the countdown also ends the spawning, and the stopped routine never sends
    // "SwarmExterminationFinished".
    if (_timerCoroutine.IsRunning()) StopCoroutine(_timerCoroutine);
    _timerCoroutine = {};
}

void Campaign001::RecomputeMinSpawnTick() {
    _minSpawnTick = kNoSpawnTick;
    // Only the front of each queue needs a look, because ScheduleWave fills the queues in
    // ascending tick order. With all of them empty the value stays at kNoSpawnTick.
    for (const auto& queue : _spawnQueues)
        if (!queue.empty()) _minSpawnTick = std::min(_minSpawnTick, queue.front().SpawnTick);
}

void Campaign001::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    // Resimulated ticks are left out: running them again would take further waves and random draws
    // and spawn enemies twice.
    if (!r || r->isResimulation() || !_timerCoroutine.IsRunning()) return;
    const int32_t t = r->tick();
    // The next wave is taken as soon as the last enemy of the previous one has spawned, even if
    // some still live or the wave's duration has not run out. One wave at most is taken per tick.
    if (IsCurrentWaveCompleted() && !_spawnWaveQueue.empty()) {
        const SpawnIntervalData wave = _spawnWaveQueue.front();
        _spawnWaveQueue.pop_front();
        ScheduleWave(wave, t, r->tickRate());
        RecomputeMinSpawnTick();
    }
    // At or past the pending tick: a countdown stopped and restarted in
    // between must not leave the spawns behind for good.
    if (t >= _minSpawnTick) SpawnEnemiesOfTick(t);
}

void Campaign001::ScheduleWave(const SpawnIntervalData& wave, int32_t tick, int32_t tickRate) {
    // The ticks a wave may spawn on, counting both ends. At 60 ticks a second, a duration of 30
    // gives 1801, so the offsets drawn below run from 0 to 1800.
    const int32_t T = tickRate * wave.Duration + 1;
    // The limit for each kind is one enemy per four ticks on average. With 1801 ticks that is 450,
    // so 451 small bugs refuse the wave while 450 pass.
    const int32_t L = T / 4;
    const int32_t numbers[] = {wave.NumberOfSmallBug, wave.NumberOfBigBug, wave.NumberOfSquiroll,
                               wave.NumberOfMiniBomb};
    // All kinds are checked before any is queued, so a refused wave leaves the queues untouched.
    // The caller has already removed it, and the next tick goes on with the wave after it.
    for (int32_t id = 0; id < 4; ++id) {
        if (numbers[id] > L) {
            Logger::LogError(
                loom::Format("Campaign001: {0} spawn too fast ({1} in {2} ticks). Use a smaller number or a "
                             "longer duration.",
                             kKindNames[id], numbers[id], T));
            return;
        }
    }
    for (int32_t id = 0; id < 4; ++id) {
        std::vector<int32_t> draws;
        // A negative number is treated as zero here, since it would become a huge size in the
        // cast. The loop below then draws nothing for it.
        draws.reserve(static_cast<size_t>(std::max(0, numbers[id])));
        for (int32_t k = 0; k < numbers[id]; ++k) draws.push_back(_random.Next(0, T));
        // Spawning and RecomputeMinSpawnTick look only at a queue's front, so the earliest tick
        // must come first. Appending keeps that order because a wave is scheduled only when all
        // queues are empty.
        std::sort(draws.begin(), draws.end());
        for (int32_t d : draws) {
            // An offset of 0 is due on this very tick, and the caller spawns it right after
            // scheduling. Equal offsets are allowed and simply spawn together.
            _spawnQueues[id].emplace_back(tick + d, id);
            _minSpawnTick = std::min(_minSpawnTick, tick + d);
        }
    }
}

void Campaign001::SpawnEnemiesOfTick(int32_t tick) {
    // The due ids are taken out of the queues before anything spawns, so the queues are settled by
    // the time SpawnOne runs outside code. Within a tick the order is by id, with small bugs
    // first.
    std::vector<int32_t> batch;
    for (auto& queue : _spawnQueues)
        while (!queue.empty() && queue.front().SpawnTick <= tick) {
            batch.push_back(queue.front().EnemyAgentID);
            queue.pop_front();
        }
    for (int32_t id : batch) SpawnOne(id);
    RecomputeMinSpawnTick();
}

void Campaign001::SpawnOne(int32_t enemyId) {
    loom::Vector2 start, end;
    // A mini bomb draws a route too, although it uses neither end. Skipping the draw for it would
    // shift the random results of later spawns.
    if (!ChapterFrame::DrawRoute(_random, StartToEndLocations, start, end)) {
        Logger::LogError("Campaign001: no route to spawn an enemy on.");
        return;
    }
    const bool isMiniBomb = enemyId == kMiniBombId;
    loom::Vector2 at = start;
    loom::Handle<loom::GameObject> target;
    if (isMiniBomb) {
        if (_minibombSpawnPositions.empty()) {
            Logger::LogError("Campaign001: no mini-bomb point configured.");
            return;
        }
        at = _minibombSpawnPositions[static_cast<size_t>(
            _random.Next(0, static_cast<int32_t>(_minibombSpawnPositions.size())))];
    } else {
        // A bare object at the route's end gives the enemy something to follow. It belongs to this
        // one spawn and must be destroyed with it; a mini bomb has none, and its handle stays
        // empty.
        loom::GameObject* object = loom::GameObject::Create("Campaign001.Target");
        object->transform()->SetPosition({end.x, end.y, 2.0f});
        target = loom::Handle<loom::GameObject>(object);
    }
    // Can run twice for one enemy, on its death and again on its despawn, so the handle is asked
    // each time whether the object is still there.
    auto destroyTarget = [target] {
        if (loom::GameObject* object = target.Get()) loom::GameObject::Destroy(object);
    };
    ChapterFrame::EnemySpawn spawn;
    spawn.characterTemplate = _characterAgents[enemyId];
    spawn.position = at;
    spawn.autoPursuit = !isMiniBomb;
    spawn.beforeActivation = [this, isMiniBomb, target](Agents::CharacterAgent* agent) {
        if (!agent) return;
        if (isMiniBomb) {
            if (auto* buffs = agent->GetComponent<Quillmoor::CharacterBuffController>();
                buffs && _invincibleBuff) {
                const BuffData* buff = _invincibleBuff;
                loom::Handle<Quillmoor::CharacterBuffController> handle(buffs);
                // The buff waits for the controller's own initialization callback instead of being
                // added at once. The handle covers the case that the controller is gone by then.
                buffs->OnSpawnInitialized.push_back([handle, buff] {
                    if (auto* b = handle.Get()) b->Network_TryAddBuff(buff, 0);
                });
            }
            if (auto* bomb = agent->GetComponent<Enemies::MiniBombAttack>()) {
                bomb->ForceUpdateSelfDetonateTimer(_intervalToTriggerSelfDetonate);
                bomb->ForceUpdateAnticipationTime(_anticipationTime);
            }
        } else if (auto* behavior = agent->GetComponent<Enemies::CharacterBehavior>()) {
            behavior->Server_TrySetVariable("FollowingTarget", target);
        }
        // Counts each enemy handed over here, whatever its kind. The matching decrement is in
        // onDespawned and not in onDead, so a killed enemy counts as alive until its object is
        // removed.
        ++_currentAliveEnemies;
        Logger::LogWarning(loom::Format("Enemy spawned. Alive Enemies Checker: {0}", _currentAliveEnemies));
    };
    // The callbacks below can come long after this call, so they reach the chapter through a
    // handle that can turn out empty, not through a raw pointer.
    const loom::Handle<Campaign001> self(this);
    spawn.onDespawned = [self, destroyTarget] {
        Campaign001* chapter = self.Get();
        // Runs before the chapter check, so the target goes away even when the chapter has already
        // gone.
        destroyTarget();
        if (!chapter) return;
        --chapter->_currentAliveEnemies;
        Logger::LogWarning(
            loom::Format("Enemy despawned.Alive Enemies Checker: {0}", chapter->_currentAliveEnemies));
    };
    spawn.onDead = [self, enemyId, destroyTarget](Agents::CharacterAgent*) {
        destroyTarget();
        if (Campaign001* chapter = self.Get()) chapter->OnEnemyDead(enemyId);
    };
    // Only the state authority spawns: elsewhere (a client of a dedicated
    // server runs the same countdown) the target would stay behind for good.
    if (!ChapterFrame::SpawnEnemy(spawn)) destroyTarget();
}

void Campaign001::OnEnemyDead(int32_t enemyId) {
    Agents::CharacterAgent* kind = _characterAgents[enemyId];
    // The kind is recognized by comparing templates. A mini bomb matches no branch, so it adds
    // neither points nor a kill, and its counter entry stays at zero.
    if (kind && kind == _smallBugAgent) {
        _points += SMALLBUG_POINTS;
        ++_enemyKilledCounter["smallbug"];
    } else if (kind && kind == _bigBugAgent) {
        _points += BIGBUG_POINTS;
        ++_enemyKilledCounter["bigbug"];
    } else if (kind && kind == _squirollAgent) {
        _points += SQUIROLL_POINTS;
        ++_enemyKilledCounter["squiroll"];
    }
    // Sent for every death with the running total, so a mini bomb's death repeats the previous
    // value.
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(Camp001_KilledEnemyUpdatePointEvent{_points});
}

}  // namespace Quillmoor::Campaigns
