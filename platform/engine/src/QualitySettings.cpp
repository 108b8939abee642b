/*
 * Holds the process-wide quality level and vertical sync count and tells listeners when a level is
 * set. State is created on first use, lives until exit and has no lock of its own.
 */
#include "platform/engine/QualitySettings.h"

#include "platform/engine/Log.h"

namespace loom {

namespace {
struct QualityState {
    int level = 2;
    int vSync = 1;
    Signal<int, bool> changed;
};
QualityState& State() {
    static QualityState* state = new QualityState();
    return *state;
}
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> kNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return kNames;
}

int QualitySettings::GetQualityLevel() {
    return State().level;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    int last = static_cast<int>(names().size()) - 1;
    if (index < 0 || index > last) {
        // With six names the last index is 5, so -1 becomes 0 and 9 becomes 5.
        int clamped = index < 0 ? 0 : last;
        Log::Warning("QualitySettings.SetQualityLevel: level " + std::to_string(index) +
                     " does not exist, using " + std::to_string(clamped));
        index = clamped;
    }
    // Stored before the signal, so listeners read the new level. The signal is raised even if the
    // level is unchanged.
    State().level = index;
    State().changed.Raise(index, applyExpensiveChanges);
}

int QualitySettings::vSyncCount() {
    return State().vSync;
}
void QualitySettings::SetVSyncCount(int count) {
    // Clamped to 0 through 4, without raising a signal.
    State().vSync = count < 0 ? 0 : (count > 4 ? 4 : count);
}
Signal<int, bool>& QualitySettings::levelChanged() {
    return State().changed;
}

}  // namespace loom
