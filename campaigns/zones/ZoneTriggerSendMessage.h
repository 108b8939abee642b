/*
 * Declares the zone component and the choice between its two event pairs. Awake copies the
 * reflected zoneName into _zoneName, which the events and ZoneName() read, so a change to zoneName
 * after that reaches neither.
 */
#pragma once
// A plain named zone on one peer: raises the entering agent's own zone
// events (enter/exit or close-to/away-from) with the zone's name.

#include <string>
#include <vector>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Campaigns {

enum class TriggerAction : int32_t { EnterOrExit = 0, CloseToOrAwayFrom = 1 };

class ZoneTriggerSendMessage final : public loom::Component, public IOnTrigger2DCallbacks {
public:
    LOOM_COMPONENT(ZoneTriggerSendMessage)
    TriggerAction _triggerAction = TriggerAction::EnterOrExit;
    std::string zoneName;

    static void Reflect(loom::Fields<ZoneTriggerSendMessage>& f) {
        f.Add("_triggerAction", &ZoneTriggerSendMessage::_triggerAction)
            .Add("zoneName", &ZoneTriggerSendMessage::zoneName);
    }

    const std::string& ZoneName() const { return _zoneName; }

    void TriggerEnter(loom::physics::Collider2D* col) override;
    // A stay counts as another attempt to enter: an agent that was dead on entry is listed, and
    // told of the zone, by the first stay callback that finds it alive.
    void TriggerStay(loom::physics::Collider2D* col) override { TriggerEnter(col); }
    void TriggerExit(loom::physics::Collider2D* col) override;

protected:
    void Awake() override { _zoneName = zoneName; }

private:
    std::string _zoneName;
    std::vector<Agents::Agent*> _inZoneAgents;
};

}  // namespace Quillmoor::Campaigns
