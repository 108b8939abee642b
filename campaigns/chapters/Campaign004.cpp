/*
 * Runs a chapter made of two tutorial waves and a timed final trial. Messages named "Tutorial"
 * start each stage through OnMessage; the stage fills a queue sorted by tick in BuildSchedule,
 * FixedUpdateNetwork takes the due entries, and SpawnOne sends each enemy along a randomly drawn
 * route. Deaths come back through OnEnemyDead, which can end a tutorial wave and adds the points.
 * TrialTimer closes the trial and chooses between success and a counted failure. The stages share
 * one queue, one timer handle and the checking flags, so Reset clears them between stages.
 */
#include "campaigns/chapters/Campaign004.h"

#include <algorithm>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterBehavior.h"
#include "missions/MissionManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

namespace {
// A peer that holds the round without a player of its own: a dedicated server.
bool PlaysWithoutOwnPlayer(const loom::net::NetworkRunner* runner) {
    // Without a runner this answers false, so the chapter then takes the path that waits for the
    // start card and the fade.
    return runner && !runner->isPlayer();
}
// Does nothing when there is no local player, when it is not a PlayerAgent, or when it has no
// skill controller; the cast of a null pointer just gives null.
void ResetLocalSkills() {
    if (auto* player = dynamic_cast<Agents::PlayerAgent*>(ChapterFrame::LocalPlayer()))
        if (Agents::IAgentSkillController* skills = player->SkillController())
            skills->Network_ResetAllSkillCooldownAndStack();
}
}  // namespace

// Kept apart from Reset, because Reset also runs after each cleared tutorial wave, where points
// and kill counts are to stay as they are.
void Campaign004::ClearCounters() {
    _points = 0;
    // The networked copy is written by the state authority alone, here and in Score; other peers
    // just read it.
    if (HasStateAuthority()) _network_points = 0;
    // The three keys are put in with 0 so that the finish event carries an entry for each kind
    // even if none of that kind was killed.
    _enemyKilledCounter = {{"smallbug", 0}, {"bigbug", 0}, {"squiroll", 0}};
}

// The strings are the keys of the saved scene data and differ from the members they fill:
// "_characterSO" loads _characterSOReference, and "StartToEndLocations" loads _routeDocument.
// Changing a string cuts the field off from data already saved under it.
void Campaign004::Reflect(loom::Fields<Campaign004>& f) {
    f.Add("StartToEndLocations", &Campaign004::_routeDocument)
        .Add("_characterSO", &Campaign004::_characterSOReference)
        .Add("_baseWeaponSO", &Campaign004::_baseWeaponSOReference)
        .Add("_augmentSkillWeaponSO", &Campaign004::_augmentSkillWeaponSOReference)
        .Add("_characterSkillSO", &Campaign004::_characterSkillSOReference)
        .Add("_smallBugAgent", &Campaign004::_smallBugTemplate)
        .Add("_bigBugAgent", &Campaign004::_bigBugTemplate)
        .Add("_squirollAgent", &Campaign004::_squirollTemplate)
        .Add("_totalGameplayTimeInSecond", &Campaign004::_totalGameplayTimeInSecond)
        .Add("_smallBugPoints", &Campaign004::_smallBugPoints)
        .Add("_bigBugPoints", &Campaign004::_bigBugPoints)
        .Add("_squirollPoints", &Campaign004::_squirollPoints)
        .Add("_firstWaveData", &Campaign004::_firstWaveData)
        .Add("_secondWaveData", &Campaign004::_secondWaveData)
        .Add("_finalTrialSpawnWaveData", &Campaign004::_finalTrialSpawnWaveData)
        .Add("_currentRandomSeed", &Campaign004::_currentRandomSeed);
}

// Runs from OnValidate and again from Spawned, so it has to stand being called more than once. It
// turns the loaded references into the plain pointers and the route table that the rest of the
// class works with.
void Campaign004::ResolveSceneReferences() {
    ChapterFrame::Resolve(_characterSO, _characterSOReference);
    ChapterFrame::Resolve(_baseWeaponSO, _baseWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    ChapterFrame::Resolve(_characterSkillSO, _characterSkillSOReference);
    ChapterFrame::ResolveRoutes(StartToEndLocations, _routeDocument);
    ChapterFrame::Resolve(_smallBugAgent, *gameObject(), _smallBugTemplate);
    ChapterFrame::Resolve(_bigBugAgent, *gameObject(), _bigBugTemplate);
    ChapterFrame::Resolve(_squirollAgent, *gameObject(), _squirollTemplate);
}

std::vector<std::string> Campaign004::OnValidate() {
    ResolveSceneReferences();
    return ChapterFrame::CheckConfiguration(
        gameObject(), {_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, _characterSkillSO});
}

void Campaign004::Spawned() {
    // Has to come before the enemy table and CatCharacterSO are filled further down, since both
    // copy pointers that are resolved here.
    ResolveSceneReferences();
    _messages.Register(this, {{"Tutorial", nullptr}});
    if (auto* hub = MessageHubSingleton::Instance()) {
        // Each token is kept in _tokens because the handlers capture a bare this; Despawned drops
        // them before the chapter goes away.
        _tokens.push_back(hub->Subscribe<GameViewCreatedEvent>([this] {
            ChapterFrame::EquipLocalPlayer(
                {_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, _characterSkillSO});
            // Hides the three skills at the start. The third one is shown again by
            // AfterWaveCleared once the second wave is done.
            PublishOnDevice(TutorialShowSkill1{false});
            PublishOnDevice(TutorialShowSkill2{false});
            PublishOnDevice(TutorialShowSkill3{false});
        }));
        // A dedicated server has no game view: it equips every player's cat
        // as it comes and once more when the round has loaded.
        ChapterFrame::EquipPlayersWithoutLocalPlayerFromTheirSpawn(_tokens, [this] {
            return ChapterLoadout{_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, _characterSkillSO};
        });
        _tokens.push_back(hub->Subscribe<MessageHubEvents::GameCompleteEvent>(
            [this](MessageHubEvents::GameCompleteEvent& e) { OnGameComplete(e.IsWin); }));
        // Recharges the main skill just while the second wave is on: OnMessage raises the flag and
        // Reset lowers it. The player can thus use the skill again until a kill clears the wave.
        _tokens.push_back(hub->Subscribe<Camp001_UsedSkill>([this](const Camp001_UsedSkill& e) {
            if (e.SkillType == ESkillType::MainSkill && _isListeningUsedMainSkill)
                StartCoroutine(RechargeMainSkill(), "Campaign004.Recharge");
        }));
        // A restart wipes the stage and the score but leaves _failedCount, which is how
        // AnswerNewGameOrRetry knows that the next attempt is a retry.
        _tokens.push_back(hub->Subscribe<RestartQuestEvent>([this] {
            Reset();
            ClearCounters();
        }));
    }
    // These ids must match the ones BuildSchedule writes into the queue: 0 small bug, 1 big bug, 2
    // squiroll. SpawnOne and Score both look the template up here.
    _characterAgents = {{0, _smallBugAgent}, {1, _bigBugAgent}, {2, _squirollAgent}};
    if (loom::Scene* scene = gameObject()->scene())
        _missionManager = scene->FindFirstObjectOfType<Missions::MissionManager>();
    // The routes are drawn from this generator, so the same seed string starts the same sequence
    // of draws.
    _random = SubtractiveRandom(SeedHash(_currentRandomSeed));
    _failedCount = 0;
    _finishPublished = false;
    ClearCounters();
    Reset();
    CatCharacterSO = _characterSO;
}

void Campaign004::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokens);
    _tokens.clear();
    _messages.Release(this);
}

// Brings the chapter back to a state with no stage running. Called on spawn, after a cleared
// tutorial wave, on a quest restart and when a client hears the verdict. Clearing the two
// callbacks also makes a waiting TutorialWave loop stop at its next check.
void Campaign004::Reset() {
    _onFirstSpawnWaveClearCallback = nullptr;
    _onSecondSpawnWaveClearCallback = nullptr;
    _isCheckingFirstSpawnWaveClear = _isCheckingSecondSpawnWaveClear = _isCheckingFinalTrialSpawnWaveClear =
        false;
    _isListeningUsedMainSkill = false;
    _timePassed = 0;
    _currentSpawnTickDataQueue.clear();
    // The flag alone would let FixedUpdateNetwork go on, but with _minSpawnTick at kNoSpawnTick
    // its tick check returns early until BuildSchedule sets a real tick.
    _hasQueue = true;
    _minSpawnTick = kNoSpawnTick;
    // The timer the reset clears must not go on to end the next attempt.
    if (_timerCoroutine.IsRunning()) StopCoroutine(_timerCoroutine);
    _timerCoroutine = {};
}

// Turns the parameter of a "Tutorial" message into a stage. Other messages, and those that come
// while the chapter is not spawned, are dropped; an unknown parameter does nothing.
void Campaign004::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != "Tutorial" || !IsSpawned()) return;
    const std::string& p = args.parameter;
    if (p == "NewGame" || p == "Retry") {
        // Both parameters get the same treatment: the reply depends on _failedCount, not on which
        // of the two was sent.
        StartCoroutine(AnswerNewGameOrRetry(), "Campaign004.Answer");
    } else if (p == "SpawnFirstWave") {
        Logger::LogWarning("Camp004 Debug: Spawn First Wave");
        StartCoroutine(TutorialWave(true), "Campaign004.FirstWave");
    } else if (p == "SpawnSecondWave") {
        // The second wave's flag is raised here, while the first wave's is raised inside
        // TutorialWave. Both must be up before a kill can count for the wave.
        _isCheckingSecondSpawnWaveClear = true;
        _isListeningUsedMainSkill = true;
        Logger::LogWarning("Camp004 Debug: Spawn Second Wave");
        PublishOnDevice(TutorialShowShootButtonEvent{false});
        StartCoroutine(TutorialWave(false), "Campaign004.SecondWave");
    } else if (p == "FinalTrialMissionStart") {
        // The card may close after this chapter is gone, so the callback holds a handle and looks
        // the chapter up again instead of keeping this.
        const loom::Handle<Campaign004> self(this);
        // A peer without a player of its own (a dedicated server) shows no
        // start card to wait for: its trial starts at once.
        if (PlaysWithoutOwnPlayer(runner())) {
            StartFinalTrial();
            return;
        }
        Camp004_ShowMissionStartEvent e;
        e.OnMissionStartViewCompleted = [self] {
            if (Campaign004* chapter = self.Get()) chapter->StartFinalTrial();
        };
        PublishOnDevice(e);
    } else if (p == "ShowResultPage") {
        Logger::LogWarning("Camp004 Debug: Show Result Page");
    } else if (p == "CompletedFadeOut") {
        // Nor a fade out: it completes at once.
        if (PlaysWithoutOwnPlayer(runner())) {
            Complete();
            return;
        }
        const loom::Handle<Campaign004> self(this);
        Camp004_PreCompletedFadeoutEvent e;
        e.OnFadeOutCompletedCallback = [self] {
            if (Campaign004* chapter = self.Get()) chapter->Complete();
        };
        PublishOnDevice(e);
    }
}

loom::Routine Campaign004::AnswerNewGameOrRetry() {
    // Waits for the next fixed update, so the reply is not sent from inside the handling of the
    // message it answers.
    co_await loom::WaitForFixedUpdate();
    ChapterFrame::SendCommon(_failedCount > 0 ? "Retry" : "NewGame");
}

loom::Routine Campaign004::RechargeMainSkill() {
    // The reset comes 0.1 seconds after the use was reported, not inside the event handler itself.
    co_await loom::WaitForSeconds(0.1f);
    ResetLocalSkills();
}

// Turns waves into single spawns and replaces the queue. Example: at tick 100 with 60 ticks a
// second, a wave at second 2 with two small bugs, one big bug and a step of 30 ticks gives ids 0,
// 0, 1 at ticks 220, 250 and 280.
void Campaign004::BuildSchedule(const std::vector<Camp004_SpawnWaveData>& waves, int32_t tick,
                                int32_t tickRate) {
    std::vector<Camp004_SpawnTickData> entries;
    for (const Camp004_SpawnWaveData& wave : waves) {
        std::vector<int32_t> ids;
        // Negative amounts count as 0; cast straight to size_t they would become huge and the
        // insert would fail.
        ids.insert(ids.end(), static_cast<size_t>(std::max(0, wave.SmallBugAmount)), 0);
        ids.insert(ids.end(), static_cast<size_t>(std::max(0, wave.BigBigAmount)), 1);
        ids.insert(ids.end(), static_cast<size_t>(std::max(0, wave.SquirollAmount)), 2);
        const int32_t step = ChapterTicks::SpawnInterval(wave.EachEnemySpawnInterval, tickRate);
        for (size_t k = 0; k < ids.size(); ++k)
            entries.emplace_back(ids[k],
                                 tick + wave.SpawnAtSecond * tickRate + static_cast<int32_t>(k) * step);
    }
    // Waves may overlap in time, and FixedUpdateNetwork looks just at the front of the queue, so
    // the entries must be in tick order. The stable sort keeps the order of the waves for entries
    // that share a tick.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Camp004_SpawnTickData& a, const Camp004_SpawnTickData& b) {
                         return a.SpawnTick < b.SpawnTick;
                     });
    _currentSpawnTickDataQueue.assign(entries.begin(), entries.end());
    _hasQueue = true;
    // An empty schedule gets the tick that stands for no spawn, so the tick check keeps
    // FixedUpdateNetwork away from it.
    _minSpawnTick = entries.empty() ? kNoSpawnTick : entries.front().SpawnTick;
}

void Campaign004::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    // A resimulated tick has already been played once; spawning on it would bring the same enemy a
    // second time.
    if (!r || r->isResimulation()) return;
    // Spawning needs either the running trial timer or an armed tutorial wave with a queue. A
    // schedule left over outside both cases is not played.
    const bool tutorialArmed = _isCheckingFirstSpawnWaveClear || _isCheckingSecondSpawnWaveClear;
    if (!_timerCoroutine.IsRunning() && (!_hasQueue || !tutorialArmed)) return;
    const int32_t t = r->tick();
    if (t < _minSpawnTick) return;
    // Takes every entry that is due, not one per tick: entries may share a tick, and one whose
    // tick has passed must still come out. With entries at 220, 220 and 250, tick 220 spawns two.
    while (!_currentSpawnTickDataQueue.empty() && _currentSpawnTickDataQueue.front().SpawnTick <= t) {
        const int32_t id = _currentSpawnTickDataQueue.front().EnemyID;
        _currentSpawnTickDataQueue.pop_front();
        SpawnOne(id);
    }
    if (!_currentSpawnTickDataQueue.empty()) _minSpawnTick = _currentSpawnTickDataQueue.front().SpawnTick;
}

// Spawns one enemy at the start of a drawn route with a marker object at its end, which the enemy
// gets as its "FollowingTarget". The marker belongs to this one enemy and has to go when the enemy
// does.
void Campaign004::SpawnOne(int32_t enemyId) {
    loom::Vector2 start, end;
    if (!ChapterFrame::DrawRoute(_random, StartToEndLocations, start, end)) {
        Logger::LogError("Campaign004: no route to spawn an enemy on.");
        return;
    }
    loom::GameObject* targetObject = loom::GameObject::Create("Campaign004.Target");
    targetObject->transform()->SetPosition({end.x, end.y, 2.0f});
    const loom::Handle<loom::GameObject> target(targetObject);
    // May run more than once for the same enemy, on death and again on despawn. The handle gives
    // null once the marker is gone, so later calls do nothing.
    auto destroyTarget = [target] {
        if (loom::GameObject* o = target.Get()) loom::GameObject::Destroy(o);
    };
    ChapterFrame::EnemySpawn spawn;
    spawn.characterTemplate = _characterAgents[enemyId];
    spawn.position = start;
    if (Agents::Agent* player = ChapterFrame::LocalPlayer()) spawn.z = player->transform()->position().z;
    spawn.autoPursuit = false;
    // The variable is set before the enemy is activated, so its behavior has the target from the
    // start.
    spawn.beforeActivation = [target](Agents::CharacterAgent* agent) {
        if (auto* behavior = agent ? agent->GetComponent<Enemies::CharacterBehavior>() : nullptr)
            behavior->Server_TrySetVariable("FollowingTarget", target);
    };
    spawn.onDespawned = destroyTarget;
    const loom::Handle<Campaign004> self(this);
    spawn.onDead = [self, enemyId, destroyTarget](Agents::CharacterAgent*) {
        destroyTarget();
        if (Campaign004* chapter = self.Get()) chapter->OnEnemyDead(enemyId);
    };
    // If no enemy came, neither of its callbacks will run to remove the marker, so it is removed
    // here.
    if (!ChapterFrame::SpawnEnemy(spawn)) destroyTarget();
}

// A kill first ends the tutorial wave, if one is armed, and is then scored. The flags are still up
// at that point because AfterWaveCleared waits a frame before it calls Reset, so the kill that
// ends a wave also earns points.
void Campaign004::OnEnemyDead(int32_t enemyId) {
    if (_isCheckingFirstSpawnWaveClear && _onFirstSpawnWaveClearCallback) {
        // The callback is copied before the call because it sets the member to nullptr; without
        // the copy the function would destroy itself while running.
        auto callback = _onFirstSpawnWaveClearCallback;
        callback();
    } else if (_isCheckingSecondSpawnWaveClear && _onSecondSpawnWaveClearCallback) {
        auto callback = _onSecondSpawnWaveClearCallback;
        callback();
    }
    if (_isCheckingFirstSpawnWaveClear || _isCheckingSecondSpawnWaveClear ||
        _isCheckingFinalTrialSpawnWaveClear)
        Score(enemyId);
}

void Campaign004::Score(int32_t enemyId) {
    // An id that is not in the table yields a null template: it earns 0 points and adds to no
    // counter, yet the score events still go out.
    Agents::CharacterAgent* kind = _characterAgents[enemyId];
    int32_t points = 0;
    if (kind && kind == _smallBugAgent) {
        points = _smallBugPoints;
        ++_enemyKilledCounter["smallbug"];
    } else if (kind && kind == _bigBugAgent) {
        points = _bigBugPoints;
        ++_enemyKilledCounter["bigbug"];
    } else if (kind && kind == _squirollAgent) {
        points = _squirollPoints;
        ++_enemyKilledCounter["squiroll"];
    }
    _points += points;
    if (HasStateAuthority()) _network_points = _points;
    PublishOnDevice(Camp004_KilledEnemyUpdatePointEvent{_points});
    Camp004_ScoreUpdateColorEvent colour;
    // The higher limit is tested first, since 200 also passes the test for TargetPoints. A score
    // of 210 takes the first colour, 160 the second, and 149 sends no colour event.
    if (_points >= 200) {
        colour.Color = {61, 173, 255, 255};
        PublishOnDevice(colour);
    } else if (_points >= TargetPoints) {
        colour.Color = {0, 191, 99, 255};
        PublishOnDevice(colour);
    }
}

// Plays one round of a tutorial wave and starts itself again if nothing is killed in time. Each
// round builds a new schedule from the current tick and sets the clear callback anew.
loom::Routine Campaign004::TutorialWave(bool first) {
    if (first) {
        PublishOnDevice(Camp004_StartFirstWave{});
        PublishOnDevice(Camp004_ShowNormalAttackHintEvent{});
    } else {
        PublishOnDevice(Camp004_StartSecondWave{});
        PublishOnDevice(TutorialShowSkillButton1Event{});
        PublishOnDevice(Camp004_ShowSkillHintEvent{});
        PublishOnDevice(TutorialShowShootButtonEvent{false});
    }
    if (loom::net::NetworkRunner* r = runner())
        BuildSchedule({first ? _firstWaveData : _secondWaveData}, r->tick(), r->tickRate());
    const loom::Handle<Campaign004> self(this);
    // Clearing the callback first makes sure that further kills in the same frame cannot start
    // AfterWaveCleared a second time, and tells the loop below that the wave is over.
    auto cleared = [self, first] {
        if (Campaign004* chapter = self.Get()) {
            (first ? chapter->_onFirstSpawnWaveClearCallback : chapter->_onSecondSpawnWaveClearCallback) =
                nullptr;
            chapter->StartCoroutine(chapter->AfterWaveCleared(first), "Campaign004.Cleared");
        }
    };
    if (first) {
        _isCheckingFirstSpawnWaveClear = true;
        _onFirstSpawnWaveClearCallback = cleared;
    } else {
        _onSecondSpawnWaveClearCallback = cleared;
    }
    // The callback doubles as the sign that the wave is still waiting for its first kill: the kill
    // and Reset both empty it.
    auto armed = [this, first] {
        return static_cast<bool>(first ? _onFirstSpawnWaveClearCallback : _onSecondSpawnWaveClearCallback);
    };
    // Checks once a second. With no kill, the eighth check starts a new round and this one ends,
    // so the loops do not pile up; a kill after 3.5 seconds is seen at the fourth check and no new
    // round follows.
    for (int32_t seconds = 0; armed();) {
        co_await loom::WaitForSeconds(1.0f);
        if (!armed()) co_return;
        if (++seconds >= kTutorialRespawnSeconds) {
            StartCoroutine(TutorialWave(first), first ? "Campaign004.FirstWave" : "Campaign004.SecondWave");
            co_return;
        }
    }
}

loom::Routine Campaign004::AfterWaveCleared(bool first) {
    // The frame's delay lets OnEnemyDead finish scoring the kill before Reset lowers the flags it
    // tests.
    co_await loom::NextFrame();
    ChapterFrame::SendCommon(first ? "SpawnFirstWave" : "SpawnSecondWave");
    PublishOnDevice(Camp004_ShowNoneHintEvent{});
    if (first) {
        PublishOnDevice(Camp004_FinishedFirstWave{});
    } else {
        PublishOnDevice(Camp004_FinishedSecondWave{});
        PublishOnDevice(TutorialShowShootButtonEvent{true});
        PublishOnDevice(TutorialShowSkill3{true});
        ResetLocalSkills();
    }
    // Reset comes before the remaining enemies are killed, so with the flags down those deaths
    // neither score nor clear a wave.
    Reset();
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_KillAllEnemies();
}

// The trial's length is _totalGameplayTimeInSecond, whatever the log line says. The timer handle
// must be stored, because FixedUpdateNetwork spawns the trial's enemies just while that timer
// runs.
void Campaign004::StartFinalTrial() {
    Logger::LogWarning("Camp004 Debug: Survive 90 Seconds");
    _isCheckingFinalTrialSpawnWaveClear = true;
    if (loom::net::NetworkRunner* r = runner())
        BuildSchedule(_finalTrialSpawnWaveData, r->tick(), r->tickRate());
    _timerCoroutine = StartCoroutine(TrialTimer(_totalGameplayTimeInSecond), "Campaign004.Timer");
}

// Counts the trial down and then settles it. With seconds = 3 it shows 3, 2, 1 and 0 and waits
// three times, since the break comes after the last display and before a further wait.
loom::Routine Campaign004::TrialTimer(int32_t seconds) {
    PublishOnDevice(Camp004_FinalTrialStarted{});
    int32_t remaining = seconds;
    int32_t lastFired = 0;
    for (int32_t i = 0;; ++i) {
        PublishOnDevice(Camp004_TimerUpdateEvent{CampaignUtilities::ModifiedFromSecondToMinutes(remaining)});
        if (i >= seconds) break;
        --remaining;
        ++_timePassed;
        if (_timePassed - lastFired >= 10) {
            PublishOnDevice(Camp004_PassEvery10Second{_timePassed});
            lastFired = _timePassed;
        }
        // Fires once, when the count drops to 15. A trial of 15 seconds or less starts below that
        // after its first step and keeps its colour.
        if (remaining == 15)
            PublishOnDevice(Camp004_TimerUpdateColorEvent{{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}});
        co_await loom::WaitForSecondsRealtime(1.0f);
    }
    // Stops the spawning before the enemies are removed. Emptying the handle also marks the timer
    // as ended, so a Reset during the failure steps below does not stop this routine through it.
    _currentSpawnTickDataQueue.clear();
    _hasQueue = false;
    _timerCoroutine = {};
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_DespawnAllEnemies();
    // Only the state authority sees the kills: a client of a dedicated
    // server hears the trial's outcome in the round's verdict.
    if (!HasStateAuthority()) co_return;
    if (_points >= TargetPoints) {
        ChapterFrame::SendCommon("FinalTrialMissionStart");
        co_return;
    }
    // A scene without a mission manager misses only the conversations: the
    // failure still counts, so the next attempt is a retry, and still ends.
    Missions::MissionManager* manager = _missionManager.Get();
    if (!manager)
        Logger::LogError("Campaign004: Cannot find MissionManager! The failure conversation is skipped.");
    // Reads _failedCount before it is raised: 0 means that this is the first failure, which picks
    // the first conversation and the first retry event.
    const char* conversation =
        _failedCount == 0 ? "camp004/FinalTrialFailedOnce" : "camp004/FinalTrialFailedMoreThanOnce";
    if (manager) manager->StartConversationWithMissionControl(conversation);
    if (_failedCount == 0)
        PublishOnDevice(Camp004_FinalTrialFirstRetry{});
    else
        PublishOnDevice(Camp004_FinalTrialMultipleRetry{});
    ++_failedCount;
    co_await loom::WaitForSeconds(3.0f);
    const int32_t timePassed = _timePassed;
    const auto killed = _enemyKilledCounter;
    const int32_t points = _points;
    PublishOnDevice(Camp004_MissionFinishedEvent(false, timePassed, killed, points));
    // Has to be the last step, because this routine is itself one of those being stopped.
    StopAllCoroutines();
}

void Campaign004::Complete() {
    if (_finishPublished) return;
    // Set before publishing, so a second call that arrives while the events are handled returns at
    // once. A failed trial does not set it, which leaves a later win free to be reported.
    _finishPublished = true;
    PublishOnDevice(Camp004_MissionFinishedEvent(true, _timePassed, _enemyKilledCounter, _points));
    PublishOnDevice(Camp004_FinalTrialCompleted{});
}

void Campaign004::OnGameComplete(bool isWin) {
    // The state authority ends its chapter itself; a client of a dedicated
    // server, which sees none of the kills, hears the end in the verdict: a
    // win opens its result page with the shared score, a loss is shown as
    // the round's loss, and nothing is retried.
    if (!IsSpawned() || HasStateAuthority()) return;
    Reset();
    StopAllCoroutines();
    // A loss ends here, after the stage has been stopped. So does a win that was already reported,
    // which keeps the result page from opening twice.
    if (!isWin || _finishPublished) return;
    _finishPublished = true;
    PublishOnDevice(
        Camp004_MissionFinishedEvent(true, _timePassed, _enemyKilledCounter, _network_points.Get()));
    PublishOnDevice(Camp004_FinalTrialCompleted{});
}

}  // namespace Quillmoor::Campaigns
