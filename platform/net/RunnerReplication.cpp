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
            for (Coded& c : list) {
                if (spare_.size() >= kSpare) break;
                // Storage a large object left behind goes, so the spares do
                // not grow to the largest object each in turn.
                if (c.body.bytes.capacity() > kSpareBytes) std::vector<uint8_t>().swap(c.body.bytes);
                if (c.base.capacity() > kSpareWords) std::vector<uint32_t>().swap(c.base);
                if (c.second.capacity() > kSpareWords) std::vector<uint32_t>().swap(c.second);
                spare_.push_back(std::move(c));
            }
            list.clear();
        }
        byObject_.resize(objects);
    }
    // The body of the object's delta, or null when there is nothing to send.
    // Baseline words are known by their content stamps where both sides
    // have one (equal stamps, equal words; a miss only codes the same bytes
    // again) and compared only otherwise; the ring's words are read only
    // then, or to code a delta not coded yet.
    const ObjectDeltaBody* Find(size_t object, const BaselineRing& ring, uint32_t baseVersion,
                                uint64_t baseStamp, std::span<const uint32_t> now, uint32_t secondVersion,
                                uint64_t secondStamp, Extrapolation extrapolation) {
        const bool hasBase = baseVersion != BaselineRing::kNoVersion;
        const bool hasSecond = hasBase && secondVersion != BaselineRing::kNoVersion;
        auto words = [&](uint32_t version) {
            return version == BaselineRing::kNoVersion ? std::span<const uint32_t>() : ring.Words(version);
        };
        std::vector<Coded>& list = byObject_[object];
        // Words are kept only for a delta coded against words without a
        // stamp; one against stamped words is known by the stamps (a miss
        // codes the same bytes again).
        auto same = [&](uint64_t stampA, uint64_t stampB, const std::vector<uint32_t>& a, uint32_t version) {
            if (stampA != 0 && stampB != 0) return stampA == stampB;
            if (stampA != 0) return false;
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
        if (baseStamp == 0)
            c.base.assign(base.begin(), base.end());
        else
            c.base.clear();
        c.baseStamp = baseStamp;
        c.secondStamp = hasSecond ? secondStamp : 0;
        c.hasSecond = hasSecond;
        std::optional<std::span<const uint32_t>> second;
        c.second.clear();
        if (hasSecond) {
            second = words(secondVersion);
            if (secondStamp == 0) c.second.assign(second->begin(), second->end());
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
    static constexpr size_t kSpareBytes = 4096, kSpareWords = 1024;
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

namespace {

// The lists a look for changes works in, kept between ticks so that it
// allocates nothing once warm. A change callback that reaches a look again
// (another runner's, or this one's) takes lists of its own, one level down.
struct ChangeLists {
    std::vector<NetworkId> ids;
    std::vector<NetworkBehaviour*> behaviours;
    std::vector<uint32_t> before, after;
};
class ChangeListsInUse {
public:
    ChangeListsInUse() {
        if (Levels().size() <= Depth()) Levels().push_back(std::make_unique<ChangeLists>());
        lists_ = Levels()[Depth()++].get();
    }
    ~ChangeListsInUse() { --Depth(); }
    ChangeListsInUse(const ChangeListsInUse&) = delete;
    ChangeListsInUse& operator=(const ChangeListsInUse&) = delete;
    ChangeLists* operator->() const { return lists_; }

private:
    static std::vector<std::unique_ptr<ChangeLists>>& Levels() {
        thread_local std::vector<std::unique_ptr<ChangeLists>> levels;
        return levels;
    }
    static size_t& Depth() {
        thread_local size_t depth = 0;
        return depth;
    }
    ChangeLists* lists_;
};

}  // namespace

void NetworkRunner::DetectChanges() {
    ChangeListsInUse lists;
    std::vector<NetworkId>& ids = lists->ids;
    ids.clear();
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
        // A copy: a change callback may add or remove behaviours.
        std::vector<NetworkBehaviour*>& behaviours = lists->behaviours;
        behaviours.assign(obj->behaviours_.begin(), obj->behaviours_.end());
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
                    std::vector<uint32_t>& before = lists->before;
                    std::vector<uint32_t>& after = lists->after;
                    before.assign(obj->presented_.begin() + off, obj->presented_.begin() + off + n);
                    after.assign(obj->state_.begin() + off, obj->state_.begin() + off + n);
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

struct NetworkRunner::Outgoing {
    NetworkId id;
    NetworkObject* object;
    PlayerRef stateAuthority;
    uint64_t stamp;
};

void NetworkRunner::SendSnapshot(Peer& p, const std::vector<Outgoing>& objects) {
    // A joiner first takes in what the spawns that reached it carry, and a
    // snapshot too large for a datagram (sent reliably) takes its time: the
    // next snapshots wait until the peer holds it as its baseline (or a
    // while at most), and the time that passes pays for it.
    if (p.waitFor && p.acked < p.waitFor && Now() < p.waitUntil) {
        p.snapshotAllowance =
            std::min(p.snapshotAllowance, snapshotBytesPerSnapshot_) + snapshotBytesPerSnapshot_;
        return;
    }
    p.waitFor = 0;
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
    const double urgentTicks = kUrgentWaitSeconds * tickRate_;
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
        for (; atBefore < heldBefore.size() && heldBefore[atBefore].id < id; ++atBefore) {
        }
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
        // An object that has waited long goes by its wait alone: however
        // little it matters now, no one holds it staler than that for long.
        const double waited = tick_ - since + 1;
        if (waited >= urgentTicks) weight = 1;
        changes.push_back(
            {since, id, &obj->state_, stamp, waited * weight, b ? b->version : BaselineRing::kNoVersion,
             s ? s->version : BaselineRing::kNoVersion, b ? b->stamp : 0, s ? s->stamp : 0, entry, i});
    }
    for (; at < held.size(); ++at) gone.push_back(held[at].id);
    std::erase_if(p.waitingSince, [&](const auto& e) { return !FindObject(e.first); });
    // Longest waiting first, equal ones in id order (their entries follow
    // it): the order of a stable sort, without its buffer.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.entry < b.entry;
    });
    // Kept between snapshots, so that its storage grows once (it is only
    // read until it is handed to the transport, the last thing done here).
    thread_local WireWriter w;
    w.Truncate(0);
    protocol::WriteHeader(w, Kind::Snapshot);
    w.I32(tick_);
    w.Varint(baseTick ? static_cast<uint32_t>(tick_ - baseTick) : 0u);
    w.Varint(second ? static_cast<uint32_t>(baseTick - second->tick) : 0u);
    w.Varint(static_cast<uint32_t>(gone.size()));
    for (NetworkId id : gone) w.Varint(id);
    size_t countAt = w.size();
    w.U32(0);
    const size_t headerBytes = w.size();
    // What the rate allows now: a snapshot's share, with at most one more
    // saved up while little changed. Every packet to the peer is paid from
    // it, with what the network adds to each; a debt is carried whole and
    // paid back a quarter of a share a snapshot, the rest still going to
    // snapshots: over the time it takes, the peer receives no more than its
    // rate, and its snapshots never stop (nor starve an object whose
    // changes take most of a share).
    const double share = snapshotBytesPerSnapshot_;
    const double overhead = static_cast<double>(transport_ ? transport_->packetOverheadBytes() : 0);
    p.snapshotAllowance = std::min(p.snapshotAllowance, share) + share;
    const double budget = std::max(p.snapshotAllowance, 0.75 * share) - overhead;
    // No snapshot is larger than a datagram, but for one object that alone
    // cannot fit one: it goes by itself, once a whole share is saved. (What
    // follows the objects takes a few bytes at most.)
    const size_t cap = maxDatagram_ - kSnapshotTrailerBytes;
    const size_t limit =
        static_cast<size_t>(std::clamp(budget, static_cast<double>(headerBytes), static_cast<double>(cap)));
    // Little owed (names of what waits may take a few bytes past a budget).
    const bool bigMayGo = p.snapshotAllowance >= 0.75 * share;
    uint32_t count = 0;
    NetworkId previous = 0;
    // Objects held back, named after those sent in id order, and what their
    // names take.
    thread_local std::vector<NetworkId> heldBack;
    heldBack.clear();
    size_t heldBytes = 0;
    auto nameBytes = [](NetworkId id, NetworkId before) {
        uint64_t v = static_cast<uint64_t>(ZigzagBits(static_cast<int32_t>(id - before - 1))) << 3;
        size_t n = 1;
        for (v >>= 7; v; v >>= 7) ++n;
        return n;
    };
    auto hold = [&](NetworkId id) {
        auto at = std::lower_bound(heldBack.begin(), heldBack.end(), id);
        const NetworkId before = at == heldBack.begin() ? 0 : *(at - 1);
        size_t cost = nameBytes(id, before);
        if (at != heldBack.end()) cost += nameBytes(*at, id) - nameBytes(*at, before);
        // A name that does not fit the datagram is left out: the peer's
        // object then shows its baseline words until it goes.
        if (w.size() + heldBytes + cost > std::max(limit, cap)) return;
        heldBack.insert(at, id);
        heldBytes += cost;
    };
    bool big = false;
    // Room is kept for a name (a byte, mostly) for each change not yet
    // decided, in case it waits.
    size_t undecided = changes.size();
    for (auto& c : changes) {
        --undecided;
        if (big) {
            // The snapshot carries one large object alone.
            p.waitingSince.emplace(c.id, c.since);
            ++stats_.objectsDeferred;
            continue;
        }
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
        if (w.size() + heldBytes + undecided > limit) {
            // Over the budget: this object waits, unless it comes first and
            // nothing is owed: one larger than the budget goes then (and is
            // paid back), or it would wait for ever. The record of one that
            // waits keeps its baseline words; one the baseline holds is
            // named, so that the peer keeps the newer words it may have had
            // since.
            if (count > 0 || !bigMayGo) {
                w.Truncate(before);
                p.waitingSince.emplace(c.id, c.since);
                ++stats_.objectsDeferred;
                if (c.baseVersion != BaselineRing::kNoVersion) hold(c.id);
                continue;
            }
            if (w.size() > cap && c.baseVersion != BaselineRing::kNoVersion &&
                ring.Words(c.baseVersion).size() == c.words->size()) {
                // Larger than a datagram, and held by the peer: part of its
                // changes go now, the rest with the next snapshots (each time
                // from where the last part ended, so every part goes in turn).
                w.Truncate(before);
                if (WritePartial(w, p, c.id, previous, ring.Words(c.baseVersion), *c.words, cap)) {
                    ++count;
                    previous = c.id;
                    ring.Put(c.entry, partialWords_);
                    // Still changed: it keeps its place in the queue.
                    p.waitingSince.emplace(c.id, c.since);
                } else {
                    p.waitingSince.emplace(c.id, c.since);
                    ++stats_.objectsDeferred;
                    hold(c.id);
                }
                continue;
            }
            // Larger than a datagram, and new to the peer: it goes alone
            // (reliably, below).
            big = w.size() > cap;
        }
        ++count;
        previous = c.id;
        ring.Put(c.entry, *c.words, c.stamp);
        p.waitingSince.erase(c.id);
    }
    // Nothing changed: most empty snapshots are left out; every fourth still
    // goes, to keep the client's clock and view moving (a shared client's
    // to the master, none). To a client they go on until it acknowledged
    // the newest one: each sets the baseline's words again on its objects.
    // A shared client's master holds every object as it is now once nothing
    // is to be sent or waits: waiting for an acknowledgement of the newest
    // would send an empty snapshot every time, for ever, as the master
    // acknowledges less often than the snapshots go.
    const BaselineRing::Record* newest = ring.Newest();
    const bool caughtUp = (!hub_ || (newest && p.acked == newest->tick)) && p.waitingSince.empty();
    if (count == 0 && gone.empty() && caughtUp &&
        (!hub_ || p.emptySnapshotsSkipped < kEmptySnapshotsSkipped)) {
        ++p.emptySnapshotsSkipped;
        ring.Discard();
        return;
    }
    p.emptySnapshotsSkipped = 0;
    // In id order after the sent ones: most then take a byte. (Their cost
    // above was counted from id 0; the first follows the last sent one, so
    // the names that no longer fit a datagram are left out now.)
    const size_t sent = w.size();
    for (;;) {
        NetworkId name = previous;
        for (NetworkId id : heldBack) {
            WriteObjectHeldBack(w, id, name);
            name = id;
        }
        if (big || w.size() <= cap || heldBack.empty()) break;
        w.Truncate(sent);
        heldBack.pop_back();
    }
    w.PatchU32(countAt, count + static_cast<uint32_t>(heldBack.size()));
    // What this peer has sent that is held here, when there is any: the
    // newest of its inputs, and (shared mode) of its own snapshots.
    const uint32_t inputHeld = p.heldInputs.empty() ? 0u : ZigzagBits(p.heldInputs.LastTick() - tick_) + 1u;
    const uint32_t stateHeld = p.stateAcked ? ZigzagBits(p.stateAcked - tick_) + 1u : 0u;
    // And the clock its newest packet carried, with how long it was held
    // here: the peer's round trip, many times a second.
    if (inputHeld || stateHeld || p.echoClock) {
        w.Varint(inputHeld);
        w.Varint(stateHeld);
        w.Varint(p.echoClock);
        if (p.echoClock)
            w.Varint(static_cast<uint32_t>(std::clamp((Now() - p.echoAt) * 1000.0, 0.0, 60000.0)));
    }
    ring.Commit();
    ++stats_.snapshotsSent;
    // One that cannot fit a datagram (an object too large for one alone)
    // goes reliably: a lost piece is sent again, not the whole of it.
    const bool fragmented = w.size() > maxDatagram_;
    if (fragmented) {
        ++stats_.snapshotsFragmented;
        p.waitFor = tick_;
        p.waitUntil = Now() + kBaselineWaitSeconds;
    }
    SendPacket(p.connection, w.bytes(), fragmented ? Delivery::Reliable : Delivery::Unreliable);
}

bool NetworkRunner::WritePartial(WireWriter& w, Peer& p, NetworkId id, NetworkId previous,
                                 std::span<const uint32_t> base, std::span<const uint32_t> now, size_t cap) {
    // The changed words, from where the last part for this peer ended.
    thread_local std::vector<uint32_t> changed;
    changed.clear();
    for (uint32_t i = 0; i < now.size(); ++i)
        if (now[i] != base[i]) changed.push_back(i);
    if (changed.empty()) return false;
    uint32_t& from = p.partialFrom[id];
    const auto start = std::lower_bound(changed.begin(), changed.end(), from);
    std::rotate(changed.begin(), start, changed.end());
    const size_t room = cap > w.size() + 8 ? cap - w.size() - 8 : 0;
    // About three bytes a word at first, then as many as the last try suggests.
    size_t take = std::min(changed.size(), std::max<size_t>(room / 3, 1));
    ObjectDeltaBody body;
    for (int attempt = 0; attempt < 8 && take > 0; ++attempt) {
        partialWords_.assign(base.begin(), base.end());
        for (size_t k = 0; k < take; ++k) partialWords_[changed[k]] = now[changed[k]];
        CodeObjectDelta(body, base, partialWords_, std::nullopt, {});
        const size_t bytes = body.bytes.size() + 6;
        if (bytes <= room) {
            const size_t before = w.size();
            WriteObjectDeltaBody(w, id, previous, body);
            if (w.size() <= cap) {
                from = take < changed.size() ? changed[take] : 0;
                return true;
            }
            w.Truncate(before);
        }
        take = std::min(take - 1, take * room / std::max<size_t>(bytes, 1) * 9 / 10);
    }
    return false;
}

void NetworkRunner::SendSnapshots() {
    if (!transport_) return;
    // A shared client sends the master the state of what it has authority over.
    Peer* toMaster = hub_ ? nullptr : (masterLink_ && server_ ? &*masterLink_ : nullptr);
    if (!hub_ && !toMaster) return;
    // Deltas are coded once a tick for all connections with the same
    // baseline words (see DeltaCache).
    bool due = toMaster && tick_ >= toMaster->nextSnapshotTick;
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
        if (toMaster && obj->stateAuthority_ != localPlayer_) continue;
        if (!ContentStamps()) {
            obj->contentStamp_ = 0;
        } else if (obj->contentStamp_ == 0 || obj->stampedWords_ != obj->state_) {
            obj->stampedWords_ = obj->state_;
            obj->contentStamp_ = NextContentStamp();
        }
        outgoing.push_back({id, obj, obj->stateAuthority_, obj->contentStamp_});
    }
    DeltaCache().Clear(outgoing.size());
    if (toMaster) {
        toMaster->nextSnapshotTick = tick_ + snapshotInterval_;
        SendSnapshot(*toMaster, outgoing);
    }
    for (auto& p : peers_) {
        // Each connection on its own schedule, at the snapshot rate.
        if (!p.accepted || tick_ < p.nextSnapshotTick) continue;
        p.nextSnapshotTick = tick_ + snapshotInterval_;
        SendSnapshot(p, outgoing);
    }
    spare = std::move(outgoing);
}

void NetworkRunner::HandleBaseline(WireReader& r) {
    const int32_t tick = r.I32();
    if (!r.AtEnd() || tick < 0) return Drop("malformed baseline");
    if (!joining_) return Drop("second baseline");
    joining_ = false;
    auto words = std::move(joinWords_);
    joinWords_.clear();
    if (tick == 0) return;
    // What every spawn brought, as the server recorded it for this tick.
    SharedSnapshotState state;
    state.reserve(words.size());
    for (auto& [id, w] : words) state.emplace_back(id, std::make_shared<std::vector<uint32_t>>(std::move(w)));
    auto at = std::find_if(receivedStates_.begin(), receivedStates_.end(),
                           [&](const auto& e) { return e.first > tick; });
    receivedStates_.insert(at, {tick, std::move(state)});
    while (receivedStates_.size() > kSnapshotHistory) receivedStates_.pop_front();
    baselineAck_ = std::max(baselineAck_, tick);
    if (!(provideInput_ && localPlayer_.IsRealPlayer())) SendAck();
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
    if (!r.ok() || tick <= 0 || (back && (baseTick <= 0 || baseTick >= tick)) ||
        (backBefore && (!back || secondTick <= 0 || secondTick >= baseTick)))
        return Drop("malformed snapshot");
    Peer* peer = hub_ ? FindPeer(from) : nullptr;
    if (hub_ && !sharedSession_) return Drop("snapshot from a client");
    // A server that sends snapshots has named its join's baseline, or has none.
    if (!hub_ && joining_) {
        joining_ = false;
        joinWords_.clear();
    }
    // The baselines this snapshot may be coded against: a client's of the
    // server's snapshots, the master's of each shared client's own.
    auto& states = hub_ ? peer->states : receivedStates_;
    auto held = [&](int32_t at) -> const SharedSnapshotState* {
        auto it = std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.first == at; });
        return it == states.end() ? nullptr : &it->second;
    };
    const int32_t newest = hub_ ? (peer->states.empty() ? 0 : peer->states.back().first) : lastSnapshotTick_;
    // A copy of one taken in already is ignored; one overtaken by a newer
    // one (the network reorders) still becomes a baseline and, on a client,
    // part of the history proxies are drawn from.
    if (held(tick)) return;
    const bool late = tick < newest;
    if (late && (hub_ || states.empty() || tick < states.front().first)) return;
    // The new state shares the words of every object the snapshot leaves
    // alone with its baseline; only changed objects get words of their own.
    SharedSnapshotState state;
    const SharedSnapshotState* before = nullptr;
    if (baseTick != 0) {
        const SharedSnapshotState* base = held(baseTick);
        before = secondTick ? held(secondTick) : nullptr;
        if (!base || (secondTick && !before)) {
            // Lost or long gone here; the sender falls back to a full one.
            ++stats_.snapshotsWithoutBaseline;
            return;
        }
        state = *base;
    }
    if (!gone.empty())
        std::erase_if(
            state, [&](const auto& e) { return std::find(gone.begin(), gone.end(), e.first) != gone.end(); });
    Extrapolation extrapolation;
    if (before) extrapolation = {tick - baseTick, baseTick - secondTick};
    // Objects held back keep their baseline words in the state, as the
    // sender's record of it does, but not on the object: it may have newer
    // ones from a snapshot since the baseline.
    std::vector<NetworkId> heldBack;
    if (!ReadObjectDeltas(r, state, before, extrapolation, &heldBack)) return Drop("malformed snapshot");
    // After the objects, when the sender holds any: the newest input and
    // own snapshot of this peer it holds.
    uint32_t inputHeld = 0, stateHeld = 0, echo = 0, heldMs = 0;
    if (!r.AtEnd()) {
        inputHeld = r.Varint();
        stateHeld = r.Varint();
        echo = r.Varint();
        if (echo) heldMs = r.Varint();
        if (!r.AtEnd() || (inputHeld == 0 && stateHeld == 0 && echo == 0) || echo > 0x10000u ||
            heldMs > 60000)
            return Drop("malformed snapshot");
    }
    if (hub_ && (inputHeld != 0 || stateHeld != 0 || echo != 0))
        return Drop("acknowledgements from a client");
    if (!hub_ && echo) {
        // The round trip of the clock this client sent, less the time the server held it.
        const uint32_t sent = echo - 1;
        const double sample =
            (static_cast<uint16_t>(ClockStamp() - sent) - static_cast<double>(heldMs)) / 1000.0;
        if (sample >= 0 && sample < 10)
            serverRtt_ = serverRtt_ == 0 ? sample : serverRtt_ * 0.98 + sample * 0.02;
    }
    if (!hub_) {
        // What the server says it holds, from this client: the base of its next inputs.
        if (inputHeld)
            inputAcked_ = std::max(
                inputAcked_, static_cast<int32_t>(static_cast<uint32_t>(tick) + UnzigzagBits(inputHeld - 1)));
        if (stateHeld && masterLink_) {
            const int32_t acked =
                static_cast<int32_t>(static_cast<uint32_t>(tick) + UnzigzagBits(stateHeld - 1));
            if (acked > masterLink_->acked && acked <= tick_) masterLink_->acked = acked;
        }
    }
    std::sort(heldBack.begin(), heldBack.end());
    bool drawn = true;
    // Kept in tick order, the oldest going first.
    auto keep = [&](auto& list, const SharedSnapshotState& s) {
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first > tick; });
        list.insert(at, {tick, s});
        while (list.size() > kSnapshotHistory) list.pop_front();
    };
    if (hub_) {
        keep(peer->states, state);
        peer->stateAcked = std::max(peer->stateAcked, tick);
    } else {
        keep(receivedStates_, state);
        // A late one joins the history proxies are drawn from unless they
        // are drawn between the two snapshots around it right now: they
        // would turn back towards it.
        const InterpolationView view = proxyView();
        drawn = !late || !(view.fromTick < tick && tick < view.toTick);
        if (drawn) {
            ++stats_.snapshotsApplied;
            auto at = std::find_if(snapshotTicks_.begin(), snapshotTicks_.end(),
                                   [&](int32_t t) { return t > tick; });
            snapshotTicks_.insert(at, tick);
            while (snapshotTicks_.size() > kSnapshotHistory) snapshotTicks_.pop_front();
        } else {
            ++stats_.snapshotsLate;
        }
        if (!late) {
            lastSnapshotTick_ = tick;
            stats_.newestSnapshotTick = tick;
            baselineAck_ = std::max(baselineAck_, tick);
            if (!(provideInput_ && localPlayer_.IsRealPlayer())) SendAck();
            double now = Now();
            double sample = tick + serverRtt_ * 0.5 * tickRate_;
            double predicted = ServerTickNow(now);
            // How far arrivals stray from the clock, in ticks (late ones
            // stray by being later than that).
            const double stray = std::min(std::abs(sample - predicted), static_cast<double>(tickRate_));
            snapshotJitter_ = snapshotJitter_ * 0.95 + stray * 0.05;
            serverTickEstimate_ =
                std::abs(sample - predicted) > tickRate_ ? sample : predicted + 0.1 * (sample - predicted);
            serverTickTime_ = now;
        }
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
            if (!drawn) continue;
            auto at = std::find_if(obj->history_.begin(), obj->history_.end(),
                                   [&](const auto& e) { return e.first > tick; });
            obj->history_.insert(at, {tick, words});
            while (obj->history_.size() > kSnapshotHistory) obj->history_.pop_front();
            // A late one is history only: the object holds newer words.
            if (late) continue;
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
    if (!late) DetectChanges();
}

}  // namespace loom::net
