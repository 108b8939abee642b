#include "core/hub/MessageHub.h"
#include "core/hub/PublishWatcher.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <unordered_map>

namespace Quillmoor {

void* EventCast(const EventType& from, void* object, const EventType& target) {
    if (&from == &target) return object;
    for (int i = 0; i < from.baseCount; ++i) {
        const EventBaseLink& link = from.bases[i];
        if (void* p = EventCast(link.type(), link.upcast(object), target)) return p;
    }
    return nullptr;
}

namespace {
std::atomic<uint64_t> nextHubId{1};
}  // namespace

struct ThreadSnapshot {
    uint64_t version = 0;
    std::shared_ptr<const MessageHub::Snapshot> snapshot;
    // Deliveries of this hub running on this thread, and the snapshots
    // replaced while they run: each delivery walks the snapshot it started
    // with, so a replaced one lives until the outermost delivery ends.
    int depth = 0;
    std::vector<std::shared_ptr<const MessageHub::Snapshot>> retired;
    // The type this thread published last without bases, and its subscribers
    // in `snapshot` (null: none): most publishers repeat one type.
    const EventType* lastType = nullptr;
    const MessageHub::SubscriberListType* lastList = nullptr;
};

namespace {
// Keyed by hub id, never by address, so a new hub at the address of a
// destroyed one never sees the old snapshot. Most threads publish to one hub,
// so the last entry used is kept at hand. Map entries never move.
thread_local std::unordered_map<uint64_t, ThreadSnapshot> snapshots;
thread_local uint64_t lastHubId = 0;
thread_local ThreadSnapshot* lastSnapshot = nullptr;

ThreadSnapshot& SnapshotOf(uint64_t hubId) {
    if (lastHubId == hubId) return *lastSnapshot;
    ThreadSnapshot& entry = snapshots[hubId];
    lastHubId = hubId;
    lastSnapshot = &entry;
    return entry;
}

struct DeliveryScope {
    ThreadSnapshot& entry;
    explicit DeliveryScope(ThreadSnapshot& e) : entry(e) { ++entry.depth; }
    ~DeliveryScope() {
        if (--entry.depth == 0 && !entry.retired.empty()) entry.retired.clear();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

using SubscriberList = MessageHub::SubscriberListType;
using Merged = MessageHub::Snapshot::Merged;

void Deliver(MessageHub::Subscription& sub, void* object) {
    if (sub.active.load(std::memory_order_acquire)) sub.handler(object);
}
}  // namespace

namespace {
size_t SlotOf(const EventType* type, size_t mask) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}
}  // namespace

const MessageHub::SubscriberListType* MessageHub::Snapshot::Find(const EventType* type) const {
    if (byType.empty()) return nullptr;
    const size_t mask = byType.size() - 1;
    for (size_t i = SlotOf(type, mask);; i = (i + 1) & mask) {
        const Slot& slot = byType[i];
        if (slot.type == type) return &slot.subscribers;
        if (!slot.type) return nullptr;
    }
}

MessageHub::SubscriberListType& MessageHub::Snapshot::Add(const EventType* type) {
    const size_t mask = byType.size() - 1;
    for (size_t i = SlotOf(type, mask);; i = (i + 1) & mask) {
        Slot& slot = byType[i];
        if (!slot.type) slot.type = type;
        if (slot.type == type) return slot.subscribers;
    }
}

namespace {
// Walks the bases depth first, each reached type once (a base reached twice
// is delivered once, as the first path reaches it), noting the view of every
// type and the subscribers of each.
void WalkBasesForMerge(const MessageHub::Snapshot& snapshot, const EventType& type, int from,
                       void* (*upcast)(void*), Merged& out, std::vector<const EventType*>& seen,
                       std::vector<const SubscriberList*>& lists) {
    if (std::find(seen.begin(), seen.end(), &type) != seen.end()) return;
    seen.push_back(&type);
    const int view = static_cast<int>(out.views.size());
    out.views.push_back({from, upcast});
    lists.push_back(snapshot.Find(&type));
    for (int i = 0; i < type.baseCount; ++i) {
        const EventBaseLink& link = type.bases[i];
        WalkBasesForMerge(snapshot, link.type(), view, link.upcast, out, seen, lists);
    }
}

// The walk's working lists, kept by the thread so that a build after a change
// of the subscriptions seldom allocates; a build calls no handler, so it is
// never nested in another.
struct MergeScratch {
    std::vector<const EventType*> seen;
    std::vector<const SubscriberList*> lists;
    std::vector<int> renumbered;
};
thread_local MergeScratch mergeScratch;

void BuildMerged(const MessageHub::Snapshot& snapshot, const EventType& type, Merged& out) {
    out.type = &type;
    out.views.clear();
    out.targets.clear();
    MergeScratch& scratch = mergeScratch;
    scratch.seen.clear();
    scratch.lists.clear();
    WalkBasesForMerge(snapshot, type, -1, nullptr, out, scratch.seen, scratch.lists);
    // Only the views that lead to a subscriber are worth computing per
    // publish: marked from the leaves up (each view comes after the one it is
    // made from), then kept in order, each renumbered to its place.
    const size_t n = out.views.size();
    std::vector<int>& renumbered = scratch.renumbered;
    renumbered.assign(n, -1);
    for (size_t i = n; i-- > 0;) {
        const SubscriberList* list = scratch.lists[i];
        if (list && !list->empty()) renumbered[i] = 0;
        if (renumbered[i] == 0 && i > 0) renumbered[static_cast<size_t>(out.views[i].from)] = 0;
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && renumbered[i] < 0) continue;
        Merged::View v = out.views[i];
        if (i > 0) v.from = renumbered[static_cast<size_t>(v.from)];
        renumbered[i] = static_cast<int>(kept);
        out.views[kept++] = v;
        if (const SubscriberList* list = scratch.lists[i]) {
            for (MessageHub::Subscription* sub : *list) out.targets.push_back({sub, renumbered[i]});
        }
    }
    out.views.resize(kept);
    std::sort(out.targets.begin(), out.targets.end(), [](const Merged::Target& a, const Merged::Target& b) {
        return a.subscription->order < b.subscription->order;
    });
}
}  // namespace

const MessageHub::Snapshot::Merged& MessageHub::Snapshot::MergedFor(const EventType& type) const {
    if (!mergedIndex.empty()) {
        const size_t mask = mergedIndex.size() - 1;
        for (size_t i = SlotOf(&type, mask); mergedIndex[i]; i = (i + 1) & mask) {
            if (mergedIndex[i]->type == &type) return *mergedIndex[i];
        }
    }
    if (mergedCount == merged.size()) merged.push_back(std::make_unique<Merged>());
    Merged& fresh = *merged[mergedCount++];
    BuildMerged(*this, type, fresh);
    // At most half full.
    if (mergedIndex.size() < 2 * mergedCount) {
        mergedIndex.assign(std::bit_ceil(4 * mergedCount), nullptr);
        for (size_t k = 0; k + 1 < mergedCount; ++k) {
            const size_t mask = mergedIndex.size() - 1;
            size_t i = SlotOf(merged[k]->type, mask);
            while (mergedIndex[i]) i = (i + 1) & mask;
            mergedIndex[i] = merged[k].get();
        }
    }
    const size_t mask = mergedIndex.size() - 1;
    size_t i = SlotOf(&type, mask);
    while (mergedIndex[i]) i = (i + 1) & mask;
    mergedIndex[i] = &fresh;
    return fresh;
}

MessageHub::MessageHub() : id_(nextHubId.fetch_add(1)) {}

MessageHub::~MessageHub() {
    if (lastHubId == id_) {
        lastHubId = 0;
        lastSnapshot = nullptr;
    }
    snapshots.erase(id_);
}

SubscriptionToken MessageHub::SubscribeRaw(const EventType& type, RawHandler handler) {
    if (!handler) throw std::invalid_argument("MessageHub.Subscribe: the handler is null (obj)");
    auto sub = std::make_shared<Subscription>();
    sub->type = &type;
    sub->handler = std::move(handler);
    sub->token = loom::Guid::NewGuid();
    std::lock_guard lock(mutex_);
    sub->order = nextOrder_++;
    subscriptions_.push_back(sub);
    version_.fetch_add(1, std::memory_order_release);
    return sub->token;
}

bool MessageHub::RemoveLocked(const SubscriptionToken& token) {
    auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                           [&](const std::shared_ptr<Subscription>& s) { return s->token == token; });
    if (it == subscriptions_.end()) return false;
    // Snapshots of every thread still hold the subscription: switching it off
    // removes it from all of them at once.
    (*it)->active.store(false, std::memory_order_release);
    subscriptions_.erase(it);
    return true;
}

void MessageHub::Unsubscribe(const SubscriptionToken& token) {
    std::lock_guard lock(mutex_);
    if (RemoveLocked(token)) version_.fetch_add(1, std::memory_order_release);
}

void MessageHub::Unsubscribe(TokenList& tokens) {
    {
        std::lock_guard lock(mutex_);
        bool changed = false;
        for (const auto& t : tokens) changed = RemoveLocked(t) || changed;
        if (changed) version_.fetch_add(1, std::memory_order_release);
    }
    tokens.clear();
}

size_t MessageHub::SubscriptionCount() const {
    std::lock_guard lock(mutex_);
    return subscriptions_.size();
}

void MessageHub::Refresh(ThreadSnapshot& entry) {
    // Subscriptions change in bursts (objects appearing), each followed by a
    // publish: when no delivery walks this thread's snapshot, it is refilled
    // in place, so its lists keep their room and a refresh rarely allocates.
    std::shared_ptr<Snapshot> fresh;
    if (entry.depth == 0 && entry.snapshot && entry.snapshot.use_count() == 1) {
        fresh = std::const_pointer_cast<Snapshot>(std::move(entry.snapshot));
        // Released before the lock: the last reference to a removed
        // subscription destroys its handler, which may use the hub.
        fresh->all.clear();
    } else {
        fresh = std::make_shared<Snapshot>();
    }
    {
        std::lock_guard lock(mutex_);
        fresh->all = subscriptions_;
        entry.version = version_.load(std::memory_order_relaxed);
    }
    // At most half full, so a look-up ends at an empty slot soon.
    fresh->byType.resize(std::bit_ceil(2 * fresh->all.size() + 2));
    for (Snapshot::Slot& slot : fresh->byType) {
        slot.type = nullptr;
        slot.subscribers.clear();
    }
    for (const auto& sub : fresh->all) fresh->Add(sub->type).push_back(sub.get());
    // The merged lists are made again as each type is next published.
    fresh->mergedCount = 0;
    std::fill(fresh->mergedIndex.begin(), fresh->mergedIndex.end(), nullptr);
    // A nested publish after a change of the list replaces the thread's
    // snapshot, never the one an outer delivery is walking.
    if (entry.depth > 0 && entry.snapshot) entry.retired.push_back(std::move(entry.snapshot));
    entry.snapshot = std::move(fresh);
    entry.lastType = nullptr;
}

namespace {
std::atomic<PublishWatcher> publishWatcher{nullptr};
}  // namespace

void SetPublishWatcher(PublishWatcher watcher) {
    publishWatcher.store(watcher, std::memory_order_release);
}

void MessageHub::PublishRaw(const EventType& type, void* message) {
    if (!message) return;
    if (PublishWatcher watcher = publishWatcher.load(std::memory_order_acquire)) [[unlikely]]
        watcher(type);
    ThreadSnapshot& entry = SnapshotOf(id_);
    if (!entry.snapshot || entry.version != version_.load(std::memory_order_acquire)) [[unlikely]] {
        Refresh(entry);
    }
    const Snapshot& snapshot = *entry.snapshot;
    DeliveryScope scope(entry);

    if (type.baseCount == 0) {
        if (entry.lastType != &type) {
            entry.lastType = &type;
            entry.lastList = snapshot.Find(&type);
        }
        if (const SubscriberList* list = entry.lastList) {
            for (Subscription* sub : *list) Deliver(*sub, message);
        }
        return;
    }
    const Snapshot::Merged& merged = snapshot.MergedFor(type);
    if (merged.targets.empty()) return;
    // The event as each base with subscribers; hierarchies are shallow.
    constexpr size_t kInPlace = 16;
    void* inPlace[kInPlace];
    std::unique_ptr<void*[]> onHeap;
    void** views = inPlace;
    if (merged.views.size() > kInPlace) {
        onHeap = std::make_unique<void*[]>(merged.views.size());
        views = onHeap.get();
    }
    views[0] = message;
    for (size_t i = 1; i < merged.views.size(); ++i) {
        const Snapshot::Merged::View& v = merged.views[i];
        views[i] = v.upcast(views[v.from]);
    }
    for (const Snapshot::Merged::Target& t : merged.targets) Deliver(*t.subscription, views[t.view]);
}

}  // namespace Quillmoor
