/*
 * Fills the generated tooltip views with names, types, descriptions, icons and ingredients, and
 * passes every question of visibility on to a Tooltip helper. Init creates that helper and has to
 * run before the first Show; until then Show still writes the texts but nothing appears, and Hide
 * does nothing. Each Show writes its texts first and reveals the panel last, so the previous
 * content is not seen.
 */
#include "ui/loadout/BackpackTooltips.h"

#include "combat/buffs/Effects.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationData.h"
#include "generated/ui/Backpack.h"
#include "inventory/CraftingManager.h"
#include "inventory/ItemStack.h"

namespace Quillmoor::Loadout {

namespace {
using loom::ui::nullsafe::SetText;
// Joins the ownership the component already has instead of starting a second one from the raw
// pointer, which would delete it twice. Null stays null.
std::shared_ptr<loom::ui::UIComponent> Shared(loom::ui::UIComponent* ui) {
    return ui ? std::static_pointer_cast<loom::ui::UIComponent>(ui->shared_from_this()) : nullptr;
}
std::string KindText(const ItemDataSO& item) {
    return Localization::LocalizationData::GetLocaleString("ItemType",
                                                           Inventory::Models::ToString(item.ItemType()));
}
// The enum's number is the index, so the names must keep the enum's order. A value of 2 gives
// Shard, while -1 or 5 gives an empty name.
std::string TabName(Inventory::Models::EItemTabType tab) {
    static const char* const names[] = {"Upgrade", "Reincarnation", "Shard", "LootBox", "Consumable"};
    const int i = static_cast<int>(tab);
    return i >= 0 && i < 5 ? names[i] : std::string();
}
std::string IconOf(const ItemDataSO* item) {
    return item ? item->_displayIcon.key() : std::string();
}
}  // namespace

void UI_BuffTooltip::Init(EViewLogicID id) {
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}
void UI_BuffTooltip::Show(const BuffData& buff, int32_t level) {
    if (!ui_) return;
    SetText(ui_->m_BuffName, buff.Name());
    SetText(ui_->m_Description, EffectUtility::ParseBuffDescription(buff, buff.Description(), level));
    if (_tooltip) _tooltip->Show();
}
void UI_BuffTooltip::Hide() {
    if (_tooltip) _tooltip->Hide();
}

void UI_ItemTooltip::Init(EViewLogicID id) {
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}
void UI_ItemTooltip::Show(const ItemStack* stack) {
    const ItemDataSO* item = stack ? stack->ItemData() : nullptr;
    // A stack without item data hides the panel too, so the last item's texts do not stay up.
    if (!ui_ || !item) {
        Hide();
        return;
    }
    SetText(ui_->m_ItemName, item->DisplayName());
    SetText(ui_->m_ItemType, KindText(*item));
    SetText(ui_->m_Description, item->Description());
    if (_tooltip) _tooltip->Show();
}
void UI_ItemTooltip::Hide() {
    if (_tooltip) _tooltip->Hide();
}

void UI_ItemTooltipV2::Init(EViewLogicID id) {
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}
void UI_ItemTooltipV2::Show(const ItemDataSO& item) {
    if (!ui_) return;
    SetText(ui_->m_ItemName, item.DisplayName());
    SetText(ui_->m_ItemDescription, item.Description());
    SetText(ui_->m_ItemType, TabName(item.ItemTabType()));
    if (ui_->m_ItemIcon) ui_->m_ItemIcon->SetURL(IconOf(&item));
    if (_tooltip) _tooltip->Show();
}
void UI_ItemTooltipV2::Hide() {
    if (_tooltip) _tooltip->Hide();
}

void UI_RecipeTooltip::Init(EViewLogicID id) {
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}
void UI_RecipeTooltip::Show(const ItemStack* stack) {
    // The cast gives null both for a null stack and for a stack of another kind, so one test below
    // covers both.
    const auto* recipe = dynamic_cast<const RecipeStack*>(stack);
    if (!ui_ || !recipe || !recipe->ItemData()) {
        Hide();
        return;
    }
    auto* list = ui_->m_Recipe;
    if (list) {
        // The loop below only ever adds height. Without this reset each showing would leave the
        // list taller than the one before.
        list->RemoveChildrenToPool();
        list->SetSize(list->width(), 0);
    }
    SetText(ui_->m_RecipeName, recipe->ItemData()->DisplayName());
    SetText(ui_->m_ItemType, KindText(*recipe->ItemData()));
    SetText(ui_->m_Description, recipe->ItemData()->Description());
    if (list && recipe->RecipeData()) {
        int32_t k = 0;
        for (const auto& ingredient : recipe->RecipeData()->Ingredients()) {
            // Counting from 1 puts the row starts at 1, 5 and 9. Six ingredients therefore grow
            // the list twice, at 1 and 5.
            ++k;
            auto* entry = dynamic_cast<Backpack::UI_RecipeItem*>(list->AddItemFromPool());
            if (!entry) continue;
            if (entry->m_icon) entry->m_icon->SetURL(IconOf(ingredient.ItemData.Get()));
            SetText(entry->m_amount, "x" + std::to_string(ingredient.Amount));
            // A new row of four grows the list by one item's height.
            if (k % MAX_ITEM_PER_ROW == 1) list->SetSize(list->width(), list->height() + entry->height());
        }
    }
    if (_tooltip) _tooltip->Show();
}
void UI_RecipeTooltip::Hide() {
    if (_tooltip) _tooltip->Hide();
}

}  // namespace Quillmoor::Loadout
