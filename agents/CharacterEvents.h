#pragma once
// Hub events about characters. Those ending in ServerEvent are published only
// by the server, those ending in LocalEvent by each peer for itself.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/EventType.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

class AgentSpawnData;
class CharacterAgent;

// An enemy spawn request for the wave spawner.
struct SpawnEnemyData {
    explicit SpawnEnemyData(CharacterAgent* characterTemplate) : CharacterTemplate(characterTemplate) {}
    SpawnEnemyData& WithSpawnPosition(float x, float y) {
        SpawnPosition = {x, y};
        HasSpawnPosition = true;
        return *this;
    }
    CharacterAgent* CharacterTemplate = nullptr;
    int Amount = 1;
    float SecondsBetweenEnemies = 0.5f;
    loom::Vector2 SpawnPosition;
    bool HasSpawnPosition = false;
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
