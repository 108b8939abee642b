#pragma once
// Steps 002 and 003 in the hub, scene halves. Step 002 hands a new player the
// first-draw gacha ticket in a start popup; claiming it stores `DrawGacha`
// and starts the step's quest, which leads to the gacha button (the overlay
// half, `SocialHubOnboarding002Overlay`, takes it from there). Step 003
// (`SocialHubOnboarding003`) waits for the first draw to be done and starts
// the quest of the first mission.
//
// Main thread only.

#include <string>

#include "backend/records/APIProfile.h"
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

namespace Quillmoor::Agents {
class InteractableObject;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

class IMessageHub;
class ItemDataSO;

// What the later steps' halves do alike.
namespace HubOnboardingSteps {
// Writes `state` into the profile's tutorial save at once and sends the save
// to the backend; a failed save leaves the local value changed. False without
// a profile or when the save failed.
loom::Task<bool> SaveOnboardingState(EOnboardingState state);
// The start of a quest step's set-up: the home-space entrance is shut and the
// step's dialogue database added (answers whether it was).
bool BeginQuestStep(Agents::InteractableObject* homeSpaceEntrance, const std::string& database);
// The step's quest in mission control, given to the player.
void GiveStepQuest(Missions::MissionManager* missionManager, const std::string& quest);
// Sends `message`, `parameter` (and `page` as the value when not empty) from
// the local player and blocks local input with source `Tutorial`.
void StartStepDialogue(const std::string& message, const std::string& parameter,
                       const std::string& page = {});
IMessageHub* Hub();
}  // namespace HubOnboardingSteps

class SocialHubOnboarding002 final : public loom::Component, public ISocialHubOnboardingStep {
public:
    LOOM_COMPONENT(SocialHubOnboarding002)

    static constexpr const char* MessageName = "Onboarding002";

    // Editor references.
    loom::Handle<Missions::MissionManager> _missionManager;
    std::string _gachaFirstDrawQuest;
    std::string _onboarding002DialogueDatabase;
    loom::Handle<Agents::InteractableObject> _homeSpaceEntrance;
    const ItemDataSO* _sableFishyBlessedTicket = nullptr;  // shown in the ticket popup

    loom::Routine SetupCoroutine() override;
    // States 7 and 8: the ticket popup joins the home space's start popups;
    // state 9 (the ticket was claimed before): the quest starts at once.
    void PostInit() override;

protected:
    void OnDestroy() override;

private:
    static loom::Task<void> ClaimTicket(loom::Handle<SocialHubOnboarding002> self);
    void StartDialogue();

    bool _databaseAdded = false;
};

}  // namespace Quillmoor
