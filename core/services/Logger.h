#pragma once
// The game's logging front: messages with a level and a category, filtered by
// two masks and the device's threshold, written to the engine's log (errors
// to its error log, warnings to its warnings, the rest as information). By
// default only errors are written; the operator's setting (QUILLMOOR_LOG_LEVEL,
// read by the boot) lowers the threshold. Nothing is written while no Logger
// is in the single-instance slot.
//
// Secrets never leave through here: before a line is written, values that
// follow a credential word (token, password, secret, authorization, ...), bearer
// tokens, signed web tokens and every text registered with RegisterSecret are
// replaced by "***".

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"

namespace loom {
class GameObject;
}

namespace Quillmoor {

enum class ELogLevel : int32_t { None = 0, Verbose = 1, Warning = 2, Error = 4, All = -1 };
enum class ELogCategory : int32_t {
    None = 0,
    NoCategory = 1,
    Addressable = 2,
    Animation = 4,
    Analytics = 8,
    API = 16,
    DEBUG = 32,
    IAP = 64,
    Game = 128,
    All = -1,
};
constexpr ELogCategory operator|(ELogCategory a, ELogCategory b) {
    return static_cast<ELogCategory>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr ELogLevel operator|(ELogLevel a, ELogLevel b) {
    return static_cast<ELogLevel>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
const char* ToString(ELogCategory category);

// The lowest messages written, as an operator names them: "error" (the
// default), "warning" (and errors), "info" (and the engine's information;
// the game's own detail lines stay out) or "verbose" (everything).
enum class ELogThreshold : int32_t { Error = 0, Warning = 1, Info = 2, Verbose = 3 };
const char* ToString(ELogThreshold threshold);
// Case-insensitive; none for any other text.
std::optional<ELogThreshold> ParseLogThreshold(std::string_view text);

class Logger : public loom::Component {
public:
    LOOM_COMPONENT(Logger)
    ~Logger() override;

    static Logger* Instance() { return _instance; }

    ELogCategory categoryMask = ELogCategory::All;
    ELogLevel levelMask = ELogLevel::All;

    static void Log(std::string_view message);
    static void Log(std::string_view message, ELogCategory category);
    static void LogWarning(std::string_view message);
    static void LogWarning(std::string_view message, ELogCategory category);
    static void LogError(std::string_view message);
    static void LogError(std::string_view message, const loom::GameObject* context);
    static void LogError(std::string_view message, ELogCategory category);
    static void Log(std::string_view message, ELogLevel level, ELogCategory category,
                    const loom::GameObject* context);
    static void LogException(const std::exception& exception, ELogCategory category);

    // Need an instance; false without one.
    static bool IsCategoryEnabled(ELogCategory category);
    static bool IsLevelEnabled(ELogLevel level);

    // The device's threshold; every message below it is dropped before the masks.
    static void SetThreshold(ELogThreshold threshold) { _threshold = threshold; }
    static ELogThreshold Threshold() { return _threshold.Get(); }
    // Whether a message of `level` is at or above the threshold.
    static bool PassesThreshold(ELogLevel level);

    // A secret held at run time (an access token, a password); every later
    // line has it masked. Texts shorter than four characters are ignored.
    static void RegisterSecret(std::string_view secret);
    static void ForgetSecret(std::string_view secret);
    static std::string Redact(std::string_view text);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<Logger> _instance;
    static inline loom::DeviceValue<ELogThreshold> _threshold;
};

}  // namespace Quillmoor
