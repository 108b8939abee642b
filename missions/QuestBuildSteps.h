#pragma once
// The quest build steps that prepare the map without spawning anything:
// quests handed to characters, characters removed and quest scripts run. Every peer runs them in the same order;
// removing characters and running scripts change shared state, so they
// happen on the server or host only.

#include <functional>
#include <string>
#include <vector>

#include "missions/QuestObjective.h"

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
    static void Reflect(Fields<RunLuaCode>& f) { f.Inherit<QuestAlgorithm>().Add("_luaCodes", &RunLuaCode::_luaCodes); }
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
    static inline std::function<void()> clearInventoryItems;
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    static void Reflect(Fields<FirstMapTutorialPostStep>& f) {
        f.Inherit<QuestAlgorithm>().Add("_info", &FirstMapTutorialPostStep::_info);
    }
};

}  // namespace Quillmoor::Missions
