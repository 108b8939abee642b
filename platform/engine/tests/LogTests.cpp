// The lines an operator's log collector reads: every one stamped with its UTC
// time, as text or one JSON object a line carrying the process's fields, with
// nothing the redactor knows; a rotated file is started again on request.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
using loom::Log;
using loom::LogFormat;
using loom::LogLevel;
using loom::LogRecord;

// "2026-01-02T03:04:05.678Z": the UTC time with milliseconds.
bool IsUtcStamp(std::string_view text) {
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

struct LogLayoutTest : ::testing::Test {
    void TearDown() override {
        Log::SetFormat(LogFormat::Text);
        Log::SetField("session", "");
        Log::SetField("room", "");
        Log::SetRedactor(nullptr);
    }
};

TEST_F(LogLayoutTest, ATextLineStartsWithItsUtcTimeAndLevel) {
    const std::string line = Log::FormatLine({LogLevel::Warning, "GameHandler: slow tick", "Runner"});
    const size_t blank = line.find(' ');
    EXPECT_TRUE(IsUtcStamp(line.substr(0, blank))) << line;
    EXPECT_EQ(line.substr(blank), " [Warning] GameHandler: slow tick (Runner)");
}

TEST_F(LogLayoutTest, AJsonLineIsOneObjectWithTimeLevelComponentFieldsAndMessage) {
    Log::SetFormat(LogFormat::Json);
    Log::SetField("session", "grove-7");
    Log::SetField("room", "Grove");
    struct Case {
        LogRecord record;
        const char* level;
        const char* component;
    };
    const std::vector<Case> cases = {
        {{LogLevel::Info, "GameHandler.Disconnect(): leaving", ""}, "info", "GameHandler"},
        {{LogLevel::Error, "Quillmoor: a \"quoted\"\nsecond line\t\x01", ""}, "error", "Quillmoor"},
        {{LogLevel::Exception, "[Game][Verbose] a detail", ""}, "error", "Game"},
        {{LogLevel::Warning, "[Warning] no category", ""}, "warning", ""},
        {{LogLevel::Info, "plain words here", ""}, "info", ""},
        {{LogLevel::Info, "not UTF-8: \xff\xfe", ""}, "info", ""},
    };
    for (const auto& c : cases) {
        const std::string line = Log::FormatLine(c.record);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
        const auto object = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(object.is_object()) << line;
        EXPECT_TRUE(IsUtcStamp(object.value("time", ""))) << line;
        EXPECT_EQ(object.value("level", ""), c.level) << line;
        EXPECT_EQ(object.value("component", "?"), c.component) << line;
        EXPECT_EQ(object.value("session", ""), "grove-7") << line;
        EXPECT_EQ(object.value("room", ""), "Grove") << line;
        if (c.record.message.find('\xff') == std::string::npos) {
            EXPECT_EQ(object.value("message", ""), c.record.message) << line;
        }
    }
    Log::SetField("room", "");
    EXPECT_FALSE(nlohmann::json::parse(Log::FormatLine({LogLevel::Info, "x", ""})).contains("room"));
}

TEST_F(LogLayoutTest, NoSinkSeesWhatTheRedactorMasksAndARotatedFileStartsAgain) {
    const fs::path dir = fs::temp_directory_path() / ("loom-log-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto file = std::make_shared<loom::FileLogSink>((dir / "server.log").string());
    ASSERT_TRUE(file->IsOpen());
    loom::ScopedLogCapture capture;
    Log::AddSink(file);
    Log::SetRedactor([](std::string_view text) {
        std::string out(text);
        for (size_t at; (at = out.find("hunter22")) != std::string::npos;) out.replace(at, 8, "***");
        return out;
    });
    Log::Info("Quillmoor: key hunter22 read");
    // A rotation moves the file away; the sink keeps writing to the moved one
    // until it is told to open the name again.
    fs::rename(dir / "server.log", dir / "server.log.1");
    Log::Info("Quillmoor: before the reopen");
    Log::ReopenSinks();
    Log::Info("Quillmoor: after the reopen");
    Log::RemoveSink(file);
    file.reset();

    auto read = [](const fs::path& p) {
        std::stringstream text;
        text << std::ifstream(p).rdbuf();
        return text.str();
    };
    const std::string old = read(dir / "server.log.1"), fresh = read(dir / "server.log");
    EXPECT_NE(old.find("Quillmoor: key *** read"), std::string::npos) << old;
    EXPECT_NE(old.find("before the reopen"), std::string::npos) << old;
    EXPECT_EQ(fresh.find("before the reopen"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("after the reopen"), std::string::npos) << fresh;
    EXPECT_TRUE(IsUtcStamp(fresh.substr(0, fresh.find(' ')))) << fresh;
    EXPECT_EQ(fresh.substr(fresh.find(' '), 8), " [Info] ") << fresh;
    for (const auto& r : capture->Records()) EXPECT_EQ(r.message.find("hunter22"), std::string::npos);
    fs::remove_all(dir);
}

TEST_F(LogLayoutTest, AServiceTakesItsSettingsFromTheEnvironmentAndNamesTheOnesItCannot) {
    struct Case {
        const char* level;
        const char* format;
        LogFormat expected;
        const char* complaint;
    };
    const std::vector<Case> cases = {
        {"verbose", "json", LogFormat::Json, ""},
        {"WARNING", "Text", LogFormat::Text, ""},
        {"loud", "", LogFormat::Text,
         "QUILLMOOR_LOG_LEVEL 'loud' is not one of error, warning, info, verbose"},
        {"", "yaml", LogFormat::Text, "QUILLMOOR_LOG_FORMAT 'yaml' is not one of text, json"},
    };
    for (const auto& c : cases) {
        Log::SetFormat(LogFormat::Text);
        setenv("QUILLMOOR_LOG_LEVEL", c.level, 1);
        setenv("QUILLMOOR_LOG_FORMAT", c.format, 1);
        const std::string complaints = Log::ConfigureFromEnvironment(LogLevel::Info);
        EXPECT_EQ(Log::Format(), c.expected) << c.level << " " << c.format;
        if (*c.complaint) {
            EXPECT_NE(complaints.find(c.complaint), std::string::npos) << complaints;
        } else {
            EXPECT_EQ(complaints, "");
        }
    }
    setenv("QUILLMOOR_LOG_FILE", "/nonexistent-folder/server.log", 1);
    EXPECT_NE(Log::ConfigureFromEnvironment(LogLevel::Info).find("QUILLMOOR_LOG_FILE"), std::string::npos);
    for (const char* name : {"QUILLMOOR_LOG_LEVEL", "QUILLMOOR_LOG_FORMAT", "QUILLMOOR_LOG_FILE"})
        unsetenv(name);
    Log::SetStderrMinimumLevel(LogLevel::Info);
}

}  // namespace
