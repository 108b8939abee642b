// The "Backpack" slot buttons and drag icon on their real package
// components: which picture and amount a slot shows as stacks come and go,
// the toolbar's hotkeys, the style and content groups, the greyed crafting
// slot, and the carried item's icon.

#include <gtest/gtest.h>

#include "core/boot/GameInit.h"
#include "core/data/ItemDefinitions.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/UIBindings.h"
#include "inventory/CraftingManager.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "ui/inventory/InventorySystemUI.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
namespace Slots = Quillmoor::InventoryUI;

namespace {

// Puts stacks into slot objects built on the real "Backpack" components and reads the outcome from
// the named child widgets. Make creates a package button, stores it in the fixture and returns the
// slot that For picks for it; a test then sets it up with InitItemSlot and changes it with
// UpdateContent. The slot is handed a raw button pointer, so the fixture's list keeps the buttons
// alive until TearDown disposes them. The drag icon is tested on its own view, which that list
// does not hold.
class SlotButtons : public ItemFixture {
protected:
    void SetUp() override {
        ItemFixture::SetUp();
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        BindAllUIPackages();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to create
        // buttons from a package that did not load.
        ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Backpack/Backpack"));
        // The key of the reference is what the loader reports as its url, which lets the tests
        // compare plain names.
        A->_displayIcon = loom::AssetRef<loom::render::Sprite>("a-icon");
        B->_displayIcon = loom::AssetRef<loom::render::Sprite>("b-icon");
        // C has no picture.
    }
    void TearDown() override {
        // The link is global and the toolbar test replaces it, so it is cleared here for the tests
        // that follow.
        GameInit::links().isMobile = nullptr;
        for (auto& b : buttons) b->Dispose();
        ItemFixture::TearDown();
    }
    // A package button of `kind` and the slot the binder would make for it.
    std::unique_ptr<Slots::UI_SlotButton> Make(const std::string& kind) {
        std::shared_ptr<loom::ui::UIObject> o = loom::ui::UIPackage::CreateObject("Backpack", kind);
        auto button = std::dynamic_pointer_cast<loom::ui::UIButton>(o);
        // The ASSERT_ macros return without a value and do not fit a function that returns one,
        // hence the softer check.
        EXPECT_TRUE(button) << kind;
        // The slot receives just a raw pointer, so the list is what keeps the button alive after
        // this function returns.
        buttons.push_back(button);
        return Slots::UI_SlotButton::For(button.get());
    }
    static std::string Icon(Slots::UI_SlotButton& s) {
        // The child is dereferenced unchecked, here and in Amount, so both readers need a button
        // with children of these names.
        return s.button()->GetChild<loom::ui::UILoader>("icon")->url();
    }
    static std::string Amount(Slots::UI_SlotButton& s) {
        return s.button()->GetChild<loom::ui::UITextField>("amount")->text();
    }
    StackSlot Stack(ItemDataSO* item, int32_t amount) { return std::make_shared<ItemStack>(item, amount, 0); }
    StackSlot Recipe(ItemDataSO* item, int32_t amount) {
        // Comes back as the same StackSlot type as a plain stack, so a slot has to look at the
        // object itself to tell a recipe from other stacks.
        return std::make_shared<RecipeStack>(item, amount, nullptr);
    }

    std::vector<std::shared_ptr<loom::ui::UIButton>> buttons;
};

TEST_F(SlotButtons, PictureAndAmountFollowTheStacksPerSlotKind) {
    // Each step puts a stack in the slot (none for an empty slot) and reads
    // the picture and amount shown after it.
    struct Step {
        const char* item;  // "A", "B", "C" (no picture) or "" for none
        int32_t amount;
        const char* icon;
        const char* text;
    };
    struct Case {
        const char* kind;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        // A slot keeps its picture for an item without one, and clears on empty.
        {"SlotButton",
         {{"A", 3, "a-icon", "3"},
          {"C", 2, "a-icon", "2"},
          {"B", 1, "b-icon", "1"},
          {"", 0, "", ""},
          {"A", 4, "a-icon", "4"}}},
        // A cool-down slot shows no picture for an item without one.
        {"CDButton", {{"A", 3, "a-icon", "3"}, {"C", 2, "", "2"}, {"", 0, "", ""}}},
    };
    auto item = [this](const std::string& id) -> ItemDataSO* {
        return id == "A" ? A : id == "B" ? B : id == "C" ? C : nullptr;
    };
    for (const auto& c : cases) {
        auto slot = Make(c.kind);
        ASSERT_TRUE(slot);
        // Each kind starts from A with 9, so the first step's change to "3" shows that the update
        // took effect.
        slot->InitItemSlot("Backpack", 0, false, ListStyle{}, Stack(A, 9));
        EXPECT_EQ(Icon(*slot), "a-icon") << c.kind;
        EXPECT_EQ(Amount(*slot), "9") << c.kind;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // Tests the first character: an empty name gives a null stack, not a stack without an
            // item.
            StackSlot stack = *s.item ? Stack(item(s.item), s.amount) : StackSlot();
            slot->UpdateContent(stack);
            EXPECT_EQ(Icon(*slot), s.icon) << c.kind << " step " << i;
            EXPECT_EQ(Amount(*slot), s.text) << c.kind << " step " << i;
            // Compares the shared pointers, so the slot has to hold the very stack it was given,
            // or null after an empty step.
            EXPECT_EQ(slot->ItemStack(), stack) << c.kind << " step " << i;
        }
    }
    // A slot set up without a stack leaves what it shows to the content
    // update that follows.
    auto slot = Make("SlotButton");
    slot->UpdateContent(Stack(B, 2));
    // The index, the networked flag and the null stack are taken over, while B's picture from the
    // update before stays on show.
    slot->InitItemSlot("Backpack", 1, true, ListStyle{}, nullptr);
    EXPECT_EQ(Icon(*slot), "b-icon");
    EXPECT_EQ(slot->SlotIndex(), 1);
    EXPECT_TRUE(slot->IsNetworked());
    EXPECT_FALSE(slot->ItemStack());
}

TEST_F(SlotButtons, ToolbarSlotsShowTheirKeyOnlyWithoutATouchScreen) {
    struct Case {
        const char* inventoryId;
        bool mobile;
        int32_t index;
        bool shown;
        const char* key;
    };
    // The key is the index plus one, so index 7 shows "8". The third row differs from the first
    // just by the touch screen, and the last one by the inventory.
    const Case cases[] = {
        {"Toolbar", false, 0, true, "1"},
        {"Toolbar", false, 7, true, "8"},
        {"Toolbar", true, 0, false, ""},
        {"Backpack", false, 2, false, ""},
    };
    for (const auto& c : cases) {
        // Has to be set before the slot is set up; the lambda copies the flag and so does not
        // depend on the loop's case.
        GameInit::links().isMobile = [m = c.mobile] { return m; };
        auto slot = Make("SlotButton");
        slot->InitItemSlot(c.inventoryId, c.index, false, ListStyle{}, Stack(A, 1));
        auto* hotkey = slot->button()->GetChild<loom::ui::UITextField>("hotkey");
        ASSERT_TRUE(hotkey);
        EXPECT_EQ(hotkey->visible(), c.shown) << c.inventoryId << " " << c.index << " mobile " << c.mobile;
        // What a hidden label contains is left open, so the empty keys of the hidden rows are not
        // compared.
        if (c.shown) {
            EXPECT_EQ(hotkey->text(), c.key) << c.inventoryId << " " << c.index;
        }
    }
}

TEST_F(SlotButtons, StyleAlphaAndContentVisibilityReachOnlyTheirGroups) {
    auto slot = Make("SlotButton");
    ListStyle style;
    style.SlotAlpha = 0.4f;
    slot->InitItemSlot("Backpack", 0, false, style, Stack(A, 1));
    auto* button = slot->button();
    EXPECT_FLOAT_EQ(button->GetChild("bg")->alpha(), 0.4f);
    EXPECT_FLOAT_EQ(button->GetChild("icon")->alpha(), 1.0f) << "the item itself stays opaque";
    // Alpha on the button itself would fade the icon along with the background, so it must stay at
    // 1.
    EXPECT_FLOAT_EQ(button->alpha(), 1.0f);

    slot->ToggleContentVisibility(false);
    EXPECT_FALSE(button->GetChild("icon")->visible());
    EXPECT_FALSE(button->GetChild("amount")->visible());
    EXPECT_TRUE(button->GetChild("bg")->visible()) << "the empty slot stays";
    slot->ToggleContentVisibility(true);
    EXPECT_TRUE(button->GetChild("icon")->visible());
}

TEST_F(SlotButtons, ACraftingSlotKeepsRecipesOnlyAndGreysWhenNoneCanBeMade) {
    auto slot = Make("CraftButton");
    // For chooses the class from the kind of button, and the rules for recipes below belong to
    // this one.
    ASSERT_TRUE(dynamic_cast<Slots::UI_CraftButton*>(slot.get()));
    auto* button = slot->button();
    auto allGrey = [button](bool grey) {
        for (int i = 0; i < button->numChildren(); ++i)
            if (button->GetChildAt(i)->grayed() != grey) return false;
        return true;
    };
    slot->InitItemSlot("Crafting", 0, false, ListStyle{}, Recipe(A, 0));
    EXPECT_TRUE(allGrey(true));
    EXPECT_EQ(Icon(*slot), "a-icon");
    EXPECT_EQ(Amount(*slot), "") << "nothing to make shows no number";

    slot->UpdateContent(Recipe(A, 2));
    EXPECT_TRUE(allGrey(false));
    EXPECT_EQ(Amount(*slot), "2");
    // Greys the slot again and leaves the state that the plain stacks below are tested against.
    slot->UpdateContent(Recipe(B, 0));
    EXPECT_TRUE(allGrey(true));
    EXPECT_EQ(Icon(*slot), "a-icon") << "a content update leaves the picture";

    // A plain stack is no recipe: the slot counts as empty and the grey
    // state stays as it was.
    slot->UpdateContent(Stack(B, 3));
    EXPECT_FALSE(slot->ItemStack());
    EXPECT_EQ(Icon(*slot), "");
    EXPECT_EQ(Amount(*slot), "");
    slot->InitItemSlot("Crafting", 1, false, ListStyle{}, Stack(B, 3));
    EXPECT_FALSE(slot->ItemStack());
    // Still grey from the recipe for B with 0; neither of the two plain stacks has changed it.
    EXPECT_TRUE(allGrey(true));
}

TEST_F(SlotButtons, TheDragIconFollowsTheCarriedItemAndHidesWhenItEnds) {
    auto view = Backpack::UI_DragItem::CreateInstance();
    loom::ui::UIRoot::inst()->AddChild(view);
    Slots::UI_DragItem icon(view.get());
    icon.Init();
    EXPECT_TRUE(view->draggable());
    EXPECT_FALSE(view->touchable()) << "the slots below take the release";
    EXPECT_FALSE(view->visible());

    auto sprite = [](const char* name) {
        return loom::render::Sprite::Create(loom::render::Texture2D::Create(name, 8, 8), {0, 0, 8, 8},
                                            {0.5f, 0.5f});
    };
    // The icon gets raw pointers, so the test holds the sprites. The first two have different
    // textures, which makes a change of picture under the same ID visible.
    auto a = sprite("a"), a2 = sprite("a2"), b = sprite("b");
    // Gives the texture behind the shown picture, or null when there is none.
    auto shown = [&] { return view->m_icon->texture() ? view->m_icon->texture()->source : nullptr; };

    icon.StartDragging({30, 40}, "A", a.get(), "3");
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(view->dragging());
    EXPECT_FLOAT_EQ(view->x(), 30);
    EXPECT_FLOAT_EQ(view->y(), 40);
    EXPECT_EQ(shown(), a->texture());
    EXPECT_EQ(view->m_amount->text(), "3");

    // The ID decides about the picture: "A" is carried already, so the texture of a2 is ignored
    // and the amount alone changes.
    icon.UpdateItem("A", a2.get(), "2");
    EXPECT_EQ(shown(), a->texture()) << "the same item keeps its picture";
    EXPECT_EQ(view->m_amount->text(), "2");
    icon.UpdateItem("B", b.get(), "1");
    EXPECT_EQ(shown(), b->texture());
    EXPECT_EQ(icon.itemID(), "B");

    // An empty ID ends the carrying: the view hides, stops dragging and forgets the ID.
    icon.UpdateItem("", nullptr, "");
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(view->dragging());
    EXPECT_EQ(icon.itemID(), "");
    // This view was not made by Make, so TearDown would not dispose it.
    view->Dispose();
}

}  // namespace
