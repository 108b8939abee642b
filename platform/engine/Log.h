#pragma once
// The engine log: information, warnings, errors and exceptions, delivered to
// pluggable sinks. Safe to call from any thread; sinks are called under one
// lock, in the order they were added.
//
// The standard-error and file sinks write one line per record with its UTC
// time, as text ("2026-01-02T03:04:05.678Z [Info] message") or, for log
// collectors, as one JSON object a line (time, level, component, the
// process's fields such as session and room, message). Every record passes
// the redactor first, so no sink sees a secret the redactor knows.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace loom {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* ToString(LogLevel level);

enum class LogFormat { Text, Json };

struct LogRecord {
    LogLevel level;
    std::string message;
    std::string context;  // name of the scene object the message is about, if any
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
    // Closes and opens again what the sink writes to (after a log rotation).
    virtual void Reopen() {}
};

class StderrLogSink final : public LogSink {
public:
    void Write(const LogRecord& record) override;
};

// Appends one line per record; the file is opened once and flushed per line so
// a crash loses nothing that was logged. Reopen starts a file of the same
// name after a rotation moved the old one away.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(const LogRecord& record) override;
    void Reopen() override;
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::string path_;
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

    // How the standard-error and file sinks lay out a line (text by default).
    static void SetFormat(LogFormat format);
    static LogFormat Format();
    // A field every later line carries ("session", "room"); an empty value
    // removes it.
    static void SetField(std::string_view key, std::string_view value);
    // Applied to every message before any sink sees it (none by default).
    static void SetRedactor(std::function<std::string(std::string_view)> redactor);
    // Reopens every sink's output; called outside any signal handler.
    static void ReopenSinks();

    // A service's logging from its environment: QUILLMOOR_LOG_LEVEL (error,
    // warning, info or verbose; verbose is info here), QUILLMOOR_LOG_FORMAT
    // (text or json) and QUILLMOOR_LOG_FILE (a file to append to besides
    // standard error). `fallback` is the level when none is set. Returns a
    // complaint for each setting it could not take, empty when all were.
    static std::string ConfigureFromEnvironment(LogLevel fallback);
    // The format and file settings alone; the file keeps records from
    // `fileMinimum` up.
    static std::string ConfigureOutputFromEnvironment(LogLevel fileMinimum);

    // The line a sink of this log writes for `record`, without its newline.
    static std::string FormatLine(const LogRecord& record);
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
