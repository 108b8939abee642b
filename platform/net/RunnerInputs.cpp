// Inputs: collected each tick, sent with redundancy, taken in by the server.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::net {

using protocol::Kind;
using namespace runner_detail;

void NetworkRunner::CollectInputs() {
    if (provideInput_ && localPlayer_.IsRealPlayer()) {
        NetworkInput in;
        Raise([&](RunnerCallbacks& t) { t.OnInput(*this, in); });
        localCurrent_ = in;
        if (!hub_) {
            localInputs_[tick_] = std::move(in);
            localViews_[tick_] = proxyView();
            while (localInputs_.size() > kPredictionHistory) localInputs_.erase(localInputs_.begin());
            while (localViews_.size() > kPredictionHistory) localViews_.erase(localViews_.begin());
        }
    }
    if (!hub_) return;
    // The players are taken first: a missing-input callback may change the
    // peers. Each is looked for where it stood, then anywhere.
    std::vector<std::pair<PlayerRef, size_t>> players;
    for (size_t i = 0; i < peers_.size(); ++i) {
        if (peers_[i].accepted && peers_[i].providesInput) players.emplace_back(peers_[i].player, i);
    }
    for (const auto& taken : players) {
        // (Named apart: a lambda below captures the player.)
        const PlayerRef player = taken.first;
        const size_t index = taken.second;
        Peer* p = index < peers_.size() && peers_[index].accepted && peers_[index].player == player ? &peers_[index]
                                                                                                 : FindPeer(player);
        if (!p) continue;
        auto it = p->inputs.find(tick_);
        auto view = p->views.find(tick_);
        if (view != p->views.end()) p->currentView = view->second;
        if (it != p->inputs.end()) {
            p->current = it->second;
        } else {
            ++stats_.inputsMissing;
            NetworkInput last = p->current;
            Raise([&](RunnerCallbacks& t) { t.OnInputMissing(*this, player, last); });
            p = FindPeer(player);
            if (!p) continue;
        }
        p->inputs.erase(p->inputs.begin(), p->inputs.upper_bound(tick_));
        p->views.erase(p->views.begin(), p->views.upper_bound(tick_));
    }
}

const NetworkInput* NetworkRunner::GetInput(PlayerRef player) const {
    if (player.IsNone()) return nullptr;
    if (player == localPlayer_) return localCurrent_.IsSet() ? &localCurrent_ : nullptr;
    if (!hub_) return nullptr;
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.current.IsSet() ? &p.current : nullptr;
    }
    return nullptr;
}

void NetworkRunner::SendInputs() {
    if (!transport_ || !server_) return;
    if (provideInput_ && localPlayer_.IsRealPlayer()) {
        WireWriter w;
        protocol::WriteHeader(w, Kind::Input);
        size_t n = std::min(localInputs_.size(), static_cast<size_t>(kRedundantInputs));
        w.U32(static_cast<uint32_t>(n));
        auto first = std::prev(localInputs_.end(), static_cast<std::ptrdiff_t>(n));
        for (auto it = first; it != localInputs_.end(); ++it) {
            InterpolationView v = localViews_[it->first];
            w.I32(it->first);
            w.I32(v.fromTick);
            w.I32(v.toTick);
            w.F32(v.alpha);
            w.Blob(it->second.bytes());
        }
        SendTo(server_, w, Delivery::Unreliable);
    }
    if (sharedSession_) {
        // A shared client sends the state of what it has authority over.
        WireWriter w;
        if (WriteSnapshot(w, [&](const NetworkObject& o) { return o.stateAuthority_ == localPlayer_; }))
            SendTo(server_, w, Delivery::Unreliable);
    }
}

void NetworkRunner::HandleInput(ConnectionId from, WireReader& r) {
    uint32_t n = r.Count(20, 64);
    struct Entry {
        int32_t tick;
        InterpolationView view;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        Entry e;
        e.tick = r.I32();
        e.view.fromTick = r.I32();
        e.view.toTick = r.I32();
        e.view.alpha = r.F32();
        e.bytes = r.Blob(protocol::kMaxInputBytes);
        entries.push_back(std::move(e));
    }
    if (!r.AtEnd()) return Drop("malformed input");
    Peer* p = FindPeer(from);
    if (!p->providesInput) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        int32_t t = entries[i].tick;
        auto& bytes = entries[i].bytes;
        if (t <= tick_) {
            // Older entries are the redundant copies; only a late newest one counts.
            if (i + 1 == entries.size()) ++stats_.inputsLate;
            continue;
        }
        if (t > tick_ + 4 * tickRate_ || p->inputs.size() >= 256) continue;
        if (p->inputs.contains(t)) continue;
        p->inputs[t].SetBytes(std::move(bytes));
        // A view the player cannot have seen (ahead of this tick, behind the
        // kept history, reversed or a broken fraction) means the present.
        InterpolationView v = entries[i].view;
        bool sound = v.fromTick <= v.toTick && v.toTick <= t && v.fromTick > t - 2 * tickRate_ &&
                     std::isfinite(v.alpha) && v.alpha >= 0.0f && v.alpha <= 1.0f;
        p->views[t] = sound ? v : InterpolationView{t - 1, t - 1, 0.0f};
    }
}

}  // namespace loom::net
