// The routes of spending and rewards: the shop's and the home screen's pack
// buttons, the purchase flow's outcome, the gacha station's panels, and the
// revive, energy-refill and rewarded-advert reports.

#include "analytics/routing/Router.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"

namespace Quillmoor::Analytics {

namespace {
using Key = AnalyticsParameter::EventKey;
}  // namespace

// With no hub this returns before anything is subscribed, and nothing here tries again later.
// Nothing checks for an earlier call either, so a second call adds a second set of tokens to
// `_tokenList`.
void AnalyticsManager::SubscribeIAPEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    // The router may die at the end of this method: the handlers that `Key` and `Log` build
    // capture the manager's pointer and their own key or builder, not the router. The manager
    // itself has to outlive the subscriptions.
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<IAPNewPlayerDiscount1ClickedEvent>(Key::IAPNewPlayerPack1EventKey);
    r.Key<IAPNewPlayerDiscount2ClickedEvent>(Key::IAPNewPlayerPack2EventKey);
    r.Key<IAPSableGammaPack1ClickedEvent>(Key::IAPSableGammaPack1EventKey);
    r.Key<IAPSableGammaPack2ClickedEvent>(Key::IAPSableGammaPack2EventKey);
    r.Key<IAPSableGammaPack3ClickedEvent>(Key::IAPSableGammaPack3EventKey);
    r.Key<IAPSableGammaPack4ClickedEvent>(Key::IAPSableGammaPack4EventKey);
    r.Key<IAPSableGammaPack5ClickedEvent>(Key::IAPSableGammaPack5EventKey);
    r.Key<IAPSableGammaPack6ClickedEvent>(Key::IAPSableGammaPack6EventKey);
    r.Key<IAPSableGammaPack7ClickedEvent>(Key::IAPSableGammaPack7EventKey);
    r.Key<IAPSableGammaPack8ClickedEvent>(Key::IAPSableGammaPack8EventKey);
    // The key depends on the pack in the event, so it is built on delivery; `Key` would fix one
    // string at subscription time.
    r.Log<IAPPackClickedEvent>(
        [](IAPPackClickedEvent& e) { return SimpleLogEvent(Key::IAPPackButtonEventKey(e.IAPPackName)); });
    // The pack name and the after-win flag both go into the key itself, not into parameters.
    r.Log<IAPPackPurchaseButtonClickedEvent>([](IAPPackPurchaseButtonClickedEvent& e) {
        return SimpleLogEvent(Key::IAPPackPurchaseButtonEventKey(e.IAPPackName, e.IsAfterWin));
    });
    r.Key<IAPPurchaseSuccess>(Key::IAPPurchaseSuccess);
    // A failure has its own event type so that the reason travels with it, while a success needs
    // just its fixed key.
    r.Log<IAPPurchaseFailed>([](IAPPurchaseFailed& e) { return IAPPurchaseFailedLogEvent(e.Reason); });
}

// These routes use fixed keys and handlers that take no event, so a panel can publish without
// filling in any data. The null-hub exit and the token handling match the purchase routes.
void AnalyticsManager::SubscribeGachaEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<InfoButtonClickedEvent>(Key::InfoButtonEventKey);
    r.Key<FirstDrawClickedEvent>(Key::FirstDrawEventKey);
    r.Key<RedrawFirstDrawClickedEvent>(Key::RedrawFirstDrawEventKey);
    r.Key<ConfirmFirstDrawClickedEvent>(Key::ConfirmFirstDrawEventKey);
    r.Key<SingleDrawClickedEvent>(Key::SingleDrawEventKey);
    r.Key<ConfirmSingleDrawClickedEvent>(Key::ConfirmSingleDrawEventKey);
    r.Key<Draw10ClickedEvent>(Key::Draw10EventKey);
    r.Key<ConfirmDraw10ClickedEvent>(Key::ConfirmDraw10EventKey);
    r.Key<ContinueSingleDrawClickedEvent>(Key::ContinueSingleDrawEventKey);
    r.Key<ContinueDraw10ClickedEvent>(Key::ContinueDraw10EventKey);
    r.Key<FirstDrawDragFishEvent>(Key::FirstDrawDragFishEventKey);
}

// The three buttons have fixed keys; the five advert stages below take theirs from the event.
void AnalyticsManager::SubscribeWatchAdEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<ReviveWatchAdNoButtonEvent>(Key::ReviveWatchAdNoButtonEventKey);
    r.Key<ReviveWatchAdYesButtonEvent>(Key::ReviveWatchAdYesButtonEventKey);
    r.Key<RefillEnergyWatchAdButtonEvent>(Key::RefillEnergyWatchAdButtonEventKey);
    // The publisher picks the key, so one event type can serve several advert placements. A new
    // placement needs no change here, but an event published with a wrong key is logged under that
    // key.
    r.Log<StartLoadAdEvent>([](StartLoadAdEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<LoadedAdEvent>([](LoadedAdEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<LoadAdFailedEvent>([](LoadAdFailedEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<ShowingAdEvent>([](ShowingAdEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Log<AdRewardedEvent>([](AdRewardedEvent& e) { return SimpleLogEvent(e.EventKey); });
}

}  // namespace Quillmoor::Analytics
