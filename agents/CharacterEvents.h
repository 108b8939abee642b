#pragma once
// Hub events about characters. Those ending in ServerEvent are published only
// by the server, those ending in LocalEvent by each peer for itself.

#include <functional>
#include <memory>
#include <string>

#include "agents/AgentManager.h"
#include "core/hub/EventType.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Agents {

class AgentSpawnData;
class CharacterAgent;

// The request with which waves, quests, campaigns and map placements ask for
// enemies; built with the fluent setters, then only read by the spawner.
class SpawnEnemyData {
public:
    using Condition = std::function<bool()>;
    using AgentCallback = std::function<void(CharacterAgent*)>;

    explicit SpawnEnemyData(CharacterAgent* characterAgent) : _characterAgent(characterAgent) {}

    SpawnEnemyData& WithSpawnPosition(float x, float y) { return WithSpawnPosition(loom::Vector2{x, y}); }
    SpawnEnemyData& WithSpawnPosition(loom::Vector2 spawnPosition) {
        _spawnPosition = spawnPosition;
        _hasSpawnPosition = true;
        return *this;
    }
    SpawnEnemyData& WithSpawnAmount(int amount) {
        _spawnAmount = amount;
        return *this;
    }
    SpawnEnemyData& WithTimeBetweenEnemy(float time) {
        _timeBetweenEnemy = time;
        return *this;
    }
    SpawnEnemyData& WithAutoPursuit(bool isAutoPursuit) {
        _isAutoPursuit = isAutoPursuit;
        return *this;
    }
    // A band whose minimum exceeds its maximum is logged and narrowed to the
    // minimum.
    SpawnEnemyData& WithSpawnRange(float minRange, float maxRange);
    // The spawner calls the condition without a test, so an empty one keeps
    // the always-true condition.
    SpawnEnemyData& WithCanSpawnEnemyCondition(Condition condition) {
        if (condition) _canSpawnEnemyCondition = std::move(condition);
        return *this;
    }
    SpawnEnemyData& WithOnBeforeSpawned(AgentCallback callback) {
        _onBeforeSpawned = std::move(callback);
        return *this;
    }
    SpawnEnemyData& WithOnEnemySpawnedCallback(AgentCallback callback) {
        _onEnemySpawned = std::move(callback);
        return *this;
    }
    SpawnEnemyData& WithOnEnemyDeadCallback(AgentCallback callback) {
        _onEnemyDead = std::move(callback);
        return *this;
    }
    // The tree asset by name, which the behaviour picks as an external tree.
    SpawnEnemyData& WithExternalBehaviorTree(std::string tree) {
        _externalBehaviorTree = std::move(tree);
        return *this;
    }
    // The enemy's template by key, for requests made from definition files
    // that have no object of it to hand; used when no object is given.
    SpawnEnemyData& WithCharacterTemplate(std::string templateKey) {
        _characterTemplate = std::move(templateKey);
        return *this;
    }
    SpawnEnemyData& WithTargetAgents(std::shared_ptr<AgentList> targetAgents) {
        _targetAgents = std::move(targetAgents);
        return *this;
    }

    CharacterAgent* GetCharacterAgent() const { return _characterAgent; }
    const std::string& CharacterTemplate() const { return _characterTemplate; }
    const std::string& ExternalBehaviorTree() const { return _externalBehaviorTree; }
    bool IsAutoPursuit() const { return _isAutoPursuit; }
    int SpawnAmount() const { return _spawnAmount; }
    float TiemBetweenEnemy() const { return _timeBetweenEnemy; }
    const Condition& CanSpawnEnemyCondition() const { return _canSpawnEnemyCondition; }
    const AgentCallback& OnEnemySpawned() const { return _onEnemySpawned; }
    const AgentCallback& OnEnemyDead() const { return _onEnemyDead; }
    const AgentCallback& OnBeforeSpawned() const { return _onBeforeSpawned; }
    const std::shared_ptr<AgentList>& TargetAgents() const { return _targetAgents; }
    // (x, y, 0) when a fixed position is set, else the zero vector.
    bool TryGetSpawnPosition(loom::Vector3& position) const;
    bool TryGetSpawnRange(float& minRange, float& maxRange) const;

private:
    CharacterAgent* _characterAgent = nullptr;
    std::string _characterTemplate;
    std::string _externalBehaviorTree;
    bool _isAutoPursuit = false;
    int _spawnAmount = 1;
    float _timeBetweenEnemy = 0.5f;
    Condition _canSpawnEnemyCondition = [] { return true; };
    AgentCallback _onEnemySpawned = [](CharacterAgent*) {};
    AgentCallback _onEnemyDead = [](CharacterAgent*) {};
    AgentCallback _onBeforeSpawned = [](CharacterAgent*) {};
    bool _hasSpawnPosition = false;
    loom::Vector2 _spawnPosition;
    bool _hasSpawnRange = false;
    float _minSpawnRange = 0.0f, _maxSpawnRange = 0.0f;
    std::shared_ptr<AgentList> _targetAgents;
};

struct CharacterSpawnedServerEvent {
    QM_EVENT(CharacterSpawnedServerEvent);
    CharacterAgent* CharacterInstance = nullptr;
    std::shared_ptr<AgentSpawnData> SpawnData;
};

struct CharacterDeadLocalEvent {
    QM_EVENT(CharacterDeadLocalEvent);
    CharacterAgent* CharacterInstance = nullptr;
};

struct EnemyCharacterKilledServerEvent {
    QM_EVENT(EnemyCharacterKilledServerEvent);
    std::string EnemyName;
};

struct FriendlyCharacterKilledServerEvent {
    QM_EVENT(FriendlyCharacterKilledServerEvent);
    std::string FriendlyName;
};

// A map-placed enemy asks the wave spawner to queue it.
struct ServerAddSpawnEnemyToQueueEvent {
    QM_EVENT(ServerAddSpawnEnemyToQueueEvent);
    std::shared_ptr<::Quillmoor::Agents::SpawnEnemyData> SpawnEnemyData;
};

// The player pressed the primary trigger: once per press, in the first
// simulation of the tick. `WeaponID` is the primary weapon's id as decimal
// text, "unknown" without one.
struct AttackPressedEvent {
    QM_EVENT(AttackPressedEvent);
    std::string WeaponID;
};

// Show or hide the phone's on-screen interact or revive button.
struct ToggleInteractUIEvent {
    QM_EVENT(ToggleInteractUIEvent);
    bool IsActive = false;
};
struct ToggleReviveUIEvent {
    QM_EVENT(ToggleReviveUIEvent);
    bool IsActive = false;
};

// A minimap marker hands the minimap its zoom and toggle callbacks, and
// takes them back when it goes; `Owner` tells whose callbacks to take back.
struct RegisterMiniMapCallback {
    QM_EVENT(RegisterMiniMapCallback);
    std::function<void(float)> OnCameraZoomInOut;
    std::function<void(bool)> OnToggleMiniMap;
    const void* Owner = nullptr;
};
struct UnregisterMiniMapCallback {
    QM_EVENT(UnregisterMiniMapCallback);
    std::function<void(float)> OnCameraZoomInOut;
    std::function<void(bool)> OnToggleMiniMap;
    const void* Owner = nullptr;
};

}  // namespace Quillmoor::Agents
