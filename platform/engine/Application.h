#pragma once
// The running application: its folders, version, platform, system facts,
// frame rate, command line and life-cycle notifications. Static, like the
// rest of the engine's services; safe to read from any thread, written on the
// main thread (start-up, tests).
//
// Folders:
//   persistentDataPath   per-user data that survives updates (preferences,
//                        saves): QUILLMOOR_DATA_DIR when set, else
//                        $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
//                        Created on first use.
//   streamingAssetsPath  the deployment folder next to the executable, filled
//                        from content/ by the build; files an operator deploys
//                        (a server's key file) live there, never in the
//                        repository. QUILLMOOR_STREAMING_ASSETS overrides it.
//   dataPath             the folder of the executable, unless set otherwise.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Signal.h"

namespace loom {

enum class RuntimePlatform { LinuxPlayer, LinuxServer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

// The languages the game distinguishes; the rest read as Unknown.
enum class SystemLanguage {
    Unknown,
    English,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Portuguese,
    Italian,
    Russian,
    Thai,
    Vietnamese,
    Indonesian,
};
const char* ToString(SystemLanguage language);
// From a POSIX locale name such as "zh_TW.UTF-8" or "en_US".
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

class Application {
public:
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);  // empty: back to the default
    static std::string streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    static std::string dataPath();
    static void SetDataPath(std::string path);

    // The build's version text ("0.1.0").
    static std::string version();
    static std::string productName() { return "Quillmoor"; }

    static RuntimePlatform platform();
    static std::string platformName();
    static bool isMobilePlatform() { return false; }
    static bool isEditor() { return false; }
    static bool isPlaying() { return true; }
    // Total physical memory in MB (0 when unknown).
    static int systemMemorySize();
    // From LC_ALL, LC_MESSAGES or LANG; SetSystemLanguage overrides it.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);

    // Frames per second the main loop aims at; -1 is the platform default (60).
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static int EffectiveFrameRate();

    // Asks the current engine to stop after this frame; the process exits
    // with `exitCode`.
    static void Quit(int exitCode = 0);
    static int exitCode();
    // Opens a link in the system browser; a headless run only logs it. A later
    // presentation backend installs the handler that really opens it.
    static void OpenURL(std::string_view url);
    static void SetOpenURLHandler(std::function<void(std::string_view)> handler);

    // The process command line, program name first (set by main).
    static const std::vector<std::string>& commandLineArgs();
    static void SetCommandLineArgs(std::vector<std::string> args);
    static void SetCommandLineArgs(int argc, char** argv);

    // Focus changes come from the presentation backend (never on a headless
    // run). Pause and quit notifications are Engine::applicationPaused and
    // Engine::applicationQuitting, with the component callbacks.
    static bool isFocused();
    static void SetFocused(bool focused);
    static Signal<bool>& focusChanged();
};

}  // namespace loom
