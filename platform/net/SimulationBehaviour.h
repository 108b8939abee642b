#pragma once
// A component that a runner ticks and renders. NetworkBehaviour adds
// networked state and remote calls; a plain SimulationBehaviour has none and
// joins a runner with NetworkRunner::AddSimulationBehaviour (or by sitting on
// a networked object).

#include "platform/engine/Component.h"

namespace loom::net {

class NetworkRunner;

class SimulationBehaviour : public Component {
public:
    const char* TypeName() const override { return "SimulationBehaviour"; }
    NetworkRunner* runner() const { return runner_; }

    // True when peers that are proxies of the object still tick this
    // behaviour forward (services, countdowns, generators whose events every
    // peer must see at the same tick).
    virtual bool SimulateOnProxies() const { return false; }

protected:
    friend class NetworkRunner;
    // Every tick this peer simulates (see NetworkRunner.h for which peers).
    virtual void FixedUpdateNetwork() {}
    // Once per rendered frame, after the frame's ticks.
    virtual void Render() {}

    NetworkRunner* runner_ = nullptr;
};

}  // namespace loom::net
