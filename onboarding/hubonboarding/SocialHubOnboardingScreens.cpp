/*
 * Decides which onboarding overlays take part in a home-space visit and passes screen events on to
 * them. The stored state gives a list of step ids, each id is looked up in a table of factories,
 * and the overlays made are held in `_currentOverlays` until the home space is left. The other
 * screens' hooks walk that same list, so they reach nobody before the home space has been entered.
 * `Install` fills the table and has to run before the first entry, or the lookups find nothing.
 */
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"

#include <map>

#include "backend/player/UserRuntimeData.h"
#include "onboarding/hubonboarding/FirstDrawAndMissionOverlays.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIWidgets.h"
#include "ui/onboarding/SocialHubOnboardingOverlays.h"

namespace Quillmoor {

namespace {

// A function-local static is built at its first use, so the order in which other files' statics
// are set up does not matter. `Factories` relies on the same.
loom::DeviceValue<std::unique_ptr<SocialHubOnboardingScreens>>& Coordinator() {
    static loom::DeviceValue<std::unique_ptr<SocialHubOnboardingScreens>> coordinator;
    return coordinator;
}

std::map<std::string, SocialHubOnboardingScreens::OverlayFactory>& Factories() {
    static loom::DeviceValue<std::map<std::string, SocialHubOnboardingScreens::OverlayFactory>> factories;
    return factories.Get();
}

// A path that finds no child is skipped, so a layout lacking one of the features is accepted.
void Hide(loom::ui::UIComponent& root, std::string_view path) {
    if (loom::ui::UIObject* o = root.GetChildByPath(path)) o->SetVisible(false);
}

}  // namespace

// The checks run from the outside in, each guarding the next dereference. A missing record reads
// the same as a real `BasicTutorial`, so callers cannot tell the two apart.
EOnboardingState SocialHubOnboardingScreens::StoredState() {
    UserRuntimeData* data = UserRuntimeData::Instance.get();
    if (!data || !data->playerProfile.Profile() || !data->playerProfile.Profile()->skipTutorial)
        return EOnboardingState::BasicTutorial;
    return data->playerProfile.Profile()->skipTutorial->OnboardingState;
}

SocialHubOnboardingScreens* SocialHubOnboardingScreens::Instance() {
    auto& coordinator = Coordinator().Get();
    // Answered before the state is read, so a player who reaches `Completed` during a visit still
    // gets the exit hooks delivered to the overlays already running.
    if (coordinator) return coordinator.get();
    UserRuntimeData* data = UserRuntimeData::Instance.get();
    const bool hasSave = data && data->playerProfile.Profile() && data->playerProfile.Profile()->skipTutorial;
    if (hasSave && StoredState() == EOnboardingState::Completed) return nullptr;
    coordinator = std::make_unique<SocialHubOnboardingScreens>();
    return coordinator.get();
}

void SocialHubOnboardingScreens::Install() {
    // The provider asks `Instance` at each call, so the profile is read when a screen needs the
    // hooks and not at boot. Its answer can be null.
    OnboardingScreenHooks::provider = [] { return static_cast<OnboardingScreenHooks*>(Instance()); };
    // Factories are registered, not overlays, which gives each visit fresh objects. The ids have
    // to equal the strings `StepsForState` returns.
    RegisterOverlay(SocialHubOnboarding000Overlay::ONBOARDING_ID,
                    [] { return std::make_unique<SocialHubOnboarding000Overlay>(); });
    RegisterOverlay(SocialHubOnboarding001Overlay::ONBOARDING_ID,
                    [] { return std::make_unique<SocialHubOnboarding001Overlay>(); });
    RegisterOverlay(SocialHubOnboarding002Overlay::ONBOARDING_ID,
                    [] { return std::make_unique<SocialHubOnboarding002Overlay>(); });
    RegisterOverlay(SocialHubOnboarding003Overlay::ONBOARDING_ID,
                    [] { return std::make_unique<SocialHubOnboarding003Overlay>(); });
}

// Overlays still alive are destroyed without their exit hooks; the registered factories stay.
void SocialHubOnboardingScreens::DestroyInstance() {
    Coordinator().Get().reset();
}

// A second registration under the same id replaces the first.
void SocialHubOnboardingScreens::RegisterOverlay(const std::string& stepId, OverlayFactory factory) {
    Factories()[stepId] = std::move(factory);
}

// Overlays are chosen only on entry to the home space, so the states from naming to drawing get
// "003" along with "002"; it is then present if the state moves on to `SelectMission` mid-visit.
// Keep the cases in step with `SocialHubTutorialManager::SetupStepsForState`.
std::vector<std::string> SocialHubOnboardingScreens::StepsForState(EOnboardingState state) {
    switch (state) {
        case EOnboardingState::FindWarror:
            return {"000"};
        case EOnboardingState::UpgradeGear:
            return {"001"};
        case EOnboardingState::SetDisplayName:
        case EOnboardingState::GetDrawGachaTicket:
        case EOnboardingState::DrawGacha:
            return {"002", "003"};
        case EOnboardingState::SelectMission:
            return {"003"};
        default:
            return {};
    }
}

void SocialHubOnboardingScreens::EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic,
                                                    loom::ui::UIComponent& homeSpaceView) {
    // Read once, so the overlays and the hidden features follow the same state.
    const EOnboardingState state = StoredState();
    for (const std::string& step : StepsForState(state)) {
        auto it = Factories().find(step);
        if (it == Factories().end() || !it->second) {
            loom::Log::Warning("SocialHubOnboardingScreens.EnterHomeSpaceView: no overlay for step " + step);
            continue;
        }
        // Appends to the list, so each entry is to be paired with `ExitHomeSpaceView`, which
        // empties it.
        _currentOverlays.push_back(it->second());
    }
    // Compares by the enum's numeric order, so a state's position among the others decides what it
    // hides. `ShotgunCampaign` itself still hides.
    if (state <= LastStateWithHiddenFeatures) {
        for (const char* path : {"TopBar.LeaderBoard", "TopBar.Gacha", "TopBar.RewardButton",
                                 "TopBar.FriendListButton", "TopBar.Guild", "ChatBox"})
            Hide(homeSpaceView, path);
        // These buttons are taken out of their list, not just made invisible. The cast gives null
        // for a missing or differently typed child, and the step is then skipped.
        if (auto* list = dynamic_cast<loom::ui::UIList*>(
                homeSpaceView.GetChildByPath("HomeMenuPanel.HomeMenuButtonList")))
            for (const char* name : {"ShopButton", "GachaButton"})
                if (loom::ui::UIObject* button = list->GetChild(name)) list->RemoveChildToPool(button);
    }
    // Comes last, so the overlays all exist and find the features already hidden.
    ForEach([&](OnboardingScreenHooks& o) { o.EnterHomeSpaceView(homeSpaceViewLogic, homeSpaceView); });
}

// `ForEach` iterates the live list, so a hook must not enter or leave the home space from inside
// its call.
void SocialHubOnboardingScreens::EnterEquipWeaponView(loom::ui::UIComponent& view) {
    ForEach([&](OnboardingScreenHooks& o) { o.EnterEquipWeaponView(view); });
}

void SocialHubOnboardingScreens::EnterMapSelectionView(loom::ui::UIComponent& view) {
    // The state is read afresh here: a player who passed the limit during this visit sees the room
    // buttons at once, without re-entering the home space.
    if (StoredState() <= LastStateWithHiddenFeatures) {
        Hide(view, "QuickMapSelectionView.CreateRoomButton");
        Hide(view, "QuickMapSelectionView.JoinRoomButton");
    }
    ForEach([&](OnboardingScreenHooks& o) { o.EnterMapSelectionView(view); });
}

void SocialHubOnboardingScreens::EnterMissionSelectionView(loom::ui::UIComponent& view) {
    ForEach([&](OnboardingScreenHooks& o) { o.EnterMissionSelectionView(view); });
}

void SocialHubOnboardingScreens::EnterGachaStationView(ViewLogic* logic, loom::ui::UIComponent& view) {
    ForEach([&](OnboardingScreenHooks& o) { o.EnterGachaStationView(logic, view); });
}

void SocialHubOnboardingScreens::ExitEquipWeaponView() {
    ForEach([](OnboardingScreenHooks& o) { o.ExitEquipWeaponView(); });
}

void SocialHubOnboardingScreens::ExitHomeSpaceView() {
    ForEach([](OnboardingScreenHooks& o) { o.ExitHomeSpaceView(); });
    // Destroys the overlays, which this list owns, so it must wait until the loop over them has
    // ended. Pointers taken from `currentOverlays()` die here.
    _currentOverlays.clear();
}

void SocialHubOnboardingScreens::ExitMapSelectionView() {
    ForEach([](OnboardingScreenHooks& o) { o.ExitMapSelectionView(); });
}

void SocialHubOnboardingScreens::ExitMissionSelectionView() {
    ForEach([](OnboardingScreenHooks& o) { o.ExitMissionSelectionView(); });
}

void SocialHubOnboardingScreens::ExitGachaStationView() {
    ForEach([](OnboardingScreenHooks& o) { o.ExitGachaStationView(); });
}

}  // namespace Quillmoor
