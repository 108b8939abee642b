/*
 * Fills the seven-day check-in view, sends the day's check-in and marks the day it returned.
 * `Init` decides whether the panel is active and whether an automatic opening goes into the start
 * queue, while the reward button only displays. Both ways fill the days through
 * `SetupDailyBonusUI`, which also rebuilds the map from widget to item name that `CheckInReward`
 * reads afterwards. So the days must be filled before a check-in result is marked.
 */
#include "ui/shop/DailyBonusPanel.h"

#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/CombatEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/ui/ActionQueue.h"
#include "generated/ui/HomeSpace.h"
#include "shop/rewards/DailyBonus.h"

namespace Quillmoor {

using HomeSpace::UI_LargeDailyBonusItem;
using HomeSpace::UI_SmallDailyBonusItem;

namespace {

// Returns a reference, so the empty map is static: a profile without details still yields
// something that outlives the call, and its progress reads as an empty map.
const DailyBonus::ProgressMap& ProgressOf(const PlayerProfile& profile) {
    static const DailyBonus::ProgressMap none;
    const auto& p = profile.Profile();
    return p && p->details ? p->details->checkInProgress : none;
}

template <class Item>
void Fill(Item& item, const DailyBonus::Day& day, DailyBonus::Marks marks, int dayNumber) {
    item.m_isReceived->SetSelectedIndex(marks.received ? 1 : 0);
    item.m_isToday->SetSelectedIndex(marks.today ? 1 : 0);
    // The type's enum value is used directly as the page index, so the enum order and the pages of
    // `m_type` have to stay in step.
    item.m_type->SetSelectedIndex(static_cast<int>(day.type));
    if (!day.icon.empty()) item.m_icon->SetURL(day.icon);
    item.m_DayText->SetText(
        Localization::LocalizationData::GetLocaleString("UILocalization", "DayCount", dayNumber));
    item.m_ItemAmount->SetText(day.quantity);
}

}  // namespace

UI_DailyBonusPanel::UI_DailyBonusPanel(std::shared_ptr<HomeSpace::UI_DailyBonusPanel> view, IMessageHub* hub)
    : view_(std::move(view)), hub_(hub) {}

bool UI_DailyBonusPanel::active() const {
    return profile_ && profile_->GetDailyBonusData();
}

void UI_DailyBonusPanel::Init(ActionQueue* homeSpaceViewStartActionQueue) {
    auto* data = UserRuntimeData::Instance.get();
    // Returning before `profile_` is set is what makes the panel inactive: `active()` stays false,
    // and the reward button and the fill then do nothing.
    if (!data || !DailyBonus::PanelActive(data->playerProfile)) return;
    profile_ = &data->playerProfile;
    view_->m_CloseBtn->onClick.Add([this] { CloseButtonOnClick(); });
    view_->m_CloseWindow->onClick.Add([this] { CloseButtonOnClick(); });
    const auto& campaign = profile_->GetDailyBonusData();
    if (!DailyBonus::ShouldQueueAutoCheckIn(campaign ? &*campaign : nullptr, ProgressOf(*profile_),
                                            PlayerProfile::DailyBonusId))
        return;
    if (!homeSpaceViewStartActionQueue) return;
    homeSpaceViewStartActionQueue->AddAction([this] {
        Show();
        BlockInput(true);
        AutoCheckInReward();
    });
    // These listeners are added beside the plain close ones, so closing the automatic opening also
    // moves the start queue on. `RewardButtonOnClick` uses `Set` on both buttons, which drops them
    // again; a later viewing therefore doesn't advance the queue.
    view_->m_CloseBtn->onClick.Add(
        [homeSpaceViewStartActionQueue] { homeSpaceViewStartActionQueue->ProceedToNextAction(); });
    view_->m_CloseWindow->onClick.Add(
        [homeSpaceViewStartActionQueue] { homeSpaceViewStartActionQueue->ProceedToNextAction(); });
}

void UI_DailyBonusPanel::Show() {
    view_->SetVisible(true);
}

void UI_DailyBonusPanel::BlockInput(bool block) {
    if (hub_) hub_->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::FullScreenUI, !block});
}

void UI_DailyBonusPanel::RewardButtonOnClick() {
    if (!active()) return;
    Show();
    BlockInput(true);
    view_->m_CloseBtn->onClick.Set([this] { CloseButtonOnClick(); });
    view_->m_CloseWindow->onClick.Set([this] { CloseButtonOnClick(); });
    SetupDailyBonusUI();
}

void UI_DailyBonusPanel::CloseButtonOnClick() {
    view_->SetVisible(false);
    BlockInput(false);
}

void UI_DailyBonusPanel::SetupDailyBonusUI() {
    if (!active()) return;
    const int32_t count = DailyBonus::CheckInCount(ProgressOf(*profile_), PlayerProfile::DailyBonusId);
    // Children go back to the pool and the names are cleared together, because a pooled widget can
    // come back for another day and the map is keyed by widget address.
    view_->m_small_icon_list->RemoveChildrenToPool();
    itemNames_.clear();
    const auto days = DailyBonus::Days(*profile_->GetDailyBonusData());
    // Indexes 0 to 5 go into the small list and index 6 into the large widget; further days are
    // ignored. The label is index + 1, so index 6 reads as day 7.
    for (size_t i = 0; i < days.size() && i <= 6; ++i) {
        const int index = static_cast<int>(i);
        const auto marks = DailyBonus::MarksOf(index, count);
        if (index == 6) {
            Fill(*view_->m_LargeDailyBonusItem, days[i], marks, index + 1);
            itemNames_[view_->m_LargeDailyBonusItem] = days[i].name;
        } else if (auto* item =
                       dynamic_cast<UI_SmallDailyBonusItem*>(view_->m_small_icon_list->AddItemFromPool())) {
            Fill(*item, days[i], marks, index + 1);
            itemNames_[item] = days[i].name;
        }
    }
}

std::string UI_DailyBonusPanel::ItemName(const loom::ui::UIObject* item) const {
    auto it = itemNames_.find(item);
    return it == itemNames_.end() ? std::string() : it->second;
}

loom::Task<void> UI_DailyBonusPanel::AutoCheckInReward() {
    SetupDailyBonusUI();
    auto checkIn = CheckInReward();
    co_await checkIn;
}

loom::Task<void> UI_DailyBonusPanel::CheckInReward() {
    // Clearing the old click listener first keeps the input cover up during the request and the
    // animation; a listener left from an earlier result would let a click hide it early.
    view_->m_InputBlock->onClick.Clear();
    view_->m_InputBlock->SetVisible(true);
    // The panel can be destroyed while the request runs. The weak pointer lives in the coroutine
    // and is tested before members are touched again.
    std::weak_ptr<bool> alive = alive_;
    auto request = DailyBonus::CheckIn(PlayerProfile::DailyBonusId);
    auto result = co_await request;
    if (alive.expired()) co_return;
    if (!result || !result->refreshed) {
        // A failed check-in or refresh leaves the panel closable.
        view_->m_InputBlock->SetVisible(false);
        co_return;
    }
    // The count already includes this check-in, so the day received is child n - 1: a count of 3
    // marks child 2, and 7 marks the large item. Another count marks nothing, but the animation
    // still plays.
    const int32_t n = result->progress.checkInCount;
    loom::ui::UIObject* received = nullptr;
    if (n >= 1 && n <= 6 && n - 1 < view_->m_small_icon_list->numChildren()) {
        received = view_->m_small_icon_list->GetChildAt(n - 1);
    } else if (n == 7) {
        received = view_->m_LargeDailyBonusItem;
    }
    // Generic because the small and large items are unrelated widget types that share these member
    // names; the casts below let at most one of them be marked.
    auto mark = [this](auto* item) {
        item->m_isToday->SetSelectedIndex(1);
        item->m_isReceived->SetSelectedIndex(1);
        if (!item->m_icon->url().empty()) view_->m_ItemIcon->SetURL(item->m_icon->url());
        view_->m_ItemName->SetText(ItemName(item));
    };
    if (auto* small = dynamic_cast<UI_SmallDailyBonusItem*>(received)) mark(small);
    if (auto* large = dynamic_cast<UI_LargeDailyBonusItem*>(received)) mark(large);
    view_->m_ShowReceivedItem->Play([this, alive] {
        if (alive.expired()) return;
        view_->m_InputBlock->onClick.Add([this] {
            view_->m_ReceiveResult->SetVisible(false);
            view_->m_InputBlock->SetVisible(false);
        });
    });
}

}  // namespace Quillmoor
