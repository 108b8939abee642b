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

#include <cstdint>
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

// Appends one line per record. The line is laid out when it is logged, then
// queued; a writer thread of the sink's own writes and flushes the queue, so
// a slow or blocked disk never holds up the thread that logs (a server's
// frame). The queue is bounded: a line that finds it full waits for room, so
// no line is lost, and the wait is counted. Lines reach the file in the order
// they were logged. Flush returns once every line logged before it is in the
// file; the destructor writes out the queue, and so does Log::Flush, which
// runs at exit, before a failed assertion aborts and when the process
// terminates on an uncaught exception. Reopen starts a file of the same name
// after a rotation moved the old one away: the lines logged before it go to
// the old file, the ones after it to the new.
class FileLogSink final : public LogSink {
public:
    static constexpr size_t DefaultCapacity = 4096;  // lines
    explicit FileLogSink(const std::string& path, size_t capacity = DefaultCapacity);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    void Write(const LogRecord& record) override;
    void Reopen() override;
    void Flush();
    bool IsOpen() const;
    // How many lines found the queue full and waited for room.
    uint64_t FullQueueWaits() const;

    struct Writer;

private:
    std::unique_ptr<Writer> writer_;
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
    // Returns once every line logged so far is in its file and standard
    // error is flushed. Not for a signal handler.
    static void Flush();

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
