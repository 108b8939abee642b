#pragma once
// The tooltip panels of the "Backpack" package beside the standard and power
// tooltips: a buff with its level, an item stack, an item definition and a
// recipe with its ingredients, laid out four to a row. Each fills its texts
// and leaves showing, hiding and placement to its `Tooltip`.

#include <cstdint>
#include <memory>

#include "core/ui/EViewLogicID.h"
#include "core/ui/Tooltip.h"

namespace Quillmoor {
class BuffData;
class ItemDataSO;
class ItemStack;
namespace Backpack {
class UI_BuffTooltip;
class UI_ItemTooltip;
class UI_ItemTooltipV2;
class UI_RecipeTooltip;
}  // namespace Backpack
}  // namespace Quillmoor

namespace Quillmoor::Loadout {

class UI_BuffTooltip {
public:
    explicit UI_BuffTooltip(Backpack::UI_BuffTooltip* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    void Show(const BuffData& buff, int32_t level);
    void Hide();

private:
    Backpack::UI_BuffTooltip* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

class UI_ItemTooltip {
public:
    explicit UI_ItemTooltip(Backpack::UI_ItemTooltip* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    // None hides.
    void Show(const ItemStack* itemStack);
    void Hide();

private:
    Backpack::UI_ItemTooltip* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

class UI_ItemTooltipV2 {
public:
    explicit UI_ItemTooltipV2(Backpack::UI_ItemTooltipV2* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    void Show(const ItemDataSO& item);
    void Hide();

private:
    Backpack::UI_ItemTooltipV2* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

class UI_RecipeTooltip {
public:
    static constexpr int32_t MAX_ITEM_PER_ROW = 4;
    explicit UI_RecipeTooltip(Backpack::UI_RecipeTooltip* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    // Anything but a recipe stack hides.
    void Show(const ItemStack* itemStack);
    void Hide();
    Quillmoor::Tooltip* tooltip() const { return _tooltip.get(); }

private:
    Backpack::UI_RecipeTooltip* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

}  // namespace Quillmoor::Loadout
