/*
 * Turns log calls into records, passes each through an optional redactor and hands it to stderr
 * and to the added sinks, formatted as text or JSON. Log::Write does this under one process-wide
 * lock, while the line layout has a lock of its own that FormatLine takes inside it. A file sink
 * only queues its line; a thread of its own writes the queue out in batches, and Flush waits for
 * that thread to catch up. At exit or terminate the queues are emptied and file sinks switch to
 * writing directly on the thread that logs. The environment functions set the level, the format
 * and a log file at startup.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <thread>

#include <nlohmann/json.hpp>

namespace loom {

namespace {
struct LogState {
    // Guards every member below, and is held while the redactor and the sinks run.
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool stderrEnabled = true;
    LogLevel stderrMinimum = LogLevel::Info;
    StderrLogSink stderrSink;
    std::function<std::string(std::string_view)> redactor;
};
// The layout of a line, apart from the sinks' lock: it is read while a sink writes.
struct LineLayout {
    std::mutex mutex;
    LogFormat format = LogFormat::Text;
    std::map<std::string, std::string, std::less<>> fields;
};
LineLayout& Layout() {
    // Never deleted, so a line can still be formatted while static objects are being destroyed.
    static LineLayout* layout = new LineLayout();
    return *layout;
}

// "2026-01-02T03:04:05.678Z"
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    // strftime gives 19 characters and its return value is where the milliseconds are appended,
    // for 24 in all.
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(millis));
    return stamp;
}

// Who wrote a line, by how its message starts: "GameHandler.Disconnect(): ..."
// and "Quillmoor: ..." name their writer, "[Game][Verbose] ..." its category.
std::string ComponentOf(std::string_view message) {
    if (message.size() > 2 && message[0] == '[') {
        const size_t close = message.find(']');
        if (close == std::string_view::npos) return {};
        // For "[Game][Verbose] x" close is 5, so the tag is the 4 characters "Game". A bare
        // severity tag such as "[Error]" names no component.
        std::string_view tag = message.substr(1, close - 1);
        if (tag == "Error" || tag == "Warning" || tag == "Verbose") return {};
        return std::string(tag);
    }
    size_t end = 0;
    while (end < message.size() &&
           (std::isalnum(static_cast<unsigned char>(message[end])) || message[end] == '_'))
        ++end;
    // A name needs a mark right after it: "Quillmoor: up" stops at the colon and gives
    // "Quillmoor", while "Server started" stops at a space and gives nothing.
    if (end == 0 || end == message.size()) return {};
    const char next = message[end];
    if (next == ':' || next == '.' || next == '(') return std::string(message.substr(0, end));
    return {};
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, hence the cast for characters above
    // 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An operator's log file keeps the records from its level up.
class LevelFilteredSink final : public LogSink {
public:
    LevelFilteredSink(std::shared_ptr<LogSink> inner, LogLevel minimum)
        : inner_(std::move(inner)), minimum_(minimum) {}
    void Write(const LogRecord& record) override {
        // Relies on the LogLevel values rising with severity.
        if (record.level >= minimum_) inner_->Write(record);
    }
    void Reopen() override { inner_->Reopen(); }

private:
    std::shared_ptr<LogSink> inner_;
    LogLevel minimum_;
};
LogState& State() {
    static LogState* state = new LogState();  // lives until exit, so logging in static destructors is safe
    return *state;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "Info";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
        case LogLevel::Exception:
            return "Exception";
    }
    return "?";
}

// Returns the line without a newline, which the sinks add. The time is taken here, so it is the
// moment of formatting and not that of the log call or the disk write.
std::string Log::FormatLine(const LogRecord& r) {
    auto& layout = Layout();
    std::lock_guard lock(layout.mutex);
    std::string line;
    line.reserve(r.message.size() + 64);
    if (layout.format == LogFormat::Text) {
        line += UtcNow();
        line += " [";
        line += ToString(r.level);
        line += "] ";
        line += r.message;
        if (!r.context.empty()) {
            line += " (";
            line += r.context;
            line += ')';
        }
        return line;
    }
    // Keys come out in the order they are added. An Exception record is given the level "error",
    // so JSON readers see three levels, and a message without a component gets an empty string.
    nlohmann::ordered_json object = {
        {"time", UtcNow()},
        {"level", Lowered(ToString(r.level == LogLevel::Exception ? LogLevel::Error : r.level))},
        {"component", ComponentOf(r.message)},
    };
    // Fields come after the fixed keys: one named "level" replaces the value set above, and one
    // named "message" is itself replaced by the next statement.
    for (const auto& [key, value] : layout.fields) object[key] = value;
    object["message"] = r.message;
    if (!r.context.empty()) object["context"] = r.context;
    // A message that is not UTF-8 still makes a line a collector can read.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void StderrLogSink::Write(const LogRecord& r) {
    // The newline is joined on first so that the line goes out in a single fwrite and output from
    // other threads cannot land between the two.
    const std::string line = Log::FormatLine(r) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The queue between the logging threads and the one thread that runs Run(). The mutex guards
// everything but path, capacity, file and thread; file belongs to the writer thread until through
// is set and the queue has drained.
struct FileLogSink::Writer {
    struct Entry {
        std::string line;
        bool reopen = false;  // not a line: close the file and open its name again
    };

    std::string path;
    std::FILE* file = nullptr;  // the writer thread's once it runs
    size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable work;     // the writer: entries or the stop
    std::condition_variable room;     // a logging thread: the queue has room
    std::condition_variable written;  // Flush: the entries it waits for are out
    std::deque<Entry> queue;
    // Both only grow, and reopen entries count too. The difference is what is still queued or in
    // the batch being written.
    uint64_t queued = 0, done = 0;  // entries ever queued, entries written out
    uint64_t waits = 0;
    // A copy of "file is not null" kept under the mutex, so that IsOpen need not touch file while
    // the writer thread uses it.
    bool open = false;
    bool stop = false;
    // Once the process is ending: a line is written and flushed by the thread
    // that logs it, as the writer thread may be gone before it would come.
    bool through = false;
    std::thread thread;

    // A capacity of 0 is raised to 1, since Push would otherwise wait for ever for a queue shorter
    // than 0. A failed open leaves file null, and Put then drops lines until a reopen succeeds.
    Writer(const std::string& p, size_t c)
        : path(p),
          file(std::fopen(p.c_str(), "a")),
          capacity(std::max<size_t>(c, 1)),
          open(file != nullptr) {}

    void Push(Entry entry) {
        std::unique_lock lock(mutex);
        if (through) {
            // Other threads may have queued entries between Flush's snapshot and the setting of
            // through. Waiting for them keeps the lines in order and leaves the writer thread
            // idle, so this thread may use file.
            written.wait(lock, [&] { return done >= queued; });
            // Neither counter moves for a direct write, so the wait above stays satisfied for the
            // next line.
            Put(entry);
            if (file) std::fflush(file);
            open = file != nullptr;
            return;
        }
        // A full queue blocks the caller instead of dropping the line. When the caller came
        // through Log::Write it holds the log lock, so other logging threads wait as well.
        if (queue.size() >= capacity) {
            ++waits;
            room.wait(lock, [&] { return queue.size() < capacity; });
        }
        queue.push_back(std::move(entry));
        ++queued;
        work.notify_one();
    }

    // Waits only for what was queued at the call, so steady logging cannot hold it up: with queued
    // at 10 it returns once done reaches 10, even if queued is 50 by then.
    void Flush(bool thenThrough = false) {
        std::unique_lock lock(mutex);
        const uint64_t target = queued;
        written.wait(lock, [&] { return done >= target; });
        if (thenThrough) through = true;
    }

    // Call it only from the thread that owns file at that moment: the writer thread, or Push in
    // through mode.
    void Put(const Entry& e) {
        if (e.reopen) {
            if (file) std::fclose(file);
            // Opening by name creates a new file if the old one has been renamed away. If it
            // fails, file stays null and later lines are dropped but still counted as done, so
            // Flush does not hang.
            file = std::fopen(path.c_str(), "a");
        } else if (file) {
            std::fwrite(e.line.data(), 1, e.line.size(), file);
        }
    }

    // Takes the whole queue at once, so every waiting line finds room, and
    // flushes the file once a batch.
    void Run() {
        std::vector<Entry> batch;
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stop || !queue.empty(); });
            // Only reached with an empty queue when stop is set, so entries queued before the stop
            // are still written.
            if (queue.empty()) return;
            batch.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
            queue.clear();
            room.notify_all();
            // The disk work runs unlocked, so other threads can go on queuing during a slow write.
            lock.unlock();
            for (const Entry& e : batch) Put(e);
            if (file) std::fflush(file);
            const bool isOpen = file != nullptr;
            const size_t count = batch.size();
            // Frees the strings before the lock is taken again.
            batch.clear();
            lock.lock();
            open = isOpen;
            // Raised only after the fflush, so when Flush returns its lines have been handed to
            // the operating system.
            done += count;
            written.notify_all();
        }
    }
};

namespace {
// The file sinks alive, for Log::Flush, which must not wait for the sinks'
// lock: it runs on fatal paths that may have been reached holding it.
struct FileWriters {
    std::mutex mutex;
    // Not owned. A sink takes its pointer out before it stops its writer, so a pointer found here
    // under the mutex is to a live one.
    std::vector<FileLogSink::Writer*> writers;
};
FileWriters& Writers() {
    static FileWriters* writers = new FileWriters();
    return *writers;
}

// The process is ending: what is queued goes out, and later lines (from
// static destructors, a terminate handler) are written as they come.
void WriteOutForTheEnd() {
    auto& registry = Writers();
    std::lock_guard lock(registry.mutex);
    for (FileLogSink::Writer* writer : registry.writers) writer->Flush(true);
    std::fflush(stderr);
}
std::terminate_handler gLogPreviousTerminate = nullptr;
// Writes the queues out first, because the previous handler is not expected to return. abort
// covers the case of no previous handler.
void WriteOutThenTerminate() {
    WriteOutForTheEnd();
    if (gLogPreviousTerminate) gLogPreviousTerminate();
    std::abort();
}
// Once the first file sink exists: the queued lines reach the file at exit
// and when an uncaught exception ends the process.
void WriteOutAtTheEnd() {
    static std::once_flag once;
    // Installing the handler twice would make it its own predecessor, and it would then call
    // itself without end.
    std::call_once(once, [] {
        std::atexit(WriteOutForTheEnd);
        gLogPreviousTerminate = std::set_terminate(WriteOutThenTerminate);
    });
}
}  // namespace

FileLogSink::FileLogSink(const std::string& path, size_t capacity)
    : writer_(std::make_unique<Writer>(path, capacity)) {
    WriteOutAtTheEnd();
    // Started in the body, when every Writer member is built. The thread holds the plain pointer,
    // which stays valid because the destructor joins before writer_ is released.
    writer_->thread = std::thread([w = writer_.get()] { w->Run(); });
    auto& registry = Writers();
    std::lock_guard lock(registry.mutex);
    registry.writers.push_back(writer_.get());
}
// The order matters: leave the registry so no Flush can reach the writer, ask the thread to stop,
// join it, and only then close the file it was using.
FileLogSink::~FileLogSink() {
    {
        auto& registry = Writers();
        std::lock_guard lock(registry.mutex);
        registry.writers.erase(std::remove(registry.writers.begin(), registry.writers.end(), writer_.get()),
                               registry.writers.end());
    }
    {
        // Setting stop under the mutex keeps the writer from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(writer_->mutex);
        writer_->stop = true;
        writer_->work.notify_one();
    }
    writer_->thread.join();  // the writer leaves once the queue is empty
    if (writer_->file) std::fclose(writer_->file);
}
void FileLogSink::Write(const LogRecord& r) {
    // Formats on the logging thread, so the timestamp does not depend on how long the line waits
    // in the queue.
    writer_->Push({Log::FormatLine(r) + "\n"});
}
void FileLogSink::Reopen() {
    // Goes through the queue like a line, so lines logged before it land in the old file and lines
    // after it in the new one.
    writer_->Push({{}, true});
}
void FileLogSink::Flush() {
    writer_->Flush();
}
// Tells the state after the last finished batch. A queued Reopen shows here only once it has been
// carried out, for example after Flush.
bool FileLogSink::IsOpen() const {
    std::lock_guard lock(writer_->mutex);
    return writer_->open;
}
uint64_t FileLogSink::FullQueueWaits() const {
    std::lock_guard lock(writer_->mutex);
    return writer_->waits;
}

void CaptureLogSink::Write(const LogRecord& r) {
    std::lock_guard lock(mutex_);
    records_.push_back(r);
}
// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogRecord> CaptureLogSink::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}
// A case-sensitive search of the messages alone; the context is not looked at.
bool CaptureLogSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(),
                       [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}
bool CaptureLogSink::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(text) != std::string::npos;
    });
}
size_t CaptureLogSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::count_if(records_.begin(), records_.end(),
                         [&](const LogRecord& r) { return r.level == level; });
}
void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

// The redactor rewrites the message once, before stderr or a sink sees it. Both run with the lock
// held, and the mutex is not recursive, so neither may log or call another function here that
// takes the same lock.
void Log::Write(LogLevel level, std::string_view message, std::string_view context) {
    LogRecord record{level, std::string(message), std::string(context)};
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.redactor) record.message = s.redactor(record.message);
    // The stderr minimum applies to stderr alone; the sinks get records of every level and filter
    // for themselves.
    if (s.stderrEnabled && level >= s.stderrMinimum) s.stderrSink.Write(record);
    for (auto& sink : s.sinks) sink->Write(record);
}
void Log::Info(std::string_view m, std::string_view c) {
    Write(LogLevel::Info, m, c);
}
void Log::Warning(std::string_view m, std::string_view c) {
    Write(LogLevel::Warning, m, c);
}
void Log::Error(std::string_view m, std::string_view c) {
    Write(LogLevel::Error, m, c);
}
void Log::Exception(const std::exception& e, std::string_view c) {
    Write(LogLevel::Exception, e.what(), c);
}
// An exception_ptr can only be looked into by rethrowing it. A null one gives an empty string, and
// a thrown value not derived from std::exception gives a fixed text.
std::string ExceptionMessage(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}
void Log::Exception(std::exception_ptr e, std::string_view c) {
    // A null pointer logs nothing, rather than a record with an empty message.
    if (e) Write(LogLevel::Exception, ExceptionMessage(e), c);
}
void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}
// Removes every entry for this sink, if it was added more than once, and does nothing for an
// unknown one. As Write holds the same lock, no Log::Write is still using the sink when this
// returns.
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}
void Log::SetStderrEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}
void Log::SetStderrMinimumLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrMinimum = level;
}

void Log::SetFormat(LogFormat format) {
    auto& layout = Layout();
    std::lock_guard lock(layout.mutex);
    layout.format = format;
}
LogFormat Log::Format() {
    auto& layout = Layout();
    std::lock_guard lock(layout.mutex);
    return layout.format;
}
// An empty value removes the field, so a field with an empty value cannot be set.
void Log::SetField(std::string_view key, std::string_view value) {
    auto& layout = Layout();
    std::lock_guard lock(layout.mutex);
    if (value.empty()) {
        if (auto at = layout.fields.find(key); at != layout.fields.end()) layout.fields.erase(at);
    } else {
        layout.fields[std::string(key)] = std::string(value);
    }
}
// An empty function turns redaction off.
void Log::SetRedactor(std::function<std::string(std::string_view)> redactor) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.redactor = std::move(redactor);
}
void Log::ReopenSinks() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& sink : s.sinks) sink->Reopen();
}
void Log::Flush() {
    {
        auto& registry = Writers();
        // Held during the waits, which keeps a sink's destructor at its first step, so no writer
        // is freed while it is being waited for.
        std::lock_guard lock(registry.mutex);
        for (FileLogSink::Writer* writer : registry.writers) writer->Flush();
    }
    std::fflush(stderr);
}

// Returns one line of text for each variable it could not use, or an empty string. A bad value
// does not stop the setup: an unknown level leaves the fallback in force for both stderr and the
// file.
std::string Log::ConfigureFromEnvironment(LogLevel fallback) {
    std::string complaints;
    LogLevel level = fallback;
    // A variable set to nothing counts as not set.
    if (const char* text = std::getenv("QUILLMOOR_LOG_LEVEL"); text && *text) {
        const std::string name = Lowered(text);
        if (name == "error")
            level = LogLevel::Error;
        else if (name == "warning")
            level = LogLevel::Warning;
        else if (name == "info" || name == "verbose")
            level = LogLevel::Info;
        else
            complaints += std::string("QUILLMOOR_LOG_LEVEL '") + text +
                          "' is not one of error, warning, info, verbose; logging at " +
                          Lowered(ToString(fallback)) + "\n";
    }
    SetStderrMinimumLevel(level);
    return complaints + ConfigureOutputFromEnvironment(level);
}

std::string Log::ConfigureOutputFromEnvironment(LogLevel fileMinimum) {
    std::string complaints;
    if (const char* text = std::getenv("QUILLMOOR_LOG_FORMAT"); text && *text) {
        const std::string name = Lowered(text);
        if (name == "json")
            SetFormat(LogFormat::Json);
        else if (name == "text")
            SetFormat(LogFormat::Text);
        else
            complaints += std::string("QUILLMOOR_LOG_FORMAT '") + text + "' is not one of text, json\n";
    }
    // Every call that opens the file adds one more sink, so calling this twice would write each
    // line twice.
    if (const char* path = std::getenv("QUILLMOOR_LOG_FILE"); path && *path) {
        auto file = std::make_shared<FileLogSink>(path);
        // No reopen has been queued yet, so this is the result of the constructor's own fopen. On
        // failure the sink is destroyed at the end of the block, which also ends its thread.
        if (file->IsOpen())
            AddSink(std::make_shared<LevelFilteredSink>(std::move(file), fileMinimum));
        else
            complaints += std::string("QUILLMOOR_LOG_FILE '") + path + "' cannot be opened for appending\n";
    }
    return complaints;
}

// Captures from construction to destruction, from every thread and at every level, whatever the
// stderr minimum is.
ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) {
    Log::AddSink(sink_);
}
ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(sink_);
}

}  // namespace loom
