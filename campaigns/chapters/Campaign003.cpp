/*
 * Drives the orb chapter from dialogue messages and hub events, as one component that runs on
 * every peer which has it spawned. OnMessage moves the quest along: the opening spawns the orbs,
 * and the first swarm message builds a tick-sorted queue that FixedUpdateNetwork drains into
 * enemies. Callbacks attached at spawn time bring deaths and damage back here, where they update
 * the kill totals, the wave counts and the highlights. A run ends through DefenceTimer,
 * OrbDestroyed or OnGameComplete, which all meet in PublishFinished and its once-a-run flag.
 * Restart puts the shared counters, handles and queue back so that the messages can play again.
 */
#include "campaigns/chapters/Campaign003.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentFSM.h"
#include "agents/AgentSpawnData.h"
#include "agents/AgentStateTypes.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/services/Logger.h"
#include "core/services/ObjectPool.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "ui/camera/VirtualCamera.h"

namespace Quillmoor::Campaigns {

namespace {
void SetShown(const loom::Handle<loom::GameObject>& object, bool shown) {
    if (loom::GameObject* o = object.Get()) o->SetActive(shown);
}
// Remaining health as a share of the maximum. A missing orb, missing health or a maximum of 0
// gives 0, which also keeps the division defined. The casts come before the division, so 30 of 120
// gives 0.25 and not an integer 0.
float Fraction(Agents::CharacterAgent* orb) {
    Agents::IHealth* health = orb ? orb->GetHealth() : nullptr;
    if (!health || health->RuntimeMaxHP() == 0) return 0.0f;
    return static_cast<float>(health->CurrentHP()) / static_cast<float>(health->RuntimeMaxHP());
}
// A negative maxHP leaves the maximum as it is and sets only the current value; OrbDestroyed
// passes -1 that way. An orb without health is skipped.
void SetHealth(Agents::CharacterAgent* orb, int32_t maxHP, int32_t currentHP) {
    if (Agents::IHealth* health = orb ? orb->GetHealth() : nullptr) {
        if (maxHP >= 0) health->Network_SetBaseMaxHP(maxHP);
        health->Network_SetCurrentHP(currentHP);
    }
}
}  // namespace

// Top is paired with the green fields and any other side with the red ones. The result is null
// until SpawnOrb has stored an orb, and again once its handle no longer resolves, so callers check
// it.
Agents::CharacterAgent* Campaign003::Orb(EOrbPosition side) const {
    return side == EOrbPosition::Top ? _orbObjectiveGreen.Get() : _orbObjectiveRed.Get();
}

// Returns -1 for a wave that was never queued, which differs from 0, a wave whose enemies are all
// accounted for.
int32_t Campaign003::WaveEnemyRemaining(int32_t wave) const {
    auto it = _currentWaveEnemyRemaining.find(wave);
    return it == _currentWaveEnemyRemaining.end() ? -1 : it->second;
}

void Campaign003::Reflect(loom::Fields<Campaign003>& f) {
    // The strings are the names used in the scene's document. For assets and templates they match
    // the plain pointer fields but bind to the reference fields, which ResolveSceneReferences then
    // turns into pointers. Renaming a string cuts the link to the saved setting.
    f.Add("_characterSO", &Campaign003::_characterSOReference)
        .Add("_baseWeaponSO", &Campaign003::_baseWeaponSOReference)
        .Add("_augmentSkillWeaponSO", &Campaign003::_augmentSkillWeaponSOReference)
        .Add("_characterSkillSO", &Campaign003::_characterSkillSOReference)
        .Add("_disableAllAttackEffectSO", &Campaign003::_disableAllAttackEffectSOReference)
        .Add("_orbAgent", &Campaign003::_orbTemplate)
        .Add("_orbHP", &Campaign003::_orbHP)
        .Add("_orbGreenPosition", &Campaign003::_orbGreenPosition)
        .Add("_orbRedPosition", &Campaign003::_orbRedPosition)
        .Add("_hpLowerBoundBuff", &Campaign003::_hpLowerBoundBuffReference)
        .Add("_smallBugAgent", &Campaign003::_smallBugTemplate)
        .Add("_bigBugAgent", &Campaign003::_bigBugTemplate)
        .Add("_enemyGreenSpawnPosition", &Campaign003::_enemyGreenSpawnPosition)
        .Add("_enemyRedSpawnPosition", &Campaign003::_enemyRedSpawnPosition)
        .Add("_totalGameplayTimeInSecond", &Campaign003::_totalGameplayTimeInSecond)
        .Add("_spawnWaveData", &Campaign003::_spawnWaveData)
        .Add("_firstVelkStonePosition", &Campaign003::_firstVelkStonePosition)
        .Add("_secondVelkStonePosition", &Campaign003::_secondVelkStonePosition)
        .Add("_firstSwarmSpawnPosition", &Campaign003::_firstSwarmSpawnPosition)
        .Add("_zoomSize", &Campaign003::_zoomSize)
        .Add("_currentRandomSeed", &Campaign003::_currentRandomSeed);
}

// Has to run before anything reads the pointer fields, so both Spawned and OnValidate call it
// first.
void Campaign003::ResolveSceneReferences() {
    ChapterFrame::Resolve(_characterSO, _characterSOReference);
    ChapterFrame::Resolve(_baseWeaponSO, _baseWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    ChapterFrame::Resolve(_characterSkillSO, _characterSkillSOReference);
    ChapterFrame::Resolve(_disableAllAttackEffectSO, _disableAllAttackEffectSOReference);
    ChapterFrame::Resolve(_hpLowerBoundBuff, _hpLowerBoundBuffReference);
    ChapterFrame::Resolve(_orbAgent, *gameObject(), _orbTemplate);
    ChapterFrame::Resolve(_smallBugAgent, *gameObject(), _smallBugTemplate);
    ChapterFrame::Resolve(_bigBugAgent, *gameObject(), _bigBugTemplate);
}

std::vector<std::string> Campaign003::OnValidate() {
    ResolveSceneReferences();
    return ChapterFrame::CheckConfiguration(
        gameObject(), {_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, _characterSkillSO});
}

void Campaign003::Spawned() {
    ResolveSceneReferences();
    _messages.Register(this,
                       {{"Tutorial", nullptr}, {"Common", nullptr}, {"EnterZone", "TutorialDestination"}});
    // Without a hub the chapter still spawns and still receives dialogue messages; it just has no
    // equipping, verdict or restart subscriptions.
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokens.push_back(hub->Subscribe<GameViewCreatedEvent>([this] {
            ChapterFrame::EquipLocalPlayer(
                {_characterSO, _baseWeaponSO, _augmentSkillWeaponSO, _characterSkillSO});
            // Both skills start hidden. Skill 3 is shown when the defence timer starts and hidden
            // again by Restart.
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
        _tokens.push_back(hub->Subscribe<RestartQuestEvent>([this] { Restart(); }));
    }
    // The keys are the enemy ids used throughout: 0 is the small bug and 1 the big one, as
    // BuildWaveQueue writes them into its entries. The map copies the pointers, so it is filled
    // only after the references have been resolved.
    _characterAgents = {{0, _smallBugAgent}, {1, _bigBugAgent}};
    _timePassed = _currentSpawnedWave = _smallBugKilledAmount = _bigBugKilledAmount = 0;
    _isListeningKillFirstSmallBug = _isForceStartCheckWave = _isCampaignFinished = false;
    _finishPublished = false;
    _currentSpawnTickDataQueue.clear();
    _minSpawnTick = kNoSpawnTick;
    CatCharacterSO = _characterSO;
}

void Campaign003::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // The subscribed callbacks capture a raw this, so they have to be gone before the component
    // is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokens);
    _tokens.clear();
    _messages.Release(this);
    StopAllCoroutines();
}

// Each tutorial parameter starts one step of the quest. The listener is registered for other
// messages too, but only "Tutorial" has an effect here, and unknown parameters are ignored.
void Campaign003::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != "Tutorial" || !IsSpawned()) return;
    const std::string& p = args.parameter;
    if (p == "Opening") {
        PublishOnDevice(Camp003_StartViewEvent{});
        Opening();
    } else if (p == "Highlight1") {
        _highlightCoroutine = StartCoroutine(FirstHighlight(), "Campaign003.Highlight");
    } else if (p == "Kill") {
        // Armed by the dialogue, so that only a death after this message counts as the taught
        // first kill.
        _isListeningKillFirstSmallBug = true;
    } else if (p == "ShowTwoOrbs") {
        _showOrbsCoroutine = StartCoroutine(ShowTwoOrbs(), "Campaign003.ShowTwoOrbs");
    } else if (p == "FirstSwarmWaveStarted") {
        StartDefence();
    } else if (p == "Failed") {
        Logger::LogWarning("Orb Mission: Failed, switch to result UI");
    }
}

void Campaign003::Opening() {
    SpawnOrb(EOrbPosition::Top, _orbGreenPosition);
    SpawnOrb(EOrbPosition::Bottom, _orbRedPosition);
    ShowHighlights();
    // Comes after SpawnOrb because the bottom orb is the bug's target and would still be null
    // before it. Wave -1 marks an enemy that belongs to no wave, so its death never lowers a wave
    // count.
    SpawnEnemies(0, 1, _orbRedPosition, Orb(EOrbPosition::Bottom), -1);
    // Stays on the players until the callback in FirstHighlight takes it off again.
    ChapterFrame::SetBuffOnPlayersConcerned(_disableAllAttackEffectSO, true);
}

// Only the peer with authority over the spawner creates an orb and stores its handle; elsewhere
// the method returns early and Orb keeps giving null. The death, damage and buff hooks are
// attached in the delegate that runs before the object is spawned, so they are in place from the
// start.
void Campaign003::SpawnOrb(EOrbPosition side, loom::Vector2 at) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !spawner->HasStateAuthority() || !_orbAgent) return;
    auto data = std::make_shared<Agents::AgentSpawnData>();
    data->WithSpawnPosition({at.x, at.y, 2.0f});
    // The callbacks can outlive the chapter, so they hold a handle and look it up on each call
    // instead of keeping this.
    const loom::Handle<Campaign003> self(this);
    const BuffData* lowerBound = _hpLowerBoundBuff;
    data->OnBeforeSpawnedDelegate = [self, side, lowerBound](loom::net::NetworkRunner&,
                                                             loom::net::NetworkObject& object) {
        if (auto* health = object.gameObject()->GetComponent<Agents::ICharacterHealth>()) {
            // The callback already present is kept and run first, since setting a new one would
            // otherwise drop it. The damage callback below is chained in the same way.
            auto before = health->Server_OnAgentDead();
            health->SetServer_OnAgentDead([before, self, side](Agents::Agent* dead) {
                if (before) before(dead);
                if (Campaign003* chapter = self.Get()) chapter->OnOrbDead(side);
            });
            // A starting value for the opening only; ResetOrbsHealth replaces it with _orbHP when
            // the defence begins.
            health->Network_SetBaseMaxHP(kOrbStartHP);
            health->Network_SetCurrentHP(kOrbStartHP);
        }
        if (auto* health = object.gameObject()->GetComponent<Enemies::CharacterHealth>()) {
            auto before = health->Local_OnDamaged();
            health->SetLocal_OnDamaged([before, self, side] {
                if (before) before();
                if (Campaign003* chapter = self.Get()) chapter->OnOrbDamaged(side);
            });
        }
        auto* buffs = object.gameObject()->GetComponent<Quillmoor::CharacterBuffController>();
        if (buffs && lowerBound) {
            const loom::Handle<Quillmoor::CharacterBuffController> handle(buffs);
            // The buff is added once the controller reports that it is initialised, not here,
            // where the object is still being prepared. StartDefence removes it again.
            buffs->OnSpawnInitialized.push_back([handle, lowerBound] {
                if (auto* b = handle.Get()) b->Network_TryAddBuff(lowerBound, 0);
            });
        }
    };
    const loom::net::NetworkObject* object = _orbAgent->object();
    // The spawner looks characters up by name: the network template's name if there is one,
    // otherwise the game object's own.
    const std::string name =
        object && !object->templateName().empty() ? object->templateName() : _orbAgent->gameObject()->name();
    Agents::CharacterAgent* orb = spawner->SpawnCharacter(name, data);
    (side == EOrbPosition::Top ? _orbObjectiveGreen : _orbObjectiveRed) = orb;
}

void Campaign003::OnOrbDead(EOrbPosition side) {
    // OrbDestroyed sets the flag and then brings the other orb's health to 0. If that reports a
    // second death, this check keeps it from starting a second failure sequence.
    if (_isCampaignFinished) return;
    HideHighlights();
    _orbDestroyedCoroutine = StartCoroutine(OrbDestroyed(side), "Campaign003.OrbDestroyed");
}

void Campaign003::ShowHighlights() {
    // Takes a green and a red effect from the pools only when the side has neither, so a second
    // run reuses the objects it already holds. Each side starts with green shown and red hidden.
    auto show = [](loom::Handle<loom::GameObject>& green, loom::Handle<loom::GameObject>& red,
                   Common::ObjectPool* greenPool, Common::ObjectPool* redPool, loom::Vector2 at) {
        if (!green && !red) {
            if (greenPool) green = greenPool->GetObjectFromPool(nullptr);
            if (redPool) red = redPool->GetObjectFromPool(nullptr);
            for (loom::GameObject* o : {green.Get(), red.Get()})
                if (o) o->transform()->SetPosition({at.x, at.y, 2.0f});
        }
        SetShown(green, true);
        SetShown(red, false);
    };
    show(_topOrbGreenHighlightVFX, _topOrbRedHighlightVFX, _orbGreenHighlightObjectPool,
         _orbRedHighlightObjectPool, _orbGreenPosition);
    show(_bottomOrbGreenHighlightVFX, _bottomOrbRedHighlightVFX, _orbGreenHighlightObjectPool,
         _orbRedHighlightObjectPool, _orbRedPosition);
}

void Campaign003::HideHighlights() {
    if (!_topOrbGreenHighlightVFX || !_bottomOrbRedHighlightVFX) return;
    for (auto* h : {&_topOrbGreenHighlightVFX, &_topOrbRedHighlightVFX, &_bottomOrbGreenHighlightVFX,
                    &_bottomOrbRedHighlightVFX})
        SetShown(*h, false);
}

// The two references name members of the chapter, not locals, so they stay valid across the wait
// for as long as the component lives.
loom::Routine Campaign003::DamageFlash(EOrbPosition side) {
    auto& green = side == EOrbPosition::Top ? _topOrbGreenHighlightVFX : _bottomOrbGreenHighlightVFX;
    auto& red = side == EOrbPosition::Top ? _topOrbRedHighlightVFX : _bottomOrbRedHighlightVFX;
    SetShown(green, false);
    SetShown(red, true);
    co_await loom::WaitForSeconds(2.0f);
    SetShown(green, true);
    SetShown(red, false);
}

void Campaign003::OnOrbDamaged(EOrbPosition side) {
    auto& flash = side == EOrbPosition::Top ? _topOrbOnDamageCoroutine : _bottomOrbOnDamageCoroutine;
    // Each hit restarts the two seconds. With hits at 0 s and 1.5 s the orb stays red until 3.5 s;
    // if the first flash were left running, it would switch back to green at 2 s.
    StopRoutine(flash);
    flash = StartCoroutine(DamageFlash(side), "Campaign003.DamageFlash");
    // The flash plays at any time, but the health event goes out only while the defence timer
    // runs, so the bite in the opening does not reach its listeners.
    if (!_timerCoroutine.IsRunning()) return;
    Agents::CharacterAgent* orb = Orb(side);
    Agents::IHealth* health = orb ? orb->GetHealth() : nullptr;
    PublishOnDevice(
        Camp003_OnOrbDamaged{side, health ? health->RuntimeMaxHP() : 0, health ? health->CurrentHP() : 0});
}

// Points the camera at temporary objects, one for each point, and calls done when the view ends.
// It takes one or two points: a single one uses the first name and a pair uses the second and
// third, so the name table has nothing for a third point.
void Campaign003::LookAt(std::vector<loom::Vector2> points, float zoom, std::function<void()> done) {
    std::vector<loom::Handle<loom::GameObject>> objects;
    auto targets = std::make_shared<std::vector<loom::Transform*>>();
    const char* names[] = {"lookAtObj", "lookAtObj1", "lookAtObj2"};
    for (size_t i = 0; i < points.size(); ++i) {
        loom::GameObject* o = loom::GameObject::Create(points.size() == 1 ? names[0] : names[i + 1]);
        o->transform()->SetPosition({points[i].x, points[i].y, 0.0f});
        objects.emplace_back(o);
        targets->push_back(o->transform());
    }
    // Capturing targets keeps the vector alive while the camera works with the raw pointer it is
    // given. The objects are checked before being destroyed because they may already be gone by
    // then.
    auto finish = [objects, done, targets] {
        for (const auto& o : objects)
            if (o) loom::GameObject::Destroy(o.Get());
        if (done) done();
    };
    // A device without a camera (a dedicated server) goes straight on.
    if (VirtualCamera* camera = VirtualCamera::Instance())
        camera->LookAtMultipleTargetsWithDuration(targets.get(), 3.0f, zoom, finish);
    else
        finish();
}

// The player is frozen here and released in the camera's callback. Both that and the end of the
// no-attack effect therefore depend on LookAt calling done, with or without a camera.
loom::Routine Campaign003::FirstHighlight() {
    ChapterFrame::SendCommon("FreezePlayer");
    co_await loom::WaitForSecondsRealtime(1.0f);
    const loom::Handle<Campaign003> self(this);
    LookAt({_firstVelkStonePosition}, _zoomSize, [self] {
        Campaign003* chapter = self.Get();
        if (!chapter) return;
        Logger::Log("Campaign003 SpawnOrbAndSmallBigBiting Zoom in ended");
        ChapterFrame::SendCommon("Highlight1");
        ChapterFrame::SendCommon("UnfreezePlayer");
        ChapterFrame::SetBuffOnPlayersConcerned(chapter->_disableAllAttackEffectSO, false);
    });
}

loom::Routine Campaign003::ShowTwoOrbs() {
    ChapterFrame::SendCommon("FreezePlayer");
    co_await loom::WaitForSecondsRealtime(1.0f);
    LookAt({_firstVelkStonePosition, _secondVelkStonePosition}, -1.0f, [] {
        Logger::Log("Campaign003 ShowTwoOrb Zoom in ended");
        ChapterFrame::SendCommon("ShowTwoOrbs");
        ChapterFrame::SendCommon("UnfreezePlayer");
    });
}

// All enemies of one call share one target list, which stays empty when target is null. The id and
// wave are captured by value, so each death reports the wave it was spawned for.
void Campaign003::SpawnEnemies(int32_t enemyId, int32_t amount, loom::Vector2 at,
                               Agents::CharacterAgent* target, int32_t wave) {
    auto targets = std::make_shared<Agents::AgentList>();
    if (target) targets->emplace_back(target);
    const loom::Handle<Campaign003> self(this);
    for (int32_t k = 0; k < amount; ++k) {
        ChapterFrame::EnemySpawn spawn;
        spawn.characterTemplate = _characterAgents[enemyId];
        spawn.position = at;
        spawn.autoPursuit = false;
        spawn.targetAgents = targets;
        spawn.onDead = [self, enemyId, wave](Agents::CharacterAgent*) {
            if (Campaign003* chapter = self.Get()) chapter->OnEnemyDead(enemyId, wave);
        };
        ChapterFrame::SpawnEnemy(spawn);
    }
}

void Campaign003::OnEnemyDead(int32_t enemyId, int32_t wave) {
    // While the lesson is armed, the next death of any enemy ends it and is left out of both kill
    // totals. Later deaths are counted by comparing templates; the null checks keep an unset
    // template from matching an id that has none.
    if (_isListeningKillFirstSmallBug) {
        ChapterFrame::SendCommon("Kill");
        _isListeningKillFirstSmallBug = false;
        PublishOnDevice(Camp003_KilledFirstSwarm{});
    } else if (_characterAgents[enemyId] && _characterAgents[enemyId] == _smallBugAgent) {
        ++_smallBugKilledAmount;
    } else if (_characterAgents[enemyId] && _characterAgents[enemyId] == _bigBugAgent) {
        ++_bigBugKilledAmount;
    }
    // Wave counts go down only while the timer runs. DefenceTimer clears its handle before killing
    // the remaining enemies, so that sweep completes no waves.
    if (wave == -1 || !_timerCoroutine.IsRunning()) return;
    auto it = _currentWaveEnemyRemaining.find(wave);
    if (it == _currentWaveEnemyRemaining.end()) return;
    // The test is for exactly 0, so a wave is announced as completed at most once, even if the
    // count were to go lower.
    if (--it->second == 0) PublishOnDevice(Camp003_CompletedWave{wave});
}

void Campaign003::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    // Resimulated ticks are skipped because the queue is ordinary local state: an entry popped
    // here is not put back when the network replays a tick. The force flag lets spawning begin
    // while the camera is still on the first swarm and no timer exists yet.
    if (!r || r->isResimulation() || (!_timerCoroutine.IsRunning() && !_isForceStartCheckWave)) return;
    const int32_t t = r->tick();
    if (t < _minSpawnTick) return;
    // Takes every entry that is due, not just one, so entries sharing a tick spawn together and a
    // late start catches up.
    while (!_currentSpawnTickDataQueue.empty() && _currentSpawnTickDataQueue.front().SpawnTick <= t) {
        // Copied, because pop_front would leave a reference dangling.
        const SpawnTickData head = _currentSpawnTickDataQueue.front();
        _currentSpawnTickDataQueue.pop_front();
        const bool top = head.OrbPosition == EOrbPosition::Top;
        SpawnEnemies(head.EnemyID, 1, top ? _enemyGreenSpawnPosition : _enemyRedSpawnPosition,
                     Orb(head.OrbPosition), head.NumberOfWave);
        // A wave is announced with its first enemy, and only if its number is higher than any
        // announced so far.
        if (head.NumberOfWave > _currentSpawnedWave) {
            _currentSpawnedWave = head.NumberOfWave;
            PublishOnDevice(Camp003_SpawnedWave{head.NumberOfWave});
        }
    }
    // An emptied queue keeps the old minimum, which does no harm as the loop checks for emptiness
    // itself.
    if (!_currentSpawnTickDataQueue.empty()) _minSpawnTick = _currentSpawnTickDataQueue.front().SpawnTick;
}

// Turns the wave settings into one entry per enemy, small bugs before big ones, with waves
// numbered from 1. For example, at tick 1000 and 60 ticks a second, a first wave at second 5 with
// two small bugs, one big bug and a step of 30 gives ids 0, 0, 1 at ticks 1300, 1330 and 1360.
void Campaign003::BuildWaveQueue(int32_t tick, int32_t tickRate) {
    std::vector<SpawnTickData> entries;
    for (size_t w = 0; w < _spawnWaveData.size(); ++w) {
        const SpawnWaveData& wave = _spawnWaveData[w];
        const int32_t k = static_cast<int32_t>(w) + 1;
        const int32_t step = ChapterTicks::SpawnInterval(wave.EachEnemySpawnInterval, tickRate);
        // A negative amount counts as none, so it cannot cancel out enemies of the other kind.
        const int32_t count = std::max(0, wave.SmallBugAmount) + std::max(0, wave.BigBigAmount);
        for (int32_t j = 0; j < count; ++j)
            entries.emplace_back(j < wave.SmallBugAmount ? 0 : 1, wave.OrbPosition,
                                 tick + wave.SpawnAtSecond * tickRate + j * step, k);
        // Adds to what is there, so a new run needs the map emptied first, which Restart does.
        _currentWaveEnemyRemaining[k] += count;
    }
    // Waves may overlap, while FixedUpdateNetwork looks only at the front, so the entries must be
    // in tick order. The stable sort keeps the earlier wave first when ticks are equal.
    std::stable_sort(entries.begin(), entries.end(), [](const SpawnTickData& a, const SpawnTickData& b) {
        return a.SpawnTick < b.SpawnTick;
    });
    _currentSpawnTickDataQueue.assign(entries.begin(), entries.end());
    _minSpawnTick = entries.empty() ? kNoSpawnTick : entries.front().SpawnTick;
}

void Campaign003::ResetOrbsHealth(bool withBuff) {
    for (EOrbPosition side : {EOrbPosition::Top, EOrbPosition::Bottom}) SetHealth(Orb(side), _orbHP, _orbHP);
    // Sent directly, because OnOrbDamaged stays silent until the timer runs and the display would
    // keep the opening's values.
    PublishOnDevice(Camp003_OnOrbDamaged{EOrbPosition::Top, _orbHP, _orbHP});
    PublishOnDevice(Camp003_OnOrbDamaged{EOrbPosition::Bottom, _orbHP, _orbHP});
    if (!withBuff || !_hpLowerBoundBuff) return;
    for (EOrbPosition side : {EOrbPosition::Top, EOrbPosition::Bottom})
        if (Agents::CharacterAgent* orb = Orb(side))
            if (auto* buffs = orb->CharacterBuffController()) buffs->Network_TryAddBuff(*_hpLowerBoundBuff);
}

void Campaign003::StartDefence() {
    PublishOnDevice(Camp003_FirstWaveSwarmSpawned{});
    // Spawn times count from this tick and not from the start of the timer, which follows only
    // after the camera view. A wave set for second 0 is due at once.
    if (loom::net::NetworkRunner* r = runner()) BuildWaveQueue(r->tick(), r->tickRate());
    _isForceStartCheckWave = true;
    ResetOrbsHealth(false);
    if (_hpLowerBoundBuff)
        for (EOrbPosition side : {EOrbPosition::Top, EOrbPosition::Bottom})
            if (Agents::CharacterAgent* orb = Orb(side))
                if (auto* buffs = orb->CharacterBuffController())
                    buffs->Network_TryRemoveBuff(*_hpLowerBoundBuff);
    const loom::Handle<Campaign003> self(this);
    // The countdown starts when the view ends, so the time spent watching is not taken from the
    // defence.
    LookAt({_firstSwarmSpawnPosition}, -1.0f, [self] {
        Campaign003* chapter = self.Get();
        if (!chapter) return;
        Logger::Log("Campaign003 ShowFirstSwarmWave Zoom in ended");
        chapter->_timerCoroutine = chapter->StartCoroutine(
            chapter->DefenceTimer(chapter->_totalGameplayTimeInSecond), "Campaign003.Timer");
        PublishOnDevice(Camp003_ShowViewEvent{true});
        PublishOnDevice(TutorialShowSkill3{true});
    });
}

// Resets the handle as well, so that a later IsRunning check or a second stop finds nothing to act
// on.
void Campaign003::StopRoutine(loom::RoutineHandle& handle) {
    if (handle.IsRunning()) StopCoroutine(handle);
    handle = {};
}

// Disarms the first-kill lesson and both conditions for spawning. Kill totals and wave counts
// stay, since the final report may still need the totals.
void Campaign003::ClearSchedule() {
    _isListeningKillFirstSmallBug = false;
    _isForceStartCheckWave = false;
    _currentSpawnTickDataQueue.clear();
    _minSpawnTick = kNoSpawnTick;
}

// Reads the live counters and orbs, so it has to be called before _timePassed is cleared. An orb
// that cannot be found is reported as 0.
Camp003_MissionFinishedEvent Campaign003::Finished(bool completed) const {
    Camp003_MissionFinishedEvent e;
    e.IsCompleted = completed;
    e.TimePassed = CampaignUtilities::ModifiedFromSecondToMinutes(_timePassed);
    e.SmallBugKilledAmount = _smallBugKilledAmount;
    e.BigBugKilledAmount = _bigBugKilledAmount;
    e.TopOreHpRemaining = Fraction(Orb(EOrbPosition::Top));
    e.BottomOreHpRemaining = Fraction(Orb(EOrbPosition::Bottom));
    return e;
}

loom::Routine Campaign003::OrbDestroyed(EOrbPosition side) {
    _isCampaignFinished = true;
    // Comes before the timer is stopped, because the last health event is published only while the
    // timer runs.
    OnOrbDamaged(side);
    const EOrbPosition other = side == EOrbPosition::Top ? EOrbPosition::Bottom : EOrbPosition::Top;
    // The chapter fails as a whole, so the surviving orb is brought down too, with its maximum
    // left alone.
    SetHealth(Orb(other), -1, 0);
    for (auto* h : {&_timerCoroutine, &_highlightCoroutine, &_showOrbsCoroutine, &_teleportCoroutine})
        StopRoutine(*h);
    ClearSchedule();
    ChapterFrame::SendCommon("Failed");
    co_await loom::WaitForSeconds(3.0f);
    PublishFinished(false);
}

void Campaign003::PublishFinished(bool completed) {
    // Once a run: the state authority finishes by its own timer or orb, a
    // peer that does not hold the orbs on the verdict their end brings.
    if (_finishPublished) return;
    _finishPublished = true;
    PublishOnDevice(Finished(completed));
}

void Campaign003::OnGameComplete(bool isWin) {
    // Only the state authority sees an orb fall, and its timer decides the
    // end; elsewhere (a client of a dedicated server) the round's verdict is
    // the chapter's end, whatever this peer's own timer says.
    if (!IsSpawned() || HasStateAuthority()) return;
    for (auto* h : {&_timerCoroutine, &_highlightCoroutine, &_showOrbsCoroutine, &_teleportCoroutine})
        StopRoutine(*h);
    ClearSchedule();
    _isCampaignFinished = true;
    PublishFinished(isWin);
}

loom::Routine Campaign003::DefenceTimer(int32_t seconds) {
    PublishOnDevice(Camp003_TimerStarted{});
    int32_t remaining = seconds;
    for (int32_t i = 0; i < seconds; ++i) {
        PublishOnDevice(Camp003_TimerUpdateEvent{CampaignUtilities::ModifiedFromSecondToMinutes(remaining)});
        --remaining;
        ++_timePassed;
        co_await loom::WaitForSecondsRealtime(1.0f);
        // Checked after the wait, so a 60-second defence gives the notice when 30 seconds have
        // really gone by. A total of 30 or less never gives it, as remaining is already below 30
        // at the first check.
        if (remaining == 30) {
            PublishOnDevice(Camp003_30SecondsLeft{});
            ChapterFrame::SendCommon("ThirtySecondPassed");
        }
    }
    PublishOnDevice(Camp003_Completed{});
    // The loop's last update shows 1, so this one brings the display to 0.
    PublishOnDevice(Camp003_TimerUpdateEvent{CampaignUtilities::ModifiedFromSecondToMinutes(remaining)});
    // The numbers only pick which side's event to send: 0 and 1 for the top orb, 2 and 3 for the
    // bottom one.
    for (auto [side, none, half] :
         {std::tuple{EOrbPosition::Top, 0, 1}, std::tuple{EOrbPosition::Bottom, 2, 3}}) {
        Agents::CharacterAgent* orb = Orb(side);
        Agents::IHealth* health = orb ? orb->GetHealth() : nullptr;
        // An undamaged orb earns both events, since full health also passes the half test below.
        // With 99 as maximum, 50 left passes that test and 49 does not.
        if (health && health->CurrentHP() == health->RuntimeMaxHP()) {
            if (none == 0)
                PublishOnDevice(Camp003_TopOreNoDamage{});
            else
                PublishOnDevice(Camp003_BottomOreNoDamage{});
        }
        if (Fraction(orb) >= 0.5f) {
            if (half == 1)
                PublishOnDevice(Camp003_TopOreAtleastHalfHP{});
            else
                PublishOnDevice(Camp003_BottomOreAtleastHalfHP{});
        }
    }
    // Clearing the handle marks the defence as over while this routine is still running: later orb
    // hits publish no health and later deaths complete no wave. It also means that StopRoutine can
    // no longer stop the remaining steps through this handle.
    _timerCoroutine = {};
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        if (spawner->HasStateAuthority()) spawner->Network_KillAllEnemies();
    ChapterFrame::SendCommon("OrbMissionCompleted");
    co_await loom::WaitForSecondsRealtime(4.0f);
    _teleportCoroutine = StartCoroutine(Teleport(), "Campaign003.Teleport");
    co_await loom::WaitForSecondsRealtime(1.0f);
    // A peer that does not hold the orbs finishes on the verdict instead: an
    // orb may have fallen on the state authority while its timer ran on.
    if (HasStateAuthority()) PublishFinished(true);
    for (auto* h : {&_highlightCoroutine, &_showOrbsCoroutine, &_teleportCoroutine}) StopRoutine(*h);
    ClearSchedule();
    // Has to follow PublishFinished, which puts this value into its report.
    _timePassed = 0;
}

loom::Routine Campaign003::Teleport() {
    for (Agents::Agent* player : ChapterFrame::PlayersConcerned())
        if (Agents::AgentFSM* fsm = player ? player->GetAgentFSM() : nullptr)
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StartTeleporting);
    // The player's effect sets the pace: the fade starts a second before it ends.
    const float duration =
        ChapterFrame::ShowPooledEffect(_teleportObjectPool, ChapterFrame::LocalPlayerPropDisplayPosition());
    // Plays the same effect at both orbs, but the length returned here is not used; only the one
    // at the local player sets the wait.
    ChapterFrame::ShowPooledEffect(_teleportObjectPool, {_orbGreenPosition.x, _orbGreenPosition.y, 0.0f});
    ChapterFrame::ShowPooledEffect(_teleportObjectPool, {_orbRedPosition.x, _orbRedPosition.y, 0.0f});
    co_await loom::WaitForSeconds(duration - 1.0f);
    ChapterFrame::FadeLocalCat(false);
    for (EOrbPosition side : {EOrbPosition::Top, EOrbPosition::Bottom}) {
        Agents::ICharacterFadeOutEffect* fade = nullptr;
        // The orb may be gone or have no fade effect, so both the return value and the pointer it
        // fills are checked.
        if (Agents::CharacterAgent* orb = Orb(side); orb && orb->TryGetCharacterFadeOutEffect(fade) && fade)
            fade->StartFadeOut();
    }
}

// Clears the run but spawns nothing: the orbs and the first bug come back with the next "Opening"
// message.
void Campaign003::Restart() {
    _currentWaveEnemyRemaining.clear();
    PublishOnDevice(Camp003_Retry{});
    PublishOnDevice(TutorialShowSkill3{false});
    // Removing networked objects is left to the state authority; the other peers reset only their
    // local state.
    if (loom::net::NetworkRunner* r = runner(); r && HasStateAuthority()) {
        for (Agents::CharacterAgent* orb : {Orb(EOrbPosition::Top), Orb(EOrbPosition::Bottom)})
            if (orb && orb->object()) r->Despawn(orb->object());
        if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
            spawner->Network_DespawnAllEnemies();
    }
    // Stops every routine at once, including a pending OrbDestroyed that would otherwise publish a
    // failure into the new run. The handles are then emptied so that none refers to a routine of
    // the old run.
    StopAllCoroutines();
    for (auto* h : {&_timerCoroutine, &_highlightCoroutine, &_showOrbsCoroutine, &_teleportCoroutine,
                    &_topOrbOnDamageCoroutine, &_bottomOrbOnDamageCoroutine, &_orbDestroyedCoroutine})
        *h = {};
    _timePassed = _smallBugKilledAmount = _bigBugKilledAmount = _currentSpawnedWave = 0;
    _isCampaignFinished = false;
    // Without this the next run could not report its end, because PublishFinished returns at once
    // while the flag is set.
    _finishPublished = false;
    ClearSchedule();
    SetShown(_topOrbGreenHighlightVFX, false);
    SetShown(_bottomOrbRedHighlightVFX, false);
    if (_explodeVFX) _explodeVFX->SetActive(false);
}

}  // namespace Quillmoor::Campaigns
