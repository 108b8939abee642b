#pragma once
// The hub behind IMessageHub. The subscription list is guarded by one lock,
// held only while the list is changed or copied. Each thread delivers from its
// own snapshot of the list, taken again only after the list changed, so a
// publish with unchanged subscriptions takes no lock and allocates nothing.
// A snapshot files the subscriptions by event type, so a publish visits only
// the subscribers of its type and of its bases, whatever else is subscribed.
// For a type with bases, the first publish after a change of the list merges
// the subscribers of the type and of all its bases into one list in
// subscription order, kept with the snapshot; later publishes of the type
// walk that list, each entry with the event as the base it subscribed to.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/hub/IMessageHub.h"

namespace Quillmoor {

// One thread's view of one hub (defined with the hub).
struct ThreadSnapshot;

class MessageHub final : public IMessageHub {
public:
    MessageHub();
    ~MessageHub() override;
    MessageHub(const MessageHub&) = delete;
    MessageHub& operator=(const MessageHub&) = delete;

    using IMessageHub::Unsubscribe;
    void Unsubscribe(const SubscriptionToken& token) override;
    void Unsubscribe(TokenList& tokens) override;
    SubscriptionToken SubscribeRaw(const EventType& type, RawHandler handler) override;
    void PublishRaw(const EventType& type, void* message) override;

    size_t SubscriptionCount() const;

    // What a delivery reads comes first, on one cache line.
    struct Subscription {
        const EventType* type;
        // Subscription order across all types, to merge the lists of a type
        // and its bases back into that order.
        uint64_t order = 0;
        std::atomic<bool> active{true};
        RawHandler handler;
        SubscriptionToken token;
    };
    using List = std::vector<std::shared_ptr<Subscription>>;
    using SubscriberListType = std::vector<Subscription*>;
    // The list as one thread delivers from it, filed by subscribed type; each
    // type's subscriptions stay in subscription order.
    struct Snapshot {
        List all;
        // Open addressing on the type's address, a power of two in size.
        struct Slot {
            const EventType* type = nullptr;
            SubscriberListType subscribers;
        };
        std::vector<Slot> byType;
        const SubscriberListType* Find(const EventType* type) const;
        SubscriberListType& Add(const EventType* type);

        // Everything a publish of one type with bases reaches.
        struct Merged {
            const EventType* type = nullptr;
            // The event as each base that has subscribers (or leads to one),
            // in the order a walk over the bases first meets them: entry 0 is
            // the event itself, every other one the upcast of an earlier one.
            struct View {
                int from;
                void* (*upcast)(void*);
            };
            std::vector<View> views;
            struct Target {
                Subscription* subscription;
                int view;
            };
            // In subscription order.
            std::vector<Target> targets;
        };
        // The merged lists this thread built since the list last changed.
        // Built while deliveries may walk others, so each stays where it is;
        // a refill keeps them for reuse.
        mutable std::vector<std::unique_ptr<Merged>> merged;
        mutable size_t mergedCount = 0;
        // Open addressing on the type's address over merged[0, mergedCount).
        mutable std::vector<Merged*> mergedIndex;
        const Merged& MergedFor(const EventType& type) const;
    };

private:
    // Takes a new snapshot of the list for this thread (the list changed).
    void Refresh(ThreadSnapshot& entry);
    bool RemoveLocked(const SubscriptionToken& token);

    const uint64_t id_;
    mutable std::mutex mutex_;
    List subscriptions_;
    uint64_t nextOrder_ = 0;
    std::atomic<uint64_t> version_{1};
};

}  // namespace Quillmoor
