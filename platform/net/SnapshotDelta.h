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

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/net/Types.h"
#include "platform/net/Wire.h"

namespace loom::net {

// The words of every object of one snapshot, by object id.
using SnapshotState = std::map<NetworkId, std::vector<uint32_t>>;

// The same, as a receiver keeps its baselines: objects in id order, each
// state sharing the words of the objects a snapshot did not change with the
// state it was built from (words are copied only when they change).
using SharedWords = std::shared_ptr<std::vector<uint32_t>>;
using SharedSnapshotState = std::vector<std::pair<NetworkId, SharedWords>>;

// A snapshot may also name a second, older baseline both ends hold; an
// object in both, of one size, may then be coded against the straight-line
// continuation of its words: for each word b of the baseline and s of the
// second, b + trunc(int32(b - s) × ahead / span), ahead the ticks from the
// baseline to the snapshot and span those from the second to the baseline
// (64-bit arithmetic, 32-bit wrap-around). Steadily moving values then cost
// next to nothing.
struct Extrapolation {
    int32_t ahead = 0;
    int32_t span = 0;  // 0: no second baseline
};

// Appends one object's entry when `now` differs from `base` (a base of
// another size counts as zeros); returns whether it did. With `second` (the
// object's words in the second baseline) and an extrapolation, the entry is
// coded against whichever of the baseline and its continuation takes fewer
// bytes. An entry: a varint (64-bit) of the zigzag of id - previousId - 1
// (`previousId` the entry before it, 0 for the first) shifted left three
// times, with flags in bits 0-2 (1: the size changed, 2: against the
// continuation, 4: one run of all words; 1 and 2 together: held back, see
// WriteObjectHeldBack); the word count as a varint when the
// size changed; unless flag 4, a varint run count, and per run a varint gap
// since the previous run's end and a varint length - 1; then, packed in
// nibbles, each run word as the zigzag of its difference from the word it is
// coded against (32-bit wrap-around).
bool WriteObjectDelta(WireWriter& w, NetworkId id, std::span<const uint32_t> base,
                      std::span<const uint32_t> now, NetworkId previousId = 0,
                      std::optional<std::span<const uint32_t>> second = std::nullopt,
                      Extrapolation extrapolation = {});

// Appends the entry of an object that changed since the baseline but waits
// for a later snapshot (the byte rate): the flags of a size change and of
// the continuation together, nothing after. The receiver's baseline keeps
// the object's baseline words, as the sender's record does, while the
// object itself keeps the newest words the receiver has: left out without
// it, the object would step back to the baseline's words.
void WriteObjectHeldBack(WireWriter& w, NetworkId id, NetworkId previousId = 0);

// Reads the object entries of a snapshot body (a word count of entries,
// then the entries) into `state`, which holds the baseline (`second` the
// second baseline, when the snapshot names one). The ids of objects held
// back go to `heldBack` in the order they came (their words in `state` stay
// the baseline's). Fails (the reader poisoned, false) on anything that does
// not decode whole and in bounds, and on an object held back that the
// baseline does not hold.
bool ReadObjectDeltas(WireReader& r, SnapshotState& state, const SnapshotState* second = nullptr,
                      Extrapolation extrapolation = {}, std::vector<NetworkId>* heldBack = nullptr);
bool ReadObjectDeltas(WireReader& r, SharedSnapshotState& state, const SharedSnapshotState* second,
                      Extrapolation extrapolation, std::vector<NetworkId>* heldBack = nullptr);

// An object's words on their own (a spawn's): a varint word count, then,
// unless none, one entry (as above, id 1) of the words against zeros. Read
// fails on more than `maxWords`.
void WriteWords(WireWriter& w, std::span<const uint32_t> words);
bool ReadWords(WireReader& r, std::vector<uint32_t>& out, uint32_t maxWords);

// The input records of a run of ticks, as words: `records[0]` is the base
// both ends hold, and each record after it is coded as an entry (above)
// against the one before it or, from the second on, a prediction from the
// ones before it (the continuation through the two before it for the
// second, the quadratic through the three before it from the third on:
// 3a - 3b + c, as the continuation of a through 3b - c - a); an entry's id
// is its place in the run, and a
// record equal to the one before it has no entry. A varint count of
// entries comes first. Read takes `records` holding the base alone and
// fills in `count` records after it.
void WriteInputRun(WireWriter& w, std::span<const std::vector<uint32_t>> records);

// The records of a run as read. Reading the next run into the same one
// reuses their storage: a server taking in a packet per peer each tick
// allocates nothing once warm.
class InputRunRecords {
public:
    // The base alone (entry 0).
    void Reset(std::span<const uint32_t> base) {
        size_ = 0;
        Push().assign(base.begin(), base.end());
    }
    size_t size() const { return size_; }
    const std::vector<uint32_t>& operator[](size_t i) const { return slots_[i]; }
    const std::vector<uint32_t>& back() const { return slots_[size_ - 1]; }
    // Room for `n` entries: entries already read stay where they are while
    // the rest are pushed.
    void Reserve(size_t n) {
        if (slots_.size() < n) slots_.resize(n);
    }
    // A new last entry, holding what the slot held before (the caller
    // assigns it).
    std::vector<uint32_t>& Push() {
        if (size_ == slots_.size()) slots_.emplace_back();
        return slots_[size_++];
    }
    // Where the reader puts a prediction and a rejected entry.
    std::vector<uint32_t> synthetic, scratch;

private:
    std::vector<std::vector<uint32_t>> slots_;
    size_t size_ = 0;
};
bool ReadInputRun(WireReader& r, InputRunRecords& records, uint32_t count, uint32_t maxWords);

// Values packed in nibbles: each value low bits first, three bits a nibble,
// bit 3 set on every nibble but its last; the low nibble of a byte first, a
// last odd nibble padded with 0.
class NibbleWriter {
public:
    explicit NibbleWriter(WireWriter& w) : w_(w) {}
    void Put(uint32_t v);
    void Flush();

private:
    void Nibble(uint8_t n);
    WireWriter& w_;
    uint8_t low_ = 0;
    bool half_ = false;
};

class NibbleReader {
public:
    explicit NibbleReader(WireReader& r) : r_(r) {}
    // Fails the reader on a value above 32 bits or past the end.
    uint32_t Get();
    // Fails the reader when the padding is not 0.
    void Finish();

private:
    uint8_t Nibble();
    WireReader& r_;
    uint8_t high_ = 0;
    bool half_ = false;
};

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
// next one; copies of fragments of an unreliable set already put together
// are ignored. Everything a fragment claims is checked before it is stored,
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
    // The unreliable sets put together lately (all bits set: none).
    std::array<uint32_t, 32> completed_ = [] {
        std::array<uint32_t, 32> a{};
        a.fill(0xFFFFFFFFu);
        return a;
    }();
    size_t completedNext_ = 0;
    uint64_t setsDropped_ = 0;
};

}  // namespace loom::net
