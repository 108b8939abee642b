/*
 * Runs a nest on the state authority: it sleeps until a player-side agent is in range, then each
 * fixed update looks for a due batch and after it for bombs whose delay has run out. A batch
 * spawns its bombs at once or writes their ticks to a networked list. These bombs are counted and
 * linked to the nest, and their deaths call back to lower the count and make room for later ones.
 * The nest's own death frees its map cell and sends out a batch that is neither counted nor
 * linked.
 */
#include "enemies/attacks/MotherBombAttack.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "agents/NetworkGlobal.h"
#include "core/services/Logger.h"
#include "core/util/DeterministicRandom.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Enemies {

MotherBombAttack::MotherBombAttack() {
    // Only the change matters, not the value: Network_BatchCheck flips the flag for each batch,
    // and either direction plays the attack animation.
    _network_startAttacking.OnChanged([this](bool, bool) {
        if (!_motherBombAttackData) return;
        if (CharacterAgent* agent = Agent())
            agent->Local_TryPlayAnimation(_motherBombAttackData->AttackAnimationEventName);
    });
}

MotherBombAttack::~MotherBombAttack() = default;

void MotherBombAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (_miniBombTemplate.empty())
        Logger::LogError("MotherBombAttack: the mini bomb template is not assigned!");
    if (!_motherBombAttackData) Logger::LogError("MotherBombAttack: the attack data is not assigned!");
}

void MotherBombAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    if (!_motherBombAttackData) _motherBombAttackData = AttackDataAs<Agents::MotherBombAttackData>();
    _network_isHostile = false;
    _network_currentSpawnedAmount = 0;
    _network_lastSpawnedMiniBombsTick = 0;
    if (drawRandomSeed) {
        _network_randomSeed = drawRandomSeed();
    } else {
        static thread_local std::mt19937 engine{std::random_device{}()};
        _network_randomSeed = std::uniform_int_distribution<int32_t>(0, 999)(engine);
    }
    _network_startAttacking = false;
}

void MotherBombAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    if (!_motherBombAttackData) _motherBombAttackData = AttackDataAs<Agents::MotherBombAttackData>();
    _deathSubscription.Subscribe(Agent(), [this] { Network_OnDeath(); });
    if (_motherBombAttackData)
        _findAgentCondition.WithRadius(_motherBombAttackData->StartIntervalAttackRange);
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (map && map->GetGrid()) {
        const loom::Vector3Int cell = map->GetGrid()->WorldToCell(transform()->position());
        std::optional<Maps::PlacedObjectData> placed;
        if (map->TryPlaceObjectAtPosition(1, 1, cell, placed, true)) _placedObjectData = placed;
    }
}

void MotherBombAttack::OnDespawned() {
    _deathSubscription.Unsubscribe();
}

int32_t MotherBombAttack::SpawnIntervalTicks() const {
    if (!_motherBombAttackData || !runner()) return 0;
    return IntervalTicks(_motherBombAttackData->SpawnIntervalDuration, runner()->tickRate());
}

// At 10 ticks a second, 0.25 s gives 2.5 and so 2 ticks, while 0.75 s gives 7.5 and so 8, under
// the default rounding mode.
int32_t MotherBombAttack::IntervalTicks(float seconds, int32_t tickRate) {
    // The one duration of the nest that is not rounded up.
    return static_cast<int32_t>(std::nearbyint(seconds * static_cast<float>(tickRate)));
}

void MotherBombAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || !runner() || !_motherBombAttackData) return;
    const int32_t now = runner()->tick();
    if (!_network_isHostile.Get()) {
        _findAgentCondition.UpdateReferencePosition(transform()->position());
        if (Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(
                Agents::AgentManager::PlayerSideAgentList(), _findAgentCondition)) {
            // Only OnBeforeSpawned sets this back, so a nest once awake stays awake when the
            // players leave its range.
            _network_isHostile = true;
            const float r = Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(
                _network_randomSeed.Get());
            // Dates the last batch back by a share of the interval. With 90 ticks, r = 0.25 and
            // now = 1000, 22.5 rounds up to 23 and the tick becomes 977, so the first batch is due
            // on 1067. A share that rounds up to the whole interval makes it due in this same
            // update.
            _network_lastSpawnedMiniBombsTick =
                now - static_cast<int32_t>(std::ceil(r * static_cast<float>(SpawnIntervalTicks())));
        }
    }
    if (!_network_isHostile.Get()) return;
    Network_BatchCheck(now);
    Network_PendingSpawnCheck(now);
}

void MotherBombAttack::Network_BatchCheck(int32_t now) {
    if (now - _network_lastSpawnedMiniBombsTick.Get() < SpawnIntervalTicks()) return;
    const int32_t amount =
        std::min(_motherBombAttackData->SpawnOnIntervalAmount,
                 _motherBombAttackData->MaxSpawnAmount - _network_currentSpawnedAmount.Get());
    // Nothing to spawn (none asked for, or the nest is full): no animation
    // and no batch tick.
    if (amount <= 0) return;
    // A full nest returned above without touching this tick, so its interval stays run out and a
    // batch can follow on the first check after a place is freed.
    _network_lastSpawnedMiniBombsTick = now;
    _network_startAttacking = !_network_startAttacking.Get();
    Network_SpawnBatch(amount, now, true);
}

void MotherBombAttack::Network_SpawnBatch(int32_t amount, int32_t now, bool linkChildren) {
    int32_t delay = SecondsToTicks(_motherBombAttackData->SpawnDelay);
    const int32_t between = SecondsToTicks(_motherBombAttackData->DelayBetweenEachSpawn);
    for (int32_t i = 0; i < amount; ++i) {
        // From tick 100, with a delay of 10 and 5 between, three bombs are booked for 110, 115 and
        // 120. With a delay of 0 the first comes out at once and the second is booked for 105.
        // Unlinked bombs are never booked, since Network_PendingSpawnCheck links what it spawns.
        if (delay != 0 && linkChildren) {
            if (_network_spawnMiniBombTicks.Count() >= MAX_CONCURRENT_MINIBOMBS) {
                Logger::LogWarning(
                    std::string(gameObject()->name()) +
                    ".MotherBombAttack: the pending spawn list is full; a mini bomb is dropped!");
            } else {
                _network_spawnMiniBombTicks.Add(now + delay);
            }
        } else {
            Network_SpawnOneMiniBomb(linkChildren);
        }
        delay += between;
    }
}

// Loops over a copy and removes afterwards, so the list does not change under the loop. Bombs
// share a tick when the time between them is 0, hence one removal for each bomb spawned.
void MotherBombAttack::Network_PendingSpawnCheck(int32_t now) {
    const std::vector<int32_t> pending = _network_spawnMiniBombTicks.ToVector();
    int fired = 0;
    for (int32_t tick : pending) {
        if (tick != now) continue;
        Network_SpawnOneMiniBomb(true);
        ++fired;
    }
    for (int i = 0; i < fired; ++i) _network_spawnMiniBombTicks.Remove(now);
}

IEnemySpawner* MotherBombAttack::EnemySpawner() {
    if (_enemySpawner) return _enemySpawner;
    // Built on first use and tried again on each call until there is a character spawner; before
    // that the result is null.
    if (!_defaultSpawner) {
        if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
            _defaultSpawner = std::make_unique<CharacterSpawnerEnemySpawner>(*spawner);
    }
    return _defaultSpawner.get();
}

void MotherBombAttack::Network_SpawnOneMiniBomb(bool linkChild) {
    if (linkChild) _network_currentSpawnedAmount = _network_currentSpawnedAmount.Get() + 1;
    if (!_miniBombPrefab && !_miniBombTemplate.empty()) {
        // The request names its character by a template object; one inactive
        // copy under the nest serves every request.
        _miniBombPrefab = loom::Instantiate(_miniBombTemplate, gameObject());
        if (_miniBombPrefab) {
            _miniBombPrefab->SetActive(false);
            _miniBombPrefab->SetName(_miniBombTemplate);
        }
    }
    auto* prefab = _miniBombPrefab ? _miniBombPrefab->GetComponent<CharacterAgent>() : nullptr;
    IEnemySpawner* spawner = EnemySpawner();
    if (!prefab || !spawner) return;
    auto data = std::make_shared<Agents::SpawnEnemyData>(prefab);
    data->WithTargetAgents(std::make_shared<Agents::AgentList>(Agents::AgentManager::PlayerSideAgentList()));
    CharacterAgent* spawned = spawner->Server_TrySpawnEnemy(data, MiniBombSpawnPoint(*prefab));
    if (!spawned || !linkChild) return;
    Agents::ICharacterAttack* attack = nullptr;
    if (spawned->TryGetCharacterAttack(attack)) {
        // The link has to follow the spawn, because the bomb's OnBeforeSpawned clears it.
        if (auto* miniBomb = dynamic_cast<MiniBombAttack*>(attack)) miniBomb->Network_SetMotherBomb(this);
    }
}

namespace {

// The radius of the solid circle a character stands on (0 without one).
float NestFeetRadius(const loom::GameObject& object) {
    for (const auto* feet : object.GetComponents<loom::physics::CircleCollider2D>())
        if (!feet->isTrigger()) return feet->radius();
    return 0.0f;
}

}  // namespace

// A mini bomb is put down beside the nest, not on its spot: the bombs of a
// batch all came out there, one on another, and bodies spawned on one
// another are pushed apart along one fixed axis whatever lies that way, so
// beside a wall a bomb was pressed into the wall and could come out in the
// rock behind, where no player reaches it and the round, which needs every
// enemy down, never ends. It goes out toward the nearest player's cat, or
// turned from there by eighths, on one of the sides where the way out is
// clear of walls and its feet touch none, each bomb on the next such side
// round from the last; with none clear, on the spot.
loom::Vector2 MotherBombAttack::MiniBombSpawnPoint(const CharacterAgent& bomb) {
    const loom::Vector3 at = transform()->position();
    const float bombRadius = NestFeetRadius(*bomb.gameObject());
    // Feet of 0.5 and 0.3 give 0.85, which leaves a gap of 0.05 between the two circles.
    const float out = NestFeetRadius(*gameObject()) + bombRadius + 0.05f;
    loom::Vector2 toward{1.0f, 0.0f};
    float nearest = -1.0f;
    for (const loom::Handle<Agents::Agent>& agent : Agents::AgentManager::PlayerSideAgentList()) {
        if (!agent) continue;
        const loom::Vector3 there = agent->transform()->position();
        const float distance = std::hypot(there.x - at.x, there.y - at.y);
        // An agent on the nest's own spot gives no direction, and its distance is too small to
        // divide by. A negative nearest means that none has been found yet.
        if (distance < 1e-3f || (nearest >= 0.0f && distance >= nearest)) continue;
        nearest = distance;
        toward = {(there.x - at.x) / distance, (there.y - at.y) / distance};
    }
    constexpr float kEighth = 0.78539816f;
    loom::Vector2 clear[8];
    int clearCount = 0;
    // Each step is 45 degrees. The sides are tried from straight ahead outward, alternating
    // between the two hands and ending behind, so the first clear one lies closest to the player's
    // direction.
    for (int turn : {0, 1, -1, 2, -2, 3, -3, 4}) {
        const float c = std::cos(kEighth * static_cast<float>(turn)),
                    s = std::sin(kEighth * static_cast<float>(turn));
        const loom::Vector2 way{toward.x * c - toward.y * s, toward.x * s + toward.y * c};
        const loom::Vector2 spot{at.x + way.x * out, at.y + way.y * out};
        // Both tests are needed: the first finds a wall between nest and spot, the second a wall
        // beside the spot that the feet would touch.
        if (ClearDistanceAlong(gameObject()->scene(), {at.x, at.y}, way, out) >= out &&
            ClearOfWallsAt(gameObject()->scene(), spot, bombRadius + 0.02f))
            clear[clearCount++] = spot;
    }
    // With 3 sides clear and a count of 5 the index is 2, and the next bomb gets 0. The sides are
    // worked out anew for each bomb, so the same index can mean another side once the player has
    // moved.
    if (clearCount > 0) return clear[_server_spawnedBesideCount++ % clearCount];
    return {at.x, at.y};
}

void MotherBombAttack::Network_OnChildMiniBombDeath() {
    _network_currentSpawnedAmount = std::max(0, _network_currentSpawnedAmount.Get() - 1);
}

void MotherBombAttack::Network_OnDeath() {
    // The cell is given back on each peer that placed it, hence before the authority test; the
    // reset keeps a second call from removing it again.
    if (_placedObjectData) {
        if (Maps::Map* map = Maps::Models::GameContext::CurrentMap())
            map->TryRemoveObject(*_placedObjectData);
        _placedObjectData.reset();
    }
    if (!_hasStateAuthority || !_motherBombAttackData || !runner()) return;
    // This amount is not held to MaxSpawnAmount; 0 or less spawns nothing.
    Network_SpawnBatch(_motherBombAttackData->SpawnOnDeathAmount, runner()->tick(), false);
}

}  // namespace Quillmoor::Enemies
