#pragma once
// The services of the core kernel the backend code calls: the logging front
// (which writes only errors, with the category's tag, and masks secrets) and
// the hub events it publishes (delivered only while a hub exists).

#include <exception>
#include <string>
#include <string_view>

namespace Quillmoor::BackendLink {

enum class LogLevel { Verbose, Warning, Error };
enum class LogCategory { NoCategory, API };

void Log(LogLevel level, std::string_view message, LogCategory category = LogCategory::API);
void LogException(const std::exception& e, LogCategory category = LogCategory::API);
// A credential held at run time: the logging front masks it in every later line.
void RegisterSecret(std::string_view secret);

void PublishAPICallStart(const std::string& path);
void PublishAPICallLoading(const std::string& path);
void PublishAPICallEnd(const std::string& path);
void PublishUpdateCurrency();
void PublishUpdateEnergy();

}  // namespace Quillmoor::BackendLink
