/*
 * Drives the use-item popup from opening to close: CreatePopup reads the view information and
 * hides the content, and PopupCreatedAsync picks the fuel panel, the amount slider or the chest
 * page one frame later. The logic class talks to the backend and turns its failures into null
 * results; the view logic turns those into an error popup or a close. Work that waits carries the
 * number of its opening and compares it with _opening after each wait, so an answer that comes
 * late cannot touch a closed popup or a newer opening. A chest claim runs from the confirm button
 * through FetchRewardsAsync, an inventory refresh and the reward display.
 */
#include "ui/inventory/UseItemPopupViewLogic.h"

#include <cmath>

#include "backend/facade/APIChest.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationManager.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/QuillmoorFairyGUIUtility.h"
#include "generated/ui/MailBox.h"
#include "generated/ui/UseItemPopup.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UIText.h"
#include "ui/inventory/RestoreFuelPanel.h"
#include "ui/loadout/BackpackTooltips.h"
#include "ui/loadout/LoadoutWidgets.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::InventoryUI {

namespace {
using loom::ui::nullsafe::SetText;

// Does nothing without a controller, so callers can pass view members unchecked.
void SetPage(loom::ui::Controller* c, const std::string& page) {
    if (c) c->SetSelectedPage(page);
}
void SetIndex(loom::ui::Controller* c, int index) {
    if (c) c->SetSelectedIndex(index);
}
// A missing translation falls back to the key itself, so the player sees the key rather than a
// blank.
std::string Localized(const char* table, const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString(table, key).value_or(key);
}
// The returned text is used as a page name of the m_GachaRarity controller, so it must match the
// pages there.
const char* RarityName(ERarity r) {
    switch (r) {
        case ERarity::N:
            return "N";
        case ERarity::R:
            return "R";
        case ERarity::SR:
            return "SR";
        case ERarity::SSR:
            return "SSR";
        // Reachable because a weapon's rarity is a plain value cast to ERarity at the call, and
        // that cast does not check the range.
        default:
            return "UNKNOWN";
    }
}
// Shows a picture; weapons lie at 45 degrees.
void ShowPicture(loom::ui::UILoader* loader, const RewardObject& o) {
    // List entries come from a pool, so the rotation is set back to 0 first; otherwise an item
    // shown in an entry that held a weapon would stay tilted at 45 degrees.
    if (!loader) return;
    loader->SetRotation(0);
    if (o.weapon) {
        loader->SetURL(o.weapon->icon);
        loader->SetRotation(45);
    } else if (o.character) {
        loader->SetURL(o.character->_icon.key());
    } else if (o.item) {
        loader->SetURL(o.item->_displayIcon.key());
    }
}
// The base attributes of a weapon (from its gear stats) or a cat.
std::vector<EAttribute> BaseAttributes(const RewardObject& o) {
    if (o.character) return o.character->Attributes();
    // The weapon record carries no gear stats itself; they come from the full BaseWeaponSO.
    // Without one the list is empty, and the caller still passes it on to ShowAttributes.
    const auto* full = o.weapon ? Weapons::BaseWeaponSO::From(o.weapon) : nullptr;
    return full ? full->GearStat().GetBaseAttributes() : std::vector<EAttribute>{};
}
// The six base values of a cat from the backend's texts; none when one is
// missing or not a decimal integer (the block would show made-up numbers).
std::optional<Agents::CatCharacterStat> BaseStat(const CharacterBaseData& data) {
    // The values go to the CatCharacterStat constructor by position, so the order of names must
    // stay the order of its parameters. Tech comes before Occult here, unlike in the attack and
    // defence table of ShowCharacterDetail.
    int32_t v[6] = {};
    const char* names[6] = {"Strength", "Tech", "Occult", "Agility", "Vitality", "Resilience"};
    for (int i = 0; i < 6; ++i) {
        auto it = data.attributes.find(names[i]);
        const std::string text = it == data.attributes.end() ? std::string() : it->second;
        size_t used = 0;
        try {
            v[i] = std::stoi(text, &used);
        } catch (...) {
            used = 0;
        }
        // stoi stops at the first character it cannot use, so the count of characters read is
        // compared with the length: "12.5" gives 12 with 2 of 4 characters used and is refused. A
        // missing attribute arrives here as empty text and is refused too.
        if (text.empty() || used != text.size()) {
            loom::Log::Error("UseItemPopupViewLogic.OnChestItemClicked: " + data.id + " has no whole " +
                             names[i] + " value: '" + text + "'");
            return std::nullopt;
        }
    }
    return Agents::CatCharacterStat(v[0], v[1], v[2], v[3], v[4], v[5]);
}
// Returns the fallback when the object is not a text field or its text does not start with a
// number that fits an int. Trailing characters are ignored, unlike in BaseStat.
int32_t ReadInt(loom::ui::UIObject* o, int32_t fallback) {
    auto* t = dynamic_cast<loom::ui::UITextField*>(o);
    if (!t) return fallback;
    try {
        return std::stoi(t->text());
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// ---- logic

RewardObject UseItemPopupLogic::GetItemObjectFromID(const std::string& type, const std::string& fullItemID) {
    // The number is whatever follows the last underscore, or the whole ID when there is none:
    // "FUEL_001" gives "001" and so 1.
    auto at = fullItemID.rfind('_');
    std::string last = at == std::string::npos ? fullItemID : fullItemID.substr(at + 1);
    int32_t n = 0;
    // At most nine digits are accepted, so the largest value is 999999999 and stoi cannot
    // overflow. Signs, spaces and empty text fail the check as well.
    bool number = !last.empty() && last.size() < 10;
    for (char c : last) number = number && c >= '0' && c <= '9';
    if (number) n = std::stoi(last);
    // This applies to every type, including plain items, although an item is then looked up by its
    // full ID and not by the number.
    if (!number) {
        loom::Log::Error("UseItemPopupViewLogic.GetItemObjectFromID(): Unable to get item object from ID: " +
                         fullItemID);
        return {};
    }
    RewardObject o;
    if (type == "gear") {
        auto* agents = AgentDataManager::Instance();
        o.weapon = agents ? agents->GetBaseWeaponSO(n) : nullptr;
    } else if (type == "character") {
        auto* agents = AgentDataManager::Instance();
        o.character = agents ? agents->GetCharacterSO(n) : nullptr;
    } else if (auto* data = DataManager::Instance()) {
        o.item = data->FindItemByID(fullItemID, ItemReferenceType::ANY);
    }
    // The object can still be empty here, when the manager is absent or the lookup finds nothing;
    // no error is logged for that, so callers test it with operator bool.
    return o;
}

// The ID is taken by value because it is used again as the cache key after the wait, when a
// reference to the caller's string might no longer be valid.
loom::Task<Nullable<APIChestData>> UseItemPopupLogic::FetchChestByIDAsync(std::string chestID) {
    auto it = _chestData.find(chestID);
    if (it != _chestData.end()) co_return it->second;
    Nullable<APIChestData> chest;
    try {
        auto call = APIChest::FetchChestByID(chestID);
        chest = co_await call;
    } catch (...) {
        loom::Log::Error("UseItemPopupLogic.FetchChestByIDAsync: " +
                         loom::ExceptionMessage(std::current_exception()));
    }
    // A null answer is not stored, so the next opening of the same chest asks the backend again. A
    // stored chest is served from the map for as long as this logic object lives.
    if (chest) _chestData[chestID] = *chest;
    co_return chest;
}

// Null means the call failed or gave no answer, while an empty list means it was answered without
// rewards. SetupRewardUIAsync treats the two differently, so the exception must not turn into an
// empty list here.
loom::Task<Nullable<std::vector<APIChestData::APIChestReward>>> UseItemPopupLogic::FetchRewardsAsync(
    std::string chestID, int32_t openedAmount, std::string selectedItemID) {
    Nullable<std::vector<APIChestData::APIChestReward>> rewards;
    try {
        auto call = APIChest::ClaimChestReward(std::move(chestID), openedAmount, std::move(selectedItemID));
        rewards = co_await call;
    } catch (...) {
        loom::Log::Error("UseItemPopupLogic.FetchRewardsAsync: " +
                         loom::ExceptionMessage(std::current_exception()));
    }
    co_return rewards;
}

loom::Task<void> UseItemPopupLogic::UpdateInventoryDataAsync() {
    if (auto* data = UserRuntimeData::Instance.get()) {
        auto refresh = data->playerInventoryData.FetchInventoryDataAsync(
            {InventoryType::character, InventoryType::gear, InventoryType::resource_inventories});
        co_await refresh;
    }
    // Published after the fetch has finished, because the tab refills from the data just read;
    // sent earlier it would show the old amounts. Without user data the fetch is skipped and the
    // event still goes out.
    if (messageHub) messageHub->Publish(UpdateInventoryTabEvent{});
}

// ---- view logic

UseItemPopupViewLogic::UseItemPopupViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<UseItemPopupLogic>(in.logic)) {}

// Defined here because the header only declares UI_RestoreFuelPanel and UI_ItemIcon, and
// unique_ptr needs the complete types to delete them.
UseItemPopupViewLogic::~UseItemPopupViewLogic() = default;

void UseItemPopupViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    // Marks this opening. OnBeforeRemove raises the counter too, so a coroutine holding the value
    // 1 sees 2 after the close and 3 after the next opening, and stops in both cases.
    const int opening = ++_opening;
    _view = RootAs<UseItemPopup::UI_UseItemPopupView>();
    // Every opening stands on its own view information.
    _itemDataSO = Info<const ItemDataSO*>("ItemSO").value_or(nullptr);
    // -1 stands for an opener that gave no amount.
    _itemAmount = Info<int32_t>("UseItemAmount").value_or(-1);
    _onClickUseButtonCallback = Info<std::function<void(int32_t)>>("OnClickedUseButton").value_or(nullptr);
    _selectedItemID.clear();
    _claiming = false;
    if (!_view) return;
    // Both content groups stay hidden until PopupCreatedAsync has filled one of them, so the
    // player does not see the layout's placeholder state or the previous item.
    loom::ui::nullsafe::Show(_view->m_ChestView, false);
    loom::ui::nullsafe::Show(_view->m_ConsumableItem, false);
    SetText(_view->m_ItemTitle, _itemDataSO ? _itemDataSO->DisplayName() : std::string());
    if (_view->m_CloseArea) _view->m_CloseArea->onClick.Set([this] { CallRemoveSelf(); });
    auto run = PopupCreatedAsync(opening);
    (void)run;
}

void UseItemPopupViewLogic::OnBeforeRemove() {
    // The panel's subscriptions end with the popup, however it closes.
    if (_restoreFuelPanel) _restoreFuelPanel->Release();
    _restoreFuelPanel.reset();
    _itemIcon.reset();
    // Ends the coroutines still waiting even when this object outlives the close; the alive_ check
    // alone would catch only its destruction.
    ++_opening;
    ViewLogic::OnBeforeRemove();
    _view.reset();
}

loom::Task<void> UseItemPopupViewLogic::PopupCreatedAsync(int opening) {
    // A weak pointer kept in the coroutine's own frame can be asked after the wait even if the
    // view logic is gone. That is why alive.expired() comes first in the checks: _opening and
    // _view are members and must not be read once it is true.
    std::weak_ptr<bool> alive = alive_;
    co_await loom::NextFrame();
    if (alive.expired() || opening != _opening || !_view) co_return;
    bool ok = false;
    // Fuel is tested before IsConsumable, so a fuel item gets its own panel even if it also counts
    // as a consumable. An item that is neither is taken for a chest.
    if (_itemDataSO && _itemDataSO->ItemType() == Inventory::Models::EItemType::FUEL) {
        SetPage(_view->m_itemType, "RestoreFuel");
        _restoreFuelPanel = std::make_unique<UI_RestoreFuelPanel>(_view->m_RestoreFuelPanel);
        _restoreFuelPanel->Setup(this, _view->m_Loading, _itemDataSO);
        ok = true;
    } else if (_itemDataSO && _itemDataSO->IsConsumable()) {
        SetPage(_view->m_itemType, "ConsumableItem");
        ok = SetupSimpleUI();
    } else if (_itemDataSO) {
        auto chest = SetupChestUIAsync(opening);
        ok = co_await chest;
        // SetupChestUIAsync returns false for a stale opening as well as for a real failure.
        // Without this second check the stale case would fall through to CallRemoveSelf and could
        // close a newer opening.
        if (alive.expired() || opening != _opening || !_view) co_return;
    }
    if (ok) {
        loom::ui::nullsafe::Show(_view->m_ChestView, true);
        loom::ui::nullsafe::Show(_view->m_ConsumableItem, true);
        co_return;
    }
    // Also reached when the opener passed no item, since none of the branches above then runs.
    loom::Log::Error("UseItemPopupViewLogic.CreatePopup: SetupUseItemUI failed.");
    CallRemoveSelf();
}

bool UseItemPopupViewLogic::SetupSimpleUI() {
    auto* group = _view->m_ConsumableItem;
    if (!group) return false;
    if (auto* slider = group->m_AmountSlider) {
        slider->onChanged.Set([this] { UpdateUseAmount(); });
        slider->SetMin(_minAmount);
        // The maximum is kept from falling below the minimum: an amount of -1 or 0 gives a range
        // of 1 to 1, and an amount of 5 gives 1 to 5.
        slider->SetMax(std::max(_itemAmount, _minAmount));
        slider->SetValue(_minAmount);
    }
    if (group->m_ItemIcon) {
        _itemIcon = std::make_unique<UI_ItemIcon>(group->m_ItemIcon);
        _itemIcon->Init(EViewLogicID::UseItemPopup, _itemDataSO, std::to_string(_itemAmount));
    }
    if (group->m_CloseButton) group->m_CloseButton->onClick.Set([this] { CallRemoveSelf(); });
    if (group->m_UseButton)
        group->m_UseButton->onClick.Set([this] {
            // The amount is read and the callback copied before the popup closes, because closing
            // drops the view the slider belongs to. After CallRemoveSelf the handler uses its
            // local copies alone, and the opener's callback runs with the popup already told to
            // close.
            auto* slider = _view ? _view->m_ConsumableItem->m_AmountSlider : nullptr;
            int32_t amount = slider ? static_cast<int32_t>(slider->value()) : _minAmount;
            auto confirm = _onClickUseButtonCallback;
            CallRemoveSelf();
            if (confirm) confirm(amount);
        });
    // Shared by both buttons, which each hold a copy. Only the bound in the direction of the step
    // is applied: with 5 owned, a step up from 5 gives min(5, 6) = 5, and a step down from 1 gives
    // max(1, 0) = 1.
    auto step = [this](int32_t delta) {
        auto* slider = _view ? _view->m_ConsumableItem->m_AmountSlider : nullptr;
        if (!slider) return;
        double v = slider->value() + delta;
        slider->SetValue(delta < 0 ? std::max(1.0, v) : std::min<double>(_itemAmount, v));
        UpdateUseAmount();
    };
    if (group->m_DecreaseAmountButton) group->m_DecreaseAmountButton->onClick.Set([step] { step(-1); });
    if (group->m_IncreaseAmountButton) group->m_IncreaseAmountButton->onClick.Set([step] { step(1); });
    // Writes the first text explicitly, so it does not depend on whether setting the slider's
    // value raises onChanged.
    UpdateUseAmount();
    return true;
}

void UseItemPopupViewLogic::UpdateUseAmount() {
    if (!_view || !_view->m_ConsumableItem) return;
    auto* slider = _view->m_ConsumableItem->m_AmountSlider;
    double v = slider ? slider->value() : _minAmount;
    // Converting NaN to an integer is undefined in C++, so it is replaced by the minimum first.
    // Other values lose their fraction: 2.7 shows as 2.
    int32_t amount = std::isnan(v) ? _minAmount : static_cast<int32_t>(v);
    std::string text = Localized("PopupText", "UseItemAmountPopup");
    text = loom::Format(text, amount, _itemAmount);
    SetText(_view->m_ConsumableItem->m_UseAmount, text);
}

void UseItemPopupViewLogic::UpdateOpenAmountText(int32_t added, int32_t forced) {
    auto* panel = _view && _view->m_ChestView ? _view->m_ChestView->m_ChestOpenPanel : nullptr;
    if (!panel) return;
    // The text field itself holds the chosen number; there is no separate member, and the claim
    // later reads the same field. With 5 owned and "3" shown, plus gives 4; at "5" it gives 6,
    // which is out of range and leaves the text alone.
    int32_t value = added + ReadInt(panel->m_Amount, _minAmount);
    if (value > _itemAmount || value < _minAmount) return;
    // A forced value of -1 means none. The minimum and maximum buttons pass 0 as the step, so the
    // range check sees the current number and the forced one is then written.
    SetText(panel->m_Amount, std::to_string(forced == -1 ? value : forced));
}

loom::Task<bool> UseItemPopupViewLogic::SetupChestUIAsync(int opening) {
    std::weak_ptr<bool> alive = alive_;
    auto* chest = _view->m_ChestView;
    if (!chest || !_logic) co_return false;
    // The cover goes up after the early return above, and every later exit for a live opening has
    // to take it down again.
    loom::ui::nullsafe::Show(_view->m_Loading, true);
    if (chest->m_ChestIconLoader) chest->m_ChestIconLoader->SetURL(_itemDataSO->_displayIcon.key());
    if (chest->m_ChestCloseButton) chest->m_ChestCloseButton->onClick.Set([this] { CallRemoveSelf(); });
    if (auto* panel = chest->m_ChestOpenPanel) {
        SetText(panel->m_Amount, std::to_string(_minAmount));
        if (panel->m_MinusButton) panel->m_MinusButton->onClick.Set([this] { UpdateOpenAmountText(-1, -1); });
        if (panel->m_PlusButton) panel->m_PlusButton->onClick.Set([this] { UpdateOpenAmountText(1, -1); });
        if (panel->m_MinButton)
            panel->m_MinButton->onClick.Set([this] { UpdateOpenAmountText(0, _minAmount); });
        if (panel->m_MaxButton)
            panel->m_MaxButton->onClick.Set([this] { UpdateOpenAmountText(0, _itemAmount); });
    }
    auto fetch = _logic->FetchChestByIDAsync(_itemDataSO->ItemID());
    auto data = co_await fetch;
    // No cover is lifted here: the view is gone or belongs to another opening, which manages its
    // own cover.
    if (alive.expired() || opening != _opening || !_view) co_return false;
    // A chest without rewards counts as a failure as well, but the error popup appears only when
    // there was no chest data. Either way the false result makes PopupCreatedAsync close the
    // popup.
    if (!data || !data->rewards || data->rewards->empty()) {
        loom::ui::nullsafe::Show(_view->m_Loading, false);
        if (!data) ShowError();
        co_return false;
    }
    const auto& rewards = *data->rewards;
    // The type of the first reward decides the list layout for the whole chest.
    SetIndex(_view->m_chestItemType, rewards.front().type.value_or("") == "character" ? 1 : 0);
    const bool random = data->details && data->details->isRandom;
    SetPage(_view->m_itemType, random ? "RandomChest" : "SelectionChest");
    if (chest->m_ConfirmButton) {
        // A successful claim leaves the button untouchable, so each chest opening has to enable it
        // again.
        chest->m_ConfirmButton->SetTouchable(true);
        // The handler carries the number of its own opening into the claim, which checks it after
        // every wait.
        chest->m_ConfirmButton->onClick.Set([this, opening] {
            auto run = SetupRewardUIAsync(opening);
            (void)run;
        });
    }
    if (auto* list = chest->m_ItemList) {
        // Entries return to the pool and come back with their old look and handlers, which is why
        // rotation, attributes and clicks are reset for each one below.
        list->RemoveChildrenToPool();
        for (const auto& reward : rewards) {
            auto* entry = dynamic_cast<UseItemPopup::UI_ChestItemIcon*>(list->AddItemFromPool());
            if (!entry) continue;
            if (entry->m_ItemIcon) entry->m_ItemIcon->SetRotation(0);
            loom::ui::nullsafe::Show(entry->m_Attribute1, false);
            loom::ui::nullsafe::Show(entry->m_Attribute2, false);
            // Cleared before the reward is resolved, so an entry whose reward is unknown does not
            // open the details of whatever it showed earlier.
            entry->onClick.Clear();
            RewardObject object =
                UseItemPopupLogic::GetItemObjectFromID(reward.type.value_or(""), reward.itemID.value_or(""));
            if (!object) continue;
            if (object.weapon || object.character) {
                SetPage(entry->m_Type, object.weapon ? "Weapon" : "Character");
                SetPage(entry->m_GachaRarity,
                        RarityName(object.weapon ? static_cast<ERarity>(object.weapon->rarity)
                                                 : object.character->Rarity()));
                QuillmoorFairyGUIUtility::ShowAttributes(BaseAttributes(object), entry->m_Attribute1,
                                                         entry->m_Attribute2);
                SetText(entry->m_Level, "1");
            } else {
                SetPage(entry->m_Type, "Item");
                SetIndex(entry->m_ItemRarity, object.item->ItemRarity());
            }
            ShowPicture(entry->m_ItemIcon, object);
            // Reward and object are captured by value, because the chest data is local to this
            // coroutine and is gone by the time of a click.
            entry->onClick.Add(std::function<void()>([this, reward, object, random] {
                // In a random chest a click shows the details and selects nothing, so the claim is
                // sent with the empty ID set by CreatePopup.
                if (!random) _selectedItemID = reward.itemID.value_or("");
                OnChestItemClicked(reward, object);
            }));
        }
    }
    loom::ui::nullsafe::Show(_view->m_Loading, false);
    co_return true;
}

// Shows one of two panels and hides the other: cats have their own stat panel, while weapons and
// items share the info panel with name, owned count and description.
void UseItemPopupViewLogic::OnChestItemClicked(const APIChestData::APIChestReward&,
                                               const RewardObject& object) {
    if (!_view || !_view->m_ChestView) return;
    SetIndex(_view->m_IsSelected, 1);
    auto* info = _view->m_ChestView->m_WeaponInfo;
    if (object.character) {
        loom::ui::nullsafe::Show(info, false);
        if (auto* c = _view->m_ChestView->m_CharacterInfo) {
            c->SetVisible(true);
            if (c->m_CharacterIcon) c->m_CharacterIcon->SetURL(object.character->_icon.key());
            ShowCharacterDetail(c, *object.character);
        }
        return;
    }
    loom::ui::nullsafe::Show(_view->m_ChestView->m_CharacterInfo, false);
    if (!info) return;
    info->SetVisible(true);
    ShowPicture(info->m_Icon, object);
    std::string owned = Localized("UILocalization", "Owned");
    std::string description;
    int32_t count = 0;
    if (object.weapon) {
        const auto* full = Weapons::BaseWeaponSO::From(object.weapon);
        SetText(info->m_Name, full ? full->LocalizedName() : std::string());
        description = full ? full->LocalizedDescription() : std::string();
        // Gears are owned as separate entries, so the count is the number of entries with this ID:
        // for baseWeaponID 12, three gears with the item ID "G_12" give 3.
        const std::string gearId = "G_" + std::to_string(object.weapon->baseWeaponID);
        if (auto* data = UserRuntimeData::Instance.get())
            for (const auto& [id, gear] : data->playerProfile.Gears())
                if (gear.itemID.value_or("") == gearId) ++count;
    } else {
        SetText(info->m_Name, object.item->DisplayName());
        description = object.item->Description();
        if (auto* manager = Inventory::InventoryManager::Instance()) {
            // Items are stacked, so the amount is read from the stack and not counted. It is
            // assigned rather than added up, and stays 0 when no group holds the item.
            for (const auto* group : {&manager->CommonResourceItems(), &manager->OriginResourceItems(),
                                      &manager->FishyResourceItems(), &manager->UtilitiesResourceItems()})
                if (auto* stack = group->Find(object.item->ItemID())) count = stack->Amount();
        }
    }
    SetText(info->m_Owned, owned + ": " + std::to_string(count));
    if (auto* list = info->m_DescriptionScrollPanel) {
        // The description box is created on the first click and reused afterwards, so repeated
        // clicks do not stack boxes in the list.
        if (list->numChildren() == 0) list->AddItemFromPool();
        if (auto* box = dynamic_cast<UseItemPopup::UI_DescriptionBox*>(list->GetChildAt(0)))
            SetText(box->m_text, description);
    }
}

void UseItemPopupViewLogic::ShowCharacterDetail(UseItemPopup::UI_CharacterStatPanel* panel,
                                                const CatCharacterSO& cat) {
    auto* list = panel->m_CharacterStatPanel;
    auto* detail = list && list->numChildren() > 0
                       ? dynamic_cast<UseItemPopup::UI_CharacterStatDetail*>(list->GetChildAt(0))
                       : nullptr;
    if (!detail) return;
    // The block starts empty: a hero without base data or skill must not show
    // the numbers or skill of the one clicked before.
    for (auto* text :
         {detail->m_PowerText, detail->m_StrengthAttack, detail->m_OccultAttack, detail->m_TechAttack,
          detail->m_StrengthDefense, detail->m_OccultDefense, detail->m_TechDefense})
        SetText(text, std::string());
    if (auto* stats = detail->m_BaseStatList)
        for (int i = 0; i < stats->numChildren(); ++i)
            if (auto* label = dynamic_cast<UseItemPopup::UI_StatLabelWithValue*>(stats->GetChildAt(i)))
                SetText(label->m_value, std::string());
    if (auto* skill = detail->m_SkillPanel) {
        for (auto* text : {skill->m_SkillName, skill->m_SkillLevel, skill->m_SkillDescription})
            SetText(text, std::string());
        if (skill->m_SkillIcon) skill->m_SkillIcon->SetURL(std::string());
    }
    auto* agents = AgentDataManager::Instance();
    const CharacterBaseData* data =
        agents ? agents->GetCharacterBaseData("C_" + std::to_string(cat.id)) : nullptr;
    // Returning here or after a failed BaseStat leaves the block empty, because everything was
    // cleared above. The skill is skipped in these cases too.
    if (!data) return;
    auto stat = BaseStat(*data);
    if (!stat) return;
    // Decimal values as the float they are, not widened ("2.35", not "2.3499999046325684").
    auto real = [](float value) { return loom::Format("{0}", value); };
    // Power is the sum of the total attack and total defence values.
    SetText(detail->m_PowerText, real(stat->GetTotalAttackStat() + stat->GetTotalDefenceStat()));
    if (auto* stats = detail->m_BaseStatList) {
        // Keyed by the names of the label objects in the layout, so their order in the list does
        // not matter. A label with another name stays empty, and renaming one in the layout has
        // the same effect.
        const std::map<std::string, std::string> values = {{"health", std::to_string(stat->MaxHP())},
                                                           {"energy", std::to_string(stat->GetStamina())},
                                                           {"movement", real(stat->MovementSpeed())},
                                                           {"negation", real(stat->GetNegation())}};
        for (int i = 0; i < stats->numChildren(); ++i) {
            auto* label = dynamic_cast<UseItemPopup::UI_StatLabelWithValue*>(stats->GetChildAt(i));
            auto it = label ? values.find(label->name()) : values.end();
            if (it != values.end()) SetText(label->m_value, it->second);
        }
    }
    const std::pair<loom::ui::UITextField*, float> attributes[] = {
        {detail->m_StrengthAttack, stat->GetAttackStat(EAttribute::Strength)},
        {detail->m_OccultAttack, stat->GetAttackStat(EAttribute::Occult)},
        {detail->m_TechAttack, stat->GetAttackStat(EAttribute::Tech)},
        {detail->m_StrengthDefense, stat->GetDefenceStat(EAttribute::Strength)},
        {detail->m_OccultDefense, stat->GetDefenceStat(EAttribute::Occult)},
        {detail->m_TechDefense, stat->GetDefenceStat(EAttribute::Tech)}};
    for (const auto& [text, value] : attributes) SetText(text, Loadout::IntText(value));
    const GearSkillSO* skill = Loadout::CatSkill(cat);
    auto* panelOfSkill = detail->m_SkillPanel;
    if (!skill || !panelOfSkill) return;
    // Without the full skill definition the name falls back to the plain record's skillName, and
    // the icon and description are left empty.
    const auto* own = Weapons::GearSkillSO::From(skill);
    for (auto* text : {panelOfSkill->m_SkillName, panelOfSkill->m_SkillDescription})
        if (text) text->SetColor(loom::Color::black());
    if (panelOfSkill->m_SkillIcon)
        panelOfSkill->m_SkillIcon->SetURL(own ? own->GearSkillIcon() : std::string());
    SetText(panelOfSkill->m_SkillName, own ? own->GearSkillName() : skill->skillName);
    SetText(panelOfSkill->m_SkillDescription, own ? own->GearSkillDescription() : std::string());
    SetText(panelOfSkill->m_SkillLevel, "Lv. 1");
}

void UseItemPopupViewLogic::ShowError() {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(APIs::APIManager::ErrorTitle(), APIs::APIManager::DefaultErrorContent());
    GenericPopUpHelper::ShowPopup(popup);
}

loom::Task<void> UseItemPopupViewLogic::SetupRewardUIAsync(int opening) {
    // The flag is set before the first wait, so a second click during a running claim ends here.
    // After success it stays set until CreatePopup clears it, which allows one successful claim
    // per opening.
    if (_claiming || !_view || !_logic || !_itemDataSO) co_return;
    _claiming = true;
    std::weak_ptr<bool> alive = alive_;
    auto* confirm = _view->m_ChestView->m_ConfirmButton;
    if (confirm) confirm->SetTouchable(false);
    loom::ui::nullsafe::Show(_view->m_Loading, true);
    // Read before the request starts; the number shown at the click is the one sent, and the
    // minimum is used when the field cannot be read.
    const int32_t opened = ReadInt(_view->m_ChestView->m_ChestOpenPanel->m_Amount, _minAmount);
    auto claim = _logic->FetchRewardsAsync(_itemDataSO->ItemID(), opened, _selectedItemID);
    auto rewards = co_await claim;
    if (alive.expired() || opening != _opening || !_view) co_return;
    if (!rewards) {
        // The answer may be lost after the backend opened the chests: the
        // items are read again before the next claim can go out.
        auto refresh = _logic->UpdateInventoryDataAsync();
        co_await refresh;
        // The refresh is a second wait, so the opening is checked again. A newer opening has
        // already reset _claiming and the button for itself, and its state must not be changed
        // from here.
        if (alive.expired() || opening != _opening || !_view) co_return;
        loom::ui::nullsafe::Show(_view->m_Loading, false);
        // The button and the flag are given back together; with either one left as it was, the
        // player could not try again without reopening the popup.
        if (confirm) confirm->SetTouchable(true);
        _claiming = false;
        ShowError();
        co_return;
    }
    auto* display = dynamic_cast<MailBox::UI_RewardDisplay*>(_view->m_RewardDisplay);
    if (!rewards->empty() && display && display->m_RewardItemList) {
        auto* list = display->m_RewardItemList;
        list->RemoveChildrenToPool();
        for (const auto& reward : *rewards) {
            // Rewards are resolved the same way as the chest's list. One that cannot be resolved
            // is left out before an entry is taken from the pool, so it leaves no blank entry.
            RewardObject object =
                UseItemPopupLogic::GetItemObjectFromID(reward.type.value_or(""), reward.itemID.value_or(""));
            if (!object) continue;
            auto* entry = dynamic_cast<MailBox::UI_MailItem*>(list->AddItemFromPool());
            if (!entry) continue;
            ShowPicture(entry->m_icon, object);
            SetText(entry->m_amount, std::to_string(reward.quantity));
        }
        // Runs while the cover is still up, so the player's items and the inventory tab are
        // already renewed when the rewards appear.
        auto refresh = _logic->UpdateInventoryDataAsync();
        co_await refresh;
        if (alive.expired() || opening != _opening || !_view) co_return;
    }
    if (display && display->m_ConfirmButton)
        display->m_ConfirmButton->onClick.Set([this] {
            // The display is hidden before the close, so that it does not still stand open if the
            // same view is shown again.
            if (_view && _view->m_RewardDisplay) _view->m_RewardDisplay->SetVisible(false);
            CallRemoveSelf();
        });
    loom::ui::nullsafe::Show(_view->m_Loading, false);
    loom::ui::nullsafe::Show(display, true);
}

void RegisterUseItemPopupScreen() {
    // The inventory manager argument is ignored: the popup reaches it through
    // InventoryManager::Instance() when it needs an owned amount. The view logic converts the
    // logic it receives to UseItemPopupLogic, so the two registrations belong together.
    UIService::SetLogicFactory("UseItemPopupLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<UseItemPopupLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::UseItemPopup, [](const ScreenInputs& in) {
        return std::make_shared<UseItemPopupViewLogic>(in);
    });
}

}  // namespace Quillmoor::InventoryUI
