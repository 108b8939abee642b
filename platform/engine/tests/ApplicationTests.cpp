/*
 * Tests the static settings of Application, Screen, Cursor, Clipboard and QualitySettings through
 * their public calls. Several checks read a default before changing it, so they depend on nothing
 * having set that value earlier in the process. For the same reason a number of settings are put
 * back by hand once checked. Log captures sit in narrow scopes, so that a message is matched to
 * the call that should have caused it.
 */
#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Clipboard.h"
#include "platform/engine/Cursor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TempFolder.h"

using namespace loom;
namespace fs = std::filesystem;

namespace {

TEST(ApplicationInfo, FoldersFollowTheirSettings) {
    // The test programs' main points QUILLMOOR_DATA_DIR at a folder of the process's own.
    const char* env = std::getenv("QUILLMOOR_DATA_DIR");
    // Without the variable there is no known path to compare with, so only the folder's existence
    // is checked.
    if (env) {
        EXPECT_EQ(Application::persistentDataPath(), env);
    }
    EXPECT_TRUE(fs::is_directory(Application::persistentDataPath())) << "created on first use";
    TempFolder scratch;
    // Names a folder inside the scratch one that the test does not create itself, so the directory
    // check below shows that Application made it. The path is read before that check, so it does
    // not matter whether setting or reading creates the folder.
    const fs::path custom = scratch / "data";
    Application::SetPersistentDataPath(custom.string());
    EXPECT_EQ(Application::persistentDataPath(), custom.string());
    EXPECT_TRUE(fs::is_directory(custom));
    // The setting is not tied to `scratch`, so it is cleared by hand before the temporary folder
    // goes out of scope.
    Application::SetPersistentDataPath({});

    EXPECT_EQ(fs::path(Application::streamingAssetsPath()).filename(), "StreamingAssets");
    // Compared as text only: unlike the data folder, this one is not expected to exist.
    Application::SetStreamingAssetsPath("/srv/quillmoor/assets");
    EXPECT_EQ(Application::streamingAssetsPath(), "/srv/quillmoor/assets");
    Application::SetStreamingAssetsPath({});
    EXPECT_FALSE(Application::dataPath().empty());
}

TEST(ApplicationInfo, PlatformAndSystemFacts) {
    EXPECT_FALSE(Application::version().empty());
    EXPECT_NE(Application::version(), "0.0.0");
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_FALSE(Application::isEditor());
    // Ties this test to Linux; a build for another platform would fail here.
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_GT(Application::systemMemorySize(), 0);

    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // For Chinese the region picks the script: TW and HK give Traditional, CN gives Simplified,
    // and a bare "zh" stays plain Chinese. An encoding suffix such as ".UTF-8" makes no
    // difference, and the "C" locale names no language.
    for (auto [locale, language] :
         {Case{"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
          Case{"zh_HK", SystemLanguage::ChineseTraditional},
          Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified}, Case{"zh", SystemLanguage::Chinese},
          Case{"en_US.UTF-8", SystemLanguage::English}, Case{"ja_JP", SystemLanguage::Japanese},
          Case{"C", SystemLanguage::Unknown}, Case{"", SystemLanguage::Unknown}}) {
        EXPECT_EQ(SystemLanguageFromLocale(locale), language) << locale;
    }
    EXPECT_STREQ(ToString(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    Application::SetSystemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean);
}

TEST(ApplicationInfo, FrameRateQuitUrlsAndArguments) {
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // A target of -1 means none is set, and the effective rate then falls back to 60; a positive
    // target such as 30 is used as it is.
    EXPECT_EQ(Application::EffectiveFrameRate(), 60);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::EffectiveFrameRate(), 30);
    Application::SetTargetFrameRate(-1);

    {
        // Captured in a block of its own, before a handler is installed, because the log line is
        // what a run without a handler gives.
        ScopedLogCapture log;
        Application::OpenURL("https://example.org/app?hl=zh-HK");
        EXPECT_TRUE(log->Contains(LogLevel::Info, "https://example.org/app?hl=zh-HK"))
            << "logged on a headless run";
    }
    std::string opened;
    Application::SetOpenURLHandler([&](std::string_view url) { opened = url; });
    Application::OpenURL("https://example.org");
    EXPECT_EQ(opened, "https://example.org");
    // The handler refers to the local `opened`, so it must be dropped before the test returns.
    Application::SetOpenURLHandler(nullptr);

    const char* argv[] = {"quillmoor", "-dedicatedServer", "-port", "27015"};
    // The cast only fits the main-style char** parameter; the count must match the four entries of
    // the array.
    Application::SetCommandLineArgs(4, const_cast<char**>(argv));
    EXPECT_EQ(Application::commandLineArgs(),
              (std::vector<std::string>{"quillmoor", "-dedicatedServer", "-port", "27015"}));

    EngineOptions o;
    o.clock = std::make_unique<ManualClock>();
    Engine engine(std::move(o));
    int quitting = 0;
    engine.applicationQuitting.Connect([&] { ++quitting; });
    // No frame is run after this, so the signal, the quit flag and the exit code must all be in
    // place when Quit returns.
    Application::Quit(3);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(Application::exitCode(), 3);
    EXPECT_EQ(quitting, 1);

    std::vector<bool> focus;
    Application::focusChanged().Connect([&](bool f) { focus.push_back(f); });
    Application::SetFocused(false);
    Application::SetFocused(false);
    Application::SetFocused(true);
    // Three calls give two entries: the repeated false is no change and raises nothing. The first
    // false counts only because the application starts out focused.
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST(ApplicationInfo, ScreenCursorClipboardAndQuality) {
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1920, 1080));
    EXPECT_FALSE(Screen::resolutions().empty());
    Screen::SetResolution(1280, 720, FullScreenMode::Windowed);
    // No refresh rate was passed, yet 60 is expected in the result.
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1280, 720, 60}));
    EXPECT_EQ(Screen::fullScreenMode(), FullScreenMode::Windowed);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1280, 720));
    {
        ScopedLogCapture log;
        // A refused size must leave the old one whole, hence the check that the width is still
        // 1280.
        Screen::SetResolution(0, -5, FullScreenMode::Windowed);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Screen.SetResolution"));
        EXPECT_EQ(Screen::width(), 1280);
    }
    Screen::SetResolution(1920, 1080, FullScreenMode::FullScreenWindow);
    EXPECT_FLOAT_EQ(Screen::dpi(), 96.0f);
    Screen::SetDpi(326.0f);
    EXPECT_FLOAT_EQ(Screen::dpi(), 326.0f);
    using limits = std::numeric_limits<float>;
    // NaN needs a case of its own: it compares false with everything, so a plain "dpi <= 0" test
    // would let it through. Each refusal must also keep the 326 set before.
    for (float refused : {0.0f, -72.0f, limits::quiet_NaN(), limits::infinity()}) {
        ScopedLogCapture log;
        Screen::SetDpi(refused);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Screen.SetDpi")) << refused;
        EXPECT_FLOAT_EQ(Screen::dpi(), 326.0f) << refused;
    }
    Screen::SetDpi(96.0f);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), -1);

    Cursor::SetCursor("Cursors/Hand", {4, 2}, CursorMode::ForceSoftware);
    EXPECT_EQ(Cursor::textureKey(), "Cursors/Hand");
    EXPECT_EQ(Cursor::hotspot(), (Vector2{4, 2}));
    Cursor::SetCursor("", {4, 2});
    EXPECT_EQ(Cursor::hotspot(), Vector2::zero()) << "the system cursor has no hot spot of ours";

    Clipboard::SetSystemCopyBuffer("BIND-CODE-123");
    EXPECT_EQ(Clipboard::systemCopyBuffer(), "BIND-CODE-123");

    std::vector<std::pair<int, bool>> changes;
    QualitySettings::levelChanged().Connect([&](int l, bool e) { changes.emplace_back(l, e); });
    QualitySettings::SetQualityLevel(0, true);
    // Starts after the valid change to level 0, so the single warning counted below can come only
    // from level 99.
    ScopedLogCapture log;
    QualitySettings::SetQualityLevel(99, false);
    // A level past the end is brought down to the last one: with six names, 99 would give 5.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    // Only the first entry is compared, since the call with 99 may add another after it.
    EXPECT_EQ(changes.front(), (std::pair<int, bool>{0, true}));
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}

}  // namespace
