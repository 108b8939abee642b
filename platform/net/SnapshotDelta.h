#pragma once
// Snapshot bodies encoded against a baseline both ends hold, and the
// splitting of packets larger than one datagram into fragments.
//
// A snapshot names the tick it was taken at and the tick of the baseline it
// is a delta against (0: none, every word is sent against zeros). Each
// object travels as runs of changed words, each word as its difference from
// the baseline; an object whose words equal the
// baseline is left out and keeps them. The receiver rebuilds the whole
// state of the tick from its copy of the baseline, so delta snapshots can
// only be applied whole: a snapshot larger than a datagram is sent as
// fragments and only the complete set is handed on.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/net/Types.h"
#include "platform/net/Wire.h"

namespace loom::net {

// The words of every object of one snapshot, by object id.
using SnapshotState = std::map<NetworkId, std::vector<uint32_t>>;

// Appends one object's entry when `now` differs from `base` (a base of
// another size counts as zeros); returns whether it did. Entries are coded
// compactly: the id as a zigzag varint difference from `previousId` (the
// entry before it, 0 for the first), a varint of the run count shifted left
// once with bit 0 set when the size changes, then the word count when it
// does; per run a varint gap since the previous run's end and a varint
// length - 1, then each word as the zigzag varint of its difference from
// the base word (wrapping, 32 bits).
bool WriteObjectDelta(WireWriter& w, NetworkId id, std::span<const uint32_t> base,
                      std::span<const uint32_t> now, NetworkId previousId = 0);

// Reads the object entries of a snapshot body (a word count of entries,
// then the entries) into `state`, which holds the baseline. Fails (the
// reader poisoned, false) on anything that does not decode whole and in
// bounds.
bool ReadObjectDeltas(WireReader& r, SnapshotState& state);

// Packets larger than the datagram limit travel as fragments: header
// (kind Fragment), word set id, 16-bit index, 16-bit count, word total bytes,
// word chunk bytes, then the chunk.
constexpr size_t kFragmentHeaderBytes = 20;
constexpr uint32_t kMaxFragments = 0xFFFF;  // the whole of a 16-bit count
constexpr size_t kMinDatagramBytes = 64;

// Splits `packet` into fragment packets no larger than `maxDatagram`. Ids
// with bit 31 set belong to reliable sets.
std::vector<std::vector<uint8_t>> SplitPacket(const std::vector<uint8_t>& packet, uint32_t setId,
                                              size_t maxDatagram);

// Puts the fragments of one connection back together. Partial unreliable
// sets overtaken by much newer ones, or beyond the few kept at once, are
// dropped; a reliable set (its fragments arrive in order) is replaced by the
// next one. Everything a fragment claims is checked before it is stored,
// memory is taken only as chunks arrive, and the bytes held for one
// connection stay under a cap: a set that could not fit it is refused, and
// other partial sets make room for one that can.
class FragmentAssembler {
public:
    enum class Result { Pending, Complete, Malformed };
    explicit FragmentAssembler(size_t maxPendingBytes = kDefaultMaxPendingBytes)
        : maxPendingBytes_(maxPendingBytes) {}
    // `r` is positioned after the packet header. On Complete, `out` is the
    // whole packet.
    Result Add(WireReader& r, std::vector<uint8_t>& out);
    uint64_t setsDropped() const { return setsDropped_; }
    size_t pendingSets() const { return sets_.size(); }
    // What the partial sets hold, bookkeeping included.
    size_t pendingBytes() const { return pendingBytes_; }

    static constexpr size_t kMaxPendingSets = 4;
    static constexpr int32_t kStaleWindow = 16;
    static constexpr size_t kDefaultMaxPendingBytes = 4u << 20;
    // Counted for every stored chunk on top of its bytes.
    static constexpr size_t kChunkOverheadBytes = 64;

private:
    struct Set {
        uint32_t total = 0, chunk = 0, count = 0;
        size_t held = 0;  // bytes counted against the cap
        std::map<uint16_t, std::vector<uint8_t>> chunks;
    };
    using Sets = std::map<uint32_t, Set>;
    Sets::iterator Erase(Sets::iterator it);
    void DropStale(uint32_t newest);
    Sets sets_;
    size_t maxPendingBytes_;
    size_t pendingBytes_ = 0;
    uint32_t newestUnreliable_ = 0;
    bool anyUnreliable_ = false;
    uint64_t setsDropped_ = 0;
};

}  // namespace loom::net
