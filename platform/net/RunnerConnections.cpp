// Connections and packets: pings, time-outs, fragments, dispatch by message kind, joining and leaving.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Handle.h"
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
#include "platform/net/WireCounters.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::net {

using protocol::Kind;
using namespace runner_detail;

// The payload is this runner's own clock. The other side echoes it in a Pong and HandlePacket
// subtracts it from the current time, so the two clocks need not agree.
void NetworkRunner::SendPings(double now) {
    // Quickly at first, so the round trip the clock follows is soon known;
    // then a client that sends input learns its round trip from what its
    // snapshots echo, and pings seldom.
    const bool echoed = !hub_ && provideInput_ && localPlayer_.IsRealPlayer();
    // && binds before ||: a client whose snapshots do not echo stays at the early interval for
    // good, while a hub or an echoed client leaves it after kEarlyPingSeconds.
    const double interval =
        now - runningSince_ < kEarlyPingSeconds || (!hub_ && !echoed) ? kEarlyPingInterval : kPingInterval;
    if (now - lastPing_ < interval) return;
    lastPing_ = now;
    WireWriter w;
    protocol::WriteHeader(w, Kind::Ping);
    w.F64(now);
    if (hub_) {
        for (auto& p : peers_) {
            if (p.accepted) SendPacket(p.connection, w.bytes(), Delivery::Unreliable);
        }
    } else if (server_) {
        SendTo(server_, w, Delivery::Unreliable);
        // An acknowledgement of its own may have been lost: a client
        // without input repeats its newest now and then.
        if (!(provideInput_ && localPlayer_.IsRealPlayer()) && baselineAck_) SendAck();
    }
}

// Which deadline applies depends on role and state: a starting client waits for its answer, a
// running hub watches its peers, a running client watches its server.
void NetworkRunner::CheckTimeouts(double now) {
    if (state_ == State::Starting && !hub_) {
        // Measured from the start of the attempt, not from the last packet heard, so a server that
        // only answers pings cannot prolong it.
        if (now - connectStarted_ > connectTimeout_) {
            FailStart(ShutdownReason::ConnectionTimeout,
                      "NetworkRunner.StartGame: no answer from the server in time");
        }
        return;
    }
    if (state_ != State::Running) return;
    if (hub_) {
        // Collected first and closed afterwards, because OnPeerGone erases from peers_ and would
        // break the loop over it.
        std::vector<ConnectionId> gone;
        for (auto& p : peers_) {
            // Silent for too long; or open too long without joining, which
            // no ping extends (a connection that only pings holds a slot).
            // A connection waiting for its verifier goes at the verifier's
            // deadline, refused.
            if (p.verifying) continue;
            if (now - p.lastHeard > connectionTimeout_ || (!p.accepted && now - p.opened > pendingTimeout_))
                gone.push_back(p.connection);
        }
        for (ConnectionId c : gone) {
            // Looked up again by id, since the callbacks raised for an earlier entry may already
            // have removed this peer. OnPeerGone does nothing for an unknown connection.
            if (const Peer* p = FindPeer(c); p && !p->accepted)
                WireCounters::AddRefusal(Refusal::NeverJoined);
            transport_->Disconnect(c);
            OnPeerGone(c, ShutdownReason::ConnectionTimeout);
        }
        // RefuseConnection erases from peers_ too, hence a second list. An answer that comes after
        // this finds no peer with its ticket and is ignored by OnVerified.
        std::vector<ConnectionId> unanswered;
        for (auto& p : peers_) {
            if (p.verifying && now > p.verifyUntil) unanswered.push_back(p.connection);
        }
        for (ConnectionId c : unanswered)
            RefuseConnection(c, ShutdownReason::AuthenticationFailed, "refused by the server");
    } else if (server_ && now - serverLastHeard_ > connectionTimeout_) {
        // Targets hear of the lost server before StopNow ends the run.
        auto reason = ShutdownReason::ConnectionTimeout;
        Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
        StopNow(reason, true);
    }
}

// ---------------------------------------------------------------------------
// Packets

void NetworkRunner::Drop(const char* why) {
    // Counts and logs only; the connection stays open. It returns void so that a handler can leave
    // with `return Drop(...)`.
    ++stats_.packetsDropped;
    Log::Warning(std::string("NetworkRunner: dropped a packet: ") + why);
}

// Does nothing without a transport or with connection 0, which is what server_ becomes once the
// server has left. SendPacket itself uses transport_ unchecked.
void NetworkRunner::SendTo(ConnectionId to, const WireWriter& w, Delivery delivery) {
    if (transport_ && to) SendPacket(to, w.bytes(), delivery);
}

void NetworkRunner::SendPacket(ConnectionId to, const std::vector<uint8_t>& packet, Delivery delivery) {
    // Whatever a server sends a client counts against the client's byte
    // rate, with what the network adds to each datagram.
    Peer* p = hub_ ? FindPeer(to) : (masterLink_ && to == server_ ? &*masterLink_ : nullptr);
    // Charged per datagram: with an overhead of 28, a 1000-byte packet takes 1028 off the
    // allowance. Nothing is held back here, so the allowance can go below zero.
    const double overhead = static_cast<double>(transport_->packetOverheadBytes());
    if (packet.size() <= maxDatagram_) {
        if (p) p->snapshotAllowance -= static_cast<double>(packet.size()) + overhead;
        return transport_->Send(to, packet, delivery);
    }
    // Each destination has its own running number, so the sets sent to one connection are told
    // apart.
    uint32_t& next = nextFragmentSet_[to];
    // The top bit marks a reliable set and the low 31 bits count: set 5 is 0x80000005 when
    // reliable and 5 when not. The mask keeps a counter that has run past 31 bits out of the flag.
    uint32_t id = (next++ & 0x7FFFFFFFu) | (delivery == Delivery::Reliable ? 0x80000000u : 0u);
    // Every piece pays the overhead again, so a split packet costs more than its size.
    for (auto& f : SplitPacket(packet, id, maxDatagram_)) {
        if (p) p->snapshotAllowance -= static_cast<double>(f.size()) + overhead;
        transport_->Send(to, f, delivery);
    }
}

void NetworkRunner::HandleFragment(ConnectionId from, WireReader& r) {
    const Peer* peer = hub_ ? FindPeer(from) : nullptr;
    // How much unfinished data the sender may have held here: one limit for the server, one for a
    // connection still pending, one for a seated client.
    const size_t allowance = !hub_                     ? kFragmentBytesFromServer
                             : peer && !peer->accepted ? kFragmentBytesBeforeAccept
                                                       : kFragmentBytesFromClient;
    // try_emplace keeps an existing assembler with the allowance it was made with. That is why
    // SeatPeer erases the pending one: the next fragment then makes one with the client allowance.
    auto& assembler = assemblers_.try_emplace(from, allowance).first->second;
    // The runner's totals cover all assemblers, so only this one's change is added. If it held
    // 3000 bytes and now holds 4200, the total grows by 1200.
    uint64_t droppedBefore = assembler.setsDropped();
    size_t pendingBefore = assembler.pendingBytes();
    std::vector<uint8_t> whole;
    auto result = assembler.Add(r, whole);
    stats_.fragmentSetsDropped += assembler.setsDropped() - droppedBefore;
    stats_.fragmentBytesPending = stats_.fragmentBytesPending + assembler.pendingBytes() - pendingBefore;
    if (result == FragmentAssembler::Result::Malformed) return Drop("malformed fragment");
    if (result != FragmentAssembler::Result::Complete) return;
    // Byte 3 is the message kind, after the two magic bytes and the version. A joined packet goes
    // back through HandlePacket, which could lead here again; this check limits that to one level.
    if (whole.size() > 3 && whole[3] == static_cast<uint8_t>(Kind::Fragment))
        return Drop("fragment in a fragment");
    // The joined packet passes every check of HandlePacket anew, so sending a message in pieces
    // does not get it past the rules for peers not yet accepted.
    HandlePacket(from, whole);
}

// Pending connections are skipped. SeatPeer passes the joiner as `except`, because its Accept
// already lists the players.
void NetworkRunner::SendToClients(const WireWriter& w, Delivery delivery, ConnectionId except) {
    if (!transport_) return;
    for (auto& p : peers_) {
        if (p.accepted && p.connection != except) SendPacket(p.connection, w.bytes(), delivery);
    }
}

// The pointer leads into peers_ and must not be kept across anything that may erase a peer,
// callbacks included; look it up again instead.
NetworkRunner::Peer* NetworkRunner::FindPeer(ConnectionId connection) {
    for (auto& p : peers_) {
        if (p.connection == connection) return &p;
    }
    return nullptr;
}

// A pending connection holds no player yet, so only accepted peers can match.
NetworkRunner::Peer* NetworkRunner::FindPeer(PlayerRef player) {
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return &p;
    }
    return nullptr;
}

// Decides by role and state whether a message may be handled at all, then hands the reader, now
// past the header, to the handler of its kind. Handlers check their own payload.
void NetworkRunner::HandlePacket(ConnectionId from, const std::vector<uint8_t>& packet) {
    if (packet.size() > protocol::kMaxPacketBytes) return Drop("too large");
    WireReader r(packet);
    auto kind = protocol::ReadHeader(r);
    if (!kind) return Drop("bad header");
    double now = Now();
    if (hub_) {
        // Cases further down look the peer up again and use it without a null check; they rely on
        // this test.
        Peer* p = FindPeer(from);
        if (!p) return Drop("unknown connection");
        // Set before the check on acceptance, so a message dropped there still counts as a sign of
        // life, while one with a bad header does not.
        p->lastHeard = now;
        // Before it is accepted a connection may send only its Connect
        // (which may come in pieces: its credentials may pass a datagram,
        // and what its pieces hold is bounded by a Connect's size), pings
        // and its leaving.
        bool early = *kind == Kind::Connect || *kind == Kind::Ping || *kind == Kind::Pong ||
                     *kind == Kind::Disconnect || (*kind == Kind::Fragment && !p->verifying);
        if (!p->accepted && !early) return Drop("message before the peer was accepted");
    } else {
        if (from != server_) return Drop("not from the server");
        serverLastHeard_ = now;
        // Only the answers to the Connect, pings and the parting message make sense before the
        // session is joined. Fragments pass because an Accept may exceed a datagram; the joined
        // packet is tested here again.
        if (state_ == State::Starting && *kind != Kind::Accept && *kind != Kind::Refuse &&
            *kind != Kind::Ping && *kind != Kind::Pong && *kind != Kind::Disconnect &&
            *kind != Kind::Fragment)
            return Drop("message before the session was joined");
    }
    switch (*kind) {
        case Kind::Connect:
            if (!hub_) return Drop("connect to a client");
            return HandleConnect(from, r);
        case Kind::Accept:
            // An Accept counts only while starting; taken later, it would reset the player, the
            // tick and the player list of a running session.
            if (hub_ || state_ != State::Starting) return Drop("unexpected accept");
            return HandleAccept(r);
        case Kind::Refuse: {
            if (hub_ || state_ != State::Starting) return Drop("unexpected refusal");
            int32_t reason = r.I32();
            std::string message = r.Text(1024);
            // The fields are read first and judged together. ValidReason comes before the cast, so
            // no number outside the enumeration is passed on.
            if (!r.AtEnd() || !ValidReason(reason)) return Drop("malformed refusal");
            auto why = static_cast<ShutdownReason>(reason);
            Raise([&](RunnerCallbacks& t) { t.OnConnectFailed(*this, "", why); });
            return FailStart(why, "NetworkRunner.StartGame: refused by the server: " + message);
        }
        case Kind::Disconnect: {
            int32_t reason = r.I32();
            if (!r.AtEnd() || !ValidReason(reason)) return Drop("malformed disconnect");
            // The hub closes its end and removes the peer, whether it was seated or still pending.
            if (hub_) {
                transport_->Disconnect(from);
                return OnPeerGone(from, static_cast<ShutdownReason>(reason));
            }
            auto why = static_cast<ShutdownReason>(reason);
            // Cleared first, so SendTo has no destination left while the runner stops.
            server_ = 0;
            if (state_ == State::Starting)
                return FailStart(why, "NetworkRunner.StartGame: disconnected by the server");
            Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, why); });
            return StopNow(why, false);
        }
        case Kind::PlayerJoined:
        case Kind::PlayerLeft: {
            if (hub_) return Drop("player list from a client");
            int32_t id = r.I32();
            if (!r.AtEnd() || id < 0) return Drop("malformed player message");
            PlayerRef player = PlayerRef::FromIndex(id);
            // A repeated join or a leave for an unlisted player changes nothing and raises no
            // callback, so targets hear of each change once.
            bool known = std::find(players_.begin(), players_.end(), player) != players_.end();
            if (*kind == Kind::PlayerJoined && !known) {
                players_.push_back(player);
                session_.playerCount = static_cast<int>(players_.size());
                RaisePlayerJoined(player);
            } else if (*kind == Kind::PlayerLeft && known) {
                std::erase(players_, player);
                session_.playerCount = static_cast<int>(players_.size());
                RaisePlayerLeft(player);
            }
            return;
        }
        case Kind::Spawn:
            return HandleSpawn(from, r);
        case Kind::Despawn:
            return HandleDespawn(from, r);
        case Kind::Snapshot:
            return HandleSnapshot(from, r);
        case Kind::SnapshotAck: {
            if (!hub_) return Drop("snapshot acknowledgement to a client");
            int32_t tick = r.I32();
            if (!r.AtEnd()) return Drop("malformed snapshot acknowledgement");
            // acked only rises, since acknowledgements can overtake each other. With acked 120 and
            // the server at tick 130, 125 is taken, while 118 and 140 are ignored.
            Peer* p = FindPeer(from);
            // Only a tick this server sent can be a baseline; anything else is ignored.
            if (tick > p->acked && tick <= tick_) p->acked = tick;
            return;
        }
        case Kind::Fragment:
            return HandleFragment(from, r);
        case Kind::Baseline:
            if (hub_) return Drop("baseline from a client");
            return HandleBaseline(r);
        case Kind::Input:
            if (!hub_) return Drop("input to a client");
            return HandleInput(from, r);
        case Kind::Rpc:
            return HandleRpc(from, packet, r);
        case Kind::SessionUpdate:
            if (hub_) return Drop("session update from a client");
            return HandleSessionUpdate(r);
        case Kind::Scene:
            if (hub_) return Drop("scene change from a client");
            return HandleScene(r);
        case Kind::Ping: {
            // Echoed unchanged and unjudged; the side that sent the ping tests the value when it
            // returns.
            double t = r.F64();
            if (!r.AtEnd()) return Drop("malformed ping");
            WireWriter w;
            protocol::WriteHeader(w, Kind::Pong);
            w.F64(t);
            return SendTo(from, w, Delivery::Unreliable);
        }
        case Kind::Pong: {
            double t = r.F64();
            // NaN must go here: every comparison below is false for it, so it would reach the
            // average and stay there.
            if (!r.AtEnd() || !std::isfinite(t)) return Drop("malformed pong");
            double sample = now - t;
            // A negative trip or one of more than a minute is no usable measurement and is left
            // out without counting as a drop.
            if (sample < 0 || sample > 60) return;
            // A copy of a pong, or one overtaken by a newer, would read as a longer round trip.
            double& newest = hub_ ? FindPeer(from)->lastPong : lastServerPong_;
            if (t <= newest) return;
            newest = t;
            double& rtt = hub_ ? FindPeer(from)->rtt : serverRtt_;
            // Zero means no sample yet, so the first is taken whole. After that each new one
            // weighs a fifth: 0.100 s followed by a sample of 0.200 s gives 0.120 s.
            rtt = rtt == 0 ? sample : rtt * 0.8 + sample * 0.2;
            return;
        }
    }
}

// Sends the reason, closes the link and forgets the peer. No PlayerLeft goes out and no callback
// is raised, as a refused connection never held a player.
void NetworkRunner::RefuseConnection(ConnectionId from, ShutdownReason reason, const std::string& message) {
    WireCounters::AddRefusal(RefusalOf(reason));
    WireWriter w;
    protocol::WriteHeader(w, Kind::Refuse);
    w.I32(static_cast<int32_t>(reason));
    w.Text(message);
    SendTo(from, w, Delivery::Reliable);
    transport_->Disconnect(from);
    std::erase_if(peers_, [&](const Peer& p) { return p.connection == from; });
    if (auto a = assemblers_.find(from); a != assemblers_.end()) {
        // Taken off the total before the assembler goes, or its unfinished bytes would stay
        // counted.
        stats_.fragmentBytesPending -= a->second.pendingBytes();
        assemblers_.erase(a);
    }
}

void NetworkRunner::HandleConnect(ConnectionId from, WireReader& r) {
    std::string name = r.Text(256);
    uint32_t flags = r.U32();
    std::string credentials = r.Text(kMaxCredentialBytes);
    if (!r.AtEnd()) return Drop("malformed connect");
    Peer* peer = FindPeer(from);
    // One Connect per connection: a second could seat the same peer twice or start another check.
    if (peer->accepted || peer->verifying) return Drop("second connect");
    if (name != session_.name) return RefuseConnection(from, ShutdownReason::GameNotFound, "no such session");
    if (!session_.isOpen) return RefuseConnection(from, ShutdownReason::GameClosed, "the session is closed");
    // Connections waiting for the verifier are not in players_, so several can pass this for one
    // free seat; OnVerified tests again.
    if (static_cast<int>(players_.size()) >= session_.maxPlayers)
        return RefuseConnection(from, ShutdownReason::GameIsFull, "the session is full");
    // Targets are asked only once the session itself would take the client. They share one
    // request, so a single Refuse() turns it away.
    ConnectRequest request;
    Raise([&](RunnerCallbacks& t) { t.OnConnectRequest(*this, request); });
    if (request.refused)
        return RefuseConnection(from, ShutdownReason::ConnectionRefused, "refused by the server");
    // Found again because a callback may have changed peers_ or removed this peer.
    peer = FindPeer(from);
    if (!peer) return;
    peer->connectFlags = flags;
    if (!verifier_) return SeatPeer(from);

    // Pending until the verifier answers: it holds no player and is sent
    // nothing of the session; the pending time-out no longer applies, the
    // verifier's deadline does.
    peer->verifying = true;
    // The answer is matched by ticket, not by connection, so it can only reach the attempt it was
    // asked for.
    peer->verifyTicket = nextVerifyTicket_++;
    peer->verifyUntil = Now() + kVerifySeconds;
    const uint64_t ticket = peer->verifyTicket;
    // The local copy keeps the verifier alive through the call even if verifier_ is replaced
    // meanwhile.
    std::shared_ptr<ConnectVerifier> verifier = verifier_;
    // The answer may come when the runner is gone; Get() then yields null and the verdict is
    // ignored. The callback holds no Peer pointer, which might be stale by then.
    Handle<NetworkRunner> self(this);
    verifier->Verify(*this, transport_->peerHost(from), std::move(credentials),
                     [self, ticket](ConnectVerdict verdict) {
                         if (NetworkRunner* runner = self.Get())
                             runner->OnVerified(ticket, std::move(verdict));
                     });
}

void NetworkRunner::OnVerified(uint64_t ticket, ConnectVerdict verdict) {
    // The runner may have stopped between question and answer.
    if (state_ != State::Running || !transport_) return;
    Peer* peer = nullptr;
    // Only a peer still marked as verifying matches. The mark is cleared below, so a second answer
    // to the same ticket does nothing.
    for (auto& p : peers_) {
        if (p.verifying && p.verifyTicket == ticket) peer = &p;
    }
    if (!peer) return;
    const ConnectionId from = peer->connection;
    peer->verifying = false;
    // Only the refusals of a verifier go back as such; anything else it
    // might answer refuses as a failed check.
    if (verdict.reason != ShutdownReason::Ok || verdict.identity.empty()) {
        // An Ok verdict with an empty identity also ends here and goes back as
        // AuthenticationFailed.
        const bool known = verdict.reason == ShutdownReason::InvalidAuthentication ||
                           verdict.reason == ShutdownReason::AuthenticationTicketExpired;
        return RefuseConnection(from, known ? verdict.reason : ShutdownReason::AuthenticationFailed,
                                "refused by the server");
    }
    // Only seated peers are compared. Of two waiting connections with one identity, the first to
    // be answered is seated and the second refused.
    for (const auto& p : peers_) {
        if (p.accepted && p.identity == verdict.identity) {
            // The client hears only that it was refused; the operator sees why.
            loom::Log::Warning("NetworkRunner: refused a second connection of an identity already seated");
            return RefuseConnection(from, ShutdownReason::AuthenticationFailed, "refused by the server");
        }
    }
    // The session may have filled or closed while it waited.
    if (!session_.isOpen) return RefuseConnection(from, ShutdownReason::GameClosed, "the session is closed");
    // With four seats and three taken, two clients may be waiting: the first one answered gets the
    // last seat, the other is refused here.
    if (static_cast<int>(players_.size()) >= session_.maxPlayers)
        return RefuseConnection(from, ShutdownReason::GameIsFull, "the session is full");
    peer->identity = std::move(verdict.identity);
    SeatPeer(from);
}

// Order matters: the Accept goes first, because until it arrives the client drops the scene,
// spawns and baseline. These follow in that order, all reliably.
void NetworkRunner::SeatPeer(ConnectionId from) {
    Peer* peer = FindPeer(from);
    if (!peer) return;
    // Numbers only go up; one freed by a leaving player is not handed out again here.
    PlayerRef player = PlayerRef::FromIndex(nextPlayer_++);
    peer->accepted = true;
    // Bit 0 of the Connect's flags says that the client sends input.
    peer->providesInput = (peer->connectFlags & 1u) != 0;
    peer->player = player;
    players_.push_back(player);
    session_.playerCount = static_cast<int>(players_.size());
    // What a pending connection could send in pieces was held to a Connect's
    // size; an accepted one's pieces get the full allowance.
    if (auto a = assemblers_.find(from); a != assemblers_.end()) {
        stats_.fragmentBytesPending -= a->second.pendingBytes();
        assemblers_.erase(a);
    }

    // HandleAccept reads these fields in exactly this order; a change here needs the same change
    // there.
    WireWriter w;
    protocol::WriteHeader(w, Kind::Accept);
    w.I32(player.raw);
    w.I32(tickRate_);
    w.I32(tick_);
    w.I32(masterPlayer_.raw);
    WriteSession(w, session_);
    auto all = activePlayers();
    w.U32(static_cast<uint32_t>(all.size()));
    for (PlayerRef p : all) w.I32(p.raw);
    SendTo(from, w, Delivery::Reliable);

    WireWriter joined;
    protocol::WriteHeader(joined, Kind::PlayerJoined);
    joined.I32(player.raw);
    SendToClients(joined, Delivery::Reliable, from);

    // The scene first: the joiner starts loading it and keeps what arrives
    // meanwhile for it, where objects that came before its first scene
    // would go with the scene they were put in.
    if (activeScene_.IsValid()) {
        WireWriter sc;
        WriteScene(sc);
        SendTo(from, sc, Delivery::Reliable);
    }
    // What the spawns carry is the joiner's first baseline: recorded here
    // as a record of this tick, named to it once the spawns are out.
    peer = FindPeer(from);
    BaselineRing& ring = peer->sent;
    // Tick 0 stands for no baseline in the message below, so nothing is recorded at tick 0, nor
    // when the ring already holds records.
    const bool recorded = tick_ > 0 && ring.records() == 0;
    if (recorded) ring.Begin(tick_);
    for (NetworkObject* obj : objects()) {
        // Objects of the scene are not sent as spawns and so are not part of the recorded baseline
        // either.
        if (obj->sceneObject_) continue;
        WireWriter s;
        WriteSpawn(s, *obj);
        SendTo(from, s, Delivery::Reliable);
        if (!recorded) continue;
        // The stamp is passed on only if the words it was made from still equal the current state;
        // otherwise 0 says that there is none.
        const bool stamped = obj->contentStamp_ != 0 && obj->stampedWords_ == obj->state_;
        ring.Put(ring.Reserve(obj->id_), obj->state_, stamped ? obj->contentStamp_ : 0);
    }
    peer = FindPeer(from);
    if (recorded && peer) {
        peer->sent.Commit();
        peer->waitFor = tick_;
        peer->waitUntil = Now() + kBaselineWaitSeconds;
    }
    // Sent after the last spawn, since it declares the spawns before it to be the baseline of this
    // tick.
    WireWriter baseline;
    protocol::WriteHeader(baseline, Kind::Baseline);
    baseline.I32(recorded ? tick_ : 0);
    SendTo(from, baseline, Delivery::Reliable);
    // Raised last, so whatever a target sends the new player follows the Accept, the spawns and
    // the baseline.
    RaisePlayerJoined(player);
    PublishListing();
}

// Everything is read into locals and checked before any member changes. A malformed Accept leaves
// the runner starting, until a sound one arrives or CheckTimeouts ends the attempt.
void NetworkRunner::HandleAccept(WireReader& r) {
    int32_t player = r.I32();
    int32_t rate = r.I32();
    int32_t serverTick = r.I32();
    int32_t master = r.I32();
    SessionInfo info;
    bool sessionOk = ReadSession(r, info);
    uint32_t n = r.Count(4, 4096);
    std::vector<PlayerRef> players;
    for (uint32_t i = 0; i < n && r.ok(); ++i) players.push_back(PlayerRef::FromIndex(r.I32()));
    if (!sessionOk || !r.AtEnd() || player < 0 || rate < 1 || rate > 1000 || serverTick < 0)
        return Drop("malformed accept");
    double now = Now();
    localPlayer_ = PlayerRef::FromIndex(player);
    // The master is not range-checked above because a negative number is valid here: it means
    // none.
    masterPlayer_ = PlayerRef{master};
    tickRate_ = rate;
    // The count comes from the list just received, not from the session record.
    info.playerCount = static_cast<int>(players.size());
    session_ = info;
    players_ = players;
    // The first estimate runs from the sending of the Connect, or from the start of the attempt if
    // no sending time is set. Later pongs are averaged into it.
    serverRtt_ = std::max(0.0, now - (connectSent_ > 0 ? connectSent_ : connectStarted_));
    // The Accept is half a round trip old: tick 600 with 0.1 s at 60 ticks per second gives 600 +
    // 0.05 * 60 = 603.
    serverTickEstimate_ = serverTick + serverRtt_ * 0.5 * rate;
    serverTickTime_ = now;
    serverLastHeard_ = now;
    // Until the server names the tick its spawns make a baseline of, what
    // they bring is kept.
    joining_ = true;
    joinWords_.clear();
    if (sharedSession_) {
        // What this client sends the master of its own objects, kept as a
        // server keeps what it sends each client.
        // Made apart and moved in: its baseline ring's explicit constructor
        // keeps some compilers from building one in place.
        Peer link;
        masterLink_.emplace(std::move(link));
        masterLink_->connection = server_;
        masterLink_->player = masterPlayer_;
        masterLink_->accepted = true;
    }
    // Acknowledgement and input counters from an earlier session would mean nothing to this
    // server, so they start at zero.
    baselineAck_ = 0;
    inputSentThrough_ = inputLastFirst_ = inputLatestFirst_ = inputAcked_ = 0;
    // The first tick this peer simulates is the first it has never seen.
    tick_ = static_cast<int32_t>(std::floor(serverTickEstimate_ + TargetLead()));
    BeginRunning();
    Raise([&](RunnerCallbacks& t) { t.OnConnectedToServer(*this); });
    // Targets hear of the connection first, then of each player already there; only after that
    // does the pending start complete.
    for (PlayerRef p : activePlayers()) RaisePlayerJoined(p);
    if (pendingStart_) pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
}

// Shared by time-outs, a peer's own leaving and Disconnect(). It does not close the link, which
// callers do beforehand, and a second call for the same connection finds no peer and returns.
void NetworkRunner::OnPeerGone(ConnectionId connection, ShutdownReason reason) {
    (void)reason;
    Peer* p = FindPeer(connection);
    if (!p) return;
    // Copied now, as the erase below leaves p dangling.
    bool accepted = p->accepted;
    PlayerRef player = p->player;
    std::erase_if(peers_, [&](const Peer& x) { return x.connection == connection; });
    if (auto a = assemblers_.find(connection); a != assemblers_.end()) {
        stats_.fragmentBytesPending -= a->second.pendingBytes();
        assemblers_.erase(a);
    }
    nextFragmentSet_.erase(connection);
    // A pending connection was never announced to anyone, so there is nothing to take back.
    if (!accepted) return;
    // Off both lists before the message and the callback, so targets see the session without the
    // player.
    std::erase(players_, player);
    session_.playerCount = static_cast<int>(players_.size());
    WireWriter w;
    protocol::WriteHeader(w, Kind::PlayerLeft);
    w.I32(player.raw);
    SendToClients(w, Delivery::Reliable);
    RaisePlayerLeft(player);
    PublishListing();
}

void NetworkRunner::Disconnect(PlayerRef player) {
    if (!hub_ || state_ != State::Running) {
        Log::Error("NetworkRunner.Disconnect: only the server can disconnect a player");
        return;
    }
    Peer* p = FindPeer(player);
    if (!p) return;
    // Kept as a value because OnPeerGone erases the peer that p points to.
    ConnectionId c = p->connection;
    WireWriter w;
    protocol::WriteHeader(w, Kind::Disconnect);
    w.I32(static_cast<int32_t>(ShutdownReason::DisconnectedByServerLogic));
    // Sent ahead of the close, so the client can learn the reason and not merely lose the link.
    SendTo(c, w, Delivery::Reliable);
    transport_->Disconnect(c);
    OnPeerGone(c, ShutdownReason::DisconnectedByServerLogic);
}

}  // namespace loom::net
