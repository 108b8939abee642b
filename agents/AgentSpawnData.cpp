/*
 * Builds spawn requests through chained setters, each returning the same object. Callbacks are
 * kept callable throughout: the constructor and the callback setters put a do-nothing function
 * where none is given, since calling an empty std::function throws.
 */
#include "agents/AgentSpawnData.h"

namespace Quillmoor::Agents {

namespace {
// The defaults do nothing, one shared instance of each.
const AgentSpawnData::BeforeSpawned& NoBeforeSpawned() {
    // A function-local static is built on first use, so a request constructed during static
    // initialisation finds it ready.
    static const AgentSpawnData::BeforeSpawned callback = [](loom::net::NetworkRunner&,
                                                             loom::net::NetworkObject&) {};
    return callback;
}
const AgentSpawnData::Callback& NoCallback() {
    static const AgentSpawnData::Callback callback = [] {};
    return callback;
}
const AgentSpawnData::AgentCallback& NoAgentCallback() {
    static const AgentSpawnData::AgentCallback callback = [](Agent*) {};
    return callback;
}
}  // namespace

AgentSpawnData::AgentSpawnData()
    : OnBeforeSpawnedDelegate(NoBeforeSpawned()),
      Server_OnDespawned(NoCallback()),
      Server_OnAgentDeadCallback(NoAgentCallback()),
      BehaviorSpawnParameters(std::make_shared<CharacterBehaviorSpawnParameters>()) {}

AgentSpawnData& AgentSpawnData::WithSpawnPosition(loom::Vector3 position) {
    SpawnPosition = position;
    return *this;
}
AgentSpawnData& AgentSpawnData::WithSpawnRotation(loom::Quaternion rotation) {
    SpawnRotation = rotation;
    return *this;
}
AgentSpawnData& AgentSpawnData::WithInputAuthority(loom::net::PlayerRef player) {
    SpawnInputAuthority = player;
    return *this;
}
AgentSpawnData& AgentSpawnData::WithOnBeforeSpawned(BeforeSpawned callback) {
    OnBeforeSpawnedDelegate = callback ? std::move(callback) : NoBeforeSpawned();
    return *this;
}
AgentSpawnData& AgentSpawnData::WithServerOnAgentDead(AgentCallback callback) {
    Server_OnAgentDeadCallback = callback ? std::move(callback) : NoAgentCallback();
    return *this;
}
AgentSpawnData& AgentSpawnData::WithServerOnDespawned(Callback callback) {
    Server_OnDespawned = callback ? std::move(callback) : NoCallback();
    return *this;
}
AgentSpawnData& AgentSpawnData::WithBehaviorTreeParameters(
    std::shared_ptr<CharacterBehaviorSpawnParameters> parameters) {
    // Ownership is shared, so changes the caller makes to the parameters afterwards show here too.
    // A null pointer is stored as given and replaces the default.
    BehaviorSpawnParameters = std::move(parameters);
    return *this;
}
AgentSpawnData& AgentSpawnData::WithOtherParameter(const std::string& key, std::any value) {
    // The value keeps its exact type, and TryGetOtherParameter matches just that type: an int 3 is
    // not found as a float, and a string literal is held as const char*, not std::string.
    OtherParameters.try_emplace(key, std::move(value));
    return *this;
}

std::shared_ptr<AgentSpawnData> AgentSpawnData::Clone() const {
    // The constructor supplies do-nothing callbacks, new behaviour parameters and an empty
    // parameter map, so changing the clone's parameters leaves the source's untouched.
    auto clone = std::make_shared<AgentSpawnData>();
    clone->SpawnPosition = SpawnPosition;
    clone->SpawnRotation = SpawnRotation;
    clone->SpawnInputAuthority = SpawnInputAuthority;
    return clone;
}

}  // namespace Quillmoor::Agents
