#include "platform/net/SnapshotDelta.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/net/Protocol.h"

namespace loom::net {

namespace {

// Unchanged words inside a run cost a byte each, a new run at least two.
constexpr size_t kRunGap = 2;

}  // namespace

bool WriteObjectDelta(WireWriter& w, NetworkId id, std::span<const uint32_t> base,
                      std::span<const uint32_t> now, NetworkId previousId) {
    LOOM_ASSERT(now.size() <= protocol::kMaxObjectWords, "object state too large for a snapshot");
    bool resized = base.size() != now.size();
    auto at = [&](size_t i) { return resized ? 0u : base[i]; };
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == at(i)) continue;
        if (!runs.empty() && i - (runs.back().first + runs.back().second) <= kRunGap)
            runs.back().second = i + 1 - runs.back().first;
        else
            runs.push_back({i, 1});
    }
    if (runs.empty() && !resized) return false;
    w.Zigzag(static_cast<int32_t>(id - previousId));
    w.Varint(static_cast<uint32_t>(runs.size() << 1) | (resized ? 1u : 0u));
    if (resized) w.Varint(static_cast<uint32_t>(now.size()));
    size_t end = 0;
    for (auto [offset, length] : runs) {
        w.Varint(static_cast<uint32_t>(offset - end));
        w.Varint(static_cast<uint32_t>(length - 1));
        for (size_t j = offset; j < offset + length; ++j) w.Zigzag(static_cast<int32_t>(now[j] - at(j)));
        end = offset + length;
    }
    return true;
}

bool ReadObjectDeltas(WireReader& r, SnapshotState& state) {
    // An entry takes at least two bytes.
    uint32_t n = r.Count(2, 1u << 16);
    NetworkId previous = 0;
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        NetworkId id = previous + static_cast<uint32_t>(r.Zigzag());
        previous = id;
        uint32_t header = r.Varint();
        uint32_t runs = header >> 1;
        bool resized = header & 1;
        auto found = state.find(id);
        uint64_t size = resized ? r.Varint() : (found == state.end() ? 0 : found->second.size());
        // The writer sends an object it holds no words of with its size,
        // and never one without a change.
        if (!r.ok() || size > protocol::kMaxObjectWords || runs > size || (!resized && found == state.end()) ||
            (!resized && runs == 0)) {
            r.Fail();
            break;
        }
        auto& words = found == state.end() ? state[id] : found->second;
        if (words.size() != size) words.assign(size, 0);
        uint64_t end = 0;
        for (uint32_t k = 0; k < runs && r.ok(); ++k) {
            uint64_t offset = end + r.Varint();
            uint64_t length = static_cast<uint64_t>(r.Varint()) + 1;
            // Each word takes at least a byte.
            if (!r.ok() || offset + length > size || length > r.remaining()) {
                r.Fail();
                break;
            }
            for (uint64_t j = offset; j < offset + length; ++j) words[j] += static_cast<uint32_t>(r.Zigzag());
            end = offset + length;
        }
    }
    if (!r.ok()) {
        r.Fail();
        return false;
    }
    return true;
}

std::vector<std::vector<uint8_t>> SplitPacket(const std::vector<uint8_t>& packet, uint32_t setId,
                                              size_t maxDatagram) {
    LOOM_ASSERT(maxDatagram >= kMinDatagramBytes, "datagram limit too small");
    size_t chunk = maxDatagram - kFragmentHeaderBytes;
    size_t count = (packet.size() + chunk - 1) / chunk;
    LOOM_ASSERT(count <= kMaxFragments, "packet too large to fragment");
    std::vector<std::vector<uint8_t>> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        WireWriter w;
        protocol::WriteHeader(w, protocol::Kind::Fragment);
        w.U32(setId);
        w.U16(static_cast<uint16_t>(i));
        w.U16(static_cast<uint16_t>(count));
        w.U32(static_cast<uint32_t>(packet.size()));
        w.U32(static_cast<uint32_t>(chunk));
        size_t from = i * chunk, n = std::min(chunk, packet.size() - from);
        w.Bytes(packet.data() + from, n);
        out.push_back(w.Take());
    }
    return out;
}

FragmentAssembler::Sets::iterator FragmentAssembler::Erase(Sets::iterator it) {
    pendingBytes_ -= it->second.held;
    ++setsDropped_;
    return sets_.erase(it);
}

void FragmentAssembler::DropStale(uint32_t newest) {
    for (auto it = sets_.begin(); it != sets_.end();) {
        bool unreliable = !(it->first & 0x80000000u);
        if (unreliable && static_cast<int32_t>(newest - it->first) > kStaleWindow)
            it = Erase(it);
        else
            ++it;
    }
}

FragmentAssembler::Result FragmentAssembler::Add(WireReader& r, std::vector<uint8_t>& out) {
    uint32_t id = r.U32();
    uint32_t index = r.U16(), count = r.U16();
    uint32_t total = r.U32(), chunk = r.U32();
    if (!r.ok() || chunk == 0 || total > protocol::kMaxPacketBytes || count < 2 || count > kMaxFragments ||
        index >= count || (total + static_cast<uint64_t>(chunk) - 1) / chunk != count)
        return Result::Malformed;
    size_t expected = index + 1 == count ? total - static_cast<size_t>(index) * chunk : chunk;
    if (r.remaining() != expected) return Result::Malformed;
    // A set that could never fit under the cap is refused at once.
    if (total + static_cast<size_t>(count) * kChunkOverheadBytes > maxPendingBytes_) return Result::Malformed;
    bool reliable = id & 0x80000000u;
    if (reliable) {
        // In order: a new reliable set means the old one will never finish.
        for (auto it = sets_.begin(); it != sets_.end();) {
            if ((it->first & 0x80000000u) && it->first != id)
                it = Erase(it);
            else
                ++it;
        }
    } else {
        if (anyUnreliable_ && static_cast<int32_t>(newestUnreliable_ - id) > kStaleWindow) {
            ++setsDropped_;
            return Result::Pending;  // a fragment of a set already given up
        }
        if (!anyUnreliable_ || static_cast<int32_t>(id - newestUnreliable_) > 0) {
            newestUnreliable_ = id;
            anyUnreliable_ = true;
            DropStale(id);
        }
    }
    auto it = sets_.find(id);
    if (it == sets_.end()) {
        if (sets_.size() >= kMaxPendingSets) {
            // The oldest unreliable set goes first; reliable ones are kept.
            auto victim = sets_.end();
            for (auto s = sets_.begin(); s != sets_.end(); ++s) {
                if (s->first & 0x80000000u) continue;
                if (victim == sets_.end() || static_cast<int32_t>(victim->first - s->first) > 0) victim = s;
            }
            if (victim == sets_.end()) return Result::Malformed;
            Erase(victim);
        }
        Set s;
        s.total = total;
        s.chunk = chunk;
        s.count = count;
        it = sets_.emplace(id, std::move(s)).first;
    }
    Set& s = it->second;
    if (s.total != total || s.chunk != chunk || s.count != count) return Result::Malformed;
    if (s.chunks.contains(static_cast<uint16_t>(index))) return Result::Pending;  // a duplicate
    size_t cost = expected + kChunkOverheadBytes;
    // Over the cap: the other partial sets make room, oldest first.
    for (auto other = sets_.begin(); pendingBytes_ + cost > maxPendingBytes_ && other != sets_.end();)
        other = other == it ? std::next(other) : Erase(other);
    std::vector<uint8_t> bytes(expected);
    r.Bytes(bytes.data(), expected);
    s.chunks.emplace(static_cast<uint16_t>(index), std::move(bytes));
    s.held += cost;
    pendingBytes_ += cost;
    if (s.chunks.size() < s.count) return Result::Pending;
    out.clear();
    out.reserve(s.total);
    for (auto& [i, c] : s.chunks) out.insert(out.end(), c.begin(), c.end());
    pendingBytes_ -= s.held;
    sets_.erase(it);
    return Result::Complete;
}

}  // namespace loom::net
