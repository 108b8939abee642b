#pragma once
// The few services of the core kernel the backend code calls: the logging
// front with its API category, and the hub events it publishes. Kept behind
// these functions so the backend's callers read the same whatever the kernel
// looks like underneath.

#include <exception>
#include <string>
#include <string_view>

namespace Quillmoor::BackendLink {

enum class LogLevel { Verbose, Warning, Error };
enum class LogCategory { NoCategory, API };

void Log(LogLevel level, std::string_view message, LogCategory category = LogCategory::API);
void LogException(const std::exception& e, LogCategory category = LogCategory::API);

void PublishAPICallStart(const std::string& path);
void PublishAPICallLoading(const std::string& path);
void PublishAPICallEnd(const std::string& path);
void PublishUpdateCurrency();
void PublishUpdateEnergy();

}  // namespace Quillmoor::BackendLink
