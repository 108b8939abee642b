#pragma once
// Hub events of the purchase flow and of the gacha station's panels; analytics
// reports them. Fieldless ones may be published without an event object.

#include <string>

#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

// A store purchase was completed and confirmed.
struct IAPPurchaseSuccess {
    QM_EVENT(IAPPurchaseSuccess);
};
// The store reported a failed purchase; Reason is the name of its failure
// reason ("PurchasingUnavailable" ... "Unknown"). The store product is added
// by the purchase flow that publishes it.
struct IAPPurchaseFailed {
    QM_EVENT(IAPPurchaseFailed);
    std::string Reason;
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
