#include "missions/EscortObjective.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/util/CoroutineHelper.h"
#include "core/util/RNG.h"
#include "enemies/components/CharacterBehavior.h"
#include "maps/model/Map.h"
#include "maps/zones/MapZoneData.h"
#include "missions/DialogueBridges.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "net/context/GameContext.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

int32_t RandomlySpawnQuestNPC::GetTotalNPCAmount() const {
    int32_t total = 0;
    for (const auto& entry : _spawnCharacterAgentData) total += entry.Amount;
    return total;
}

std::vector<std::string> RandomlySpawnQuestNPC::GetNPCIDs() const {
    std::vector<std::string> ids;
    for (const auto& entry : _spawnCharacterAgentData) ids.push_back(entry.NpcId);
    return ids;
}

namespace {

Agents::Agent* SpawnCharacterTowardsPlayers(const std::string& characterTemplate, loom::Vector3 position) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return nullptr;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = position;
    request->OnBeforeSpawnedDelegate = [](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        auto* behavior = object.GetComponent<Enemies::CharacterBehavior>();
        Agents::AgentList* targets =
            behavior ? behavior->Server_TryGetAgentListVariable("TargetAgents") : nullptr;
        if (!targets || !Agents::PlayerManager::HasInstance()) return;
        targets->clear();
        for (Agents::Agent* player : Agents::PlayerManager::Instance()->GetPlayers())
            targets->push_back(player);
    };
    return spawner->SpawnCharacter(characterTemplate, request);
}

// The zones of one path list nearest the centre stay out: a list of n zones
// gives its first n − 1 − away, and is shortened in the graph for every
// later reader; a list no longer than away + 1 gives nothing.
void AddAwayFromCenter(std::vector<Maps::ZoneRef>& path, int32_t away,
                       std::vector<Maps::ZoneRef>& candidates) {
    const auto n = static_cast<int32_t>(path.size());
    if (away < 0 || !(away < n - 1)) return;
    path.resize(static_cast<size_t>(n - away));
    candidates.insert(candidates.end(), path.begin(), path.end());
}

}  // namespace

bool RandomlySpawnQuestNPC::TryPlaceOnZone(const Maps::Zone& zone, const AmountPerCharacterAgent& entry,
                                           bool spawns) {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (!map || zone.Width <= 0) return false;
    for (int32_t x = zone.Origin.x; x < zone.Origin.x + zone.Width; ++x)
        for (int32_t y = zone.Origin.y; y < zone.Origin.y + zone.Depth; ++y) {
            std::optional<Maps::PlacedObjectData> placed;
            if (!map->TryPlaceObjectAtPosition(1, 1, loom::Vector3Int{x, y, zone.Origin.z}, &ValidTiles,
                                               placed, false) ||
                !placed)
                continue;
            map->Network_CachedPlacedObjectData.push_back(*placed);
            _reservedCells.push_back(placed->WorldCoord);
            if (spawns) {
                loom::Vector3 at = map->Grid
                                       ? map->Grid->CellToWorld(placed->WorldCoord)
                                       : loom::Vector3{static_cast<float>(x), static_cast<float>(y), 0.0f};
                at.z = 2.0f;
                const Spawn& spawn = serverSpawn ? serverSpawn : Spawn(SpawnCharacterTowardsPlayers);
                if (Agents::Agent* agent = spawn(entry.CharacterAgent, at))
                    _server_spawnedAgents.push_back(agent);
            }
            return true;
        }
    return false;
}

loom::Routine RandomlySpawnQuestNPC::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                 QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    _reservedCells.clear();
    std::vector<Maps::ZoneRef> candidates;
    const std::shared_ptr<Maps::MapZoneData> graph = Maps::Map::MapZoneData.Get();
    auto has = [this](int32_t flag) { return (_spawnOnZoneType & flag) != 0; };
    auto dropFirstCenter = [&] {
        auto it =
            graph ? std::find(candidates.begin(), candidates.end(), graph->CenterZone) : candidates.end();
        if (it != candidates.end()) candidates.erase(it);
    };
    auto single = [&](int32_t flag, const Maps::ZoneRef& zone, const char* part) {
        if (!has(flag)) return;
        if (zone)
            candidates.push_back(zone);
        else
            loom::Log::Error(std::string("RandomlySpawnQuestNPC: the zone graph has no ") + part + ".");
    };
    single(1, graph ? graph->StartZone : nullptr, "start zone");
    single(2, graph ? graph->EndZone : nullptr, "end zone");
    single(4, graph ? graph->CenterZone : nullptr, "centre zone");
    if (has(8)) {
        if (!graph || graph->ZonesFromDeadEndToCenter.empty())
            loom::Log::Error("RandomlySpawnQuestNPC: the zone graph has no dead ends.");
        else
            for (const auto& path : graph->ZonesFromDeadEndToCenter)
                if (!path.empty()) candidates.push_back(path.front());
    }
    if (has(64)) {
        if (!graph || graph->ZonesFromDeadEndToCenter.empty())
            loom::Log::Error("RandomlySpawnQuestNPC: the zone graph has no dead-end paths.");
        else {
            for (auto& path : graph->ZonesFromDeadEndToCenter)
                AddAwayFromCenter(path, _validZonesAwayFromCenter, candidates);
            dropFirstCenter();
        }
    }
    if (has(32)) {
        if (!graph || graph->ZonesFromEndToCenter.empty())
            loom::Log::Error("RandomlySpawnQuestNPC: the zone graph has no end path.");
        else {
            AddAwayFromCenter(graph->ZonesFromEndToCenter, _validZonesAwayFromCenter, candidates);
            dropFirstCenter();
        }
    }
    if (has(16)) {
        if (!graph || graph->ZonesFromStartToCenter.empty())
            loom::Log::Error("RandomlySpawnQuestNPC: the zone graph has no start path.");
        else {
            AddAwayFromCenter(graph->ZonesFromStartToCenter, _validZonesAwayFromCenter, candidates);
            dropFirstCenter();
        }
    }
    _server_spawnedAgents.clear();
    Common::Services::RNG::Shuffle(candidates);
    const bool spawns = IsServerOrHost(runner);
    for (const AmountPerCharacterAgent& entry : _spawnCharacterAgentData) {
        // A character no zone can take is given up after as many failed draws
        // as there are candidates, rather than drawn for ever.
        int32_t failures = 0;
        for (int32_t i = 0; i < entry.Amount;) {
            if (candidates.empty() || failures > static_cast<int32_t>(candidates.size())) {
                loom::Log::Error("RandomlySpawnQuestNPC: no zone left for npc name:" + entry.CharacterAgent +
                                 "; skipped.");
                ++i;
                failures = 0;
                continue;
            }
            const int32_t pick = Common::Services::RNG::Next(0, static_cast<int32_t>(candidates.size()));
            Maps::ZoneRef zone = candidates[static_cast<size_t>(pick)];
            if (zone && TryPlaceOnZone(*zone, entry, spawns)) {
                zone->IsOccupied = true;
                candidates.erase(candidates.begin() + pick);
                failures = 0;
                ++i;
            } else {
                loom::Log::Error("RandomlySpawnQuestNPC: cannot spawn npc name:" + entry.CharacterAgent);
                ++failures;
            }
            co_await loom::NextFrame();
        }
        co_await loom::NextFrame();
    }
}

void RandomlySpawnEscapeZone::Create(Maps::Map* map, loom::Vector3Int cell, QuestRunner* runner) {
    _reservedCell = cell;
    if (!IsServerOrHost(runner) || !serverSpawnEscapeZone) return;
    const loom::Vector3 at =
        map && map->Grid ? map->Grid->CellToWorld(cell)
                         : loom::Vector3{static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f};
    const RandomlySpawnQuestNPC* characters = _randomlySpawnQuestNPC.Get();
    _server_spawnedZone = loom::Handle<loom::GameObject>(serverSpawnEscapeZone(
        _escapeZone, at, characters ? characters->Server_SpawnedAgents() : std::vector<Agents::Agent*>{},
        _zoneProgressSetting));
}

loom::Routine RandomlySpawnEscapeZone::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                   QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    _reservedCell.reset();
    _server_spawnedZone = {};
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (!current) co_return;
    const uint8_t size = _escapeZoneSize;
    const std::shared_ptr<Maps::MapZoneData> graph = Maps::Map::MapZoneData.Get();
    std::vector<Maps::ZoneRef> tries;
    if (graph) {
        tries = {graph->CenterZone, graph->EndZone, graph->StartZone};
        tries.insert(tries.end(), graph->DeadEndZones.begin(), graph->DeadEndZones.end());
    }
    for (const Maps::ZoneRef& zone : tries) {
        if (!zone) continue;
        const loom::Vector3Int centre = zone->Center();
        const loom::Vector3Int corner{centre.x - size / 2, centre.y - size / 2, centre.z};
        std::optional<Maps::PlacedObjectData> placed;
        if (current->TryPlaceObjectAtPosition(size, size, corner, &_validTiles, placed, false) && placed) {
            Create(map ? map : current, placed->WorldCoord, runner);
            co_return;
        }
    }
    // The placement index takes heights from 2 (a height of 1 is refused).
    std::optional<Maps::PlacedObjectData> anywhere;
    if (current->TryFindAndPlaceObject(size, size, 2, _validTiles, anywhere) && anywhere)
        Create(map ? map : current, anywhere->WorldCoord, runner);
    co_await loom::NextFrame();
}

loom::Routine EscortQuestObjective::Init(loom::dialogue::QuestGiver* questGiver,
                                         std::function<void()> completed, Maps::Map* roundMap,
                                         QuestRunner* questRunner) {
    co_await GeneralQuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    const RandomlySpawnQuestNPC* characters = _randomlySpawnQuestNPC.Get();
    _currentAliveNPC = characters ? characters->GetTotalNPCAmount() : 0;
    _grabberWave = _baseGrabberWave;
    loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages();
    if (messages) {
        messages->AddListener(this, "Interact", ESCAPE_POD_CONTROL);
        messages->AddListener(this, "Common", ESCAPE_ZONE_FINISHED_COUNTDOWN);
        messages->AddListener(this, "Located");
    }
    _escortNPCIds = characters ? characters->GetNPCIDs() : std::vector<std::string>{};
    if (messages)
        for (const std::string& id : _escortNPCIds) {
            messages->AddListener(this, "EnterZone", "EscapeZone");
            messages->AddListener(this, "ExitZone", "EscapeZone");
            messages->AddListener(this, "Dead", id);
        }
    // The quest counts these itself from the zone and death messages.
    StartQuestCountedCounter(_escortAmountCounterName, 0);
    StartQuestCountedCounter(_escapeZoneNPCAmountCounterName, 0);
    StartQuestCountedCounter(_aliveNPCAmountCounterName, _currentAliveNPC);
    if (IMessageHub* hub = Hub())
        tokenList.push_back(hub->Subscribe<KilledEnemyServerEvent>(
            [this](KilledEnemyServerEvent& e) { OnKilledEnemyServerEvent(e.EnemyName); }));
    _isQuestCompleted = false;
    _totalEnemyCount = 0;
    _currentZoneNPC = 0;
}

void EscortQuestObjective::OnMessage(const loom::dialogue::MessageArgs& args) {
    const std::string& m = args.message;
    const std::string& p = args.parameter;
    if (m == "Common" && p == ESCAPE_ZONE_FINISHED_COUNTDOWN) {
        if (_currentAliveNPC == 1) PublishEvent<EscortQuest_EscapeZoneFinishedWithOneNPCEvent>();
        if (_currentAliveNPC == 2) PublishEvent<EscortQuest_EscapeZoneFinishedWithTwoNPCEvent>();
        _isQuestCompleted = true;
        if (onCompleted) onCompleted();
        StopGrabbers();
        return;
    }
    if (m == "Interact" && p == ESCAPE_POD_CONTROL) {
        PublishEvent<EscortQuest_InteractWithEscapePodEvent>();
        if (runner && runner->isServer() && !_generateGrabberCoroutine)
            _generateGrabberCoroutine = CoroutineHelper::HelpStartCoroutine(
                serverGrabberWaves ? serverGrabberWaves(*this) : Server_SpawnEnemiesCoroutine());
        return;
    }
    if (m == "Dead") {
        if (_currentAliveNPC == 2) PublishEvent<EscortQuest_FirstNPCIsDeadEvent>();
        if (_currentAliveNPC == 1) PublishEvent<EscortQuest_SecondNPCIsDeadEvent>();
        --_currentAliveNPC;
        CheckCanInteractEscapePodControl();
        return;
    }
    if (m == "EnterZone") {
        if (!args.sender.IsText()) return;
        for (const std::string& id : _escortNPCIds)
            if (id == args.sender.text) {
                ++_currentZoneNPC;
                PublishEvent<EscortQuest_NPCEnterExitZoneEvent>();
            }
        CheckCanInteractEscapePodControl();
        return;
    }
    if (m == "ExitZone") {
        if (!args.sender.IsText()) return;
        for (const std::string& id : _escortNPCIds)
            if (id == args.sender.text) {
                --_currentZoneNPC;
                PublishEvent<EscortQuest_NPCLeftExitZoneEvent>();
            }
        return;
    }
    if (m == "Located" && std::find(_escortNPCIds.begin(), _escortNPCIds.end(), p) != _escortNPCIds.end()) {
        const int32_t z = QuestCounter(_escapeZoneNPCAmountCounterName);
        const int32_t n = QuestCounter(_aliveNPCAmountCounterName);
        if (n >= 2) ShowProgressAlert(z, n);
    }
}

void EscortQuestObjective::CheckCanInteractEscapePodControl() {
    if (_currentAliveNPC == _currentZoneNPC) SendMessage("Common", PREPARE_ESCAPE_POD_CONTROL);
}

void EscortQuestObjective::OnKilledEnemyServerEvent(const std::string& enemyName) {
    if (!runner || !runner->isServer() || enemyName != _grabber) return;
    _totalEnemyCount = std::max(_totalEnemyCount - 1, 0);
}

void EscortQuestObjective::StopGrabbers() {
    if (_generateGrabberCoroutine) CoroutineHelper::HelpStopCoroutine(_generateGrabberCoroutine);
    _generateGrabberCoroutine = {};
}

void EscortQuestObjective::Reset() {
    GeneralQuestObjective::Reset();
    if (loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages())
        messages->RemoveListener(this);
    StopGrabbers();
}

loom::Routine EscortQuestObjective::Server_SpawnEnemiesCoroutine() {
    for (;;) {
        const GrabberWave wave = _grabberWave;
        if (_totalEnemyCount >= wave.GrabberMaxSpawnAmount) {
            co_await loom::NextFrame();
            continue;
        }
        int32_t amount = wave.GrabberSpawnAmountPerWave;
        if (_totalEnemyCount + amount > wave.GrabberMaxSpawnAmount)
            amount = wave.GrabberMaxSpawnAmount - _totalEnemyCount;
        const RandomlySpawnEscapeZone* zoneStep = _randomlySpawnEscapeZone.Get();
        loom::GameObject* zone = zoneStep ? zoneStep->Server_SpawnedEscapeZone() : nullptr;
        if (!zone) co_return;
        co_await Server_SpawnEnemiesCoroutine(zone->transform()->position(), amount);
        co_await loom::WaitForSeconds(wave.WaveDuration);
    }
}

loom::Routine EscortQuestObjective::Server_SpawnEnemiesCoroutine(loom::Vector3 spawnAroundPosition,
                                                                 int32_t amount) {
    auto data = std::make_shared<Agents::SpawnEnemyData>(nullptr);
    data->WithSpawnAmount(amount).WithAutoPursuit(true);
    for (int32_t i = 0; i < data->SpawnAmount() && data->CanSpawnEnemyCondition()(); ++i) {
        auto found = std::make_shared<Vector2Result>();
        co_await EnemyGeneratorUtilities::GetSpawnPositionCoroutine(
            map ? map : Maps::Models::GameContext::CurrentMap(), spawnAroundPosition,
            _grabberWave.SpawnRadiusMin, _grabberWave.SpawnRadiusMax, data, found);
        Server_SpawnEnemy(found->Value);
        co_await loom::WaitForSeconds(0.5f);
    }
}

Agents::CharacterAgent* EscortQuestObjective::Server_SpawnEnemy(loom::Vector2 position) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return nullptr;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = {position.x, position.y, 2.0f};
    const RandomlySpawnQuestNPC* characters = _randomlySpawnQuestNPC.Get();
    const std::vector<Agents::Agent*> escorted =
        characters ? characters->Server_SpawnedAgents() : std::vector<Agents::Agent*>{};
    const RandomlySpawnEscapeZone* zoneStep = _randomlySpawnEscapeZone.Get();
    const loom::Handle<loom::GameObject> zone(zoneStep ? zoneStep->Server_SpawnedEscapeZone() : nullptr);
    // The tree learns whom to grab and where they run before it first thinks.
    request->OnBeforeSpawnedDelegate = [escorted, zone](loom::net::NetworkRunner&,
                                                        loom::net::NetworkObject& object) {
        auto* behavior = object.GetComponent<Enemies::CharacterBehavior>();
        if (!behavior) return;
        behavior->Server_TrySetVariable("IsHostile", true);
        if (Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents")) {
            targets->clear();
            for (Agents::Agent* agent : escorted) targets->emplace_back(agent);
        }
        if (loom::GameObject* escapeZone = zone.Get())
            behavior->Server_TrySetVariable("EscortZone",
                                            loom::Handle<loom::Transform>(escapeZone->transform()));
    };
    Agents::CharacterAgent* grabber =
        spawner->SpawnCharacter(_grabberPrefab.empty() ? _grabber : _grabberPrefab, request);
    if (grabber) OnSpawnedWaveEnemy();
    return grabber;
}

void EscortQuestObjective::Reflect(Fields<EscortQuestObjective>& f) {
    f.Inherit<GeneralQuestObjective>()
        .Add("_grabber", &EscortQuestObjective::_grabber)
        .Add("_grabberPrefab", &EscortQuestObjective::_grabberPrefab)
        .Add("_randomlySpawnQuestNPC", &EscortQuestObjective::_randomlySpawnQuestNPC)
        .Add("_randomlySpawnEscapeZone", &EscortQuestObjective::_randomlySpawnEscapeZone)
        .Add("_baseGrabberWave", &EscortQuestObjective::_baseGrabberWave)
        .Add("_escortAmountCounterName", &EscortQuestObjective::_escortAmountCounterName)
        .Add("_escapeZoneNPCAmountCounterName", &EscortQuestObjective::_escapeZoneNPCAmountCounterName)
        .Add("_aliveNPCAmountCounterName", &EscortQuestObjective::_aliveNPCAmountCounterName);
}

}  // namespace Quillmoor::Missions
