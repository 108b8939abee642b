#include "missions/QuestBuildSteps.h"

#include <map>

#include "core/hub/events/MissionEvents.h"
#include "missions/DialogueBridges.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Missions {

loom::Routine AddQuestToQuestGiver::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    IMessageHub* hub = RoundHub();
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
    const std::string name = assetName.empty() ? std::string("RunLuaCode") : assetName;
    for (size_t i = 0; i < _luaCodes.size(); ++i) {
        if (!dialogue) {
            loom::Log::Error("RunLuaCode: no dialogue system to run " + name + " in");
            break;
        }
        const std::string scriptName = name + "[" + std::to_string(i) + "]";
        if (dialogue->logsInfo()) loom::Log::Info("RunLuaCode: running " + scriptName);
        loom::dialogue::ScriptResult result = dialogue->scripts().Run(_luaCodes[i], scriptName);
        if (!result.ok) loom::Log::Error("RunLuaCode: " + result.error);
        co_await loom::NextFrame();
    }
}

namespace {
// One built copy per template on this device.
loom::DeviceValue<std::map<std::string, loom::Handle<loom::GameObject>>> g_questManagers;
}  // namespace

loom::Routine ExecuteQuestManager::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    loom::Handle<loom::GameObject>& kept = (*g_questManagers)[_questManagerPrefab];
    if (!kept.Get() && loom::TemplateRegistry::Instance().Has(_questManagerPrefab)) {
        kept = loom::Instantiate(_questManagerPrefab);
        if (loom::GameObject* built = kept.Get()) loom::GameObject::DontDestroyOnLoad(built);
    }
    loom::GameObject* manager = kept.Get();
    IQuestAlgorithm* algorithm = manager ? manager->GetComponentInChildren<IQuestAlgorithm>() : nullptr;
    if (!algorithm) {
        loom::Log::Error("ExecuteQuestManager: " + _questManagerPrefab + " does not have IQuestAlgorithm!");
        co_return;
    }
    co_await algorithm->ExecuteAsyn(map, objective, runner);
}

void ExecuteQuestManager::OnValidate() {
    if (_questManagerPrefab.empty()) loom::Log::Error("ExecuteQuestManager: _questManagerPrefab is not set!");
}

loom::Routine FirstMapTutorialPostStep::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    if (clearInventoryItems) clearInventoryItems();
}

void RegisterQuestStepTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<AddQuestToQuestGiver>("AddQuestToQuestGiver");
    types.RegisterDataAsset<RemoveNPC>("RemoveNPC");
    types.RegisterDataAsset<RunLuaCode>("RunLuaCode");
    types.RegisterDataAsset<ExecuteQuestManager>("ExecuteQuestManager");
    types.RegisterDataAsset<FirstMapTutorialPostStep>("FirstMapTutorialPostStep");
    RegisterQuestSpawnStepTypes(types);
}

}  // namespace Quillmoor::Missions
