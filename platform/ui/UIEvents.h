#pragma once
// Input events of the UI: a context handed to every handler, and the list of
// handlers of one event, run in the order they were added.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Vector2.h"

namespace loom::ui {

class UIObject;

struct InputEvent {
    Vector2 position;  // stage coordinates: pixels of the UI root, y grows downward
    int touchId = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    int clickCount = 1;
    bool isDoubleClick() const { return clickCount == 2; }
};

class EventContext {
public:
    UIObject* sender = nullptr;     // whose listener runs
    UIObject* initiator = nullptr;  // where the event started
    InputEvent inputEvent;
    std::any data;

    // Cancels the default action (a drag start that is prevented does not drag).
    void PreventDefault() { defaultPrevented_ = true; }
    bool isDefaultPrevented() const { return defaultPrevented_; }
    // Stops the event from bubbling to the parents.
    void StopPropagation() { stopped_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    // The object keeps receiving this touch's move and end events even when
    // the touch leaves it.
    void CaptureTouch() { captureTouch_ = true; }
    bool touchCaptured() const { return captureTouch_; }

private:
    bool defaultPrevented_ = false;
    bool stopped_ = false;
    bool captureTouch_ = false;
};

using ListenerId = uint64_t;

class EventListener {
public:
    using Callback = std::function<void(EventContext&)>;

    ListenerId Add(Callback cb);
    ListenerId Add(std::function<void()> cb) {
        return Add(Callback([cb = std::move(cb)](EventContext&) { cb(); }));
    }
    // Replaces every handler with this one.
    ListenerId Set(Callback cb) {
        Clear();
        return Add(std::move(cb));
    }
    ListenerId Set(std::function<void()> cb) {
        Clear();
        return Add(std::move(cb));
    }
    bool Remove(ListenerId id);
    void Clear();
    bool isEmpty() const { return handlers_.empty(); }
    size_t count() const { return handlers_.size(); }
    // Runs the handlers present when the call starts; one removed meanwhile
    // does not run.
    void Call(EventContext& context) const;

private:
    struct Handler {
        ListenerId id;
        std::shared_ptr<Callback> cb;
    };
    std::vector<Handler> handlers_;
    ListenerId nextId_ = 0;
};

}  // namespace loom::ui
