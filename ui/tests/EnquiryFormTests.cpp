// The support form against a loopback HTTPS backend, and the developers'
// on-screen log.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/tests/FacadeTestSupport.h"
#include "platform/engine/DateTime.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/enquiry/DebugLogUI.h"
#include "ui/enquiry/EnquiryForm.h"

using namespace Quillmoor;

namespace {

// The form is opened for a signed-in player and its posts are answered by the fixture's own route.
// The status and answer are read when a request arrives, so a test can change them between two
// submissions.
struct EnquiryFormTest : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        loom::Log::SetStderrEnabled(false);
        APIs::API::AccessToken = std::string("token-of-alice");
        APIProfile profile;
        profile.username = std::string("alice");
        // This user name is what the request later carries as player_id.
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            // Returning false passes other paths on, so the base fixture's routes keep working.
            if (req.path != "/customer-service") return false;
            res.status = answerStatus;
            res.set_content(answer, "application/json");
            return true;
        };
        // The logics are made when the framework starts.
        RegisterEnquiryScreen();
        // The service is restarted after the form has been registered; with a service that was
        // already running, the form's logic would not be among those created.
        UIService::Shutdown();
        UIService::Initialize(nullptr, nullptr);
        ViewHelper::AddPopup(EViewLogicID::EnquiryForm);
        // An assertion in SetUp keeps the test body from running without a form, and the dump
        // shows what was on screen instead.
        ASSERT_TRUE(driver.Exists("EnquiryFormView/SubmitButton")) << driver.Dump();
    }
    void TearDown() override {
        loom::Log::SetStderrEnabled(true);
        FacadeTest::TearDown();
    }
    void Fill(const std::string& title, const std::string& content) {
        driver.Get<loom::ui::UIInput>("EnquiryFormView/Title")->Type(title);
        driver.Get<loom::ui::UIInput>("EnquiryFormView/Content")->Type(content);
    }
    loom::ui::UIButton* Submit() { return driver.Get<loom::ui::UIButton>("EnquiryFormView/SubmitButton"); }
    // The answer arrives later than the click, so the UI is pumped until a popup opens. A failed
    // ASSERT leaves just this helper, not the calling test, which then fails on its own checks.
    void SubmitAndWaitForPopup() {
        ASSERT_TRUE(driver.Click("EnquiryFormView/SubmitButton"));
        ASSERT_TRUE(Pump([this] { return PopupOpen(); }));
    }

    int answerStatus = 200;
    // A list with at least one entry is the form's sign of success; an empty list with the same
    // status counts as a failure.
    std::string answer = R"([{"id": "e1", "title": "Stuck", "time": 1}])";
};

TEST_F(EnquiryFormTest, AnUntouchedTypeCountsAndTheRequestCarriesTheDocumentedFields) {
    Fill("Stuck", "The door will not open.");
    SubmitAndWaitForPopup();
    EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "Success");
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Sent!");
    auto sent = RequestsTo("POST", "/customer-service");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body.at("title"), "Stuck");
    EXPECT_EQ(body.at("content"), "The door will not open.");
    // The transaction id was left blank and is still sent, as an empty string.
    EXPECT_EQ(body.at("transaction_id"), "");
    EXPECT_EQ(body.at("platform"), "Unknown");
    EXPECT_EQ(body.at("player_id"), "alice");
    EXPECT_EQ(body.at("version"), loom::Application::version());
    EXPECT_FALSE(body.contains("EnquiryType")) << "the type is only chosen, never sent";
    // Local midnight of today as a UTC+8 wall clock.
    const auto now = loom::DateTime::Now();
    // Midnight is built with the kind and offset of the current time, so it belongs to the local
    // day and not to the UTC one.
    const int64_t midnight = loom::DateTime::FromParts(now.year(), now.month(), now.day(), 0, 0, 0, 0,
                                                       now.kind(), now.offsetMinutes())
                                 ->ToUnixSeconds();
    // The local date is kept and eight hours are added to its Unix time. On a machine running in
    // UTC, midnight at 1700006400 is sent as 1700035200.
    EXPECT_EQ(body.at("time").get<int64_t>(), midnight + 8 * 3600);
    // The form starts again.
    EXPECT_EQ(driver.Get<loom::ui::UIInput>("EnquiryFormView/Title")->text(), "");
    EXPECT_TRUE(Submit()->touchable());
}

TEST_F(EnquiryFormTest, ProblemTypesAreTheBackendsLabelsWhateverTheLanguage) {
    // The index is the position in the form's list of types. 5 and -1 lie just outside the range
    // and give an empty string.
    const char* labels[] = {"帳號與登入問題", "遊戲問題與錯誤", "付款與儲值問題", "遊戲建議與回饋",
                            "其他問題"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(EnquiryFormViewLogic::GetZHTWProblemTypeTranslation(i), labels[i]);
    EXPECT_EQ(EnquiryFormViewLogic::GetZHTWProblemTypeTranslation(5), "");
    EXPECT_EQ(EnquiryFormViewLogic::GetZHTWProblemTypeTranslation(-1), "");
}

TEST_F(EnquiryFormTest, FailuresShowTheirPopupAndGiveTheFormBack) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        std::string title, content;
    };
    // One case is a successful status with nothing in the list, the other a server error. Both
    // must end in the form's own failure popup.
    const Case cases[] = {
        {"empty answer", 200, "[]", "", "Unable to Send!"},
        {"refused", 500, R"({"message": "down"})", "", "Unable to Send!"},
    };
    for (const Case& c : cases) {
        answerStatus = c.status;
        answer = c.answer;
        Fill("Stuck", "Again.");
        SubmitAndWaitForPopup();
        // A refused request also raises the facade's own error popup first.
        EXPECT_TRUE(Pump(
            [this] { return driver.Text("GenericPopUpView/Content") == "Unable to Send!" || !PopupOpen(); }));
        while (PopupOpen() && driver.Text("GenericPopUpView/Content") != "Unable to Send!") ClosePopup();
        // The loop above closed whatever lay on top until the form's own message came up, so the
        // title read here belongs to it.
        EXPECT_EQ(driver.Text("GenericPopUpView/Title"), "Failed") << c.name;
        EXPECT_TRUE(Submit()->touchable()) << c.name;
        // The input is cleared after a failure as well, which is why each case fills the form
        // anew.
        EXPECT_EQ(driver.Get<loom::ui::UIInput>("EnquiryFormView/Content")->text(), "") << c.name;
        while (PopupOpen()) ClosePopup();
        // The condition is never true, so Pump runs to its limit and lets leftover work finish
        // before the next case.
        Pump([] { return false; }, 2);
    }

    // A missing field names itself and leaves the button usable.
    Fill("Only a title", "");
    ASSERT_TRUE(driver.Click("EnquiryFormView/SubmitButton"));
    // No pumping is needed here: the missing field is found during the click itself, before
    // anything is sent.
    ASSERT_TRUE(PopupOpen());
    EXPECT_NE(driver.Text("GenericPopUpView/Content").find("Content"), std::string::npos);
    EXPECT_TRUE(Submit()->touchable());
    // The two posts come from the two cases above; the incomplete form added none.
    EXPECT_EQ(RequestsTo("POST", "/customer-service").size(), 2u);
}

#if QUILLMOOR_DEVELOPMENT_TOOLS
TEST(DebugLog, NewestFirstAndCutTo4000BeyondTheLimit) {
    EXPECT_EQ(DebugLogUI::Prepend("b", "a\n"), "b\na\n");
    const std::string big(6000, 'x');
    // 6000 characters exceed the limit, and the cut keeps the first 4000. The newline that Prepend
    // adds falls into the part that is dropped.
    EXPECT_EQ(DebugLogUI::Prepend(big, ""), std::string(4000, 'x'));
    // 4999 characters and the added newline make exactly 5000, the longest text that is not cut.
    const std::string at(4999, 'y');
    EXPECT_EQ(DebugLogUI::Prepend(at, "").size(), 5000u) << "5,000 characters stay whole";

    loom::Engine engine;
    // The log text is static and may hold lines from earlier, so it is emptied before the overlay
    // is created.
    DebugLogUI::SetText("");
    auto* overlay = loom::GameObject::Create("DebugLog")->AddComponent<DebugLogUI>();
    loom::Log::SetStderrEnabled(false);
    loom::Log::Info("first line");
    loom::Log::Info("second line");
    engine.RunFrames(1, 0.1);
    loom::Log::SetStderrEnabled(true);
    // This checks for a prefix only: the newest line must come first, but other lines may follow
    // the two.
    EXPECT_EQ(DebugLogUI::Text().rfind("second line\nfirst line\n", 0), 0u) << DebugLogUI::Text();
    ASSERT_NE(overlay->area(), nullptr);
    EXPECT_EQ(overlay->area()->text(), DebugLogUI::Text());
    // The area also works the other way: typing into it replaces the shared text.
    overlay->area()->Type("typed");
    EXPECT_EQ(DebugLogUI::Text(), "typed");
}
#endif

// The release preset builds without the developer tools, so without the log.
TEST(DebugLog, TheReleasePresetLeavesTheOverlayOut) {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/CMakePresets.json");
    std::stringstream text;
    text << in.rdbuf();
    const Json presets = Json::parse(text.str());
    bool found = false;
    for (const auto& p : presets.at("configurePresets")) {
        if (p.at("name") != "release") continue;
        found = true;
        // The default for a missing variable is an empty string, so a release preset that leaves
        // the setting out fails the test too.
        EXPECT_EQ(p.at("cacheVariables").value("QUILLMOOR_DEVELOPMENT_TOOLS", std::string()), "OFF");
    }
    // Without this, a renamed release preset would pass because the loop had compared nothing.
    EXPECT_TRUE(found);
    EXPECT_TRUE(kDebugLogAvailable) << "the test build is a development build";
}

}  // namespace
