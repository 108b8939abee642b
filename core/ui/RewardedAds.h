#pragma once
// How screens of any layer ask for a rewarded advert without knowing the
// advert manager: the revive, map-result and fuel panels call `Show`, the
// advert manager installs itself with `SetShow` while it exists. With none
// installed a request is logged as an error and its callback never runs.
//
// Main thread only; the callback runs on the main thread.

#include <functional>
#include <string>

#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

// The reward of a watched advert: the unit's type name and amount.
struct AdReward {
    std::string Type;
    double Amount = 0;
};

class RewardedAds {
public:
    using OnEarned = std::function<void(const AdReward&)>;
    using ShowFunction = std::function<void(AdRewardType, OnEarned)>;

    static void SetShow(ShowFunction show) { show_.Get() = std::move(show); }
    static void Show(AdRewardType rewardType, OnEarned onUserEarnedRewardAction) {
        if (auto& show = show_.Get()) {
            show(rewardType, std::move(onUserEarnedRewardAction));
        } else {
            loom::Log::Error("RewardedAds.Show: no advert manager");
        }
    }

private:
    static inline loom::DeviceValue<ShowFunction> show_;
};

}  // namespace Quillmoor
