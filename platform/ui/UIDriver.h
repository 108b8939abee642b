#pragma once
// Drives the UI headless, as a player would: finds objects by path, reads
// their state, and clicks, touches and drags them through the stage, so hit
// testing, capture and covering popups apply exactly as on a device.
//
// A path is a list of names separated by '/', starting at a child of the UI
// root ("GenericPopUpView/EnterButton"); the first name matches the top-most
// root child of that name.

#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"
#include "platform/ui/UIRoot.h"

namespace loom::ui {

class UIDriver {
public:
    explicit UIDriver(UIRoot* root = UIRoot::inst()) : root_(root) {}

    UIObject* Find(std::string_view path) const;
    template <class T>
    T* Get(std::string_view path) const {
        return dynamic_cast<T*>(Find(path));
    }
    bool Exists(std::string_view path) const { return Find(path) != nullptr; }
    // On stage: the object and all its parents are shown.
    bool IsShown(std::string_view path) const;
    // The text of a text field, or the title of a button; empty otherwise.
    std::string Text(std::string_view path) const;
    // The selected page of a component's controller.
    std::string Page(std::string_view path, std::string_view controller) const;

    // A tap on the object's centre. False, with nothing done, when the object
    // is missing or not on stage; false after the tap when something else
    // took it (a covering popup).
    bool Click(std::string_view path, int button = 0);
    // The same tap on an object already found (one of several siblings of
    // one name, which a path cannot tell apart).
    bool Click(UIObject* object, int button = 0);
    bool DoubleClick(std::string_view path);
    bool TouchBegin(std::string_view path, int touchId = 0);
    void TouchMoveBy(Vector2 delta, int touchId = 0, int steps = 4);
    void TouchEnd(int touchId = 0);
    // Touch, move by delta in steps, release.
    bool Drag(std::string_view path, Vector2 delta, int steps = 4);

    // The tree below the root, one object a line, for failure messages.
    std::string Dump() const;

private:
    bool HitsObject(UIObject* object, Vector2 point) const;
    UIRoot* root_;
};

}  // namespace loom::ui
