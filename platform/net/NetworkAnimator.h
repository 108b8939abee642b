#pragma once
// Replicates an Animator's parameters and triggers from the state authority
// to every other peer. Parameters are carried by slot in the controller's
// parameter order (floats by thousandths); a trigger is a counter that the
// authority's SetTrigger raises and the other peers answer by setting the
// trigger on their animator once per raise. A controller with more
// parameters than slots replicates the first ones and says so once.

#include <string_view>
#include <vector>

#include "platform/engine/Handle.h"

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace loom::animation {
class Animator;
}

namespace loom::net {

class NetworkAnimator : public NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkAnimator)
    static constexpr int kSlots = 32;

    NetworkArray<int32_t, kSlots> _network_parameters{this, "_network_parameters"};

    // The animator on this object (or the one set).
    animation::Animator* animator() const;
    void SetAnimator(animation::Animator* animator) { animator_ = animator; }
    // On the state authority: sets the trigger here and on every peer.
    // Elsewhere it only sets it locally (a prediction).
    void SetTrigger(std::string_view name);

protected:
    void Spawned() override;
    void AfterTick() override;
    void Render() override;

private:
    void Capture();
    void Apply();
    Handle<animation::Animator> animator_;
    std::vector<int32_t> seenTriggers_;
    bool warned_ = false;
};

}  // namespace loom::net
