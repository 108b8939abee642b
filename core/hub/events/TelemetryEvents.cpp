// The telemetry events whose constructors compute a key or a display text.

#include "core/analytics/AnalyticsParameter.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/TutorialEvents.h"

namespace Quillmoor {

using Key = AnalyticsParameter::EventKey;

// The key is computed once, while the event is built, from both the mission and the wave number.
MissionStartWaveEvent::MissionStartWaveEvent(const std::string& missionID, int32_t wave)
    : EventKey(Key::GetMissionWaveStartEventKey(missionID, wave)) {}

// Only this constructor fills EventKey; a default-constructed event keeps it empty.
TutorialEnterZoneTriggerAnalyticsEvent::TutorialEnterZoneTriggerAnalyticsEvent(const std::string& zoneName)
    : EventKey(Key::GetTutorialEnterZoneEventKey(zoneName)) {}

// These five constructors take the same argument and differ only in the key function called, so a
// swapped pair would still compile but report the wrong advert stage.
StartLoadAdEvent::StartLoadAdEvent(AdRewardType t) : EventKey(Key::StartedLoadAdEventKey(t)) {}
LoadedAdEvent::LoadedAdEvent(AdRewardType t) : EventKey(Key::LoadedAdEventKey(t)) {}
LoadAdFailedEvent::LoadAdFailedEvent(AdRewardType t) : EventKey(Key::LoadAdFailedEventKey(t)) {}
ShowingAdEvent::ShowingAdEvent(AdRewardType t) : EventKey(Key::ShowingAdEventKey(t)) {}
AdRewardedEvent::AdRewardedEvent(AdRewardType t) : EventKey(Key::AdRewardedEventKey(t)) {}

}  // namespace Quillmoor
