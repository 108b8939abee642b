#include "onboarding/startup/LoginUtilities.h"

#include "backend/client/API.h"
#include "backend/player/SignInInventory.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/ViewHelper.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/Log.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor {

using InventoryType = APIInventorySchemaV2::InventoryType;

LoginUtilities::Route LoginUtilities::RouteFor(int32_t onboardingState) {
    switch (static_cast<uint32_t>(onboardingState)) {
        case 1:
        case 6:
            return Route::TutorialRewardClaim;
        // The hub's lessons: the hub's step table starts the stored one.
        case 2:
        case 4:
        case 5:
            return Route::HubLesson;
        case 0:
            return Route::FirstMapTutorial;
        default:
            return Route::SocialHub;
    }
}

void LoginUtilities::GoToTutorialOrSocialHub() {
    constexpr const char* kContext = "LoginUtilities.GoToTutorialOrSocialHub";
    auto* data = UserRuntimeData::Instance.get();
    if (!data) {
        loom::Log::Warning(std::string(kContext) + ": UserRuntimeData.Instance is null");
        return;
    }
    auto& profile = data->playerProfile.Profile();
    if (!profile) {
        loom::Log::Warning(std::string(kContext) +
                           ": UserRuntimeData.Instance.playerProfile.profile is null");
        return;
    }
    if (!profile->skipTutorial) {
        loom::Log::Warning(std::string(kContext) +
                           ": UserRuntimeData.Instance.playerProfile.profile.TutorialSave is null");
        return;
    }
    int32_t state = static_cast<int32_t>(profile->skipTutorial->OnboardingState);
    switch (RouteFor(state)) {
        case Route::TutorialRewardClaim:
            ViewHelper::ChangeView(EViewLogicID::TutorialRewardClaim);
            break;
        case Route::FirstMapTutorial:
            Onboarding::StartFirstMapTutorial();
            break;
        case Route::HubLesson:
            // Still the local onboarding: the backend stays off until its end.
            GoToSocialHub();
            break;
        case Route::SocialHub:
            APIs::API::DisableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
            GoToSocialHub();
            break;
    }
}

void LoginUtilities::GoToSocialHub() {
    ViewHelper::ChangeView(EViewLogicID::Loading, {{"SceneName", std::string("SocialHub")},
                                                   {"LoadingScene", std::string("SocialHub")}});
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(ConnectSocialHubEvent{});
}

void LoginUtilities::SetupGuestLoginTutorialAPI() {
    APIs::API::EnableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    APIs::API::AccessToken = std::string(APIs::API::PlaceholderGrant);
    loom::securestore::SecureStore::Default().Set("AccessToken", APIs::API::PlaceholderGrant);
    Onboarding::Create(true);
}

loom::Task<void> LoginUtilities::NonGuestLoginCheckOnboarding(APIProfile profile) {
    int32_t state = profile.skipTutorial ? static_cast<int32_t>(profile.skipTutorial->OnboardingState) : 0;
    if (state >= static_cast<int32_t>(EOnboardingState::SetDisplayName)) co_return;
    APIs::API::EnableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    Onboarding::Create(false);
    auto fetch = FetchProfileAndInventory();
    co_await fetch;
}

loom::Task<void> LoginUtilities::FetchProfileAndInventory() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto profile = data->playerProfile.FetchGameProfile();
    auto fetched = co_await profile;
    if (!fetched) co_return;
    auto inventory = FetchSignInInventoryAsync(*data);
    co_await inventory;
}

std::optional<std::string> LoginUtilities::StoredAccessToken() {
    auto token = loom::securestore::SecureStore::Default().Get("AccessToken");
    if (!token || token->empty()) return std::nullopt;
    return token;
}

bool LoginUtilities::IsPlaceholderToken(const std::optional<std::string>& token) {
    return token && *token == APIs::API::PlaceholderGrant;
}

}  // namespace Quillmoor
