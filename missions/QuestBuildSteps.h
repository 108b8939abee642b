#pragma once
// The quest build steps that prepare the map without spawning anything:
// quests handed to characters, characters removed and quest scripts run,
// the companion cats' escort targets, the tutorial machine placed. Every peer
// runs them in the same order; removing characters and running scripts change
// shared state, so they happen on the server or host only.

#include <functional>
#include <string>
#include <vector>

#include "core/wiring/RequiredLink.h"
#include "maps/model/TileInfo.h"
#include "missions/QuestObjective.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Missions {

// A character no player drives, by its profile's id, and the quests it takes.
struct NPCQuestAssets {
    std::string NpcId;
    // Quest ids in the dialogue databases.
    std::vector<std::string> QuestAssets;
    static void Reflect(Fields<NPCQuestAssets>& f) {
        f.Add("NpcId", &NPCQuestAssets::NpcId).Add("QuestAssets", &NPCQuestAssets::QuestAssets);
    }
};

class AddQuestToQuestGiver final : public QuestAlgorithm {
public:
    std::vector<NPCQuestAssets> _npcQuestAssetsList;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<AddQuestToQuestGiver>& f) {
        f.Inherit<QuestAlgorithm>().Add("_npcQuestAssetsList", &AddQuestToQuestGiver::_npcQuestAssetsList);
    }
};

class RemoveNPC final : public QuestAlgorithm {
public:
    // The profile ids of the characters to remove.
    std::vector<std::string> _npc;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<RemoveNPC>& f) { f.Inherit<QuestAlgorithm>().Add("_npc", &RemoveNPC::_npc); }
};

// Scripts run in the dialogue system's sandbox (no files, processes or
// module loading; an instruction budget and a memory cap). A failing script
// is logged by the step's name and the next one still runs.
class RunLuaCode final : public QuestAlgorithm {
public:
    std::vector<std::string> _luaCodes;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<RunLuaCode>& f) {
        f.Inherit<QuestAlgorithm>().Add("_luaCodes", &RunLuaCode::_luaCodes);
    }
};

// Runs the quest-build component of a scene-object template. Templates are
// built in code, so each device builds the template once and keeps that one
// object for every later run.
class ExecuteQuestManager final : public QuestAlgorithm {
public:
    std::string _questManagerPrefab;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    void OnValidate() override;
    static void Reflect(Fields<ExecuteQuestManager>& f) {
        f.Inherit<QuestAlgorithm>().Add("_questManagerPrefab", &ExecuteQuestManager::_questManagerPrefab);
    }
};

// Every peer empties the local toolbar and backpack after the first map's
// tutorial; the inventory (above this layer) installs the clearing.
class FirstMapTutorialPostStep final : public QuestAlgorithm {
public:
    std::string _info = "Clears Inventory Items";
    static inline Wiring::RequiredLink<void()> clearInventoryItems{
        "FirstMapTutorialPostStep::clearInventoryItems", Wiring::Road::Device | Wiring::Road::Mission};
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<FirstMapTutorialPostStep>& f) {
        f.Inherit<QuestAlgorithm>().Add("_info", &FirstMapTutorialPostStep::_info);
    }
};

// Every companion cat escorts the characters of the listed profiles: its
// tree's "EscortTargetAgents" gets them in the characters' announcement
// order (a character two profiles match is listed twice). The tree is written
// on the state authority only; other peers log the refusal.
class SetupAICatEscortTarget final : public QuestAlgorithm {
public:
    // Profile ids of the characters to escort.
    std::vector<std::string> _npcProfile;
    static constexpr const char* ESCORT_TARGET_AGENTS = "EscortTargetAgents";
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<SetupAICatEscortTarget>& f) {
        f.Inherit<QuestAlgorithm>().Add("_npcProfile", &SetupAICatEscortTarget::_npcProfile);
    }
};

// One tutorial machine per device, a local scene object: at the room's named
// position, else on a matching cell around a player drawn from the shared
// random source, else on the free tile next to another drawn player. Every
// peer draws alike, so the machines stand on the same cell everywhere.
class SpawnTutorialMachineStep final : public QuestAlgorithm {
public:
    struct PositionInfoKey {
        static constexpr const char* TutorialMachineSpawnPosition = "TutorialMachineSpawnPosition";
    };
    int32_t minDistanceFromPlayer = 1;
    int32_t maxDistanceFromPlayer = 3;
    std::vector<Maps::CoreTileInfo> _validTiles;
    std::string _tutorialMachine;  // the machine's template
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<SpawnTutorialMachineStep>& f) {
        f.Inherit<QuestAlgorithm>()
            .Add("minDistanceFromPlayer", &SpawnTutorialMachineStep::minDistanceFromPlayer)
            .Add("maxDistanceFromPlayer", &SpawnTutorialMachineStep::maxDistanceFromPlayer)
            .Add("_validTiles", &SpawnTutorialMachineStep::_validTiles)
            .Add("_tutorialMachine", &SpawnTutorialMachineStep::_tutorialMachine);
    }
    // The machine the last run built on this device (empty when none was).
    const loom::Handle<loom::GameObject>& TutorialMachine() const { return _built; }

private:
    loom::Handle<loom::GameObject> _built;
    void Build(loom::Vector3 at);
};

}  // namespace Quillmoor::Missions
