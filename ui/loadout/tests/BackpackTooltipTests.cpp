// The recipe tooltip lays its ingredients out four to a row and hides for
// anything that is not a recipe.

#include <gtest/gtest.h>

#include "core/data/Definitions.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/UIBindings.h"
#include "inventory/CraftingManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "ui/loadout/BackpackTooltips.h"

using namespace Quillmoor;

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
    Loadout::UI_RecipeTooltip tooltip(ui.get());
    tooltip.Init(EViewLogicID::Backpack);

    ItemDataSO product, stone;
    RecipeDataSO recipe;
    for (int i = 0; i < 6; ++i) recipe._ingredients.push_back({loom::AssetRef<ItemDataSO>("I" + std::to_string(i)), i + 1});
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
    Tooltip::Reset(EViewLogicID::Backpack);
    loom::ui::UIRoot::inst()->RemoveChild(ui.get());
    loom::Log::SetStderrEnabled(true);
}
