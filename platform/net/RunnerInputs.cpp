// Inputs: collected each tick, sent with redundancy, taken in by the server.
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

namespace {

// An input record as words: its length in bytes, then its bytes, four to a
// word, the last word filled with zeros.
std::vector<uint32_t> RecordWords(const NetworkInput* in) {
    static const std::vector<uint8_t> kNone;
    const std::vector<uint8_t>& bytes = in ? in->bytes() : kNone;
    std::vector<uint32_t> words(1 + (bytes.size() + 3) / 4, 0);
    words[0] = static_cast<uint32_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        words[1 + i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    return words;
}

bool SoundRecord(const std::vector<uint32_t>& words) {
    return !words.empty() && words[0] <= protocol::kMaxInputBytes && words.size() == 1 + (words[0] + 3) / 4;
}

// The bytes of a sound record into `out` (its storage reused).
void RecordBytes(const std::vector<uint32_t>& words, std::vector<uint8_t>& out) {
    out.resize(words[0]);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(words[1 + i / 4] >> (8 * (i % 4)));
}

// How far behind `tick` a view was drawn, in 1/256 ticks.
uint32_t LagOf(int32_t tick, const InterpolationView* v) {
    if (!v) return 0;
    const double at = v->fromTick + (v->toTick - v->fromTick) * static_cast<double>(v->alpha);
    const double lag = std::round((tick - at) * 256.0);
    return static_cast<uint32_t>(std::clamp(lag, 0.0, static_cast<double>(protocol::kMaxViewLag)));
}

// The inputs a server holds of a peer as bases for the next ones.
constexpr size_t kHeldInputs = 128;

// The last input of a player whose input is missing, as the missing-input
// callback is shown it: a copy, since the callback may change the peers, into
// room kept from tick to tick (on a real network inputs go missing every few
// ticks). A copy made while the kept one is shown takes room of its own.
class MissingInputCopy {
public:
    explicit MissingInputCopy(const NetworkInput& input) : copy_(Busy() ? own_ : Kept()), kept_(!Busy()) {
        Busy() = true;
        copy_ = input;
    }
    ~MissingInputCopy() {
        if (kept_) Busy() = false;
    }
    MissingInputCopy(const MissingInputCopy&) = delete;
    MissingInputCopy& operator=(const MissingInputCopy&) = delete;
    const NetworkInput& operator*() const { return copy_; }

private:
    static NetworkInput& Kept() {
        thread_local NetworkInput kept;
        return kept;
    }
    static bool& Busy() {
        thread_local bool busy = false;
        return busy;
    }
    NetworkInput own_;
    NetworkInput& copy_;
    bool kept_;
};

}  // namespace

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
    std::vector<std::pair<PlayerRef, size_t>>& players = inputPlayers_;
    players.clear();
    for (size_t i = 0; i < peers_.size(); ++i) {
        if (peers_[i].accepted && peers_[i].providesInput) players.emplace_back(peers_[i].player, i);
    }
    for (const auto& taken : players) {
        // (Named apart: a lambda below captures the player.)
        const PlayerRef player = taken.first;
        const size_t index = taken.second;
        Peer* p = index < peers_.size() && peers_[index].accepted && peers_[index].player == player
                      ? &peers_[index]
                      : FindPeer(player);
        if (!p) continue;
        const PendingInput* pending = p->inputs.Find(tick_);
        if (pending)
            p->currentView = pending->view;
        else if (p->hasViewLag)
            // Not here (yet): drawn as far behind as the last known view was.
            p->currentView = ViewFromLag(*p, tick_, p->viewLag);
        if (pending) {
            p->current = pending->input;
        } else if (tick_ <= p->holdThrough) {
            // The client said its input stays the same through this tick.
            p->current = p->holdRecord;
        } else {
            ++stats_.inputsMissing;
            const MissingInputCopy last(p->current);
            Raise([&](RunnerCallbacks& t) { t.OnInputMissing(*this, player, *last); });
            p = FindPeer(player);
            if (!p) continue;
        }
        p->inputs.EraseThrough(tick_);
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

// The clock a client sends for its round trip: milliseconds since it began
// running, 16 bits.
uint16_t NetworkRunner::ClockStamp() const {
    return static_cast<uint16_t>(static_cast<uint64_t>(std::max(Now() - runningSince_, 0.0) * 1000.0));
}

void NetworkRunner::SendAck() {
    if (!transport_ || !server_) return;
    WireWriter w;
    protocol::WriteHeader(w, Kind::SnapshotAck);
    w.I32(baselineAck_);
    SendTo(server_, w, Delivery::Unreliable);
}

void NetworkRunner::SendInputs() {
    if (!transport_ || !server_) return;
    if (!provideInput_ || !localPlayer_.IsRealPlayer() || localInputs_.empty()) return;
    const int32_t newest = localInputs_.rbegin()->first;
    const int32_t fresh = std::max(inputSentThrough_ + 1, localInputs_.begin()->first);
    if (fresh > newest) return;
    // A packet every few ticks while the input changes, and four a second
    // while it stays the same (the server holds the same record meanwhile).
    bool changed = inputSentThrough_ == 0;
    for (auto it = localInputs_.lower_bound(fresh); it != localInputs_.end() && !changed; ++it) {
        auto before = localInputs_.find(it->first - 1);
        changed = before == localInputs_.end() || before->second.bytes() != it->second.bytes();
    }
    const int32_t since = newest - inputSentThrough_;
    if (inputSentThrough_ != 0 && since < (changed ? inputInterval_ : inputRestInterval_)) return;
    // The ticks of the last packet again, for those a loss takes; none the
    // server says it holds already.
    int32_t from = inputLatestFirst_ > 0 ? std::min(inputLatestFirst_, fresh) : fresh;
    if (inputAcked_ >= from) from = inputAcked_ + 1;
    from = std::max(
        {from, newest - static_cast<int32_t>(protocol::kMaxInputTicks) + 1, localInputs_.begin()->first});
    from = std::min(from, newest);
    // The first is coded against a record the server said it holds.
    int32_t base = 0;
    if (inputAcked_ > 0 && inputAcked_ < from &&
        from - inputAcked_ <= static_cast<int32_t>(protocol::kMaxInputBaseBack) &&
        localInputs_.contains(inputAcked_))
        base = inputAcked_;
    auto record = [&](int32_t t) -> const NetworkInput* {
        auto it = localInputs_.find(t);
        return it == localInputs_.end() ? nullptr : &it->second;
    };
    auto view = [&](int32_t t) -> const InterpolationView* {
        auto it = localViews_.find(t);
        return it == localViews_.end() ? nullptr : &it->second;
    };
    thread_local std::vector<std::vector<uint32_t>> records;
    records.clear();
    records.push_back(base ? RecordWords(record(base)) : std::vector<uint32_t>{0});
    for (int32_t t = from; t <= newest; ++t) {
        const NetworkInput* in = record(t);
        // A tick without a record of its own repeats the one before.
        records.push_back(in ? RecordWords(in) : records.back());
    }
    WireWriter w;
    protocol::WriteHeader(w, Kind::Input);
    w.Varint(static_cast<uint32_t>(from));
    w.U16(ClockStamp());
    w.Varint(baselineAck_ ? ZigzagBits(from - baselineAck_) + 1u : 0u);
    w.Varint(static_cast<uint32_t>(newest - from + 1));
    w.Varint(base ? static_cast<uint32_t>(from - base) : 0u);
    const uint32_t lagFrom = LagOf(from, view(from));
    w.Varint(lagFrom);
    w.Varint(ZigzagBits(static_cast<int32_t>(LagOf(newest, view(newest)) - lagFrom)));
    // At rest, the record holds until a packet after the next one is due.
    w.Varint(changed ? 0u : static_cast<uint32_t>(inputRestInterval_ + 2 * inputInterval_));
    WriteInputRun(w, records);
    SendTo(server_, w, Delivery::Unreliable);
    inputLastFirst_ = inputLatestFirst_ > 0 ? inputLatestFirst_ : fresh;
    inputLatestFirst_ = fresh;
    inputSentThrough_ = newest;
}

InterpolationView NetworkRunner::ViewFromLag(const Peer& p, int32_t tick, double lag) const {
    // Between the two snapshots sent to the peer around where it drew.
    const double at = tick - lag;
    int32_t a = 0, b = 0;
    for (size_t i = 0; i < p.sent.records(); ++i) {
        const int32_t k = p.sent.TickAt(i);
        if (k <= at) {
            a = k;
        } else {
            b = k;
            break;
        }
    }
    InterpolationView v;
    if (a == 0 && b == 0)
        v = {tick - 1, tick - 1, 0.0f};
    else if (a == 0)
        v = {b, b, 0.0f};
    else if (b == 0)
        v = {a, a, 0.0f};
    else
        v = {a, b, static_cast<float>(std::clamp((at - a) / (b - a), 0.0, 1.0))};
    // A view the player cannot have seen (ahead of this tick, behind the
    // kept history) means the present.
    bool sound = v.fromTick <= v.toTick && v.toTick <= tick && v.fromTick > tick - 2 * tickRate_;
    return sound ? v : InterpolationView{tick - 1, tick - 1, 0.0f};
}

void NetworkRunner::HandleInput(ConnectionId from, WireReader& r) {
    const auto first = static_cast<int32_t>(r.Varint());
    const uint16_t clock = r.U16();
    const uint32_t acked = r.Varint();
    const uint32_t count = r.Varint();
    const uint32_t back = r.Varint();
    const uint32_t lagFirst = r.Varint();
    const int64_t lagNewest = static_cast<int64_t>(lagFirst) + UnzigzagBits(r.Varint());
    const uint32_t hold = r.Varint();
    if (!r.ok() || count == 0 || count > protocol::kMaxInputTicks || back > protocol::kMaxInputBaseBack ||
        hold > protocol::kMaxInputHold || lagFirst > protocol::kMaxViewLag || lagNewest < 0 ||
        lagNewest > protocol::kMaxViewLag || first <= 0 ||
        first > std::numeric_limits<int32_t>::max() -
                    static_cast<int32_t>(protocol::kMaxInputTicks + protocol::kMaxInputBaseBack))
        return Drop("malformed input");
    // The snapshot it acknowledges, as ticks from the first input tick.
    const int32_t ack =
        acked ? static_cast<int32_t>(static_cast<int64_t>(first) - UnzigzagBits(acked - 1)) : 0;
    Peer* p = FindPeer(from);
    InputRunRecords& records = inputRecords_;
    if (back) {
        const std::vector<uint32_t>* held = p->heldInputs.Find(first - static_cast<int32_t>(back));
        if (!held) return Drop("input coded against a record not held");
        records.Reset(*held);
    } else {
        static constexpr uint32_t kNoRecord[] = {0};
        records.Reset(kNoRecord);
    }
    bool sound = ReadInputRun(r, records, count, 1 + protocol::kMaxInputBytes / 4) && r.AtEnd();
    for (uint32_t i = 0; sound && i < count; ++i) sound = SoundRecord(records[i + 1]);
    if (!sound) return Drop("malformed input");
    // Only a tick this server sent can be a baseline; anything else is ignored.
    if (ack > p->acked && ack <= tick_) p->acked = ack;
    p->echoClock = static_cast<uint32_t>(clock) + 1;
    p->echoAt = Now();
    if (!p->providesInput) return;
    const int32_t newest = first + static_cast<int32_t>(count) - 1;
    if (hold) {
        if (newest + static_cast<int32_t>(hold) > p->holdThrough) {
            p->holdThrough = newest + static_cast<int32_t>(hold);
            RecordBytes(records[count], inputBytes_);
            p->holdRecord.AssignBytes(inputBytes_);
        }
    } else {
        p->holdThrough = std::min(p->holdThrough, newest);
    }
    // The older ticks are the copies of the last packet; only a late newest one counts.
    if (newest <= tick_) ++stats_.inputsLate;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t t = first + static_cast<int32_t>(i);
        p->heldInputs.Put(t) = records[i + 1];
        if (t <= tick_ || t > tick_ + 4 * tickRate_ || p->inputs.size() >= 256 || p->inputs.Contains(t))
            continue;
        PendingInput& pending = p->inputs.Put(t);
        RecordBytes(records[i + 1], inputBytes_);
        pending.input.AssignBytes(inputBytes_);
        const double lag = count == 1
                               ? static_cast<double>(lagNewest)
                               : lagFirst + (static_cast<double>(lagNewest) - lagFirst) * i / (count - 1);
        pending.view = ViewFromLag(*p, t, lag / 256.0);
    }
    if (p->heldInputs.size() > kHeldInputs) p->heldInputs.EraseFirst(p->heldInputs.size() - kHeldInputs);
    p->viewLag = lagNewest / 256.0;
    p->hasViewLag = true;
}

}  // namespace loom::net
