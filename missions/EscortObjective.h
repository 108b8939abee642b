#pragma once
// The escort objective: quest characters are led into an escape zone while
// grabbers attack them; once every living character stands in the zone the
// pod's control is readied, a player's use of it starts the grabber waves
// on the server, and the zone's countdown ending completes the objective.
// The objective never fails the mission itself.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/wiring/RequiredLink.h"
#include "maps/model/TileInfo.h"
#include "maps/zones/Zone.h"
#include "missions/CountingObjectives.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Missions {

// The escape zone the characters must reach; the zone's own component
// installs itself on the server while it lives.
class IEscapeZone {
public:
    virtual ~IEscapeZone() = default;
    virtual loom::Vector3 Position() const = 0;
    static inline loom::DeviceSlot<IEscapeZone> Server_EscortZone;
};

// How many of which quest character the round spawns.
struct AmountPerCharacterAgent {
    std::string CharacterAgent;  // the character's template
    std::string NpcId;           // its profile's id
    int32_t Amount = 0;
    static void Reflect(Fields<AmountPerCharacterAgent>& f) {
        f.Add("CharacterAgent", &AmountPerCharacterAgent::CharacterAgent)
            .Add("NpcId", &AmountPerCharacterAgent::NpcId)
            .Add("Amount", &AmountPerCharacterAgent::Amount);
    }
};

// The quest characters of an escort, as the objective reads them.
// The escort's characters on zones of the map's zone graph: the same zones
// and cells on every peer (the shared seeded draws), spawned by the server
// or host with the players as their targets.
class RandomlySpawnQuestNPC final : public QuestAlgorithm {
public:
    std::vector<Maps::CoreTileInfo> ValidTiles;
    int32_t _spawnOnZoneType = 0;  // zone-type flags, as the resource steps read them
    std::vector<AmountPerCharacterAgent> _spawnCharacterAgentData;
    int32_t _validZonesAwayFromCenter = 0;
    std::vector<Agents::Agent*> _server_spawnedAgents;

    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    // Spawns one character at a world position (the character spawner by
    // default); the agent, or null. Replaceable for tests.
    using Spawn = std::function<Agents::Agent*(const std::string& characterTemplate, loom::Vector3 position)>;
    static inline Spawn serverSpawn;
    // The cells this device reserved in the last run, in spawn order.
    const std::vector<loom::Vector3Int>& ReservedCells() const { return _reservedCells; }

    int32_t GetTotalNPCAmount() const;
    // One id per entry, whatever its amount.
    std::vector<std::string> GetNPCIDs() const;
    const std::vector<Agents::Agent*>& Server_SpawnedAgents() const { return _server_spawnedAgents; }
    static void Reflect(Fields<RandomlySpawnQuestNPC>& f) {
        f.Inherit<QuestAlgorithm>()
            .Add("ValidTiles", &RandomlySpawnQuestNPC::ValidTiles)
            .Add("_spawnOnZoneType", &RandomlySpawnQuestNPC::_spawnOnZoneType)
            .Add("_spawnCharacterAgentData", &RandomlySpawnQuestNPC::_spawnCharacterAgentData)
            .Add("_validZonesAwayFromCenter", &RandomlySpawnQuestNPC::_validZonesAwayFromCenter);
    }

private:
    bool TryPlaceOnZone(const Maps::Zone& zone, const AmountPerCharacterAgent& entry, bool spawns);
    std::vector<loom::Vector3Int> _reservedCells;
};

// The escape zone the escort's characters must reach: a square area on the
// centre, end or start zone or a dead end (the first that takes it), else
// anywhere; reserved on every peer, spawned by the server or host with the
// characters as its target agents.
class RandomlySpawnEscapeZone final : public QuestAlgorithm {
public:
    struct ZoneProgressSettings {
        float ProgressInterval = 1.0f;
        std::vector<float> ProgressRatePerAgent;
        static void Reflect(Fields<ZoneProgressSettings>& f) {
            f.Add("ProgressInterval", &ZoneProgressSettings::ProgressInterval)
                .Add("ProgressRatePerAgent", &ZoneProgressSettings::ProgressRatePerAgent);
        }
    };
    ZoneProgressSettings _zoneProgressSetting;
    std::vector<Maps::CoreTileInfo> _validTiles;
    std::string _escapeZone;      // the escape zone's template
    uint8_t _escapeZoneSize = 4;  // the side of its square, in cells
    AssetRef<RandomlySpawnQuestNPC> _randomlySpawnQuestNPC;

    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    const std::optional<loom::Vector3Int>& ReservedCell() const { return _reservedCell; }

    // The zone this server or host spawned in the last run (none elsewhere).
    loom::GameObject* Server_SpawnedEscapeZone() const { return _server_spawnedZone.Get(); }

    // Spawns the zone at a position with its target agents and progress
    // settings and answers it (the zone layer installs it); none spawns
    // nothing.
    static inline Wiring::RequiredLink<loom::GameObject*(
        const std::string& zoneTemplate, loom::Vector3 position, const std::vector<Agents::Agent*>& targets,
        const ZoneProgressSettings& settings)>
        serverSpawnEscapeZone{"RandomlySpawnEscapeZone::serverSpawnEscapeZone",
                              Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

    static void Reflect(Fields<RandomlySpawnEscapeZone>& f) {
        f.Inherit<QuestAlgorithm>()
            .Add("_zoneProgressSetting", &RandomlySpawnEscapeZone::_zoneProgressSetting)
            .Add("_validTiles", &RandomlySpawnEscapeZone::_validTiles)
            .Add("_escapeZone", &RandomlySpawnEscapeZone::_escapeZone)
            .Add("_escapeZoneSize", &RandomlySpawnEscapeZone::_escapeZoneSize)
            .Add("_randomlySpawnQuestNPC", &RandomlySpawnEscapeZone::_randomlySpawnQuestNPC);
    }

private:
    void Create(Maps::Map* map, loom::Vector3Int cell, QuestRunner* runner);
    std::optional<loom::Vector3Int> _reservedCell;
    loom::Handle<loom::GameObject> _server_spawnedZone;
};

class EscortQuestObjective final : public GeneralQuestObjective, public loom::dialogue::IMessageHandler {
public:
    static constexpr const char* ESCAPE_ZONE_FINISHED_COUNTDOWN = "EscapeZoneFinishedCountdown";
    static constexpr const char* ESCAPE_POD_CONTROL = "EscapePodControl";
    static constexpr const char* PREPARE_ESCAPE_POD_CONTROL = "PrepareEscapePodControl";

    struct GrabberWave {
        float WaveDuration = 10.0f;
        int32_t GrabberSpawnAmountPerWave = 1;
        int32_t GrabberMaxSpawnAmount = 3;
        float SpawnRadiusMin = 3.0f;
        float SpawnRadiusMax = 6.0f;
        static void Reflect(Fields<GrabberWave>& f) {
            f.Add("WaveDuration", &GrabberWave::WaveDuration)
                .Add("GrabberSpawnAmountPerWave", &GrabberWave::GrabberSpawnAmountPerWave)
                .Add("GrabberMaxSpawnAmount", &GrabberWave::GrabberMaxSpawnAmount)
                .Add("SpawnRadiusMin", &GrabberWave::SpawnRadiusMin)
                .Add("SpawnRadiusMax", &GrabberWave::SpawnRadiusMax);
        }
    };

    // The grabber's character name, as kill events name it.
    std::string _grabber;
    // The grabber's template; empty: the template of that name.
    std::string _grabberPrefab;
    AssetRef<RandomlySpawnQuestNPC> _randomlySpawnQuestNPC;
    AssetRef<RandomlySpawnEscapeZone> _randomlySpawnEscapeZone;
    GrabberWave _baseGrabberWave;
    std::string _escortAmountCounterName;
    std::string _escapeZoneNPCAmountCounterName;
    std::string _aliveNPCAmountCounterName;

    bool _isQuestCompleted = false;
    int32_t _totalEnemyCount = 0;
    GrabberWave _grabberWave;
    std::vector<std::string> _escortNPCIds;
    int32_t _currentAliveNPC = 0;
    int32_t _currentZoneNPC = 0;
    // The server's grabber waves, started when a player uses the pod's
    // control: `Server_SpawnEnemiesCoroutine` unless a stand-in is installed.
    static inline std::function<loom::Routine(EscortQuestObjective&)> serverGrabberWaves;
    // Waves of grabbers around the escape zone, never more than the wave's
    // most alive at once, until the zone is gone or the routine is stopped.
    loom::Routine Server_SpawnEnemiesCoroutine();
    // One wave: `amount` grabbers half a second apart.
    loom::Routine Server_SpawnEnemiesCoroutine(loom::Vector3 spawnAroundPosition, int32_t amount);
    Agents::CharacterAgent* Server_SpawnEnemy(loom::Vector2 position);

    loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                       Maps::Map* map, QuestRunner* runner) override;
    void Reset() override;
    bool IsQuestCompleted() override { return _isQuestCompleted; }
    void OnMessage(const loom::dialogue::MessageArgs& args) override;
    void CheckCanInteractEscapePodControl();
    void OnKilledEnemyServerEvent(const std::string& enemyName);
    void OnSpawnedWaveEnemy() { ++_totalEnemyCount; }
    bool IsGrabberRoutineRunning() const { return static_cast<bool>(_generateGrabberCoroutine); }

    static void Reflect(Fields<EscortQuestObjective>& f);

private:
    void StopGrabbers();
    loom::RoutineHandle _generateGrabberCoroutine;
};

}  // namespace Quillmoor::Missions
