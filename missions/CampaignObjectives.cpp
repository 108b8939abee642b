/*
 * Opens the quest giver's conversation once the round reports that it has loaded. Init lets the
 * base objective set itself up and then subscribes to the loading event, whose handler runs
 * AutostartQuest; Reset drops that subscription and resets the build steps. tokenList carries the
 * subscription from Init to Reset.
 */
#include "missions/CampaignObjectives.h"

#include "core/hub/events/MissionEvents.h"
#include "missions/DialogueBridges.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Missions {

loom::Routine CampaignQuestObjective::Init(loom::dialogue::QuestGiver* questGiver,
                                           std::function<void()> completed, Maps::Map* roundMap,
                                           QuestRunner* questRunner) {
    co_await QuestObjective::Init(questGiver, std::move(completed), roundMap, questRunner);
    if (IMessageHub* hub = Hub())
        tokenList.push_back(hub->Subscribe<MessageHubEvents::GameManagerCompletedLoadingEvent>(
            [this, questGiver] { AutostartQuest(questGiver); }));
}

void CampaignQuestObjective::AutostartQuest(loom::dialogue::QuestGiver* questGiver) {
    loom::Log::Info(std::string(ClassName()) + ".AutostartQuest(): Starting dialogue with quest giver...");
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    // Without a giver or a journal the conversation is skipped, although the line above has
    // already been logged.
    if (questGiver && journal) questGiver->StartDialogue(DialogueSystemUtilities::Player(), *journal);
}

void CampaignQuestObjective::Reset() {
    QuestObjective::Reset();
    // The unsubscribe has to come before the clear: the tokens are what the hub needs to find a
    // handler that holds this objective and the quest giver as raw pointers.
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(tokenList);
    tokenList.clear();
    ResetBuildSteps(Common::Models::MapId(EPlanetID::Special, 0));
}

void RegisterCampaignObjectiveTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<Campaign1QuestObjective>("Campaign1QuestObjective");
    types.RegisterDataAsset<Campaign2QuestObjective>("Campaign2QuestObjective");
    types.RegisterDataAsset<Campaign3QuestObjective>("Campaign3QuestObjective");
    types.RegisterDataAsset<Campaign4QuestObjective>("Campaign4QuestObjective");
    types.RegisterDataAsset<Campaign5QuestObjective>("Campaign5QuestObjective");
    types.RegisterDataAsset<Campaign6QuestObjective>("Campaign6QuestObjective");
}

}  // namespace Quillmoor::Missions
