// The runner's frame hooks: the tick clock, simulation in execution order, prediction and rollback, the
// render pass.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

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
// Frame hooks

void NetworkRunner::Receive() {
    double now = Now();
    // The runner's own event, whose packet buffer goes back to the transport
    // at the next Poll, so a steady stream of packets takes no new buffers;
    // a Receive inside a Receive takes one of its own.
    TransportEvent nested;
    TransportEvent& ev = inReceive_ ? nested : received_;
    inReceive_ = true;
    while (transport_ && state_ != State::Stopped && !dropTransport_ && transport_->Poll(ev)) {
        switch (ev.kind) {
            case TransportEvent::Kind::Connected:
                if (hub_) {
                    Peer p;
                    p.connection = ev.connection;
                    p.opened = p.lastHeard = now;
                    peers_.push_back(std::move(p));
                } else if (ev.connection == server_) {
                    connectSent_ = now;
                    WireWriter w;
                    protocol::WriteHeader(w, Kind::Connect);
                    w.Text(session_.name);
                    w.U32(provideInput_ ? 1u : 0u);
                    w.Text(credentials_);
                    // Sent once: the runner holds them no longer than that.
                    credentials_.clear();
                    SendTo(server_, w, Delivery::Reliable);
                }
                break;
            case TransportEvent::Kind::ConnectFailed:
                if (!hub_ && ev.connection == server_ && state_ == State::Starting) {
                    Raise([&](RunnerCallbacks& t) {
                        t.OnConnectFailed(*this, "", ShutdownReason::ConnectionRefused);
                    });
                    FailStart(ShutdownReason::ConnectionRefused,
                              "NetworkRunner.StartGame: the server cannot be reached");
                }
                break;
            case TransportEvent::Kind::Disconnected:
                if (hub_) {
                    OnPeerGone(ev.connection, ShutdownReason::Ok);
                } else if (ev.connection == server_) {
                    server_ = 0;
                    if (state_ == State::Starting) {
                        FailStart(ShutdownReason::ConnectionRefused,
                                  "NetworkRunner.StartGame: the server closed the connection");
                    } else {
                        auto reason = ShutdownReason::DisconnectedByServerLogic;
                        Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
                        StopNow(reason, false);
                    }
                }
                break;
            case TransportEvent::Kind::Received:
                ++stats_.packetsReceived;
                HandlePacket(ev.connection, ev.packet);
                break;
        }
    }
    if (state_ == State::Running && !lobbyLists_.empty()) {
        auto lists = std::move(lobbyLists_);
        lobbyLists_.clear();
        for (auto& list : lists) Raise([&](RunnerCallbacks& t) { t.OnSessionListUpdated(*this, list); });
    }
    if (state_ != State::Stopped && transport_) {
        CheckTimeouts(now);
        if (state_ != State::Stopped) SendPings(now);
    }
    inReceive_ = false;
    if (dropTransport_) {
        transport_.reset();
        dropTransport_ = false;
    }
}

double NetworkRunner::ServerTickNow(double now) const {
    return serverTickEstimate_ + (now - serverTickTime_) * tickRate_;
}

double NetworkRunner::TargetLead() const {
    // Inputs go every few ticks, each packet with the ticks of the one
    // before again: the lead lets the copy of a lost packet still arrive in
    // time.
    const bool sendsInput = provideInput_ && localPlayer_.IsRealPlayer();
    return serverRtt_ * 0.5 * tickRate_ + (sendsInput ? 2.0 * inputInterval_ + 1.0 : 2.0);
}

void NetworkRunner::AdvanceTicks() {
    if (state_ != State::Running || paused_ || lobbyOnly_) return;
    const double dt = 1.0 / tickRate_;
    double frame = Engine::Current().time().unscaledDeltaTime;
    if (!hub_) {
        // Run slightly faster or slower until this peer's clock leads the
        // server's by its lead; never skip or repeat a tick.
        double error = ServerTickNow(Now()) + TargetLead() - (tick_ + accumulator_ / dt);
        timeScale_ = error < -tickRate_ ? 0.0 : 1.0 + std::clamp(error * 0.1, -0.5, 1.0);
    }
    if (!hub_) {
        DropUnmatchedPredictions();
        if (rollbackPending_) Reconcile();
        if (state_ != State::Running) return;
    }
    accumulator_ += frame * timeScale_;
    int n = 0;
    auto started = std::chrono::steady_clock::now();
    while (accumulator_ + 1e-9 >= dt && n < kMaxTicksPerFrame && state_ == State::Running) {
        accumulator_ -= dt;
        ++tick_;
        SimulateTick();
        ++n;
    }
    stats_.lastTicks = n;
    stats_.lastTicksSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // After a stall the backlog of time is given up rather than ticks skipped.
    if (n == kMaxTicksPerFrame) accumulator_ = std::min(accumulator_, dt);
}

bool NetworkRunner::ResimulatesAt(const NetworkObject& obj) const {
    // A resimulated tick runs only what was rolled back, and only once it
    // existed.
    return !resimulating_ || (PredictsHere(obj) && obj.spawnTick_ < tick_);
}

void NetworkRunner::SimulateTick() {
    if (resimulating_) {
        auto it = localInputs_.find(tick_);
        if (it != localInputs_.end()) localCurrent_ = it->second;
    } else {
        CollectInputs();
    }
    // Straight over the objects (no list of them made each tick).
    if (!resimulating_) {
        for (auto& [id, h] : objects_)
            if (h && h->spawned_) h->previous_ = h->state_;
    }
    // One order for the whole tick, so BeforeTick, FixedUpdateNetwork and
    // AfterTick all run in the same execution order.
    const OrderedList order = OrderedBehaviours();
    // Which behaviours a pass runs: BeforeTick reaches every spawned object
    // (proxies too) except, in a resimulation, objects that did not exist
    // yet or are not rolled back; the other passes only what this peer
    // simulates and, in a resimulation, rolled back.
    enum class Pass { Before, Simulate, After };
    auto runPass = [&](Pass pass, const char* what, auto&& f) {
        for (const Ordered& e : *order) {
            // The cheap tests first: the hierarchy walk of isActiveAndEnabled
            // last, for behaviours every other test lets through.
            SimulationBehaviour* b = e.behaviour.Get();
            // Despawned or destroyed earlier in this tick: no longer this runner's.
            if (!b || b->runner_ != this) continue;
            NetworkObject* obj = e.object.Get();
            // BeforeTick and AfterTick move an object's words: networked
            // behaviours of objects only.
            NetworkBehaviour* nb = e.networked;
            if (pass != Pass::Simulate && (!nb || !obj)) continue;
            if (e.onObject && (!obj || !obj->spawned_ || obj->runner_ != this)) continue;
            if (!b->isActiveAndEnabled()) continue;
            if (obj) {
                if (pass == Pass::Before) {
                    if (obj->spawnTick_ >= tick_ && !ResimulatesAt(*obj)) continue;
                } else if (!ResimulatesAt(*obj) || !Simulates(*obj, *b)) {
                    continue;
                }
            }
            Guarded(what, [&] { f(*b, nb); });
            if (state_ != State::Running) return;
        }
    };
    runPass(Pass::Before, "BeforeTick", [](SimulationBehaviour&, NetworkBehaviour* nb) { nb->BeforeTick(); });
    if (state_ != State::Running) return;
    inSimulation_ = true;
    runPass(Pass::Simulate, "FixedUpdateNetwork",
            [](SimulationBehaviour& b, NetworkBehaviour*) { b.FixedUpdateNetwork(); });
    if (state_ == State::Running && physics_) physics_->Step(deltaTime());
    if (state_ == State::Running)
        runPass(Pass::After, "AfterTick",
                [](SimulationBehaviour&, NetworkBehaviour* nb) { nb->AfterTick(); });
    inSimulation_ = false;
    if (state_ != State::Running) return;
    if (!hub_) {
        // What this client predicts, as it stood after the tick, for later
        // rollbacks of objects the next confirmed state does not cover.
        for (NetworkObject* obj : objects()) {
            if (!PredictsHere(*obj)) continue;
            obj->tickStates_[tick_] = obj->state_;
            while (obj->tickStates_.size() > kPredictionHistory)
                obj->tickStates_.erase(obj->tickStates_.begin());
        }
    }
    if (resimulating_) return;
    lagCompensation_->Record(tick_);
    DetectChanges();
    if (!hub_) SendInputs();
    // The server's snapshots to its clients, a shared client's to the master.
    if (hub_ || sharedSession_) SendSnapshots();
}

void NetworkRunner::RenderFrame() {
    if (state_ != State::Running) return;
    const OrderedList order = OrderedBehaviours();
    for (const Ordered& e : *order) {
        SimulationBehaviour* b = e.behaviour.Get();
        if (!b || b->runner_ != this || !b->isActiveAndEnabled()) continue;
        if (e.onObject && (!e.object || !e.object->spawned_)) continue;
        Guarded("Render", [&] { b->Render(); });
        if (state_ != State::Running) break;
    }
}

bool NetworkRunner::Simulates(const NetworkObject& object, const SimulationBehaviour& behaviour) const {
    return object.HasStateAuthority() || object.HasInputAuthority() || object.predicted() ||
           object.predictedSpawn_ || behaviour.SimulateOnProxies();
}

bool NetworkRunner::PredictsHere(const NetworkObject& object) const {
    return !hub_ && !object.HasStateAuthority() &&
           (object.HasInputAuthority() || object.predicted_ || object.predictedSpawn_);
}

void NetworkRunner::Reconcile() {
    rollbackPending_ = false;
    int32_t confirmed = lastSnapshotTick_;
    bool any = false;
    for (NetworkObject* obj : objects()) {
        if (!PredictsHere(*obj)) continue;
        if (obj->hasConfirmed_) {
            obj->state_ = obj->confirmed_;
            obj->hasConfirmed_ = false;
        } else if (obj->spawnTick_ >= confirmed) {
            // Made after the confirmed tick: back to how it was made.
            auto it = obj->tickStates_.find(obj->spawnTick_);
            if (it != obj->tickStates_.end()) obj->state_ = it->second;
        } else {
            auto it = obj->tickStates_.find(confirmed);
            if (it != obj->tickStates_.end()) obj->state_ = it->second;
        }
        std::erase_if(obj->tickStates_,
                      [&](const auto& e) { return e.first < confirmed && e.first != obj->spawnTick_; });
        any = true;
    }
    if (!any) return;
    ++stats_.rollbacks;
    // Kept: what the next input packets carry again, and the record the
    // server holds that they are coded against.
    int32_t keep = confirmed - kRedundantInputs;
    if (inputAcked_ > 0) keep = std::min(keep, inputAcked_ - 1);
    if (inputLastFirst_ > 0) keep = std::min(keep, inputLastFirst_ - 1);
    std::erase_if(localInputs_, [&](const auto& e) { return e.first <= keep; });
    std::erase_if(localViews_, [&](const auto& e) { return e.first <= keep; });
    int32_t now = tick_;
    NetworkInput current = localCurrent_;
    resimulating_ = true;
    auto started = std::chrono::steady_clock::now();
    stats_.lastResimulatedTicks = 0;
    for (int32_t t = std::max(confirmed, 0) + 1; t <= now && state_ == State::Running; ++t) {
        tick_ = t;
        SimulateTick();
        ++stats_.resimulatedTicks;
        ++stats_.lastResimulatedTicks;
    }
    stats_.lastResimulationSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    resimulating_ = false;
    tick_ = now;
    localCurrent_ = current;
}

void NetworkRunner::DropUnmatchedPredictions() {
    // The authority has simulated the spawn's tick and more without making
    // the same object: the prediction was wrong.
    int32_t grace = std::max(2, tickRate_ / 4);
    for (auto it = predictedSpawns_.begin(); it != predictedSpawns_.end();) {
        NetworkObject* obj = it->second.Get();
        if (!obj || !obj->spawned_ || obj->runner_ != this) {
            it = predictedSpawns_.erase(it);
            continue;
        }
        if (!obj->predictedSpawn_) {
            // Matched; kept while a resimulation may still ask for it.
            if (obj->spawnTick_ + static_cast<int32_t>(kPredictionHistory) < tick_)
                it = predictedSpawns_.erase(it);
            else
                ++it;
            continue;
        }
        if (lastSnapshotTick_ > obj->spawnTick_ + grace) {
            it = predictedSpawns_.erase(it);
            ++stats_.predictedSpawnsDropped;
            DespawnLocal(*obj, true);
            if (state_ != State::Running) return;
            continue;
        }
        ++it;
    }
}

InterpolationView NetworkRunner::proxyView() const {
    if (hub_ || snapshotTicks_.empty()) return {tick_, tick_, 0.0f};
    // Snapshots come every few ticks: proxies are drawn as far behind again
    // as the closest two lately were apart, so the next one is usually there.
    int32_t spacing = 1;
    if (snapshotTicks_.size() >= 2) {
        spacing = std::numeric_limits<int32_t>::max();
        size_t first = snapshotTicks_.size() > 8 ? snapshotTicks_.size() - 8 : 0;
        for (size_t i = first + 1; i < snapshotTicks_.size(); ++i)
            spacing = std::min(spacing, snapshotTicks_[i] - snapshotTicks_[i - 1]);
    }
    // And further back by four times how unevenly snapshots arrive, so that one
    // the network holds up a little still arrives before it is drawn.
    double at = ServerTickNow(Now()) - serverRtt_ * 0.5 * tickRate_ - kInterpolationDelayTicks -
                (spacing - 1) - 2.0 * snapshotJitter_;
    int32_t from = snapshotTicks_.front(), to = snapshotTicks_.back();
    if (at <= from) return {from, from, 0.0f};
    if (at >= to) return {to, to, 0.0f};
    for (size_t i = 1; i < snapshotTicks_.size(); ++i) {
        if (snapshotTicks_[i] > at) {
            from = snapshotTicks_[i - 1];
            to = snapshotTicks_[i];
            break;
        }
    }
    float alpha = to == from ? 0.0f : static_cast<float>((at - from) / (to - from));
    return {from, to, std::clamp(alpha, 0.0f, 1.0f)};
}

float NetworkRunner::stateAlpha() const {
    return static_cast<float>(std::clamp(accumulator_ * tickRate_, 0.0, 1.0));
}

double NetworkRunner::GetFloatTick(const NetworkObject& object) const {
    bool simulated = object.HasStateAuthority() || object.HasInputAuthority() || object.predicted_ ||
                     object.predictedSpawn_;
    if (simulated) return tick_ + stateAlpha();
    InterpolationView v = proxyView();
    return v.fromTick + (v.toTick - v.fromTick) * static_cast<double>(v.alpha);
}

physics::PhysicsWorld* NetworkRunner::GetPhysicsScene2D() const {
    if (physics_ && physics_->world()) return physics_->world();
    return physics::PhysicsWorld::ForScene(scene_);
}

InterpolationView NetworkRunner::ViewOf(PlayerRef player) const {
    if (player == localPlayer_) return hub_ ? InterpolationView{tick_, tick_, 0.0f} : proxyView();
    if (!hub_) return {tick_, tick_, 0.0f};
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.currentView;
    }
    return {tick_, tick_, 0.0f};
}

NetworkRunner::OrderedList NetworkRunner::OrderedBehaviours() const {
    if (orderValid_ && order_) return order_;
    // Each spawn and despawn builds the list again: when no pass holds the
    // last one any more, it is refilled in its own room.
    std::shared_ptr<std::vector<Ordered>> list;
    if (order_ && order_.use_count() == 1) {
        list = std::const_pointer_cast<std::vector<Ordered>>(std::move(order_));
        list->clear();
    } else {
        list = std::make_shared<std::vector<Ordered>>();
    }
    std::vector<Ordered>& out = *list;
    // Objects by id, their behaviours in component order, then the runner's
    // own behaviours as added: the order equal values keep on every peer.
    for (auto& [id, handle] : objects_) {
        NetworkObject* obj = handle.Get();
        if (!obj || !obj->spawned_) continue;
        for (SimulationBehaviour* b : obj->ticked_)
            out.push_back({Handle<SimulationBehaviour>(b), dynamic_cast<NetworkBehaviour*>(b), handle, true});
    }
    for (auto& h : simulationBehaviours_) {
        if (h) out.push_back({h, dynamic_cast<NetworkBehaviour*>(h.Get()), {}, false});
    }
    // Stable by execution order. Behaviours take a handful of orders, so
    // each order's behaviours are gathered in one walk, in list order: the
    // stable sort's result without its buffer from the heap each time.
    thread_local std::vector<int> orders, distinct;
    thread_local std::vector<Ordered> sorted;
    orders.clear();
    for (const Ordered& e : out) orders.push_back(e.behaviour->ExecutionOrder());
    distinct.assign(orders.begin(), orders.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() > 16) {
        std::stable_sort(out.begin(), out.end(), [](const Ordered& a, const Ordered& b) {
            return a.behaviour->ExecutionOrder() < b.behaviour->ExecutionOrder();
        });
    } else if (distinct.size() > 1) {
        sorted.clear();
        sorted.reserve(out.size());
        for (int order : distinct)
            for (size_t i = 0; i < out.size(); ++i)
                if (orders[i] == order) sorted.push_back(std::move(out[i]));
        out.swap(sorted);
        sorted.clear();
    }
    order_ = std::move(list);
    orderValid_ = true;
    return order_;
}

void NetworkRunner::AddSimulationBehaviour(SimulationBehaviour* behaviour) {
    if (!behaviour) return;
    if (behaviour->gameObject()->GetComponentInParent<NetworkObject>(true)) {
        // Ticked with its object already; a second entry would tick it twice.
        Log::Warning("NetworkRunner.AddSimulationBehaviour: '" + behaviour->gameObject()->name() +
                     "' sits on a networked object, which ticks it");
        return;
    }
    behaviour->runner_ = this;
    simulationBehaviours_.emplace_back(behaviour);
    orderValid_ = false;
}

void NetworkRunner::RemoveSimulationBehaviour(SimulationBehaviour* behaviour) {
    std::erase_if(simulationBehaviours_,
                  [&](const Handle<SimulationBehaviour>& h) { return !h || h.Get() == behaviour; });
    orderValid_ = false;
}

}  // namespace loom::net
