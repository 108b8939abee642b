#pragma once
// How one enemy of a spawn request comes to life: the agent spawn data at the
// chosen point, the tree it runs, and the before-spawn step that hands the
// request's pursuit flag, targets and death callback to the new character
// after all of its own components have run.

#include <memory>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Enemies {

using Agents::SpawnEnemyData;

// The one-enemy spawn the wave spawner calls for each enemy of a request.
class IEnemySpawner {
public:
    virtual ~IEnemySpawner() = default;
    // The new agent, or null when the request's condition refused it.
    virtual Agents::CharacterAgent* Server_TrySpawnEnemy(const std::shared_ptr<SpawnEnemyData>& data,
                                                         loom::Vector2 position) = 0;
};

class EnemyGeneratorUtilities {
public:
    static constexpr const char* IsHostile = "IsHostile";
    static constexpr const char* TargetAgents = "TargetAgents";

    // At (x, y, 2); the request's tree, else the session's quest id as the
    // name of the tree to pick.
    static std::shared_ptr<Agents::AgentSpawnData> CreateAgentSpawnData(
        const std::shared_ptr<SpawnEnemyData>& data, loom::Vector2 position);
    static void Server_OnBeforeSpawned(const SpawnEnemyData& data, Agents::CharacterAgent& agent);
    static Agents::CharacterAgent* Server_TrySpawnEnemy(Agents::CharacterSpawner& spawner,
                                                        const std::shared_ptr<SpawnEnemyData>& data,
                                                        loom::Vector2 position);
};

// The spawn through the mission's character spawner.
class CharacterSpawnerEnemySpawner final : public IEnemySpawner {
public:
    explicit CharacterSpawnerEnemySpawner(Agents::CharacterSpawner& spawner) : _spawner(spawner) {}
    Agents::CharacterAgent* Server_TrySpawnEnemy(const std::shared_ptr<SpawnEnemyData>& data,
                                                 loom::Vector2 position) override {
        return EnemyGeneratorUtilities::Server_TrySpawnEnemy(_spawner, data, position);
    }

private:
    Agents::CharacterSpawner& _spawner;
};

}  // namespace Quillmoor::Enemies
