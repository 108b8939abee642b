#pragma once
// Quality levels, by index into names(). The headless run has no renderer
// that reads them; a drawing backend listens to levelChanged.

#include <string>
#include <vector>

#include "platform/engine/Signal.h"

namespace loom {

class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // An index outside names() is clamped into it, with a warning.
    // `applyExpensiveChanges` is passed on to the listeners.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    // The new level and whether expensive changes are to be applied.
    static Signal<int, bool>& levelChanged();
};

}  // namespace loom
