/*
 * Runs the draw screen from its price buttons to the list of results. An ordinary draw is fetched
 * in `StartDrawAsync`, then revealed by callbacks: feeding the cat, a clip and a single result per
 * item, and finally the result panel, where the items are credited. The first draw takes a similar
 * path through `FirstDrawFlow`, but its item is credited only once the player confirms it.
 * `_isDrawing` and `_isResultPanelShowed` hold off overlapping draws and late callbacks.
 * `_opening` and `_reveal` are numbers that callbacks capture and compare, so that work begun for
 * a closed screen or a skipped reveal stops.
 */
#include "ui/shop/GachaStationViewLogic.h"

#include <algorithm>

#include "backend/client/APIException.h"
#include "backend/facade/APIGacha.h"
#include "backend/facade/APIManager.h"
#include "backend/facade/PopupText.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/services/VideoService.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewManager.h"
#include "generated/ui/Dialog.h"
#include "generated/ui/GachaStation.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Transition.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/loading/LoadingScreens.h"

namespace Quillmoor {

using GachaStation::UI_DrawButton;
using GachaStation::UI_GachaResultItem;
using GachaStation::UI_GachaStationView;
using GachaStation::UI_ItemDetailProbability;
using GachaStation::UI_OriginIcon;
using GachaStation::UI_SingleResultPanel;
using GachaStation::UI_TopBarBalance;
using Pool = GachaStationLogic;

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;

// The widget helpers here accept null, so a package that lacks a controller or text loses that
// part of the display and the flow goes on.
void Select(loom::ui::Controller* controller, int index) {
    if (controller) controller->SetSelectedIndex(index);
}
void Select(loom::ui::Controller* controller, std::string_view page) {
    if (controller) controller->SetSelectedPage(page);
}
// A missing controller reads as page 0, which the callers in this code treat as the ordinary, not
// the first-draw, mode.
int Index(const loom::ui::Controller* controller) {
    return controller ? controller->selectedIndex() : 0;
}

void Popup(std::string title, std::string content, std::function<void()> onOk = {}, std::string okText = {},
           bool closeButton = false) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(std::move(title), std::move(content), std::move(onOk), std::move(okText));
    if (closeButton) popup->WithCloseButton();
    GenericPopUpHelper::ShowPopup(popup);
}

// Without a view manager nothing counts as open, so the wait in `PopupAfterOpenOne` ends at once
// instead of running on.
bool GenericPopupOpen() {
    auto* manager = UIService::viewManager();
    if (!manager) return false;
    const auto& open = manager->openedViewLogicIDs();
    return std::find(open.begin(), open.end(), EViewLogicID::GenericPopUp) != open.end();
}

// A popup that follows another one: it waits until the one on screen is
// closed, as a second generic popup asked for meanwhile would be dropped.
loom::Task<void> PopupAfterOpenOne(std::string title, std::string content) {
    while (GenericPopupOpen()) co_await loom::NextFrame();
    Popup(std::move(title), std::move(content));
}

// Started without being awaited. The fetch before it may just have put up its own error popup, so
// this one has to queue behind it. The texts are passed by value and so belong to the waiting
// coroutine, not to this call.
void DrawFailedPopup() {
    auto shown = PopupAfterOpenOne("Draw Failed", "Failed to draw.");
    (void)shown;
}

void NoTablePopup() {
    Popup("No gacha table found", "Unable to fetch gacha data.");
}

// A key without a translation is shown as the key itself, so the button never ends up without a
// label because of a missing entry.
std::string LocalizedIn(const std::string& table, const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString(table, key).value_or(key);
}

void Publish(IMessageHub* hub, auto event) {
    if (hub) hub->Publish(event);
}

// The split matches the one in `UI_DrawGacha::Init`, which waits for the SR clip on
// `VideoService1` and the N clip on `VideoService2`. Changing one side alone would play a clip
// nobody waited for.
VideoService* VideoFor(ERarity rarity) {
    return (GachaStationLogic::IsRare(rarity) ? VideoService::VideoService1 : VideoService::VideoService2)
        .Get()
        .get();
}

// The result is a page name of the `m_attribute` controller, not a text for the player. Any value
// other than the first two gives the "Occult" page.
const char* AttributeName(EAttribute attribute) {
    switch (attribute) {
        case EAttribute::Strength:
            return "Strength";
        case EAttribute::Tech:
            return "Tech";
        default:
            return "Occult";
    }
}

// The one or two attribute widgets of a row: the first attribute, and the
// second only when there are exactly two.
void ShowAttributes(GachaStation::UI_Attribute* first, GachaStation::UI_Attribute* second,
                    const std::vector<EAttribute>& attributes) {
    Show(first, false);
    Show(second, false);
    if (!attributes.empty() && first) {
        Select(first->m_attribute, AttributeName(attributes[0]));
        Show(first, true);
    }
    if (attributes.size() == 2 && second) {
        Select(second->m_attribute, AttributeName(attributes[1]));
        Show(second, true);
    }
}

// An empty address is passed on as well, and callers use that to clear a loader.
void SetUrl(loom::ui::UILoader* loader, const std::string& url) {
    if (loader) loader->SetURL(url);
}

// The profile's and the inventory's parts that the answer carries.
void CreditDraw(const APIGachaResultData& result) {
    // Each part is applied only if the answer carries it, so a partial answer leaves the rest of
    // the profile and inventory alone. `StartDrawAsync` calls this when the screen has gone,
    // `ShowDrawResultPanel` otherwise, so an ordinary draw isn't credited by both. A first draw's
    // result has none of these parts and passes through without effect.
    if (auto* data = UserRuntimeData::Instance.get()) {
        if (result.character) data->playerProfile.UpdateCharacters(*result.character);
        if (result.gear) data->playerProfile.UpdateGears(*result.gear);
    }
    if (auto* inventory = Inventory::InventoryManager::Instance()) {
        if (result.resource_inventories) inventory->UpdateResourceInventories(result.resource_inventories);
        if (result.fragment) inventory->UpdateFragments(result.fragment);
        if (result.essence) inventory->UpdateEssences(result.essence);
    }
}

}  // namespace

// ---- balances and prices ----

void ShowGachaBalancesAndPrices(UI_TopBarBalance* gamma, UI_TopBarBalance* tickets, UI_DrawButton* single,
                                UI_DrawButton* ten, int32_t costPerDraw) {
    if (gamma)
        SetText(gamma->m_balance,
                loom::Format("{0}", GachaStationLogic::PremiumBalance(UserRuntimeData::SignedInProfile())));
    // An unknown ticket count is displayed as "0" but is handed to the price functions as unknown,
    // so they can tell the two cases apart.
    const auto count = GachaStationLogic::TicketCount();
    if (tickets) SetText(tickets->m_balance, count ? std::to_string(*count) : std::string("0"));
    auto show = [](UI_DrawButton* button, const GachaDrawPrice& price) {
        if (!button) return;
        Select(button->m_currency, price.currency);
        SetText(button->m_photonAmount, price.price);
    };
    show(single, GachaStationLogic::SingleDrawPrice(costPerDraw, count));
    show(ten, GachaStationLogic::TenDrawPrice(costPerDraw, count));
}

// ---- draw page ----

loom::Task<void> UI_DrawGacha::Init(GachaStationViewLogic* screen, GachaStationLogic* logic,
                                    std::shared_ptr<bool> alive) {
    // Kept before the first await, since `InitGachaData` and the button handlers use both
    // pointers.
    screen_ = screen;
    logic_ = logic;
    Show(view_->m_GachaProgressGroup, false);
    auto data = InitGachaData(alive);
    co_await data;
    std::string rareClip, normalClip;
    // The clip names stay empty when the data manager isn't there. They live in the coroutine
    // beside the lambda that captures them by reference, so they remain valid through the frames
    // of waiting.
    if (auto* manager = DataManager::Instance(); manager && manager->GetAddressablesDataManager()) {
        rareClip = manager->GetAddressablesDataManager()->DrawSRVideoClip();
        normalClip = manager->GetAddressablesDataManager()->DrawNVideoClip();
    }
    // No time-out: the reveal never waits for a clip, so the buttons wait here.
    auto prepared = [&] {
        auto rare = VideoService::VideoService1.Get();
        auto normal = VideoService::VideoService2.Get();
        return rare && normal && rare->IsVideoPrepared(std::string_view(rareClip)) &&
               normal->IsVideoPrepared(std::string_view(normalClip));
    };
    while (*alive && !prepared()) co_await loom::NextFrame();
    // The wait also ends when the screen was closed. The page object may be destroyed by then, so
    // nothing of it is touched before this test; the flag itself is shared and outlives the page.
    if (!*alive) co_return;
    screen_->UpdateLoadingUI(false);
    // Without the ordinary pool there are no prices to show, so the buttons stay unbound and the
    // popup's button closes the station.
    if (!logic_->TryGetGachaData(Pool::GACHA_NORMAL_POOL_ID)) {
        Logger::LogError(std::string("GachaData not found: ") + Pool::GACHA_NORMAL_POOL_ID);
        Popup(APIs::PopupText::Get("FetchAssetFailed"), APIs::PopupText::Get("LoadedAssetFailed"),
              [] { UIToggleMediator::ToggleOff(EUIToggle::GachaStation); });
        co_return;
    }
    // The draw handlers capture the screen and the hub rather than this page. `Set` replaces an
    // earlier listener, so one click starts one draw even if the page is initialised again.
    GachaStationViewLogic* s = screen_;
    IMessageHub* hub = s->logic() ? s->logic()->messageHub : nullptr;
    if (auto* b = view_->m_DrawButton_Single)
        b->onClick.Set([s, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, SingleDrawClickedEvent{});
            auto draw = s->StartDrawAsync(Pool::GACHA_NORMAL_POOL_ID, false);
            (void)draw;
        });
    if (auto* b = view_->m_DrawButton_Multiple)
        b->onClick.Set([s, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, Draw10ClickedEvent{});
            auto draw = s->StartDrawAsync(Pool::GACHA_NORMAL_POOL_ID, true);
            (void)draw;
        });
    if (auto* b = view_->m_DrawButton_FirstDraw)
        b->onClick.Set([s, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, FirstDrawClickedEvent{});
            auto draw = s->StartFirstDraw();
            (void)draw;
        });
    // In first-draw mode the info button keeps the first-draw pool's table
    // alone; adding the ordinary one beside it would leave the wrong table.
    if (Index(view_->m_IsFirstDraw) == 0) BindInfoButton(Pool::GACHA_NORMAL_POOL_ID, true);
    UpdateBalanceAndDrawButtonDisplay();
    // Bound last, after the balances are shown. Unlike the draw buttons, this handler captures the
    // page itself.
    if (view_->m_GammaBalance && view_->m_GammaBalance->m_BuyButton)
        view_->m_GammaBalance->m_BuyButton->onClick.Set([this] { GammaBalanceBuyButtonOnClick(); });
}

// Loads the first-draw table as well as the ordinary one while the first draw is unclaimed, and
// the ordinary one alone afterwards. A missing profile or missing details count as unclaimed.
// `Init` reads the `m_IsFirstDraw` page set here to decide which table the info button opens.
loom::Task<void> UI_DrawGacha::InitGachaData(std::shared_ptr<bool> alive) {
    const auto* profile = logic_->PlayerProfile();
    const bool claimed = profile && profile->details && profile->details->claimedFirstDraw;
    if (claimed) {
        Select(view_->m_IsFirstDraw, 0);
    } else {
        auto first = logic_->UpdateGachaDataAsync(Pool::GACHA_FIRST_DRAW_POOL_ID, false);
        co_await first;
        // The widgets below belong to the screen, so they are used only if it's still open. The
        // second load needs no such test here, as it is the last step and `Init` tests the flag
        // itself.
        if (!*alive) co_return;
        Select(view_->m_IsFirstDraw, 1);
        if (view_->m_DrawButton_FirstDraw)
            PlaceScreenParticle(IParticleManager::ParticleID::DrawButton,
                                view_->m_DrawButton_FirstDraw->m_holder, 1);
        PlaceScreenParticle(IParticleManager::ParticleID::DrawButtonStars, view_->m_StarHolder, 1);
        BindInfoButton(Pool::GACHA_FIRST_DRAW_POOL_ID, false);
    }
    auto normal = logic_->UpdateGachaDataAsync(Pool::GACHA_NORMAL_POOL_ID, false);
    co_await normal;
}

void UI_DrawGacha::BindInfoButton(const char* poolID, bool ordinary) {
    if (!view_->m_InfoButton) return;
    GachaStationViewLogic* s = screen_;
    IMessageHub* hub = s && s->logic() ? s->logic()->messageHub : nullptr;
    // The id is copied into a string that the handler owns. Only the ordinary pool's button
    // announces the click on the hub.
    std::string pool = poolID;
    view_->m_InfoButton->onClick.Set([s, hub, pool, ordinary] {
        AudioService::PostButtonClickEvent();
        if (ordinary) Publish(hub, InfoButtonClickedEvent{});
        if (s) s->UpdateGachaDataInfo(pool);
    });
}

void UI_DrawGacha::UpdateBalanceAndDrawButtonDisplay() {
    // Before the table is loaded the cost passed on is 0; `Init` therefore calls this after the
    // load, and the result panel refreshes its own copy of the same widgets after each draw.
    const auto* pool = logic_ ? logic_->TryGetGachaData(Pool::GACHA_NORMAL_POOL_ID) : nullptr;
    ShowGachaBalancesAndPrices(view_->m_GammaBalance, view_->m_FishTicketBalance, view_->m_DrawButton_Single,
                               view_->m_DrawButton_Multiple, pool ? pool->cost_per_draw : 0);
}

void UI_DrawGacha::GammaBalanceBuyButtonOnClick() {
    // The hub is read before the toggle goes off. Turning it off can remove the screen, which
    // destroys this page object in `OnBeforeRemove`, so `logic_` must not be read after that.
    IMessageHub* hub = logic_ ? logic_->messageHub : nullptr;
    AudioService::PostButtonClickEvent();
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    Publish(hub, GammaPlusButtonEvent{});
    UIToggleMediator::ToggleOn(EUIToggle::Shop);
}

// ---- result panel ----

void UI_GachaResultPanel::Init(GachaStationViewLogic* screen, UI_GachaStationView* stationView) {
    // The draw buttons here start the same coroutines as the draw page's but publish the
    // "continue" events, so listeners can tell a repeated draw from one started on the first page.
    screen_ = screen;
    stationView_ = stationView;
    IMessageHub* hub = screen->logic() ? screen->logic()->messageHub : nullptr;
    if (auto* b = view_->m_DrawButton_Single)
        b->onClick.Set([screen, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, ContinueSingleDrawClickedEvent{});
            auto draw = screen->StartDrawAsync(Pool::GACHA_NORMAL_POOL_ID, false);
            (void)draw;
        });
    if (auto* b = view_->m_DrawButton_Multiple)
        b->onClick.Set([screen, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, ContinueDraw10ClickedEvent{});
            auto draw = screen->StartDrawAsync(Pool::GACHA_NORMAL_POOL_ID, true);
            (void)draw;
        });
    if (auto* b = view_->m_RedrawButton)
        b->onClick.Set([screen, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, RedrawFirstDrawClickedEvent{});
            auto draw = screen->StartRedrawFirstDraw();
            (void)draw;
        });
    if (auto* b = view_->m_ConfirmFirstDrawButton)
        b->onClick.Set([this, hub] {
            AudioService::PostButtonClickEvent();
            Publish(hub, ConfirmFirstDrawClickedEvent{});
            ConfirmFirstDrawButtonOnClicked();
        });
}

void UI_GachaResultPanel::UpdateCurrencyAndDrawButtonDisplay() {
    const auto* pool =
        screen_ && screen_->logic() ? screen_->logic()->TryGetGachaData(Pool::GACHA_NORMAL_POOL_ID) : nullptr;
    ShowGachaBalancesAndPrices(view_->m_GammaBalance, view_->m_FishTicketBalance, view_->m_DrawButton_Single,
                               view_->m_DrawButton_Multiple, pool ? pool->cost_per_draw : 0);
}

// Puts the panel back to showing results alone. The continue listeners go too: the one set after
// the last draw would otherwise send a click back to the draw page while a new result is being
// shown.
void UI_GachaResultPanel::ResetDrawMoreUI() {
    if (view_->m_ContinueButton) view_->m_ContinueButton->onClick.Clear();
    if (view_->m_ResultContinueButton) view_->m_ResultContinueButton->onClick.Clear();
    Show(view_->m_TempDrawMorePanel, false);
    Show(view_->m_RedrawPanel, false);
    Show(view_->m_ResultContinueButton, false);
    Show(view_->m_ConfirmPopup, false);
}

void UI_GachaResultPanel::ConfirmFirstDrawButtonOnClicked() {
    auto* popup = view_->m_ConfirmPopup;
    if (!popup) return;
    // The popup's listeners are bound a single time. They are added rather than set, so binding
    // them at every opening would stack them, and one press of yes would send the confirmation
    // several times.
    if (!popupBound_) {
        popupBound_ = true;
        Show(popup->m_Title, false);
        SetText(popup->m_Content, APIs::PopupText::Get("ConfirmFirstDraw"));
        // Added beside what listens already: the onboarding's first draw
        // hears the yes button from the station's opening.
        if (popup->m_YesButton)
            popup->m_YesButton->onClick.Add(std::function<void()>([this] {
                auto confirm = FetchConfirmFirstGachaDrawResult();
                (void)confirm;
            }));
        if (popup->m_NoButton)
            popup->m_NoButton->onClick.Add(std::function<void()>([popup] { popup->SetVisible(false); }));
    }
    Show(popup, true);
}

loom::Task<void> UI_GachaResultPanel::FetchConfirmFirstGachaDrawResult() {
    // The screen pointer is copied into the coroutine because closing the station during the
    // request destroys this panel object, and `screen_` with it.
    GachaStationViewLogic* screen = screen_;
    screen->UpdateLoadingUI(true);
    Nullable<ConfirmFirstGachaResult> answer;
    try {
        auto confirm = APIs::APIGacha::FetchConfirmFirstGachaDraw(Pool::GACHA_FIRST_DRAW_POOL_ID);
        answer = co_await confirm;
    } catch (...) {
        // The popup is shown here and the answer stays empty, so the crediting below is skipped
        // after a failure.
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    // The confirmation is the backend's: its answer is credited even when the
    // screen went meanwhile.
    if (answer) {
        auto* data = UserRuntimeData::Instance.get();
        if (auto* profile = UserRuntimeData::SignedInProfile();
            profile && answer->user && answer->user->details) {
            // Details may not exist yet on a fresh profile and are created, so that the claimed
            // flag has a place. `InitGachaData` reads that flag at the next opening to choose
            // between first-draw and ordinary mode.
            if (!profile->details) profile->details.emplace();
            profile->details->claimedFirstDraw = answer->user->details->claimedFirstDraw;
        }
        if (data && answer->gear) data->playerProfile.UpdateGears(*answer->gear);
        if (data && answer->character) data->playerProfile.UpdateCharacters(*answer->character);
    }
    screen->OnFirstDrawConfirmationEnded();
}

// ---- feeding ----

void UI_FeedCatComponent::Init() {
    // The resting places are read once, before the first drag moves anything;
    // `ResetFishAndEyesPosition` returns to them after a missed drop and at each activation.
    if (view_->m_Fish) _fishStartPosition = view_->m_Fish->xy();
    if (view_->m_Eyes) _eyeStartPosition = view_->m_Eyes->xy();
}

// Arms one feeding. It restores what a completed feeding took away in `FishOnDragEnd`: the
// draggable fish, the drag listeners and `_canFeed`. The callback is kept until the fish is
// dropped on the mouth, however many misses come before that.
void UI_FeedCatComponent::Activate(std::function<void()> onFed, bool isFirstDraw) {
    _onFed = std::move(onFed);
    _isFirstDraw = isFirstDraw;
    _canFeed = true;
    Show(view_->m_Hint, true);
    ResetFishAndEyesPosition();
    // Draggable on every device: without a drag nothing completes the feeding.
    auto* fish = view_->m_Fish;
    if (!fish) return;
    fish->SetDraggable(true);
    if (view_->m_FishShake) view_->m_FishShake->Play({}, -1);
    fish->onDragStart.Set([this] { FishOnDragStart(); });
    fish->onDragEnd.Set([this] { FishOnDragEnd(); });
    fish->onDragMove.Set([this] { FishOnDragMove(); });
}

void UI_FeedCatComponent::ResetFishAndEyesPosition() {
    if (view_->m_Fish) view_->m_Fish->SetXY(_fishStartPosition.x, _fishStartPosition.y);
    if (view_->m_Eyes) view_->m_Eyes->SetXY(_eyeStartPosition.x, _eyeStartPosition.y);
}

// The eyes follow the fish's centre, held inside the boundary. A fish at x = 100 with width 40 has
// its centre at 120; with a boundary from 150 to 200 the eyes stop at 150. If either widget is
// missing, they stay at their resting place.
loom::Vector2 UI_FeedCatComponent::GetCatEyePosition() const {
    const auto* fish = view_->m_Fish;
    const auto* bounds = view_->m_EyesCenterBoundary;
    if (!fish || !bounds) return _eyeStartPosition;
    const float x = fish->x() + fish->width() / 2, y = fish->y() + fish->height() / 2;
    return {std::clamp(x, bounds->x(), bounds->x() + bounds->width()),
            std::clamp(y, bounds->y(), bounds->y() + bounds->height())};
}

// Evaluated on each drag move, so the mouth opens and closes with the overlap. `FishOnDragEnd`
// tests the same two widgets, so a drop counts exactly where the mouth was shown open.
void UI_FeedCatComponent::CheckFishOnCatMouth() {
    Select(view_->m_MouthState,
           FairyGUIUtility::View::AABB_IsOverlapping(view_->m_Fish, view_->m_OpenMouthCollider) ? 1 : 0);
}

void UI_FeedCatComponent::FishOnDragStart() {
    AudioService::PostEvent("Play_02008_Gacha_Swipe01");
    // Published at the first drag only. The flag isn't reset by `Activate`, so further drags or a
    // second first-draw feeding on this component don't repeat it.
    if (_isFirstDraw && !_isFirstDrawDragFishEventPublished) {
        _isFirstDrawDragFishEventPublished = true;
        Publish(hub_, FirstDrawDragFishEvent{});
    }
    if (view_->m_FishShake) view_->m_FishShake->Stop();
    if (view_->m_FishGuide) view_->m_FishGuide->Stop();
    Show(view_->m_Hint, false);
}

void UI_FeedCatComponent::FishOnDragMove() {
    const auto eyes = GetCatEyePosition();
    if (view_->m_Eyes) view_->m_Eyes->SetXY(eyes.x, eyes.y);
    CheckFishOnCatMouth();
}

void UI_FeedCatComponent::FishOnDragEnd() {
    if (view_->m_FishShake) view_->m_FishShake->Play({}, -1);
    if (!_canFeed) return;
    auto* fish = view_->m_Fish;
    // A drop outside the mouth puts fish and eyes back and leaves the callback armed, so the
    // player can try again.
    if (!FairyGUIUtility::View::AABB_IsOverlapping(fish, view_->m_OpenMouthCollider)) {
        ResetFishAndEyesPosition();
        return;
    }
    // The feeding is closed before anybody is told: `_canFeed` falls and the drag listeners go, so
    // another drag end can't complete it twice.
    _canFeed = false;
    fish->SetDraggable(false);
    fish->onDragEnd.Clear();
    fish->onDragMove.Clear();
    Select(view_->m_MouthState, 0);
    // The callback is moved out and the member emptied before the call, so nothing is left in the
    // component to run a second time once the reveal has begun.
    auto fed = std::move(_onFed);
    _onFed = nullptr;
    if (fed) fed();
}

// ---- the screen ----

GachaStationViewLogic::GachaStationViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<GachaStationLogic>(in.logic)) {}

void GachaStationViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    // Made as a full view: the popup flag stays off although it opens as one.
    ViewLogic::CreateView(viewInfo);
    // A new number for this opening. Coroutines and callbacks hold the number they started with
    // and compare it through `Alive`, so what was begun before a close can't act on the view
    // created here.
    ++_opening;
    _view = RootAs<UI_GachaStationView>();
    // Cleared here because a draw cut off by closing the screen can leave them set, and a set
    // `_isDrawing` would make `StartDrawAsync` and `FirstDrawFlow` return at once.
    _isDrawing = false;
    _isResultPanelShowed = false;
    // When the screen was created without a logic it makes its own. This has to come before the
    // panels are set up, as they take the hub and the pool tables from it.
    if (!_logic) _logic = std::make_shared<GachaStationLogic>(UserRuntimeData::Instance.get(), messageHub);
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    if (!_view) return;
    // The cover goes up before the data is requested and is taken down by `UI_DrawGacha::Init`
    // once both tables and clips are ready.
    UpdateLoadingUI(true);
    Show(_view->m_SkipButton, false);
    Show(_view->m_GachaVideo, false);
    Show(_view->m_ClaimRewardPanel, false);
    Show(_view->m_GachaInfoPanel, false);
    Select(_view->m_Page, "DrawGacha");
    if (_view->m_FeedCatComponent) {
        _feedCat = std::make_unique<UI_FeedCatComponent>(_view->m_FeedCatComponent, messageHub);
        _feedCat->Init();
    }
    if (_view->m_GachaResultPanel) {
        // Stored in the member before `Init` runs, and reset at once so that the package's
        // draw-more widgets don't show before the first result.
        _gachaResultPanel = std::make_unique<UI_GachaResultPanel>(_view->m_GachaResultPanel);
        _gachaResultPanel->Init(this, _view.get());
        _gachaResultPanel->ResetDrawMoreUI();
    }
    if (_view->m_BackButton) _view->m_BackButton->onClick.Set([this] { BackButtonOnClick(); });
    auto* claim = _view->m_ClaimRewardPanel;
    if (_view->m_DrawGacha && _view->m_DrawGacha->m_SupplementCounterButton)
        _view->m_DrawGacha->m_SupplementCounterButton->onClick.Set([claim] { Show(claim, true); });
    if (claim && claim->m_CloseButton) claim->m_CloseButton->onClick.Set([claim] { Show(claim, false); });
    auto* info = _view->m_GachaInfoPanel;
    if (info && info->m_CloseButton) info->m_CloseButton->onClick.Set([info] { Show(info, false); });
    SetSafeArea();
    // The draw page's start-up coroutine can outlast both page and view, so it shares this flag
    // instead of asking the screen. Each opening makes a new flag, and a coroutine from an earlier
    // opening keeps seeing its own, false one.
    _drawPageAlive = std::make_shared<bool>(true);
    if (_view->m_DrawGacha) {
        _drawGacha = std::make_unique<UI_DrawGacha>(_view->m_DrawGacha);
        // Not awaited: the dialog and the onboarding below are set up while the tables are still
        // loading, so they can't count on pool data here.
        auto startUp = _drawGacha->Init(this, _logic.get(), _drawPageAlive);
        (void)startUp;
    }
    _dialog = std::make_unique<UI_Dialog>(dynamic_cast<Dialog::UI_Dialog*>(_view->m_Dialog));
    _dialog->Init(tokenList, messageHub);
    // Called after the panels and their buttons are bound, because the hooks receive the finished
    // view and may listen to its widgets.
    if (auto* hooks = OnboardingScreenHooks::Instance()) hooks->EnterGachaStationView(this, *_view);
    if (_view->m_GachaSingleResult)
        PlaceScreenParticle(IParticleManager::ParticleID::RewardAuraEffect,
                            _view->m_GachaSingleResult->m_holder, 1);
}

void GachaStationViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // The flag falls before the page is destroyed below, so the start-up coroutine finds it false
    // when it next resumes and leaves the page alone.
    if (_drawPageAlive) *_drawPageAlive = false;
    if (auto* hooks = OnboardingScreenHooks::Instance(); hooks && _view) hooks->ExitGachaStationView();
    // Makes the numbers held by pending draws and clip callbacks stale. The view is released last,
    // after the objects that point to its widgets.
    ++_opening;
    _drawGacha.reset();
    _gachaResultPanel.reset();
    _feedCat.reset();
    _dialog.reset();
    _view.reset();
}

void GachaStationViewLogic::UpdateLoadingUI(bool isActive) {
    if (_view) Show(_view->m_Loading, isActive);
}

void GachaStationViewLogic::SetSafeArea() {
    if (_view && _view->m_DrawGacha) FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(_view->m_DrawGacha);
}

void GachaStationViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::GachaStation) return;
    // While the station is open these screens may not be toggled, and closing it allows them
    // again: `CanToggleOn` true passes false to each of them. The second case also removes this
    // screen.
    const EUIToggle others[] = {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,
                                EUIToggle::BuildMode};
    for (auto t : others) UIToggleMediator::SetIsAllowedToToggle(t, !e.CanToggleOn);
    if (!e.CanToggleOn) CallRemoveSelf();
}

void GachaStationViewLogic::BackButtonOnClick() {
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
}

void GachaStationViewLogic::GoToShop() {
    UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    UIToggleMediator::ToggleOn(EUIToggle::Shop);
}

bool GachaStationViewLogic::HasEnoughBalanceToDraw(const std::string& poolID, bool is10Draw) {
    // A pool that isn't cached counts as costing 0 here. `StartDrawAsync` still asks for the table
    // afterwards and stops with a popup if there is none.
    const auto* pool = _logic->TryGetGachaData(poolID);
    const int32_t cost = pool ? pool->cost_per_draw : 0;
    if (GachaStationLogic::HasEnoughBalance(cost, GachaStationLogic::PremiumBalance(_logic->PlayerProfile()),
                                            GachaStationLogic::TicketCount(), is10Draw))
        return true;
    // The test has a visible effect: on failure it shows a popup that leads to the shop and can be
    // closed. Callers should therefore make their silent checks first.
    Popup(
        APIs::PopupText::Get("ErrorTitle"), APIs::PopupText::Get("NotEnoughSableGamma"),
        [this] { GoToShop(); }, LocalizedIn("ShopLocalization", "GoToShop"), true);
    return false;
}

loom::Task<void> GachaStationViewLogic::StartDrawAsync(std::string gachaID, bool is10Draw) {
    // The order matters: the balance test can open a popup, so it comes after the silent ones, and
    // a second click during a draw does nothing at all.
    if (_isDrawing || !_view || !HasEnoughBalanceToDraw(gachaID, is10Draw)) co_return;
    const uint64_t opening = _opening;
    UpdateLoadingUI(true);
    // Set before the first await, so a click that arrives while the table is loading already meets
    // the guard above. Each failing branch below has to clear it, or no further draw could start
    // in this opening.
    _isDrawing = true;
    Show(_view->m_SkipButton, false);
    auto update = _logic->UpdateGachaDataAsync(gachaID, false);
    const bool cached = co_await update;
    // Nothing has been drawn at this point, so leaving is enough; `CreatePopup` clears the drawing
    // flag at the next opening.
    if (!Alive(opening)) co_return;
    if (!cached) {
        NoTablePopup();
        UpdateLoadingUI(false);
        _isDrawing = false;
        co_return;
    }
    auto fetch = FetchGachaResultFromAPI(is10Draw);
    auto answer = co_await fetch;
    // Read after the await and not kept from before it. The balances are written ahead of the
    // `Alive` test because the charge stands whether or not the screen is still open.
    auto* profile = _logic->PlayerProfile();
    if (answer && profile) {
        profile->nGammaPaid = answer->nGammaPaid.value_or(0);
        Publish(messageHub, UpdateCurrencyEvent{});
        profile->nGammaFree = answer->nGammaFree.value_or(0);
        Publish(messageHub, UpdateCurrencyEvent{});
    }
    if (!Alive(opening)) {
        // The backend has drawn and charged: what it answered is the
        // player's even though the screen that would reveal it went.
        if (answer) CreditDraw(*answer);
        _isDrawing = false;
        co_return;
    }
    // The fetch returns nothing both for an error and for an answer without items, so this single
    // branch ends the draw for either.
    if (!answer) {
        UpdateLoadingUI(false);
        _isDrawing = false;
        DrawFailedPopup();
        co_return;
    }
    // Shared because the coroutine ends while the reveal goes on: the skip button, the feeding,
    // the clips and the result panel's callback hold on to the same result.
    auto result = std::make_shared<APIGachaResultData>(std::move(*answer));
    if (is10Draw) {
        Show(_view->m_SkipButton, true);
        // Replaces the previous draw's listener, which still holds that draw's result. The button
        // is offered for ten draws; a single draw keeps it hidden.
        if (_view->m_SkipButton)
            _view->m_SkipButton->onClick.Set([this, opening, result] {
                if (Alive(opening)) SkipToResultPanel(result);
            });
        Publish(messageHub, ConfirmDraw10ClickedEvent{});
    } else {
        Publish(messageHub, ConfirmSingleDrawClickedEvent{});
    }
    UpdateLoadingUI(false);
    // From here the draw advances by callbacks. `_isDrawing` stays set until
    // `OnClickedDrawResultContinue` releases it at the end of the result panel's animation.
    ShowFeetCat(
        [this, opening, result] {
            if (Alive(opening)) ShowSingleGachaVideoClip(result, 0);
        },
        false);
}

loom::Task<std::optional<APIGachaResultData>> GachaStationViewLogic::FetchGachaResultFromAPI(bool is10Draw) {
    std::optional<APIGachaResultData> out;
    try {
        auto draw = APIs::APIGacha::FetchGachaDraw(Pool::GACHA_NORMAL_POOL_ID, is10Draw);
        auto answer = co_await draw;
        // An answer without any item is treated like no answer, so callers that receive a value
        // can rely on at least one drawn item.
        if (answer && answer->drawingResults && !answer->drawingResults->empty()) out = std::move(*answer);
    } catch (const APIs::APIException& e) {
        // Status 400 gets its own popup only when the message names the balance; another 400 shows
        // nothing here. In both cases the caller adds its "Draw Failed" popup, which waits until
        // the one on screen is closed.
        if (e.info.statusCode == 400) {
            if (e.info.message.value_or("").find("not enough balance to draw gacha") != std::string::npos)
                Popup(APIs::PopupText::Get("ErrorTitle"), APIs::PopupText::Get("NotEnoughSableGamma"));
        } else {
            APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
        }
    } catch (...) {
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    co_return out;
}

void GachaStationViewLogic::ShowFeetCat(std::function<void()> onFed, bool isFirstDraw) {
    if (!_view) return;
    // The video layer is hidden before the page changes, so the last frame of an earlier clip
    // doesn't cover the cat.
    Show(_view->m_GachaVideo, false);
    Select(_view->m_Page, "FeedCat");
    if (_feedCat) _feedCat->Activate(std::move(onFed), isFirstDraw);
}

void GachaStationViewLogic::SkipToResultPanel(std::shared_ptr<APIGachaResultData> result) {
    // The single result's click would otherwise move the reveal on to the next item after the
    // skip.
    if (auto* single = _view->m_GachaSingleResult) single->onClick.Clear();
    // The panel keeps its mode between draws, so it is set to ordinary before the results appear;
    // a first draw may have left it at 1.
    SetResultPanelMode(0);
    Show(_view->m_GachaVideo, false);
    // The reveal still under way is over: its clip's end and its clicks would
    // otherwise leave the result panel once the panel's draw-more widgets
    // are up and the guard is cleared.
    ++_reveal;
    // Both services are stopped, since which one is playing depends on the rarity of the item the
    // skip interrupted.
    for (auto* service : {VideoService::VideoService1.Get().get(), VideoService::VideoService2.Get().get()}) {
        if (!service) continue;
        service->PauseVideo();
        service->ResetVideo();
    }
    ShowDrawResultPanel(std::move(result), [this] { OnClickedDrawResultContinue(); });
}

void GachaStationViewLogic::SetResultPanelMode(int index) {
    if (_view && _view->m_GachaResultPanel) Select(_view->m_GachaResultPanel->m_IsFirstDraw, index);
}

void GachaStationViewLogic::ShowSingleGachaVideoClip(std::shared_ptr<APIGachaResultData> result,
                                                     size_t index) {
    // Stops the chain once the result panel is up, for instance when the skip button was pressed
    // during a single result.
    if (_isResultPanelShowed || !_view) return;
    const size_t count = result->drawingResults ? result->drawingResults->size() : 0;
    // The function and the click on each single result call each other with a growing index. Ten
    // items run through 0 to 9, and the call with index 10 opens the result panel. A result
    // without items opens it straight away.
    if (index >= count) {
        SetResultPanelMode(0);
        ShowDrawResultPanel(result, [this] { OnClickedDrawResultContinue(); });
        return;
    }
    Logger::Log(loom::Format("Show single result index: {0}", index));
    const GachaItemInfo info = _logic->GetItemInfo((*result->drawingResults)[index].itemID.value_or(""));
    VideoService* video = VideoFor(info.Rarity);
    // Two numbers are captured because they guard different things: `_opening` changes when the
    // screen closes or opens, `_reveal` when the player skips while the screen stays open. A clip
    // that ends after a skip fails the second test.
    const uint64_t opening = _opening, reveal = _reveal;
    PlayVideoClip(video, [this, opening, reveal, result, index, info, video] {
        if (!Alive(opening) || reveal != _reveal) return;
        ShowSingleGachaResult(
            [this, opening, reveal, result, index] {
                if (Alive(opening) && reveal == _reveal) ShowSingleGachaVideoClip(result, index + 1);
            },
            index, result, info, video);
    });
}

void GachaStationViewLogic::PlayVideoClip(VideoService* videoService,
                                          std::function<void()> onVideoClipFinished) {
    auto* loader = _view->m_GachaVideo;
    // Whichever comes first, the clip's end or a double click, ends it once.
    auto once = std::make_shared<std::function<void()>>(std::move(onVideoClipFinished));
    // The stored callback is moved out and the shared slot emptied before it runs, so a second
    // call, even one made from inside the callback, finds nothing to do.
    auto finish = [once] {
        if (!*once) return;
        auto f = std::move(*once);
        *once = nullptr;
        f();
    };
    SetUrl(loader, "");
    // Without a video service the reveal goes on at once; waiting for a clip's end here would
    // leave the draw stuck with `_isDrawing` set.
    if (!videoService) {
        finish();
        return;
    }
    // Playback starts before the loader is shown. The callback holds its own shared state, so it
    // remains valid after this function has returned.
    videoService->PlayVideo(finish, false);
    if (loader) {
        // `Set` removes the listener of the clip before, which would otherwise stay on the loader.
        // A single click is ignored, so a stray tap doesn't cut the clip short; a double click
        // pauses the video and ends it like its natural end.
        loader->onClick.Set([videoService, finish](loom::ui::EventContext& context) {
            if (!context.inputEvent.isDoubleClick()) return;
            videoService->PauseVideo();
            finish();
        });
    }
    Show(loader, true);
}

void GachaStationViewLogic::ShowSingleGachaResult(std::function<void()> resultOnClick, size_t index,
                                                  std::shared_ptr<APIGachaResultData> result,
                                                  const GachaItemInfo& info, VideoService* videoService) {
    if (_isResultPanelShowed || !_view) return;
    auto* single = _view->m_GachaSingleResult;
    if (!single) return;
    // The clip's layer and the aura of the previous item are hidden first, because these widgets
    // are reused for each result.
    Show(_view->m_GachaVideo, false);
    Show(single->m_holder, false);
    // Page 0 first and the item's rarity further down, so each result starts from the same state
    // even when two in a row share a rarity.
    Select(single->m_Rarity, 0);
    if (videoService) videoService->ResetVideo();
    const std::string rarity = GachaStationLogic::RarityName(info.Rarity);
    loom::ui::Transition* transition = single->GetTransition("Gacha_" + rarity);
    if (transition) {
        auto* holder = single->m_holder;
        const bool aura = GachaStationLogic::IsRare(info.Rarity);
        // The aura was hidden above and is switched on by the transition at its "PlayVFX" mark,
        // for rare items alone. The hook must be set before the transition is played at the end of
        // this function.
        transition->SetHook("PlayVFX", [holder, aura] {
            if (aura) Show(holder, true);
        });
    }
    // The N panel is the default and also serves rarities without a panel of their own. An unknown
    // rarity still gets its icon and name there, but the panel's type page isn't selected.
    UI_SingleResultPanel* panel = single->m_GachaResult_N;
    switch (info.Rarity) {
        case ERarity::R:
            panel = single->m_GachaResult_R;
            break;
        case ERarity::SR:
            panel = single->m_GachaResult_SR;
            break;
        case ERarity::SSR:
            panel = single->m_GachaResult_SSR;
            break;
        default:
            break;
    }
    if (panel && info.Rarity != ERarity::UNKNOWN) Select(panel->m_Type, info.Prefix);
    // A rarity without a sound is expected to give an empty string, which skips the post; the
    // pointer is read without a null test, so `RaritySound` must not return null.
    if (const char* sound = GachaStationLogic::RaritySound(info.Rarity); *sound)
        AudioService::PostEvent(sound);
    Select(_view->m_Page, "SingleGachaResult");
    if (panel) {
        // The index goes along with the whole result because the icon is judged for this position
        // in the draw, not from the item's description alone.
        SetUrl(panel->m_ItemIcon, _logic->CheckIsFragmentOrEssence(info, index, *result));
        SetText(panel->m_ItemName, info.ItemName);
    }
    single->onClick.Set(std::move(resultOnClick));
    Select(single->m_Rarity, rarity);
    if (panel && panel->m_OriginList) {
        // The panel is shared by all items of its rarity, so the origins of the previous one are
        // returned to the pool first. Items without origins leave the list empty.
        panel->m_OriginList->RemoveChildrenToPool();
        if (auto origins = _logic->GetOrigins(info.Prefix, info.ItemID)) {
            for (const auto& icon : *origins)
                if (auto* entry = dynamic_cast<UI_OriginIcon*>(panel->m_OriginList->AddItemFromPool()))
                    SetUrl(entry->m_icon, icon);
        }
    }
    // The package has no way to start a transition by itself, so the screen
    // plays the rarity's reveal, whose "PlayVFX" hook shows the aura.
    if (transition) transition->Play();
}

void GachaStationViewLogic::ShowDrawResultPanel(std::shared_ptr<APIGachaResultData> result,
                                                std::function<void()> onShowResultCompleted) {
    if (_isResultPanelShowed || !_view) return;
    // Raised before anything is shown, so single results and clips that are still pending return
    // at their own guard instead of replacing the panel.
    _isResultPanelShowed = true;
    if (auto main = VideoService::MainVideoService.Get()) main->ResetVideo();
    Select(_view->m_Page, "GachaResult");
    auto* panel = _view->m_GachaResultPanel;
    auto* list = panel ? panel->m_GachaResultList : nullptr;
    if (list) {
        // A pooled row keeps no effect of the draw it showed.
        for (int i = 0; i < list->numChildren(); ++i)
            if (auto* row = dynamic_cast<UI_GachaResultItem*>(list->GetChildAt(i));
                row && row->m_HighlightHolder)
                row->m_HighlightHolder->DisposeNativeObject();
        list->RemoveChildrenToPool();
    }
    // The choice mixes an existing vector with a temporary one, so it yields a copy, and the
    // reference keeps that copy alive to the end of the function. A draw without results simply
    // gives an empty list.
    const auto& results =
        result->drawingResults ? *result->drawingResults : std::vector<APIGachaData::Item>{};
    for (size_t i = 0; i < results.size() && list; ++i) {
        auto* row = dynamic_cast<UI_GachaResultItem*>(list->AddItemFromPool());
        if (!row) break;
        const GachaItemInfo info = _logic->GetItemInfo(results[i].itemID.value_or(""));
        if (row->m_StarList) {
            // Rows come from the pool with the stars of an earlier draw, so these are removed
            // before the new ones are counted in.
            row->m_StarList->RemoveChildrenToPool();
            for (int s = 0; s < GachaStationLogic::StarCount(info.Rarity); ++s)
                row->m_StarList->AddItemFromPool();
        }
        if (info.Rarity == ERarity::SSR)
            PlaceScreenParticle(IParticleManager::ParticleID::GachaSSR, row->m_HighlightHolder, 1);
        // The page is the rarity's value minus one, never below 0: value 3 selects page 2, and
        // values 0 and 1 both select page 0.
        Select(row->m_Rarity, std::max(0, static_cast<int>(info.Rarity) - 1));
        Select(row->m_Type, info.Prefix);
        const auto origins = _logic->GetOrigins(info.Prefix, info.ItemID);
        const size_t originCount = origins ? origins->size() : 0;
        // The page equals the number of origins, capped at 2. With three origins the page is 2 and
        // the first two icons are shown; with none the page is 0 and the icon loaders aren't
        // touched.
        Select(row->m_origin, static_cast<int>(std::min<size_t>(originCount, 2)));
        if (originCount == 1) {
            SetUrl(row->m_Origin1Icon, (*origins)[0]);
            SetUrl(row->m_Origin2Icon, "");
        } else if (originCount >= 2) {
            SetUrl(row->m_Origin1Icon, (*origins)[0]);
            SetUrl(row->m_Origin2Icon, (*origins)[1]);
        }
        ShowAttributes(row->m_Attribute1, row->m_Attribute2, info.Attributes);
        // An item without an icon is logged and keeps its row, so the list still has as many rows
        // as there were results. The prefix "C" picks the character loader, anything else the item
        // loader.
        if (!info.Icon.empty()) {
            SetUrl(info.Prefix == "C" ? row->m_CharacterIcon : row->m_ItemIcon,
                   _logic->CheckIsFragmentOrEssence(info, i, *result));
        } else {
            Logger::LogWarning("Drew item " + info.Prefix + "_" + info.ItemID +
                               " is not in the game currently.");
        }
    }
    // Credited only now, so the icons above read ownership before this draw.
    CreditDraw(*result);
    // The draw-more widgets are reset before the panel appears, and the balances are refreshed
    // after the crediting above, because the ticket count is read anew and should include what the
    // draw changed.
    if (_gachaResultPanel) _gachaResultPanel->ResetDrawMoreUI();
    Show(panel, true);
    UpdateLoadingUI(false);
    if (_drawGacha) _drawGacha->UpdateBalanceAndDrawButtonDisplay();
    if (_gachaResultPanel) _gachaResultPanel->UpdateCurrencyAndDrawButtonDisplay();
    // The first-draw mode has to be set through `SetResultPanelMode` before this function is
    // called; the pop-up animation depends on it.
    if (panel && Index(panel->m_IsFirstDraw) == 1 && panel->m_PopUpAnimation) panel->m_PopUpAnimation->Play();
    // Called last, when the panel is complete. The callback decides what the player may do next:
    // draw more after an ordinary draw, redraw or confirm after a first one.
    if (onShowResultCompleted) onShowResultCompleted();
}

// Runs as the completion callback of the result panel, not from a click. It releases the two
// guards only when the draw-more animation has ended, so a draw button pressed during the
// animation is still refused.
void GachaStationViewLogic::OnClickedDrawResultContinue() {
    auto* panel = _view ? _view->m_GachaResultPanel : nullptr;
    if (!panel) return;
    Show(panel->m_ResultContinueButton, false);
    const uint64_t opening = _opening;
    auto done = [this, opening] {
        if (!Alive(opening)) return;
        _isDrawing = false;
        _isResultPanelShowed = false;
        if (auto* p = _view->m_GachaResultPanel; p && p->m_ContinueButton)
            p->m_ContinueButton->onClick.Set([this] { ContinueButtonOnClick(); });
    };
    // A panel without this transition still has to finish the draw, so the same steps run at once;
    // otherwise `_isDrawing` would stay set.
    if (panel->m_ShowDrawMore) {
        Show(panel->m_TempDrawMorePanel, true);
        panel->m_ShowDrawMore->Play(done);
    } else {
        done();
    }
}

void GachaStationViewLogic::ContinueButtonOnClick() {
    for (auto* service : {VideoService::VideoService1.Get().get(), VideoService::VideoService2.Get().get(),
                          VideoService::MainVideoService.Get().get()})
        if (service) service->ResetVideo();
    // Removes the continue listener that led here as well; the next ordinary draw sets it again at
    // its end.
    if (_gachaResultPanel) _gachaResultPanel->ResetDrawMoreUI();
    if (_view) Select(_view->m_Page, "DrawGacha");
    AudioService::SetState("ChooseBGM", "SpaceStation");
}

loom::Task<void> GachaStationViewLogic::StartFirstDraw() {
    // Drawing and redrawing share one flow. The flag makes a redraw go straight to the result,
    // without the feeding and the clip.
    return FirstDrawFlow(false);
}
loom::Task<void> GachaStationViewLogic::StartRedrawFirstDraw() {
    return FirstDrawFlow(true);
}

loom::Task<std::optional<APIGachaData::Item>> GachaStationViewLogic::FetchFirstGachaDrawResult() {
    std::optional<APIGachaData::Item> out;
    try {
        // The ordinary pool's id, as the backend's first-draw route expects.
        auto draw = APIs::APIGacha::FetchFirstGachaDraw(Pool::GACHA_NORMAL_POOL_ID);
        auto item = co_await draw;
        // An empty return covers both an error, whose popup was shown here, and an answer without
        // an item.
        if (item) out = std::move(*item);
    } catch (...) {
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    co_return out;
}

loom::Task<void> GachaStationViewLogic::FirstDrawFlow(bool redraw) {
    // Unlike an ordinary draw there is no balance test; the guard against a draw already under way
    // is the same.
    if (_isDrawing || !_view) co_return;
    const uint64_t opening = _opening;
    UpdateLoadingUI(true);
    _isDrawing = true;
    // A fresh result without inventories: nothing is credited before the confirmation.
    auto result = std::make_shared<APIGachaResultData>();
    // The list is created empty so that the item can be pushed into it below; the result panel and
    // the single result then read it like an ordinary draw with one entry.
    result->drawingResults.emplace();
    auto update = _logic->UpdateGachaDataAsync(Pool::GACHA_FIRST_DRAW_POOL_ID, false);
    const bool cached = co_await update;
    if (!Alive(opening)) co_return;
    if (!cached) {
        NoTablePopup();
        UpdateLoadingUI(false);
        _isDrawing = false;
        co_return;
    }
    auto fetch = FetchFirstGachaDrawResult();
    auto item = co_await fetch;
    if (!Alive(opening)) co_return;
    if (!item) {
        UpdateLoadingUI(false);
        _isDrawing = false;
        // A failed redraw doesn't add the "Draw Failed" popup: the loading cover goes and the
        // earlier result is still on screen to be confirmed.
        if (!redraw) DrawFailedPopup();
        co_return;
    }
    // From here the list holds exactly one item, and the code below and
    // `ShowFirstDrawGachaVideoClip` take `front()` without a test of their own.
    result->drawingResults->push_back(std::move(*item));
    UpdateLoadingUI(false);
    // The first draw is made: its button's effects go.
    if (auto* page = _drawGacha ? _drawGacha->view() : nullptr) {
        // The effects were placed by `InitGachaData` and are removed from their holders here. On a
        // redraw this runs again on the same holders.
        if (page->m_DrawButton_FirstDraw && page->m_DrawButton_FirstDraw->m_holder)
            page->m_DrawButton_FirstDraw->m_holder->DisposeNativeObject();
        if (page->m_StarHolder) page->m_StarHolder->DisposeNativeObject();
    }
    if (!redraw) {
        ShowFeetCat(
            [this, opening, result] {
                if (Alive(opening)) ShowFirstDrawGachaVideoClip(result);
            },
            true);
        co_return;
    }
    const GachaItemInfo info = _logic->GetItemInfo(result->drawingResults->front().itemID.value_or(""));
    // Mode 1 is set before the result is shown, because `ShowDrawResultPanel` reads it for the
    // pop-up animation.
    SetResultPanelMode(1);
    ShowSingleGachaResult(
        [this, opening, result] {
            if (Alive(opening)) ShowDrawResultPanel(result, [this] { AfterFirstDrawResult(); });
        },
        0, result, info, VideoFor(info.Rarity));
}

void GachaStationViewLogic::ShowFirstDrawGachaVideoClip(std::shared_ptr<APIGachaResultData> result) {
    const GachaItemInfo info = _logic->GetItemInfo(result->drawingResults->front().itemID.value_or(""));
    SetResultPanelMode(1);
    VideoService* video = VideoFor(info.Rarity);
    const uint64_t opening = _opening;
    // The callback compares the opening number alone, and its click leads to the result panel
    // directly, as there is just one item and no next index to move to.
    PlayVideoClip(video, [this, opening, result, info, video] {
        if (!Alive(opening)) return;
        ShowSingleGachaResult(
            [this, opening, result] {
                if (Alive(opening)) ShowDrawResultPanel(result, [this] { AfterFirstDrawResult(); });
            },
            0, result, info, video);
    });
}

void GachaStationViewLogic::AfterFirstDrawResult() {
    // Both flags are released so that the redraw button works: `FirstDrawFlow` returns while
    // `_isDrawing` is set, and `ShowSingleGachaResult` while `_isResultPanelShowed` is. This
    // happens before the animation, unlike after an ordinary draw.
    _isDrawing = false;
    _isResultPanelShowed = false;
    auto* panel = _view ? _view->m_GachaResultPanel : nullptr;
    if (panel && panel->m_ShowFirstGachaDrawMore) {
        Show(panel->m_RedrawPanel, true);
        panel->m_ShowFirstGachaDrawMore->Play();
    }
}

// Brings the open screen from first-draw to ordinary mode without building it again: the draw
// page's controller changes and the info button moves to the ordinary pool's table. It does
// nothing when the view has already been released.
void GachaStationViewLogic::OnFirstDrawConfirmationEnded() {
    if (!_view) return;
    if (_drawGacha) {
        Select(_drawGacha->view()->m_IsFirstDraw, 0);
        if (auto* info = _drawGacha->view()->m_InfoButton)
            info->onClick.Set([this] { UpdateGachaDataInfo(Pool::GACHA_NORMAL_POOL_ID); });
    }
    if (_gachaResultPanel) _gachaResultPanel->ResetDrawMoreUI();
    Select(_view->m_Page, "DrawGacha");
    AudioService::SetState("ChooseBGM", "SpaceStation");
    UpdateLoadingUI(false);
}

void GachaStationViewLogic::UpdateGachaDataInfo(const std::string& id) {
    if (!_view) return;
    UpdateLoadingUI(true);
    // Reads the details already held by the logic and requests nothing, so the info button depends
    // on the tables loaded when the station opened. Without details the cover goes and the panel
    // stays closed.
    const auto* details = _logic->TryGetGachaDetails(id);
    if (!details) {
        UpdateLoadingUI(false);
        return;
    }
    auto* panel = _view->m_GachaInfoPanel;
    auto* list = panel ? panel->m_GachaProbabilityList : nullptr;
    if (list) {
        list->RemoveChildrenToPool();
        for (const auto& entry : details->items ? *details->items : std::vector<APIGachaData::Item>{}) {
            auto* row = dynamic_cast<UI_ItemDetailProbability*>(list->AddItemFromPool());
            if (!row) break;
            const GachaItemInfo info = _logic->GetItemInfo(entry.itemID.value_or(""));
            auto* button = row->m_WeaponButton;
            if (button && !info.Icon.empty()) SetUrl(button->m_icon, info.Icon);
            if (!info.ItemTypeText.empty()) SetText(row->m_WeaponTypeText, info.ItemTypeText);
            if (info.WeaponType != 0) Select(row->m_WeaponType, info.WeaponTypeName);
            if (!info.ItemName.empty()) SetText(row->m_ItemName, info.ItemName);
            // The probability is a fraction: 0.0125 is shown as "1.25%". An entry without one
            // shows the bare percent sign instead of a made-up 0.
            SetText(row->m_Probability,
                    entry.probability ? loom::Format("{0:F2}%", *entry.probability * 100) : std::string("%"));
            if (info.Prefix == "G") Select(row->m_Type, "Weapon");
            if (info.Prefix == "C") Select(row->m_Type, "Character");
            if (button) {
                // The button serves as a picture in this list, so touches are switched off and
                // pass it by.
                button->SetTouchable(false);
                if (button->m_OriginList) {
                    button->m_OriginList->RemoveChildrenToPool();
                    if (auto origins = _logic->GetOrigins(info.Prefix, info.ItemID)) {
                        for (const auto& icon : *origins) {
                            auto* origin =
                                dynamic_cast<UI_OriginIcon*>(button->m_OriginList->AddItemFromPool());
                            if (!origin) break;
                            SetUrl(origin->m_icon, icon);
                            // Chosen for each icon because the same origin widget is also used on
                            // the single result, where no size is selected.
                            Select(origin->m_size, "Mini");
                        }
                    }
                }
            }
            // Hides both attribute widgets before showing any, so a reused row doesn't keep an
            // attribute of the item it showed before.
            ShowAttributes(row->m_Attribute1, row->m_Attribute2, info.Attributes);
        }
    }
    Show(panel, true);
    UpdateLoadingUI(false);
}

void GachaStationViewLogic::CheckFishyTicket(const std::string& poolID, bool is10Draw,
                                             std::function<void()> onYesClicked) {
    const auto* pool = _logic->TryGetGachaData(poolID);
    // A missing pool and a cost of -1 are refused alike: the error is logged and the callback
    // isn't run, so no draw follows.
    if (!pool || pool->cost_per_draw == -1) {
        Logger::LogError("CheckFishyTicket: Cost per draw should not be -1. Check did it assigned.");
        return;
    }
    const auto tickets = GachaStationLogic::TicketCount();
    // The question is asked only when the tickets cover the whole draw. With 7 tickets, ten draws
    // run the callback at once without asking; with 12, the popup is formatted with 10 and 12 and
    // the callback waits for yes. No, or an unknown ticket count, never spends a ticket through
    // the popup.
    if (!tickets || *tickets <= 0 || (is10Draw && *tickets < 10)) {
        if (onYesClicked) onYesClicked();
        return;
    }
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopupWithYesNo(
        APIs::PopupText::Get("AskUseSableFishy_Title"),
        loom::Format(APIs::PopupText::Get("AskUseSableFishyFull10_Content"), is10Draw ? 10 : 1, *tickets),
        std::move(onYesClicked), [] {});
    GenericPopUpHelper::ShowPopup(popup);
}

void RegisterGachaStationScreen() {
    // Two separate registrations: the logic is found by its name and the screen by its view id.
    // The screen takes its logic from the inputs it is given, and `CreatePopup` makes one itself
    // if none came.
    UIService::SetLogicFactory("GachaStationLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<GachaStationLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::GachaStation, [](const ScreenInputs& in) {
        return std::make_shared<GachaStationViewLogic>(in);
    });
}

}  // namespace Quillmoor
