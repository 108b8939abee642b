#pragma once
// A component that a runner ticks and renders. NetworkBehaviour adds
// networked state and remote calls; a plain SimulationBehaviour has none and
// joins a runner by sitting on a networked object (it is then ticked on the
// peers that simulate that object) or with
// NetworkRunner::AddSimulationBehaviour (ticked on every peer, every tick).
//
// Execution order. Every pass of a tick (BeforeTick, FixedUpdateNetwork,
// AfterTick) and every Render pass runs the behaviours of all objects of the
// runner by the order value of their type, ExecutionOrder() (lower first,
// the same value that orders the engine's own frame callbacks). Equal values
// keep a fixed order that every peer shares: by object id, then by component
// order within the object; behaviours added with AddSimulationBehaviour come
// after the objects' ones of the same value, in the order they were added.
// So a type given a low value (an input reader, an "early" controller) runs
// before every behaviour of a higher one, whichever object either sits on.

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
    friend class NetworkObject;
    // Every tick this peer simulates (see NetworkRunner.h for which peers).
    virtual void FixedUpdateNetwork() {}
    // Once per rendered frame, after the frame's ticks.
    virtual void Render() {}

    NetworkRunner* runner_ = nullptr;
};

}  // namespace loom::net
