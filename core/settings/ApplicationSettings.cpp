/*
 * Answers start-up questions from the command line, builds file paths and cuts the day into
 * numbered time slots. The argument searches scan the application's list anew at each call; only
 * the dedicated-server answer is kept. GetFilePath builds on DataPath, which itself asks the
 * command line first.
 */
#include "core/settings/ApplicationSettings.h"

#include <filesystem>

#include "core/settings/Const.h"
#include "core/util/NumberParsing.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"

namespace Quillmoor::Settings {

bool ApplicationSettings::IsDedicatedServer() {
    // The empty optional means "not decided yet", so a stored false is not looked up again.
    if (!dedicatedServer_.has_value())
        dedicatedServer_ = ApplicationUtility::HasCommandLineArgument("-dedicatedServer");
    return *dedicatedServer_.Get();
}

std::string ApplicationUtility::DataPath() {
    std::string path;
    if (GetCommandLineArgument("-dataPath", path)) return path;
    if (loom::Application::isEditor() || !loom::Application::isMobilePlatform()) {
        return loom::Application::dataPath() + "/..";
    }
    return loom::Application::persistentDataPath();
}

bool ApplicationUtility::HasCommandLineArgument(std::string_view name) {
    for (const auto& a : loom::Application::commandLineArgs())
        if (a == name) return true;
    return false;
}

bool ApplicationUtility::GetCommandLineArgument(std::string_view name, std::string& argument) {
    const auto& args = loom::Application::commandLineArgs();
    // Stops one short of the end, because a name in last place has no value after it.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            argument = args[i + 1];
            return true;
        }
    }
    argument.clear();
    return false;
}

bool ApplicationUtility::GetCommandLineArgument(std::string_view name, int32_t& number) {
    const auto& args = loom::Application::commandLineArgs();
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        // A value that does not parse lets the search go on: "-n x -n 7" yields 7 for "-n".
        if (args[i] == name && TryParseInt32(args[i + 1], number)) return true;
    }
    number = 0;
    return false;
}

std::string ApplicationUtility::GetFilePath(std::string_view fileName) {
    // An absolute fileName replaces DataPath, as the path operator does.
    return (std::filesystem::path(DataPath()) / std::filesystem::path(fileName)).string();
}

int32_t ApplicationUtility::GetTimeID(int32_t splitHours, int32_t splitMinutes, int32_t splitSeconds) {
    const loom::DateTime now = loom::DateTime::Now();
    const int32_t seconds = now.hour() * 3600 + now.minute() * 60 + now.second();
    return GetTimeID(seconds, splitHours, splitMinutes, splitSeconds);
}

int32_t ApplicationUtility::GetTimeID(int32_t secondsSinceMidnight, int32_t splitHours, int32_t splitMinutes,
                                      int32_t splitSeconds) {
    // Summed in 64 bits so large hour counts do not overflow. With a split of 30 minutes (1800),
    // 01:15:00 is second 4500 and gives slot 2.
    const int64_t split =
        static_cast<int64_t>(splitHours) * 3600 + static_cast<int64_t>(splitMinutes) * 60 + splitSeconds;
    if (split < 1) return secondsSinceMidnight;
    return static_cast<int32_t>(secondsSinceMidnight / split);
}

}  // namespace Quillmoor::Settings
