#pragma once
// A mission's goal is a quest of the dialogue and quest system; a quest
// objective is the data asset that binds one to a round: it names the quest,
// holds its texts, scaling, dialogue databases and the quest build steps per
// map, says when the quest counts as completed and tells the round when that
// happens.
//
// Objective assets are loaded once and live for the whole run, so their
// run-time fields carry the state of the round that uses them: Init sets
// every one of them afresh and Reset releases what a round attached.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/util/MapId.h"
#include "platform/dialogue/DialogueDatabase.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestGiver.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Routine.h"

namespace loom::net {
class NetworkRunner;
}
namespace loom::content {
class AssetTypes;
}

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class MissionManager;
class QuestObjective;
using QuestRunner = loom::net::NetworkRunner;

enum class EMissionLocalizationGroup : int32_t {
    NONE = 0,
    m00g000 = 1,
    m00g002 = 2,
    m00g003 = 3,
    m00g006 = 4,
    camp001 = 5,
    camp002 = 6,
    camp003 = 7,
    camp004 = 8,
    camp005 = 9,
    camp006 = 10,
    GeneralMission = 11,
    TowerDefence = 12,
};
// The declared name; "NONE" for a value outside the list.
const char* ToString(EMissionLocalizationGroup group);

// One message of the quest system's message system.
struct MessageSystemData {
    std::string Message;
    std::string Parameter;
    static void Reflect(Fields<MessageSystemData>& f) {
        f.Add("Message", &MessageSystemData::Message).Add("Parameter", &MessageSystemData::Parameter);
    }
};

// A quest build step: prepares the map for the round's quest. Every peer
// runs the same steps in the same order with the shared seeded random
// source; what creates networked objects or changes shared state happens on
// the server or host only.
class IQuestAlgorithm {
public:
    virtual ~IQuestAlgorithm() = default;
    virtual loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective,
                                      QuestRunner* runner) = 0;
};

struct QuestBuildStepPrerequisite {
    AssetRef<::Quillmoor::Missions::QuestObjective> QuestObjective;
    loom::dialogue::QuestState QuestState = loom::dialogue::QuestState::Success;
    static void Reflect(Fields<QuestBuildStepPrerequisite>& f) {
        f.Add("QuestObjective", &QuestBuildStepPrerequisite::QuestObjective)
            .Add("QuestState", &QuestBuildStepPrerequisite::QuestState);
    }
};

class QuestAlgorithm : public DataAsset, public IQuestAlgorithm {
public:
    std::vector<QuestBuildStepPrerequisite> QuestBuildStepPrerequisites;

    virtual void OnValidate() {}
    // The base routine every step runs first: the prerequisites are checked
    // against the player's journal and only decide whether it waits a frame
    // (a prerequisite whose quest the journal lacks counts as met).
    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    virtual void Reset() {}
    // Whether the base routine found every prerequisite met.
    bool PrerequisitesMet() const;

    static void Reflect(Fields<QuestAlgorithm>& f) {
        f.Inherit<DataAsset>().Add("QuestBuildStepPrerequisites",
                                   &QuestAlgorithm::QuestBuildStepPrerequisites);
    }

protected:
    // The server or the host: where steps create networked objects.
    static bool IsServerOrHost(const QuestRunner* runner);
};

// The steps of one map; the entry of planet ALL (campaigns: Special) runs on
// every map.
struct QuestBuildStepsByMap {
    MapIdData MapId;
    std::vector<AssetRef<QuestAlgorithm>> QuestBuildSteps;
    static void Reflect(Fields<QuestBuildStepsByMap>& f) {
        f.Add("MapId", &QuestBuildStepsByMap::MapId)
            .Add("QuestBuildSteps", &QuestBuildStepsByMap::QuestBuildSteps);
    }
};

// The base of the quest-complete scripts an objective names.
class QuestComplete : public DataAsset {
public:
    QuestRunner* runner = nullptr;
    MissionManager* missionManager = nullptr;
    QuestObjective* questObjective = nullptr;

    // `tokenList` is the mission manager's: subscriptions put there end when
    // it goes.
    virtual void Init(TokenList& tokenList, MissionManager* missionManager, QuestObjective* questObjective,
                      QuestRunner* runner);
    virtual void OnRestart() {}
    static void Reflect(Fields<QuestComplete>& f) { f.Inherit<DataAsset>(); }
};

class QuestObjective : public DataAsset {
public:
    static constexpr const char* kLocalizationTable = "MissionLocalization";

    EMissionLocalizationGroup MissionLocalizationGroup = EMissionLocalizationGroup::NONE;
    std::map<std::string, int32_t> SpawnedQuestObjects;
    std::string _questID;
    std::string _questIcon;
    // The quest definition's id in the loaded dialogue databases.
    std::string _questAsset;
    AssetRef<MapScalingSO> _questScaling;
    std::vector<std::string> _prerequisiteQuestIDs;
    // Content keys of the dialogue databases the round adds.
    std::vector<std::string> _dialogueDatabases;
    std::vector<::Quillmoor::Missions::QuestBuildStepsByMap> _questBuildStepsByMap;
    AssetRef<QuestComplete> _questComplete;

    // Set by Init.
    std::function<void()> onCompleted;
    Maps::Map* map = nullptr;
    QuestRunner* runner = nullptr;

    const std::string& QuestID() const { return _questID; }
    const std::string& QuestIcon() const { return _questIcon; }
    // The definition in the device's dialogue system; null when not loaded.
    const loom::dialogue::QuestDefinition* QuestAsset() const;
    MapScalingSO* QuestScaling() const { return _questScaling.Get(); }
    const std::vector<std::string>& DialogueDatabases() const { return _dialogueDatabases; }
    const std::vector<::Quillmoor::Missions::QuestBuildStepsByMap>& QuestBuildStepsByMap() const {
        return _questBuildStepsByMap;
    }
    QuestComplete* GetQuestComplete() const { return _questComplete.Get(); }

    std::string LocalizedTitle() const;
    std::string LocalizedDescription() const;
    std::string LocalizedSubtitle() const;
    // Every prerequisite quest succeeded in the player's journal; a quest
    // the journal lacks fails it.
    bool CompletedPrerequisites() const;

    virtual void OnValidate() {}
    virtual loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                               Maps::Map* map, QuestRunner* runner);
    virtual void OnQuestMachineMessageSystemMessage(const loom::dialogue::MessageArgs&) {}
    virtual void AssignQuestInstance(loom::dialogue::Quest* quest);
    virtual void Reset();
    virtual bool IsQuestCompleted() = 0;
    virtual std::string DebugInfo() const { return {}; }

    // The running copy in the player's journal, looked up by the id that was
    // assigned, so a journal that dropped it (a restart) gives null rather
    // than a stale copy.
    loom::dialogue::Quest* questInstance() const;
    // A counter of the running quest; 0 when there is no quest or counter.
    int32_t QuestCounter(std::string_view counterName) const;

    static void Reflect(Fields<QuestObjective>& f);

protected:
    // "Set Quest Counter" for `counterName` with one 32-bit value. The
    // objective keeps the value as its own: the journal only sets counters of
    // quests it already holds, and the round's counters are first sent at
    // Init, before the dialogue gives the quest, so binding a quest sends
    // every kept value again.
    void SendSetQuestCounter(const std::string& counterName, int32_t value);
    // The starting value of a counter that the quest then counts itself from
    // the game's messages: sent once and not kept, so a later bind cannot set
    // the quest's own count back.
    void StartQuestCountedCounter(const std::string& counterName, int32_t value);
    void SendMessage(const std::string& message, const std::string& parameter,
                     std::vector<loom::dialogue::Value> values = {});
    // The short "{0} / {1}" progress alert.
    static void ShowProgressAlert(int32_t current, int32_t total);
    template <class E>
    static void PublishEvent() {
        if (IMessageHub* hub = Hub()) hub->Publish<E>();
    }
    static IMessageHub* Hub();
    // Resets the steps of the first entry equal to `shared`, then of the
    // first entry equal to the round map's id.
    void ResetBuildSteps(const Common::Models::MapId& shared);

private:
    std::string _assignedQuestId;
    bool _hasQuestInstance = false;
    // What this round last sent for each counter the objective counts, in
    // the order first sent.
    std::vector<std::pair<std::string, int32_t>> _keptCounters;
};

class CoreQuestObjective : public QuestObjective {
public:
    bool IsQuestCompleted() override;
    static void Reflect(Fields<CoreQuestObjective>& f) { f.Inherit<QuestObjective>(); }
};

class GeneralQuestObjective : public QuestObjective {
public:
    bool _showMissionSubtitle = true;
    std::string _missionTitle;
    std::string _missionSubtitle;
    std::string _missionDescription;
    bool _hasSubtitleIcon = false;
    MessageSystemData _messageToAutostartQuest;

    std::string runtimeMissionSubtitle;
    TokenList tokenList;

    const std::string& MissionTitle() const { return _missionTitle; }
    bool ShowMissionSubtitle() const { return _showMissionSubtitle; }
    const std::string& MissionSubtitle() const { return runtimeMissionSubtitle; }
    const std::string& MissionDescription() const { return _missionDescription; }
    bool HasSubtitleIcon() const { return _hasSubtitleIcon; }

    loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                       Maps::Map* map, QuestRunner* runner) override;
    void Reset() override;
    bool IsQuestCompleted() override;
    // Starts the quest's conversation when the round has loaded.
    void AutostartQuest(loom::dialogue::QuestGiver* questGiver);

    static void Reflect(Fields<GeneralQuestObjective>& f);
};

class BasicGeneralQuestObjective final : public GeneralQuestObjective {
public:
    static void Reflect(Fields<BasicGeneralQuestObjective>& f) { f.Inherit<GeneralQuestObjective>(); }
};

// At boot with the other round types.
void RegisterQuestTypes();
// The objective and step kinds of their own files.
void RegisterCountingObjectiveTypes(loom::content::AssetTypes& types);
void RegisterQuestStepTypes(loom::content::AssetTypes& types);
void RegisterQuestSpawnStepTypes(loom::content::AssetTypes& types);
void RegisterQuestCompleteTypes(loom::content::AssetTypes& types);

}  // namespace Quillmoor::Missions
