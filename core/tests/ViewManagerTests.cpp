/*
 * Drives the view manager through ViewHelper calls and hub messages, then checks the list of open
 * screens, their roots on the stage and the log of announced events. The fixture starts the
 * screens anew for each test, so a test begins with screens registered but none open. Two
 * differences matter throughout: a screen can be in the open list without having been created, and
 * it can be created yet hidden. One test puts a counting logic in place of a screen's own, which
 * takes a shutdown and a second start.
 */
#include <any>

#include "ScreenTestFixture.h"
#include "core/ui/GenericPopupData.h"

using namespace Quillmoor;
using E = EViewLogicID;

namespace {

class ViewManagerTest : public test::ScreenTest {
protected:
    ViewManagerTest() {
        StartScreens();
        RecordScreenEvents();
    }
    // Null for an id without a logic as well as for a logic that is not a ViewLogic, since
    // dynamic_cast passes a null pointer through.
    loom::ui::UIComponent* Root(E id) {
        auto* logic = dynamic_cast<ViewLogic*>(UIService::viewManager()->GetViewLogic(id));
        return logic ? logic->GetView().GetUI() : nullptr;
    }
    // Also false when the screen has no root at all, so a false result alone does not prove that
    // the screen was created and then hidden.
    bool Shown(E id) {
        auto* r = Root(id);
        return r && r->onStage();
    }
};

// Counts its updates and its hub subscription while open.
class CountingViewLogic : public ViewLogic {
public:
    using ViewLogic::ViewLogic;
    int updates = 0;
    int heard = 0;
    void CreateView(const ViewInfo* info) override {
        ViewLogic::CreateView(info);
        // The token goes into tokenList, which ties the subscription to this logic; the last
        // checks of the update test rely on it ending when the view is removed.
        tokenList.push_back(messageHub->Subscribe<RemovedAllViewEvent>([this] { ++heard; }));
    }
    void OnUpdate() override { ++updates; }
};

}  // namespace

TEST_F(ViewManagerTest, RegistersEveryScreenOnceAndLoadsTheStartPackages) {
    // The ids before COUNT run from 0 to 33, which makes 34; Splash and LootPage have no screen,
    // which leaves 32.
    EXPECT_EQ(UIService::Registry().size(), 32u);
    for (auto& entry : UIService::Registry())
        EXPECT_NE(UIService::viewManager()->GetViewLogic(entry.id), nullptr);
    for (E id : {E::Splash, E::LootPage, E::COUNT})
        EXPECT_EQ(UIService::viewManager()->GetViewLogic(id), nullptr);
    for (auto* p : {"Common", "GenericPopUp", "GenericToast", "Loading", "TeleportTransition", "EnquiryForm"})
        EXPECT_TRUE(Loaded(p)) << p;
    EXPECT_NE(UIService::GetLogic("FriendListLogic"), nullptr);
    EXPECT_NE(UIService::inventorySystemUI(), nullptr);
    // Login is served by a placeholder that only carries the class name and the logic; the last
    // check compares pointers, so it must be the same LoginLogic object that the service hands
    // out.
    auto* login = dynamic_cast<PlaceholderViewLogic*>(UIService::viewManager()->GetViewLogic(E::Login));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->className(), "LoginViewLogic");
    EXPECT_EQ(login->logic(), UIService::GetLogic("LoginLogic"));
}

TEST_F(ViewManagerTest, OpensStacksHidesAndClosesScreens) {
    ViewHelper::ChangeView(E::Login);
    ASSERT_EQ(Open(), (std::vector<E>{E::Login}));
    ASSERT_NE(Root(E::Login), nullptr);
    EXPECT_EQ(Root(E::Login)->size(), loom::ui::UIRoot::inst()->size()) << "a view fills the root";

    // The third argument hides the screen right below. Shop's package is not loaded, so Shop takes
    // a place in the open list and hides Login, yet gets no view of its own.
    ViewHelper::AddPopup(E::Shop, {}, true);  // a sub package: it must already be there
    EXPECT_EQ(Open().size(), 2u);
    EXPECT_FALSE(UIService::viewManager()->GetViewLogic(E::Shop)->IsCreated());

    // News hides only Shop, its direct neighbour. Login is off the stage because Shop's opening
    // hid it earlier.
    ViewHelper::AddPopup(E::News, {}, true);
    EXPECT_FALSE(Shown(E::Login)) << "only the screen right below is hidden";
    EXPECT_TRUE(Shown(E::News));

    hub->Publish(RemoveViewEvent{E::News, {}});
    EXPECT_EQ(Open(), (std::vector<E>{E::Login, E::Shop}));

    ViewHelper::AddPopup(E::Achievement, {}, true);
    ViewHelper::AddPopup(E::Leaderboard, {}, false);
    // With true, the popups above Login go: Shop, Achievement and Leaderboard, whether they were
    // created or not.
    hub->Publish(RemoveAllViewsEvent{true});
    EXPECT_EQ(Open(), (std::vector<E>{E::Login}));
    EXPECT_FALSE(Shown(E::Login)) << "the Shop popup hid it; removing all popups does not show it again";

    hub->Publish(SetViewVisibleEvent{E::Login, true});
    EXPECT_TRUE(Shown(E::Login));
    hub->Publish(SetViewVisibleEvent{E::HomeSpace, true});  // a screen without a root ignores it
    // The last entry is still the removal, so neither visibility message added anything to the
    // log.
    EXPECT_EQ(events.back(), "removed all");
}

TEST_F(ViewManagerTest, RemovingAllPopupsStopsAtTheFirstFullViewAndLeavesItHidden) {
    // The popup is opened before the full view, so the list becomes News, Login, Achievement and
    // the removal has a popup on both sides of Login.
    ViewHelper::AddPopup(E::News);
    ViewHelper::ChangeView(E::Login);
    ViewHelper::AddPopup(E::Achievement, {}, true);
    EXPECT_FALSE(Shown(E::Login));
    hub->Publish(RemoveAllViewsEvent{true});
    EXPECT_EQ(Open(), (std::vector<E>{E::News, E::Login})) << "the popup below the full view stays";
    EXPECT_FALSE(Shown(E::Login)) << "removing all does not show the new top again";
    // With false, the full view and the popup under it go too.
    hub->Publish(RemoveAllViewsEvent{false});
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "removed all"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "removed Login"), 0) << "no single removal events";
}

TEST_F(ViewManagerTest, ReopeningAFullViewRecreatesItAndASecondPopupIsIgnored) {
    ViewHelper::ChangeView(E::Login, {{"step", 1}});
    auto* first = Root(E::Login);
    ViewInfo removedInfo;
    tokens.push_back(
        hub->Subscribe<RemovedViewEvent>([&](RemovedViewEvent& e) { removedInfo = e.ViewInfo; }));
    // Cleared so that the comparison below sees only what the reopening announces: first the
    // removal, then the addition.
    events.clear();
    ViewHelper::ChangeView(E::Login, {{"step", 2}});
    EXPECT_EQ(events, (std::vector<std::string>{"removed Login", "added Login"}));
    EXPECT_EQ(std::any_cast<int>(removedInfo.at("step")), 2)
        << "the removal carries the new view information";
    EXPECT_NE(Root(E::Login), first);

    auto data1 = std::make_shared<GenericPopupData>();
    data1->SetupPopup("first", "one");
    auto data2 = std::make_shared<GenericPopupData>();
    data2->SetupPopup("second", "two");
    // The second call finds the popup already open and drops its data, so the title stays "first"
    // and no event is announced.
    ViewHelper::AddPopup(E::GenericPopUp, {{"GenericPopupData", data1}});
    events.clear();
    ViewHelper::AddPopup(E::GenericPopUp, {{"GenericPopupData", data2}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "first");
    EXPECT_EQ(std::count(Open().begin(), Open().end(), E::GenericPopUp), 1);
}

TEST_F(ViewManagerTest, UnregisteredIdsAndMissingPackagesOpenNothingUsable) {
    // Must exist before the popup is opened, or the message checked at the end would not be
    // captured.
    loom::ScopedLogCapture log;
    events.clear();
    ViewHelper::ChangeView(E::Splash);
    EXPECT_TRUE(Open().empty());
    EXPECT_TRUE(events.empty()) << "nothing is announced for an id without a screen";

    PackageManager::SetBundleLoadFunc(nullptr);  // the map screen's package cannot be read
    // Unlike Splash, this id has a screen: it enters the open list and is announced as added
    // although its view was never created. Being open therefore does not imply IsCreated.
    ViewHelper::AddPopup(E::MapSelection);
    EXPECT_EQ(Open(), (std::vector<E>{E::MapSelection}));
    EXPECT_EQ(events, (std::vector<std::string>{"added MapSelection"}));
    EXPECT_FALSE(UIService::viewManager()->GetViewLogic(E::MapSelection)->IsCreated());
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Exception, "View.CreateView: Cannot find package MapSelection!"));
}

TEST_F(ViewManagerTest, OnlyCreatedScreensGetUpdatesAndTheirSubscriptionsEndWithThem) {
    // The fixture has already started the screens with their usual logics. The factory has to be
    // in place before StartScreens runs again, because that is when it is called.
    UIService::Shutdown();
    std::shared_ptr<CountingViewLogic> counting;
    UIService::SetViewLogicFactory(E::Login, [&](const ScreenInputs& in) {
        counting = std::make_shared<CountingViewLogic>(in.logic, in.hub, in.packageName, in.viewName, in.id);
        return counting;
    });
    StartScreens();
    // The factory captures a local variable of this test by reference, so it must not stay set
    // after the test ends.
    UIService::SetViewLogicFactory(E::Login, nullptr);
    UIService::OnUpdate();
    EXPECT_EQ(counting->updates, 0);
    ViewHelper::ChangeView(E::Login);
    UIService::OnUpdate();
    UIService::OnUpdate();
    EXPECT_EQ(counting->updates, 2);
    hub->Publish(RemoveAllViewsEvent{false});
    // The view's subscription is gone by the time RemovedAllViewEvent is published, so the counter
    // stays at 0.
    EXPECT_EQ(counting->heard, 0) << "removed before the announcement";
    UIService::OnUpdate();
    EXPECT_EQ(counting->updates, 2);
}

TEST_F(ViewManagerTest, MobileItemsArePreferredAndTheTopScreenCanMoveToFront) {
    PackageManager::SetBundleLoadFunc(
        [](const std::string&, const std::string&) -> std::optional<std::string> {
            // The plain item comes first in the list, so picking the mobile one cannot be an
            // accident of order.
            return R"({"name": "MapSelection", "items": [{"name": "MapSelectionView", "size": [10, 10]},
                   {"name": "MapSelectionView_Mobile", "size": [10, 10]}]})";
        });
    ViewHelper::AddPopup(E::MapSelection);
    ASSERT_NE(Root(E::MapSelection), nullptr);
    EXPECT_EQ(Root(E::MapSelection)->name(), "MapSelectionView_Mobile");
    // Opened after the map, so the map is no longer the latest screen when it is moved.
    ViewHelper::AddPopup(E::News);
    auto* map = dynamic_cast<ViewLogic*>(UIService::viewManager()->GetViewLogic(E::MapSelection));
    map->MoveToFront();
    auto* root = loom::ui::UIRoot::inst();
    // Children later in the list are drawn over earlier ones, so the front is the last index.
    EXPECT_EQ(root->GetChildAt(root->numChildren() - 1), Root(E::MapSelection));
}
