/*
 * Hands UIService the factories that build the onboarding screens, each making a new shared object
 * from the inputs of the request. The login logic and the tutorial screens register through their
 * own functions, the rest here.
 */
#include "ui/onboarding/OnboardingScreens.h"

#include <memory>

#include "core/ui/UIService.h"
#include "onboarding/startup/LoginLogic.h"
#include "ui/onboarding/InitViewLogic.h"
#include "ui/onboarding/LoginViewLogic.h"
#include "ui/onboarding/TutorialHintScreens.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"

namespace Quillmoor {

void RegisterOnboardingScreens() {
    RegisterLoginLogic();
    RegisterTutorialScreens();
    UIService::SetViewLogicFactory(
        EViewLogicID::Init, [](const ScreenInputs& in) { return std::make_shared<InitViewLogic>(in); });
    UIService::SetViewLogicFactory(
        EViewLogicID::Login, [](const ScreenInputs& in) { return std::make_shared<LoginViewLogic>(in); });
    // View logics are keyed by EViewLogicID, but this logic by its name. The inventory manager
    // stays unnamed because the reward claim needs only data and hub.
    UIService::SetLogicFactory("TutorialRewardClaimLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<TutorialRewardClaimLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::TutorialRewardClaim, [](const ScreenInputs& in) {
        return std::make_shared<TutorialRewardClaimViewLogic>(in);
    });
}

}  // namespace Quillmoor
