#pragma once
// Event channels: callback slots that objects wired to the same asset raise
// and listen to.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor {

// A described asset.
class DescriptionBaseSO {
public:
    virtual ~DescriptionBaseSO() = default;
    std::string Description;
};

class VoidEventChannelSO : public DescriptionBaseSO {
public:
    std::function<void()> OnEventRaised;
    // Calls the callback if one is set.
    void RaiseEvent() {
        if (OnEventRaised) OnEventRaised();
    }
};

class BoolFuncEventChannelSO : public DescriptionBaseSO {
public:
    using Listener = std::function<bool()>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener) {
        listeners_.push_back({++nextId_, std::move(listener)});
        return nextId_;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    // Calls every listener in registration order, all of them, and returns
    // the OR of their results; false without listeners.
    bool RaiseEvent() {
        const std::vector<Entry> snapshot = listeners_;
        bool any = false;
        for (const Entry& e : snapshot) {
            if (e.listener && e.listener()) any = true;
        }
        return any;
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 0;
};

}  // namespace Quillmoor
