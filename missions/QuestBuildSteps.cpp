/*
 * Runs the quest side of a mission as a set of coroutine steps, each of which first awaits the
 * shared QuestAlgorithm part and then adds its own effect. Some effects leave as hub events,
 * others act directly on scripts, templates or the behaviour of agents. Steps that test
 * IsServerOrHost do so after the shared part, so that part still runs on every peer that executes
 * them. The machine step also draws from the shared random source, which ties its course on one
 * peer to that on the others.
 */
#include "missions/QuestBuildSteps.h"

#include <map>
#include <optional>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/events/MissionEvents.h"
#include "core/util/RNG.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "missions/DialogueBridges.h"
#include "net/context/GameContext.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

loom::Routine AddQuestToQuestGiver::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    IMessageHub* hub = RoundHub();
    // One event goes out for each entry, so an NPC id listed in two entries gets two events. There
    // is no host test here: each peer that runs the step publishes. Without a hub the entries are
    // passed over.
    for (const NPCQuestAssets& entry : _npcQuestAssetsList) {
        GiveQuestToQuestGiverEvent e;
        e.npcId = entry.NpcId;
        e.questIds = entry.QuestAssets;
        if (hub) hub->Publish(e);
    }
    co_await loom::NextFrame();
}

loom::Routine RemoveNPC::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    if (!IsServerOrHost(runner)) co_return;
    IMessageHub* hub = RoundHub();
    for (const std::string& npcId : _npc) {
        RemoveNPCEvent e;
        e.npcId = npcId;
        if (hub) hub->Publish(e);
    }
}

loom::Routine RunLuaCode::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    if (!IsServerOrHost(runner)) co_return;
    loom::dialogue::DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    // Labels the scripts in the log: with assetName "Intro" and two codes they are "Intro[0]" and
    // "Intro[1]", and with an empty assetName the first is "RunLuaCode[0]".
    const std::string name = assetName.empty() ? std::string("RunLuaCode") : assetName;
    for (size_t i = 0; i < _luaCodes.size(); ++i) {
        // Tested inside the loop so that an empty code list logs nothing, while a longer one logs
        // a single error and stops.
        if (!dialogue) {
            loom::Log::Error("RunLuaCode: no dialogue system to run " + name + " in");
            break;
        }
        const std::string scriptName = name + "[" + std::to_string(i) + "]";
        if (dialogue->logsInfo()) loom::Log::Info("RunLuaCode: running " + scriptName);
        loom::dialogue::ScriptResult result = dialogue->scripts().Run(_luaCodes[i], scriptName);
        // A failed script is only logged; the ones after it still run.
        if (!result.ok) loom::Log::Error("RunLuaCode: " + result.error);
        // Spreads the scripts over frames, one in each, so three codes keep the step busy for
        // three frames.
        co_await loom::NextFrame();
    }
}

namespace {
// One built copy per template on this device.
loom::DeviceValue<std::map<std::string, loom::Handle<loom::GameObject>>> g_questManagers;
}  // namespace

loom::Routine ExecuteQuestManager::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                               QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    // The first use of a name inserts an empty handle, and the reference lets the assignment below
    // fill that same entry. A handle that no longer yields an object is built again. An unknown
    // template leaves the entry empty and ends in the error below.
    loom::Handle<loom::GameObject>& kept = (*g_questManagers)[_questManagerPrefab];
    if (!kept.Get() && loom::TemplateRegistry::Instance().Has(_questManagerPrefab)) {
        kept = loom::Instantiate(_questManagerPrefab);
        // The copy is kept for the device, not for one scene, so it has to survive scene changes
        // to be found again on the next run.
        if (loom::GameObject* built = kept.Get()) loom::GameObject::DontDestroyOnLoad(built);
    }
    loom::GameObject* manager = kept.Get();
    IQuestAlgorithm* algorithm = manager ? manager->GetComponentInChildren<IQuestAlgorithm>() : nullptr;
    if (!algorithm) {
        loom::Log::Error("ExecuteQuestManager: " + _questManagerPrefab + " does not have IQuestAlgorithm!");
        co_return;
    }
    // Awaited, so this step ends only when the algorithm on the built object has ended.
    co_await algorithm->ExecuteAsyn(map, objective, runner);
}

void ExecuteQuestManager::OnValidate() {
    if (_questManagerPrefab.empty()) loom::Log::Error("ExecuteQuestManager: _questManagerPrefab is not set!");
}

loom::Routine FirstMapTutorialPostStep::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                    QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    if (clearInventoryItems) clearInventoryItems();
}

loom::Routine SetupAICatEscortTarget::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                  QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    // Collected once and then given to each cat. An NPC is added once per matching id, so an id
    // listed twice adds it twice.
    Agents::AgentList escorts;
    for (Enemies::NPC* npc : Enemies::NetNPCManager::NPCs()) {
        const NPCProfile* profile = npc->Profile();
        for (const std::string& id : _npcProfile)
            if (profile && profile->NpcId == id && npc->CharacterAgent())
                escorts.emplace_back(static_cast<Agents::Agent*>(npc->CharacterAgent()));
    }
    // A copy: setting a cat's list must not move the list being walked.
    const Agents::AgentList cats = Agents::AgentManager::PlayerSideCats();
    for (const auto& handle : cats) {
        auto* cat = dynamic_cast<Agents::CharacterAgent*>(handle.Get());
        if (!cat) continue;  // a player's own cat
        auto* behavior = cat->GetComponent<Enemies::CharacterBehavior>();
        if (!behavior) {
            loom::Log::Error("SetupAICatEscortTarget: Cannot find character behavior in Cat AI.");
            continue;
        }
        // The list is set even when no NPC matched; the cat then gets an empty one.
        behavior->Server_TrySetVariable<Agents::AgentList>(ESCORT_TARGET_AGENTS, escorts);
    }
}

namespace {
// A player drawn from the shared seeded source, so every peer draws the same
// one; no draw without players.
Agents::Agent* RandomPlayer() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    const std::vector<Agents::Agent*> players = Agents::PlayerManager::Instance()->GetPlayers();
    if (players.empty()) return nullptr;
    // The result is used as an index directly, so the upper bound must be exclusive: with 3
    // players, Next(0, 3) has to give 0, 1 or 2. Equal draws name the same player only if
    // GetPlayers() has the same order on each peer.
    return players[static_cast<size_t>(Common::Services::RNG::Next(0, static_cast<int32_t>(players.size())))];
}
}  // namespace

void SpawnTutorialMachineStep::Build(loom::Vector3 at) {
    if (!loom::TemplateRegistry::Instance().Has(_tutorialMachine)) {
        loom::Log::Error("SpawnTutorialMachineStep: no template '" + _tutorialMachine +
                         "' for the tutorial machine");
        return;
    }
    _built = loom::Handle<loom::GameObject>(loom::Instantiate(_tutorialMachine, at));
}

// Tries three places in turn: the position stored in the room data, a free spot within the set
// distances of a random player, and last an unoccupied tile near a random player. An error line
// marks each fall to the next. The two fallbacks draw separately, so the second may pick another
// player, and peers that take different branches use up different numbers of random draws.
loom::Routine SpawnTutorialMachineStep::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                    QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    // Forgets the copy of an earlier run without destroying it, so _built stays empty if this run
    // places nothing.
    _built = {};
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (current && current->RoomData) {
        const auto& positions = current->RoomData->PositionsInfo;
        auto it = positions.find(PositionInfoKey::TutorialMachineSpawnPosition);
        // A key stored with a null entry counts as missing.
        if (it != positions.end() && it->second) {
            Build(it->second->ShiftedPosition);
            // Leaves even if Build found no template, since the other places would need the same
            // one.
            co_return;
        }
    }
    loom::Log::Error(
        "SpawnTutorialMachineStep: Cannot place tutorial machine from room data, fallback to place near "
        "player tile");
    if (Agents::Agent* player = RandomPlayer(); player && current) {
        const loom::Vector3 at = player->transform()->position();
        const uint8_t area = current->GetMapAreaIdByPosition(at);
        Maps::TilePtr tile = map ? map->GetTileByWorldPosition(at, area, true) : nullptr;
        std::optional<Maps::PlacedObjectData> placed;
        // Needs both the true result and a filled placement; either one missing leads to the last
        // fallback.
        if (tile &&
            current->TryPlaceObjectAroundPosition(tile->WorldCoord, minDistanceFromPlayer,
                                                  maxDistanceFromPlayer, &_validTiles, placed) &&
            placed) {
            const loom::Vector3Int cell = placed->WorldCoord;
            loom::tilemap::Grid* grid = current->GetGrid();
            // Without a grid the cell numbers serve as world units, so cell (4, 7, 0) becomes
            // (4.0, 7.0, 0.0).
            Build(grid ? grid->CellToWorld(cell)
                       : loom::Vector3{static_cast<float>(cell.x), static_cast<float>(cell.y),
                                       static_cast<float>(cell.z)});
            co_return;
        }
    }
    loom::Log::Error(
        "SpawnTutorialMachineStep: Cannot place tutorial machine near player tile, fallback to place on "
        "unoccupied tile "
        "near player");
    // If this finds no player, map or tile either, the step ends with no machine built.
    if (Agents::Agent* player = RandomPlayer(); player && current)
        if (Maps::TilePtr tile = current->FindUnoccupiedTileNearGameObject(player->gameObject()))
            Build(tile->WorldPosition);
}

// Ties each step class to the name it is registered under; the names are plain strings, so the
// compiler does not notice when one stops matching the data. The closing call adds the spawn
// steps, so a caller needs only this function for both groups.
void RegisterQuestStepTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<AddQuestToQuestGiver>("AddQuestToQuestGiver");
    types.RegisterDataAsset<RemoveNPC>("RemoveNPC");
    types.RegisterDataAsset<RunLuaCode>("RunLuaCode");
    types.RegisterDataAsset<ExecuteQuestManager>("ExecuteQuestManager");
    types.RegisterDataAsset<FirstMapTutorialPostStep>("FirstMapTutorialPostStep");
    types.RegisterDataAsset<SetupAICatEscortTarget>("SetupAICatEscortTarget");
    types.RegisterDataAsset<SpawnTutorialMachineStep>("SpawnTutorialMachineStep");
    RegisterQuestSpawnStepTypes(types);
}

}  // namespace Quillmoor::Missions
