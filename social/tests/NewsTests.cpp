// The news data: the language chosen from the news' own keys, the list in
// that language, the read marks kept on the device, and the date in Hong
// Kong time.

#include <cstdlib>
#include <ctime>

#include "backend/tests/FacadeTestSupport.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"
#include "social/news/NewsUILogic.h"

using namespace Quillmoor;

namespace {

// Three news items in "en", "zh" and "jp", newest first.
const char* kNews = R"([
  {"title":{"en":"Patch","jp":"パッチ","zh":"更新"},"content":{"en":"<p>Fixes</p>","jp":"<p>修正</p>","zh":"<p>修復</p>"},"date":1700000000000},
  {"title":{"en":"Event","jp":"イベント","zh":"活動"},"content":{"en":"<p>Fun</p>","jp":"<p>楽</p>","zh":"<p>樂</p>"},"date":1690000000000},
  {"title":{"en":"Hello","jp":"こんにちは","zh":"你好"},"content":{"en":"<p>Hi</p>","jp":"<p>やあ</p>","zh":"<p>嗨</p>"},"date":1680000000000}
])";

struct News : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        auto& settings = loom::localization::LocalizationSettings::Instance();
        settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        // The locales have to be loaded before a test fetches news, because the news language is
        // matched against them.
        Await(settings.InitializationOperation());
        // PlayerPrefs outlive a test, so marks left by an earlier one would make news look read.
        // TearDown clears them again, together with the chosen language.
        loom::PlayerPrefs::DeleteKey(NewsUILogic::ReadNewsListKey);
    }
    void TearDown() override {
        loom::PlayerPrefs::DeleteKey("languageIndex");
        loom::PlayerPrefs::DeleteKey(NewsUILogic::ReadNewsListKey);
        FacadeTest::TearDown();
    }
    void Select(const std::string& code) { loom::PlayerPrefs::SetString("languageIndex", code); }
    // Gives an empty list both when there is no news data and when the data is empty, so callers
    // cannot tell the two apart.
    std::vector<std::string> Titles(const NewsUILogic& logic) {
        std::vector<std::string> out;
        if (logic.CurrentLocaleNewsData())
            for (const auto& n : *logic.CurrentLocaleNewsData()) out.push_back(n.Title);
        return out;
    }
    // Built with the fixture, before SetUp runs, and so before the locales are loaded.
    NewsUILogic logic{nullptr, nullptr};
};

}  // namespace

TEST_F(News, TheNewsLanguageFollowsTheSelectedLocaleThroughTheNewsKeys) {
    Answer(200, kNews);
    // The news keys are not locale codes: "zh" has to serve zh-TW and "jp" has to serve ja. `code`
    // is the locale expected on the item, not the key it was found under.
    struct Row {
        std::string selected;
        std::vector<std::string> titles;
        std::string code;
    } rows[] = {
        {"zh-TW", {"更新", "活動", "你好"}, "zh-TW"},
        {"ja", {"パッチ", "イベント", "こんにちは"}, "ja"},
        {"en", {"Patch", "Event", "Hello"}, "en"},
        {"ko", {}, ""},  // no news key maps to it: an empty menu
    };
    for (const auto& row : rows) {
        // The same logic object serves every row, so titles left over from the row before would
        // show. "ko" follows "en" and must therefore empty a filled list.
        Select(row.selected);
        bool ok = false;
        Await(logic.TryFetchNewsList([&] { ok = true; }, nullptr));
        // A language without news still counts as a success, so this holds for the "ko" row too.
        EXPECT_TRUE(ok);
        EXPECT_EQ(Titles(logic), row.titles) << row.selected;
        if (!row.titles.empty()) {
            EXPECT_EQ((*logic.CurrentLocaleNewsData())[0].Locale.code, row.code);
            EXPECT_EQ((*logic.CurrentLocaleNewsData())[0].Date, 1700000000000);
        }
    }
    // Four rows make four requests: changing the language fetches again and does not reuse the
    // last answer.
    EXPECT_EQ(RequestsTo("GET", "/news").size(), 4u);
    EXPECT_EQ(RequestsTo("GET", "/news")[0].Header("Authorization"), "") << "the news need no sign-in";
}

TEST_F(News, AnItemWithUnequalTitlesAndContentsEndsTheListAndAFailedFetchCallsTheFailure) {
    Select("en");
    // The second item has two titles but one content. Reading stops there, so the third item is
    // lost as well although it is well formed, and only "A" remains.
    Answer(200, R"([{"title":{"en":"A"},"content":{"en":"a"},"date":3},
                    {"title":{"en":"B","zh":"乙"},"content":{"en":"b"},"date":2},
                    {"title":{"en":"C"},"content":{"en":"c"},"date":1}])");
    Await(logic.TryFetchNewsList(nullptr, nullptr));
    EXPECT_EQ(Titles(logic), std::vector<std::string>{"A"});

    Answer(500, R"({"statusCode":500,"message":"down"})");
    // Both flags are watched, so the test also fails if the success callback runs beside the
    // failure one.
    bool failed = false, ok = false;
    Await(logic.TryFetchNewsList([&] { ok = true; }, [&] { failed = true; }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(PopupOpen()) << "the backend's error popup";
}

TEST_F(News, ReadMarksAreStoredCompactInFirstReadOrderWithoutDuplicates) {
    Select("en");
    Answer(200, kNews);
    Await(logic.TryFetchNewsList(nullptr, nullptr));
    EXPECT_FALSE(logic.HasNewsBeenRead(1700000000000));
    logic.ReadNews(1700000000000);
    logic.ReadNews(1680000000000);
    // Reading the first item again neither adds an entry nor moves it behind the second.
    logic.ReadNews(1700000000000);
    EXPECT_EQ(loom::PlayerPrefs::GetString("ReadNewsListID"),
              R"({"ReadNewsTimestampAsIDList":[1700000000000,1680000000000]})");

    // A later opening reads the marks again after its fetch.
    NewsUILogic again(nullptr, nullptr);
    Await(again.TryFetchNewsList(nullptr, nullptr));
    EXPECT_TRUE(again.HasNewsBeenRead(1680000000000));
    EXPECT_FALSE(again.HasNewsBeenRead(1690000000000));

    // A stored text that is not the record is logged and ignored, then
    // overwritten at the next read.
    loom::PlayerPrefs::SetString("ReadNewsListID", "{not json");
    NewsUILogic broken(nullptr, nullptr);
    Await(broken.TryFetchNewsList(nullptr, nullptr));
    EXPECT_TRUE(broken.readNewsTimestampAsIDList().empty());
    // The unreadable text left the list empty, so this write replaces it with a record of one
    // entry.
    broken.ReadNews(1690000000000);
    EXPECT_EQ(loom::PlayerPrefs::GetString("ReadNewsListID"),
              R"({"ReadNewsTimestampAsIDList":[1690000000000]})");
}

TEST_F(News, DatesShowInHongKongTimeWhateverTheMachineZone) {
    const char* old = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    // The value is 14 November 22:13 UTC. Eight hours more give 06:13 on the 15th, while New York
    // would show 17:13 on the 14th. The second value is 12:00 UTC, or 20:00 in Hong Kong, and
    // checks the 12-hour form with PM.
    EXPECT_EQ(NewsUILogic::DateText("Date", 1700000000000), "Date: 15/11/2023 06:13 AM (HKT)");
    EXPECT_EQ(NewsUILogic::DateText("Date", 1699963200000), "Date: 14/11/2023 08:00 PM (HKT)");
    // Puts the zone back for later tests, removing the variable if it was not set before. The
    // EXPECT checks do not leave the test early, so this runs after a mismatch too.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
