#pragma once
// The destination of an escort: points the HUD's indicator at itself and wins
// the mission on every peer when its progress zone completes; the progress
// display forwards the progress to the HUD.

#include <cstdint>

#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Campaigns {

class EscapeZone final : public loom::net::NetworkBehaviour,
                         public IZoneProgressCallbacks,
                         public PlayerZoneListener {
public:
    LOOM_COMPONENT(EscapeZone)
    uint8_t _size = 4;
    uint8_t Size() const { return _size; }

    void OnZoneProgressStarted() override {}
    void OnZoneProgressUpdated(loom::net::NetworkRunner*, float, float) override {}
    void OnZoneProgressCompleted() override;

protected:
    void Spawned() override;
};

class EscapeZoneProgressUI final : public loom::Component,
                                   public IZoneProgressCallbacks,
                                   public PlayerZoneListener {
public:
    LOOM_COMPONENT(EscapeZoneProgressUI)
    void OnZoneProgressStarted() override {}
    void OnZoneProgressUpdated(loom::net::NetworkRunner* runner, float maxProgress,
                               float currentProgress) override;
    void OnZoneProgressCompleted() override {}
};

}  // namespace Quillmoor::Campaigns
