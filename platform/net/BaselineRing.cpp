#include "platform/net/BaselineRing.h"

#include <algorithm>
#include <bit>

namespace loom::net {

namespace {
// The class a version of `words` words takes: room for 2^class words.
size_t ClassFor(size_t words) {
    return static_cast<size_t>(std::bit_width(std::max<size_t>(words, 1) - 1));
}
// The class a storage of `capacity` words serves.
size_t ClassOf(size_t capacity) {
    return capacity == 0 ? 0 : static_cast<size_t>(std::bit_width(capacity) - 1);
}
}  // namespace

const BaselineRing::Record* BaselineRing::Find(int32_t tick) const {
    for (auto it = ring_.rbegin(); it != ring_.rend(); ++it)
        if (it->tick == tick) return &*it;
    return nullptr;
}

void BaselineRing::Begin(int32_t tick, int32_t baseTick) {
    next_.objects.clear();
    next_.tick = tick;
    next_.baseTick = baseTick;
}

size_t BaselineRing::Keep(NetworkId id, uint32_t version) {
    return Keep(Entry{id, version, stamps_[version]});
}

size_t BaselineRing::Keep(const Entry& entry) {
    next_.objects.push_back(entry);
    return next_.objects.size() - 1;
}

size_t BaselineRing::Reserve(NetworkId id) {
    next_.objects.push_back({id, kNoVersion, 0});
    return next_.objects.size() - 1;
}

bool BaselineRing::Holds(uint32_t version, std::span<const uint32_t> words, uint64_t stamp) {
    if (stamp != 0 && stamps_[version] == stamp) return true;
    const std::vector<uint32_t>& held = words_[version];
    if (!std::equal(held.begin(), held.end(), words.begin(), words.end())) return false;
    stamps_[version] = stamp;
    return true;
}

void BaselineRing::Put(size_t entry, std::span<const uint32_t> words, uint64_t stamp) {
    // The version replaced may still be named by other records: the next
    // sweep frees it when none does.
    const uint32_t v = NewVersion(words, stamp);
    Entry& e = next_.objects[entry];
    e.version = v;
    e.stamp = stamp;
}

void BaselineRing::Commit() {
    std::erase_if(next_.objects, [](const Entry& e) { return e.version == kNoVersion; });
    if (history_ > 0 && ring_.size() == history_) {
        // A full ring turns in place: the oldest record's place becomes the
        // newest and its list is the next one's, so a steady connection's
        // sends take nothing from the heap (a queue's push and pop would
        // take a new block of records every few sends).
        std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
        std::swap(ring_.back(), next_);
        next_.objects.clear();
        next_.tick = 0;
        next_.baseTick = 0;
        return;
    }
    ring_.push_back(std::move(next_));
    next_ = {};
    if (!spare_.empty()) {
        next_.objects = std::move(spare_.back().objects);
        spare_.pop_back();
        next_.objects.clear();
    }
    while (ring_.size() > history_) {
        spare_.push_back(std::move(ring_.front()));
        ring_.pop_front();
    }
}

void BaselineRing::Discard() {
    next_.objects.clear();
}

size_t BaselineRing::Mark(std::vector<uint8_t>& marks) const {
    marks.assign(words_.size(), 0);
    size_t named = 0;
    auto mark = [&](const Record& r) {
        for (const Entry& e : r.objects) {
            if (e.version == kNoVersion || marks[e.version]) continue;
            marks[e.version] = 1;
            ++named;
        }
    };
    for (const Record& r : ring_) mark(r);
    mark(next_);
    return named;
}

size_t BaselineRing::storedBytes() const {
    size_t bytes = 0;
    for (const auto& w : words_) bytes += w.capacity() * sizeof(uint32_t) + sizeof w;
    bytes += stamps_.capacity() * sizeof(uint64_t) + marks_.capacity();
    for (const auto& f : free_) bytes += f.capacity() * sizeof(uint32_t);
    auto record = [&](const Record& r) { bytes += r.objects.capacity() * sizeof(Entry) + sizeof r; };
    for (const Record& r : ring_) record(r);
    for (const Record& r : spare_) record(r);
    record(next_);
    return bytes;
}

size_t BaselineRing::liveVersions() const {
    std::vector<uint8_t> marks;
    return Mark(marks);
}

void BaselineRing::Sweep() {
    Mark(marks_);
    for (auto& f : free_) f.clear();
    for (uint32_t v = 0; v < marks_.size(); ++v)
        if (!marks_[v]) free_[std::min(ClassOf(words_[v].capacity()), kSizeClasses - 1)].push_back(v);
    putsSinceSweep_ = 0;
}

uint32_t BaselineRing::NewVersion(std::span<const uint32_t> words, uint64_t stamp) {
    // A sweep walks every record: done when a size class has no free
    // version left once an eighth as many versions have been put since the
    // last as there are, so it costs some steps per put, and a room whose
    // objects grow in number or change size takes new storage for little
    // more than the versions its records name (with a sweep at half, it
    // took twice as much, a new version for most puts while it grew).
    const size_t c = std::min(ClassFor(words.size()), kSizeClasses - 1);
    std::vector<uint32_t>& free = free_[c];
    if (free.empty() && putsSinceSweep_ * 8 >= words_.size()) Sweep();
    ++putsSinceSweep_;
    uint32_t v;
    if (!free.empty()) {
        v = free.back();
        free.pop_back();
    } else {
        v = static_cast<uint32_t>(words_.size());
        words_.emplace_back().reserve(std::max(words.size(), size_t{1} << c));
        stamps_.push_back(0);
    }
    words_[v].assign(words.begin(), words.end());
    stamps_[v] = stamp;
    return v;
}

}  // namespace loom::net
