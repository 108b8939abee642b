/*
 * Derives the analytics key for a round's outcome while the event is being constructed, so the
 * context callbacks must be installed before that moment.
 */
#include "core/hub/events/MissionEvents.h"

#include "core/analytics/AnalyticsParameter.h"

namespace Quillmoor {

GameContextView& GameContextView::Current() {
    static GameContextView view;
    return view;
}

namespace MessageHubEvents {

GameCompleteEvent::GameCompleteEvent(bool isWin) : IsWin(isWin) {
    const GameContextView& context = GameContextView::Current();
    std::string missionId;
    // Calling an empty std::function throws, hence the test before each call; the mission map wins
    // if both modes apply.
    if (context.IsMissionMap && context.IsMissionMap()) {
        missionId = context.CurrentMissionId ? context.CurrentMissionId() : std::string();
    } else if (context.IsQuickMatch && context.IsQuickMatch()) {
        missionId = context.CurrentQuestId ? context.CurrentQuestId() : std::string();
    } else {
        // EventKey stays without a value here, though IsWin is already set.
        return;
    }
    // The analytics keys of a mission's outcome.
    EventKey = isWin ? AnalyticsParameter::EventKey::GetMissionSuccessEventKey(missionId)
                     : AnalyticsParameter::EventKey::GetMissionFailedEventKey(missionId);
}

}  // namespace MessageHubEvents
}  // namespace Quillmoor
