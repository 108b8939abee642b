/*
 * Turns a mission's authored objective into a running quest: it keeps the round's state, sends
 * counters to the dialogue system as messages, and reads progress and completion back from the
 * player's quest journal. Init stores the map, runner and callback, then waits a frame; the
 * general objective then subscribes to the loading-completed event, which sends the autostart
 * message and opens the quest giver's dialogue. Counter values are kept here as well as sent, so
 * that AssignQuestInstance can replay them to a quest that arrives late. Objectives are assets
 * that outlive a round, so Reset must drop the callback, quest, counters and subscriptions before
 * the next Init.
 */
#include "missions/QuestObjective.h"

#include <algorithm>

#include "core/hub/events/MissionEvents.h"
#include "core/localization/LocalizationData.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/CampaignObjectives.h"
#include "missions/DialogueBridges.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "ui/hud/DialogueBridge.h"

namespace Quillmoor::Missions {

using Common::Models::MapId;
using loom::dialogue::Quest;
using loom::dialogue::QuestState;

// The returned names serve as prefixes of the localization keys built below and match the names
// registered in RegisterQuestTypes, so a new group has to be added in both places with the same
// spelling.
const char* ToString(EMissionLocalizationGroup group) {
    switch (group) {
        case EMissionLocalizationGroup::NONE:
            return "NONE";
        case EMissionLocalizationGroup::m00g000:
            return "m00g000";
        case EMissionLocalizationGroup::m00g002:
            return "m00g002";
        case EMissionLocalizationGroup::m00g003:
            return "m00g003";
        case EMissionLocalizationGroup::m00g006:
            return "m00g006";
        case EMissionLocalizationGroup::camp001:
            return "camp001";
        case EMissionLocalizationGroup::camp002:
            return "camp002";
        case EMissionLocalizationGroup::camp003:
            return "camp003";
        case EMissionLocalizationGroup::camp004:
            return "camp004";
        case EMissionLocalizationGroup::camp005:
            return "camp005";
        case EMissionLocalizationGroup::camp006:
            return "camp006";
        case EMissionLocalizationGroup::GeneralMission:
            return "GeneralMission";
        case EMissionLocalizationGroup::TowerDefence:
            return "TowerDefence";
    }
    // Reached only by a value that has no enumerator, such as a number cast to the enum; it is
    // then treated as NONE.
    return "NONE";
}

// ---- build steps

bool QuestAlgorithm::IsServerOrHost(const QuestRunner* runner) {
    // A null runner counts as neither server nor host.
    return runner && runner->isServer();
}

// True when no listed quest is found in a state other than the one asked for. An empty list
// passes, and so does a missing journal, because every lookup then gives null.
bool QuestAlgorithm::PrerequisitesMet() const {
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    for (const QuestBuildStepPrerequisite& p : QuestBuildStepPrerequisites) {
        const QuestObjective* objective = p.QuestObjective.Get();
        const Quest* quest = (journal && objective) ? journal->FindQuest(objective->QuestID()) : nullptr;
        // A quest that is not in the journal is skipped and does not block. CompletedPrerequisites
        // below is stricter: there, a missing quest fails the check.
        if (!quest) continue;
        if (quest->state() != p.QuestState) return false;
    }
    return true;
}

loom::Routine QuestAlgorithm::ExecuteAsyn(Maps::Map*, QuestObjective*, QuestRunner*) {
    // Only the one-frame wait depends on the prerequisites; the steps do
    // their work either way.
    if (!PrerequisitesMet()) co_return;
    co_await loom::NextFrame();
}

// Stores the three pointers without taking ownership, so they must stay valid for as long as the
// script uses them. The token list is ignored here: subscribing is left to the overrides.
void QuestComplete::Init(TokenList&, MissionManager* manager, QuestObjective* objective,
                         QuestRunner* questRunner) {
    missionManager = manager;
    questObjective = objective;
    runner = questRunner;
}

// ---- the objective

IMessageHub* QuestObjective::Hub() {
    return RoundHub();
}

// Null when there is no dialogue manager yet, so callers must check the result.
const loom::dialogue::QuestDefinition* QuestObjective::QuestAsset() const {
    loom::dialogue::DialogueManager* m = DialogueSystemUtilities::Manager;
    return m ? m->FindQuestAsset(_questAsset) : nullptr;
}

// The key is the group's name plus a suffix: camp003 looks up "camp003_Title". The description and
// subtitle work the same way with their own suffixes.
std::string QuestObjective::LocalizedTitle() const {
    return Localization::LocalizationData::GetLocaleString(
        kLocalizationTable, std::string(ToString(MissionLocalizationGroup)) + "_Title");
}
std::string QuestObjective::LocalizedDescription() const {
    return Localization::LocalizationData::GetLocaleString(
        kLocalizationTable, std::string(ToString(MissionLocalizationGroup)) + "_Description");
}
std::string QuestObjective::LocalizedSubtitle() const {
    return Localization::LocalizationData::GetLocaleString(
        kLocalizationTable, std::string(ToString(MissionLocalizationGroup)) + "_Subtitle");
}

// Every listed quest must be in the journal and in the Success state. Without a journal, one
// listed id is enough to give false, while an empty list gives true.
bool QuestObjective::CompletedPrerequisites() const {
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    for (const std::string& id : _prerequisiteQuestIDs) {
        const Quest* quest = journal ? journal->FindQuest(id) : nullptr;
        if (!quest || quest->state() != QuestState::Success) return false;
    }
    return true;
}

loom::Routine QuestObjective::Init(loom::dialogue::QuestGiver*, std::function<void()> completed,
                                   Maps::Map* roundMap, QuestRunner* questRunner) {
    // The asset outlives the round: a new round keeps nothing of the last.
    _keptCounters.clear();
    // All the round's state is set before the wait, so an objective that awaits this Init finds
    // the map and runner in place when it resumes.
    onCompleted = std::move(completed);
    map = roundMap;
    runner = questRunner;
    co_await loom::NextFrame();
}

// Keeps only the quest's id, not the pointer. Passing null clears the assignment and returns
// before the replay, which is how Reset uses it.
void QuestObjective::AssignQuestInstance(Quest* quest) {
    _hasQuestInstance = quest != nullptr;
    _assignedQuestId = quest ? quest->id() : std::string();
    if (!quest) return;
    // A quest given after the objective started missed what it sent then
    // (the total as well as the count so far).
    for (const auto& [name, value] : _keptCounters) StartQuestCountedCounter(name, value);
}

// Looks the quest up by id on every call, so a quest that has left the journal gives null and not
// a stale pointer. The separate flag tells "no quest assigned" from a quest whose id is empty.
Quest* QuestObjective::questInstance() const {
    if (!_hasQuestInstance) return nullptr;
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    return journal ? journal->FindQuest(_assignedQuestId) : nullptr;
}

// Gives 0 both for a counter that stands at zero and for a missing quest or counter; callers
// cannot tell these apart.
int32_t QuestObjective::QuestCounter(std::string_view counterName) const {
    const Quest* quest = questInstance();
    const Quest::Counter* counter = quest ? quest->FindCounter(counterName) : nullptr;
    if (!counter) return 0;
    // The counter is 64-bit in the quest system; the objectives count in 32.
    return static_cast<int32_t>(std::clamp<int64_t>(counter->value, INT32_MIN, INT32_MAX));
}

// Leaves map and runner as they are; GeneralQuestObjective::Reset relies on this, since it looks
// up the round map's build steps after calling this method.
void QuestObjective::Reset() {
    // The callback is empty from here until the next Init, so code that may run in between must
    // test it before calling.
    onCompleted = nullptr;
    AssignQuestInstance(nullptr);
    _keptCounters.clear();
}

// Without a message system the message is dropped, not queued. Counters survive that because
// SendSetQuestCounter has stored them first. An asset with no name sends under a fixed fallback
// name.
void QuestObjective::SendMessage(const std::string& message, const std::string& parameter,
                                 std::vector<loom::dialogue::Value> values) {
    loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages();
    if (!messages) return;
    const std::string sender = assetName.empty() ? std::string("QuestObjective") : assetName;
    messages->Send(loom::dialogue::MessageSender(sender), message, parameter, std::move(values));
}

// Keeps one entry per counter name with its latest value: setting a counter to 3 and then to 4
// sends two messages but leaves one entry holding 4, so a later replay sends only the 4.
void QuestObjective::SendSetQuestCounter(const std::string& counterName, int32_t value) {
    auto kept = std::find_if(_keptCounters.begin(), _keptCounters.end(),
                             [&counterName](const auto& c) { return c.first == counterName; });
    if (kept != _keptCounters.end())
        kept->second = value;
    else
        _keptCounters.emplace_back(counterName, value);
    StartQuestCountedCounter(counterName, value);
}

// Sends without storing. The replay in AssignQuestInstance needs this form, since
// SendSetQuestCounter would write to the very list being walked. The value is widened because the
// quest system counts in 64 bits.
void QuestObjective::StartQuestCountedCounter(const std::string& counterName, int32_t value) {
    SendMessage(loom::dialogue::QuestJournal::kSetQuestCounterMessage, counterName,
                {loom::dialogue::Value(static_cast<int64_t>(value))});
}

// A count of 3 out of 10 is shown as "3 / 10". Without a hub nothing is shown.
void QuestObjective::ShowProgressAlert(int32_t current, int32_t total) {
    ShowAlertEvent alert;
    alert.Message = loom::Format("{0} / {1}", current, total);
    alert.Duration = 1.0f;
    if (IMessageHub* hub = Hub()) hub->Publish(alert);
}

// Resets the steps of up to two map entries: first the one for the shared id, then the one for the
// round's own map. Only the first entry that matches each id is reset, so a second entry for the
// same map would be left untouched. If both ids are equal, the same entry is reset twice, so a
// step's Reset must bear being repeated.
void QuestObjective::ResetBuildSteps(const MapId& shared) {
    auto resetEntry = [](const struct QuestBuildStepsByMap& entry) {
        for (const auto& step : entry.QuestBuildSteps)
            if (QuestAlgorithm* s = step.Get()) s->Reset();
    };
    for (const auto& entry : _questBuildStepsByMap)
        if (entry.MapId.ToMapId().Equals(shared)) {
            resetEntry(entry);
            break;
        }
    // Before a round gave the objective a map there is no map entry to reset.
    const Maps::MapProfileSO* profile = map ? map->MapProfile : nullptr;
    if (!profile) return;
    const MapId roundMap = profile->MapId.ToMapId();
    for (const auto& entry : _questBuildStepsByMap)
        if (entry.MapId.ToMapId().Equals(roundMap)) {
            resetEntry(entry);
            break;
        }
}

// Lists the authored fields only. The round's state, such as the kept counters, the map and the
// assigned quest id, is left out.
void QuestObjective::Reflect(Fields<QuestObjective>& f) {
    f.Inherit<DataAsset>()
        .Add("MissionLocalizationGroup", &QuestObjective::MissionLocalizationGroup)
        .Add("_questID", &QuestObjective::_questID)
        .Add("_questIcon", &QuestObjective::_questIcon)
        .Add("_questAsset", &QuestObjective::_questAsset)
        .Add("_questScaling", &QuestObjective::_questScaling)
        .Add("_prerequisiteQuestIDs", &QuestObjective::_prerequisiteQuestIDs)
        .Add("_dialogueDatabases", &QuestObjective::_dialogueDatabases)
        .Add("_questBuildStepsByMap", &QuestObjective::_questBuildStepsByMap)
        .Add("_questComplete", &QuestObjective::_questComplete);
}

bool CoreQuestObjective::IsQuestCompleted() {
    const Quest* quest = questInstance();
    return quest && quest->state() == QuestState::Success;
}

// ---- general objectives

loom::Routine GeneralQuestObjective::Init(loom::dialogue::QuestGiver* questGiver,
                                          std::function<void()> completed, Maps::Map* roundMap,
                                          QuestRunner* questRunner) {
    // The base Init must finish first: it sets the round's state and waits a frame, so the
    // subscription below does not exist until then.
    co_await QuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    // Each Init starts again from the authored subtitle, whatever the last round left in the
    // runtime copy.
    runtimeMissionSubtitle = _missionSubtitle;
    // The handler holds this objective and the quest giver as plain pointers, so both must outlive
    // the subscription, which Reset ends. A second Init without a Reset between would add another
    // handler and autostart the quest twice.
    if (IMessageHub* hub = Hub())
        tokenList.push_back(hub->Subscribe<MessageHubEvents::GameManagerCompletedLoadingEvent>(
            [this, questGiver] { AutostartQuest(questGiver); }));
}

// The message goes out before the dialogue starts. An empty message is skipped and the dialogue
// still opens, provided there is both a quest giver and a journal.
void GeneralQuestObjective::AutostartQuest(loom::dialogue::QuestGiver* questGiver) {
    loom::Log::Info(
        "GeneralQuestObjective.AutostartQuest(): Starting dialogue with quest giver and sending message to "
        "autostart "
        "quest...");
    if (!_messageToAutostartQuest.Message.empty())
        SendMessage(_messageToAutostartQuest.Message, _messageToAutostartQuest.Parameter);
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    if (questGiver && journal) questGiver->StartDialogue(DialogueSystemUtilities::Player(), *journal);
}

void GeneralQuestObjective::Reset() {
    QuestObjective::Reset();
    // Unsubscribing needs the tokens, so it comes before the list is cleared.
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(tokenList);
    tokenList.clear();
    // ALL with 0 is the id of the entry shared between maps; the round map's own entry is reset in
    // the same call.
    ResetBuildSteps(MapId(Quillmoor::EPlanetID::ALL, 0));
}

bool GeneralQuestObjective::IsQuestCompleted() {
    const Quest* quest = questInstance();
    return quest && quest->state() == QuestState::Success;
}

void GeneralQuestObjective::Reflect(Fields<GeneralQuestObjective>& f) {
    f.Inherit<QuestObjective>()
        .Add("_showMissionSubtitle", &GeneralQuestObjective::_showMissionSubtitle)
        .Add("_missionTitle", &GeneralQuestObjective::_missionTitle)
        .Add("_missionSubtitle", &GeneralQuestObjective::_missionSubtitle)
        .Add("_missionDescription", &GeneralQuestObjective::_missionDescription)
        .Add("_hasSubtitleIcon", &GeneralQuestObjective::_hasSubtitleIcon)
        .Add("_messageToAutostartQuest", &GeneralQuestObjective::_messageToAutostartQuest);
}

// The static initialiser runs the registrations once, and later calls do nothing. The functions
// called inside must not call back into this one, because the static is still being initialised at
// that point.
void RegisterQuestTypes() {
    static const bool registered = [] {
        using G = EMissionLocalizationGroup;
        // These strings repeat those of ToString and must stay equal to them.
        loom::RegisterEnumNames<G>({{"NONE", G::NONE},
                                    {"m00g000", G::m00g000},
                                    {"m00g002", G::m00g002},
                                    {"m00g003", G::m00g003},
                                    {"m00g006", G::m00g006},
                                    {"camp001", G::camp001},
                                    {"camp002", G::camp002},
                                    {"camp003", G::camp003},
                                    {"camp004", G::camp004},
                                    {"camp005", G::camp005},
                                    {"camp006", G::camp006},
                                    {"GeneralMission", G::GeneralMission},
                                    {"TowerDefence", G::TowerDefence}});
        loom::RegisterEnumNames<QuestState>({{"WaitingToStart", QuestState::WaitingToStart},
                                             {"Active", QuestState::Active},
                                             {"Success", QuestState::Success},
                                             {"Failure", QuestState::Failure},
                                             {"Abandoned", QuestState::Abandoned},
                                             {"Disabled", QuestState::Disabled}});
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterCast<QuestObjective>();
        types.RegisterCast<GeneralQuestObjective>();
        types.RegisterCast<QuestAlgorithm>();
        types.RegisterCast<QuestComplete>();
        types.RegisterDataAsset<CoreQuestObjective>("CoreQuestObjective");
        types.RegisterDataAsset<BasicGeneralQuestObjective>("BasicGeneralQuestObjective");
        RegisterCountingObjectiveTypes(types);
        RegisterQuestStepTypes(types);
        RegisterCampaignObjectiveTypes(types);
        RegisterQuestCompleteTypes(types);
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Missions
