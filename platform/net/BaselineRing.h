#pragma once
// What one connection holds of the snapshots sent to it lately: for each
// tick sent, the words of every object as the peer holds them once it has
// applied that snapshot. Records share the words: a record is a flat list of
// (object id, version, stamp) entries in id order, and an object's words are copied
// only when a snapshot carries new ones. A version lives while a record in
// the ring names it; freed versions keep their storage for the next ones of
// about their size (storage comes in powers of two of words, and a version
// takes a place of its own size class), so a steady room allocates nothing
// per tick and no version holds much more than it needs, however objects of
// different sizes take turns. Versions no record names are
// found by an occasional sweep over the records rather than by counting
// references: a send to many connections then touches no version of an
// object it only carries over.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/net/Types.h"

namespace loom::net {

// Snapshots a connection keeps as possible baselines.
inline constexpr size_t kBaselineHistory = 32;

class BaselineRing {
public:
    struct Entry {
        NetworkId id;
        uint32_t version;
        // The content stamp the entry's words were put with, 0 for none. It
        // travels with the entry, so a send that walks a record asks nothing
        // of the versions of objects whose stamp still matches.
        uint64_t stamp = 0;
    };
    struct Record {
        int32_t tick = 0;
        int32_t baseTick = 0;        // the baseline it was coded against, 0 for none
        std::vector<Entry> objects;  // by id, ascending
    };
    static constexpr uint32_t kNoVersion = 0xFFFFFFFFu;

    explicit BaselineRing(size_t history = kBaselineHistory) : history_(history) {}

    // The record of `tick`, or null when it is not (or no longer) held.
    const Record* Find(int32_t tick) const;
    const Record* Newest() const { return ring_.empty() ? nullptr : &ring_.back(); }
    // The tick of the i-th record held, oldest first.
    int32_t TickAt(size_t i) const { return ring_[i].tick; }
    std::span<const uint32_t> Words(uint32_t version) const { return words_[version]; }
    // The content stamp the words of `version` were put with, 0 for none.
    // A stamp names one content of one object and is never given again, so
    // equal stamps mean equal words.
    uint64_t Stamp(uint32_t version) const { return stamps_[version]; }
    // Whether `version` holds `words`, whose content stamp is `stamp` (0:
    // none): equal stamps answer without comparing; words found equal take
    // the stamp, so the next ask is answered by it.
    bool Holds(uint32_t version, std::span<const uint32_t> words, uint64_t stamp);

    // The next record, built in id order: Keep carries a version of another
    // record, Reserve holds a place whose words are decided later (Put, or
    // left out when nothing is put there). Commit adds it as the newest,
    // dropping the oldest beyond the history; Discard forgets it.
    void Begin(int32_t tick, int32_t baseTick = 0);
    // Returns the index of the new entry.
    size_t Keep(NetworkId id, uint32_t version);
    size_t Keep(const Entry& entry);
    size_t Reserve(NetworkId id);
    void Put(size_t entry, std::span<const uint32_t> words, uint64_t stamp = 0);
    // The entry's words were found to be those of `stamp` as well: later
    // asks are answered by it.
    void Restamp(size_t entry, uint64_t stamp) { next_.objects[entry].stamp = stamp; }
    void Commit();
    void Discard();

    size_t records() const { return ring_.size(); }
    // The versions some record (or the one being built) names.
    size_t liveVersions() const;
    // The versions with storage, named or waiting for reuse.
    size_t storedVersions() const { return words_.size(); }
    // What the ring's storage takes, records and spare room included.
    size_t storedBytes() const;

private:
    uint32_t NewVersion(std::span<const uint32_t> words, uint64_t stamp);
    // Marks the versions the records name; returns how many.
    size_t Mark(std::vector<uint8_t>& marks) const;
    void Sweep();
    size_t history_;
    std::deque<Record> ring_;
    Record next_;
    std::vector<Record> spare_;  // evicted records, their lists reused
    std::vector<std::vector<uint32_t>> words_;
    std::vector<uint64_t> stamps_;
    // Free versions by the power of two of words their storage holds.
    static constexpr size_t kSizeClasses = 32;
    std::vector<uint32_t> free_[kSizeClasses];
    size_t putsSinceSweep_ = 0;
    std::vector<uint8_t> marks_;  // the sweep's scratch
};

}  // namespace loom::net
