#include "core/ui/FairyGUISafeArea.h"

#include "core/settings/ApplicationSettings.h"
#include "core/ui/FairyGUIUtility.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

void FairyGUISafeArea::Update() {
    if (!Settings::ApplicationSettings::EnableSafeArea) return;
    ScreenState s;
    if (screen) {
        s = screen();
    } else {
        auto* root = loom::ui::UIRoot::inst();
        s.width = static_cast<int>(root->width());
        s.height = static_cast<int>(root->height());
        s.safeArea = {0, 0, root->width(), root->height()};
    }
    if (s.safeArea == _lastSafeArea && s.width == _lastScreenWidth && s.height == _lastScreenHeight &&
        s.orientation == _lastOrientation)
        return;
    _lastScreenWidth = s.width;
    _lastScreenHeight = s.height;
    _lastOrientation = s.orientation;
    _lastSafeArea = s.safeArea;
    FairyGUIUtility::SafeArea::RefreshSafeAreaGObject(s.safeArea);
}

}  // namespace Quillmoor
