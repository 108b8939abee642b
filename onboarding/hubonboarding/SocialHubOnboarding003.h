#pragma once
// Step 003 in the hub, scene half: once the first draw is done
// (`StartMissionSelectionTutorial`, or a hub start in `SelectMission`) the
// quest of the first mission starts; the overlay half
// (`SocialHubOnboarding003Overlay`) leads to the mission selection's start.
//
// Main thread only.

#include <string>

#include "core/hub/IMessageHub.h"
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace Quillmoor::Agents {
class InteractableObject;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

class SocialHubOnboarding003 final : public loom::Component, public ISocialHubOnboardingStep {
public:
    LOOM_COMPONENT(SocialHubOnboarding003)

    static constexpr const char* MessageName = "Onboarding003";

    // Editor references.
    loom::Handle<Missions::MissionManager> _missionManager;
    std::string _enterMissionQuest;
    std::string _onboarding003DialogueDatabase;
    loom::Handle<Agents::InteractableObject> _homeSpaceEntrance;

    // Subscribes the end of the first draw before the home space opens, so
    // this half hears it before the overlay half does.
    loom::Routine SetupCoroutine() override;
    void PostInit() override;

protected:
    void OnDestroy() override;

private:
    void StartDialogue();

    TokenList _tokens;
    bool _databaseAdded = false;
};

}  // namespace Quillmoor
