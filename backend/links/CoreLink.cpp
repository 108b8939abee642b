#include "backend/links/CoreLink.h"

#include "platform/engine/Log.h"

namespace Quillmoor::BackendLink {

void Log(LogLevel level, std::string_view message, LogCategory category) {
    std::string text = std::string(category == LogCategory::API ? "[API]" : "") + "[" +
                       (level == LogLevel::Error ? "Error" : level == LogLevel::Warning ? "Warning" : "Verbose") +
                       "] " + std::string(message);
    switch (level) {
        case LogLevel::Verbose: loom::Log::Info(text); break;
        case LogLevel::Warning: loom::Log::Warning(text); break;
        case LogLevel::Error: loom::Log::Error(text); break;
    }
}

void LogException(const std::exception& e, LogCategory) { loom::Log::Exception(e); }

void PublishAPICallStart(const std::string&) {}
void PublishAPICallLoading(const std::string&) {}
void PublishAPICallEnd(const std::string&) {}
void PublishUpdateCurrency() {}
void PublishUpdateEnergy() {}

}  // namespace Quillmoor::BackendLink
