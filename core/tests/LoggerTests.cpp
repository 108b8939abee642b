#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;

namespace {

struct LoggerTest : ::testing::Test {
    LoggerTest()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {}
    Logger* MakeLogger() { return loom::GameObject::Create("Logger")->AddComponent<Logger>(); }
    loom::Engine engine;
    loom::ScopedLogCapture capture;
};

TEST_F(LoggerTest, WritesNothingBeforeALoggerExists) {
    Logger::LogError("no front yet", ELogCategory::Game);
    Logger::LogException(std::runtime_error("no front"), ELogCategory::Game);
    EXPECT_TRUE(capture->Records().empty());
    EXPECT_FALSE(Logger::IsCategoryEnabled(ELogCategory::Game));
}

TEST_F(LoggerTest, OnlyErrorsPassTheMasksWithTheirTag) {
    Logger* logger = MakeLogger();
    logger->categoryMask = ELogCategory::Game;
    Logger::Log("verbose", ELogCategory::Game);
    Logger::LogWarning("warning", ELogCategory::Game);
    Logger::LogError("filtered", ELogCategory::API);
    Logger::LogError("ObjectCache.Get: prefab null! Returning null...", ELogCategory::Game);
    logger->categoryMask = ELogCategory::All;
    auto* context = loom::GameObject::Create("Crate");
    Logger::LogError("plain", context);

    auto records = capture->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, loom::LogLevel::Error);
    EXPECT_EQ(records[0].message, "[Game][Error] ObjectCache.Get: prefab null! Returning null...");
    EXPECT_EQ(records[1].message, "[Error] plain");
    EXPECT_EQ(records[1].context, "Crate");
}

TEST_F(LoggerTest, ALevelMaskWithoutErrorSilencesEverything) {
    Logger* logger = MakeLogger();
    logger->levelMask = ELogLevel::Verbose | ELogLevel::Warning;
    Logger::LogError("x", ELogCategory::Game);
    Logger::LogException(std::runtime_error("y"), ELogCategory::Game);
    EXPECT_TRUE(capture->Records().empty());

    logger->levelMask = ELogLevel::All;
    Logger::LogException(std::runtime_error("broken pipe"), ELogCategory::API);
    ASSERT_EQ(capture->Records().size(), 1u);
    EXPECT_EQ(capture->Records()[0].level, loom::LogLevel::Exception);
    EXPECT_EQ(capture->Records()[0].message, "broken pipe");
}

TEST_F(LoggerTest, KeepsTheFirstInstance) {
    Logger* first = MakeLogger();
    auto* copy = loom::GameObject::Create("Logger copy");
    copy->AddComponent<Logger>();
    EXPECT_TRUE(copy->IsDestroying());
    EXPECT_EQ(Logger::Instance(), first);
    loom::Object::Destroy(first->gameObject());
    engine.RunFrame();
    EXPECT_EQ(Logger::Instance(), nullptr);
}

TEST_F(LoggerTest, NeverWritesSecrets) {
    MakeLogger();
    Logger::RegisterSecret("s3cr3t-guest-pass");
    const char* lines[] = {
        "API.Login: failed [Debug Info] body: {\"email\":\"a@b.c\",\"password\":\"hunter2hunter2\"}",
        "API.Send: header Authorization: Bearer abc.def-123",
        "API.Refresh: AccessToken=XYZ987token",
        "GuestLogin: answer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl",
        "GuestLogin: using s3cr3t-guest-pass",
        "OAuth: idToken: 'abcdef0123'",
    };
    for (const char* l : lines) Logger::LogError(l, ELogCategory::API);
    Logger::LogException(std::runtime_error("request failed, token=QWERTY12345"), ELogCategory::API);
    auto records = capture->Records();
    ASSERT_EQ(records.size(), 7u);
    for (const char* secret : {"hunter2hunter2", "abc.def-123", "XYZ987token", "eyJhbGciOiJIUzI1NiJ9",
                               "s3cr3t-guest-pass", "abcdef0123", "QWERTY12345"}) {
        for (const auto& r : records) EXPECT_EQ(r.message.find(secret), std::string::npos) << r.message;
    }
    EXPECT_EQ(records[0].message,
              "[API][Error] API.Login: failed [Debug Info] body: {\"email\":\"a@b.c\",\"password\":\"***\"}");
    EXPECT_EQ(records[1].message, "[API][Error] API.Send: header Authorization: Bearer ***");
    // Ordinary words around them survive.
    EXPECT_NE(records[4].message.find("GuestLogin: using ***"), std::string::npos);
    Logger::ForgetSecret("s3cr3t-guest-pass");
}

// The operator's level: each lets through its own and what is graver, in the
// same line form, with secrets masked; errors always pass.
TEST_F(LoggerTest, TheThresholdWritesWhatTheOperatorAskedFor) {
    MakeLogger();
    const struct {
        ELogThreshold threshold;
        bool warning, verbose;
    } cases[] = {{ELogThreshold::Error, false, false},
                 {ELogThreshold::Warning, true, false},
                 {ELogThreshold::Info, true, false},
                 {ELogThreshold::Verbose, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.threshold));
        capture->Clear();
        Logger::SetThreshold(c.threshold);
        Logger::Log("the round starts", ELogCategory::Game);
        Logger::LogWarning("slow answer, token=QWERTY12345");
        Logger::LogError("broken", ELogCategory::Game);
        EXPECT_EQ(capture->Contains(loom::LogLevel::Warning, "[Warning] slow answer, token=***"), c.warning);
        EXPECT_EQ(capture->Contains(loom::LogLevel::Info, "[Game][Verbose] the round starts"), c.verbose);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "[Game][Error] broken"));
        EXPECT_FALSE(capture->Contains("QWERTY12345"));
    }
    Logger::SetThreshold(ELogThreshold::Error);
}

TEST(LogThreshold, AnOperatorNamesALevelInAnyCase) {
    const struct {
        const char* text;
        std::optional<ELogThreshold> level;
    } cases[] = {{"error", ELogThreshold::Error}, {"WARNING", ELogThreshold::Warning},
                 {"Info", ELogThreshold::Info},   {"verbose", ELogThreshold::Verbose},
                 {"debug", std::nullopt},         {"", std::nullopt},
                 {"info ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseLogThreshold(c.text), c.level) << "'" << c.text << "'";
}

}  // namespace
