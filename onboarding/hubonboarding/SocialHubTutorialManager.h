#pragma once
// The social hub's onboarding at hub start: by the stored onboarding state it
// runs the set-up of the steps' scene halves (000 at `FindWarror`, 001 at
// `UpgradeGear`, 002 then 003 at 7 to 9, 003 at `SelectMission`), shows the
// way to the control panel while the hammer campaign waits to be started,
// and spawns the cat model of the first-time display-name panel.
//
// Main thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "backend/records/APIProfile.h"
#include "core/hub/IMessageHub.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "social/hub/SocialHubTutorial.h"

namespace loom::render {
class ParticleSystem;
}
namespace Quillmoor::Home {
class IsoCatDisplay;
}
namespace Quillmoor::Agents {
class AgentPathIndicator;
}

namespace Quillmoor {

class ISocialHubOnboardingStep;
struct AddedViewEvent;
struct SpawnSetPlayerNameMirelEvent;

class SocialHubTutorialManager final : public loom::Component, public ISocialHubTutorial {
public:
    LOOM_COMPONENT(SocialHubTutorialManager)

    using OnCatDisplaySet = std::function<void(loom::GameObject*, Home::IsoCatDisplay*)>;

    // Editor references.
    std::string _arrowHintVFX;  // template of the arrow over the control panel
    loom::Handle<loom::render::ParticleSystem> _hintVFX;
    loom::Handle<loom::Transform> _controlPanelArrowHintPosition;
    loom::Handle<loom::Transform> _controlPanel;
    std::string _screenCatTemplate;  // the networked cat model drawn on screens only
    // Steps 000 to 003; an empty one is skipped.
    std::array<ISocialHubOnboardingStep*, 4> _onboardingSteps{};

    // The steps whose set-up runs at hub start for `state`, in order (the
    // hammer-campaign hints are not a step).
    static std::vector<int> SetupStepsForState(EOnboardingState state);
    // The steps whose post-initialisation runs after the home space opened.
    static std::vector<int> PostInitStepsForState(EOnboardingState state);

    loom::Routine InitCoroutine() override;
    void PostInit() override;
    void SpawnSetPlayerNameMirel(OnCatDisplaySet onCatDisplaySet);

    // While the hammer-campaign hints show.
    loom::GameObject* arrowHint() const { return _arrowHintVFXObj.Get(); }

protected:
    void OnDestroy() override;

private:
    void SetupHammerCampaignOnboarding();
    void OnAddedViewEvent(const AddedViewEvent& e);
    IMessageHub* Hub() const;

    loom::Handle<Agents::AgentPathIndicator> _agentPathIndicator;
    TokenList _tokens;
    loom::Handle<loom::GameObject> _arrowHintVFXObj;
};

}  // namespace Quillmoor
