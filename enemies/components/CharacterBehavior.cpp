/*
 * Takes a character's tree through its stages: Awake switches it off, OnBeforeSpawned picks the
 * asset and indexes its variables, OnSpawned starts it on the state authority, and OnDespawned
 * stops it and empties the index. Access by name passes an authority check and then a lookup in
 * that index, so no variable can be reached before OnBeforeSpawned has filled it. A networked flag
 * and an end tick time the spawn animation, and OnFixedUpdate closes it.
 */
#include "enemies/components/CharacterBehavior.h"

#include "enemies/components/AgentListVariable.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

// The function-local static does the registering on the first call and nothing on later ones, so
// the static initialiser below and other callers may come in any order.
void RegisterCharacterVariableKinds() {
    static const bool registered = [] {
        loom::bt::RegisterVariableKind<Agents::AgentList>();
        loom::bt::RegisterVariableKind<loom::Handle<Agents::Agent>>();
        return true;
    }();
    (void)registered;
}

namespace {
// Tree assets of characters may be read before any character exists.
const bool g_kindsRegistered = (RegisterCharacterVariableKinds(), true);
}  // namespace

loom::bt::BehaviorTree* CharacterBehavior::Tree() const {
    return gameObject() ? gameObject()->GetComponent<loom::bt::BehaviorTree>() : nullptr;
}

void CharacterBehavior::Awake() {
    loom::bt::BehaviorTree* tree = Tree();
    if (!tree) {
        LogRequired();
        return;
    }
    // Only this component starts the tree.
    tree->SetStartWhenEnabled(false);
    // OnBeforeSpawned reads the variables right after choosing a tree, so the load has to be
    // complete by then.
    tree->SetAsynchronousLoad(false);
    tree->SetPauseWhenDisabled(false);
    tree->SetRestartWhenComplete(false);
    tree->SetResetValuesOnRestart(false);
    // The tree and its component stay off until OnSpawned turns them on, which it does on the
    // authority alone.
    tree->DisableBehavior();
    tree->SetEnabled(false);
}

// True means the caller must stop. Either sign of authority is enough: OnBeforeSpawned sets the
// local flag early so that spawn code can write variables before OnSpawned brings the real value.
bool CharacterBehavior::ServerOnly(const char* method) const {
    if (HasStateAuthority() || _local_hasStateAuthority) return false;
    Logger::LogError(Name() + ".CharacterBehavior." + method + ": Only server can access this method!");
    return true;
}

// Callers check Tree() first, because the error line dereferences it.
loom::bt::VariableBase* CharacterBehavior::Cached(std::string_view name, const char* verb) const {
    auto it = _server_cachedSharedVariables.find(name);
    if (it != _server_cachedSharedVariables.end()) return it->second;
    Logger::LogError(std::string("CharacterBehavior.") + verb + "(): " + Tree()->behaviorName() +
                     " does not contain the variable name " + std::string(name) + "!");
    return nullptr;
}

void CharacterBehavior::LogKindMismatch(const char* verb, std::string_view name,
                                        const loom::bt::VariableBase& variable, const char* wanted) const {
    Logger::LogError(std::string("CharacterBehavior.") + verb + "(): " + Tree()->behaviorName() +
                     " the variable " + std::string(name) + " is of type " + variable.kindName() +
                     " and not " + wanted + "!");
}

Agents::AgentList* CharacterBehavior::Server_TryGetAgentListVariable(std::string_view name) {
    if (ServerOnly("Server_TryGetVariable")) return nullptr;
    if (!Tree()) {
        LogRequired();
        return nullptr;
    }
    loom::bt::VariableBase* variable = Cached(name, "GetVariable");
    if (!variable) return nullptr;
    auto* typed = dynamic_cast<loom::bt::Variable<Agents::AgentList>*>(variable);
    if (!typed) {
        LogKindMismatch("GetVariable", name, *variable, loom::bt::VariableTraits<Agents::AgentList>::kName);
        return nullptr;
    }
    // This points into the variable itself, so edits need no set call; the pointer must not
    // outlive the tree's variables.
    return &typed->mutableValue();
}

void CharacterBehavior::Server_SetExternalBehaviorTreeByName(std::string_view name) {
    loom::bt::BehaviorTree* tree = Tree();
    if (!tree) return;
    for (const auto& asset : _externalBehaviorTrees) {
        // A part of the name is enough and the first hit wins: "Boss" picks "BossIntro" if that is
        // listed before "Boss". With no hit the tree keeps the asset it had.
        if (asset && asset->name().find(name) != std::string::npos) {
            tree->SetExternalBehavior(asset);
            return;
        }
    }
}

void CharacterBehavior::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    _local_hasStateAuthority = true;
    loom::bt::BehaviorTree* tree = Tree();
    const auto& parameters = spawnData.BehaviorSpawnParameters;
    const bool runSpawnAnimation = parameters ? parameters->RunSpawnAnimation : true;
    if (tree && parameters) {
        if (!parameters->ExternalBehaviorTreeName.empty())
            Server_SetExternalBehaviorTreeByName(parameters->ExternalBehaviorTreeName);
        // The spawn parameter counts only when it is set; otherwise the component's own setting
        // stands.
        if (parameters->AutoStartBehaviorTree) _autoStartBehaviorTree = *parameters->AutoStartBehaviorTree;
    }
    // The index holds raw pointers into the chosen tree, so it is rebuilt after the choice. If two
    // variables share a name, emplace keeps the first.
    _server_cachedSharedVariables.clear();
    if (tree) {
        for (loom::bt::VariableBase* variable : tree->GetAllVariables())
            _server_cachedSharedVariables.emplace(variable->name(), variable);
    }
    // Whatever was set earlier runs first, and the despawn comes last because it ends the agent's
    // time in the game.
    auto before = std::move(OnDeadSequenceEnd);
    OnDeadSequenceEnd = [this, before] {
        if (before) before();
        if (auto* agent = gameObject()->GetComponent<CharacterAgent>()) agent->Server_DespawnFromGame();
    };
    _network_isSpawning = runSpawnAnimation;
    // Rounding up keeps the animation from being cut short: 1.51 seconds at 60 ticks a second is
    // 90.6, so a spawn at tick 100 finishes at tick 191.
    int32_t finish = runner() ? runner()->tick() : 0;
    if (runSpawnAnimation && runner())
        finish += static_cast<int32_t>(
            std::ceil(_spawnAnimationDuration * static_cast<float>(runner()->tickRate())));
    _network_finishedSpawningTick = finish;
}

void CharacterBehavior::OnSpawned(bool hasStateAuthority) {
    _local_hasStateAuthority = hasStateAuthority;
    if (_network_isSpawning.Get()) {
        if (auto* agent = gameObject()->GetComponent<CharacterAgent>())
            agent->Local_TryPlayAnimation(PlaySpawnAnimationEvent);
    }
    if (!hasStateAuthority) return;
    loom::bt::BehaviorTree* tree = Tree();
    if (!tree) {
        LogRequired();
        return;
    }
    // The component is enabled even without auto start, since Server_TryToggleBehaviorTree refuses
    // to start a tree whose component is off.
    tree->SetEnabled(true);
    if (_autoStartBehaviorTree) tree->EnableBehavior();
}

void CharacterBehavior::OnFixedUpdate() {
    if (!IsSpawned() || !_network_isSpawning.Get() || !runner()) return;
    if (runner()->tick() < std::max(_network_finishedSpawningTick.Get(), 0)) return;
    // Clearing the flag first makes the callback run once per spawn and lets it see
    // Network_IsSpawning() as false.
    _network_isSpawning = false;
    if (Network_OnFinishedSpawning) Network_OnFinishedSpawning();
}

void CharacterBehavior::OnDespawned() {
    if (loom::bt::BehaviorTree* tree = Tree()) {
        tree->DisableBehavior();
        tree->SetEnabled(false);
    }
    // OnBeforeSpawned wraps this callback anew at each spawn; dropping it here keeps a reused
    // object from piling up despawn steps.
    if (_local_hasStateAuthority) OnDeadSequenceEnd = nullptr;
    _server_cachedSharedVariables.clear();
}

bool CharacterBehavior::Server_ContainsVariable(std::string_view name) const {
    if (ServerOnly("Server_ContainsVariable")) return false;
    return _server_cachedSharedVariables.find(name) != _server_cachedSharedVariables.end();
}

bool CharacterBehavior::Server_TryToggleBehaviorTree(bool isEnabled) {
    if (ServerOnly("Server_TryToggleBehaviorTree")) return false;
    loom::bt::BehaviorTree* tree = Tree();
    if (!tree) {
        LogRequired();
        return false;
    }
    if (!tree->enabled()) {
        // Only a request to start is reported; switching off a tree whose component is already off
        // just returns false.
        if (isEnabled)
            Logger::LogError(
                Name() +
                ".CharcterBehavior.Server_TryToggleBehaviorTree: Trying to toggle on behavior tree "
                "but the component is not enabled! Not doing anything...");
        return false;
    }
    if (isEnabled)
        tree->EnableBehavior();
    else
        tree->DisableBehavior(true);
    return true;
}

void CharacterBehavior::Server_ResetBehaviour() {
    if (ServerOnly("Server_ResetBehaviour")) return;
    loom::bt::BehaviorTree* tree = Tree();
    if (!tree) return;
    tree->DisableBehavior();
    tree->EnableBehavior();
}

void CharacterBehavior::DebugSharedVariables() const {
    if (loom::bt::BehaviorTree* tree = Tree()) Logger::Log(tree->VariablesToJson().dump());
}

}  // namespace Quillmoor::Enemies
