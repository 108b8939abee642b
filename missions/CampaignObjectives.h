#pragma once
// The objectives of the six scripted campaign chapters: core quests that
// complete when their quest succeeds and start the chapter's opening
// conversation when the round has loaded. They differ only in their name.

#include "missions/QuestObjective.h"

namespace Quillmoor::Missions {

class CampaignQuestObjective : public CoreQuestObjective {
public:
    TokenList tokenList;

    loom::Routine Init(loom::dialogue::QuestGiver* questGiver, std::function<void()> onCompleted,
                       Maps::Map* map, QuestRunner* runner) override;
    void Reset() override;
    void AutostartQuest(loom::dialogue::QuestGiver* questGiver);
    virtual const char* ClassName() const = 0;
    static void Reflect(Fields<CampaignQuestObjective>& f) { f.Inherit<CoreQuestObjective>(); }
};

#define QM_CAMPAIGN_OBJECTIVE(Name)                                                   \
    class Name final : public CampaignQuestObjective {                                \
    public:                                                                           \
        const char* ClassName() const override { return #Name; }                      \
        static void Reflect(Fields<Name>& f) { f.Inherit<CampaignQuestObjective>(); } \
    };
QM_CAMPAIGN_OBJECTIVE(Campaign1QuestObjective)
QM_CAMPAIGN_OBJECTIVE(Campaign2QuestObjective)
QM_CAMPAIGN_OBJECTIVE(Campaign3QuestObjective)
QM_CAMPAIGN_OBJECTIVE(Campaign4QuestObjective)
QM_CAMPAIGN_OBJECTIVE(Campaign5QuestObjective)
QM_CAMPAIGN_OBJECTIVE(Campaign6QuestObjective)
#undef QM_CAMPAIGN_OBJECTIVE

void RegisterCampaignObjectiveTypes(loom::content::AssetTypes& types);

}  // namespace Quillmoor::Missions
