// Remote calls: routing, relaying and running them.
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

// ---------------------------------------------------------------------------
// Remote calls

uint8_t NetworkRunner::RolesOf(PlayerRef player, bool serverPeer, const NetworkObject* obj) const {
    // An object whose stateAuthority_ is None falls to the server peer, so serverPeer decides;
    // otherwise the named player alone holds the state role. Static calls pass no object and
    // follow serverPeer too.
    bool state =
        obj ? (obj->stateAuthority_.IsNone() ? serverPeer : player == obj->stateAuthority_) : serverPeer;
    // Without the IsRealPlayer test, a None player would match an object whose inputAuthority_ is
    // None.
    bool input = obj && player.IsRealPlayer() && player == obj->inputAuthority_;
    uint8_t roles = static_cast<uint8_t>((state ? kRoleState : 0) | (input ? kRoleInput : 0));
    // A peer can hold the state and input roles together; proxy is returned when it has neither.
    return roles ? roles : kRoleProxy;
}

uint8_t NetworkRunner::LocalRoles(const NetworkObject* obj) const {
    return RolesOf(localPlayer_, hub_, obj);
}

void NetworkRunner::WriteRpc(WireWriter& w, const RpcBase& rpc, PlayerRef source, PlayerRef target,
                             const std::vector<uint8_t>& args) const {
    protocol::WriteHeader(w, Kind::Rpc);
    // HandleRpc reads these fields in the same order. A zero object id marks a static call, whose
    // 32-bit key takes the place of the two 16-bit indices.
    if (rpc.owner()) {
        w.U32(rpc.owner()->object()->id_);
        w.U16(static_cast<uint16_t>(rpc.owner()->index_));
        w.U16(static_cast<uint16_t>(rpc.index()));
    } else {
        w.U32(0);
        w.U32(rpc.staticKey());
    }
    w.I32(source.raw);
    w.I32(target.raw);
    w.Blob(args);
}

// Applies the checks, runs the call here through runLocal if this peer is a target, then sends it.
// The hub picks the receiving peers itself; a client sends one packet to the server, where
// HandleRpc relays it.
void NetworkRunner::RouteRpc(RpcBase& rpc, std::vector<uint8_t> args, PlayerRef targetPlayer,
                             const std::function<void(const RpcInfo&)>& runLocal) {
    std::string label = (rpc.owner() ? rpc.owner()->ClassName() + "." : std::string()) + rpc.name();
    if (state_ != State::Running || lobbyOnly_) {
        Log::Warning("RPC " + label + " dropped: the runner is not running a session");
        return;
    }
    // A resimulated tick repeats code that already ran in its forward tick, so the call is left
    // out silently instead of going out twice.
    if (resimulating_) return;
    NetworkObject* obj = rpc.owner() ? rpc.owner()->object() : nullptr;
    uint8_t mine = LocalRoles(obj);
    auto sources = static_cast<uint8_t>(rpc.sources());
    auto targets = static_cast<uint8_t>(rpc.targets());
    // Tested before the local run, so an oversized call runs on no peer. HandleRpc reads the
    // arguments under the same limit.
    if (args.size() > protocol::kMaxRpcArgBytes) {
        Log::Error("RPC " + label + " not sent: its arguments take " + std::to_string(args.size()) +
                   " bytes, more than a remote call carries");
        return;
    }
    if (!(mine & sources)) {
        ++stats_.rpcsRefused;
        Log::Warning("RPC " + label + " refused: this peer is not an allowed caller");
        return;
    }
    bool targeted = targetPlayer.IsRealPlayer();
    // A real targetPlayer replaces the role mask: targets is then not consulted at all.
    bool localTarget = targeted ? targetPlayer == localPlayer_ : (mine & targets) != 0;
    if (localTarget && rpc.invokeLocal()) {
        RpcInfo info{localPlayer_, tick_, true};
        Guarded(label.c_str(), [&] { runLocal(info); });
    }
    // The local run may have stopped the session, so the state is tested a second time before
    // sending.
    if (!transport_ || state_ != State::Running) return;
    WireWriter w;
    WriteRpc(w, rpc, localPlayer_, targetPlayer, args);
    if (hub_) {
        for (auto& p : peers_) {
            if (!p.accepted) continue;
            // Passing false for serverPeer is right for the hub's remote peers: on an object with
            // no state authority they can be input or proxy, but not state.
            bool isTarget =
                targeted ? p.player == targetPlayer : (RolesOf(p.player, false, obj) & targets) != 0;
            if (isTarget) SendTo(p.connection, w, Delivery::Reliable);
        }
        return;
    }
    // A client sends through the server, unless no other peer can be a target.
    bool onlyMine =
        targeted ? targetPlayer == localPlayer_ : ((targets & ~kRoleInput) == 0 && (mine & kRoleInput) != 0);
    // With targets of input alone and this client holding input, the call ends here. Add proxy to
    // the mask and it must go out, because other peers may then qualify.
    if (!onlyMine) SendTo(server_, w, Delivery::Reliable);
}

// Runs a received call. The false in RpcInfo tells it from a local run, where RouteRpc passes
// true; Dispatch reports undecodable arguments by returning false.
void NetworkRunner::RunRpc(RpcBase& rpc, PlayerRef source, std::span<const uint8_t> args) {
    WireReader r(args);
    RpcInfo info{source, tick_, false};
    bool ok = true;
    Guarded(rpc.name(), [&] { ok = rpc.Dispatch(*this, info, r); });
    if (!ok) Drop("malformed remote-call arguments");
}

void NetworkRunner::HandleRpc(ConnectionId from, const std::vector<uint8_t>& packet, WireReader& r) {
    NetworkId id = r.U32();
    uint16_t behaviourIndex = 0, rpcIndex = 0;
    uint32_t key = 0;
    if (id) {
        behaviourIndex = r.U16();
        rpcIndex = r.U16();
    } else {
        key = r.U32();
    }
    int32_t source = r.I32();
    int32_t target = r.I32();
    std::vector<uint8_t> args = r.Blob(protocol::kMaxRpcArgBytes);
    // The whole packet is read before anything is looked up, so a malformed one is dropped without
    // having had any effect.
    if (!r.AtEnd()) return Drop("malformed remote call");

    RpcBase* rpc = nullptr;
    NetworkObject* obj = nullptr;
    if (id == 0) {
        rpc = RpcBase::FindStatic(key);
        if (!rpc) return Drop("unknown static remote call");
    } else {
        obj = FindObject(id);
        if (!obj) {
            if (hub_) return;  // gone on the authority: nothing to deliver to
            // On a client a call can arrive ahead of its object. The whole packet is kept, up to
            // kMaxPendingRpcs of them, until FlushPendingRpcs replays it or a despawn discards it.
            if (pendingRpcs_.size() >= kMaxPendingRpcs)
                return Drop("too many remote calls for missing objects");
            pendingRpcs_.push_back({id, packet, from});
            return;
        }
        NetworkBehaviour* b = obj->behaviour(behaviourIndex);
        // Both indices come from the packet, so the behaviour must exist and rpcIndex must be in
        // range before rpcs_ is indexed.
        if (!b || rpcIndex >= b->rpcs_.size()) return Drop("remote call that this build does not declare");
        rpc = b->rpcs_[rpcIndex];
    }
    PlayerRef targetPlayer = target >= 0 ? PlayerRef::FromIndex(target) : PlayerRef::None();
    auto targets = static_cast<uint8_t>(rpc->targets());
    if (hub_) {
        // The hub knows who sent it; whatever the packet claims is ignored.
        PlayerRef sender = FindPeer(from)->player;
        // RouteRpc made the same test, but on the sender's machine; this one uses the hub's own
        // record of who holds which role.
        if (!(RolesOf(sender, false, obj) & static_cast<uint8_t>(rpc->sources()))) {
            ++stats_.rpcsRefused;
            ++stats_.packetsDropped;
            Log::Warning(std::string("RPC ") + rpc->name() + " refused: " + sender.ToString() +
                         " is not an allowed caller");
            return;
        }
        WireWriter w;
        // The call is written afresh instead of forwarded, so the receivers get the sender the hub
        // determined.
        WriteRpc(w, *rpc, sender, targetPlayer, args);
        for (auto& p : peers_) {
            // The sender is skipped because RouteRpc already dealt with its own local run.
            if (!p.accepted || p.connection == from) continue;
            bool isTarget = targetPlayer.IsRealPlayer() ? p.player == targetPlayer
                                                        : (RolesOf(p.player, false, obj) & targets) != 0;
            if (isTarget) SendTo(p.connection, w, Delivery::Reliable);
        }
        bool here =
            targetPlayer.IsRealPlayer() ? targetPlayer == localPlayer_ : (LocalRoles(obj) & targets) != 0;
        // Runs after the relay loop, since the call may despawn the object whose roles that loop
        // reads.
        if (here) RunRpc(*rpc, sender, args);
        return;
    }
    bool here = targetPlayer.IsRealPlayer() ? targetPlayer == localPlayer_ : (LocalRoles(obj) & targets) != 0;
    // A client takes the source from the packet, where the hub has put it; a negative number means
    // no player.
    if (here) RunRpc(*rpc, source >= 0 ? PlayerRef::FromIndex(source) : PlayerRef::None(), args);
}

void NetworkRunner::FlushPendingRpcs(NetworkId id) {
    // Matching calls are moved out first, in order of arrival, because HandleRpc may add to
    // pendingRpcs_ while they run.
    std::vector<PendingRpc> ready;
    for (auto it = pendingRpcs_.begin(); it != pendingRpcs_.end();) {
        if (it->object == id) {
            ready.push_back(std::move(*it));
            it = pendingRpcs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : ready) {
        if (state_ != State::Running) return;
        WireReader r(p.packet);
        // The stored packet still has its header, while HandleRpc expects a reader placed just
        // after it.
        protocol::ReadHeader(r);
        HandleRpc(p.from, p.packet, r);
    }
}

}  // namespace loom::net
