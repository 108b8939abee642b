#pragma once
// What the screens tell the social-hub onboarding when they open and close.
// The home space, the equip-weapon panel, the map selection, the mission
// selection and the gacha station each read `Instance()` once their own
// set-up is done (and again during their removal) and call their hook only
// when it is not empty; the onboarding installs the coordinator behind it, so
// a screen needs nothing of the layers that teach the player.
//
// The same class is the base of every step's overlay half: each hook is
// empty here and a step overrides the ones it needs. The views are the
// screens' root components (their generated binding classes derive from
// `loom::ui::UIComponent`); the hooks find their widgets by name.
//
// Main thread only.

#include <functional>

namespace loom::ui {
class UIComponent;
}

namespace Quillmoor {

class ViewLogic;

class OnboardingScreenHooks {
public:
    virtual ~OnboardingScreenHooks() = default;

    virtual void EnterHomeSpaceView(ViewLogic* /*homeSpaceViewLogic*/,
                                    loom::ui::UIComponent& /*homeSpaceView*/) {}
    virtual void EnterEquipWeaponView(loom::ui::UIComponent& /*equipWeaponPanelView*/) {}
    virtual void EnterMapSelectionView(loom::ui::UIComponent& /*mapSelectionView*/) {}
    virtual void EnterMissionSelectionView(loom::ui::UIComponent& /*missionSelectionView*/) {}
    virtual void EnterGachaStationView(ViewLogic* /*gachaStationViewLogic*/,
                                       loom::ui::UIComponent& /*gachaStationView*/) {}
    virtual void ExitEquipWeaponView() {}
    virtual void ExitHomeSpaceView() {}
    virtual void ExitMapSelectionView() {}
    virtual void ExitMissionSelectionView() {}
    virtual void ExitGachaStationView() {}

    // The onboarding's coordinator, or none (nothing installed, or the
    // player's onboarding is over and none was ever made).
    static OnboardingScreenHooks* Instance() { return provider ? provider() : nullptr; }
    // Set once at boot by the onboarding; tests set and clear it.
    static inline std::function<OnboardingScreenHooks*()> provider;
};

}  // namespace Quillmoor
