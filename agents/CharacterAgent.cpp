/*
 * Carries a networked character through its life by passing each stage to the components found on
 * its object. OnBeforeSpawned prepares the stat services and components, Spawned builds the stat
 * block and joins the shared registries, and Despawned leaves them and, on the server, runs the
 * stored callbacks. The component pointers are looked up once and shared by the other methods, so
 * both spawn steps make sure of that lookup first. The remaining methods answer questions about
 * health, attack, level and network state, with fallbacks where a component or service is absent.
 */
#include "agents/CharacterAgent.h"

#include "agents/AgentManager.h"
#include "agents/CharacterAnimator.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Agents {

const char* ToString(CharacterAgent::ENetworkBoolState state) {
    using S = CharacterAgent::ENetworkBoolState;
    switch (state) {
        case S::IsSpawning:
            return "IsSpawning";
        case S::IsInKnockbackState:
            return "IsInKnockbackState";
        case S::IsDead:
            return "IsDead";
        case S::IsFollowingPlayer:
            return "IsFollowingPlayer";
    }
    return "Unknown";
}

CharacterAgent::CharacterAgent() : _dummyHealth(std::make_unique<DummyHealth>()) {}
CharacterAgent::~CharacterAgent() = default;

void CharacterAgent::SetFactionMember(Agents::FactionMember* member) {
    _factionMember = member;
}

void CharacterAgent::SetStatServices(IRuntimeStatService* runtimeStat, IRuntimeLevelService* runtimeLevel) {
    _runtimeStatService = runtimeStat;
    _runtimeLevelService = runtimeLevel;
}

// Until a health component has been found, or when the object has none, callers get the dummy,
// which is neither damageable nor dead, so the result is not null. The agent keeps ownership of
// the dummy.
IHealth* CharacterAgent::GetHealth() {
    if (_characterHealth) return _characterHealth;
    return _dummyHealth.get();
}

bool CharacterAgent::TryGetCharacterAnimator(CharacterAnimator*& out) const {
    out = _characterAnimator.Get();
    return out != nullptr;
}

void CharacterAgent::Awake() {
    BuildComponentList();
}

void CharacterAgent::BuildComponentList() {
    // The lookup runs once per agent, so Awake, OnBeforeSpawned and Spawned can each call it,
    // whichever comes first. A component added to the object after that is not picked up.
    if (_componentsBuilt) return;
    _componentsBuilt = true;
    loom::GameObject* object = gameObject();
    _characterHealth = object->GetComponent<ICharacterHealth>();
    _characterMovement = object->GetComponent<ICharacterMovement>();
    _characterKnockback = object->GetComponent<ICharacterKnockback>();
    _projectileSpawner = object->GetComponent<IProjectileSpawner>();
    _characterAttack = object->GetComponent<ICharacterAttack>();
    _characterFadeOutEffect = object->GetComponent<ICharacterFadeOutEffect>();
    _characterFlip = object->GetComponent<ICharacterFlip>();
    _characterAnimator = object->GetComponent<CharacterAnimator>();
    _characterBehavior = object->GetComponent<ICharacterBehavior>();
    _characterInteractable = object->GetComponent<ICharacterInteractable>();
    _characterBark = object->GetComponent<ICharacterBark>();
    // A part supplied through a setter before the first build is kept; the object is searched only
    // for those still empty.
    if (!_factionMember) _factionMember = object->GetComponent<Agents::FactionMember>();
    if (!_runtimeStatService) _runtimeStatService = object->GetComponent<IRuntimeStatService>();
    if (!_runtimeLevelService) _runtimeLevelService = object->GetComponent<IRuntimeLevelService>();
    if (!CharacterBuffController())
        SetCharacterBuffController(object->GetComponent<ICharacterBuffController>());

    IAgentComponent* ordered[] = {
        _characterHealth,   _characterMovement,      _characterKnockback, _projectileSpawner,
        _characterAttack,   _characterFadeOutEffect, _characterFlip,      _characterAnimator.Get(),
        _characterBehavior, _characterInteractable,  _characterBark};
    _characterComponents.clear();
    for (IAgentComponent* component : ordered) {
        // Absent components are dropped here, so the loops that call the hooks need no null check.
        // An object with only an animator, health and attack gives health, attack, animator.
        if (component) _characterComponents.push_back(component);
    }
}

void CharacterAgent::OnBeforeSpawned(AgentSpawnData& spawnData) {
    BuildComponentList();
    // Registrations of this life start here: what the hooks below register
    // (a health's maximum-health multiplier, an attack's potency) must
    // survive the spawn.
    Local_BeginCharacterStates();
    // The stat and level services go ahead of the components, so their own preparation is done
    // when the component hooks run.
    if (_runtimeStatService) _runtimeStatService->OnBeforeSpawned();
    if (_runtimeLevelService) _runtimeLevelService->OnBeforeSpawned();
    for (IAgentComponent* component : _characterComponents) component->OnBeforeSpawned(spawnData);
    // This is a second full pass, so a late hook can rely on every component having finished its
    // OnBeforeSpawned. Merging the two loops would break that.
    for (IAgentComponent* component : _characterComponents) component->OnLateBeforeSpawned(spawnData);
    // Despawned empties this list only on a server, so it is cleared here to leave just the
    // callback of the current spawn.
    _server_onDespawnedCallbacks.clear();
    _server_onDespawnedCallbacks.push_back(spawnData.Server_OnDespawned);
    if (Server_OnAgentBeforeSpawn) Server_OnAgentBeforeSpawn(this);
}

void CharacterAgent::Spawned() {
    BuildComponentList();
    Agent::Spawned();
    const bool hasStateAuthority = HasStateAuthority();
    if (_runtimeStatService) {
        // The getter is in place before InitializeOnSpawned, so initialising can already ask for
        // the state manager. It captures this agent and must not be called after the agent is
        // destroyed.
        _runtimeStatService->SetCharacterStateManagerGetter([this] { return &GetCharacterStateManager(); });
        _runtimeStatService->InitializeOnSpawned();
    }
    // The stat block has to exist before the OnSpawned hooks below, since a hook may call
    // CreateAttackStatGetter, which takes its pointer.
    Local_CreateCharacterStat();
    if (hasStateAuthority) {
        if (auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene())) {
            transform()->SetParent(system->transform(), true);
        }
    }
    if (auto* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Local_TryAddToCharactersInGame(this);
    Network_SetOnSpawnedGameObjectActiveStates();
    for (IAgentComponent* component : _characterComponents) component->OnSpawned(hasStateAuthority);
    if (auto* hub = MessageHubSingleton::Instance()) {
        // The handler captures this agent, so its token is kept for Despawned to unsubscribe;
        // otherwise a later pause event would still reach a character that has left the game.
        _tokenList.push_back(hub->Subscribe<LocalGamePausedEvent>(
            [this](const LocalGamePausedEvent& e) { PauseCharacter(e.isPause); }));
    }
    if (_factionMember && _factionMember->IsFriendlyToPlayers())
        AgentManager::TryAddAgentToPlayerSideAgents(this);
}

void CharacterAgent::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    Agent::Despawned(runner, hasState);
    if (_factionMember && _factionMember->IsFriendlyToPlayers())
        AgentManager::TryRemoveAgentFromPlayerSideAgents(this);
    for (IAgentComponent* component : _characterComponents) component->OnDespawned();
    if (auto* spawner = Networking::NetworkGlobal::CharacterSpawner()) {
        spawner->Local_TryRemoveFromCharactersInGame(this);
    }
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    if (runner.isServer()) {
        // The list is moved out before the loop, so a callback that leads back to this agent
        // cannot change the vector being walked. Entries are tested because OnBeforeSpawned stores
        // the spawn data's callback even when it is empty.
        auto callbacks = std::move(_server_onDespawnedCallbacks);
        _server_onDespawnedCallbacks.clear();
        for (auto& callback : callbacks) {
            if (callback) callback();
        }
    }
}

void CharacterAgent::Local_CreateCharacterStat() {
    const CharacterData* data = Data();
    const CharacterBaseStat* base = data ? data->BaseStat() : nullptr;
    // Without data or a base stat, a default-constructed block stands in, so the character still
    // gets a stat. Being static, it outlives any stat built from it.
    static const CharacterBaseStat kNoStat;
    if (!base) base = &kNoStat;
    if (data && Maps::Models::GameContext::IsMissionMap()) {
        const auto& props = Maps::Models::GameContext::SessionProps();
        const std::string missionId = props && props->MissionId ? *props->MissionId : std::string();
        for (const auto& entry : data->MissionCharacterBaseStatList()) {
            // The first entry with the current mission's ID wins, and later duplicates are
            // ignored. The base stat is passed along with the override; when no entry matches, the
            // base alone is used below.
            if (entry.MissionID == missionId) {
                SetCharacterStat(std::make_unique<Agents::CharacterStat>(entry.CharacterBaseStat, *base));
                return;
            }
        }
    }
    SetCharacterStat(std::make_unique<Agents::CharacterStat>(*base));
}

namespace {
// The level scale of a character without a level service.
class ConstantAttackStat final : public Core::Projectiles::IAttackStatGetter {
public:
    explicit ConstantAttackStat(float value) : _value(value) {}
    float GetAttackStat(EAttribute) const override { return _value; }

private:
    float _value;
};
// Gives the same scale for every attribute and asks the service on each call, so a level change
// shows in getters already handed out. The service is not owned and must outlive this object.
class LevelAttackStat final : public Core::Projectiles::IAttackStatGetter {
public:
    explicit LevelAttackStat(const IRuntimeLevelService* level) : _level(level) {}
    float GetAttackStat(EAttribute) const override { return _level->GetAttackStat(); }

private:
    const IRuntimeLevelService* _level;
};
}  // namespace

CharacterAgent::CharacterAttackStatGetter::CharacterAttackStatGetter(
    const Core::Projectiles::IAttackStatGetter* baseCharacterStat,
    const Core::Projectiles::IAttackStatGetter* runtimeOffset)
    : _baseCharacterStat(baseCharacterStat),
      _runtimeOffset(runtimeOffset),
      _levelScale(std::make_shared<ConstantAttackStat>(1.0f)) {}

CharacterAgent::CharacterAttackStatGetter& CharacterAgent::CharacterAttackStatGetter::WithLevelScale(
    std::shared_ptr<const Core::Projectiles::IAttackStatGetter> levelScale) {
    // Ignoring null keeps the constant set by the constructor, which is why GetAttackStat can use
    // the scale without a check.
    if (levelScale) _levelScale = std::move(levelScale);
    return *this;
}

float CharacterAgent::CharacterAttackStatGetter::GetAttackStat(EAttribute attribute) const {
    const float base = _baseCharacterStat ? _baseCharacterStat->GetAttackStat(attribute) : 0.0f;
    const float offset = _runtimeOffset ? _runtimeOffset->GetAttackStat(attribute) : 0.0f;
    // Only the base is scaled; the runtime offset is added afterwards. With a scale of 1.5, a base
    // of 20 and an offset of 5 the result is 35, not 37.5. A missing base counts as 0, which
    // leaves the offset alone.
    return _levelScale->GetAttackStat(attribute) * base + offset;
}

std::shared_ptr<CharacterAgent::CharacterAttackStatGetter> CharacterAgent::CreateAttackStatGetter() const {
    // The getter holds plain pointers to the stat block and the runtime service, and Spawned
    // installs a new block each time, so a getter belongs to one life only.
    auto getter = std::make_shared<CharacterAttackStatGetter>(CharacterStat(), _runtimeStatService);
    if (_runtimeLevelService) getter->WithLevelScale(std::make_shared<LevelAttackStat>(_runtimeLevelService));
    return getter;
}

void CharacterAgent::FixedUpdateNetwork() {
    for (IAgentComponent* component : _characterComponents) component->OnFixedUpdate();
}

void CharacterAgent::Render() {
    for (IAgentComponent* component : _characterComponents) component->OnRender();
}

void CharacterAgent::Server_DespawnFromGame() {
    if (runner() && object()) runner()->Despawn(object());
}

void CharacterAgent::Server_SetLevel(int32_t level) {
    if (HasStateAuthority() && _runtimeLevelService) _runtimeLevelService->SetLevel(level);
}

bool CharacterAgent::Network_TryGetLevel(int32_t& level) const {
    if (!_runtimeLevelService) {
        // The level is written even on failure, so the caller never reads an unset value; the
        // return value tells a missing service from a real level of 0.
        level = 0;
        return false;
    }
    level = _runtimeLevelService->CurrentLevel();
    return true;
}

// Without a level service the factor is 1, which leaves a value multiplied by it unchanged.
// GetLevelDefenceStat falls back in the same way.
float CharacterAgent::GetLevelAttackStat() const {
    return _runtimeLevelService ? _runtimeLevelService->GetAttackStat() : 1.0f;
}

float CharacterAgent::GetLevelDefenceStat() const {
    return _runtimeLevelService ? _runtimeLevelService->GetDefenceStat() : 1.0f;
}

void CharacterAgent::ApplyActiveStates(const std::vector<GameObjectActiveState>& states) {
    // Entries are applied in list order, so if an object appears twice the last entry decides.
    // Empty handles are skipped.
    for (const auto& state : states) {
        if (state.GameObject) state.GameObject->SetActive(state.IsActive);
    }
}

void CharacterAgent::Network_SetOnSpawnedGameObjectActiveStates() {
    ApplyActiveStates(_onSpawnedStates);
}
void CharacterAgent::Local_SetOnDeathGameObjectActiveStates() {
    ApplyActiveStates(_onDeathStates);
}

void CharacterAgent::Local_TryPlayAnimation(std::string_view triggerName) {
    if (_characterAnimator) _characterAnimator->SetTrigger(triggerName);
}

void CharacterAgent::Local_TrySetAnimatorBool(std::string_view boolName, bool value) {
    if (_characterAnimator) _characterAnimator->SetBool(boolName, value);
}

bool CharacterAgent::GetNetworkBoolValue(ENetworkBoolState state) const {
    // Network properties can be read only while the network object is valid. Before or after that,
    // the character reports that it is spawning and denies the other states, so IsDead reads false
    // here whatever the health component holds.
    if (!object() || !object()->IsValid()) {
        const bool fallback = state == ENetworkBoolState::IsSpawning;
        Logger::LogError(
            loom::Format("{0}.CharacterAgent.GetNetworkBoolValue: Unable to access network properties! "
                         "Returning {1} fallback...",
                         gameObject()->name(), state));
        return fallback;
    }
    switch (state) {
        case ENetworkBoolState::IsSpawning:
            return _characterBehavior && _characterBehavior->Network_IsSpawning();
        case ENetworkBoolState::IsInKnockbackState:
            return _characterKnockback && _characterKnockback->Network_IsInKnockbackState();
        case ENetworkBoolState::IsDead:
            return _characterHealth && _characterHealth->IsDead();
        case ENetworkBoolState::IsFollowingPlayer:
            return _characterBehavior && _characterBehavior->IsFollowingPlayer();
    }
    Logger::LogError(
        loom::Format("{0}.GetNetworkBoolValue: Did not implement getting {1}!", gameObject()->name(), state));
    return false;
}

void CharacterAgent::DEBUG_NetworkBoolValue(ENetworkBoolState state) const {
    Logger::Log(loom::Format("{0}: {1}", state, GetNetworkBoolValue(state)));
}

void CharacterAgent::PauseCharacter(bool isPause) {
    // The behaviour tree is switched on the server only, while the animator is frozen on each peer
    // that receives the pause event. Resuming sets the speed to 1, not to whatever it was before
    // the pause.
    if (runner() && runner()->isServer() && _characterBehavior)
        _characterBehavior->Server_TryToggleBehaviorTree(!isPause);
    if (_characterAnimator) _characterAnimator->SetSpeed(isPause ? 0.0f : 1.0f);
}

void CharacterAgent::PlaceAndInit(loom::Vector3Int worldCoord, int32_t) {
    // A character without a faction member is refused like a friendly one, because only hostile
    // characters go through the enemy spawn queue.
    if (!_factionMember || !_factionMember->IsHostileToPlayers()) {
        Logger::LogError("CharacterAgent: Did not handle PlaceAndInit for non-enemies!");
        return;
    }
    auto request = std::make_shared<SpawnEnemyData>(this);
    request->WithSpawnPosition(static_cast<float>(worldCoord.x), static_cast<float>(worldCoord.y));
    if (auto* hub = MessageHubSingleton::Instance()) {
        ServerAddSpawnEnemyToQueueEvent e;
        e.SpawnEnemyData = std::move(request);
        hub->Publish(e);
    }
}

loom::Vector3 CharacterAgent::TransformPosition() const {
    return transform()->position();
}
void CharacterAgent::SetTransformPosition(loom::Vector3 position) {
    transform()->SetPosition(position);
}
void CharacterAgent::SetActive(bool active) {
    gameObject()->SetActive(active);
}

}  // namespace Quillmoor::Agents
