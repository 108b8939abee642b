/*
 * Offers two ways to the same variable index: templates for callers that know this class, and
 * fixed-type virtuals for those that hold only an ICharacterBehavior, such as the character's
 * health. Both end in a typed set or get that logs and fails on a missing name or a different
 * kind. Spawn callbacks, the dead-sequence callback and the networked spawning state sit beside
 * them, and the index is usable from OnBeforeSpawned until OnDespawned.
 */
#pragma once
// Connects a character to its behaviour tree: picks the tree at spawn,
// starts it only on the state authority, and keeps there an index of the
// tree's shared variables through which the rest of the game reads and
// writes them by name. Tree assets come from downloaded bundles, so a value
// is accepted only with the declared variable's own type. Proxies never run
// a tree.

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "core/services/Logger.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

using Agents::CharacterAgent;

class CharacterBehavior final : public loom::net::NetworkBehaviour, public Agents::ICharacterBehavior {
public:
    LOOM_COMPONENT(CharacterBehavior)

    static constexpr const char* PlaySpawnAnimationEvent = "PlaySpawnAnimationEvent";
    static constexpr const char* IS_HOSTILE = "IsHostile";

    // On the authority OnBeforeSpawned appends the agent's despawn to this, so assigning it after
    // that point would lose the despawn.
    std::function<void()> OnDeadSequenceEnd;
    // Fires only after a spawn that ran the animation; with RunSpawnAnimation off the spawning
    // flag is never set and this stays silent.
    std::function<void()> Network_OnFinishedSpawning;

    // Candidates for Server_SetExternalBehaviorTreeByName. Their order matters, since the first
    // name that contains the wanted text is taken.
    std::vector<std::shared_ptr<const loom::bt::TreeAsset>> _externalBehaviorTrees;
    // When true, CharacterHealth::Death schedules no despawn, and the character stays until
    // Server_OnDeadSequenceEnd is called.
    bool _hasDeathSequence = false;
    bool _autoStartBehaviorTree = false;
    // In seconds; turned into whole ticks, rounded up, at spawn.
    float _spawnAnimationDuration = 0.0f;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override {}
    void OnDespawned() override;

    bool Server_ContainsVariable(std::string_view name) const;
    template <class T>
    bool Server_TrySetVariable(std::string_view name, T value);
    // The value, or T{} after an error line.
    template <class T>
    T Server_TryGetVariable(std::string_view name) const;
    bool Server_TryToggleBehaviorTree(bool isEnabled) override;
    void Server_ResetBehaviour();
    // Does not rebuild the variable index, which is why OnBeforeSpawned calls it before indexing.
    void Server_SetExternalBehaviorTreeByName(std::string_view name);
    void Server_OnDeadSequenceEnd() {
        if (OnDeadSequenceEnd) OnDeadSequenceEnd();
    }

    bool HasDeathSequence() const override { return _hasDeathSequence; }
    bool Network_IsSpawning() const override { return _network_isSpawning.Get(); }
    bool IsFollowingPlayer() const override { return _isFollowingPlayer.Get(); }
    void SetIsFollowingPlayer(bool value) { _isFollowingPlayer = value; }
    // The tree's own list (kind "AgentList"), which its tasks share.
    Agents::AgentList* Server_TryGetAgentListVariable(std::string_view name) override;
    // Templates can't be virtual, so the interface gets one method per type. The argument's type
    // fixes the kind: an int32_t sent to a variable declared as float is refused, not converted.
    bool Server_TrySetBoolVariable(std::string_view name, bool value) override {
        return Server_TrySetVariable(name, value);
    }
    bool Server_TrySetIntVariable(std::string_view name, int32_t value) override {
        return Server_TrySetVariable(name, value);
    }
    bool Server_TrySetFloatVariable(std::string_view name, float value) override {
        return Server_TrySetVariable(name, value);
    }
    void DebugSharedVariables() const;
    loom::bt::BehaviorTree* Tree() const;

protected:
    void Awake() override;

private:
    bool ServerOnly(const char* method) const;
    std::string Name() const { return gameObject() ? gameObject()->name() : std::string(); }
    void LogRequired() const {
        Logger::LogError(Name() + ": BehaviorTree is required for CharacterBehavior!");
    }
    loom::bt::VariableBase* Cached(std::string_view name, const char* verb) const;
    void LogKindMismatch(const char* verb, std::string_view name, const loom::bt::VariableBase& variable,
                         const char* wanted) const;

    loom::net::Networked<bool> _isFollowingPlayer{this, "IsFollowingPlayer"};
    loom::net::Networked<bool> _network_isSpawning{this, "_network_isSpawning"};
    // The tick at which the spawning flag may drop; it equals the spawn tick when no animation
    // runs.
    loom::net::Networked<int32_t> _network_finishedSpawningTick{this, "_network_finishedSpawningTick"};
    // The tree owns the variables; these pointers are dropped at despawn. std::less<> allows
    // lookup by string_view without building a string.
    std::map<std::string, loom::bt::VariableBase*, std::less<>> _server_cachedSharedVariables;
    // Set to true for the whole of OnBeforeSpawned, then replaced in OnSpawned by the real
    // authority.
    bool _local_hasStateAuthority = false;
};

// The cast to Variable<T> is the type check: it yields null unless the declared variable has
// exactly this T, and then nothing is written.
template <class T>
bool CharacterBehavior::Server_TrySetVariable(std::string_view name, T value) {
    if (ServerOnly("Server_TrySetVariable")) return false;
    if (!Tree()) {
        LogRequired();
        return false;
    }
    loom::bt::VariableBase* variable = Cached(name, "SetVariable");
    if (!variable) return false;
    auto* typed = dynamic_cast<loom::bt::Variable<T>*>(variable);
    if (!typed) {
        LogKindMismatch("SetVariable", name, *variable, loom::bt::VariableTraits<T>::kName);
        return false;
    }
    typed->SetValue(std::move(value));
    // A variable marked as none reads back as T{}, so the mark must go or the value just set would
    // stay hidden.
    typed->SetIsNone(false);
    return true;
}

template <class T>
T CharacterBehavior::Server_TryGetVariable(std::string_view name) const {
    if (ServerOnly("Server_TryGetVariable")) return T{};
    if (!Tree()) {
        LogRequired();
        return T{};
    }
    loom::bt::VariableBase* variable = Cached(name, "GetVariable");
    if (!variable) return T{};
    // An unset variable gives T{} without an error line, and before its type is looked at.
    if (variable->isNone()) return T{};
    auto* typed = dynamic_cast<loom::bt::Variable<T>*>(variable);
    if (!typed) {
        LogKindMismatch("GetVariable", name, *variable, loom::bt::VariableTraits<T>::kName);
        return T{};
    }
    return typed->value();
}

}  // namespace Quillmoor::Enemies
