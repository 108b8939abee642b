#pragma once
// The home-space screen's reward popup and pack buttons. The claim-reward
// popup shows a weapon reward at once and an item reward in its turn on the
// screen's start queue; a claim reports back, hides the popup and lets the
// queue go on. A pack button of the top bar shows a time-limited pack's icon
// and time left (total hours and minutes, "-" without end) and opens the
// pack's offer; the automatic offer lets the start queue go on when the
// player leaves it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "shop/store/IAPPackManager.h"

namespace Quillmoor {

class ActionQueue;
class BaseWeaponSO;
class ItemDataSO;
struct HomeSpaceStartPopupItemRewardEvent;
namespace HomeSpace {
class UI_ClaimRewardPanel;
class UI_IAPPackButton;
}  // namespace HomeSpace

class UI_ClaimRewardPanel {
public:
    explicit UI_ClaimRewardPanel(HomeSpace::UI_ClaimRewardPanel* view) : _view(view) {}

    // At each opening of the screen; the subscriptions end with the screen's tokens.
    void Init(ActionQueue* homeSpaceViewStartActionQueue, TokenList& tokenList, IMessageHub* messageHub);
    void ShowWeaponReward(const BaseWeaponSO* baseWeaponSO, std::function<void()> claimRewardButtonOnClick);
    void ShowItemReward(const std::string& title, const ItemDataSO* itemDataSO,
                        std::function<void()> claimRewardButtonOnClick);
    void OnHomeSpaceStartPopupItemRewardEvent(const HomeSpaceStartPopupItemRewardEvent& e,
                                              ActionQueue* homeSpaceViewStartActionQueue);

    HomeSpace::UI_ClaimRewardPanel* view() const { return _view; }

private:
    // The claim button's only handler: the caller's action, then hide and
    // leave the full-screen state.
    void SetClaim(std::function<void()> claimRewardButtonOnClick);

    HomeSpace::UI_ClaimRewardPanel* _view;
    IMessageHub* _hub = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class UI_IAPPackButton final : public IAPPackButton {
public:
    UI_IAPPackButton(HomeSpace::UI_IAPPackButton* view, IMessageHub* hub) : _view(view), _hub(hub) {}

    void Init(const IAPPackSO& packSO, IAPPackSaveDetail& packSaveDetail,
              std::function<void(IAPPackSaveDetail&)> onPackPurchased) override;
    // Sets the timer text; true (the text left as it was) once the pack has ended.
    bool UpdateRemainingTime() override;
    void AutoPopup(ActionQueue& homeSpaceViewStartActionQueue) override;
    void IAPPackButtonOnClick();
    const IAPPackSaveDetail* Entry() const override { return _packSaveDetail; }
    const IAPPackSaveDetail* PackSaveDetail() const { return _packSaveDetail; }
    HomeSpace::UI_IAPPackButton* view() const { return _view; }

private:
    HomeSpace::UI_IAPPackButton* _view;
    IMessageHub* _hub;
    const IAPPackSO* _packSO = nullptr;
    IAPPackSaveDetail* _packSaveDetail = nullptr;
    std::function<void(IAPPackSaveDetail&)> _onPackPurchased;
};

// Puts the claim-reward popup and the pack strip under their home-space
// widget slots; at boot.
void InstallHomeRewardPanels();

}  // namespace Quillmoor
