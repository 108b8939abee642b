// The news screen and the leaderboard window over the shipped packages and a
// loopback backend, driven as a player would.

#include "backend/tests/FacadeTestSupport.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/News.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/social/NewsScreen.h"

using namespace Quillmoor;

namespace {

// Serves three news items from a JSON array and opens the news and leaderboard views through the
// popup helper and their toggles. The chosen language and the list of read items live in
// PlayerPrefs, which outlast a test, so the fixture sets them at the start and deletes them at the
// end. Tests wait with Until for replies and pictures, then read the widgets, the stored read list
// and the server's request log.
struct NewsScreen : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        UIService::Shutdown();
        RegisterNewsScreens();
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(&hub->GetMessageHub());
        UIToggleMediator::Register(EUIToggle::News);
        UIToggleMediator::Register(EUIToggle::Leaderboard);
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        // The localization tables must have finished loading before a view asks for its texts.
        Await(settings.InitializationOperation());
        // Selects the "zh" entry of each title and body below; the "en" and "jp" texts are there
        // to show up if the wrong one is picked.
        loom::PlayerPrefs::SetString("languageIndex", "zh-TW");
        // Without a stored list every item starts unread.
        loom::PlayerPrefs::DeleteKey("ReadNewsListID");
        // Lets the view fetch pictures from the loopback host.
        NewsUIViewLogic::imageHosts = std::vector<std::string>{"127.0.0.1"};
        const std::string pictures = server.baseUrl() + "/pictures/";
        // Dates are in milliseconds and double as the ids in the read list. Only the first item's
        // "zh" body holds pictures: one from the server's own address and one over plain HTTP from
        // a host that is allowed, so there the scheme alone decides.
        news = Json::array({
            {{"title", {{"en", "Patch"}, {"zh", "更新"}, {"jp", "パッチ"}}},
             {"content",
              {{"en", "<p>Fixes</p>"},
               {"zh", "<p>修復</p><img src=\"" + pictures + "a.png\"><img src=\"http://127.0.0.1/x.png\">"},
               {"jp", "<p>修正</p>"}}},
             {"date", 1700000000000}},
            {{"title", {{"en", "Event"}, {"zh", "活動"}, {"jp", "イベント"}}},
             {"content", {{"en", "<p>Fun</p>"}, {"zh", "<p>樂</p>"}, {"jp", "<p>楽</p>"}}},
             {"date", 1690000000000}},
            {{"title", {{"en", "Hello"}, {"zh", "你好"}, {"jp", "こんにちは"}}},
             {"content", {{"en", "<p>Hi</p>"}, {"zh", "<p>嗨</p>"}, {"jp", "<p>やあ</p>"}}},
             {"date", 1680000000000}},
        });
        // Returning false leaves every other path to the fixture's own routes. The array is
        // serialized per request, so a test may change it before opening the view.
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/news") return false;
            res.set_content(news.dump(), "application/json");
            return true;
        };
    }
    // The image hosts and links are static and would carry over into the next test. The mediator
    // lets go of the hub before the base tears it down.
    void TearDown() override {
        NewsUIViewLogic::imageHosts = std::vector<std::string>{};
        NewsUIViewLogic::communityLinks = std::map<std::string, std::string>{};
        loom::PlayerPrefs::DeleteKey("languageIndex");
        loom::PlayerPrefs::DeleteKey("ReadNewsListID");
        UIToggleMediator::ResetAll();
        UIToggleMediator::Initialize(nullptr);
        FacadeTest::TearDown();
    }
    bool Until(const std::function<bool()>& done) { return loom::http::testing::PumpUntil(engine, done); }
    // The cast gives null when the logic found is not the news view's.
    NewsUIViewLogic* Screen() {
        return dynamic_cast<NewsUIViewLogic*>(UIService::viewManager()->GetViewLogic(EViewLogicID::News));
    }
    // Counts instead of searching, so a view listed twice is reported as not open, just like a
    // missing one.
    bool IsOpen(EViewLogicID id) const {
        const auto& open = UIService::viewManager()->openedViewLogicIDs();
        return std::count(open.begin(), open.end(), id) == 1;
    }
    Json news;
};

}  // namespace

// Goes from the automatic opening of the first item through its pictures to a click on the third,
// following the stored read list all the way.
TEST_F(NewsScreen, OpensWithTheChosenLanguageMarksTheFirstReadAndShowsItsBodyInHongKongTime) {
    ViewHelper::AddPopup(EViewLogicID::News);
    ASSERT_TRUE(
        Until([&] { return driver.Exists("NewsView/NewsMenu") && !driver.IsShown("NewsView/Loading"); }));
    auto* menu = driver.Get<loom::ui::UIList>("NewsView/NewsMenu");
    ASSERT_EQ(menu->numChildren(), 3);
    std::vector<std::string> titles;
    std::vector<bool> unread;
    for (int i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<News::UI_NewsButton*>(menu->GetChildAt(i));
        titles.push_back(button->title());
        unread.push_back(button->m_Unread->visible());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"更新", "活動", "你好"}));
    EXPECT_EQ(unread, (std::vector<bool>{false, true, true}))
        << "the first is opened and marked read at once";
    // The stored id is the first item's date, unchanged; the other two have not been opened.
    EXPECT_EQ(loom::PlayerPrefs::GetString("ReadNewsListID"),
              R"({"ReadNewsTimestampAsIDList":[1700000000000]})");
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::News));
    EXPECT_EQ(driver.Text("NewsView/NewsCell/title"), "更新");
    // 1700000000 seconds is 22:13 UTC on 14 November 2023; Hong Kong is eight hours ahead, hence
    // 06:13 on the 15th.
    EXPECT_EQ(driver.Text("NewsView/NewsCell/Date"), "日期: 15/11/2023 06:13 AM (HKT)");

    // The body's pictures: the trusted HTTPS one is fed, the plain HTTP one is not fetched.
    auto* body = dynamic_cast<loom::ui::UIRichText*>(
        driver.Find("NewsView/NewsCell/ScrollContent/RichText/richContent"));
    // If the path by name finds nothing, the body is taken by position, as the only child of the
    // scrolling list.
    if (!body) {
        auto* list = driver.Get<loom::ui::UIList>("NewsView/NewsCell/ScrollContent");
        ASSERT_EQ(list->numChildren(), 1);
        body = dynamic_cast<loom::ui::UIRichText*>(
            dynamic_cast<News::UI_RichText*>(list->GetChildAt(0))->m_richContent);
    }
    ASSERT_TRUE(body);
    // The bytes EF BF BC are U+FFFC, the object replacement character. There is one for each
    // picture, so the one that is not fetched still holds its place in the text.
    EXPECT_EQ(body->parsedText(), "修復\n\xEF\xBF\xBC\xEF\xBF\xBC");
    // Pictures arrive after the text is laid out, so textures are examined only once none is
    // pending.
    ASSERT_TRUE(Until([&] { return Screen()->pendingImages() == 0; }));
    ASSERT_EQ(body->htmlElements().size(), 2u);
    ASSERT_TRUE(body->htmlElements()[0].loader->texture());
    EXPECT_EQ(body->htmlElements()[0].loader->texture()->width, 256);
    EXPECT_FALSE(body->htmlElements()[1].loader->texture());
    // A single request confirms that the missing texture was never asked for, not merely that its
    // download failed.
    EXPECT_EQ(RequestsTo("GET", "/pictures/").size(), 1u);

    // Opening another news marks it; the same title again rebuilds nothing.
    ASSERT_TRUE(dynamic_cast<loom::ui::UIButton*>(menu->GetChildAt(2)));
    dynamic_cast<loom::ui::UIButton*>(menu->GetChildAt(2))->FireClick(true);
    EXPECT_EQ(driver.Text("NewsView/NewsCell/title"), "你好");
    EXPECT_EQ(Screen()->currentSelectedIndex(), 2);
    // The second click on the same item must not add its id again: the list stays at two entries,
    // in the order of opening, without the second item's date.
    dynamic_cast<loom::ui::UIButton*>(menu->GetChildAt(2))->FireClick(true);
    EXPECT_EQ(loom::PlayerPrefs::GetString("ReadNewsListID"),
              R"({"ReadNewsTimestampAsIDList":[1700000000000,1680000000000]})");

    // The back button removes the screen.
    ASSERT_TRUE(driver.Click("NewsView/BackButton"));
    ASSERT_TRUE(Until([&] { return !IsOpen(EViewLogicID::News); }));
}

TEST_F(NewsScreen, CommunityLinksOpenOnlyWhenSetAndTheLeaderboardOpensAndCloses) {
    std::vector<std::string> opened;
    // Collects the addresses, so the test can compare exactly what the view asked to open.
    loom::Application::SetOpenURLHandler([&](std::string_view url) { opened.emplace_back(url); });
    // Only one link is set. The twitter button still exists and takes the click, but with no entry
    // in the map it opens nothing.
    NewsUIViewLogic::communityLinks =
        std::map<std::string, std::string>{{"discord", "https://community.example/d"}};
    ViewHelper::AddPopup(EViewLogicID::News);
    ASSERT_TRUE(
        Until([&] { return driver.Exists("NewsView/NewsMenu") && !driver.IsShown("NewsView/Loading"); }));
    ASSERT_TRUE(driver.Click("NewsView/SocialMediaList/discord"));
    ASSERT_TRUE(driver.Click("NewsView/SocialMediaList/twitter"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://community.example/d"});
    // Closes the view through its toggle, where the other test uses the back button; both must
    // remove it.
    UIToggleMediator::ToggleOff(EUIToggle::News);
    ASSERT_TRUE(Until([&] { return !IsOpen(EViewLogicID::News); }));

    ViewHelper::AddPopup(EViewLogicID::Leaderboard);
    ASSERT_TRUE(Until([&] { return driver.Exists("LeaderboardView/BackButton"); }));
    EXPECT_TRUE(UIToggleMediator::IsActive(EUIToggle::Leaderboard));
    ASSERT_TRUE(driver.Click("LeaderboardView/BackButton"));
    ASSERT_TRUE(Until([&] { return !IsOpen(EViewLogicID::Leaderboard); }));
    // Closing by the back button must also switch the toggle off, or it would still count as
    // active with no window open.
    EXPECT_FALSE(UIToggleMediator::IsActive(EUIToggle::Leaderboard));
}
