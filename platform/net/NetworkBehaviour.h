#pragma once
// A component of a networked object with networked state (Networked.h) and
// remote calls (Rpc.h). Its properties and calls register themselves in
// declaration order when the component is constructed; the object lays the
// behaviours' words out one after the other in component order.

#include <string>
#include <vector>

#include "platform/net/PlayerRef.h"
#include "platform/net/SimulationBehaviour.h"
#include "platform/net/Types.h"

namespace loom::net {

class NetworkObject;
class PropertyBase;
class RpcBase;

class NetworkBehaviour : public SimulationBehaviour {
public:
    const char* TypeName() const override { return "NetworkBehaviour"; }

    NetworkObject* object() const { return object_; }
    bool IsSpawned() const;
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    bool IsProxy() const;
    PlayerRef inputAuthority() const;
    // The reference other state stores to point at this behaviour.
    NetworkBehaviourId id() const;
    int wordCount() const { return wordCount_; }
    const std::vector<PropertyBase*>& properties() const { return properties_; }
    const std::vector<RpcBase*>& rpcs() const { return rpcs_; }
    // The class name used in error texts: the registered component name when
    // the class declares one, else the C++ class name.
    std::string ClassName() const;

    // Render interpolation: this behaviour's words to draw between and the
    // fraction from `from` to `to` (see NetworkRunner::proxyView). False
    // before the object has words to draw.
    bool TryGetInterpolationWords(const uint32_t*& from, const uint32_t*& to, float& alpha) const;

protected:
    friend class NetworkRunner;
    friend class NetworkObject;
    // After the object is spawned on this peer (state readable).
    virtual void Spawned() {}
    // Before the object goes; `hasState` tells whether its state can still be
    // read.
    virtual void Despawned(NetworkRunner& runner, bool hasState) {
        (void)runner;
        (void)hasState;
    }
    // On the spawning peer, when the block is fresh and before the
    // before-spawn callback: copy engine state (a transform, a body) in.
    virtual void InitializeState() {}
    // Before every tick, forward or resimulated, on every spawned object
    // (proxies too): push networked state out to engine objects, so the
    // tick starts from exactly the words every peer holds.
    virtual void BeforeTick() {}
    // After the tick's physics step, on the behaviours this peer simulates:
    // pull engine state back into the words.
    virtual void AfterTick() {}

private:
    friend class PropertyBase;
    friend class RpcBase;
    int RegisterProperty(PropertyBase* property, int words);
    int RegisterRpc(RpcBase* rpc);
    // Null while the object has no block of state.
    uint32_t* StateWords() const;

    std::vector<PropertyBase*> properties_;
    std::vector<RpcBase*> rpcs_;
    int wordCount_ = 0;
    int wordOffset_ = 0;
    int index_ = -1;
    NetworkObject* object_ = nullptr;
};

// Resolves a behaviour reference through a runner; null when the object is
// gone or the behaviour is of another type.
template <class T>
struct NetworkBehaviourRef {
    NetworkBehaviourId id;
    NetworkBehaviourRef() = default;
    NetworkBehaviourRef(const T* behaviour) {
        if (behaviour) id = behaviour->id();
    }
    bool IsValid() const { return id.IsValid(); }
    bool operator==(const NetworkBehaviourRef&) const = default;
};

}  // namespace loom::net
