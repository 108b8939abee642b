/*
 * Turns object words into compact delta entries and back, and cuts packets into fragments that are
 * joined again at the other end. On the way out, WriteEntry picks the runs, the layout and the
 * flags, and object snapshots, standalone words and input runs reuse it with different words to
 * code against. On the way in, ReadEntryList decodes these entries through a small access type,
 * which decides where words are found, copied or created. Both directions must do the same
 * wrap-around arithmetic, or the two ends' baselines drift apart. The writers keep thread-local
 * scratch buffers, cleared at the start of each use. Fragment reassembly is separate and keeps its
 * state per FragmentAssembler.
 */
#include "platform/net/SnapshotDelta.h"

#include "platform/net/DeltaBodies.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/net/Protocol.h"

namespace loom::net {

namespace {

// An unchanged word inside a run costs a nibble, a new run at least two bytes.
constexpr size_t kRunGap = 4;
// These occupy the low three bits of an entry header, below the shifted id difference. kWhole may
// be combined with either of the other two.
constexpr uint32_t kResized = 1, kPredicted = 2, kWhole = 4;
// Never a coded entry: a size change is never coded against the continuation.
constexpr uint32_t kHeldBack = kResized | kPredicted;

// Folds the sign into bit 0 so that small differences either way stay short: 0, -1, 1, -2 become
// 0, 1, 2, 3. The signed right shift gives all ones for a negative value, which flips the doubled
// bits.
uint32_t Zigzag(uint32_t difference) {
    auto v = static_cast<int32_t>(difference);
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

// Undoes Zigzag: 3 gives 1 ^ 0xFFFFFFFF, which is -2 as a 32-bit word.
uint32_t Unzigzag(uint32_t v) {
    return (v >> 1) ^ (0u - (v & 1));
}

// With base 110, second 100, ahead 2 and span 5 the slope is 10, and 10 * 2 / 5 adds 4, giving
// 114. The span must not be 0; the writer and ReadEntryList both check it before calling. Taking
// the difference as signed 32 bits lets a value that wrapped past zero still continue smoothly.
uint32_t Continue(uint32_t base, uint32_t second, Extrapolation e) {
    auto slope = static_cast<int64_t>(static_cast<int32_t>(base - second));
    return base + static_cast<uint32_t>(slope * e.ahead / e.span);
}

// Seven bits go in each byte, so 127 takes one and 128 takes two. WriteEntry uses this only to
// compare layouts before writing anything.
size_t VarintBytes(size_t v) {
    size_t n = 1;
    for (; v >= 0x80; v >>= 7) ++n;
    return n;
}

// Must agree with NibbleWriter::Put: three bits a nibble and at least one nibble, so 0 to 7 take
// one, 8 takes two and a full 32-bit value eleven.
size_t Nibbles(uint32_t v) {
    size_t n = 1;
    for (v >>= 3; v; v >>= 3) ++n;
    return n;
}

// An entry header can need 35 bits, a 32-bit id difference above three flag bits, so 32 bits would
// not do. Low bits go first: 300 is written as 0xAC 0x02.
void Varint64(WireWriter& w, uint64_t v) {
    while (v >= 0x80) {
        w.U8(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    w.U8(static_cast<uint8_t>(v));
}

// Stops after ten bytes, the most a 64-bit value needs; if the last of them still asks for more,
// the reader is failed.
uint64_t Varint64(WireReader& r) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && r.ok(); shift += 7) {
        uint8_t b = r.U8();
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    r.Fail();
    return 0;
}

// Consecutive ids give a difference of 0, so the header is one byte holding just the flags. Going
// back is possible too: id 5 after 9 gives -5, zigzag 9, still one byte. Up to zigzag 15 the
// header fits one byte.
void EntryHeader(WireWriter& w, NetworkId id, NetworkId previousId, uint32_t flags) {
    Varint64(w, (static_cast<uint64_t>(Zigzag(id - previousId - 1)) << 3) | flags);
}

// Writes one entry, every word coded against `against(i)`.
template <typename Against>
void WriteEntry(WireWriter& w, NetworkId id, NetworkId previousId, uint32_t flags,
                std::span<const uint32_t> now, Against against) {
    // Kept between entries: a server writes one for every changed object
    // for every client.
    thread_local std::vector<std::pair<size_t, size_t>> runs;
    // The list still holds the runs of the entry before; clearing keeps its storage.
    runs.clear();
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == against(i)) continue;
        // Joins this word to the last run when at most four unchanged words lie between. With
        // words 0 and 5 changed, the gap is 4 and the run becomes words 0 to 5; with 0 and 6
        // changed, the gap is 5 and a second run starts.
        if (!runs.empty() && i - (runs.back().first + runs.back().second) <= kRunGap)
            runs.back().second = i + 1 - runs.back().first;
        else
            runs.push_back({i, 1});
    }
    // One run of all words when that is no longer than the run list: the
    // unchanged words then cost a nibble each.
    if (!now.empty()) {
        // Sizes both layouts without writing either. An object with no words skips this, so it
        // never gets kWhole, which the reader refuses for size 0.
        size_t listBytes = VarintBytes(runs.size()), runNibbles = 0, allNibbles = 0, end = 0;
        for (auto [offset, length] : runs) {
            listBytes += VarintBytes(offset - end) + VarintBytes(length - 1);
            end = offset + length;
            for (size_t j = offset; j < end; ++j) runNibbles += Nibbles(Zigzag(now[j] - against(j)));
        }
        for (size_t j = 0; j < now.size(); ++j) allNibbles += Nibbles(Zigzag(now[j] - against(j)));
        // Halves are rounded up because a last odd nibble fills a byte. A tie goes to the single
        // run. When ten words all match what they are coded against, the list is one byte (a count
        // of 0) and the whole run five, so the empty list stays.
        if ((allNibbles + 1) / 2 <= listBytes + (runNibbles + 1) / 2) {
            runs.assign(1, {0, now.size()});
            flags |= kWhole;
        }
    }
    // The header has to wait until here, since the layout choice above may add kWhole. The size
    // then goes before the runs because the reader checks each run against it.
    EntryHeader(w, id, previousId, flags);
    if (flags & kResized) w.Varint(static_cast<uint32_t>(now.size()));
    if (!(flags & kWhole)) {
        w.Varint(static_cast<uint32_t>(runs.size()));
        size_t end = 0;
        for (auto [offset, length] : runs) {
            // Offsets are sent relative to the end of the previous run. Runs of three words at 2
            // and one word at 10 become 2, 2 and then 5, 0.
            w.Varint(static_cast<uint32_t>(offset - end));
            w.Varint(static_cast<uint32_t>(length - 1));
            end = offset + length;
        }
    }
    NibbleWriter values(w);
    for (auto [offset, length] : runs)
        for (size_t j = offset; j < offset + length; ++j) values.Put(Zigzag(now[j] - against(j)));
    // Completes the last byte, so that the next entry starts on a byte boundary.
    values.Flush();
}

// What the reader needs of a state: the words of an object (null when it is
// not held), and the words of one it may change (made when missing, copied
// first when shared).
struct MapAccess {
    SnapshotState& state;
    const SnapshotState* second;
    static const std::vector<uint32_t>* In(const SnapshotState* s, NetworkId id) {
        if (!s) return nullptr;
        auto it = s->find(id);
        return it == s->end() ? nullptr : &it->second;
    }
    const std::vector<uint32_t>* Find(NetworkId id) const { return In(&state, id); }
    const std::vector<uint32_t>* Second(NetworkId id) const { return In(second, id); }
    // Creates an empty vector for an unknown id. ReadEntryList gets here with one only for a
    // resized entry, whose words it then assigns in full.
    std::vector<uint32_t>& Change(NetworkId id) { return state[id]; }
};

// Works on a vector sorted by id, whose words may be shared with other states. Lookups only read;
// a write has to go through Change, or a baseline kept elsewhere would change with this one.
struct SharedAccess {
    SharedSnapshotState& state;
    const SharedSnapshotState* second;
    // Binary search, so the state must be in ascending id order; gives the entry with this id or
    // the place where it belongs.
    static auto Lower(const SharedSnapshotState& s, NetworkId id) {
        return std::lower_bound(s.begin(), s.end(), id,
                                [](const auto& e, NetworkId v) { return e.first < v; });
    }
    static const std::vector<uint32_t>* In(const SharedSnapshotState* s, NetworkId id) {
        if (!s) return nullptr;
        auto it = Lower(*s, id);
        return it == s->end() || it->first != id ? nullptr : it->second.get();
    }
    const std::vector<uint32_t>* Find(NetworkId id) const { return In(&state, id); }
    const std::vector<uint32_t>* Second(NetworkId id) const { return In(second, id); }
    // Inserting at the lower bound keeps the id order that Lower needs. Words with another owner
    // are replaced by a private copy first, so the other states, including a second baseline
    // sharing them, keep their values. Words with one owner are changed in place.
    std::vector<uint32_t>& Change(NetworkId id) {
        auto it = state.begin() + (Lower(state, id) - state.cbegin());
        if (it == state.end() || it->first != id)
            it = state.insert(it, {id, std::make_shared<std::vector<uint32_t>>()});
        else if (it->second.use_count() > 1)
            it->second = std::make_shared<std::vector<uint32_t>>(*it->second);
        return *it->second;
    }
};

// Decodes `n` entries in turn. Each entry's header, size and runs are checked before its words are
// touched, but a failure among the values, or in a later entry, leaves earlier changes in place.
// After false the caller must discard what `access` writes to.
template <typename Access>
bool ReadEntryList(WireReader& r, uint32_t n, Access& access, Extrapolation extrapolation,
                   std::vector<NetworkId>* heldBack) {
    NetworkId previous = 0;
    // Kept between lists: a server reads one for every packet.
    thread_local std::vector<std::pair<uint64_t, uint64_t>> runs;
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        uint64_t header = Varint64(r);
        if (!r.ok() || (header >> 3) > 0xFFFFFFFFu) break;
        // The inverse of EntryHeader, with the same 32-bit wrap-around; starting from 0 makes id 1
        // the cheapest first entry.
        NetworkId id = previous + 1 + Unzigzag(static_cast<uint32_t>(header >> 3));
        previous = id;
        uint32_t flags = static_cast<uint32_t>(header & 7);
        if (flags == kHeldBack) {
            // Only an object the baseline holds can be held back from it.
            if (!access.Find(id)) {
                r.Fail();
                break;
            }
            // Nothing follows such a header, so the next entry starts right here.
            if (heldBack) heldBack->push_back(id);
            continue;
        }
        bool resized = flags & kResized, predicted = flags & kPredicted, whole = flags & kWhole;
        const std::vector<uint32_t>* found = access.Find(id);
        // Only a resized entry carries its size; otherwise the size comes from the words already
        // held, which is why an unknown id without a size is refused below.
        uint64_t size = resized ? r.Varint() : (found ? found->size() : 0);
        const std::vector<uint32_t>* second = predicted ? access.Second(id) : nullptr;
        // The writer sends an object it holds no words of with its size,
        // never one without a change, and codes against the continuation
        // only an object both baselines hold at its size.
        if (!r.ok() || size > protocol::kMaxObjectWords || (!resized && !found) ||
            (predicted && (resized || extrapolation.span <= 0 || !second || second->size() != size)) ||
            (whole && size == 0)) {
            r.Fail();
            break;
        }
        runs.clear();
        uint64_t total = 0;
        if (whole) {
            runs.push_back({0, size});
            total = size;
        } else {
            uint64_t count = r.Varint();
            // A count of 0 has a meaning in two cases: a resized object whose words are all zero,
            // and one that landed exactly on its continuation. Otherwise the writer would have
            // left the object out. Each run covers at least one word, so there can be no more runs
            // than words.
            if (!r.ok() || count > size || (count == 0 && !resized && !predicted)) {
                r.Fail();
                break;
            }
            uint64_t end = 0;
            for (uint64_t k = 0; k < count && r.ok(); ++k) {
                // The sums are 64-bit so that large gaps cannot wrap past the bound. With size 10
                // and the last run ending at 5, a gap of 4 and a length of 2 reach 11 and fail.
                uint64_t offset = end + r.Varint();
                uint64_t length = static_cast<uint64_t>(r.Varint()) + 1;
                if (!r.ok() || offset + length > size) {
                    r.Fail();
                    break;
                }
                runs.push_back({offset, length});
                total += length;
                end = offset + length;
            }
        }
        // Each word takes at least a nibble.
        if (!r.ok() || total > 2 * static_cast<uint64_t>(r.remaining())) {
            r.Fail();
            break;
        }
        // `found` and `size` were taken before this call, which may replace the shared words with
        // a copy.
        std::vector<uint32_t>& words = access.Change(id);
        if (resized) {
            // Resized entries are coded against zeros, so old words must not remain beneath the
            // differences added below.
            words.assign(size, 0);
        } else if (predicted) {
            // Moves every word, not just those in runs: a word outside the runs is one that equals
            // its continuation, not its baseline.
            for (size_t k = 0; k < size; ++k) words[k] = Continue(words[k], (*second)[k], extrapolation);
        }
        NibbleReader values(r);
        // Unsigned addition wraps, so decreases work as well: from 7 to 5 travels as zigzag 3, and
        // adding 0xFFFFFFFE to 7 gives 5.
        for (auto [offset, length] : runs)
            for (uint64_t j = offset; j < offset + length; ++j) words[j] += Unzigzag(values.Get());
        values.Finish();
    }
    if (!r.ok()) {
        r.Fail();
        return false;
    }
    return true;
}

// Adds the entry count that snapshot bodies carry. ReadWords and ReadInputRun frame their entries
// differently and call ReadEntryList directly.
template <typename Access>
bool ReadEntries(WireReader& r, Access access, Extrapolation extrapolation,
                 std::vector<NetworkId>* heldBack) {
    // An entry takes at least a byte.
    uint32_t n = r.Count(1, 1u << 16);
    return r.ok() && ReadEntryList(r, n, access, extrapolation, heldBack);
}

// What an input record is coded against besides the one before it (a, b
// and c the three records before it, newest first): words s whose
// continuation a + (a - s) is the quadratic through the three, 3a - 3b + c;
// none when their sizes differ.
bool InputSecond(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                 const std::vector<uint32_t>& c, std::vector<uint32_t>& out) {
    // With a, b, c of 9, 4, 1, s is 12 - 1 - 9 = 2, and 9 + (9 - 2) gives 16, the next square.
    // This lets the ordinary Extrapolation of ahead 1 and span 1 express a quadratic.
    if (a.size() != b.size() || b.size() != c.size()) return false;
    out.resize(a.size());
    for (size_t k = 0; k < a.size(); ++k) out[k] = 3u * b[k] - c[k] - a[k];
    return true;
}

// The records of a run of ticks, entry i (from 1) the tick after entry i -
// 1, entry 0 the base: an entry left out is the one before it again.
struct InputAccess {
    InputRunRecords& records;
    uint32_t count;
    // The highest entry changed so far. Later entries must have larger ids, because records are
    // only ever appended.
    NetworkId last = 0;
    // Set when Change gets an unusable id. Change has to return some vector and has no reader to
    // fail, so ReadInputRun checks this afterwards.
    bool bad = false;
    // Repeats the last record until index `upTo` exists. The reference to it stays good during
    // Push only because ReadInputRun reserved every slot beforehand.
    void Fill(size_t upTo) {
        while (records.size() <= upTo) {
            const std::vector<uint32_t>& before = records.back();
            records.Push() = before;
        }
    }
    bool Valid(NetworkId id) const { return id > last && id <= count; }
    const std::vector<uint32_t>* Find(NetworkId id) {
        if (!Valid(id)) return nullptr;
        Fill(id - 1);
        return &records[id - 1];
    }
    // Must choose as WriteInputRun does: nothing for entry 1, the base for entry 2, the synthetic
    // words from entry 3 on. A different choice would decode to other values without an error.
    const std::vector<uint32_t>* Second(NetworkId id) {
        if (!Valid(id) || id < 2) return nullptr;
        Fill(id - 1);
        if (id == 2) return &records[0];
        return InputSecond(records[id - 1], records[id - 2], records[id - 3], records.synthetic)
                   ? &records.synthetic
                   : nullptr;
    }
    std::vector<uint32_t>& Change(NetworkId id) {
        if (!Valid(id)) {
            bad = true;
            records.scratch.clear();
            return records.scratch;
        }
        // After this there are exactly `id` records, so the Push below lands at index `id`, and it
        // starts as a copy of the record before it.
        Fill(id - 1);
        std::vector<uint32_t>& changed = records.Push();
        changed = records[id - 1];
        last = id;
        return changed;
    }
};

}  // namespace

// Bytes are emitted in pairs of nibbles; the first of a pair waits in low_ until the second
// arrives.
void NibbleWriter::Nibble(uint8_t n) {
    if (half_) {
        w_.U8(static_cast<uint8_t>(low_ | (n << 4)));
        half_ = false;
    } else {
        low_ = n;
        half_ = true;
    }
}

// The loop body runs at least once, so 0 still takes a nibble. The value 10 gives nibbles 0xA and
// 0x1, stored as the byte 0x1A.
void NibbleWriter::Put(uint32_t v) {
    do {
        auto n = static_cast<uint8_t>(v & 7);
        v >>= 3;
        Nibble(v ? static_cast<uint8_t>(n | 8) : n);
    } while (v);
}

// Must come before anything else is written to the same WireWriter, or a waiting nibble would end
// up after it.
void NibbleWriter::Flush() {
    if (half_) w_.U8(low_);
    half_ = false;
}

// Reads a byte for its low nibble and keeps the high one for the next call.
uint8_t NibbleReader::Nibble() {
    if (half_) {
        half_ = false;
        return high_;
    }
    uint8_t b = r_.U8();
    high_ = static_cast<uint8_t>(b >> 4);
    half_ = true;
    return b & 0x0F;
}

uint32_t NibbleReader::Get() {
    uint64_t v = 0;
    // Eleven nibbles hold 33 bits.
    for (int shift = 0; shift < 33 && r_.ok(); shift += 3) {
        uint8_t n = Nibble();
        v |= static_cast<uint64_t>(n & 7) << shift;
        if (!(n & 8)) {
            // The eleventh nibble supplies bits 30 to 32, and bit 32 has no place in a word.
            if (v > 0xFFFFFFFFu) break;
            return static_cast<uint32_t>(v);
        }
    }
    r_.Fail();
    return 0;
}

void NibbleReader::Finish() {
    if (half_ && high_ != 0) r_.Fail();
    half_ = false;
}

// When nothing changed it writes nothing and returns false, so the caller must then keep its
// `previousId` as it was.
bool WriteObjectDelta(WireWriter& w, NetworkId id, std::span<const uint32_t> base,
                      std::span<const uint32_t> now, NetworkId previousId,
                      std::optional<std::span<const uint32_t>> second, Extrapolation extrapolation) {
    LOOM_ASSERT(now.size() <= protocol::kMaxObjectWords, "object state too large for a snapshot");
    bool resized = base.size() != now.size();
    if (!resized && std::equal(base.begin(), base.end(), now.begin())) return false;
    size_t start = w.size();
    if (resized) {
        WriteEntry(w, id, previousId, kResized, now, [](size_t) { return 0u; });
        return true;
    }
    // Written straight to `w` first, as the coding to beat; `start` allows it to be cut off again.
    WriteEntry(w, id, previousId, 0, now, [&](size_t i) { return base[i]; });
    if (!second || second->size() != base.size() || extrapolation.span <= 0 || extrapolation.ahead <= 0)
        return true;
    // The continuation when it is shorter.
    thread_local WireWriter scratch;
    // Separate from the scratch in CodeObjectDelta, which passes its own as `w`; sharing one
    // buffer would erase the entry just written.
    scratch.Truncate(0);
    std::span<const uint32_t> s = *second;
    WriteEntry(scratch, id, previousId, kPredicted, now,
               [&](size_t i) { return Continue(base[i], s[i], extrapolation); });
    // Only a strictly shorter result replaces the plain coding, so a tie stays with the baseline.
    if (scratch.size() < w.size() - start) {
        w.Truncate(start);
        w.Bytes(scratch.bytes().data(), scratch.size());
    }
    return true;
}

// Codes an object once, independent of its place in a packet, so that WriteObjectDeltaBody can put
// it behind a header for any id and predecessor. Returns false, leaving `out` alone, when the
// words are equal.
bool CodeObjectDelta(ObjectDeltaBody& out, std::span<const uint32_t> base, std::span<const uint32_t> now,
                     std::optional<std::span<const uint32_t>> second, Extrapolation extrapolation) {
    // Entry 1 after 0: its id and flags take the first byte alone. An id
    // takes as many bytes whatever the flags, so the coding chosen does not
    // depend on the id.
    thread_local WireWriter scratch;
    scratch.Truncate(0);
    if (!WriteObjectDelta(scratch, 1, base, now, 0, second, extrapolation)) return false;
    const std::vector<uint8_t>& bytes = scratch.bytes();
    // The id difference is 0 here, so the first byte is the flags alone and the body begins at the
    // second.
    out.flags = bytes[0] & 7u;
    out.bytes.assign(bytes.begin() + 1, bytes.end());
    return true;
}

void WriteObjectDeltaBody(WireWriter& w, NetworkId id, NetworkId previousId, const ObjectDeltaBody& body) {
    EntryHeader(w, id, previousId, body.flags);
    w.Bytes(body.bytes.data(), body.bytes.size());
}

void WriteObjectHeldBack(WireWriter& w, NetworkId id, NetworkId previousId) {
    EntryHeader(w, id, previousId, kHeldBack);
}

bool ReadObjectDeltas(WireReader& r, SnapshotState& state, const SnapshotState* second,
                      Extrapolation extrapolation, std::vector<NetworkId>* heldBack) {
    return ReadEntries(r, MapAccess{state, second}, extrapolation, heldBack);
}

bool ReadObjectDeltas(WireReader& r, SharedSnapshotState& state, const SharedSnapshotState* second,
                      Extrapolation extrapolation, std::vector<NetworkId>* heldBack) {
    return ReadEntries(r, SharedAccess{state, second}, extrapolation, heldBack);
}

void WriteWords(WireWriter& w, std::span<const uint32_t> words) {
    w.Varint(static_cast<uint32_t>(words.size()));
    // Against an empty base, any words count as a resize, so an entry is written even when they
    // are all zero. With no words there would be no entry, and ReadWords stops at the count too.
    if (!words.empty()) WriteObjectDelta(w, 1, {}, words);
}

bool ReadWords(WireReader& r, std::vector<uint32_t>& out, uint32_t maxWords) {
    uint32_t n = r.Varint();
    if (!r.ok() || n > maxWords) {
        r.Fail();
        return false;
    }
    out.clear();
    if (n == 0) return true;
    SnapshotState state;
    MapAccess access{state, nullptr};
    // Decodes into a fresh state and accepts only object 1 with exactly the announced number of
    // words. A held-back entry fails as well, since the state starts empty.
    if (!ReadEntryList(r, 1, access, {}, nullptr) || state.size() != 1 || !state.contains(1) ||
        state[1].size() != n) {
        r.Fail();
        return false;
    }
    out = std::move(state[1]);
    return true;
}

// Entries are collected in scratch because their count goes first and is known only at the end.
// For single-word records 5, 8, 11, the third is predicted as 8 + (8 - 5) = 11, so its entry needs
// no runs.
void WriteInputRun(WireWriter& w, std::span<const std::vector<uint32_t>> records) {
    thread_local WireWriter scratch;
    scratch.Truncate(0);
    uint32_t n = 0;
    NetworkId previous = 0;
    thread_local std::vector<uint32_t> synthetic;
    for (size_t i = 1; i < records.size(); ++i) {
        // Against the record before it or a curve through the ones before.
        std::optional<std::span<const uint32_t>> second;
        if (i == 2) second = records[0];
        if (i >= 3 && InputSecond(records[i - 1], records[i - 2], records[i - 3], synthetic))
            second = synthetic;
        if (WriteObjectDelta(scratch, static_cast<NetworkId>(i), records[i - 1], records[i], previous, second,
                             {1, 1})) {
            ++n;
            // Moves on only when an entry was written, since the reader measures ids from the last
            // entry it saw.
            previous = static_cast<NetworkId>(i);
        }
    }
    w.Varint(n);
    w.Bytes(scratch.bytes().data(), scratch.size());
}

// `records` must hold just the base. An entry takes at least a byte, so more entries than bytes
// left is refused, and `count` is bounded before it sizes the storage.
bool ReadInputRun(WireReader& r, InputRunRecords& records, uint32_t count, uint32_t maxWords) {
    uint32_t n = r.Varint();
    if (!r.ok() || records.size() != 1 || count > protocol::kMaxInputTicks || n > count ||
        n > r.remaining()) {
        r.Fail();
        return false;
    }
    // Records are read while others are looked at: none may move.
    records.Reserve(count + 1);
    InputAccess access{records, count, 0, false};
    std::vector<NetworkId> heldBack;
    // Held-back entries decode without error but mean nothing in an input run, so they are
    // collected here only to be refused.
    if (!ReadEntryList(r, n, access, {1, 1}, &heldBack) || access.bad || !heldBack.empty()) {
        r.Fail();
        return false;
    }
    // Ticks after the last entry had no change, so they repeat the last record.
    access.Fill(count);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].size() > maxWords) {
            r.Fail();
            return false;
        }
    }
    return true;
}

// With a 64-byte limit each chunk holds 44 bytes, so 100 bytes become 44, 44 and 12. Meant for
// packets that need at least two fragments: FragmentAssembler::Add refuses a set of one, and an
// empty packet yields none.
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

// For sets given up before completion: takes their bytes off the total and counts the drop.
// Returns the next iterator so that loops can go on after erasing.
FragmentAssembler::Sets::iterator FragmentAssembler::Erase(Sets::iterator it) {
    pendingBytes_ -= it->second.held;
    ++setsDropped_;
    return sets_.erase(it);
}

// With newest 40, set 24 is exactly 16 behind and stays, while 23 goes. Reliable sets are left
// alone.
void FragmentAssembler::DropStale(uint32_t newest) {
    for (auto it = sets_.begin(); it != sets_.end();) {
        bool unreliable = !(it->first & 0x80000000u);
        if (unreliable && static_cast<int32_t>(newest - it->first) > kStaleWindow)
            it = Erase(it);
        else
            ++it;
    }
}

// Checks the fragment's own claims, then whether its set is still wanted, then makes room and
// stores it. `out` is written only when the set completes.
FragmentAssembler::Result FragmentAssembler::Add(WireReader& r, std::vector<uint8_t>& out) {
    uint32_t id = r.U32();
    uint32_t index = r.U16(), count = r.U16();
    uint32_t total = r.U32(), chunk = r.U32();
    if (!r.ok() || chunk == 0 || total > protocol::kMaxPacketBytes || count < 2 || count > kMaxFragments ||
        index >= count || (total + static_cast<uint64_t>(chunk) - 1) / chunk != count)
        return Result::Malformed;
    // All chunks but the last are full size: for a total of 100 in chunks of 44, the last must
    // hold exactly 12.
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
        // A copy of a fragment of a set already put together (a network
        // may deliver a datagram twice) starts nothing.
        if (std::find(completed_.begin(), completed_.end(), id) != completed_.end()) return Result::Pending;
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
            // Not reached with an unreliable set pending; the reliable branch above keeps at most
            // one reliable set.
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
    // The first fragment to arrive fixes the set's shape; one that disagrees is refused and the
    // set stays as it was.
    if (s.total != total || s.chunk != chunk || s.count != count) return Result::Malformed;
    if (s.chunks.contains(static_cast<uint16_t>(index))) return Result::Pending;  // a duplicate
    // The map runs in id order, so unreliable sets go from the lowest id up and a reliable one,
    // with bit 31 set, goes last. The current set is skipped, and the check above ensures that it
    // fits once the others are gone. Erasing other map entries leaves `it` and `s` valid.
    size_t cost = expected + kChunkOverheadBytes;
    // Over the cap: the other partial sets make room, oldest first.
    for (auto other = sets_.begin(); pendingBytes_ + cost > maxPendingBytes_ && other != sets_.end();)
        other = other == it ? std::next(other) : Erase(other);
    std::vector<uint8_t> bytes(expected);
    r.Bytes(bytes.data(), expected);
    s.chunks.emplace(static_cast<uint16_t>(index), std::move(bytes));
    s.held += cost;
    pendingBytes_ += cost;
    // Indexes are below the count and duplicates were turned away, so this many chunks means every
    // index is present, and the map yields them in order.
    if (s.chunks.size() < s.count) return Result::Pending;
    out.clear();
    out.reserve(s.total);
    for (auto& [i, c] : s.chunks) out.insert(out.end(), c.begin(), c.end());
    // Done by hand instead of through Erase, which would count a finished set as dropped.
    pendingBytes_ -= s.held;
    sets_.erase(it);
    if (!reliable) {
        // Overwrites the oldest remembered id, so memory for finished sets stays fixed.
        completed_[completedNext_] = id;
        completedNext_ = (completedNext_ + 1) % completed_.size();
    }
    return Result::Complete;
}

}  // namespace loom::net
