/*
 * Keeps the process-wide application settings in one lazily created state object and answers
 * questions about the machine from the environment and /proc. Paths and language follow one
 * pattern: a value set by the program wins, then environment variables where they apply, then a
 * default. Most accessors hold the state's mutex just long enough to read or write, and let go of
 * it before calling an engine, a URL handler or focus listeners, which may call back in. Launch
 * arguments differ: an engine with a separate device can hold its own list.
 */
#include "platform/engine/Application.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"

#ifndef LOOM_VERSION
#define LOOM_VERSION "0.0.0"
#endif

namespace loom {

namespace fs = std::filesystem;

namespace {

// The mutex is not recursive, so a function holding it must not call another accessor that locks.
// args and focusChanged are reached without it. An empty override string means that none is set.
struct AppState {
    std::mutex mutex;
    std::string persistentOverride;
    std::string persistentResolved;  // created on first use
    std::string streamingOverride;
    std::string dataOverride;
    std::optional<SystemLanguage> language;
    int targetFrameRate = -1;
    int exitCode = 0;
    bool focused = true;
    std::function<void(std::string_view)> openUrl;
    std::vector<std::string> args;
    Signal<bool> focusChanged;
};

AppState& State() {
    static AppState* state = new AppState();  // lives until exit: read from static destructors too
    return *state;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and one set to nothing look the same to callers, which test for empty and
    // move on.
    return v ? std::string(v) : std::string();
}

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working directory stands in, and if that fails too the result is
    // an empty string.
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

// The first non-empty variable wins. The first one names the folder itself and is used as it
// stands, while the others name a parent that gets a subfolder.
std::string DefaultPersistentPath() {
    if (auto v = Env("QUILLMOOR_DATA_DIR"); !v.empty()) return v;
    if (auto v = Env("XDG_DATA_HOME"); !v.empty()) return (fs::path(v) / "quillmoor").string();
    if (auto v = Env("HOME"); !v.empty()) return (fs::path(v) / ".local" / "share" / "quillmoor").string();
    return (fs::temp_directory_path() / "quillmoor").string();
}

}  // namespace

const char* ToString(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Unknown:
            return "Unknown";
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::Chinese:
            return "Chinese";
        case SystemLanguage::ChineseSimplified:
            return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional:
            return "ChineseTraditional";
        case SystemLanguage::Japanese:
            return "Japanese";
        case SystemLanguage::Korean:
            return "Korean";
        case SystemLanguage::French:
            return "French";
        case SystemLanguage::German:
            return "German";
        case SystemLanguage::Spanish:
            return "Spanish";
        case SystemLanguage::Portuguese:
            return "Portuguese";
        case SystemLanguage::Italian:
            return "Italian";
        case SystemLanguage::Russian:
            return "Russian";
        case SystemLanguage::Thai:
            return "Thai";
        case SystemLanguage::Vietnamese:
            return "Vietnamese";
        case SystemLanguage::Indonesian:
            return "Indonesian";
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn when a new language lacks a case.
    return "Unknown";
}

// Language matching ignores case and, except for Chinese, the region: "pt_BR.UTF-8" is cut to
// "pt_BR", split into "pt" and "BR", and gives Portuguese. "zh_TW" gives ChineseTraditional and a
// bare "zh" gives Chinese.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // "ll_CC.encoding@modifier"; "C" and "POSIX" name no language.
    std::string lang, region, script;
    size_t end = locale.find_first_of(".@");
    std::string_view base = locale.substr(0, end);
    size_t sep = base.find_first_of("_-");
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char ch : base.substr(0, sep))
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (sep != std::string_view::npos) {
        for (char ch : base.substr(sep + 1))
            region.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    }
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT")
            return SystemLanguage::ChineseTraditional;
        if (region == "CN" || region == "SG" || region == "HANS") return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    static const std::pair<const char*, SystemLanguage> kTable[] = {
        {"en", SystemLanguage::English},    {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},     {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},     {"es", SystemLanguage::Spanish},
        {"pt", SystemLanguage::Portuguese}, {"it", SystemLanguage::Italian},
        {"ru", SystemLanguage::Russian},    {"th", SystemLanguage::Thai},
        {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian},
    };
    for (auto& [code, value] : kTable) {
        if (lang == code) return value;
    }
    // "C" ends up here as "c", as does a language missing from the table.
    return SystemLanguage::Unknown;
}

// The first call picks the folder, creates it and remembers it; later calls return the remembered
// path even if the environment has changed. A folder that can't be created is logged and still
// remembered, so the error is not repeated on each call.
std::string Application::persistentDataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.persistentResolved.empty()) return s.persistentResolved;
    std::string path = s.persistentOverride.empty() ? DefaultPersistentPath() : s.persistentOverride;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) Log::Error("Application.persistentDataPath: cannot create '" + path + "': " + ec.message());
    s.persistentResolved = path;
    return path;
}

void Application::SetPersistentDataPath(std::string path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.persistentOverride = std::move(path);
    // Without this the remembered path would keep winning over the new override. The next read
    // resolves and creates the folder again; an empty path brings back the default.
    s.persistentResolved.clear();
}

// Nothing is remembered or created here, so a change to the variable shows on the next call.
std::string Application::streamingAssetsPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.streamingOverride.empty()) return s.streamingOverride;
    if (auto v = Env("QUILLMOOR_STREAMING_ASSETS"); !v.empty()) return v;
    return (fs::path(ExecutableFolder()) / "StreamingAssets").string();
}

void Application::SetStreamingAssetsPath(std::string path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.streamingOverride = std::move(path);
}

std::string Application::dataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.dataOverride.empty() ? ExecutableFolder() : s.dataOverride;
}

void Application::SetDataPath(std::string path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataOverride = std::move(path);
}

std::string Application::version() {
    return LOOM_VERSION;
}

RuntimePlatform Application::platform() {
    return RuntimePlatform::LinuxPlayer;
}
std::string Application::platformName() {
    return "Linux";
}

int Application::systemMemorySize() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    std::string unit;
    // Reads name, number and unit in turn: "MemTotal: 16384000 kB" gives 16384000 / 1024 = 16000.
    // If the file can't be read the loop never runs and the result is 0.
    while (in >> key >> kb >> unit) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
    }
    return 0;
}

SystemLanguage Application::systemLanguage() {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (s.language) return *s.language;
    }
    // The first non-empty variable decides, even when it names no known language: LC_ALL=C with
    // LANG=fr_FR gives Unknown, not French.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = Env(name);
        if (!v.empty()) return SystemLanguageFromLocale(v);
    }
    return SystemLanguage::Unknown;
}

void Application::SetSystemLanguage(SystemLanguage language) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.language = language;
}

int Application::targetFrameRate() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.targetFrameRate;
}

void Application::SetTargetFrameRate(int fps) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Zero and negative rates are all stored as -1, meaning no rate chosen; EffectiveFrameRate
    // then turns that into 60.
    s.targetFrameRate = fps > 0 ? fps : -1;
}

int Application::EffectiveFrameRate() {
    int fps = targetFrameRate();
    return fps > 0 ? fps : 60;
}

// The code is stored before the engine is told to quit, so it can already be read while the engine
// shuts down. It is kept even when no engine is running.
void Application::Quit(int code) {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.exitCode = code;
    }
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Quit();
    } else {
        Log::Warning("Application.Quit: no engine is running");
    }
}

int Application::exitCode() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.exitCode;
}

void Application::OpenURL(std::string_view url) {
    // Copied under the lock and called outside it, so a handler may use Application or even
    // replace itself without deadlock.
    std::function<void(std::string_view)> handler;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        handler = s.openUrl;
    }
    if (handler) {
        handler(url);
    } else {
        Log::Info("Application.OpenURL: " + std::string(url));
    }
}

void Application::SetOpenURLHandler(std::function<void(std::string_view)> handler) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.openUrl = std::move(handler);
}

namespace {
// A device of its own (each room of a host that serves several from one
// process is one) keeps the launch arguments set while it was current, as
// its own process would; other engines, and code outside any, share the
// process's. Main thread only, as device state is.
std::optional<std::vector<std::string>>* DeviceArgs() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || !engine->separateDevice()) return nullptr;
    static DeviceLocal<std::optional<std::vector<std::string>>> perDevice;
    return &perDevice.Get();
}
}  // namespace

// Returns a reference to the stored list, so a later SetCommandLineArgs on the same list changes
// what a caller holding it sees.
const std::vector<std::string>& Application::commandLineArgs() {
    if (auto* own = DeviceArgs(); own && own->has_value()) return **own;
    return State().args;
}

void Application::SetCommandLineArgs(std::vector<std::string> args) {
    if (auto* own = DeviceArgs())
        *own = std::move(args);
    else
        State().args = std::move(args);
}

void Application::SetCommandLineArgs(int argc, char** argv) {
    std::vector<std::string> args;
    // argv[0] is kept as the first entry, and a null pointer becomes an empty string, since
    // building a std::string from null is undefined.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLineArgs(std::move(args));
}

bool Application::isFocused() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.focused;
}

void Application::SetFocused(bool focused) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Listeners hear changes only. The flag starts as true, so a first SetFocused(true) raises
        // nothing.
        if (s.focused == focused) return;
        s.focused = focused;
    }
    // Raised after the flag is updated and the lock released, so a listener calling isFocused gets
    // the new value and doesn't deadlock.
    s.focusChanged.Raise(focused);
}

Signal<bool>& Application::focusChanged() {
    return State().focusChanged;
}

}  // namespace loom
