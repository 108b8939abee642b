/*
 * Turns the zone's spawn, progress and completion into messages and hub events. Spawning publishes
 * this object's transform as the point target, and the progress display passes on both progress
 * values unscaled, so a receiver has to work out the ratio itself. When the hub is absent its
 * events are dropped silently.
 */
#include "campaigns/zones/EscapeZone.h"

#include "campaigns/zones/CampaignServices.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Campaigns {

void EscapeZone::Spawned() {
    if (auto* hub = MessageHubSingleton::Instance()) {
        SetPortalIndicatorEvent event;
        event.PointTarget = gameObject()->transform();
        hub->Publish(event);
    }
}

void EscapeZone::OnZoneProgressCompleted() {
    // The quest message goes out before the game-complete event, and neither depends on the
    // other's service being present.
    if (auto* messages = QuestMessages())
        messages->Send(loom::dialogue::MessageSender(this), "Common", "EscapeZoneFinishedCountdown");
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MessageHubEvents::GameCompleteEvent(true));
}

void EscapeZoneProgressUI::OnZoneProgressUpdated(loom::net::NetworkRunner*, float maxProgress,
                                                 float currentProgress) {
    if (auto* hub = MessageHubSingleton::Instance()) {
        UpdateEscapeZoneProgressEvent event;
        event.CurrentProgress = currentProgress;
        event.MaxProgress = maxProgress;
        hub->Publish(event);
    }
}

}  // namespace Quillmoor::Campaigns
