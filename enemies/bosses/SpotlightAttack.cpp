/*
 * Drives a one-way sequence of networked states, timed by ticks kept in networked fields where
 * zero stands for not yet scheduled. OnFixedUpdate is the clock: on the state authority it
 * searches, then compares the current tick with the stored ones, and each stage writes the tick of
 * the next. A change of state reaches Local_OnStateChanged, which turns it into an animation
 * trigger. The ticks of the enemies to spawn sit in a local queue that the state authority fills
 * and drains.
 */
#include "enemies/bosses/SpotlightAttack.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/services/Logger.h"
#include "enemies/bosses/BossServices.h"
#include "enemies/components/CharacterBehavior.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

namespace {

constexpr float SpotlightZ = 2.0f;

const char* StateName(SpotlightAttack::EState state) {
    switch (state) {
        case SpotlightAttack::EState::Spawning:
            return "Spawning";
        case SpotlightAttack::EState::Searching:
            return "Searching";
        case SpotlightAttack::EState::FoundPlayer:
            return "FoundPlayer";
        case SpotlightAttack::EState::SpawningEnemies:
            return "SpawningEnemies";
        case SpotlightAttack::EState::Despawning:
            return "Despawning";
    }
    return "Unknown";
}

}  // namespace

SpotlightAttack::SpotlightAttack() {
    _network_state.OnChanged([this](EState, EState now) { Local_OnStateChanged(now); });
}

void SpotlightAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_state = EState::Spawning;
    _network_startSpawningEnemiesTick = 0;
    _network_stopSpawningEnemiesTick = 0;
    _network_despawnTick = 0;
}

void SpotlightAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    if (auto* member = GetComponent<Agents::FactionMember>()) _faction = member->GetFaction();
    // The state stays Spawning until the behaviour reports its spawn as finished; with no
    // behaviour, nothing here moves it on. The handler is appended, so those already set on the
    // behaviour are kept.
    if (CharacterBehavior* behavior = Behavior()) {
        _subscribed = true;
        loom::Handle<SpotlightAttack> self(this);
        behavior->Network_OnFinishedSpawning = Appended(behavior->Network_OnFinishedSpawning, [self] {
            if (self && self->_subscribed && self->HasStateAuthority())
                self->_network_state = EState::Searching;
        });
    }
    if (hasStateAuthority) _server_spawnQueue.clear();
}

void SpotlightAttack::OnDespawned() {
    // The appended handler stays on the behaviour, so clearing this flag is what keeps a late
    // report from starting a search.
    _subscribed = false;
}

bool SpotlightAttack::Server_CheckBool(std::string_view boolName) {
    return boolName == BoolName::IsSearching && _network_state.Get() == EState::Searching;
}

void SpotlightAttack::OnFixedUpdate() {
    loom::Transform* self = transform();
    loom::Vector3 position = self->position();
    if (position.z != SpotlightZ) {
        Logger::LogError(
            loom::Format("Spotlight: z position ({0}) not {1}! Forcing z position...", position.z, 2));
        position.z = SpotlightZ;
        self->SetPosition(position);
    }
    if (!_hasStateAuthority) return;
    loom::net::NetworkRunner* net = runner();
    const int32_t now = net->tick();
    // The search comes before the tick checks: with an anticipation of zero ticks it schedules the
    // current tick, and the next line spawns at once. A schedule must not lie in the past, since
    // the equality tests would never match it.
    if (_network_state.Get() == EState::Searching) Search();
    if (now == std::max(_network_startSpawningEnemiesTick.Get(), 0)) Server_SpawnEnemies(now);
    // Takes all that is due, so enemies sharing a tick start together, each in its own coroutine.
    while (!_server_spawnQueue.empty() && _server_spawnQueue.front() <= now) {
        _server_spawnQueue.pop_front();
        StartCoroutine(Server_TrySpawnEnemyWithinRadiusCoroutine(), "SpotlightSpawnEnemy");
    }
    if (now == std::max(_network_stopSpawningEnemiesTick.Get(), 0)) {
        _network_state = EState::Despawning;
        // The extra tick keeps a zero delay from despawning in this same update, so Despawning is
        // held for at least one tick.
        _network_despawnTick = now + 1 + SecondsToTicks(_despawnDelay);
    }
    if (now == std::max(_network_despawnTick.Get(), 0)) {
        if (Server_OnDespawnSelf) Server_OnDespawnSelf();
        if (loom::net::NetworkObject* own = object()) net->Despawn(own);
    }
}

void SpotlightAttack::Search() {
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    loom::net::NetworkRunner* net = runner();
    if (!net || !factions) return;
    Weapons::GearSkillUtilities::Network_SimpleBoxRaycast(
        *net, object() ? object()->inputAuthority() : loom::net::PlayerRef::None(), transform()->position(),
        _raycastParameters, [&](Core::Projectiles::HitboxCallbacks& hit) {
            // One query can report several hits. The first hostile one changes the state, and this
            // test turns away the rest.
            if (_network_state.Get() != EState::Searching) return;
            if (factions->GetRelationship(_faction, hit.Faction()) != Agents::ERelationship::Hostile) return;
            loom::Transform* root = hit.RootTransform();
            Logger::Log(std::string("SpotlightSttack: Raycast found ") +
                        (root && root->gameObject() ? root->gameObject()->name() : std::string()) + "!");
            Server_SwitchToFoundState();
        });
}

void SpotlightAttack::Server_SwitchToFoundState() {
    if (_network_state.Get() != EState::Searching) return;
    _network_state = EState::FoundPlayer;
    _network_startSpawningEnemiesTick = runner()->tick() + SecondsToTicks(_anticipationDuration);
}

void SpotlightAttack::Server_SpawnEnemies(int32_t now) {
    _network_state = EState::SpawningEnemies;
    const int32_t spawnTicks = SecondsToTicks(_spawnEnemyDuration);
    _network_stopSpawningEnemiesTick = now + spawnTicks + SecondsToTicks(_delayAfterSpawnEnemyDuration);
    // The queue is a plain member and not networked state, so a tick simulated again would push
    // its enemies twice; the draw is kept to forward ticks.
    if (!runner()->isForward()) return;
    // A maximum below the minimum is raised to it. The integer Range excludes its upper bound,
    // hence the added one: settings of 2 and 4 call Range(2, 5) and draw 2, 3 or 4.
    const int32_t upper = std::max(_maxNumberOfEnemiesToSpawn, _minNumberOfEnemiesToSpawn);
    const int32_t drawn = loom::Random::Range(_minNumberOfEnemiesToSpawn, upper + 1);
    const int32_t count = ClampBossSpawnCount(drawn, "SpotlightAttack enemies per find");
    if (count <= 0) return;
    // Rounded up to whole ticks: 100 ticks for 3 enemies give an interval of 34 and spawns at now
    // + 34, + 68 and + 102. With a duration of zero ticks all fall due in this same update.
    const auto interval = static_cast<int32_t>(std::ceil(static_cast<double>(spawnTicks) / count));
    for (int32_t i = 1; i <= count; ++i) _server_spawnQueue.push_back(now + i * interval);
}

loom::Routine SpotlightAttack::Server_TrySpawnEnemyWithinRadiusCoroutine() {
    if (_enemyPrefabs.empty()) co_return;
    const std::string chosen =
        _enemyPrefabs[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(_enemyPrefabs.size())))];
    const loom::Vector3 center = transform()->position();
    // Starts at the spotlight's own position, which remains the answer when no point finder is
    // set. It is shared so that it outlives the wait on the finder.
    auto point = std::make_shared<loom::Vector2>(center.x, center.y);
    if (BossServices::randomPointAround)
        co_await BossServices::randomPointAround(Maps::Models::GameContext::CurrentMap(), center,
                                                 _spawnRadius, point);
    const loom::Vector3 position(point->x, point->y, center.z);
    Logger::Log(
        loom::Format("SpotlightAttack.Server_TrySpawnEnemyWithinRadiusCoroutine: Spawning {0} at {1}...",
                     chosen, position.ToString()));
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) co_return;
    auto data = std::make_shared<Agents::AgentSpawnData>();
    data->WithSpawnPosition(position);
    spawner->SpawnCharacter(chosen, data);
}

void SpotlightAttack::Local_OnStateChanged(EState state) {
    Logger::Log(std::string("SpotlightAttack.Local_OnStateChanged: current state: ") + StateName(state));
    const char* trigger = nullptr;
    switch (state) {
        case EState::Searching:
            trigger = AnimationEvent::SearchingEvent;
            break;
        case EState::FoundPlayer:
            if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(Camp002_SpotlightAttackEvent{});
            trigger = AnimationEvent::FoundPlayerEvent;
            break;
        case EState::SpawningEnemies:
            trigger = AnimationEvent::SpawningEnemiesEvent;
            break;
        case EState::Despawning:
            trigger = AnimationEvent::DespawningEvent;
            break;
        case EState::Spawning:
            break;
    }
    if (!trigger) return;
    if (CharacterAgent* agent = Agent()) agent->Local_TryPlayAnimation(trigger);
}

}  // namespace Quillmoor::Enemies
