// The mailbox screen over the loopback backend, driven as a player would: the
// list, a mail's detail and rewards, the read mark, claims, deletion, and the
// unread check when it closes.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/client/API.h"
#include "backend/tests/FacadeTestSupport.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/TimeHelper.h"
#include "generated/ui/MailBox.h"
#include "inventory/InventoryManager.h"
#include "social/tests/MailTestBackend.h"
#include "social/tests/SocialTestSupport.h"
#include "ui/social/MailBoxViewLogic.h"

namespace Quillmoor::testing {
namespace {

// Each test fills a JSON mail store, lets a loopback server answer from it and clicks through the
// real view, comparing what is drawn with the requests that reached the server. The fixture swaps
// the view's static hooks for item lookup, tooltip and clock, so names, icons and expiry texts are
// fixed. A test changes the store, calls Open to wait for the first fetch, then clicks and pumps
// frames until the view settles. Hub events and log lines are collected on the side, for effects
// that leave no trace in the view.
constexpr const char* kView = "MailView";
// Milliseconds, as the view's clock hook returns them. The same instant in seconds, 1700000000, is
// the creation time the detail's date is checked against.
constexpr int64_t kNow = 1700000000000;

// Records the icon key instead of drawing, because the key tells which item the view passed in.
// One instance serves every tooltip request, so its counts add up over a whole test.
struct FakeTooltip : MailBoxViewLogic::ItemTooltip {
    std::vector<std::string> shown;
    int hidden = 0;
    void Show(const ItemDataSO& item) override { shown.push_back(item._displayIcon.key()); }
    void Hide() override { ++hidden; }
};

class MailBoxScreenTest : public FacadeTest {
protected:
    // The base SetUp runs first because the server, hub and driver used below come from it. The
    // hooks and the profile must be in place before a test opens the view.
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        // Serve reports whether it knew the request. Other paths get a 404, so a stray call still
        // has an answer and stays in the server's request log.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (!backend.Serve(req, res)) res.status = 404;
        });
        // The UI service is restarted around the registration, so that Initialize runs with the
        // mailbox already registered.
        UIService::Shutdown();
        RegisterMailBoxScreen();
        UIService::Initialize(nullptr, nullptr);
        // The home space loads the package and registers the toggle.
        PackageManager::AddUIPackage("MailBox");
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::Register(EUIToggle::MailBox);
        APIProfile profile;
        profile.display_name = "Alice";
        // The balance shown is free plus paid: 100 + 5 = 105. A claim of 50 free must then give
        // 155.
        profile.nGammaFree = 100;
        profile.nGammaPaid = 5;
        profile.nPhoton = 0;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        for (const char* id : {"I_1", "I_2", "SableGamma"})
            items[id]._displayIcon = AssetRef<loom::render::Sprite>(std::string("icons/") + id);
        // The device's item data and inventory, which the claims mirror into.
        for (const char* id : {"I_1", "I_2"}) {
            // SableGamma is left out here: it has an icon for the reward list but is no inventory
            // item, as its claim goes to the profile's balance.
            items[id].itemId = id;
            items[id]._itemType = Inventory::Models::EItemType::CommonReward;
        }
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        // Pointers to values of a std::map stay valid when other keys are inserted, so the manager
        // can hold addresses into the fixture's map.
        data->_localItems = {&items["I_1"], &items["I_2"]};
        inventory = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        // Uses find rather than operator[], so an unknown id yields null and does not create an
        // empty item. The reference type is ignored.
        MailBoxViewLogic::findItem = [this](const std::string& id, ItemReferenceType) -> const ItemDataSO* {
            auto it = items.find(id);
            return it == items.end() ? nullptr : &it->second;
        };
        MailBoxViewLogic::makeItemTooltip = [this](EViewLogicID, loom::ui::UIComponent*) { return tooltip; };
        MailBoxViewLogic::nowMilliseconds = [] { return kNow; };
        // Two days of 86,400,000 ms plus one minute. The extra minute keeps the remaining time
        // above two whole days, which the row shows as "Expired in 2 days".
        backend.mails[1]["expire_at"] = kNow + 2 * 86'400'000 + 60'000;
        // Keeps the shared pointer from each event, so the mail map can still be examined after
        // the view that published it is gone.
        tokens.push_back(hub->GetMessageHub().Subscribe<CheckMailUnreadEvent>(
            [this](const CheckMailUnreadEvent& e) { checks.push_back(e.MailData); }));
        loom::Log::AddSink(sink);
    }
    // Undoes SetUp before the base takes the hub away. The hooks are static and two of them
    // capture this fixture, so leaving them set would let a later test call into a destroyed
    // object.
    void TearDown() override {
        loom::Log::RemoveSink(sink);
        hub->GetMessageHub().Unsubscribe(tokens);
        MailBoxViewLogic::findItem = nullptr;
        MailBoxViewLogic::makeItemTooltip = nullptr;
        MailBoxViewLogic::nowMilliseconds = nullptr;
        UIToggleMediator::ResetAll();
        FacadeTest::TearDown();
    }

    std::string P(const std::string& rest) const { return std::string(kView) + "/" + rest; }
    bool Loading() const { return driver.Get<loom::ui::UIObject>(P("Loading"))->visible(); }
    size_t Sent(const std::string& method, const std::string& path) {
        return RequestsTo(method, path).size();
    }
    // Compares the whole target, so posts and paths such as /mail/m-rich/read are not counted as
    // fetches of the list.
    size_t Fetches() {
        size_t n = 0;
        for (auto& r : server.Requests()) n += r.method == "GET" && r.target == "/mail";
        return n;
    }
    // The order of the conditions matters: Loading() dereferences a child of the view, so the view
    // must exist first. The fetch count keeps an indicator that is hidden before the first request
    // from passing as a finished load.
    void Open() {
        OpenMailBoxScreen();
        ASSERT_TRUE(Pump([&] { return driver.Exists(kView) && Fetches() > 0 && !Loading(); }))
            << driver.Dump();
    }
    // Flattens each row to one string, so order and content are compared together. A reward
    // becomes "I_1 2" from name and amount; a mail becomes "m-rich unread Expired in 2 days" from
    // name, read page and day text.
    std::vector<std::string> ListOf(const std::string& list) const {
        std::vector<std::string> out;
        for (auto& child : driver.Get<loom::ui::UIList>(P(list))->children()) {
            std::string entry = child->name();
            if (auto* item = dynamic_cast<MailBox::UI_MailItem*>(child.get()))
                entry += " " + item->m_amount->text();
            if (auto* b = dynamic_cast<MailBox::UI_MailListButton*>(child.get()))
                entry += " " + b->m_isRead->selectedPage() + " " + b->m_DayText->text();
            out.push_back(entry);
        }
        return out;
    }
    bool Logged(const std::string& text) {
        // The sink's lines are read under its mutex, since log calls may come from other threads.
        std::lock_guard lock(sink->mutex);
        for (auto& line : sink->lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    MailTestBackend backend;
    std::map<std::string, ItemDataSO> items;
    InventoryManager* inventory = nullptr;
    std::shared_ptr<FakeTooltip> tooltip = std::make_shared<FakeTooltip>();
    std::vector<std::shared_ptr<const MailMap>> checks;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    TokenList tokens;
};

// One long session whose steps build on each other: the read mark set by the first click decides
// the later request counts, and the single claim leaves nothing for claim all.
TEST_F(MailBoxScreenTest, APlayerReadsAndClaimsAMailAndTheBadgeGoesOffWhenTheBoxCloses) {
    Open();
    EXPECT_EQ(driver.Page(kView, "hasMails"), "Some");
    EXPECT_EQ(ListOf("ButtonList"),
              (std::vector<std::string>{"m-rich unread Expired in 2 days", "m-plain read Expired!"}))
        << "deleted mails are skipped, the backend's order kept";
    EXPECT_EQ(driver.Text(P("GammaBalance/balance")), "105");

    ASSERT_TRUE(driver.Click(P("ButtonList/m-rich")));
    // Checked straight after the click, before the read request is awaited below: the row changes
    // without waiting for the server's answer.
    EXPECT_EQ(driver.Page(P("ButtonList/m-rich"), "isRead"), "read");
    EXPECT_EQ(driver.Page(kView, "readMail"), "Show");
    EXPECT_EQ(driver.Text(P("MailInfoPanel/title")), "Title of m-rich");
    // The expected date goes through the game's own conversion, so it follows whatever time zone
    // that uses instead of a fixed day.
    DateTime created = TimeHelper::UnixTimeStampToDateTime(1700000000);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", created.year(), created.month(), created.day());
    EXPECT_EQ(driver.Text(P("MailInfoPanel/DataText")), date);
    EXPECT_TRUE(driver.Text(P("MailInfoPanel/MailContent/PlayerNameText")).ends_with(" Alice,"))
        << driver.Text(P("MailInfoPanel/MailContent/PlayerNameText"));
    auto* text = dynamic_cast<MailBox::UI_MailInfoText*>(
        driver.Get<loom::ui::UIList>(P("MailInfoPanel/MailContent/MailInfoTextList"))->GetChildAt(0));
    EXPECT_EQ(text->m_mailInfoText->text(), "Text of m-rich");
    EXPECT_EQ(ListOf("MailInfoPanel/ItemList"), (std::vector<std::string>{"I_1 2", "I_2 3", "SableGamma 50"}))
        << "items in order, then the free premium; no photons";
    EXPECT_EQ(driver.Page(P("MailInfoPanel"), "isClaimed"), "unclaimed");
    ASSERT_TRUE(Pump([&] { return Sent("POST", "/mail/m-rich/read") == 1; }));

    // A reward's tooltip follows the touch.
    ASSERT_TRUE(driver.TouchBegin(P("MailInfoPanel/ItemList/I_2")));
    driver.TouchEnd();
    EXPECT_EQ(tooltip->shown, std::vector<std::string>{"icons/I_2"});
    EXPECT_EQ(tooltip->hidden, 1);

    // A mail without rewards empties the list; opening a read mail sends nothing.
    ASSERT_TRUE(driver.Click(P("ButtonList/m-plain")));
    EXPECT_TRUE(ListOf("MailInfoPanel/ItemList").empty()) << "not the previous mail's rewards";
    EXPECT_EQ(driver.Page(P("MailInfoPanel"), "isClaimed"), "claimed");
    ASSERT_TRUE(driver.Click(P("ButtonList/m-rich")));
    // The condition is never true, so Pump runs to its limit. That gives an unwanted request the
    // chance to show up before the counts are compared.
    Pump([] { return false; }, 10);
    EXPECT_EQ(Sent("POST", "/mail/m-rich/read"), 1u);
    EXPECT_EQ(Sent("POST", "/mail/m-plain/read"), 0u);

    // Claim it: the reward display, the balance, and the list fetched again.
    const size_t fetches = Fetches();
    ASSERT_TRUE(driver.Click(P("MailInfoPanel/ClaimButton")));
    // Waits for the refetch as well as the hidden indicator. The indicator alone could be seen
    // hidden before the claim has begun.
    ASSERT_TRUE(Pump([&] { return Fetches() == fetches + 1 && !Loading(); }));
    EXPECT_TRUE(driver.IsShown(P("RewardDisplay")));
    EXPECT_EQ(ListOf("RewardDisplay/RewardItemList"),
              (std::vector<std::string>{"I_1 2", "I_2 3", "SableGamma 50"}));
    EXPECT_EQ(driver.Text(P("GammaBalance/balance")), "155");
    // The 50 claimed go to the free part, 100 + 50 = 150; the paid 5 stay apart and complete the
    // 155 on screen.
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->nGammaFree, 150);
    ASSERT_TRUE(inventory->CommonResourceItems().Find("I_1") && inventory->CommonResourceItems().Find("I_2"));
    EXPECT_EQ(inventory->CommonResourceItems().Find("I_1")->Amount(), 2);
    EXPECT_EQ(inventory->CommonResourceItems().Find("I_2")->Amount(), 3);
    ASSERT_TRUE(driver.Click(P("RewardDisplay/ConfirmButton")));
    EXPECT_FALSE(driver.IsShown(P("RewardDisplay")));

    // Nothing left to claim: claim all sends nothing.
    ASSERT_TRUE(driver.Click(P("ClaimAllButton")));
    Pump([] { return false; }, 10);
    EXPECT_EQ(Sent("POST", "/mail/claim-all-rewards"), 0u);

    ASSERT_TRUE(driver.Click(P("BackButton")));
    ASSERT_TRUE(Pump([&] { return !driver.Exists(kView); }));
    // Exactly one event over the whole session, so opening, reading and claiming published none;
    // closing did.
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_TRUE(checks[0]);
    // The event carries all three mails, including the deleted one that the list skips.
    EXPECT_EQ(checks[0]->size(), 3u);
    EXPECT_FALSE(HasUnreadMail(checks[0].get())) << "the badge goes off";
}

// The same buttons are tried with the backend failing and then working, to show that an error
// leaves neither a stuck indicator nor a lost mail.
TEST_F(MailBoxScreenTest, FailedRequestsHideTheIndicatorAndShowThePopupAndDeletionsToast) {
    // No claimed mail at first: delete claimed sends nothing.
    backend.mails[0]["is_claimed"] = false;
    Open();
    ASSERT_TRUE(driver.Click(P("DeleteReadButton")));
    Pump([] { return false; }, 10);
    EXPECT_EQ(Sent("POST", "/mail/delete-claimed"), 0u);

    ASSERT_TRUE(driver.Click(P("ButtonList/m-rich")));
    backend.failing = true;
    for (const char* button : {"MailInfoPanel/ClaimButton", "ClaimAllButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(driver.Click(P(button)));
        ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
        EXPECT_FALSE(Loading());
        ClosePopup();
        // A few frames let the closed popup go before the next button, so the next PopupOpen
        // cannot be answered by the old one.
        Pump([] { return false; }, 2);
    }
    ASSERT_TRUE(driver.Click(P("MailInfoPanel/DeleteButton")));
    ASSERT_TRUE(Pump([&] { return PopupOpen(); }));
    EXPECT_FALSE(Loading());
    ClosePopup();
    Pump([] { return false; }, 2);

    // The screen is still usable: the deletion goes through with its toast.
    backend.failing = false;
    ASSERT_TRUE(driver.Click(P("ButtonList/m-rich")));
    ASSERT_TRUE(driver.Click(P("MailInfoPanel/DeleteButton")));
    // The failed deletion must have left both rows, so a count of one can only come from this
    // second attempt.
    ASSERT_TRUE(Pump([&] { return ListOf("ButtonList").size() == 1 && !Loading(); }));
    // The toast is looked for in the log under its key or its English text, so the check holds
    // whether or not the key was translated.
    EXPECT_TRUE(Logged("Mail_DeleteAMailSuccess") || Logged("The mail was deleted."));
    EXPECT_EQ(ListOf("ButtonList"), std::vector<std::string>{"m-plain read Expired!"});
}

TEST_F(MailBoxScreenTest, ABoxOfOnlyDeletedMailsShowsTheEmptyNotice) {
    // The backend still returns one mail here, so the notice must depend on the mails left to show
    // and not on an empty reply.
    backend.mails = Json::array({MailTestBackend::Mail("gone", true, true, true)});
    Open();
    EXPECT_EQ(driver.Page(kView, "hasMails"), "None");
    EXPECT_TRUE(driver.IsShown(P("NoMails")));
    EXPECT_TRUE(ListOf("ButtonList").empty());
}

}  // namespace
}  // namespace Quillmoor::testing
