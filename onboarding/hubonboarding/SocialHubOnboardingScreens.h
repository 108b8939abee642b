#pragma once
// The coordinator the screens call (`OnboardingScreenHooks::Instance()`): at
// every entry to the home space it makes the overlay halves of the stored
// onboarding state, hides the features a player below the shotgun campaign
// does not have yet, and forwards each screen's hooks to the halves in their
// order; leaving the home space forwards and then drops them.
//
// Steps register their overlay half by step id ("000" … "003"); a step of the
// state's list that has none registered is skipped with a warning, so later
// steps plug in without touching this class.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIProfile.h"
#include "core/ui/OnboardingScreenHooks.h"

namespace Quillmoor {

class SocialHubOnboardingScreens final : public OnboardingScreenHooks {
public:
    // The highest state whose home space hides the top-bar features, the chat
    // box, the shop and gacha menu buttons and the map selection's rooms.
    static constexpr EOnboardingState LastStateWithHiddenFeatures = EOnboardingState::ShotgunCampaign;

    using OverlayFactory = std::function<std::unique_ptr<OnboardingScreenHooks>()>;

    // None while the stored state is `Completed` and none was made; once made,
    // the same coordinator whatever the state.
    static SocialHubOnboardingScreens* Instance();
    // Makes `Instance` the screens' hooks and registers the halves of steps
    // 000 to 003; at boot.
    static void Install();
    // Forgets the coordinator (tests).
    static void DestroyInstance();
    static void RegisterOverlay(const std::string& stepId, OverlayFactory factory);
    // The steps whose halves a home-space visit gets at `state`, in order.
    static std::vector<std::string> StepsForState(EOnboardingState state);
    // The stored state of the runtime profile; `BasicTutorial` without a tutorial record.
    static EOnboardingState StoredState();

    void EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic, loom::ui::UIComponent& homeSpaceView) override;
    void EnterEquipWeaponView(loom::ui::UIComponent& equipWeaponPanelView) override;
    void EnterMapSelectionView(loom::ui::UIComponent& mapSelectionView) override;
    void EnterMissionSelectionView(loom::ui::UIComponent& missionSelectionView) override;
    void EnterGachaStationView(ViewLogic* gachaStationViewLogic,
                               loom::ui::UIComponent& gachaStationView) override;
    void ExitEquipWeaponView() override;
    void ExitHomeSpaceView() override;
    void ExitMapSelectionView() override;
    void ExitMissionSelectionView() override;
    void ExitGachaStationView() override;

    // The halves of the current home-space visit, in order.
    const std::vector<std::unique_ptr<OnboardingScreenHooks>>& currentOverlays() const {
        return _currentOverlays;
    }

private:
    template <class F>
    void ForEach(F&& f) {
        for (auto& overlay : _currentOverlays) f(*overlay);
    }
    std::vector<std::unique_ptr<OnboardingScreenHooks>> _currentOverlays;
};

}  // namespace Quillmoor
