// The buff row as the mission screen fills it: one icon per owned buff, no
// number at level 0, an empty list clears the row, roll-over runs through.

#include <gtest/gtest.h>

#include "core/data/BuffDefinitions.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hudwidgets/BuffRow.h"
#include "ui/hudwidgets/InRoundHud.h"
#include "ui/tests/HudTestSupport.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

// Opens the game screen for each test, then drives the row's filler and a single icon directly and
// reads the outcome back from the views. The row is looked up again through the layout at each
// use, and the props are handed the addresses of the fixture's two blank buffs, which last as long
// as the test.
class BuffRowTest : public HudTest {
protected:
    BuffRowTest() {
        InstallInRoundHudWidgets();
        OpenGame();
    }
    Game::UI_BuffList& Row() { return *Layout().m_TopLeftComponent->m_Buffs; }
    std::string LevelText(int i) {
        // Valid only for an index below the row's child count, so the tests assert the count
        // first.
        return dynamic_cast<Game::UI_Buff*>(Row().m_Buffs->GetChildAt(i))->m_Level->text();
    }
    BuffData a, b;
};

TEST_F(BuffRowTest, EachBuffGetsAnIconAndLevelZeroShowsNoNumber) {
    HudWidgets::ShowBuffs(&Row(), {UI_BuffProps(&a, 2), UI_BuffProps(&b, 0)});
    ASSERT_EQ(Row().m_Buffs->numChildren(), 2);
    EXPECT_EQ(LevelText(0), "2");
    EXPECT_EQ(LevelText(1), "");
    // One buff after two leaves a single icon reading 7: a call replaces the row's content and
    // does not append to it.
    HudWidgets::ShowBuffs(&Row(), {UI_BuffProps(&b, 7)});
    ASSERT_EQ(Row().m_Buffs->numChildren(), 1);
    EXPECT_EQ(LevelText(0), "7");
    HudWidgets::ShowBuffs(&Row(), {});
    EXPECT_EQ(Row().m_Buffs->numChildren(), 0);
}

TEST_F(BuffRowTest, AnIconRunsItsPropsRollCallbacks) {
    auto item = Game::UI_Buff::CreateInstance();
    ASSERT_NE(item, nullptr);
    std::vector<std::string> calls;
    UI_BuffProps props(&a, 1);
    props.WithOnRollOverCallback([&] { calls.push_back("over"); }).WithOnRollOutCallback([&] {
        calls.push_back("out");
    });
    UI_Buff::Of(item.get())->Init(props);
    // The events are raised on the icon itself, so it needs neither a stage nor a pointer.
    loom::ui::EventContext c;
    item->onRollOver.Call(c);
    item->onRollOut.Call(c);
    EXPECT_EQ(calls, (std::vector<std::string>{"over", "out"}));
}

}  // namespace
