/*
 * Starts the first-mission dialogue by one of two routes, an event subscribed to in set-up or the
 * stored state read in PostInit, and both end in StartDialogue.
 */
#include "onboarding/hubonboarding/SocialHubOnboarding003.h"

#include "core/hub/events/TutorialEvents.h"
#include "onboarding/hubonboarding/SocialHubOnboarding002.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

loom::Routine SocialHubOnboarding003::SetupCoroutine() {
    // The callback captures `this`, so its token is kept until OnDestroy unsubscribes it;
    // otherwise the hub could call into a destroyed component.
    if (IMessageHub* hub = HubOnboardingSteps::Hub())
        _tokens.push_back(hub->Subscribe<StartMissionSelectionTutorial>([this] { StartDialogue(); }));
    _databaseAdded =
        HubOnboardingSteps::BeginQuestStep(_homeSpaceEntrance.Get(), _onboarding003DialogueDatabase);
    co_await loom::NextFrame();
    HubOnboardingSteps::GiveStepQuest(_missionManager.Get(), _enterMissionQuest);
    co_await loom::NextFrame();
}

void SocialHubOnboarding003::PostInit() {
    // Covers a start in which the first draw was already done earlier.
    if (SocialHubOnboardingScreens::StoredState() == EOnboardingState::SelectMission) StartDialogue();
}

void SocialHubOnboarding003::StartDialogue() {
    HubOnboardingSteps::StartStepDialogue(MessageName, "TutorialPage", "SelectMission");
}

void SocialHubOnboarding003::OnDestroy() {
    if (_databaseAdded) SocialHubOnboardingLinks::RemoveDialogueDatabase(_onboarding003DialogueDatabase);
    _databaseAdded = false;
    if (IMessageHub* hub = HubOnboardingSteps::Hub()) hub->Unsubscribe(_tokens);
    _tokens.clear();
}

}  // namespace Quillmoor
