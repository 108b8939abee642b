/*
 * Fills and runs the achievements popup: category pages of rows, a list of point tiers, and the
 * claims made on both. CreatePopup wires the view and starts InitPage, which awaits the fetches in
 * GetAchievementsItems and then draws the current page. Rows are made once, kept in one map per
 * category under an "id#stage" key, and moved in and out of the visible list as the page changes.
 * Both kinds of claim end in UpdatePlayerClaimRewardResult, which updates profile and inventory
 * before it fills the result panel. Each opening and each removal advances _opening, so code that
 * resumes after a wait or an animation checks Alive with its own copy before it touches the view.
 */
#include "ui/shop/AchievementViewLogic.h"

#include <algorithm>
#include <charconv>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DefinitionLookup.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Achievement.h"
#include "generated/ui/Shop.h"
#include "inventory/InventoryManager.h"
#include "platform/ui/UIPackage.h"
#include "shop/achievements/AchievementLogic.h"

namespace Quillmoor {

using namespace Achievement;
using Shop::UI_PurchaseItemDisplay;
using Shop::UI_PurchaseResultPanel;

namespace AchievementRewards {

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;
// Returns at least one part: "C_12" gives "C" and "12", an empty text gives one empty part, and a
// trailing "_" gives an empty last part.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t cut = text.find('_', start);
        parts.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) return parts;
        start = cut + 1;
    }
}
// The second part, or the whole id when it has no "_" (nothing to read past).
std::string SecondPart(const std::string& id) {
    auto parts = Split(id);
    return parts.size() > 1 ? parts[1] : id;
}
}  // namespace

// Builds the inventory's id from the server's: "C_12" becomes "ESSENCE_12", and a bare "12" gives
// the same. With more than two parts only the second counts, so "C_12_x" is "ESSENCE_12" too.
std::string EssenceItemID(const std::string& essenceID) {
    return "ESSENCE_" + SecondPart(essenceID);
}
std::string FragmentItemID(const std::string& fragmentID) {
    return "FRAGMENT_" + SecondPart(fragmentID);
}

// Maps a reward id to the id its item definition is looked up by: "C_12" to "ESSENCE_12", "G_5" to
// "FRAGMENT_5". The prefix is searched for anywhere in the id and "C_" is tried first; here the
// last part is used, not the second. Other ids pass through unchanged.
std::string DisplayItemID(const std::string& id) {
    if (id.find("C_") != std::string::npos) return "ESSENCE_" + Split(id).back();
    if (id.find("G_") != std::string::npos) return "FRAGMENT_" + Split(id).back();
    return id;
}

// A character or gear is enough by itself. Without either, the panel needs a gain of at least 1
// and a known gamma item, since that item's icon would be the only thing on it.
bool ShowsResultPanel(const APIPlayerClaimAchievement::Update& update, int32_t gained, bool gammaItemKnown) {
    if ((update.character && !update.character->empty()) || (update.gear && !update.gear->empty()))
        return true;
    return gained >= 1 && gammaItemKnown;
}

// The inverse of GetAchievementIDAndStage: "A_3" and 2 give "A_3#2". The row maps use this key, so
// stages of one achievement stay separate entries.
std::string AddStageToAchievementID(const std::string& id, int32_t stage) {
    return id + "#" + std::to_string(stage);
}

// Splits at the first '#', so an id must not hold one itself. "A_3#2" gives "A_3" and 2, while a
// key without '#' gives stage 0, which AssignDisplayItem places in no slot.
std::pair<std::string, int32_t> GetAchievementIDAndStage(const std::string& key) {
    auto cut = key.find('#');
    if (cut == std::string::npos) return {key, 0};
    int32_t stage = 0;
    const char* begin = key.data() + cut + 1;
    const char* end = key.data() + key.size();
    auto [ptr, ec] = std::from_chars(begin, end, stage);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end is compared as well: "2x" counts as stage 0, as do an empty or an overflowing number.
    if (ec != std::errc() || ptr != end) stage = 0;
    return {key.substr(0, cut), stage};
}

}  // namespace AchievementRewards

using namespace AchievementRewards;

namespace {

// The number after a "C_" / "G_" prefix; none when the id has another shape.
Nullable<int32_t> NumberAfter(const std::string& id, const char* prefix) {
    auto at = id.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    // The 2 is the length of the prefix, so a caller must pass a prefix of exactly two characters.
    const char* begin = id.data() + at + 2;
    const char* end = id.data() + id.size();
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The number must run to the end of the id: "C_12" gives 12, while "C_", "C_12_a" and a value
    // too large for int32_t give none.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A lookup function set on the class takes precedence over the data manager. The result is null
// when there is no manager, so callers test it or hand it to IconOf.
const ItemDataSO* FindItem(const std::string& id, ItemReferenceType type) {
    if (AchievementViewLogic::findItem) return AchievementViewLogic::findItem(id, type);
    auto* data = DataManager::Instance();
    return data ? data->FindItemByID(id, type) : nullptr;
}
const CatCharacterSO* FindCat(int32_t id) {
    if (AchievementViewLogic::findCat) return AchievementViewLogic::findCat(id);
    return DefinitionLookup::Cat(id);
}
const BaseWeaponSO* FindWeapon(int32_t id) {
    if (AchievementViewLogic::findWeapon) return AchievementViewLogic::findWeapon(id);
    return DefinitionLookup::Weapon(id);
}

// Accepts null and gives an empty URL for it, so the result of FindItem can be passed straight in.
std::string IconOf(const ItemDataSO* item) {
    return item ? item->_displayIcon.key() : std::string();
}

// The order is shared: an index here is the page number in CreatePopup and in
// DisplayAchievementsItems' switch, and the position in UpdateCategoryClaimCount's values. The
// strings also name the side list's buttons. Reordering one means reordering all.
const char* kCategories[] = {AchievementCategory::Mobs, AchievementCategory::Battle,
                             AchievementCategory::Commender};

}  // namespace

AchievementViewLogic::AchievementViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<AchievementLogic>(in.logic)),
      _inventoryManager(in.inventoryManager) {}

void AchievementViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    // Advanced before any task starts, so that a continuation left from an earlier opening no
    // longer matches.
    ++_opening;
    _achievementView = RootAs<UI_AchievementView>();
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    }
    if (!_achievementView) return;
    // The button does not remove the popup itself. It tells the mediator, and the removal is done
    // in OnResponseUIToggleEvent.
    if (_achievementView->m_BackButton)
        _achievementView->m_BackButton->onClick.Set(
            [] { UIToggleMediator::ToggleOff(EUIToggle::Achievement); });
    UIToggleMediator::ToggleOn(EUIToggle::Achievement);
    // The listener for page changes is installed by InitPage once the rows exist, so the first
    // drawing comes from the loading task and not from this selection.
    if (_achievementView->m_page) _achievementView->m_page->SetSelectedIndex(0);
    Show(_achievementView->m_Loading, true);
    // The category buttons choose the page, as the package's button-to-page
    // link would.
    if (auto* side = _achievementView->m_SideButtonList) {
        for (int page = 0; page < 3; ++page) {
            if (auto* button = side->GetChild(kCategories[page])) {
                // The page number is captured by value for each button, and the view is tested
                // again at the click because OnBeforeRemove releases it.
                button->onClick.Set([this, page] {
                    if (_achievementView && _achievementView->m_page)
                        _achievementView->m_page->SetSelectedIndex(page);
                });
            }
        }
    }
    // Null when the component is of another type; rewards are then still booked, just not
    // displayed. The pointer does not own the panel and is cleared together with the view.
    _achievementResultPanel =
        dynamic_cast<UI_PurchaseResultPanel*>(_achievementView->m_AchievementResultPanel);
    if (_achievementResultPanel && _achievementResultPanel->m_ContinueButton)
        _achievementResultPanel->m_ContinueButton->onClick.Set(
            [this] { OnResultPanelContinueButtonClicked(); });
    (void)InitPage();
}

// CreatePopup discards this task, so a failed fetch has to be caught and reported here; no caller
// would receive the exception.
loom::Task<void> AchievementViewLogic::InitPage() {
    // Copied before the first suspension. Reading _opening after a wait would give the number of
    // whichever opening is current by then.
    const uint64_t opening = _opening;
    bool failed = false;
    try {
        auto items = GetAchievementsItems();
        co_await items;
    } catch (...) {
        // The rows made so far stay and the page listener is not installed;
        // the player sees why instead of an endless indicator.
        failed = true;
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    // Tested before either outcome is handled, because the popup can be closed while the fetches
    // run and the view pointer is used without a test below.
    if (!Alive(opening)) co_return;
    if (failed) {
        Show(_achievementView->m_Loading, false);
        co_return;
    }
    // A page chosen while loading is not lost: DisplayAchievementsItems reads the selected index
    // when it first draws, and from here on each change redraws the list.
    if (_achievementView->m_page)
        _achievementView->m_page->onChanged.Set([this] { DisplayAchievementsItems(); });
    if (auto* profile = UserRuntimeData::SignedInProfile())
        SetText(_achievementView->m_AchievementText, std::to_string(profile->AP));
}

// The order matters: rows first, then the player's records, then the point tiers. The closing
// DisplayAchievementsItems needs all three, since the records decide which stage is listed and the
// tiers fill the point list.
loom::Task<void> AchievementViewLogic::GetAchievementsItems() {
    if (!_logic) co_return;
    const uint64_t opening = _opening;
    {
        auto fetchRows = _logic->FetchAllAchievements();
        auto rows = co_await fetchRows;
        // Returning early is no error; InitPage repeats the same check and stops there.
        if (!Alive(opening)) co_return;
        if (rows && _achievementView->m_AchievementList) {
            const std::string url = _achievementView->m_AchievementList->defaultItem;
            for (const auto& row : *rows) {
                // Rows are created on their own instead of being taken from the list's pool,
                // because the maps own them for the whole opening while the list holds one page at
                // a time.
                auto item = std::dynamic_pointer_cast<UI_AchievementListItem>(
                    loom::ui::UIPackage::CreateObjectFromURL(url));
                if (!item || !row.id) continue;
                item->SetName(*row.id);  // rows are found by their achievement
                // Puts in the data that is the same for every player. Progress and state wait for
                // the player's records, which have not been fetched yet.
                UpdateAchievement(*item, _logic->GetAchievementDataSO(*row.id), row);
                RowMap* map = nullptr;
                if (row.type == AchievementCategory::Commender)
                    map = &_commenderItems;
                else if (row.type == AchievementCategory::Battle)
                    map = &_battleItems;
                else if (row.type == AchievementCategory::Mobs)
                    map = &_mobItems;
                // A row of an unknown category is dropped here, since no page would show it.
                if (!map) continue;
                std::string key = AddStageToAchievementID(*row.id, row.stage);
                // The first row for a key wins and a repeat is discarded. The linear search keeps
                // the map in the order the rows arrived, which is the order they are displayed in.
                bool present =
                    std::any_of(map->begin(), map->end(), [&](const auto& e) { return e.first == key; });
                if (!present) map->emplace_back(std::move(key), std::move(item));
            }
        }
        auto fetchRecords = _logic->FetchPlayerAchievements();
        co_await fetchRecords;
        // Checked between the two requests too, so a closed popup does not start the next one.
        if (!Alive(opening)) co_return;
        auto fetchTiers = _logic->FetchAllAPDetails();
        co_await fetchTiers;
    }
    if (!Alive(opening)) co_return;
    DisplayAchievementsItems();
}

// Redraws everything for the selected page. It runs once after loading and then on each page
// change.
void AchievementViewLogic::DisplayAchievementsItems() {
    if (!_achievementView || !_achievementView->m_AchievementList) return;
    // The rows are only taken off the list, not pooled: the category maps still hold them, with
    // their texts and handlers, for the next visit to the page.
    _achievementView->m_AchievementList->RemoveChildren();
    const RowMap* map = nullptr;
    // A view without the page controller counts as page 0. Any other index leaves the map null,
    // which AssignDisplayItem turns into an empty list.
    switch (_achievementView->m_page ? _achievementView->m_page->selectedIndex() : 0) {
        case 2:
            map = &_commenderItems;
            break;
        case 1:
            map = &_battleItems;
            break;
        case 0:
            map = &_mobItems;
            break;
        default:
            break;
    }
    UpdateDisplayItemWithPlayerData(AssignDisplayItem(map));
    UpdateCategoryClaimCount();
    UpdateAPRewardDetails();
    UpdateAchievementOverallUI();
    Show(_achievementView->m_Loading, false);
}

// Picks one row per achievement: that of the next uncompleted stage. With "A#1", "A#2" and "A#3"
// in the map and stage 2 next, the result holds "A#2" with the row from slot 1. Achievements keep
// the order in which their ids were first seen.
AchievementViewLogic::RowMap AchievementViewLogic::AssignDisplayItem(const RowMap* itemList) const {
    RowMap result;
    if (!itemList || itemList->empty() || !_logic) return result;
    std::vector<std::pair<std::string, std::vector<Row>>> slots;  // by id, in the order first seen
    for (const auto& [key, row] : *itemList) {
        auto [id, stage] = GetAchievementIDAndStage(key);
        auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == id; });
        if (it == slots.end()) {
            slots.emplace_back(id, std::vector<Row>(ACHIEVEMENT_STAGE_MAX));
            it = std::prev(slots.end());
        }
        // Stages count from 1 and slots from 0. A stage outside the range, such as the 0 of a
        // malformed key, is skipped and so cannot write past the vector.
        if (stage >= 1 && stage <= ACHIEVEMENT_STAGE_MAX) it->second[static_cast<size_t>(stage) - 1] = row;
    }
    for (const auto& [id, rows] : slots) {
        int32_t stage = _logic->GetNextUncompletedAchievementStage(id);
        // A stage below 1 names no slot, and the subtraction that follows would wrap around once
        // cast to size_t.
        if (stage < 1) continue;
        // A stage above the maximum takes the last slot, which keeps the index in range; the key
        // made from it still carries the stage as reported.
        const size_t slot = std::min<size_t>(static_cast<size_t>(stage) - 1, ACHIEVEMENT_STAGE_MAX - 1);
        // The slot is null when no row was loaded for that stage, and the achievement is then left
        // out.
        if (rows[slot]) result.emplace_back(AddStageToAchievementID(id, stage), rows[slot]);
    }
    return result;
}

void AchievementViewLogic::UpdateDisplayItemWithPlayerData(const RowMap& filteredDisplayItems) {
    if (!_logic || !_achievementView || !_achievementView->m_AchievementList) return;
    for (const auto& [key, row] : filteredDisplayItems) {
        auto [id, stage] = GetAchievementIDAndStage(key);
        auto record = _logic->GetPlayerAchievement(id, stage);
        // Without a record there is no progress or state to show, so the row is not added to the
        // list at all.
        if (!record) continue;
        UpdateAchievementWithPlayerData(*row, *record, id, stage);
        _achievementView->m_AchievementList->AddChild(row);
    }
}

// Writes a stage's fixed data into a row, both when the row is made and when a claimed row moves
// on to its next stage. With no data the row stays as it was.
void AchievementViewLogic::UpdateAchievement(UI_AchievementListItem& row,
                                             const AchievementDataSO* achievementSO,
                                             const Nullable<APIAchievementData>& apiAchievement) {
    if (!apiAchievement) return;
    if (achievementSO) {
        SetText(row.m_title, achievementSO->LocalizedTitle() + " " + std::to_string(apiAchievement->stage));
        if (row.m_icon) row.m_icon->SetURL(achievementSO->_icon.key());
    } else {
        // A missing definition costs only the title and icon; points, gamma and requirement are
        // still filled in from the server's data.
        Logger::LogError("AchievementDataSO is null, achievementID: " + apiAchievement->id.value_or(""));
    }
    SetText(row.m_AchievementPointsText, std::to_string(apiAchievement->AP));
    SetText(row.m_PhotonText, std::to_string(apiAchievement->nGammaFree));
    if (row.m_ProgressBar) {
        row.m_ProgressBar->SetMax(apiAchievement->requirement);
        // A starting value that UpdateAchievementWithPlayerData replaces. A row reused for its
        // next stage thereby drops the progress of the stage before.
        row.m_ProgressBar->SetValue(0);
    }
}

// Adds the player's side to a row. _logic must be set, which the callers have checked. Progress is
// looked up by achievement and not by stage, while the requirement is the stage's own, so the same
// progress fills the bar less at a higher stage.
void AchievementViewLogic::UpdateAchievementWithPlayerData(UI_AchievementListItem& row,
                                                           const APIPlayerAchievement& playerAchievement,
                                                           const std::string& achievementID, int32_t stage) {
    if (row.m_ProgressBar) {
        row.m_ProgressBar->SetMax(playerAchievement.requirement);
        row.m_ProgressBar->SetValue(_logic->GetAchievementMaxProgressByID(achievementID));
    }
    if (!row.m_state) return;
    // "claimed" is looked at only once "achieved" holds, and a claim handler is attached only in
    // the remaining case, achieved but not yet claimed.
    if (!playerAchievement.achieved) {
        row.m_state->SetSelectedPage("progressing");
    } else if (playerAchievement.claimed) {
        row.m_state->SetSelectedPage("claimed");
    } else {
        row.m_state->SetSelectedPage("completed");
        if (row.m_ClaimButton) {
            // The button belongs to the row, so a strong pointer in its handler would form a cycle
            // and keep the row alive after the maps are cleared.
            std::weak_ptr<UI_AchievementListItem> weak =
                std::static_pointer_cast<UI_AchievementListItem>(row.shared_from_this());
            row.m_ClaimButton->onClick.Set([this, weak, achievementID, stage] {
                if (auto self = weak.lock()) (void)ClaimButtonOnClick(self, achievementID, stage);
            });
        }
    }
}

// Row and id are taken by value: they then live in the coroutine's frame and stay valid across the
// wait, whatever happens to the click handler that passed them.
loom::Task<void> AchievementViewLogic::ClaimButtonOnClick(Row row, std::string achievementID, int32_t stage) {
    if (!_logic || !_achievementView) co_return;
    const uint64_t opening = _opening;
    Show(_achievementView->m_Loading, true);
    auto claim = _logic->ClaimPlayerAchievement(achievementID, stage);
    Nullable<APIPlayerClaimAchievement> answer = co_await claim;
    if (!Alive(opening)) co_return;
    if (answer) {
        // Blocks input while the claim animation plays; the finish step lifts it again. The
        // loading indicator is separate and goes down at the end of this method, possibly before
        // the animation is over.
        Show(_achievementView->m_InputBlock, true);
        // Asked after the answer, to learn whether the row has a further stage. If stage 1 was
        // claimed and 2 comes back, the row is refilled for stage 2; if no higher stage comes
        // back, it stays on "claimed".
        const int32_t next = _logic->GetNextUncompletedAchievementStage(achievementID);
        OnClaimedAchievement();
        if (row->m_state) row->m_state->SetSelectedPage("claimed");
        // Everything is captured by value because this may run after the coroutine has ended. The
        // shared row pointer keeps the row alive until then, and Alive is tested again since the
        // popup may close during the animation.
        auto finish = [this, opening, row, achievementID, stage, next, result = *answer] {
            if (!Alive(opening)) return;
            if (next > stage) {
                UpdateAchievement(*row, _logic->GetAchievementDataSO(achievementID),
                                  _logic->GetAchievementData(achievementID, next));
                if (auto record = _logic->GetPlayerAchievement(achievementID, next))
                    UpdateAchievementWithPlayerData(*row, *record, achievementID, next);
            }
            UpdatePlayerClaimRewardResult(result, false);
            Show(_achievementView->m_InputBlock, false);
        };
        // Without an animation the finish step must run directly, or the input block would stay up
        // and the reward would never be booked.
        if (row->m_Claimed)
            row->m_Claimed->Play(finish);
        else
            finish();
    }
    Show(_achievementView->m_Loading, false);
}

// Refreshes the counts and tiers but not the achievement list: redrawing that would replace the
// row whose claim animation is about to play.
void AchievementViewLogic::OnClaimedAchievement() {
    UpdateCategoryClaimCount();
    UpdateAPRewardDetails();
    UpdateAchievementOverallUI();
}

void AchievementViewLogic::UpdateCategoryClaimCount() {
    if (!_logic || !_achievementView || !_achievementView->m_SideButtonList) return;
    auto counts = _logic->AchievementCanClaimCount();
    // Same order as kCategories, since one index reads both arrays.
    const int32_t values[] = {counts.MobCount, counts.BattleCount, counts.CommenderCount};
    for (int i = 0; i < 3; ++i) {
        auto* button = _achievementView->m_SideButtonList->GetChild<UI_AchievementButton>(kCategories[i]);
        if (!button || !button->m_hasNew) continue;
        if (values[i] < 1) {
            button->m_hasNew->SetSelectedIndex(0);
        } else {
            button->m_hasNew->SetSelectedIndex(1);
            SetText(button->m_RighTopText, std::to_string(values[i]));
        }
    }
}

void AchievementViewLogic::UpdateAchievementOverallUI() {
    if (!_logic || !_achievementView) return;
    SetText(_achievementView->m_CompletedText, std::to_string(_logic->AchievementCompleted()) + "/" +
                                                   std::to_string(_logic->TotalAchievements()));
}

// Rebuilds the whole tier list from pooled items, so UpdateAPRewardDetail has to set again what an
// item may still carry from its last use.
void AchievementViewLogic::UpdateAPRewardDetails() {
    if (!_logic || !_achievementView || !_achievementView->m_APList) return;
    _achievementView->m_APList->RemoveChildrenToPool();
    for (const auto& tier : _logic->APRewardDetails()) UpdateAPRewardDetail(tier);
}

// Relies on the caller having checked _logic, the view and the point list. Sets the tier's state
// and amount, then the icon for one of its rewards.
void AchievementViewLogic::UpdateAPRewardDetail(const APRewardDetail& rewardDetail) {
    auto* item = dynamic_cast<UI_APListItem*>(_achievementView->m_APList->AddItemFromPool());
    if (!item) return;
    const int32_t ap = rewardDetail.ap;
    item->SetName(std::to_string(ap));
    // A pooled item may still hold the click handler of another tier, which would claim the wrong
    // amount. It is cleared for every state, and a new one is set only for a claimable tier.
    if (item->m_ClaimButton) item->m_ClaimButton->onClick.Clear();
    if (item->m_state) {
        const APIProfile* profile = UserRuntimeData::SignedInProfile();
        // Claimed is tested first, so it holds whatever the points are. Otherwise the points must
        // reach the tier: with 300 points, tier 300 is claimable and tier 301 is not. With no
        // signed-in profile nothing unclaimed can be claimed.
        if (_logic->IsAPClaimed(ap)) {
            item->m_state->SetSelectedPage("claimed");
        } else if (!profile || profile->AP < ap) {
            item->m_state->SetSelectedPage("unclaimable");
        } else {
            item->m_state->SetSelectedPage("claimable");
            if (item->m_ClaimButton) {
                std::weak_ptr<loom::ui::UIObject> weak = item->shared_from_this();
                item->m_ClaimButton->onClick.Set([this, weak, ap] {
                    if (auto self = weak.lock()) (void)ClaimAPTier(self, ap);
                });
            }
        }
    }
    SetText(item->m_ApAmount, std::to_string(ap));

    UI_itemicon* icon = item->m_IconHolder;
    if (!icon) return;
    const auto* rewards = rewardDetail.rewards ? &*rewardDetail.rewards : nullptr;
    auto nonEmpty = [](const auto& list) { return list && !list->empty(); };
    std::string iconURL;
    Nullable<ERarity> rarity;
    Nullable<EAttribute> attribute;
    // One icon stands for the whole tier, chosen in the order characters, gears, items. Within the
    // chosen kind the first id with a known definition is used, and a tier without any of them
    // shows the gamma icon.
    if (rewards && nonEmpty(rewards->characters)) {
        if (icon->m_Type) icon->m_Type->SetSelectedPage("Character");
        // Set before the search, so a character tier keeps the lowest named rarity even when no id
        // resolves. Rarity stays empty only for items and gamma, which is how the code below tells
        // them apart.
        rarity = ERarity::N;
        for (const auto& id : *rewards->characters) {
            auto number = NumberAfter(id, "C_");
            const CatCharacterSO* cat = number ? FindCat(*number) : nullptr;
            if (!cat) continue;
            iconURL = cat->_icon.key();
            rarity = cat->Rarity();
            if (!cat->Attributes().empty()) attribute = cat->Attributes().front();
            break;
        }
    } else if (rewards && nonEmpty(rewards->gears)) {
        if (icon->m_Type) icon->m_Type->SetSelectedPage("Weapon");
        rarity = ERarity::N;
        for (const auto& id : *rewards->gears) {
            auto number = NumberAfter(id, "G_");
            const BaseWeaponSO* weapon = number ? FindWeapon(*number) : nullptr;
            if (!weapon) continue;
            iconURL = weapon->icon;
            // The weapon's rarity is a plain number; the clamp keeps it within the five entries of
            // kRarityNames, so 7 is read as 4, "SSR".
            rarity = static_cast<ERarity>(std::clamp(weapon->rarity, 0, 4));
            if (weaponBaseAttributes) {
                auto attributes = weaponBaseAttributes(*weapon);
                if (!attributes.empty()) attribute = attributes.front();
            }
            break;
        }
    } else if (rewards && nonEmpty(rewards->items)) {
        if (icon->m_Type) icon->m_Type->SetSelectedPage("Item");
        for (const auto& entry : *rewards->items) {
            if (!entry.itemID) continue;
            if (const ItemDataSO* found = FindItem(*entry.itemID, ItemReferenceType::ANY)) {
                iconURL = IconOf(found);
                break;
            }
        }
    } else {
        if (icon->m_Type) icon->m_Type->SetSelectedPage("Item");
        iconURL = IconOf(FindItem("SableGamma", ItemReferenceType::OTHER));
    }
    auto rarityControllers = {icon->m_RarityBg ? icon->m_RarityBg->m_Rarity : nullptr,
                              icon->m_RarityFrame ? icon->m_RarityFrame->m_Rarity : nullptr};
    // Items and gamma have neither rarity nor attribute. Both are reset explicitly because the
    // pooled icon may have shown a character or weapon before.
    if (!rarity) {
        for (auto* c : rarityControllers)
            if (c) c->SetSelectedIndex(0);
        Show(icon->m_Attribute, false);
    } else {
        // Both tables are indexed by the enum's value, so their order must follow EAttribute and
        // ERarity.
        static const char* kAttributeNames[] = {"Strength", "Tech", "Occult"};
        static const char* kRarityNames[] = {"UNKNOWN", "N", "R", "SR", "SSR"};
        if (attribute && icon->m_Attribute && icon->m_Attribute->m_Attribute) {
            const int index = static_cast<int>(*attribute);
            if (index >= 0 && index < 3)
                icon->m_Attribute->m_Attribute->SetSelectedPage(kAttributeNames[index]);
        }
        for (auto* c : rarityControllers)
            if (c) c->SetSelectedPage(kRarityNames[static_cast<int>(*rarity)]);
        Show(icon->m_Attribute, true);
    }
    // Set even when empty, so that a reused icon does not keep the picture of its previous tier.
    if (icon->m_Icon) icon->m_Icon->SetURL(iconURL);
}

// Claims a point tier. The shared pointer keeps the tier's item alive while the request runs, even
// if the list is rebuilt meanwhile.
loom::Task<void> AchievementViewLogic::ClaimAPTier(std::shared_ptr<loom::ui::UIObject> tierItem, int32_t ap) {
    if (!_logic || !_achievementView) co_return;
    const uint64_t opening = _opening;
    Show(_achievementView->m_Loading, true);
    // Declared outside the try block because the answer is used after it, once the popup is known
    // to be open.
    Nullable<APIPlayerClaimAchievement> answer;
    bool failed = false;
    try {
        auto claim = _logic->ClaimAPReward(ap);
        answer = co_await claim;
    } catch (...) {
        failed = true;
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    if (!Alive(opening)) co_return;
    // A failed request must not leave the indicator up over a usable screen.
    Show(_achievementView->m_Loading, false);
    if (failed || !answer) co_return;
    auto* item = dynamic_cast<UI_APListItem*>(tierItem.get());
    // Raised only after the failed and empty answers have left, as the finish step below is what
    // takes it down.
    Show(_achievementView->m_InputBlock, true);
    auto finish = [this, opening, result = *answer] {
        if (!Alive(opening)) return;
        Show(_achievementView->m_InputBlock, false);
        UpdatePlayerClaimRewardResult(result, true);
    };
    // The page is switched before the animation starts, so the tier no longer reads as claimable
    // while it plays.
    if (item && item->m_state) item->m_state->SetSelectedPage("claimed");
    if (item && item->m_Claimed)
        item->m_Claimed->Play(finish);
    else
        finish();
}

// Books a claim's result and shows it. The update carries new totals, not differences. Profile and
// inventory come first and the panel last, so a missing panel loses only the display.
void AchievementViewLogic::UpdatePlayerClaimRewardResult(const APIPlayerClaimAchievement& result,
                                                         bool isAPReward) {
    if (!result.update || !_achievementView) return;
    const auto& update = *result.update;
    APIProfile* profile = UserRuntimeData::SignedInProfile();
    // For a tier claim the update's points are not read, and the displayed total stays as it is.
    if (!isAPReward) {
        SetText(_achievementView->m_AchievementText, std::to_string(update.ap));
        if (profile) profile->SetAP(update.ap);
    }
    // Must be worked out before SetFreeGamma overwrites the old total: with 120 before and 150 in
    // the update, the gain is 30. Without a profile the old total counts as 0.
    const int32_t gained = update.nGammaFree - (profile ? profile->nGammaFree.value_or(0) : 0);
    if (profile) {
        profile->SetFreeGamma(update.nGammaFree);
        profile->SetPhoton(update.nPhoton);
    }
    // Published after the profile has its new totals, so a listener that reads the profile sees
    // them.
    if (messageHub) messageHub->Publish(UpdateCurrencyEvent{});

    InventoryManager* inventory = _inventoryManager ? _inventoryManager : InventoryManager::Instance();
    std::vector<std::pair<std::string, int32_t>> shownResources;  // id to quantity, as one map
    // A repeated id replaces the quantity instead of adding to it and keeps its first position: 5
    // followed by 8 shows 8.
    auto remember = [&](const std::string& id, int32_t quantity) {
        auto it = std::find_if(shownResources.begin(), shownResources.end(),
                               [&](const auto& e) { return e.first == id; });
        if (it == shownResources.end())
            shownResources.emplace_back(id, quantity);
        else
            it->second = quantity;
    };
    if (update.essence) {
        for (const auto& e : *update.essence) {
            if (!e.id) continue;
            // The inventory gets the converted id, while the panel's list remembers the raw one,
            // which DisplayItemID converts when the icon is looked up.
            if (inventory) inventory->OnResourceInventoryListUpdateByItemID(EssenceItemID(*e.id), e.quantity);
            remember(*e.id, e.quantity);
        }
    }
    if (update.fragment) {
        for (const auto& f : *update.fragment) {
            if (!f.id) continue;
            if (inventory)
                inventory->OnResourceInventoryListUpdateByItemID(FragmentItemID(*f.id), f.quantity);
            remember(*f.id, f.quantity);
        }
    }
    if (update.resource_items) {
        for (const auto& r : *update.resource_items) {
            if (!r.itemID) continue;
            if (inventory) inventory->OnResourceInventoryListUpdateByItemID(*r.itemID, r.quantity);
            remember(*r.itemID, r.quantity);
        }
    }

    auto* panel = _achievementResultPanel;
    if (!panel || !panel->m_PurchaseItemList) return;
    auto* list = panel->m_PurchaseItemList;
    list->RemoveChildrenToPool();
    // Adds one entry to the panel's list. An amount of none hides the number, as for characters
    // and gear; it is set either way because the entries are pooled.
    auto addDisplay = [list](const std::string& iconURL, Nullable<int32_t> amount) {
        auto* display = dynamic_cast<UI_PurchaseItemDisplay*>(list->AddItemFromPool());
        if (!display) return;
        if (display->m_ItemImage) display->m_ItemImage->SetURL(iconURL);
        Show(display->m_amount, amount.has_value());
        if (amount) SetText(display->m_amount, std::to_string(*amount));
    };
    const bool hasCharacter = update.character && !update.character->empty();
    const bool hasGear = update.gear && !update.gear->empty();
    if (hasCharacter || hasGear) {
        if (_logic) {
            _logic->UpdateCharacterList(update.character);
            _logic->UpdateGearList(update.gear);
        }
        if (panel->m_PurchaseContent) {
            // The gamma gain has its own field here, since the list is taken up by characters,
            // gear and resources. In the other branch gamma becomes a list entry and this field is
            // hidden.
            Show(panel->m_PurchaseContent, gained > 0);
            if (gained > 0) SetText(panel->m_PurchaseContent->m_Amount, std::to_string(gained));
        }
        // value_or supplies an empty list, as only one of character and gear needs to be present
        // in this branch.
        for (const auto& character :
             update.character.value_or(std::vector<APIInventorySchemaV2::InvCharacter>{})) {
            auto number = NumberAfter(character.itemID.value_or(""), "C_");
            const CatCharacterSO* cat = number ? FindCat(*number) : nullptr;
            // An unknown character or weapon still gets an entry, with an empty icon, whereas a
            // resource without a definition is skipped below.
            addDisplay(cat ? cat->_icon.key() : std::string(), std::nullopt);
        }
        for (const auto& gear : update.gear.value_or(std::vector<APIInventorySchemaV2::InvGear>{})) {
            auto number = NumberAfter(gear.itemID.value_or(""), "G_");
            const BaseWeaponSO* weapon = number ? FindWeapon(*number) : nullptr;
            addDisplay(weapon ? weapon->icon : std::string(), std::nullopt);
        }
        for (const auto& [id, quantity] : shownResources) {
            if (const ItemDataSO* item = FindItem(DisplayItemID(id), ItemReferenceType::ANY))
                addDisplay(IconOf(item), quantity);
        }
    } else {
        const ItemDataSO* gamma = gained >= 1 ? FindItem("SableGamma", ItemReferenceType::OTHER) : nullptr;
        if (!ShowsResultPanel(update, gained, gamma != nullptr)) return;
        addDisplay(IconOf(gamma), gained);
        Show(panel->m_PurchaseContent, false);
    }

    Show(panel, true);
    // A delay from an earlier result may still be running and would unlock the button too soon for
    // this one, so it is stopped and the button locked again. The flag is cleared only in
    // OnBeforeRemove, not when the delay ends.
    if (_hasResultPanelTween) {
        _achievementResultPanelTween.Kill();
        Show(panel->m_TapText, false);
        if (panel->m_ContinueButton) panel->m_ContinueButton->SetTouchable(false);
    }
    _hasResultPanelTween = true;
    const uint64_t opening = _opening;
    // Holds the continue button back for a moment after the panel appears. The raw panel pointer
    // is used only if Alive confirms that the same opening is still up.
    _achievementResultPanelTween = loom::tween::DelayedCall(
        1.0f,
        [this, opening, panel] {
            if (Alive(opening)) DelayResultPanelContinueButton(panel);
        },
        true);
}

void AchievementViewLogic::DelayResultPanelContinueButton(UI_PurchaseResultPanel* resultPanel) {
    if (!resultPanel) return;
    Show(resultPanel->m_TapText, true);
    if (resultPanel->m_ContinueButton) resultPanel->m_ContinueButton->SetTouchable(true);
}

// Only hides the panel; the reward was already booked before it was shown.
void AchievementViewLogic::OnResultPanelContinueButtonClicked() {
    AudioService::PostButtonClickEvent();
    Show(_achievementResultPanel, false);
}

// Removes the popup when its own toggle is answered with "not on", which is the path the back
// button relies on. Answers about other screens are ignored.
void AchievementViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle == EUIToggle::Achievement && !e.CanToggleOn) CallRemoveSelf();
}

// Lets go of the rows. Their click handlers hold only weak pointers and so do not keep them alive.
void AchievementViewLogic::Reset() {
    _mobItems.clear();
    _battleItems.clear();
    _commenderItems.clear();
}

// Stops the pending delay and advances _opening, so requests and animations still under way find
// themselves outdated when they resume. The panel pointer is cleared before the view is released,
// so it never outlasts its owner here.
void AchievementViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (_hasResultPanelTween) _achievementResultPanelTween.Kill();
    _hasResultPanelTween = false;
    Reset();
    ++_opening;
    _achievementResultPanel = nullptr;
    _achievementView.reset();
}

// The event is skipped when there is no message hub, but the popup is requested in either case.
void OpenAchievementScreen() {
    if (auto* hub = ViewHelper::messageHub.get()) hub->Publish(AchievementButtonEvent{});
    ViewHelper::AddPopup(EViewLogicID::Achievement);
}

// Registers how the screen's logic and view are built. The view is filed under the same id that
// OpenAchievementScreen passes to AddPopup. The logic factory ignores its inventory argument; the
// view takes the inventory from its ScreenInputs.
void RegisterAchievementScreen() {
    UIService::SetLogicFactory("AchievementLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<AchievementLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::Achievement, [](const ScreenInputs& in) {
        return std::make_shared<AchievementViewLogic>(in);
    });
}

}  // namespace Quillmoor
