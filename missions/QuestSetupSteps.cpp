/*
 * Runs a round's quest setup as one coroutine, each phase awaited to its end before the next
 * begins. ExecuteAsync drives it: the session's quest id goes to the derived step's PickObjective,
 * and the objective found there passes through database loading, the mission manager's Init, the
 * build steps and the scaling. The order matters, because an objective finds its quest definition
 * only in databases already loaded. A failed database ends the step with an exception; a missing
 * objective only skips the build steps and the scaling.
 */
#include "missions/QuestSetupSteps.h"

#include <stdexcept>

#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/services/Logger.h"
#include "core/util/RNG.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "missions/QuestObjective.h"
#include "net/context/GameContext.h"
#include "platform/content/Asset.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Missions {

using loom::Log;
using Maps::Models::GameContext;

namespace {

// Scans in list order, keeping the first usable objective as the fallback. With objectives A and
// B, id B returns B, id C logs an error and returns A, and an empty id returns A without an error.
// The result is null when the list holds no QuestObjective at all.
QuestObjective* Pick(const std::vector<AssetRef<DataAsset>>& list, const std::string& questId,
                     const char* what) {
    QuestObjective* first = nullptr;
    for (const auto& ref : list) {
        // The lists hold plain DataAsset references, so an entry of another kind, or one that
        // resolves to null, fails the cast and is passed over.
        auto* objective = dynamic_cast<QuestObjective*>(ref.Get());
        if (!objective) continue;
        if (!first) first = objective;
        if (objective->QuestID() == questId) return objective;
    }
    // A room that names no quest (a server started with only its mission)
    // plays the first; one that names a quest the map lacks is an error.
    if (first && !questId.empty())
        Log::Error(loom::Format("MapDataSO.{0}: no objective has the quest id {1}; using the first one, {2}.",
                                what, questId, first->QuestID()));
    return first;
}

// A database loaded as a text asset of the content, by its key; never a
// file path.
bool LoadFromContent(loom::dialogue::DialogueManager& dialogue, const std::string& key) {
    const auto* text = AssetRef<loom::content::TextAsset>(key).Get();
    return text && dialogue.LoadDatabaseText(text->text, key);
}

}  // namespace

bool QuestSetupStep::LoadDialogueDatabase(loom::dialogue::DialogueManager& dialogue, const std::string& key) {
    return loadDialogueDatabase ? loadDialogueDatabase(dialogue, key) : LoadFromContent(dialogue, key);
}

QuestObjective* TryGetCoreQuestObjective(const MapDataSO& mapDataSO, const std::string& questId) {
    return Pick(mapDataSO.CoreQuestObjectives, questId, "TryGetCoreQuestObjective");
}
QuestObjective* TryGetGeneralQuestObjective(const MapDataSO& mapDataSO, const std::string& questId) {
    return Pick(mapDataSO.GeneralQuestObjectives, questId, "TryGetGeneralQuestObjective");
}
QuestObjective* TryGetTutorialGeneralQuestObjective(const MapDataSO& mapDataSO, const std::string& questId) {
    return Pick(mapDataSO.TutorialGeneralQuestObjective, questId, "TryGetTutorialGeneralQuestObjective");
}

QuestObjective* SetupCoreQuestStep::PickObjective(const MapDataSO& mapDataSO,
                                                  const std::string& questId) const {
    return TryGetCoreQuestObjective(mapDataSO, questId);
}

QuestObjective* SetupGeneralQuestStep::PickObjective(const MapDataSO& mapDataSO,
                                                     const std::string& questId) const {
    // The tutorial list replaces the general one outright: an id that only a general objective has
    // is not searched for there and ends in the fallback of Pick.
    if (GameContext::IsTutoriaQuickMatchMap()) return TryGetTutorialGeneralQuestObjective(mapDataSO, questId);
    return TryGetGeneralQuestObjective(mapDataSO, questId);
}

loom::Routine QuestSetupStep::SetupDialogueDatabase(QuestObjective* objective) {
    std::vector<std::string> keys = _npcDialogueDatabases;
    if (objective)
        keys.insert(keys.end(), objective->DialogueDatabases().begin(), objective->DialogueDatabases().end());
    // Failures are gathered instead of thrown at once, so the remaining keys are still tried and
    // the exception names each one that failed.
    std::string missing;
    for (const std::string& key : keys) {
        // Read again for each key because the routine is suspended between keys.
        loom::dialogue::DialogueManager* dialogue = DialogueSystemUtilities::Manager;
        if (!dialogue) break;
        const bool loaded = LoadDialogueDatabase(*dialogue, key);
        if (!loaded) {
            Log::Error(std::string(LogName()) + ": unable to load the dialogue database " + key + ".");
            missing += (missing.empty() ? "" : ", ") + key;
        } else if (!dialogue->databases().empty() && dialogue->databases().back()) {
            Log::Info(loom::Format("{0}: loaded the dialogue database {1} with {2} conversations.", LogName(),
                                   dialogue->databases().back()->name,
                                   dialogue->databases().back()->conversations.size()));
        }
        co_await loom::NextFrame();
    }
    // A quest whose conversations and counters are missing cannot be played
    // or ended: the step fails, and its stage reports the failure.
    if (!missing.empty()) throw std::runtime_error("the quest's dialogue databases did not load: " + missing);
}

// The step list is taken by reference and read across suspensions, so it must outlive the routine;
// the lists passed below belong to the objective asset. Steps run strictly one after another: they
// share one seeded random source, so another order would change what each one draws.
loom::Routine QuestSetupStep::BuildQuest(Maps::Map* map, QuestObjective* questObjective,
                                         const std::vector<AssetRef<QuestAlgorithm>>& buildSteps,
                                         loom::net::NetworkRunner* runner) {
    Log::Info("===== BuildQuest Start =====");
    Log::Info("BuildQuest id: " + (questObjective ? questObjective->QuestID() : std::string()));
    for (const auto& ref : buildSteps) {
        QuestAlgorithm* step = ref.Get();
        if (!step) continue;
        // Written before the step runs, so the logs of two peers can be compared to find the step
        // at which their random state first differs.
        Log::Info(loom::Format("QuestAlgorithm {0}, RNG Seed: {1}, CheckCount: {2}", step->assetName,
                               Common::Services::RNG::Seed().value_or(std::string()),
                               Common::Services::RNG::CheckCount()));
        const double started = Maps::SimulationSeconds(runner);
        co_await step->ExecuteAsyn(map, questObjective, runner);
        Log::Info(loom::Format("QuestAlgorithm {0} Complete. Time elapsed: {1}s", step->assetName,
                               Maps::SimulationSeconds(runner) - started));
    }
    Log::Info("===== BuildQuest Complete =====");
}

loom::Routine QuestSetupStep::ExecuteAsync(MapDataSO* mapDataSO) {
    MissionManager* manager = loom::Engine::Current().scenes().FindFirstObjectOfType<MissionManager>();
    const auto& props = GameContext::SessionProps();
    // Without session properties or a quest id the string stays empty, which Pick takes as a
    // request for the first objective.
    const std::string questId = props ? props->QuestId.value_or(std::string()) : std::string();
    QuestObjective* objective = mapDataSO ? PickObjective(*mapDataSO, questId) : nullptr;
    co_await SetupDialogueDatabase(objective);
    Maps::Map* map = _mainMap();
    // Init is awaited even with a null objective, and before the build steps, so those run with
    // the manager already initialised.
    if (manager)
        co_await manager->Init(objective, map, _runner());
    else
        Log::Error(std::string(LogName()) + ": the scene has no MissionManager.");
    if (objective) {
        const auto& lists = objective->QuestBuildStepsByMap();
        const Common::Models::MapId every(EPlanetID::ALL, 0);
        // The break keeps this to the first matching entry, in line with
        // QuestObjective::ResetBuildSteps, which resets only the first match; steps run from a
        // second entry would not be reset there.
        for (const auto& entry : lists)
            if (entry.MapId.ToMapId().Equals(every)) {
                co_await BuildQuest(map, objective, entry.QuestBuildSteps, _runner());
                break;
            }
        if (const Maps::MapProfileSO* profile = _usingProfile())
            for (const auto& entry : lists)
                if (entry.MapId.ToMapId().Equals(profile->MapId.ToMapId())) {
                    co_await BuildQuest(map, objective, entry.QuestBuildSteps, _runner());
                    break;
                }
        if (MapScaling* scaling = MapScaling::Instance())
            scaling->UpdateQuestScaling(objective->QuestScaling());
    }
    Logger::Log("Build Step completed: " + StepName() + ".");
}

}  // namespace Quillmoor::Missions
