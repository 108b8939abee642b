/*
 * Compares the screen's current state with the one stored at the last fit, and refits only on a
 * difference.
 */
#include "core/ui/FairyGUISafeArea.h"

#include "core/settings/ApplicationSettings.h"
#include "core/ui/FairyGUIUtility.h"

namespace Quillmoor {

void FairyGUISafeArea::Update() {
    // Leaves before anything is stored, so a change made while the setting is off is still noticed
    // once it is on.
    if (!Settings::ApplicationSettings::EnableSafeArea) return;
    loom::Rect safeArea = loom::Screen::safeArea();
    int width = loom::Screen::width(), height = loom::Screen::height();
    auto orientation = loom::Screen::orientation();
    if (safeArea == _lastSafeArea && width == _lastScreenWidth && height == _lastScreenHeight &&
        orientation == _lastOrientation)
        return;
    _lastScreenWidth = width;
    _lastScreenHeight = height;
    _lastOrientation = orientation;
    _lastSafeArea = safeArea;
    FairyGUIUtility::SafeArea::RefreshSafeAreaGObject(safeArea);
}

}  // namespace Quillmoor
