#pragma once
// The engine log: information, warnings, errors and exceptions, delivered to
// pluggable sinks. Safe to call from any thread; sinks are called under one
// lock, in the order they were added.

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace loom {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* ToString(LogLevel level);

struct LogRecord {
    LogLevel level;
    std::string message;
    std::string context;  // name of the scene object the message is about, if any
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

class StderrLogSink final : public LogSink {
public:
    void Write(const LogRecord& record) override;
};

// Appends one line per record; the file is opened once and flushed per line so
// a crash loses nothing that was logged.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(const LogRecord& record) override;
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
};

// Keeps every record, for tests that check what was logged.
class CaptureLogSink final : public LogSink {
public:
    void Write(const LogRecord& record) override;
    std::vector<LogRecord> Records() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

// The text of a failure: its what(), "unknown exception" for one that is not
// a std::exception, empty for none.
std::string ExceptionMessage(const std::exception_ptr& e);

class Log {
public:
    static void Info(std::string_view message, std::string_view context = {});
    static void Warning(std::string_view message, std::string_view context = {});
    static void Error(std::string_view message, std::string_view context = {});
    static void Exception(const std::exception& e, std::string_view context = {});
    static void Exception(std::exception_ptr e, std::string_view context = {});
    static void Write(LogLevel level, std::string_view message, std::string_view context = {});

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The standard-error sink is installed by default; tests and the server may
    // turn it off or raise its threshold.
    static void SetStderrEnabled(bool enabled);
    static void SetStderrMinimumLevel(LogLevel level);
};

// Adds a capture sink for the lifetime of the guard.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& operator*() { return *sink_; }
    CaptureLogSink* operator->() { return sink_.get(); }

private:
    std::shared_ptr<CaptureLogSink> sink_;
};

}  // namespace loom
