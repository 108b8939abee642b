#pragma once
// The hub behind IMessageHub. The subscription list is guarded by one lock,
// held only while the list is changed or copied. Each thread delivers from its
// own snapshot of the list, taken again only after the list changed, so a
// publish with unchanged subscriptions takes no lock and allocates nothing.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/hub/IMessageHub.h"

namespace Quillmoor {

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

    struct Subscription {
        const EventType* type;
        RawHandler handler;
        SubscriptionToken token;
        std::atomic<bool> active{true};
    };
    using List = std::vector<std::shared_ptr<Subscription>>;

private:
    std::shared_ptr<const List> Snapshot();
    bool RemoveLocked(const SubscriptionToken& token);

    const uint64_t id_;
    mutable std::mutex mutex_;
    List subscriptions_;
    std::atomic<uint64_t> version_{1};
};

}  // namespace Quillmoor
