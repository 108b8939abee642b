/*
 * Keeps one record of the display for the whole process, and the static accessors read and write
 * that record. The density and the size are checked before they are stored; a refused value is
 * logged and leaves the record as it was. Setting the resolution also resets the safe area and
 * raises a signal, so a custom safe area has to be set after it.
 */
#include "platform/engine/Screen.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace loom {

namespace {
struct ScreenState {
    Resolution current{1920, 1080, 60};
    Rect safeArea{0, 0, 1920, 1080};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    FullScreenMode mode = FullScreenMode::FullScreenWindow;
    std::vector<Resolution> offered{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
    float dpi = 96.0f;
    int sleepTimeout = SleepTimeout::SystemSetting;
    Signal<int, int> resolutionChanged;
};
// Never deleted, so the reference stays good even for code that runs during static destruction.
ScreenState& State() {
    static ScreenState* state = new ScreenState();
    return *state;
}
}  // namespace

int Screen::width() {
    return State().current.width;
}
int Screen::height() {
    return State().current.height;
}
float Screen::dpi() {
    return State().dpi;
}
void Screen::SetDpi(float dpi) {
    // The negated test also refuses NaN, which compares false with everything.
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) {
        Log::Error("Screen.SetDpi: " + std::to_string(dpi) + " is not a display density");
        return;
    }
    State().dpi = dpi;
}
Rect Screen::safeArea() {
    return State().safeArea;
}
void Screen::SetSafeArea(Rect area) {
    State().safeArea = area;
}
ScreenOrientation Screen::orientation() {
    return State().orientation;
}
void Screen::SetOrientation(ScreenOrientation o) {
    State().orientation = o;
}
std::vector<Resolution> Screen::resolutions() {
    return State().offered;
}
void Screen::SetResolutions(std::vector<Resolution> offered) {
    State().offered = std::move(offered);
}
Resolution Screen::currentResolution() {
    return State().current;
}
FullScreenMode Screen::fullScreenMode() {
    return State().mode;
}

void Screen::SetResolution(int width, int height, FullScreenMode mode, int refreshRate) {
    if (width < 1 || height < 1) {
        Log::Error("Screen.SetResolution: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not a screen size");
        return;
    }
    auto& s = State();
    s.current.width = width;
    s.current.height = height;
    // A rate of 0 or less keeps the present one: 1280 x 720 at rate 0, set on the initial state,
    // gives 1280 x 720 at 60.
    if (refreshRate > 0) s.current.refreshRate = refreshRate;
    s.mode = mode;
    s.safeArea = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    // Raised last, so a handler that reads Screen sees the new size, mode and safe area.
    s.resolutionChanged.Raise(width, height);
}

int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}
Signal<int, int>& Screen::resolutionChanged() {
    return State().resolutionChanged;
}

}  // namespace loom
