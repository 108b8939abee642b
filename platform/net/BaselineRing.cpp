#include "platform/net/BaselineRing.h"

#include <algorithm>

namespace loom::net {

const BaselineRing::Record* BaselineRing::Find(int32_t tick) const {
    for (auto it = ring_.rbegin(); it != ring_.rend(); ++it)
        if (it->tick == tick) return &*it;
    return nullptr;
}

void BaselineRing::Begin(int32_t tick, int32_t baseTick) {
    Release(next_);
    next_.objects.clear();
    next_.tick = tick;
    next_.baseTick = baseTick;
}

size_t BaselineRing::Keep(NetworkId id, uint32_t version) {
    ++refs_[version];
    next_.objects.push_back({id, version});
    return next_.objects.size() - 1;
}

size_t BaselineRing::Reserve(NetworkId id) {
    next_.objects.push_back({id, kNoVersion});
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
    Entry& e = next_.objects[entry];
    uint32_t old = e.version;
    e.version = NewVersion(words, stamp);
    if (old != kNoVersion && --refs_[old] == 0) free_.push_back(old);
}

void BaselineRing::Commit() {
    std::erase_if(next_.objects, [](const Entry& e) { return e.version == kNoVersion; });
    ring_.push_back(std::move(next_));
    next_ = {};
    if (!spare_.empty()) {
        next_.objects = std::move(spare_.back().objects);
        spare_.pop_back();
        next_.objects.clear();
    }
    while (ring_.size() > history_) {
        Release(ring_.front());
        spare_.push_back(std::move(ring_.front()));
        ring_.pop_front();
    }
}

void BaselineRing::Discard() {
    Release(next_);
    next_.objects.clear();
}

void BaselineRing::Release(const Record& r) {
    for (const Entry& e : r.objects)
        if (e.version != kNoVersion && --refs_[e.version] == 0) free_.push_back(e.version);
}

uint32_t BaselineRing::NewVersion(std::span<const uint32_t> words, uint64_t stamp) {
    uint32_t v;
    if (!free_.empty()) {
        v = free_.back();
        free_.pop_back();
    } else {
        v = static_cast<uint32_t>(words_.size());
        words_.emplace_back();
        stamps_.push_back(0);
        refs_.push_back(0);
    }
    words_[v].assign(words.begin(), words.end());
    stamps_[v] = stamp;
    refs_[v] = 1;
    return v;
}

}  // namespace loom::net
