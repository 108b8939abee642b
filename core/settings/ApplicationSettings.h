#pragma once
// Settings of the device decided once, and access to the command line (one
// per process).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Settings {

class ApplicationSettings {
public:
    // True when the command line holds "-dedicatedServer" anywhere; decided at
    // the device's first call.
    static bool IsDedicatedServer();
    // Copied from the boot object when it is created.
    static inline loom::DeviceValue<bool> EnableSafeArea;

private:
    static inline loom::DeviceValue<std::optional<bool>> dedicatedServer_;
};

class ApplicationUtility {
public:
    // "-dataPath" when given with a value; otherwise, off mobile, the
    // application's data folder followed by "/..", on mobile the persistent
    // data folder.
    static std::string DataPath();

    static bool HasCommandLineArgument(std::string_view name);
    // The argument after the first `name` that has one; false and empty when none.
    static bool GetCommandLineArgument(std::string_view name, std::string& argument);
    // The first `name` whose following argument reads as a 32-bit integer;
    // occurrences with other values are passed over; false and 0 when none.
    static bool GetCommandLineArgument(std::string_view name, int32_t& number);

    // DataPath joined with fileName.
    static std::string GetFilePath(std::string_view fileName);

    // The seconds since local midnight, integer-divided by the split length;
    // the seconds themselves when the split is shorter than a second.
    static int32_t GetTimeID(int32_t splitHours, int32_t splitMinutes, int32_t splitSeconds);
    static int32_t GetTimeID(int32_t secondsSinceMidnight, int32_t splitHours, int32_t splitMinutes,
                             int32_t splitSeconds);
};

// The region and channel this device plays in.
class NetworkSettings {
public:
    static inline loom::DeviceValue<std::string> CurrentRegion;
    static inline loom::DeviceValue<int32_t> CurrentChannel;
};

}  // namespace Quillmoor::Settings
