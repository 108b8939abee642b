#pragma once
// Hub events of the purchase flow and of the gacha station's panels; analytics
// reports them. Fieldless ones may be published without an event object.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

// The processing of a completed store purchase has ended with the purchase
// credited (or found credited before) and confirmed to the store.
struct IAPPurchaseSuccess {
    QM_EVENT(IAPPurchaseSuccess);
};
// A consumable store purchase was credited and the player's data refreshed:
// per payout subtype, the first payout's data and quantity.
struct PurchaseSuccessful {
    QM_EVENT(PurchaseSuccessful);
    std::map<std::string, std::pair<std::string, double>> PurchaseItems;
    int32_t NewBalance = 0;
};
// The processing of a completed store purchase failed.
struct CloseShopLoadingViewEvent {
    QM_EVENT(CloseShopLoadingViewEvent);
};
// Shows the shop's loading overlay (the purchase flow does not publish it).
struct ProcessingPurchaseEvent {
    QM_EVENT(ProcessingPurchaseEvent);
};
// A purchase failed. From the store, Reason is the name of its failure
// reason ("PurchasingUnavailable" ... "Unknown"); when the processing of a
// completed purchase failed (no product, no credit, no confirmation), it is
// what went wrong. ProductID names the store product, when there is one.
struct IAPPurchaseFailed {
    QM_EVENT(IAPPurchaseFailed);
    std::string Reason;
    std::string ProductID{};
};

// Gacha draw panel.
struct InfoButtonClickedEvent {
    QM_EVENT(InfoButtonClickedEvent);
};
struct FirstDrawClickedEvent {
    QM_EVENT(FirstDrawClickedEvent);
};
struct SingleDrawClickedEvent {
    QM_EVENT(SingleDrawClickedEvent);
};
struct Draw10ClickedEvent {
    QM_EVENT(Draw10ClickedEvent);
};
// Gacha result panel.
struct RedrawFirstDrawClickedEvent {
    QM_EVENT(RedrawFirstDrawClickedEvent);
};
struct ConfirmFirstDrawClickedEvent {
    QM_EVENT(ConfirmFirstDrawClickedEvent);
};
struct ContinueSingleDrawClickedEvent {
    QM_EVENT(ContinueSingleDrawClickedEvent);
};
struct ContinueDraw10ClickedEvent {
    QM_EVENT(ContinueDraw10ClickedEvent);
};
// The station's single or ten draw returned its result from the backend.
struct ConfirmSingleDrawClickedEvent {
    QM_EVENT(ConfirmSingleDrawClickedEvent);
};
struct ConfirmDraw10ClickedEvent {
    QM_EVENT(ConfirmDraw10ClickedEvent);
};
// The first drag of the fish on the first draw's feeding panel (once per panel).
struct FirstDrawDragFishEvent {
    QM_EVENT(FirstDrawDragFishEvent);
};

// Rewarded adverts: the home space asks for adverts of these kinds to be
// loaded; the advert manager tells the screens that asked for one to hide
// their loading indicators (an advert started showing, or the request gave up).
struct LoadAdRequestEvent {
    QM_EVENT(LoadAdRequestEvent);
    std::vector<AdRewardType> RewardTypes;
};
struct CloseAdLoadingViewEvent {
    QM_EVENT(CloseAdLoadingViewEvent);
};

}  // namespace Quillmoor
