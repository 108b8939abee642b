#pragma once
// The home-space screen's top bar over its package widgets: the player's
// name, the premium, soft-currency and energy balances, and the buttons
// that open the other screens. Each button first tells the analytics routing
// (its hub event), then opens a screen, switches a toggle or asks the
// equip-weapon station. The balances follow the profile's currency and
// energy events for as long as the screen is open (the screen's tokens).
//
// Main thread only.

#include <functional>
#include <memory>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"

namespace Quillmoor {

class ActionQueue;
namespace HomeSpace {
class UI_TopBar;
class UI_TopBarBalance;
}  // namespace HomeSpace

// The menus' weapon button: tells the analytics routing, clicks, and asks
// the equip-weapon station to open its panel.
void OpenEquipWeaponPanelFromMenu(IMessageHub* hub);

class UI_TopBar {
public:
    UI_TopBar(HomeSpace::UI_TopBar* view, IMessageHub* hub) : view_(view), hub_(hub) {}

    void Init(TokenList& tokenList, ActionQueue& homeSpaceViewStartActionQueue,
              std::function<void()> onHomeMenuButtonClicked);
    void UpdateGammaAndPhotonBalance();
    void UpdateEnergyBalance();
    void ShowMissionSelectionPanel();
    void SelectCatButtonOnClick();
    void GammaBalanceBuyButtonOnClick();
    void EnergyBalanceBuyButtonOnClick();

    HomeSpace::UI_TopBar* view() const { return view_; }

private:
    template <class E>
    void Publish(E e) {
        if (hub_) hub_->Publish(std::move(e));
    }
    HomeSpace::UI_TopBar* view_;
    IMessageHub* hub_;
    HomeSpace::UI_TopBarBalance* _gammaBalance = nullptr;
    HomeSpace::UI_TopBarBalance* _energyBalance = nullptr;
    HomeSpace::UI_TopBarBalance* _photonBalance = nullptr;
};

}  // namespace Quillmoor
