#pragma once
// The display as the game sees it. A headless run has a virtual screen of
// 1920 x 1080 at 60 Hz, its whole area safe; a presentation backend reports
// the real values through the setters.

#include <vector>

#include "platform/engine/Rect.h"
#include "platform/engine/Signal.h"

namespace loom {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;  // Hz
    bool operator==(const Resolution&) const = default;
};

enum class FullScreenMode {
    ExclusiveFullScreen = 0,
    FullScreenWindow = 1,
    MaximizedWindow = 2,
    Windowed = 3
};

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5
};

// Values of Screen::sleepTimeout.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // Dots per inch of the display (96 headless); anything not positive and
    // finite is refused with an error line.
    static void SetDpi(float dpi);
    // In pixels, origin at the bottom left.
    static Rect safeArea();
    static void SetSafeArea(Rect area);
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    static std::vector<Resolution> resolutions();
    static void SetResolutions(std::vector<Resolution> offered);
    static Resolution currentResolution();
    static FullScreenMode fullScreenMode();
    static bool fullScreen() { return fullScreenMode() != FullScreenMode::Windowed; }
    // Sizes of at least one pixel; anything else is refused with an error line.
    // The safe area follows the new size.
    static void SetResolution(int width, int height, FullScreenMode mode, int refreshRate = 0);
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    // Raised after SetResolution, with the new width and height.
    static Signal<int, int>& resolutionChanged();
};

}  // namespace loom
