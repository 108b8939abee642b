/*
 * Checks an event's key by the shared key rules, treating a null key as empty.
 */
#include "analytics/AnalyticsEvent.h"

#include "core/analytics/AnalyticsCoreTools.h"

namespace Quillmoor::Analytics {

bool AnalyticsEvent::IsKeyValid() const {
    return Core::Analytics::AnalyticsCoreTools::IsEventKeyValid(_eventKey.value_or(std::string()), true);
}

}  // namespace Quillmoor::Analytics
