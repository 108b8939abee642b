/*
 * Exercises the UI package system from document to touch: packages are loaded from the test
 * content root or from inline JSON, components are built from them by name or address, and the
 * resulting trees are checked for text, controllers, lists and registered classes. A package has
 * to be added before anything can be created from it, while a class may be registered for an item
 * earlier or later. Tests that send touches or hit-test first add their component to the fixture's
 * root, because coordinates are looked up from there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UITestSupport.h"
#include "platform/engine/Log.h"
#include "platform/ui/Binding.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

using namespace loom;
using namespace loom::ui;

namespace {

class PackageTest : public ::testing::Test, public test::UIFixtureBase {};

// A hand-written class for the sample's button, as generated bindings and the
// game's own classes register themselves.
class SampleButton : public UIButton {
public:
    // Set by Bind and null until then. A raw pointer, so it does not keep the child alive.
    UITextField* m_title = nullptr;
    // Returning false makes the whole creation fail, so the result comes from the context, which
    // has noted whether the child was found.
    bool Bind(BindContext& c) override {
        m_title = c.Child<UITextField>(*this, "title", "text");
        return c.ok();
    }
};

// Asks for a child the sample dialog does not have, so that Bind returns false. The name and the
// type word passed here both turn up in the logged error.
class StrictDialog : public UIComponent {
public:
    bool Bind(BindContext& c) override {
        c.Child<UIButton>(*this, "CancelButton", "button");
        return c.ok();
    }
};

}  // namespace

TEST_F(PackageTest, BuildsComponentsWithNamedChildrenControllersAndNestedItems) {
    ASSERT_NE(UIPackage::AddPackage("Sample/Sample"), nullptr);
    EXPECT_EQ(UIPackage::AddPackage("Sample/Sample"), UIPackage::GetByName("Sample"))
        << "adding twice keeps one";
    auto dialog = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Sample", "Dialog"));
    // The cast gives null both when creation failed and when the object is no component, so this
    // one check covers both before the pointer is used.
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->name(), "Dialog");
    EXPECT_EQ(dialog->size(), Vector2(800, 500));
    EXPECT_EQ(dialog->GetChild<UITextField>("Title")->text(), "Hello");
    auto* ok = dialog->GetChild<UIButton>("OkButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->title(), "OK");
    EXPECT_EQ(ok->GetChild<UITextField>("title")->text(), "OK");
    EXPECT_EQ(ok->resourceURL(), "ui://smpl0001b1");

    auto* style = dialog->GetController("style");
    ASSERT_NE(style, nullptr);
    int changes = 0;
    // Subscribed before the three page calls below. Only the first of them really switches the
    // page, which is why the count ends at 1.
    style->onChanged.Add([&] { ++changes; });
    EXPECT_TRUE(ok->displayed());
    EXPECT_FALSE(dialog->GetChild("YesButton")->displayed());
    style->SetSelectedPage("yesno");
    style->SetSelectedPage("nothing");  // unknown pages are ignored
    style->SetSelectedPage("yesno");    // no change, no event
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(ok->displayed());
    EXPECT_TRUE(dialog->GetChild("YesButton")->displayed());

    auto* list = dialog->GetChild<UIList>("Items");
    ASSERT_EQ(list->numItems(), 2);
    EXPECT_EQ(dynamic_cast<UIButton*>(list->GetChildAt(1))->title(), "second");
    EXPECT_EQ(list->GetChildAt(1)->y(), 80.0f) << "items stack";
    EXPECT_EQ(list->GetChildAt(1)->name(), "Second") << "a document names its list items";
    EXPECT_EQ(dynamic_cast<UIButton*>(list->GetChildAt(1))->icon(), "ui://Sample/Star");
    // No frame has been run, so the loader must have found its texture while the dialog was being
    // built.
    EXPECT_NE(dialog->GetChild<UILoader>("Icon")->texture(), nullptr);

    // By address, in both forms.
    EXPECT_TRUE(UIPackage::CreateObjectFromURL("ui://Sample/Button"));
    EXPECT_TRUE(UIPackage::CreateObjectFromURL("ui://smpl0001b1"));
    // The short address joins the package's id and the item's id with no slash: the button and the
    // dialog share smpl0001 and differ in b1 and d1.
    EXPECT_EQ(UIPackage::GetItemURL("Sample", "Dialog"), "ui://smpl0001d1");
}

TEST_F(PackageTest, BadDocumentsAndPathsAreRefusedWithAnErrorLine) {
    // Has to exist before the first bad call, or its error line would not be captured.
    ScopedLogCapture log;
    EXPECT_EQ(UIPackage::AddPackage("../Sample/Sample"), nullptr);
    EXPECT_EQ(UIPackage::AddPackage("/etc/passwd"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "leaves the content folder"));
    EXPECT_EQ(UIPackage::AddPackage("Missing/Missing"), nullptr);
    // Inline documents that fail at different points: text that is not JSON, no items, a size
    // given as a string, and a repeated id. Each must give null rather than throw.
    EXPECT_EQ(UIPackage::AddPackageFromText("{ not json", "inline"), nullptr);
    EXPECT_EQ(UIPackage::AddPackageFromText(R"({"name": "NoItems"})", "inline"), nullptr);
    EXPECT_EQ(
        UIPackage::AddPackageFromText(R"({"name": "T", "items": [{"name": "A", "size": "big"}]})", "inline"),
        nullptr);
    EXPECT_EQ(
        UIPackage::AddPackageFromText(
            R"({"name": "T", "items": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", "inline"),
        nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "items A and B share the id x"));
    // A refused document leaves nothing registered, not even the ones whose name could be read.
    EXPECT_TRUE(UIPackage::packageNames().empty());

    ASSERT_NE(UIPackage::AddPackage("Sample/Sample"), nullptr);
    // Drops the lines logged so far, so the checks below can match only messages from creating
    // objects.
    log->Clear();
    // The package loads although this item cannot be built; the failure shows only on creation,
    // and the log must name both the item and Ghost.
    EXPECT_EQ(UIPackage::CreateObject("Sample", "Broken"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sample/Broken"));
    EXPECT_TRUE(log->Contains("Ghost"));
    EXPECT_EQ(UIPackage::CreateObject("Sample", "NoSuchItem"), nullptr);
    EXPECT_EQ(UIPackage::CreateObject("NoSuchPackage", "Dialog"), nullptr);

    UIPackage::RemovePackage("Sample");
    EXPECT_EQ(UIPackage::GetByName("Sample"), nullptr);
    // Removing a package that is not there throws, unlike adding and creating, which report
    // failure with null.
    EXPECT_THROW(UIPackage::RemovePackage("Sample"), std::invalid_argument);
}

TEST_F(PackageTest, RegisteredClassesAreUsedEverywhereAndMissingChildrenFailClearly) {
    UIPackage::SetPackageItemExtension<SampleButton>("ui://Sample/Button");  // before the package is there
    ASSERT_NE(UIPackage::AddPackage("Sample/Sample"), nullptr);
    auto dialog = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Sample", "Dialog"));
    ASSERT_TRUE(dialog);
    auto* nested = dynamic_cast<SampleButton*>(dialog->GetChild("OkButton"));
    ASSERT_NE(nested, nullptr) << "nested children use the registered class";
    // Shows that Bind also ran for a nested child, not just for the object asked for.
    EXPECT_EQ(nested->m_title, nested->GetChild("title"));
    auto* list = dialog->GetChild<UIList>("Items");
    EXPECT_NE(dynamic_cast<SampleButton*>(list->GetChildAt(0)), nullptr) << "list items too";
    // Nothing has been returned to the pool in this test, so the list has to build a new item
    // here, again with the registered class.
    EXPECT_NE(dynamic_cast<SampleButton*>(list->AddItemFromPool()), nullptr);
    UILoader loader;
    // The class was registered under the address by name, yet is found here through the address by
    // id.
    loader.SetURL("ui://smpl0001b1");
    EXPECT_NE(loader.componentAs<SampleButton>(), nullptr) << "and loader content";

    ScopedLogCapture log;
    // Registered after the package was loaded and after a dialog had been built; the next creation
    // must already use it.
    UIPackage::SetPackageItemExtension<StrictDialog>("ui://smpl0001d1");
    EXPECT_EQ(UIPackage::CreateObject("Sample", "Dialog"), nullptr);
    // The streamed lambda runs only if the expectation fails, and then lists the captured messages
    // to show what was logged instead.
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "cannot create Sample/Dialog: child 'CancelButton' (button) is missing"))
        << [&] {
               std::string all;
               for (auto& r : log->Records()) all += r.message + "\n";
               return all;
           }();
}

TEST_F(PackageTest, ListPoolsReuseItemsAndReportClickedItems) {
    ASSERT_NE(UIPackage::AddPackage("Sample/Sample"), nullptr);
    auto dialog = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Sample", "Dialog"));
    root->AddChild(dialog);
    auto* list = dialog->GetChild<UIList>("Items");
    // Kept to compare identities later. The pointer stays good after the removal because the pool
    // holds on to the item.
    UIObject* second = list->GetChildAt(1);
    list->RemoveChildrenToPool();
    EXPECT_EQ(list->numItems(), 0);
    EXPECT_EQ(list->poolSize(), 2);
    std::vector<int> rendered;
    // Set before the item count, since SetNumItems calls it once for each index.
    list->itemRenderer = [&](int i, UIObject* item) {
        rendered.push_back(i);
        dynamic_cast<UIButton*>(item)->SetTitle("item " + std::to_string(i));
    };
    // Three items from a pool of two: both pooled ones are used up and one is new.
    list->SetNumItems(3);
    EXPECT_EQ(list->poolSize(), 0);
    // Which of the two pooled items comes out first is left open, so either place will do.
    EXPECT_TRUE(list->GetChildAt(0) == second || list->GetChildAt(1) == second) << "pooled items come back";
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));

    int clickedIndex = -1;
    // The event carries the item as a UIObject*. any_cast needs exactly that type; asking for
    // UIButton* would throw.
    list->onClickItem.Add(
        [&](EventContext& c) { clickedIndex = list->GetChildIndex(std::any_cast<UIObject*>(c.data)); });
    // Items share a name, so tap the third one by its place on the stage.
    Vector2 p = list->GetChildAt(2)->globalRect().center();
    root->TouchBegin(p);
    root->TouchEnd(p);
    EXPECT_EQ(clickedIndex, 2);
    EXPECT_EQ(list->selectedIndex(), 2);
    EXPECT_TRUE(dynamic_cast<UIButton*>(list->GetChildAt(2))->selected() ||
                dynamic_cast<UIButton*>(list->GetChildAt(2))->mode == ButtonMode::Common);
}

TEST_F(PackageTest, AScrolledListMovesItsItemsSoTouchesFindWhatIsShown) {
    // Five items 20 high in a list 50 high: at most 50 pixels to scroll.
    auto list = std::make_shared<UIList>();
    list->SetXY(100, 100);
    list->SetSize(80, 50);
    for (int i = 0; i < 5; ++i) {
        auto item = std::make_shared<UIGraph>();
        item->SetSize(80, 20);
        item->shape = ShapeType::Rect;
        list->AddChild(item);
    }
    list->Relayout();
    root->AddChild(list);
    // One step and the state expected after it: the scroll offset in pixels and the index of the
    // first item shown. The steps share one list, so each starts where the one before it stopped
    // and their order matters.
    struct Case {
        std::function<void()> scroll;
        float scrollY;
        int first;
        const char* what;
    };
    // With items 20 high, ScrollBy(5) from 40 would reach 140 but stops at 50, where item 2 (40 to
    // 60) is partly shown and counts as first. ScrollBy(-1) then goes to the top of item 1, at 20,
    // and not to 50 - 20 = 30.
    const Case cases[] = {
        {[&] { list->ScrollToView(1); }, 20, 1, "the second item at the top"},
        {[&] { list->ScrollBy(1); }, 40, 2, "one more"},
        {[&] { list->ScrollBy(5); }, 50, 2, "no further than the last item at the bottom edge"},
        {[&] { list->ScrollBy(-1); }, 20, 1, "back up from the first shown"},
        {[&] { list->ScrollToBottom(); }, 50, 2, "to the bottom"},
        {[&] { list->ScrollToView(-3); }, 0, 0, "back to the top"},
    };
    for (const Case& c : cases) {
        c.scroll();
        EXPECT_FLOAT_EQ(list->scrollY(), c.scrollY) << c.what;
        EXPECT_EQ(list->scrolledTo(), c.first) << c.what;
        // Scrolling changes the items' own positions, which is why hit testing finds the right
        // item.
        EXPECT_FLOAT_EQ(list->GetChildAt(0)->y(), -c.scrollY) << c.what;
    }
    list->ScrollToView(1);
    // The list starts at y 100, so 105 is 5 pixels into it. Scrolled by 20, item 1 covers 0 to 20
    // there; unscrolled it would be item 0.
    EXPECT_EQ(root->HitTest({110, 105}), list->GetChildAt(1))
        << "a touch at the top finds the item shown there";
}

TEST_F(PackageTest, AFlowListLaysItsItemsInLinesAcrossItsWidth) {
    // Five tiles 40 wide in a list 100 wide, 10 apart: two a line.
    ASSERT_NE(UIPackage::AddPackageFromText(R"({"name": "Flow", "items": [
        {"name": "Tile", "size": [40, 20], "children": [
            {"type": "graph", "name": "face", "shape": "rect", "size": [40, 20]}]},
        {"name": "Board", "size": [300, 300], "children": [
            {"type": "list", "name": "Tiles", "layout": "flow", "columnGap": 10, "lineGap": 5,
             "xy": [100, 100], "size": [100, 80], "defaultItem": "Tile",
             "items": [{"src": "Tile"}, {"src": "Tile"}, {"src": "Tile"}, {"src": "Tile"}, {"src": "Tile"}]}]}]})",
                                            "inline"),
              nullptr);
    auto board = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Flow", "Board"));
    ASSERT_TRUE(board);
    root->AddChild(board);
    auto* list = board->GetChild<UIList>("Tiles");
    ASSERT_EQ(list->numItems(), 5);
    const Vector2 places[] = {{0, 0}, {50, 0}, {0, 25}, {50, 25}, {0, 50}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->GetChildAt(i)->xy(), places[i]) << "tile " << i;
    EXPECT_EQ(list->AddItemFromPool()->xy(), Vector2(50, 50)) << "an added tile takes the next place";
    // Less the list's place at 100, 100 this is 60, 30, inside tile 3, which covers 50 to 90 by 25
    // to 45. The hit lands on the tile's face graph, so its parent is compared.
    EXPECT_EQ(root->HitTest({160, 130})->parent(), list->GetChildAt(3))
        << "a touch finds the tile drawn there";
    UIPackage::RemovePackage("Flow");
}
