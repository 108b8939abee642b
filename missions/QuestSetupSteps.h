#pragma once
// The two round build steps that set the round's quest up: each picks the
// session's quest objective from the map definition, loads the dialogue
// databases (the map's characters' first, one per frame), starts the
// mission manager with the objective and runs the objective's quest build
// steps, the every-map list before the current map's, then sets the quest's
// difficulty scaling. The core step reads the map's core objectives, the
// general step its general ones (the tutorial ones on the onboarding
// quick-match map). Every peer runs them in lock-step.

#include <functional>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "maps/steps/BuildStep.h"
#include "platform/engine/Routine.h"

namespace loom::dialogue {
class DialogueManager;
}

namespace Quillmoor::Missions {

class QuestAlgorithm;
class QuestObjective;

// The objective with `questId` in one of the map definition's lists; the
// first of the list (with an error line) when none has it; null only for an
// empty list.
QuestObjective* TryGetCoreQuestObjective(const MapDataSO& mapDataSO, const std::string& questId);
QuestObjective* TryGetGeneralQuestObjective(const MapDataSO& mapDataSO, const std::string& questId);
QuestObjective* TryGetTutorialGeneralQuestObjective(const MapDataSO& mapDataSO, const std::string& questId);

class QuestSetupStep : public Maps::BuildStep {
public:
    // Content keys of the map's characters' dialogue databases.
    std::vector<std::string> _npcDialogueDatabases;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    loom::Routine SetupDialogueDatabase(QuestObjective* objective);
    static loom::Routine BuildQuest(Maps::Map* map, QuestObjective* questObjective,
                                    const std::vector<AssetRef<QuestAlgorithm>>& buildSteps,
                                    loom::net::NetworkRunner* runner);

    // Adds one database by its content key to the dialogue system; false
    // when it cannot. By default the content's text asset of that key.
    static inline std::function<bool(loom::dialogue::DialogueManager&, const std::string&)>
        loadDialogueDatabase;
    // Through `loadDialogueDatabase` when set, else the content's text asset.
    static bool LoadDialogueDatabase(loom::dialogue::DialogueManager& dialogue, const std::string& key);

    static void Reflect(Fields<QuestSetupStep>& f) {
        f.Inherit<Maps::BuildStep>().Add("_npcDialogueDatabases", &QuestSetupStep::_npcDialogueDatabases);
    }

protected:
    virtual QuestObjective* PickObjective(const MapDataSO& mapDataSO, const std::string& questId) const = 0;
    virtual const char* LogName() const = 0;
};

class SetupCoreQuestStep final : public QuestSetupStep {
public:
    const char* KindName() const override { return "SetupCoreQuestStep"; }
    static void Reflect(Fields<SetupCoreQuestStep>& f) { f.Inherit<QuestSetupStep>(); }

protected:
    QuestObjective* PickObjective(const MapDataSO& mapDataSO, const std::string& questId) const override;
    const char* LogName() const override { return "SetupCoreQuest"; }
};

class SetupGeneralQuestStep final : public QuestSetupStep {
public:
    const char* KindName() const override { return "SetupGeneralQuestStep"; }
    static void Reflect(Fields<SetupGeneralQuestStep>& f) { f.Inherit<QuestSetupStep>(); }

protected:
    QuestObjective* PickObjective(const MapDataSO& mapDataSO, const std::string& questId) const override;
    const char* LogName() const override { return "SetupGeneralQuest"; }
};

}  // namespace Quillmoor::Missions
