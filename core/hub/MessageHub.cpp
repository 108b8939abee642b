#include "core/hub/MessageHub.h"

#include <algorithm>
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

struct ThreadSnapshot {
    uint64_t version = 0;
    std::shared_ptr<const MessageHub::List> list;
};
// Keyed by hub id, never by address, so a new hub at the address of a
// destroyed one never sees the old snapshot.
thread_local std::unordered_map<uint64_t, ThreadSnapshot> snapshots;
}  // namespace

MessageHub::MessageHub() : id_(nextHubId.fetch_add(1)) {}

MessageHub::~MessageHub() { snapshots.erase(id_); }

SubscriptionToken MessageHub::SubscribeRaw(const EventType& type, RawHandler handler) {
    if (!handler) throw std::invalid_argument("MessageHub.Subscribe: the handler is null (obj)");
    auto sub = std::make_shared<Subscription>();
    sub->type = &type;
    sub->handler = std::move(handler);
    sub->token = loom::Guid::NewGuid();
    std::lock_guard lock(mutex_);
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

std::shared_ptr<const MessageHub::List> MessageHub::Snapshot() {
    ThreadSnapshot& snap = snapshots[id_];
    uint64_t current = version_.load(std::memory_order_acquire);
    if (!snap.list || snap.version != current) {
        std::lock_guard lock(mutex_);
        snap.list = std::make_shared<const List>(subscriptions_);
        snap.version = version_.load(std::memory_order_relaxed);
    }
    return snap.list;
}

void MessageHub::PublishRaw(const EventType& type, void* message) {
    // The delivery keeps its own reference: a nested publish after a change of
    // the list replaces the thread's snapshot, never the one being walked.
    std::shared_ptr<const List> list = Snapshot();
    for (const auto& sub : *list) {
        if (!sub->active.load(std::memory_order_acquire)) continue;
        if (void* target = EventCast(type, message, *sub->type)) sub->handler(target);
    }
}

}  // namespace Quillmoor
