/*
 * Runs two kinds of networked flying turret that drift in a straight line, fire timed volleys, go
 * quiet and then despawn. On each peer, Spawned resolves the owner, prepares the spawner and
 * builds the projectile templates; the state authority then goes on to set tick deadlines and fire
 * the first volley. FixedUpdateNetwork moves the object and steps its spawner, and on the
 * authority's forward ticks compares the current tick with those deadlines. Direction and active
 * state are networked, while the _server_ fields are filled in on the authority. The two classes
 * share the same flow but keep separate state and code.
 */
#include "combat/projectiles/UniqueFiringObject.h"

#include <cmath>

#include "agents/Agent.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Logger.h"
#include "core/util/DirectionHelper.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

void UniqueFiringObjectDataSO::Reflect(loom::Fields<UniqueFiringObjectDataSO>& f) {
    using D = UniqueFiringObjectDataSO;
    // Inherit brings in the base asset's fields. Each string is the name reflection knows a field
    // by, so renaming a C++ member does not require changing its string.
    f.Inherit<loom::content::DataAsset>()
        .Add("_ufoDataID", &D::_ufoDataID)
        .Add("_initialMoveDirection", &D::_initialMoveDirection)
        .Add("_speed", &D::_speed)
        .Add("_projectileSO", &D::_projectileSO)
        .Add("_fireInterval", &D::_fireInterval)
        .Add("_radius", &D::_radius)
        .Add("_randomInitialAimAngle", &D::_randomInitialAimAngle)
        .Add("_initialAimAngle", &D::_initialAimAngle)
        .Add("_angleToIncreasePerInterval", &D::_angleToIncreasePerInterval)
        .Add("_turretCount", &D::_turretCount)
        .Add("_equalSpacingBetweenTurrets", &D::_equalSpacingBetweenTurrets)
        .Add("_angleBetweenTurrets", &D::_angleBetweenTurrets)
        .Add("_turretSelectionAngle", &D::_turretSelectionAngle)
        .Add("_turretSelectionDensity", &D::_turretSelectionDensity)
        .Add("_lifetimeDuration", &D::_lifetimeDuration)
        .Add("_despawnDelay", &D::_despawnDelay);
}

// With the random option each call draws a new angle, so the result has to be kept. Spawned asks
// once, on the state authority, and later volleys advance that stored value.
float UniqueFiringObjectDataSO::InitialAimAngle() const {
    return _randomInitialAimAngle ? loom::Random::Range(0.0f, 360.0f) : _initialAimAngle;
}

// Each turret covers an arc of _turretSelectionAngle degrees with evenly stepped shots, and the
// results are ordered turret by turret. With 4 equally spaced turrets, an arc of 6, a density of
// 0.25 and base 0, each turret gets ceil(1.5) = 2 shots 3 degrees apart, giving angles 0, 3, 90,
// 93, 180, 183, 270 and 273.
std::vector<std::pair<loom::Vector3, loom::Vector3>> UniqueFiringObjectDataSO::VolleyShots(loom::Vector3 c,
                                                                                           float base) const {
    std::vector<std::pair<loom::Vector3, loom::Vector3>> shots;
    // Equal spacing splits the full circle, and the count test keeps a turret count of zero out of
    // the division. Otherwise the configured angle is used as it is, so the turrets may cover just
    // part of the circle.
    const float spacing = _equalSpacingBetweenTurrets
                              ? (_turretCount < 1 ? 0.0f : 360.0f / static_cast<float>(_turretCount))
                              : _angleBetweenTurrets;
    // Density is shots per degree, and rounding up gives a small positive product one shot. A
    // product of zero or less yields no shots, and returning here also keeps the next division
    // away from zero.
    const auto m = static_cast<int32_t>(std::ceil(_turretSelectionAngle * _turretSelectionDensity));
    if (m < 1) return shots;
    const float step = _turretSelectionAngle / static_cast<float>(m);
    for (int32_t i = 0; i < _turretCount; ++i) {
        const float a = std::fmod(base + spacing * static_cast<float>(i), 360.0f);
        for (int32_t j = 0; j < m; ++j) {
            // The arc starts at the turret's own angle and stops one step short of its far end.
            // Dividing by 360 turns degrees into the fraction of a full circle that the position
            // helper is given.
            const float b = std::fmod(a + step * static_cast<float>(j), 360.0f);
            const loom::Vector3 p =
                IsometricCircularMotion::CalculateIsometricCirclePosition(c, _radius, b / 360.0f);
            loom::Vector3 d{p.x - c.x, p.y - c.y, p.z - c.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A start point that coincides with the centre has no outward direction, so it gets
            // the zero vector instead of a division by a length near zero.
            d = length <= 1e-5f ? loom::Vector3{0.0f, 0.0f, 0.0f}
                                : loom::Vector3{d.x / length, d.y / length, d.z / length};
            shots.emplace_back(p, d);
        }
    }
    return shots;
}

UniqueFiringObject::UniqueFiringObject() = default;

// Has to run before Spawned, which reads both values to choose the data asset and to look up the
// owner.
void UniqueFiringObject::OnBeforeSpawned(Agents::Agent* agent, uint16_t ufoDataID) {
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_ufoDataID = ufoDataID;
}

// Rounds up and adds one, so 0.5 seconds at 60 ticks per second becomes 31 ticks. The extra tick
// puts even a zero duration one tick ahead, which matters because deadlines are matched by
// equality and one set for the current tick could be missed. Without a runner the rate is taken as
// 60.
int32_t UniqueFiringObject::Ticks(float seconds) const {
    const int32_t rate = runner() ? runner()->tickRate() : 60;
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(rate))) + 1;
}

void UniqueFiringObject::Spawned() {
    const uint16_t id = _network_ufoDataID;
    const UniqueFiringObjectDataSO* found = nullptr;
    // The first entry with a matching id wins, and references that resolve to null are skipped.
    for (const auto& entry : _allDataSO)
        if (const UniqueFiringObjectDataSO* data = entry.Get(); data && data->UFODataID() == id) {
            found = data;
            break;
        }
    // When no entry matches, _dataSO keeps whatever it held before, which may be null. Without
    // data the object neither moves nor fires, and its zero durations put the end of its active
    // time one tick ahead and its despawn two.
    if (found) {
        _dataSO = found;
        if (gameObject()) gameObject()->SetName(found->assetName + "_UFOInstance_(Clone)");
    } else {
        Logger::LogError(
            loom::Format("UniqueFiringObject: Cannot find UFODataSO with id {0}! Using fallback...", id));
    }
    // The owner stays null when there is no runner or the lookup fails, and prepareSpawner is then
    // called with that null.
    Agents::Agent* owner = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_agent.Get(), owner);
    if (auto* spawner = _projectileSpawner.Get()) {
        using Services = Core::Projectiles::UniqueFiringObjectServices;
        if (Services::prepareSpawner) Services::prepareSpawner(owner, *spawner);
        if (Services::buildTemplates && _dataSO)
            _local_runtimeProjectilePrefabs =
                Services::buildTemplates(*spawner, {_dataSO->_projectileSO.Get()});
    }
    // Other peers stop here with their spawner and templates ready. Direction and active state
    // reach them through the networked fields.
    if (!HasStateAuthority()) return;
    // Must be set before Server_FireVolley below, which returns at once while the object is
    // inactive.
    _network_isActive = true;
    if (_dataSO) _network_moveDirection = _dataSO->_initialMoveDirection;
    const int32_t t = runner()->tick();
    _server_nextBaseFireAngle = _dataSO ? _dataSO->InitialAimAngle() : 0.0f;
    _server_earlyDespawnTick = t + Ticks(_dataSO ? _dataSO->_lifetimeDuration : 0.0f);
    // Counted from the end of the lifetime, not from the spawn, so the delay is the time the
    // object stays around after it stops firing.
    _server_despawnTick = _server_earlyDespawnTick + Ticks(_dataSO ? _dataSO->_despawnDelay : 0.0f);
    Server_FireVolley();
}

// Fires one volley and schedules the next. The tick is recorded and the schedule and angle move on
// even when there is no spawner or template, so a missing part costs the shots but not the rhythm.
void UniqueFiringObject::Server_FireVolley() {
    if (!_network_isActive || !_dataSO || !runner()) return;
    const int32_t t = runner()->tick();
    _server_volleyTicks.push_back(t);
    auto* spawner = _projectileSpawner.Get();
    Core::Projectiles::ProjectileBase* fired =
        _local_runtimeProjectilePrefabs.empty() ? nullptr : _local_runtimeProjectilePrefabs.front();
    if (spawner && fired)
        for (const auto& [position, direction] :
             _dataSO->VolleyShots(transform()->position(), _server_nextBaseFireAngle))
            spawner->Network_SpawnProjectile(fired, position, direction);
    // Because the call returns early once inactive, no later volley is scheduled after the object
    // goes quiet. The base angle wraps at a full turn: 350 plus 15 becomes 5.
    _server_nextFireTick = t + Ticks(_dataSO->_fireInterval);
    _server_nextBaseFireAngle =
        std::fmod(_server_nextBaseFireAngle + _dataSO->_angleToIncreasePerInterval, 360.0f);
}

void UniqueFiringObject::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (!r) return;
    if (_dataSO) {
        // The direction is read from the networked field, so each simulating peer moves the object
        // by the same vector. Height in z is left unchanged.
        const loom::Vector2 direction = _network_moveDirection;
        loom::Vector3 p = transform()->position();
        const float step = _dataSO->_speed * r->deltaTime();
        transform()->SetPosition({p.x + step * direction.x, p.y + step * direction.y, p.z});
    }
    // Existing projectiles are stepped before a new volley is fired, so this call first advances a
    // fresh shot on the next tick. It also runs after firing has stopped, which keeps shots moving
    // until the despawn.
    if (auto* spawner = _projectileSpawner.Get()) spawner->OnFixedUpdate();
    // Resimulated ticks end here. Without the forward check, running a tick again could fire its
    // volley a second time.
    if (!HasStateAuthority() || !r->isForward()) return;
    const int32_t t = r->tick();
    // A negative deadline is read as tick 0.
    auto stored = [](int32_t tick) { return tick < 0 ? 0 : tick; };
    // The order settles ties: a volley due on the tick the lifetime ends still goes out, because
    // the active flag is cleared afterwards. Despawning comes last, once nothing else here needs
    // the object.
    if (t == stored(_server_nextFireTick)) Server_FireVolley();
    if (t == stored(_server_earlyDespawnTick)) _network_isActive = false;
    if (t == stored(_server_despawnTick)) r->Despawn(object());
}

void UniqueFiringObject::Render() {
    if (auto* spawner = _projectileSpawner.Get()) spawner->OnRender();
}

// Uses the runner passed in instead of the stored one, and raises the event on the server alone.
void UniqueFiringObject::Despawned(loom::net::NetworkRunner& runner, bool) {
    if (runner.isServer()) Server_OnDespawnedEvent();
}

void RegisterUniqueFiringObjectTypes() {
    // The static initialiser runs its body on the first call only. The templates below are instead
    // checked by name on each call, so repeated calls do not register them twice.
    static const bool registered = [] {
        loom::content::AssetTypes::Instance().RegisterDataAsset<UniqueFiringObjectDataSO>(
            "UniqueFiringObjectDataSO");
        loom::ComponentRegistry::Instance().Register<Weapons::VuzEroZoDodaDUR>();
        return true;
    }();
    (void)registered;
    auto& registry = loom::TemplateRegistry::Instance();
    using Core::Projectiles::ProjectileSpawner;
    if (!registry.Has("UniqueFiringObject"))
        registry.Register("UniqueFiringObject", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* turret = root.AddComponent<UniqueFiringObject>();
            // _dataSO is left unset here, so an id that is not in this list leaves the object
            // without data.
            turret->_allDataSO = {
                loom::AssetRef<UniqueFiringObjectDataSO>("Data/UniqueFiringObjects/RingTurret.json")};
            auto* spawner = root.AddComponent<ProjectileSpawner>();
            spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_64>());
            turret->_projectileSpawner = loom::Handle<ProjectileSpawner>(spawner);
        });
    if (!registry.Has("VuzEroZoDodaDUR"))
        registry.Register("VuzEroZoDodaDUR", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* turret = root.AddComponent<Weapons::VuzEroZoDodaDUR>();
            // Four turrets fire 90 degrees apart and turn 15 degrees per volley, so the pattern
            // lines up with itself again after 6 volleys.
            turret->_speed = 2.0f;
            turret->_turretCount = 4;
            turret->_fireInterval = 0.5f;
            turret->_angleToIncreasePerInterval = 15.0f;
            turret->_projectileSO =
                loom::AssetRef<Core::Projectiles::ProjectileSO>("Data/Projectiles/MachineGunProjectile.json");
            turret->_lifetimeDuration = 4.0f;
            turret->_onDespawnProjectileSO =
                loom::AssetRef<Core::Projectiles::ProjectileSO>("Data/Projectiles/BigBoneProjectile.json");
            turret->_despawnDelay = 2.0f;
            // The visual is a child of its own so that it can be hidden while the root keeps
            // moving and stepping its projectiles.
            turret->_visualParent =
                loom::Handle<loom::Transform>(loom::GameObject::Create("Visual", &root)->transform());
            turret->_fireOrigin =
                loom::Handle<loom::Transform>(loom::GameObject::Create("FireOrigin", &root)->transform());
            turret->_explodeOrigin =
                loom::Handle<loom::Transform>(loom::GameObject::Create("ExplodeOrigin", &root)->transform());
            auto* spawner = root.AddComponent<ProjectileSpawner>();
            spawner->SetStore(root.AddComponent<Core::Projectiles::ProjectileSpawnerStore_32>());
            turret->_projectileSpawner = loom::Handle<ProjectileSpawner>(spawner);
        });
}

}  // namespace Quillmoor

namespace Quillmoor::Weapons {

namespace {

// Standard counter-clockwise rotation that keeps the length: (0, 1) turned by 90 degrees gives
// (-1, 0), up to rounding.
loom::Vector2 Turned(loom::Vector2 v, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

VuzEroZoDodaDUR::VuzEroZoDodaDUR() {
    // The handler ignores the old and new values it is given and reads the field itself, which
    // lets Server_FallSilent call the same method directly.
    _network_isActive.OnChanged([this](bool, bool) { OnIsActiveChanged(); });
}

// Lists the configuration fields; the networked values and the tick state are left out.
void VuzEroZoDodaDUR::Reflect(loom::Fields<VuzEroZoDodaDUR>& f) {
    using V = VuzEroZoDodaDUR;
    f.Add("_speed", &V::_speed)
        .Add("_turretCount", &V::_turretCount)
        .Add("_fireInterval", &V::_fireInterval)
        .Add("_angleToIncreasePerInterval", &V::_angleToIncreasePerInterval)
        .Add("_projectileSO", &V::_projectileSO)
        .Add("_lifetimeDuration", &V::_lifetimeDuration)
        .Add("_onDespawnProjectileSO", &V::_onDespawnProjectileSO)
        .Add("_despawnDelay", &V::_despawnDelay)
        .Add("_visualParent", &V::_visualParent)
        .Add("_fireOrigin", &V::_fireOrigin)
        .Add("_explodeOrigin", &V::_explodeOrigin)
        .Add("_projectileSpawner", &V::_projectileSpawner);
}

// Each check runs even after one has failed, so a single call reports all the missing parts.
bool VuzEroZoDodaDUR::Validate() const {
    bool ok = true;
    auto require = [&ok](bool set, const char* field) {
        if (set) return;
        Logger::LogError(loom::Format("VuzEroZoDodaDUR: {0} is not set!", field));
        ok = false;
    };
    require(!_projectileSO.empty(), "_projectileSO");
    require(!_onDespawnProjectileSO.empty(), "_onDespawnProjectileSO");
    require(static_cast<bool>(_visualParent), "_visualParent");
    require(static_cast<bool>(_fireOrigin), "_fireOrigin");
    require(static_cast<bool>(_explodeOrigin), "_explodeOrigin");
    require(static_cast<bool>(_projectileSpawner), "_projectileSpawner");
    return ok;
}

// The angle is worked out afresh from the first direction for each shot, so rounding does not
// build up around the circle. With (0, 1) and a count of 4 the result is about (0, 1), (-1, 0),
// (0, -1), (1, 0). A count below 1 returns an empty list before the division.
std::vector<loom::Vector3> VuzEroZoDodaDUR::VolleyDirections(loom::Vector2 first, int32_t count) {
    std::vector<loom::Vector3> directions;
    if (count < 1) return directions;
    for (int32_t i = 0; i < count; ++i) {
        const loom::Vector2 d = Turned(first, 360.0f / static_cast<float>(count) * static_cast<float>(i));
        directions.push_back({d.x, d.y, 0.0f});
    }
    return directions;
}

int32_t VuzEroZoDodaDUR::Ticks(float seconds) const {
    const int32_t rate = runner() ? runner()->tickRate() : 60;
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(rate))) + 1;
}

void VuzEroZoDodaDUR::OnIsActiveChanged() {
    if (auto* visual = _visualParent.Get()) visual->gameObject()->SetActive(_network_isActive);
}

void VuzEroZoDodaDUR::Spawned() {
    loom::net::NetworkRunner* r = runner();
    if (!r) return;
    if (HasStateAuthority()) _network_isActive = true;
    if (auto* visual = _visualParent.Get()) visual->gameObject()->SetActive(true);
    // The owner is the player whose skill spawned it.
    Agents::Agent* found = nullptr;
    Agents::PlayerAgent* owner = nullptr;
    if (Agents::PlayerManager::HasInstance() &&
        Agents::PlayerManager::Instance()->TryGetPlayer(inputAuthority(), found) && found) {
        // The cast gives null when the agent found is not a PlayerAgent, and the code below then
        // treats it as having no owner.
        owner = dynamic_cast<Agents::PlayerAgent*>(found);
    } else {
        Logger::LogError(
            loom::Format("UFO: Cannot find player agent from input authority {0}!", inputAuthority()));
    }
    if (HasStateAuthority()) {
        _network_playerAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(owner);
        loom::Vector2 direction{0.0f, 1.0f};
        if (owner) {
            using Services = Core::Projectiles::UniqueFiringObjectServices;
            const loom::Vector2 look =
                Services::lookDirection ? Services::lookDirection(*owner) : loom::Vector2{};
            const float length = std::sqrt(look.x * look.x + look.y * look.y);
            // A look direction close to zero, or an unset lookDirection service, gives a zero
            // vector. The object then stays in place and its volleys carry zero directions. The
            // (0, 1) fallback applies when there is no owner at all.
            direction =
                length <= 1e-5f ? loom::Vector2{0.0f, 0.0f} : loom::Vector2{look.x / length, look.y / length};
        } else {
            Logger::LogError(
                loom::Format("UFO: Player agent null! Set move direction to fallback {0}...", direction));
        }
        _network_moveDirection = direction;
    }
    if (auto* spawner = _projectileSpawner.Get()) {
        using Services = Core::Projectiles::UniqueFiringObjectServices;
        if (Services::prepareSpawner) Services::prepareSpawner(owner, *spawner);
        // The order of this list is relied on later: Server_FireVolley takes index 0 and
        // Server_FallSilent takes index 1 for the explosion.
        if (Services::buildTemplates)
            _local_runtimeProjectilePrefabs =
                Services::buildTemplates(*spawner, {_projectileSO.Get(), _onDespawnProjectileSO.Get()});
    }
    if (!HasStateAuthority()) return;
    const int32_t t = r->tick();
    // The first volley starts from the flight direction, so _network_moveDirection has to be set
    // before this point.
    _server_nextFireDirection = _network_moveDirection;
    // With the registered template at 60 ticks per second, a spawn on tick t fires on t, t + 31
    // and so on up to t + 217, which makes 8 volleys. It falls silent on t + 241 and despawns on t
    // + 362.
    _server_earlyDespawnTick = t + Ticks(_lifetimeDuration);
    _server_despawnTick = _server_earlyDespawnTick + Ticks(_despawnDelay);
    Server_FireVolley();
}

// Fires from a single origin and then turns the stored direction for the next volley. As in the
// other class, the record and the schedule advance even if nothing could be spawned.
void VuzEroZoDodaDUR::Server_FireVolley() {
    if (!_network_isActive || !runner()) return;
    const int32_t t = runner()->tick();
    const loom::Vector2 d = _server_nextFireDirection;
    _server_volleys.emplace_back(t, d);
    auto* spawner = _projectileSpawner.Get();
    Core::Projectiles::ProjectileBase* fired =
        _local_runtimeProjectilePrefabs.empty() ? nullptr : _local_runtimeProjectilePrefabs[0];
    if (spawner && fired) {
        const loom::Vector3 origin = _fireOrigin ? _fireOrigin->position() : transform()->position();
        for (const loom::Vector3& direction : VolleyDirections(d, _turretCount))
            spawner->Network_SpawnProjectile(fired, origin, direction);
    }
    _server_nextFireTick = t + Ticks(_fireInterval);
    _server_nextFireDirection = Turned(d, _angleToIncreasePerInterval);
}

// Ends the firing phase and spawns the explosion. The object itself lives on until its despawn
// tick, so the explosion and earlier shots are still stepped by its spawner.
void VuzEroZoDodaDUR::Server_FallSilent() {
    _network_isActive = false;
    // Called directly so that the visual is switched off before the explosion is spawned, whenever
    // the change handler itself runs.
    OnIsActiveChanged();
    _server_exploded = true;
    auto* spawner = _projectileSpawner.Get();
    // Fewer than two templates means there is no explosion to spawn, and the object just falls
    // silent.
    Core::Projectiles::ProjectileBase* explosion =
        _local_runtimeProjectilePrefabs.size() < 2 ? nullptr : _local_runtimeProjectilePrefabs[1];
    if (spawner && explosion)
        spawner->Network_SpawnProjectile(
            explosion, _explodeOrigin ? _explodeOrigin->position() : transform()->position());
}

void VuzEroZoDodaDUR::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (!r) return;
    const loom::Vector2 direction = _network_moveDirection;
    const loom::Vector3 p = transform()->position();
    const float step = _speed * r->deltaTime();
    transform()->SetPosition({p.x + step * direction.x, p.y + step * direction.y, p.z});
    // Stepping comes after the move and before firing, so a volley leaves from this tick's
    // position and is first advanced here on the next tick.
    if (auto* spawner = _projectileSpawner.Get()) spawner->OnFixedUpdate();
    if (!HasStateAuthority() || !r->isForward()) return;
    const int32_t t = r->tick();
    auto stored = [](int32_t tick) { return tick < 0 ? 0 : tick; };
    if (t == stored(_server_nextFireTick)) Server_FireVolley();
    // Runs after the volley check, so a volley due on the same tick is fired before the explosion.
    if (t == stored(_server_earlyDespawnTick)) Server_FallSilent();
    if (t == stored(_server_despawnTick)) r->Despawn(object());
}

void VuzEroZoDodaDUR::Render() {
    if (auto* spawner = _projectileSpawner.Get()) spawner->OnRender();
}

}  // namespace Quillmoor::Weapons
