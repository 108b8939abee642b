#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace loom {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool stderrEnabled = true;
    LogLevel stderrMinimum = LogLevel::Info;
    StderrLogSink stderrSink;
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

void StderrLogSink::Write(const LogRecord& r) {
    if (r.context.empty()) {
        std::fprintf(stderr, "[%s] %s\n", ToString(r.level), r.message.c_str());
    } else {
        std::fprintf(stderr, "[%s] %s (%s)\n", ToString(r.level), r.message.c_str(), r.context.c_str());
    }
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}
FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}
void FileLogSink::Write(const LogRecord& r) {
    if (!file_) return;
    std::fprintf(file_, "[%s] %s\n", ToString(r.level), r.message.c_str());
    std::fflush(file_);
}

void CaptureLogSink::Write(const LogRecord& r) {
    std::lock_guard lock(mutex_);
    records_.push_back(r);
}
std::vector<LogRecord> CaptureLogSink::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}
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

void Log::Write(LogLevel level, std::string_view message, std::string_view context) {
    LogRecord record{level, std::string(message), std::string(context)};
    auto& s = State();
    std::lock_guard lock(s.mutex);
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
    if (e) Write(LogLevel::Exception, ExceptionMessage(e), c);
}
void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}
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

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) {
    Log::AddSink(sink_);
}
ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(sink_);
}

}  // namespace loom
