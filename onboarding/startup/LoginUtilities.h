#pragma once
// What every login road shares: the routing after a login by onboarding
// state, the road to the social hub, and the two ways into the local
// onboarding mode (a guest's, and a signed-in player's whose state is below
// `SetDisplayName`).
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/records/APIProfile.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class LoginUtilities {
public:
    // `HubLesson`: an onboarding state whose lesson the social hub gives.
    enum class Route { TutorialRewardClaim, FirstMapTutorial, HubLesson, SocialHub };

    // The destination of an onboarding state, the state read as unsigned.
    static Route RouteFor(int32_t onboardingState);

    // Routes the signed-in player by the runtime profile's onboarding state;
    // a warning and nothing else when the profile or its save is missing.
    static void GoToTutorialOrSocialHub();
    // Opens the loading screen towards the hub and asks for its session.
    static void GoToSocialHub();

    // The backend off for the local mode, the placeholder token in use and
    // stored, and the guest's local mode begun.
    static void SetupGuestLoginTutorialAPI();
    // Below `SetDisplayName`: the local mode as a non-guest, then the local
    // profile and inventory fetched in place of the server's.
    static loom::Task<void> NonGuestLoginCheckOnboarding(APIProfile profile);
    // The profile fetch, then (when it gave a profile) every inventory part.
    static loom::Task<void> FetchProfileAndInventory();

    // The stored access token (the secure store's "AccessToken"); none when
    // absent or empty.
    static std::optional<std::string> StoredAccessToken();
    static bool IsPlaceholderToken(const std::optional<std::string>& token);
};

}  // namespace Quillmoor
