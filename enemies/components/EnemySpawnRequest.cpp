/*
 * Turns one spawn request into one live character, in two stages joined by a callback.
 * Server_TrySpawnEnemy checks the request, settles the template name and gives the spawner a data
 * object. The before-spawn callback in that object brings the same request back to
 * Server_OnBeforeSpawned, which sets up the new agent. The request's OnEnemySpawned comes last,
 * once SpawnCharacter has returned an agent.
 */
#include "enemies/components/EnemySpawnRequest.h"

#include "agents/AgentServices.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Enemies {

std::shared_ptr<Agents::AgentSpawnData> EnemyGeneratorUtilities::CreateAgentSpawnData(
    const std::shared_ptr<SpawnEnemyData>& data, loom::Vector2 position) {
    auto spawnData = std::make_shared<Agents::AgentSpawnData>();
    spawnData->WithSpawnPosition({position.x, position.y, 2.0f});
    auto parameters = std::make_shared<Agents::CharacterBehaviorSpawnParameters>();
    // The request's own tree wins. CurrentQuestId is a getter that may be unset, so it is tested
    // before it is called; with neither source, no tree is named here.
    if (!data->ExternalBehaviorTree().empty()) {
        parameters->WithExternalBehaviorTree(data->ExternalBehaviorTree());
    } else if (const auto& questId = GameContextView::Current().CurrentQuestId) {
        parameters->WithExternalBehaviorTree(questId());
    }
    spawnData->WithBehaviorTreeParameters(parameters);
    // The request lives as long as the spawn data that calls back into it.
    spawnData->WithOnBeforeSpawned([data](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        if (auto* agent = object.GetComponent<Agents::CharacterAgent>())
            Server_OnBeforeSpawned(*data, *agent);
    });
    return spawnData;
}

void EnemyGeneratorUtilities::Server_OnBeforeSpawned(const SpawnEnemyData& data,
                                                     Agents::CharacterAgent& agent) {
    Agents::ICharacterBehavior* behavior = nullptr;
    if (agent.TryGetCharacterBehavior(behavior)) {
        behavior->Server_TrySetBoolVariable(IsHostile, data.IsAutoPursuit());
        if (data.TargetAgents()) {
            if (Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable(TargetAgents))
                *targets = *data.TargetAgents();
        }
    }
    Agents::ICharacterHealth* health = nullptr;
    if (agent.TryGetCharacterHealth(health) && data.OnEnemyDead()) {
        // The earlier handler is wrapped into the new one and runs first, so setting this one does
        // not drop it. Both are captured by value, because data is just a reference here. The cast
        // gives null for a dead agent that is not a CharacterAgent, and onDead is then called with
        // null.
        auto before = health->Server_OnAgentDead();
        auto onDead = data.OnEnemyDead();
        health->SetServer_OnAgentDead([before, onDead](Agents::Agent* dead) {
            if (before) before(dead);
            onDead(dynamic_cast<Agents::CharacterAgent*>(dead));
        });
    }
    if (data.OnBeforeSpawned()) data.OnBeforeSpawned()(&agent);
}

Agents::CharacterAgent* EnemyGeneratorUtilities::Server_TrySpawnEnemy(
    Agents::CharacterSpawner& spawner, const std::shared_ptr<SpawnEnemyData>& data, loom::Vector2 position) {
    if (!data) return nullptr;
    if (!data->CanSpawnEnemyCondition()()) return nullptr;
    Agents::CharacterAgent* characterTemplate = data->GetCharacterAgent();
    std::string name = data->CharacterTemplate();
    // A character agent in the request overrides the CharacterTemplate string: its network
    // template name is preferred, then its object's name. With the string "A", an agent whose
    // templateName is empty and whose object is called "B" spawns "B".
    if (characterTemplate) {
        const loom::net::NetworkObject* object = characterTemplate->object();
        name = object && !object->templateName().empty() ? object->templateName()
                                                         : characterTemplate->gameObject()->name();
    }
    if (name.empty()) {
        Logger::LogError("EnemyGeneratorUtilities.Server_TrySpawnEnemy: the request has no character!");
        return nullptr;
    }
    Agents::CharacterAgent* agent = spawner.SpawnCharacter(name, CreateAgentSpawnData(data, position));
    if (agent && data->OnEnemySpawned()) data->OnEnemySpawned()(agent);
    return agent;
}

}  // namespace Quillmoor::Enemies
