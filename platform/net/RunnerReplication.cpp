// Replication: change callbacks, and snapshots encoded against each client's acknowledged baseline.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include "platform/net/DeltaBodies.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/BaselineRing.h"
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

namespace {

// The deltas of one runner's snapshots of one tick, by object: the
// connections that hold the same baseline words of an object get the same
// bytes, coded once. An object's words do not change while its snapshots
// go out, so a delta is known by its baseline words alone.
class DeltaBodies {
public:
    // A new tick of `objects` objects, known by their place in its list.
    void Clear(size_t objects) {
        for (std::vector<Coded>& list : byObject_) {
            for (Coded& c : list)
                if (spare_.size() < kSpare) spare_.push_back(std::move(c));
            list.clear();
        }
        byObject_.resize(objects);
    }
    // The body of the object's delta, or null when there is nothing to send.
    // Baseline words are known by their content stamps where both sides
    // have one (equal stamps, equal words; a miss only codes the same bytes
    // again) and compared only otherwise; the ring's words are read only
    // then, or to code a delta not coded yet.
    const ObjectDeltaBody* Find(size_t object, const BaselineRing& ring, uint32_t baseVersion, uint64_t baseStamp,
                                std::span<const uint32_t> now, uint32_t secondVersion, uint64_t secondStamp,
                                Extrapolation extrapolation) {
        const bool hasBase = baseVersion != BaselineRing::kNoVersion;
        const bool hasSecond = hasBase && secondVersion != BaselineRing::kNoVersion;
        auto words = [&](uint32_t version) {
            return version == BaselineRing::kNoVersion ? std::span<const uint32_t>() : ring.Words(version);
        };
        std::vector<Coded>& list = byObject_[object];
        auto same = [&](uint64_t stampA, uint64_t stampB, const std::vector<uint32_t>& a, uint32_t version) {
            if (stampA != 0 && stampB != 0) return stampA == stampB;
            std::span<const uint32_t> b = words(version);
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        };
        for (Coded& c : list) {
            if (c.hasSecond == hasSecond && c.ahead == extrapolation.ahead && c.span == extrapolation.span &&
                same(c.baseStamp, baseStamp, c.base, baseVersion) &&
                (!hasSecond || same(c.secondStamp, secondStamp, c.second, secondVersion)))
                return c.some ? &c.body : nullptr;
        }
        Coded c;
        if (!spare_.empty()) {
            c = std::move(spare_.back());
            spare_.pop_back();
        }
        const std::span<const uint32_t> base = words(baseVersion);
        c.base.assign(base.begin(), base.end());
        c.baseStamp = baseStamp;
        c.secondStamp = hasSecond ? secondStamp : 0;
        c.hasSecond = hasSecond;
        std::optional<std::span<const uint32_t>> second;
        if (hasSecond) {
            second = words(secondVersion);
            c.second.assign(second->begin(), second->end());
        } else {
            c.second.clear();
        }
        c.ahead = extrapolation.ahead;
        c.span = extrapolation.span;
        c.some = CodeObjectDelta(c.body, base, now, second, extrapolation);
        list.push_back(std::move(c));
        return list.back().some ? &list.back().body : nullptr;
    }

    // What the cache's storage takes.
    size_t Bytes() const {
        size_t bytes = 0;
        auto coded = [&](const Coded& c) {
            bytes += sizeof c + (c.base.capacity() + c.second.capacity()) * sizeof(uint32_t) +
                     c.body.bytes.capacity();
        };
        for (const std::vector<Coded>& list : byObject_) {
            bytes += sizeof list + (list.capacity() - list.size()) * sizeof(Coded);
            for (const Coded& c : list) coded(c);
        }
        for (const Coded& c : spare_) coded(c);
        return bytes;
    }

private:
    struct Coded {
        std::vector<uint32_t> base, second;
        uint64_t baseStamp = 0, secondStamp = 0;
        bool hasSecond = false;
        int32_t ahead = 0, span = 0;
        bool some = false;
        ObjectDeltaBody body;
    };
    std::vector<std::vector<Coded>> byObject_;
    static constexpr size_t kSpare = 1024;
    std::vector<Coded> spare_;  // storage kept for the next tick
};

// Content stamps are given once each, by every runner of the process alike.
uint64_t NextContentStamp() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

DeltaBodies& DeltaCache() {
    thread_local DeltaBodies cache;
    return cache;
}

// [lo, hi): from the first word of `a` that differs from `b` to one past the
// last; a and b are the same size and differ somewhere. Compared in blocks,
// as most words of a changed object are still the same.
void ChangedSpan(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t& lo, size_t& hi) {
    constexpr size_t kBlock = 16;
    const size_t size = a.size();
    lo = 0;
    while (lo + kBlock <= size && std::memcmp(a.data() + lo, b.data() + lo, kBlock * sizeof(uint32_t)) == 0)
        lo += kBlock;
    while (lo < size && a[lo] == b[lo]) ++lo;
    hi = size;
    while (hi >= lo + kBlock &&
           std::memcmp(a.data() + hi - kBlock, b.data() + hi - kBlock, kBlock * sizeof(uint32_t)) == 0)
        hi -= kBlock;
    while (hi > lo && a[hi - 1] == b[hi - 1]) --hi;
}

}  // namespace

bool& runner_detail::ContentStamps() {
    static bool on = true;
    return on;
}

size_t NetworkRunner::replicationBytes() const {
    size_t bytes = DeltaCache().Bytes();
    for (const Peer& p : peers_) bytes += p.sent.storedBytes();
    return bytes;
}

void NetworkRunner::DetectChanges() {
    std::vector<NetworkId> ids;
    for (auto& [id, h] : objects_) ids.push_back(id);
    for (NetworkId id : ids) {
        auto it = objects_.find(id);
        if (it == objects_.end() || !it->second || !it->second->spawned_) continue;
        NetworkObject* obj = it->second.Get();
        // Most objects change nothing in most ticks: one comparison of all
        // their words passes them over. (Nothing is raised for an object
        // whose words all equal what was presented, so nothing can change
        // them while it is looked at.)
        if (obj->state_ == obj->presented_) continue;
        // Otherwise only the properties that overlap the words from the first
        // to the last that differ can have changed. A change callback may
        // write the object's words: after one, every property is compared.
        size_t lo = 0, hi = obj->state_.size();
        if (obj->presented_.size() == hi) ChangedSpan(obj->state_, obj->presented_, lo, hi);
        Handle<NetworkObject> alive(obj);
        auto behaviours = obj->behaviours_;
        for (NetworkBehaviour* b : behaviours) {
            for (PropertyBase* p : b->properties_) {
                size_t off = static_cast<size_t>(b->wordOffset_ + p->offset());
                size_t n = static_cast<size_t>(p->words());
                if (off + n <= lo || off >= hi) continue;
                if (std::equal(obj->state_.begin() + off, obj->state_.begin() + off + n,
                               obj->presented_.begin() + off))
                    continue;
                if (!p->HasChangeCallback()) {
                    std::copy_n(obj->state_.begin() + off, n, obj->presented_.begin() + off);
                } else {
                    std::vector<uint32_t> before(obj->presented_.begin() + off,
                                                 obj->presented_.begin() + off + n);
                    std::vector<uint32_t> after(obj->state_.begin() + off, obj->state_.begin() + off + n);
                    std::copy(after.begin(), after.end(), obj->presented_.begin() + off);
                    Guarded("change callback", [&] { p->RaiseChanged(before.data(), after.data()); });
                    lo = 0;
                    hi = alive ? obj->state_.size() : 0;
                }
                if (!alive || !obj->spawned_ || state_ != State::Running) break;
            }
            if (!alive || !obj->spawned_ || state_ != State::Running) break;
        }
        if (state_ != State::Running) return;
    }
}

uint32_t NetworkRunner::WriteSnapshot(WireWriter& w,
                                      const std::function<bool(const NetworkObject&)>& include) const {
    // Against no baseline: every object whole.
    protocol::WriteHeader(w, Kind::Snapshot);
    w.I32(tick_);
    w.Varint(0);
    w.Varint(0);
    w.Varint(0);
    size_t countAt = w.size();
    w.U32(0);
    uint32_t count = 0;
    NetworkId previous = 0;
    for (auto& [id, h] : objects_) {
        NetworkObject* obj = h.Get();
        if (!obj || !obj->spawned_ || !include(*obj)) continue;
        if (WriteObjectDelta(w, id, {}, obj->state_, previous)) ++count, previous = id;
    }
    w.PatchU32(countAt, count);
    return count;
}

struct NetworkRunner::Outgoing {
    NetworkId id;
    NetworkObject* object;
    PlayerRef stateAuthority;
    uint64_t stamp;
};

void NetworkRunner::SendSnapshot(Peer& p, const std::vector<Outgoing>& objects) {
    BaselineRing& ring = p.sent;
    const BaselineRing::Record* base = p.acked ? ring.Find(p.acked) : nullptr;
    int32_t baseTick = base ? base->tick : 0;
    // The baseline's own baseline, when still held here (the peer then
    // holds it too: it applied the baseline, and keeps as many snapshots as
    // are kept here): objects may be coded against their continuation.
    const BaselineRing::Record* second = base && base->baseTick ? ring.Find(base->baseTick) : nullptr;
    Extrapolation extrapolation;
    if (second) extrapolation = {tick_ - baseTick, baseTick - second->tick};
    static const std::vector<BaselineRing::Entry> kNone;
    const auto& held = base ? base->objects : kNone;
    const auto& heldBefore = second ? second->objects : kNone;
    // What the peer will hold once it applies this snapshot: the baseline
    // with the objects this tick sends. All walk in id order.
    ring.Begin(tick_, baseTick);
    struct Change {
        int32_t since;
        NetworkId id;
        const std::vector<uint32_t>* words;
        uint64_t stamp;
        double priority;  // ticks waited, weighed by relevance
        uint32_t baseVersion;
        uint32_t secondVersion;
        uint64_t baseStamp;
        uint64_t secondStamp;
        size_t entry;
        size_t object;  // its place in `objects`
    };
    // Scratch kept between calls: a send to every connection every tick
    // allocates nothing for these.
    thread_local std::vector<Change> changes;
    thread_local std::vector<NetworkId> gone;
    changes.clear();
    gone.clear();
    size_t at = 0, atBefore = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Outgoing& o = objects[i];
        const NetworkId id = o.id;
        // Held objects the server no longer has are gone.
        for (; at < held.size() && held[at].id < id; ++at) gone.push_back(held[at].id);
        const BaselineRing::Entry* b = at < held.size() && held[at].id == id ? &held[at++] : nullptr;
        NetworkObject* obj = o.object;
        // A shared client is the authority of its own objects. Only a
        // relevance callback can despawn an object while snapshots go out.
        if ((sharedSession_ && o.stateAuthority == p.player) || (relevance_ && !obj->spawned_)) {
            if (b) gone.push_back(id);
            continue;
        }
        for (; atBefore < heldBefore.size() && heldBefore[atBefore].id < id; ++atBefore) {}
        const BaselineRing::Entry* s =
            atBefore < heldBefore.size() && heldBefore[atBefore].id == id ? &heldBefore[atBefore] : nullptr;
        const uint64_t stamp = o.stamp;
        if (b) {
            // Stamps on both sides answer from the record alone: equal, the
            // peer holds these words; different, they most likely changed
            // (words that went back code to nothing below). Only words
            // without a stamp are compared.
            const bool holds =
                stamp != 0 && b->stamp != 0 ? stamp == b->stamp : ring.Holds(b->version, obj->state_, stamp);
            if (holds) {
                ring.Keep({id, b->version, stamp});
                if (!p.waitingSince.empty()) p.waitingSince.erase(id);
                continue;
            }
        }
        size_t entry = b ? ring.Keep(*b) : ring.Reserve(id);
        auto w = p.waitingSince.find(id);
        int32_t since = w == p.waitingSince.end() ? tick_ : w->second;
        double weight = 1;
        if (relevance_) {
            float r = 1;
            Guarded("relevance", [&] { r = relevance_(*obj, p.player); });
            weight = std::isfinite(r) ? std::clamp(static_cast<double>(r), kMinRelevance, 1.0) : 1.0;
        }
        changes.push_back({since, id, &obj->state_, stamp, (tick_ - since + 1) * weight,
                           b ? b->version : BaselineRing::kNoVersion, s ? s->version : BaselineRing::kNoVersion,
                           b ? b->stamp : 0, s ? s->stamp : 0, entry, i});
    }
    for (; at < held.size(); ++at) gone.push_back(held[at].id);
    std::erase_if(p.waitingSince, [&](const auto& e) { return !FindObject(e.first); });
    // Longest waiting first, equal ones in id order (their entries follow
    // it): the order of a stable sort, without its buffer.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.entry < b.entry;
    });
    WireWriter w;
    protocol::WriteHeader(w, Kind::Snapshot);
    w.I32(tick_);
    w.Varint(baseTick ? static_cast<uint32_t>(tick_ - baseTick) : 0u);
    w.Varint(second ? static_cast<uint32_t>(baseTick - second->tick) : 0u);
    w.Varint(static_cast<uint32_t>(gone.size()));
    for (NetworkId id : gone) w.Varint(id);
    size_t countAt = w.size();
    w.U32(0);
    // What the rate allows now: a snapshot's share, with at most one more
    // saved up while little changed (every packet to the peer is paid from
    // it). A debt is carried at most one share deep: a burst of reliable
    // packets (a late joiner's spawns) holds back one snapshot, rather than
    // starving the peer's snapshots until the whole burst is paid back.
    double share = snapshotBytesPerSnapshot_;
    p.snapshotAllowance = std::clamp(p.snapshotAllowance, -share, share) + share;
    double budget = std::max(p.snapshotAllowance, 0.0);
    uint32_t count = 0, heldBackCount = 0;
    NetworkId previous = 0;
    thread_local std::vector<NetworkId> heldBack;
    heldBack.clear();
    for (auto& c : changes) {
        size_t before = w.size();
        // An object without words that the peer does not hold yet has nothing
        // to send; nor has one whose words went back to what the peer holds.
        const ObjectDeltaBody* body = DeltaCache().Find(c.object, ring, c.baseVersion, c.baseStamp, *c.words,
                                                        c.secondVersion, c.secondStamp, extrapolation);
        if (!body) {
            if (c.baseVersion != BaselineRing::kNoVersion) {
                ring.Restamp(c.entry, c.stamp);
                p.waitingSince.erase(c.id);
            }
            continue;
        }
        WriteObjectDeltaBody(w, c.id, previous, *body);
        if (count > 0 && static_cast<double>(w.size()) > budget) {
            // Over the budget: this object waits. The record keeps its
            // baseline words; one the baseline holds is named, so that the
            // peer keeps the newer words it may have had since.
            w.Truncate(before);
            p.waitingSince.emplace(c.id, c.since);
            ++stats_.objectsDeferred;
            if (c.baseVersion != BaselineRing::kNoVersion) heldBack.push_back(c.id);
            continue;
        }
        ++count;
        previous = c.id;
        ring.Put(c.entry, *c.words, c.stamp);
        p.waitingSince.erase(c.id);
    }
    // In id order after the sent ones: most then take a byte.
    std::sort(heldBack.begin(), heldBack.end());
    for (NetworkId id : heldBack) {
        WriteObjectHeldBack(w, id, previous);
        previous = id;
        ++heldBackCount;
    }
    // Nothing changed: most empty snapshots are left out; every fourth
    // still goes, to keep the client's clock and view moving.
    const BaselineRing::Record* newest = ring.Newest();
    bool caughtUp = newest && p.acked == newest->tick && p.waitingSince.empty();
    if (count == 0 && gone.empty() && caughtUp && p.emptySnapshotsSkipped < kEmptySnapshotsSkipped) {
        ++p.emptySnapshotsSkipped;
        ring.Discard();
        return;
    }
    p.emptySnapshotsSkipped = 0;
    w.PatchU32(countAt, count + heldBackCount);
    ring.Commit();
    ++stats_.snapshotsSent;
    if (w.size() > maxDatagram_) ++stats_.snapshotsFragmented;
    SendPacket(p.connection, w.bytes(), Delivery::Unreliable);
}

void NetworkRunner::SendSnapshots() {
    if (!transport_) return;
    // Deltas are coded once a tick for all connections with the same
    // baseline words (see DeltaCache).
    bool due = false;
    for (auto& p : peers_) due = due || (p.accepted && tick_ >= p.nextSnapshotTick);
    if (!due) return;
    // Each object's words are compared once here with what they were at
    // the last send, rather than by every connection with its baseline; the
    // connections then walk one flat list of what there is to send.
    // (Its storage is kept for the next tick, taken out while in use.)
    thread_local std::vector<Outgoing> spare;
    std::vector<Outgoing> outgoing = std::move(spare);
    outgoing.clear();
    for (auto& [id, h] : objects_) {
        NetworkObject* obj = h.Get();
        if (!obj || !obj->spawned_) continue;
        if (!ContentStamps()) {
            obj->contentStamp_ = 0;
        } else if (obj->contentStamp_ == 0 || obj->stampedWords_ != obj->state_) {
            obj->stampedWords_ = obj->state_;
            obj->contentStamp_ = NextContentStamp();
        }
        outgoing.push_back({id, obj, obj->stateAuthority_, obj->contentStamp_});
    }
    DeltaCache().Clear(outgoing.size());
    for (auto& p : peers_) {
        // Each connection on its own schedule, at the snapshot rate.
        if (!p.accepted || tick_ < p.nextSnapshotTick) continue;
        p.nextSnapshotTick = tick_ + snapshotInterval_;
        SendSnapshot(p, outgoing);
    }
    spare = std::move(outgoing);
}

void NetworkRunner::HandleSnapshot(ConnectionId from, WireReader& r) {
    int32_t tick = r.I32();
    uint32_t back = r.Varint();
    uint32_t backBefore = r.Varint();
    int32_t baseTick = back ? static_cast<int32_t>(static_cast<uint32_t>(tick) - back) : 0;
    int32_t secondTick = backBefore ? static_cast<int32_t>(static_cast<uint32_t>(baseTick) - backBefore) : 0;
    uint32_t goneCount = r.Varint();
    // An id takes at least a byte.
    if (!r.ok() || goneCount > (1u << 16) || goneCount > r.remaining()) return Drop("malformed snapshot");
    std::vector<NetworkId> gone(goneCount);
    for (auto& id : gone) id = r.Varint();
    if (!r.ok() || (back && (baseTick <= 0 || baseTick >= tick)) ||
        (backBefore && (!back || secondTick <= 0 || secondTick >= baseTick)))
        return Drop("malformed snapshot");
    Peer* peer = hub_ ? FindPeer(from) : nullptr;
    if (hub_ && !sharedSession_) return Drop("snapshot from a client");
    if (hub_ && (baseTick != 0 || goneCount != 0)) return Drop("delta snapshot from a client");
    if (!hub_ && tick <= lastSnapshotTick_) return;  // an older one overtaken by a newer
    // The new state shares the words of every object the snapshot leaves
    // alone with its baseline; only changed objects get words of their own.
    auto held = [&](int32_t at) -> const SharedSnapshotState* {
        auto it = std::find_if(receivedStates_.begin(), receivedStates_.end(),
                               [&](const auto& s) { return s.first == at; });
        return it == receivedStates_.end() ? nullptr : &it->second;
    };
    SharedSnapshotState state;
    const SharedSnapshotState* before = nullptr;
    if (baseTick != 0) {
        const SharedSnapshotState* base = held(baseTick);
        before = secondTick ? held(secondTick) : nullptr;
        if (!base || (secondTick && !before)) {
            // Lost or long gone here; the server falls back to a full one.
            ++stats_.snapshotsWithoutBaseline;
            return;
        }
        state = *base;
    }
    if (!gone.empty())
        std::erase_if(state, [&](const auto& e) { return std::find(gone.begin(), gone.end(), e.first) != gone.end(); });
    Extrapolation extrapolation;
    if (before) extrapolation = {tick - baseTick, baseTick - secondTick};
    // Objects held back keep their baseline words in the state, as the
    // server's record of it does, but not on the object: it may have newer
    // ones from a snapshot since the baseline.
    std::vector<NetworkId> heldBack;
    if (!ReadObjectDeltas(r, state, before, extrapolation, &heldBack) || !r.AtEnd())
        return Drop("malformed snapshot");
    std::sort(heldBack.begin(), heldBack.end());
    if (!hub_) {
        ++stats_.snapshotsApplied;
        stats_.newestSnapshotTick = tick;
        lastSnapshotTick_ = tick;
        snapshotTicks_.push_back(tick);
        while (snapshotTicks_.size() > kSnapshotHistory) snapshotTicks_.pop_front();
        receivedStates_.emplace_back(tick, state);
        while (receivedStates_.size() > kSnapshotHistory) receivedStates_.pop_front();
        WireWriter ack;
        protocol::WriteHeader(ack, Kind::SnapshotAck);
        ack.I32(tick);
        SendTo(server_, ack, Delivery::Unreliable);
        double now = Now();
        double sample = tick + serverRtt_ * 0.5 * tickRate_;
        double predicted = ServerTickNow(now);
        serverTickEstimate_ =
            std::abs(sample - predicted) > tickRate_ ? sample : predicted + 0.1 * (sample - predicted);
        serverTickTime_ = now;
    }
    for (auto& [id, words] : state) {
        if (!heldBack.empty() && std::binary_search(heldBack.begin(), heldBack.end(), id)) continue;
        NetworkObject* obj = FindObject(id);
        if (!obj) continue;
        if (hub_) {
            if (obj->stateAuthority_ != peer->player) {
                ++stats_.packetsDropped;
                continue;
            }
        } else if (obj->HasStateAuthority()) {
            continue;
        }
        if (words->size() != obj->state_.size()) {
            ++stats_.packetsDropped;
            continue;
        }
        if (!hub_) {
            obj->history_.emplace_back(tick, words);
            while (obj->history_.size() > kSnapshotHistory) obj->history_.pop_front();
            if (PredictsHere(*obj)) {
                // Rolled back to before the next tick (see Reconcile).
                obj->confirmed_.assign(words->begin(), words->end());
                obj->hasConfirmed_ = true;
                rollbackPending_ = true;
                continue;
            }
        }
        // Copied only when they differ from what the object holds.
        if (!std::equal(words->begin(), words->end(), obj->state_.begin()))
            std::copy(words->begin(), words->end(), obj->state_.begin());
    }
    DetectChanges();
}

}  // namespace loom::net
