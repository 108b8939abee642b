/*
 * Fills the table of hooks through which the map and mission selection screens reach onboarding,
 * game creation and the drop table. The defaults look up the onboarding coordinator at each call,
 * so one installed later is still found. Screens read the one shared table through `Current`, and
 * tests replace single entries and then call `Reset`.
 */
#include "ui/missions/SelectionServices.h"

#include "backend/facade/APIMap.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "net/GameHandler.h"

namespace Quillmoor {

namespace {

SelectionScreenServices Defaults() {
    SelectionScreenServices s;
    // The social-hub onboarding's coordinator, when one is installed.
    s.onboardingExists = [] { return OnboardingScreenHooks::Instance() != nullptr; };
    s.enterMapSelectionView = [](loom::ui::UIComponent* view) {
        if (auto* hooks = OnboardingScreenHooks::Instance(); hooks && view)
            hooks->EnterMapSelectionView(*view);
    };
    s.exitMapSelectionView = [] {
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->ExitMapSelectionView();
    };
    s.enterMissionSelectionView = [](loom::ui::UIComponent* view) {
        if (auto* hooks = OnboardingScreenHooks::Instance(); hooks && view)
            hooks->EnterMissionSelectionView(*view);
    };
    s.exitMissionSelectionView = [] {
        if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->ExitMissionSelectionView();
    };
    s.createGame = [](const Networking::Models::CreateGameParameters& parameters) {
        (void)Networking::GameHandler::TryCreateGameAsync(parameters);
    };
    s.mapDrops = [](const std::string& gameMode, std::map<std::string, std::vector<std::string>>& drops) {
        return APIs::APIMap::TryGetMapDropByGameMode(gameMode, drops);
    };
    // `makeTeamRoomFriendList` stays empty here; the team room tests for that before calling it.
    return s;
}

}  // namespace

SelectionScreenServices& SelectionScreenServices::Current() {
    static SelectionScreenServices current = Defaults();
    return current;
}

void SelectionScreenServices::Reset() {
    // Assigns into the same object, so references taken from `Current` stay valid and see the
    // defaults.
    Current() = Defaults();
}

}  // namespace Quillmoor
