/*
 * Runs the mailbox screen: it lists the mails, shows the chosen one, and claims or deletes them
 * through MailBoxLogic. CreatePopup wires the view and starts SetupMailBox, which fetches the
 * mails and builds one side button for each mail to show. The request handlers are coroutines that
 * note _opening at the start and, after the wait, go on only if Alive accepts that number.
 * CreatePopup and OnBeforeRemove both advance _opening, which sets answers from an earlier opening
 * apart from current ones. A successful claim shows the rewards, starts a new fetch of the list,
 * and adds the rewards to the local inventory and profile.
 */
#include "ui/social/MailBoxViewLogic.h"

#include <cstdio>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/util/TimeHelper.h"
#include "generated/ui/MailBox.h"
#include "inventory/InventoryManager.h"

namespace Quillmoor {

using namespace MailBox;

namespace {
using loom::ui::nullsafe::SetText;

// The findItem hook, when set, replaces the lookup completely; its null result does not fall back
// to DataManager. Null also comes back when there is no DataManager.
const ItemDataSO* FindItem(const std::string& id, ItemReferenceType type) {
    if (MailBoxViewLogic::findItem) return MailBoxViewLogic::findItem(id, type);
    auto* data = DataManager::Instance();
    return data ? data->FindItemByID(id, type) : nullptr;
}

std::string Localized(const std::string& table, const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString(table, key).value_or(std::string());
}

// A toast shows its key rather than nothing when the text is missing.
std::string ToastText(const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString("PopupText", key).value_or(key);
}

// Gives a date such as "2024-03-07": ten characters and the terminator, which fit the buffer.
std::string DateText(int64_t timestamp) {
    DateTime date = TimeHelper::UnixTimeStampToDateTime(static_cast<double>(timestamp));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return text;
}

// Null means either no rewards at all or no "items" entry. Otherwise the pointer leads into the
// mail's own map, so it must not outlive that mail or a change to its rewards.
const std::vector<MailBoxData::Items>* ItemsOf(const MailBoxData& mail) {
    if (!mail.rewards) return nullptr;
    auto it = mail.rewards->find("items");
    return it == mail.rewards->end() ? nullptr : &it->second;
}

}  // namespace

MailBoxViewLogic::MailBoxViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<MailBoxLogic>(in.logic)),
      _inventoryManager(in.inventoryManager) {}

void MailBoxViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    // Starts a new opening, so requests begun before it carry an older number.
    ++_opening;
    mailView = RootAs<UI_MailView>();
    // Subscribed before the view check below, so a popup whose root is not a UI_MailView can still
    // be closed by the toggle.
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    }
    if (!mailView) return;
    if (mailView->m_BackButton) {
        mailView->m_BackButton->onClick.Set([] {
            AudioService::PostButtonCloseEvent();
            UIToggleMediator::ToggleOff(EUIToggle::MailBox);
        });
    }
    // A raw pointer into the view, set before Init because Init shows the balance through it, and
    // cleared again in OnBeforeRemove.
    m_GammaAmount = mailView->m_GammaBalance ? mailView->m_GammaBalance->m_balance : nullptr;
    UIToggleMediator::ToggleOn(EUIToggle::MailBox);
    Init();
    (void)SetupMailBox();
}

// Shows 0 when nobody is signed in. Call it again after each change to the profile's gamma, as
// AddRewardsToInventory does.
void MailBoxViewLogic::ShowBalance() {
    const APIProfile* profile = UserRuntimeData::SignedInProfile();
    SetText(m_GammaAmount, std::to_string(profile ? profile->GetTotalGamma() : 0));
}

void MailBoxViewLogic::SetLoading(bool visible) {
    if (mailView && mailView->m_Loading) mailView->m_Loading->SetVisible(visible);
}

// Uses mailView without a check; CreatePopup has already returned if there is none.
void MailBoxViewLogic::Init() {
    ShowBalance();
    if (mailView->m_ClaimAllButton)
        mailView->m_ClaimAllButton->onClick.Set([this] { (void)OnClaimAllClicked(); });
    if (mailView->m_DeleteReadButton)
        mailView->m_DeleteReadButton->onClick.Set([this] { (void)OnDeleteClaimedClicked(); });
}

// Rebuilds the side list from a new fetch. It runs on opening and again after claims and
// deletions, so the buttons always go back to the pool first.
loom::Task<void> MailBoxViewLogic::SetupMailBox() {
    if (!mailView || !_logic) co_return;
    const uint64_t opening = _opening;
    SetLoading(true);
    if (mailView->m_ButtonList) mailView->m_ButtonList->RemoveChildrenToPool();
    auto fetch = _logic->ReceiveMessageFromAPI();
    Nullable<APIMailBoxData> answer = co_await fetch;
    if (!Alive(opening)) co_return;
    // Without an answer the list stays empty and the m_hasMails page is left as it was.
    if (answer) {
        const bool hasMails = _logic->HasMails();
        if (mailView->m_hasMails) mailView->m_hasMails->SetSelectedIndex(hasMails ? 1 : 0);
        if (hasMails && answer->data && _logic->MailData()) {
            // The backend's order; the map holds the objects the other steps change.
            for (const auto& sent : *answer->data) {
                // A mail that the answer names but the map does not hold gets no button. A missing
                // id is looked up as the empty string.
                auto it = _logic->MailData()->find(sent.id.value_or(""));
                if (it != _logic->MailData()->end()) AddMailToSideMenu(it->second);
            }
        }
    }
    SetLoading(false);
}

void MailBoxViewLogic::AddMailToSideMenu(const std::shared_ptr<MailBoxData>& mail) {
    // Mails marked as deleted may still be in the map, so they are filtered out here.
    if (!mail || mail->is_deleted || !mailView->m_ButtonList) return;
    auto* button = dynamic_cast<UI_MailListButton*>(mailView->m_ButtonList->AddItemFromPool());
    if (!button) return;
    button->SetName(mail->id.value_or(""));
    button->SetTitle(mail->title.value_or(""));
    // The nowMilliseconds hook, when set, stands in for the clock, which makes the time shown on
    // the button repeatable.
    const int64_t now =
        nowMilliseconds ? nowMilliseconds() : TimeHelper::GetCurrentUnixTimeStampMiliseconds();
    SetText(button->m_DayText, TimeHelper::CalculateTimeDifference(now, mail->expire_at).ToString());
    if (button->m_isRead) button->m_isRead->SetSelectedIndex(mail->is_read ? 1 : 0);
    // The button must not keep a mail alive. If the mail is gone by the time of the press, lock
    // gives null and OnMailButtonClicked returns at once.
    std::weak_ptr<MailBoxData> weak = mail;
    button->onClick.Set([this, button, weak] {
        if (button->m_isRead) button->m_isRead->SetSelectedIndex(1);
        OnMailButtonClicked(weak.lock());
    });
}

void MailBoxViewLogic::OnMailButtonClicked(const std::shared_ptr<MailBoxData>& mail) {
    if (!mail || !mailView || !mailView->m_MailInfoPanel) return;
    auto* panel = mailView->m_MailInfoPanel;
    // Page 0 while the panel is being filled, page 1 at the end. OnDeleteSingleMessageClicked
    // returns to page 0 as well.
    if (mailView->m_readMail) mailView->m_readMail->SetSelectedIndex(0);
    SetText(panel->m_title, mail->title.value_or(""));
    SetText(panel->m_DataText, DateText(mail->created_at));
    SetText(panel->m_SenderNameText, Localized("UILocalization", "HeadquarterMailTitle"));
    if (auto* content = panel->m_MailContent) {
        const APIProfile* profile = UserRuntimeData::SignedInProfile();
        SetText(content->m_PlayerNameText,
                Localized("UILocalization", "Dear") + " " +
                    (profile ? profile->display_name.value_or("") : std::string()) + ",");
        if (content->m_MailInfoTextList) {
            // The message goes into the list's first child; the cast gives null, and the text is
            // skipped, when that child is of another type.
            if (auto* text = dynamic_cast<UI_MailInfoText*>(content->m_MailInfoTextList->GetChildAt(0)))
                SetText(text->m_mailInfoText, mail->message.value_or(""));
        }
    }
    // A mail without rewards shows an empty list, never the last mail's rewards.
    if (mail->rewards && !mail->rewards->empty())
        SetupMailRewards(panel->m_ItemList, panel, *mail);
    else if (panel->m_ItemList)
        panel->m_ItemList->RemoveChildrenToPool();
    // The button handlers capture this copy of the id, not the mail, so they neither extend its
    // life nor depend on it.
    const std::string id = mail->id.value_or("");
    // Sent for unread mails only, so opening the same mail again makes no further call once it is
    // marked as read. Rows are built only by SetupMailBox, which requires _logic.
    if (!mail->is_read) _logic->ReadMessage(id);
    if (panel->m_DeleteButton)
        panel->m_DeleteButton->onClick.Set([this, id] { (void)OnDeleteSingleMessageClicked(id); });
    if (panel->m_ClaimButton)
        panel->m_ClaimButton->onClick.Set([this, id] { (void)OnClaimSingleMailRewardClicked(id); });
    if (panel->m_isClaimed) {
        const auto* items = ItemsOf(*mail);
        // A mail with an empty item list and zero nGammaFree and nPhoton has nothing to claim.
        // With the same empty list but nGammaFree at 50, this is false and the mail can be
        // claimed.
        const bool nothing =
            !mail->rewards || (items && items->empty() && mail->nGammaFree == 0 && mail->nPhoton == 0);
        // The condition covers both operands of the "or": index 1 for nothing to claim or already
        // claimed, 0 otherwise.
        panel->m_isClaimed->SetSelectedIndex(nothing || mail->is_claimed ? 1 : 0);
    }
    if (mailView->m_readMail) mailView->m_readMail->SetSelectedIndex(1);
}

// Serves both the detail panel and the reward display after a claim. The list is emptied first, so
// repeated calls do not pile up rewards.
void MailBoxViewLogic::SetupMailRewards(loom::ui::UIList* itemList, loom::ui::UIComponent* tooltipParent,
                                        const MailBoxData& mail) {
    if (!itemList) return;
    itemList->RemoveChildrenToPool();
    if (const auto* items = ItemsOf(mail)) {
        for (const auto& entry : *items) {
            if (entry.itemID) AddItem(itemList, tooltipParent, *entry.itemID, entry.quantity);
        }
    }
    // Gamma is no entry of the item list, so it gets a cell of its own under the item id
    // "SableGamma", and only when the amount is above zero.
    if (mail.nGammaFree > 0) AddItem(itemList, tooltipParent, "SableGamma", mail.nGammaFree);
}

void MailBoxViewLogic::AddItem(loom::ui::UIList* addToList, loom::ui::UIComponent* tooltipParent,
                               const std::string& itemID, int32_t quantity) {
    // Looked up before a cell is taken from the pool, so an unknown id is logged and leaves no
    // blank cell in the list.
    const ItemDataSO* item = FindItem(itemID, ItemReferenceType::ANY);
    if (!item) {
        Logger::LogError("SetupMailRewards: Unable to find item data for " + itemID);
        return;
    }
    auto* reward = dynamic_cast<UI_MailItem*>(addToList->AddItemFromPool());
    if (!reward) return;
    reward->SetName(itemID);
    if (reward->m_icon) reward->m_icon->SetURL(item->_displayIcon.key());
    SetText(reward->m_amount, std::to_string(quantity));
    // A pooled cell may still carry the handlers of an earlier reward. They are cleared here
    // because the return below, taken when there is no tooltip, would otherwise leave them in
    // place.
    reward->onTouchBegin.Clear();
    reward->onTouchEnd.Clear();
    std::shared_ptr<ItemTooltip> tooltip = makeItemTooltip ? makeItemTooltip(viewId, tooltipParent) : nullptr;
    if (!tooltip) return;
    // Both handlers share ownership of the tooltip, which keeps it alive as long as either is set.
    // The item is a plain pointer, so its data must outlive the cell's handlers.
    reward->onTouchBegin.Set([tooltip, item](loom::ui::EventContext& context) {
        context.CaptureTouch();
        tooltip->Show(*item);
    });
    reward->onTouchEnd.Set([tooltip] { tooltip->Hide(); });
}

// Shared ending for failed requests. Callers check Alive first, so a failure from a closed screen
// raises no popup here.
void MailBoxViewLogic::OnRequestFailed(std::exception_ptr failure) {
    SetLoading(false);
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
}

// The id is taken by value because the coroutine still needs it after the click handler has
// returned.
loom::Task<void> MailBoxViewLogic::OnClaimSingleMailRewardClicked(std::string mailID) {
    if (!mailView || !_logic) co_return;
    const uint64_t opening = _opening;
    SetLoading(true);
    Nullable<MailBoxData> mail;
    std::exception_ptr failure;
    try {
        auto claim = _logic->ClaimSingleMailReward(mailID);
        mail = co_await claim;
    } catch (...) {
        // Only stored here and handled after the Alive check, so success and failure pass through
        // the same test before the view is touched.
        failure = std::current_exception();
    }
    if (!Alive(opening)) co_return;
    if (failure) {
        OnRequestFailed(failure);
        co_return;
    }
    // Rewards are granted only when the returned mail says it is claimed; an empty or unclaimed
    // answer changes neither the inventory nor the balance.
    if (mail && mail->is_claimed) {
        SetupClaimRewardUI(*mail);
        AddRewardsToInventory(*mail);
    }
    SetLoading(false);
}

loom::Task<void> MailBoxViewLogic::OnClaimAllClicked() {
    // With no unclaimed mail the press ends here, without a request or a loading layer.
    if (!mailView || !_logic || !_logic->IsContainUnclaimedMail()) co_return;
    const uint64_t opening = _opening;
    SetLoading(true);
    if (mailView->m_RewardDisplay && mailView->m_RewardDisplay->m_RewardItemList)
        mailView->m_RewardDisplay->m_RewardItemList->RemoveChildrenToPool();
    Nullable<MailBoxData> answer;
    std::exception_ptr failure;
    try {
        auto claim = _logic->ClaimAllMailRewards();
        answer = co_await claim;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!Alive(opening)) co_return;
    if (failure) {
        OnRequestFailed(failure);
        co_return;
    }
    // The answer to a claim of all mails is a single MailBoxData, so the same two steps as for one
    // mail can show and add its rewards. The test here is for rewards, not for is_claimed.
    if (answer && answer->rewards) {
        SetupClaimRewardUI(*answer);
        AddRewardsToInventory(*answer);
    }
    SetLoading(false);
}

// The new fetch at the end runs even when the view has no reward display, so the side list still
// follows the claim.
void MailBoxViewLogic::SetupClaimRewardUI(const MailBoxData& rewards) {
    auto* display = mailView->m_RewardDisplay;
    if (display) {
        if (display->m_RewardItemList) display->m_RewardItemList->RemoveChildrenToPool();
        display->SetVisible(true);
        SetupMailRewards(display->m_RewardItemList, display, rewards);
        if (display->m_ConfirmButton)
            display->m_ConfirmButton->onClick.Set([display] { display->SetVisible(false); });
    }
    (void)SetupMailBox();
}

// Call it once for each successful claim: it adds to the local amounts, so a second call with the
// same data would count the rewards twice.
void MailBoxViewLogic::AddRewardsToInventory(const MailBoxData& mailBoxData) {
    // The inventory given to the screen comes first, the shared instance second; with neither,
    // items are skipped but the currencies below are still added.
    InventoryManager* inventory = _inventoryManager ? _inventoryManager : InventoryManager::Instance();
    if (mailBoxData.rewards && !mailBoxData.rewards->empty() && inventory) {
        if (const auto* items = ItemsOf(mailBoxData)) {
            for (const auto& entry : *items) {
                if (entry.itemID) inventory->AddItemToResourceInventory(*entry.itemID, entry.quantity);
            }
        }
    }
    if (APIProfile* profile = UserRuntimeData::SignedInProfile()) {
        profile->ChangeFreeGamma(mailBoxData.nGammaFree);
        profile->ChangePhoton(mailBoxData.nPhoton);
    }
    // Must follow the profile changes, since it reads the total from that same profile.
    ShowBalance();
}

loom::Task<void> MailBoxViewLogic::OnDeleteSingleMessageClicked(std::string mailID) {
    if (!mailView || !_logic) co_return;
    const uint64_t opening = _opening;
    SetLoading(true);
    // Leaves the detail page before the request goes out; a failed deletion does not bring it
    // back.
    if (mailView->m_readMail) mailView->m_readMail->SetSelectedIndex(0);
    bool deleted = false;
    std::exception_ptr failure;
    try {
        auto request = _logic->DeleteSingleMessage(mailID);
        deleted = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!Alive(opening)) co_return;
    if (failure) {
        OnRequestFailed(failure);
        co_return;
    }
    // The list is rebuilt and the toast shown only when the answer is true; a plain false just
    // ends the loading.
    if (deleted) {
        (void)SetupMailBox();
        GenericPopUpHelper::ShowToast(ToastText("Mail_DeleteAMailSuccess"), ToastPosition::Top);
    }
    SetLoading(false);
}

// Success here means that the request did not throw, as its result is not looked at. The loading
// layer is then left to SetupMailBox, which shows it again and hides it at the end of its run.
loom::Task<void> MailBoxViewLogic::OnDeleteClaimedClicked() {
    if (!mailView || !_logic || !_logic->IsContainClaimedMail()) co_return;
    const uint64_t opening = _opening;
    SetLoading(true);
    std::exception_ptr failure;
    try {
        auto request = _logic->DeleteAllClaimedMail();
        co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!Alive(opening)) co_return;
    if (failure) {
        OnRequestFailed(failure);
        co_return;
    }
    (void)SetupMailBox();
    GenericPopUpHelper::ShowToast(ToastText("Mail_DeleteAllClaimedSuccess"), ToastPosition::Top);
}

void MailBoxViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    // Closing goes through this event: the back button only switches the toggle off, and the view
    // removes itself when the response arrives. Any other toggle-off of the mailbox closes it in
    // the same way.
    if (e.UIToggle == EUIToggle::MailBox && !e.CanToggleOn) CallRemoveSelf();
}

void MailBoxViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // Published while _logic is still at hand, so listeners can work out the unread state from the
    // mails as the screen leaves them. The map is passed as const, and is null without logic.
    if (messageHub)
        messageHub->Publish(
            CheckMailUnreadEvent{_logic ? std::shared_ptr<const MailMap>(_logic->MailData()) : nullptr});
    // Advanced before the view is released, so a request still waiting holds an outdated number.
    // m_GammaAmount points into the view and has to go with it.
    ++_opening;
    m_GammaAmount = nullptr;
    mailView.reset();
}

// The button event goes out before the popup is added, and only if there is a hub; the popup opens
// either way.
void OpenMailBoxScreen() {
    if (auto* hub = ViewHelper::messageHub.get()) hub->Publish(MailBoxButtonEvent{});
    ViewHelper::AddPopup(EViewLogicID::MailBox);
    AudioService::PostButtonClickEvent();
}

// The two registrations belong together: the view logic takes its MailBoxLogic from the screen
// inputs, and without one its fetch, claim and delete coroutines return at once.
void RegisterMailBoxScreen() {
    UIService::SetLogicFactory("MailBoxLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<MailBoxLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(
        EViewLogicID::MailBox, [](const ScreenInputs& in) { return std::make_shared<MailBoxViewLogic>(in); });
}

}  // namespace Quillmoor
