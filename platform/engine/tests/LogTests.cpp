// The lines an operator's log collector reads: every one stamped with its UTC
// time, as text or one JSON object a line carrying the process's fields, with
// nothing the redactor knows; a rotated file is started again on request. The
// file's lines are written off the logging thread, in order, none lost when
// the queue is full or the process ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Assert.h"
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

// A fresh folder of this process's for the file tests.
fs::path LogFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("loom-log-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadText(const fs::path& p) {
    std::stringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
}

// The numbers of the "line N" messages in a log text, in the order they stand.
std::vector<int> LineNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("] line "); at != std::string::npos)
            numbers.push_back(std::stoi(line.substr(at + 7)));
    return numbers;
}

std::vector<int> OneTo(int n) {
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i + 1;
    return all;
}

TEST(FileLogSinkTest, LinesFromManyThreadsReachTheFileWholeAndInTheOrderTheyWereLogged) {
    const fs::path dir = LogFolder("order");
    auto file = std::make_shared<loom::FileLogSink>((dir / "server.log").string(), 8);
    Log::SetStderrEnabled(false);
    Log::AddSink(file);
    // Four threads, each with its own numbers, through the log's one lock:
    // the file holds the lines in the order the lock let them in, which for
    // each thread is its own order.
    constexpr int PerThread = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 1; i <= PerThread; ++i) Log::Info("line " + std::to_string(t * 100000 + i));
        });
    for (auto& thread : threads) thread.join();
    Log::Info("line 999999");
    Log::Flush();
    // Flush returns once the lines are in the file, while the sink still runs.
    const std::vector<int> numbers = LineNumbers(ReadText(dir / "server.log"));
    Log::RemoveSink(file);
    file.reset();
    Log::SetStderrEnabled(true);
    ASSERT_EQ(numbers.size(), 4u * PerThread + 1);
    EXPECT_EQ(numbers.back(), 999999);
    std::vector<int> next = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        const int t = numbers[i] / 100000;
        ASSERT_EQ(numbers[i] % 100000, next[static_cast<size_t>(t)]) << "thread " << t << " at line " << i;
        ++next[static_cast<size_t>(t)];
    }
    fs::remove_all(dir);
}

// A log file that takes nothing until it is read: a pipe with a reader that
// does not read yet. The writer thread blocks on it, the queue fills, and
// the line after waits for room instead of being dropped.
TEST(FileLogSinkTest, ALineThatFindsTheQueueFullWaitsForRoomAndNoLineIsLost) {
    const fs::path dir = LogFolder("full");
    const fs::path pipe = dir / "server.log";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto file = std::make_unique<loom::FileLogSink>(pipe.string(), 4);
    ASSERT_TRUE(file->IsOpen());
    // Each line far larger than the pipe holds, so the first one blocks the writer.
    const std::string padding(100000, 'x');
    constexpr int Lines = 12;
    std::atomic<int> logged{0};
    std::thread producer([&] {
        for (int i = 1; i <= Lines; ++i) {
            file->Write({LogLevel::Info, "line " + std::to_string(i) + " " + padding, ""});
            ++logged;
        }
    });
    // One line with the writer, four queued: the sixth waits.
    for (int spins = 0; file->FullQueueWaits() == 0 && spins < 20000; ++spins)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(file->FullQueueWaits(), 1u);
    EXPECT_LT(logged.load(), Lines) << "the producer went on past a full queue";

    std::string text;
    char buffer[65536];
    auto readSome = [&] {
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return n;
    };
    while (logged.load() < Lines) readSome();
    producer.join();
    // The destructor writes out the queue, then closes the pipe: read to its end.
    std::thread closer([&] { file.reset(); });
    for (ssize_t n = 1; n != 0;) {
        n = readSome();
        if (n < 0 && errno != EAGAIN) break;
    }
    closer.join();
    close(reader);
    EXPECT_EQ(LineNumbers(text), OneTo(Lines));
    fs::remove_all(dir);
}

// The way a server's process ends: its file sink stays installed, and what
// is still queued reaches the file at exit, or before a failed assertion
// aborts the process. The file is a pipe this process reads only once the
// other has logged every line, so most of them are still queued when it
// ends.
TEST(FileLogSinkDeathTest, TheQueuedLinesReachTheFileWhenTheProcessExitsOrAborts) {
    const fs::path dir = LogFolder("end");
    constexpr int Lines = 1000;  // fewer than a queue holds, many more than the pipe
    auto logThenEnd = [&](const fs::path& pipe, const fs::path& logged, bool abort) {
        Log::SetStderrEnabled(false);
        Log::AddSink(std::make_shared<loom::FileLogSink>(pipe.string()));
        const std::string padding(200, '.');
        for (int i = 1; i <= Lines; ++i) Log::Info("line " + std::to_string(i) + " " + padding);
        std::ofstream(logged) << "logged";
        if (abort) loom::AssertFailed("false", "the end", "LogTests.cpp", 1);
        std::exit(0);
    };
    for (const bool abort : {false, true}) {
        const fs::path pipe = dir / (abort ? "abort.log" : "exit.log");
        const fs::path logged = dir / (abort ? "abort.logged" : "exit.logged");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::string text;
        std::thread reader([&] {
            const int fd = open(pipe.c_str(), O_RDONLY);
            while (!fs::exists(logged)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            char buffer[65536];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
            close(fd);
        });
        if (abort) {
            EXPECT_DEATH(logThenEnd(pipe, logged, true), "");
        } else {
            EXPECT_EXIT(logThenEnd(pipe, logged, false), ::testing::ExitedWithCode(0), "");
        }
        // Should the other process have failed early, the reader is let go.
        if (!fs::exists(logged)) std::ofstream(logged) << "failed";
        if (const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
        reader.join();
        EXPECT_EQ(LineNumbers(text), OneTo(Lines)) << (abort ? "abort" : "exit");
        if (abort) {
            EXPECT_NE(text.find("Assertion failed: false (the end)"), std::string::npos);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
