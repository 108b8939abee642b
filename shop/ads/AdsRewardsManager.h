#pragma once
// Grants what the game itself grants after a watched advert: the revive of
// the local player in a one-player mission and the energy refill, which the
// backend grants and the client only mirrors. The doubled map reward belongs
// to the map result view's own callback and passes through here untouched.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "platform/ads/Ads.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class AdsRewardsManager : public loom::Component {
public:
    LOOM_COMPONENT(AdsRewardsManager)

    // The network id an advert revive names as its reviver.
    static constexpr uint32_t AdReviverNetworkID = 12345678;

    // Starts (or stacks) a being-revived process on the local player's
    // being-revived controller with the given reviver; the boot installs it,
    // and it does nothing while this device has no local player.
    static inline loom::DeviceValue<std::function<void(uint32_t reviverNetworkID)>>
        startLocalPlayerBeingRevived;

    loom::Task<void> RewardPlayer(loom::ads::Reward reward);
    loom::Task<void> LocalPlayerReviveReward();
    loom::Task<void> AdEnergyRefill();
};

}  // namespace Quillmoor
