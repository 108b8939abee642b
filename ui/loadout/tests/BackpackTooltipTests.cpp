// The recipe tooltip lays its ingredients out four to a row and hides for
// anything that is not a recipe; the item tooltip a button gets.

#include <gtest/gtest.h>

#include "core/data/ItemDefinitions.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/UIBindings.h"
#include "inventory/CraftingManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "ui/loadout/BackpackTooltips.h"
#include "ui/loadout/ItemTooltipLink.h"

using namespace Quillmoor;

// Drives the two Backpack tooltips through the UI package and a test engine, then reads the widget
// tree to judge the result. Both tests start an engine on a manual clock, bind the packages and
// load the Backpack one before they create widgets, and after a show, a hide or a touch they run a
// few frames before looking at visibility. The UI root, the log switch and the tooltip registry
// are shared by the process, so the tests take their widgets and registrations out again before
// they end.
TEST(RecipeTooltip, GrowsARowPerFourIngredientsAndHidesForOtherStacks) {
    loom::Log::SetStderrEnabled(false);
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine{std::move(options)};
    loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    BindAllUIPackages();
    ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Backpack/Backpack"));
    auto ui = Backpack::UI_RecipeTooltip::CreateInstance();
    ASSERT_TRUE(ui);
    loom::ui::UIRoot::inst()->AddChild(ui);
    // The tooltip gets a bare pointer to the widget. ui is declared first and so destroyed last,
    // which keeps the widget alive for as long as the tooltip exists.
    Loadout::UI_RecipeTooltip tooltip(ui.get());
    tooltip.Init(EViewLogicID::Backpack);

    ItemDataSO product, stone;
    RecipeDataSO recipe;
    // The amounts run from 1 to 6, so the text "x6" on the last child proves that the sixth
    // ingredient landed there. Six at four to a row fill one row and half of a second.
    for (int i = 0; i < 6; ++i)
        recipe._ingredients.push_back({loom::AssetRef<ItemDataSO>("I" + std::to_string(i)), i + 1});
    RecipeStack stack(&product, 1, &recipe);
    tooltip.Show(&stack);
    ASSERT_EQ(ui->m_Recipe->numChildren(), 6);
    const float itemHeight = ui->m_Recipe->GetChildAt(0)->height();
    EXPECT_EQ(ui->m_Recipe->height(), 2 * itemHeight) << "two rows";
    EXPECT_EQ(dynamic_cast<Backpack::UI_RecipeItem*>(ui->m_Recipe->GetChildAt(5))->m_amount->text(), "x6");
    engine.RunFrames(5, 0.1);
    EXPECT_TRUE(ui->visible());

    // Shown again it starts from an empty list; an ordinary stack hides it.
    tooltip.Show(&stack);
    EXPECT_EQ(ui->m_Recipe->numChildren(), 6);
    engine.RunFrames(5, 0.1);
    ItemStack plain(&stone, 1, 10);
    tooltip.Show(&plain);
    engine.RunFrames(5, 0.1);
    EXPECT_FALSE(ui->visible());
    // The registry is keyed by view ID, not by test, so the registration is dropped here while the
    // widget still exists.
    Tooltip::Reset(EViewLogicID::Backpack);
    loom::ui::UIRoot::inst()->RemoveChild(ui.get());
    loom::Log::SetStderrEnabled(true);
}

// A loot button's item tooltip: shown while touched, one per button however
// often a pooled entry is drawn again, and gone with the screen.
TEST(ItemTooltipLink, ShowsWhileTouchedKeepsOnePerButtonAndGoesWithTheScreen) {
    loom::Log::SetStderrEnabled(false);
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine{std::move(options)};
    loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    BindAllUIPackages();
    ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Backpack/Backpack"));
    auto screen = std::make_shared<loom::ui::UIComponent>();
    screen->SetName("Screen");
    screen->SetSize(1136, 640);
    loom::ui::UIRoot::inst()->AddChild(screen);
    auto list = std::make_shared<loom::ui::UIComponent>();
    list->SetName("List");
    list->SetSize(400, 400);
    screen->AddChild(list);
    auto button = std::make_shared<loom::ui::UIComponent>();
    button->SetName("Loot");
    button->SetSize(80, 80);
    button->SetOpaque(true);
    list->AddChild(button);

    ItemDataSO stone, glass;
    stone._displayIcon = loom::AssetRef<loom::render::Sprite>("stone-icon");
    glass._displayIcon = loom::AssetRef<loom::render::Sprite>("glass-icon");
    // Looks at the direct children of the screen alone, and searches afresh at every call because
    // attaching can add or remove a tooltip.
    auto tooltips = [&] {
        std::vector<Backpack::UI_ItemTooltipV2*> found;
        for (int i = 0; i < screen->numChildren(); ++i)
            if (auto* t = dynamic_cast<Backpack::UI_ItemTooltipV2*>(screen->GetChildAt(i)))
                found.push_back(t);
        return found;
    };
    // Two calls on one button stand for a pooled entry drawn twice. The icon check further down
    // tells which of the two items survived.
    Loadout::AttachItemTooltip(button.get(), &stone, EViewLogicID::ResultPanel);
    Loadout::AttachItemTooltip(button.get(), &glass, EViewLogicID::ResultPanel);
    ASSERT_EQ(tooltips().size(), 1u) << "drawn again, the entry keeps one tooltip";
    // This pointer is good until the button is attached with a null item, which removes the
    // tooltip; it is not read after that.
    auto* tooltip = tooltips()[0];

    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    ASSERT_TRUE(driver.TouchBegin("Screen/List/Loot"));
    engine.RunFrames(5, 0.1);
    EXPECT_TRUE(tooltip->visible());
    EXPECT_EQ(tooltip->m_ItemIcon->url(), "glass-icon") << "the item of the last drawing";
    driver.TouchEnd();
    engine.RunFrames(5, 0.1);
    EXPECT_FALSE(tooltip->visible());

    // No item: the entry loses its tooltip.
    Loadout::AttachItemTooltip(button.get(), nullptr, EViewLogicID::ResultPanel);
    EXPECT_TRUE(tooltips().empty());
    Loadout::AttachItemTooltip(button.get(), &stone, EViewLogicID::ResultPanel);
    // Tooltips removed earlier must have left the registry as well as the screen: one leftover
    // registration would make this 2.
    EXPECT_EQ(Tooltip::RegisteredCount(EViewLogicID::ResultPanel), 1);
    screen->Dispose();
    // The test's own shared pointers would keep the components alive after Dispose, so they are
    // released before the count is read.
    button.reset();
    list.reset();
    screen.reset();
    EXPECT_EQ(Tooltip::RegisteredCount(EViewLogicID::ResultPanel), 0) << "the tooltip went with the screen";
    loom::Log::SetStderrEnabled(true);
}
