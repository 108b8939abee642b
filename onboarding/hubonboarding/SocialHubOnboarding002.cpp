/*
 * Provides the helpers that the later quest steps share, and the step that hands out the gacha
 * ticket. Set-up adds the dialogue database and, a frame later, gives the quest. PostInit then
 * goes by the stored onboarding state: it either publishes the ticket popup or starts the dialogue
 * directly. Claiming the ticket saves the new state and joins the second route, so both end in
 * StartDialogue.
 */
#include "onboarding/hubonboarding/SocialHubOnboarding002.h"

#include "agents/player/InteractPrompts.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/localization/LocalizationManager.h"
#include "missions/MissionManager.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

// ---- shared by the later steps

loom::Task<bool> HubOnboardingSteps::SaveOnboardingState(EOnboardingState state) {
    UserRuntimeData* data = UserRuntimeData::Instance.get();
    if (!data || !data->playerProfile.Profile()) co_return false;
    APIProfile& profile = *data->playerProfile.Profile();
    // A profile may have no tutorial save yet; an empty one is created so that the state has
    // somewhere to go.
    if (!profile.skipTutorial) profile.skipTutorial.emplace();
    profile.skipTutorial->OnboardingState = state;
    co_return co_await APIs::APIManager::TryUpdateTutorialSaveAsync(*profile.skipTutorial);
}

bool HubOnboardingSteps::BeginQuestStep(Agents::InteractableObject* homeSpaceEntrance,
                                        const std::string& database) {
    if (homeSpaceEntrance) homeSpaceEntrance->Network_SetInteractable(false);
    return SocialHubOnboardingLinks::AddDialogueDatabase(database);
}

void HubOnboardingSteps::GiveStepQuest(Missions::MissionManager* missionManager, const std::string& quest) {
    // An empty quest name counts as no quest. Mission control gets the quest before the player
    // does.
    if (!missionManager || quest.empty()) return;
    missionManager->AddQuestToMissionControl(quest);
    missionManager->GiveQuestToPlayer(quest);
}

void HubOnboardingSteps::StartStepDialogue(const std::string& message, const std::string& parameter,
                                           const std::string& page) {
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue()) {
        std::vector<loom::dialogue::Value> values;
        // Without a page the list stays empty instead of holding one empty string. Step 003 sends
        // one value, "SelectMission"; step 002 sends none.
        if (!page.empty()) values.push_back(page);
        dialogue->messages().Send(
            loom::dialogue::MessageSender(SocialHubOnboardingLinks::LocalPlayerTransform()), message,
            parameter, std::move(values));
    }
    if (IMessageHub* hub = Hub())
        hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, false});
}

IMessageHub* HubOnboardingSteps::Hub() {
    // The qualification is needed: a plain `Hub()` would find this very function and call itself
    // without end.
    return Quillmoor::Hub();
}

// ---- step 002

loom::Routine SocialHubOnboarding002::SetupCoroutine() {
    _databaseAdded =
        HubOnboardingSteps::BeginQuestStep(_homeSpaceEntrance.Get(), _onboarding002DialogueDatabase);
    co_await loom::NextFrame();
    HubOnboardingSteps::GiveStepQuest(_missionManager.Get(), _gachaFirstDrawQuest);
    co_await loom::NextFrame();
}

void SocialHubOnboarding002::PostInit() {
    const EOnboardingState state = SocialHubOnboardingScreens::StoredState();
    // Both states come before the claim, so a player who left without claiming is offered the
    // ticket again at the next start. States not named in either branch do nothing.
    if (state == EOnboardingState::SetDisplayName || state == EOnboardingState::GetDrawGachaTicket) {
        IMessageHub* hub = HubOnboardingSteps::Hub();
        if (!hub) return;
        HomeSpaceStartPopupItemRewardEvent popup;
        // If the text is not found, the key itself serves as the title.
        popup.Title =
            Localization::LocalizationManager::GetLocaleString("UILocalization", "HeadquarterMailTitle")
                .value_or("HeadquarterMailTitle");
        popup.ItemDataSO = _sableFishyBlessedTicket;
        // The popup may outlast this component, so its callback holds a handle instead of `this`.
        popup.ClaimRewardButtonOnClick = [self = loom::Handle<SocialHubOnboarding002>(this)] {
            auto claim = ClaimTicket(self);
            (void)claim;
        };
        hub->Publish(std::move(popup));
    } else if (state == EOnboardingState::DrawGacha) {
        StartDialogue();
    }
}

loom::Task<void> SocialHubOnboarding002::ClaimTicket(loom::Handle<SocialHubOnboarding002> self) {
    // The save's answer is not looked at: a failed save keeps the local state.
    co_await HubOnboardingSteps::SaveOnboardingState(EOnboardingState::DrawGacha);
    // The component can be destroyed while the save is under way, so the handle is tested after
    // the wait. The state has been written by then either way.
    if (self) self->StartDialogue();
}

void SocialHubOnboarding002::StartDialogue() {
    HubOnboardingSteps::StartStepDialogue(MessageName, "ReadyToClickGachaStation");
}

void SocialHubOnboarding002::OnDestroy() {
    if (_databaseAdded) SocialHubOnboardingLinks::RemoveDialogueDatabase(_onboarding002DialogueDatabase);
    _databaseAdded = false;
}

}  // namespace Quillmoor
