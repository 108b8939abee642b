/*
 * Answers authority and validity questions for one networked object tree and lays out its state, a
 * single block of 32-bit words that the tree's behaviours share. Layout collects the behaviours
 * and gives each its slice of the block; until it has run, behaviour() returns null for every
 * index. The authority queries compare against the runner's local player and give false without a
 * runner.
 */
#include "platform/net/NetworkObject.h"

#include "platform/engine/GameObject.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"

namespace loom::net {

bool NetworkObject::IsValid() const {
    return spawned_ && runner_ && runner_->IsRunning() && !IsDestroying();
}

bool NetworkObject::HasStateAuthority() const {
    if (!runner_) return false;
    // With no player named, authority falls to isServer(), which is false for every Shared runner,
    // even the hub.
    if (stateAuthority_.IsNone()) return runner_->isServer();
    return runner_->localPlayer() == stateAuthority_;
}

bool NetworkObject::HasInputAuthority() const {
    return runner_ && inputAuthority_.IsRealPlayer() && runner_->localPlayer() == inputAuthority_;
}

NetworkBehaviour* NetworkObject::behaviour(int index) const {
    if (index < 0 || index >= static_cast<int>(behaviours_.size())) return nullptr;
    return behaviours_[index];
}

void NetworkObject::Layout() {
    behaviours_ = gameObject()->GetComponentsInChildren<NetworkBehaviour>(true);
    ticked_ = gameObject()->GetComponentsInChildren<SimulationBehaviour>(true);
    for (SimulationBehaviour* b : ticked_) b->runner_ = runner_;
    int offset = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        NetworkBehaviour* b = behaviours_[i];
        b->object_ = this;
        b->index_ = static_cast<int>(i);
        // Offsets are a running sum: behaviours of 3, 0 and 2 words start at 0, 3 and 3, and the
        // block holds 5.
        b->wordOffset_ = offset;
        offset += b->wordCount_;
    }
    state_.assign(static_cast<size_t>(offset), 0u);
    for (NetworkBehaviour* b : behaviours_) {
        for (PropertyBase* p : b->properties_)
            p->WriteStartingValue(state_.data() + b->wordOffset_ + p->offset());
    }
    presented_ = state_;
    previous_ = state_;
    confirmed_.clear();
    hasConfirmed_ = false;
    predictedSpawn_ = false;
    physicsSync_ = false;
    predictionKey_.reset();
    tickStates_.clear();
    history_.clear();
}

void NetworkObject::OnDestroy() {
    if (runner_ && spawned_) runner_->ForgetObject(this);
}

}  // namespace loom::net
