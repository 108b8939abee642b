/*
 * Translates hub events into changes of the open-screen stack and into calls on the registered
 * view logics. Opening loads the package, pushes the id, creates the screen and then publishes
 * AddedViewEvent. Closing releases the package, removes the screen, drops the id and publishes a
 * removal event. Registered logics live in their own list and outlast each opening, so the same
 * object serves a screen every time it is shown.
 */
#include "core/ui/ViewManager.h"

#include <algorithm>

#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/ui/PackageManager.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {
// Screens read absent view information as none; the hub carries a map, so an
// empty one stands for "none given".
const ViewInfo* InfoOrNull(const ViewInfo& info) {
    return info.empty() ? nullptr : &info;
}
}  // namespace

// The handlers capture this, so their tokens are kept for the destructor to release. Without a hub
// the manager answers no events, but registration and OnUpdate still work.
ViewManager::ViewManager(IMessageHub* hub) : _messageHub(hub) {
    if (!_messageHub) return;
    _tokenList.push_back(
        _messageHub->Subscribe<CreateViewEvent>([this](CreateViewEvent& e) { OnCreateViewEvent(e); }));
    _tokenList.push_back(_messageHub->Subscribe<SetViewVisibleEvent>(
        [this](SetViewVisibleEvent& e) { OnSetViewVisibleEvent(e); }));
    _tokenList.push_back(
        _messageHub->Subscribe<RemoveViewEvent>([this](RemoveViewEvent& e) { OnRemoveViewEvent(e); }));
    _tokenList.push_back(_messageHub->Subscribe<RemoveAllViewsEvent>(
        [this](RemoveAllViewsEvent& e) { OnRemoveAllViewsEvent(e); }));
    _tokenList.push_back(
        _messageHub->Subscribe<CreatePopupEvent>([this](CreatePopupEvent& e) { OnCreatePopupEvent(e); }));
}

// Own handlers are released first, so no screen event can reach a manager being torn down. The
// open screens only lose their subscriptions here; RemoveView is not called.
ViewManager::~ViewManager() {
    if (_messageHub) _messageHub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // The screens still open go with it: what they listen to must not reach them after.
    for (auto& [id, logic] : _allViewLogics)
        if (logic) logic->ReleaseSubscriptions();
}

// Replacing keeps the old position in the list, and with it the place in the update order.
void ViewManager::AddViewLogic(EViewLogicID id, std::shared_ptr<IViewLogic> viewLogic) {
    for (auto& [key, logic] : _allViewLogics) {
        if (key == id) {
            logic = std::move(viewLogic);
            return;
        }
    }
    _allViewLogics.emplace_back(id, std::move(viewLogic));
}

IViewLogic* ViewManager::GetViewLogic(EViewLogicID id) const {
    for (auto& [key, logic] : _allViewLogics) {
        if (key == id) return logic.get();
    }
    return nullptr;
}

void ViewManager::OnUpdate() {
    // The copy also holds shared ownership, so a logic replaced during the loop stays alive.
    // IsCreated is asked at each turn, which skips a screen closed by an earlier update.
    auto all = _allViewLogics;  // a screen's update may open or close screens
    for (auto& [id, logic] : all) {
        if (logic && logic->IsCreated()) logic->OnUpdate();
    }
}

bool ViewManager::IsOpen(EViewLogicID id) const {
    return std::find(_openedViewLogicIDs.begin(), _openedViewLogicIDs.end(), id) != _openedViewLogicIDs.end();
}

// A full view that is already open is removed and built again with the new information, whereas a
// popup in the same position is ignored. The package is loaded before AddNewView, as View looks it
// up by name.
void ViewManager::OnCreateViewEvent(CreateViewEvent& e) {
    if (IsOpen(e.Id)) RemoveOne(e.Id, e.ViewInfo);
    PackageManager::AddPackage(ToString(e.Id));
    AddNewView(e.Id, e.ViewInfo, false, false);
}

void ViewManager::OnCreatePopupEvent(CreatePopupEvent& e) {
    if (IsOpen(e.Id)) {
        Logger::LogWarning("ViewManager.OnCreatePopupEvent: openedViews contains " + ToString(e.Id) +
                           "! Ignoring...");
        return;
    }
    PackageManager::AddPackage(ToString(e.Id));
    AddNewView(e.Id, e.ViewInfo, true, e.HideLastView);
}

void ViewManager::AddNewView(EViewLogicID id, const ViewInfo& viewInfo, bool isPopup, bool hideLastView) {
    // A shared copy keeps the logic alive through its own creation, even if its registration is
    // replaced meanwhile.
    std::shared_ptr<IViewLogic> viewLogic;
    for (auto& [key, l] : _allViewLogics) {
        if (key == id) viewLogic = l;
    }
    // An id with no registered logic never enters the stack and is not announced.
    if (!viewLogic) return;
    // Pushed before creation, so a screen opened while this one is being built lands above it.
    _openedViewLogicIDs.push_back(id);
    if (isPopup) {
        viewLogic->CreatePopup(InfoOrNull(viewInfo));
        if (hideLastView && _openedViewLogicIDs.size() >= 2) {
            // The screen just below the new top, looked up again: the popup's
            // creation may have changed the stack.
            auto at = std::find(_openedViewLogicIDs.begin(), _openedViewLogicIDs.end(), id);
            // Guards both ends: a popup at the bottom has nothing below it, and one that closed
            // itself during creation is no longer found. With A, B and popup P on the stack, B is
            // hidden.
            if (at != _openedViewLogicIDs.begin() && at != _openedViewLogicIDs.end()) {
                if (auto* below = GetViewLogic(*(at - 1))) below->SetViewVisible(false);
            }
        }
    } else {
        viewLogic->CreateView(InfoOrNull(viewInfo));
    }
    if (_messageHub) _messageHub->Publish(AddedViewEvent{id, viewInfo});
}

void ViewManager::RemoveOne(EViewLogicID id, const ViewInfo& viewInfo) {
    auto it = std::find(_openedViewLogicIDs.rbegin(), _openedViewLogicIDs.rend(), id);
    if (it == _openedViewLogicIDs.rend()) return;
    auto viewLogic = [&]() -> std::shared_ptr<IViewLogic> {
        for (auto& [key, l] : _allViewLogics) {
            if (key == id) return l;
        }
        return nullptr;
    }();
    if (viewLogic) PackageManager::RemovePackage(ToString(id));
    if (viewLogic) viewLogic->RemoveView();
    std::erase(_openedViewLogicIDs, id);
    if (!_openedViewLogicIDs.empty()) {
        // Undoes the hiding done by hideLastView: once P is removed from A, B, P, B is on top and
        // is shown again. This runs on each removal, hidden or not.
        if (auto* top = GetViewLogic(_openedViewLogicIDs.back())) top->SetViewVisible(true);
    }
    if (_messageHub) _messageHub->Publish(RemovedViewEvent{id, viewInfo});
}

void ViewManager::OnRemoveViewEvent(RemoveViewEvent& e) {
    // Copied: the screen's removal releases the event's owner.
    ViewInfo info = e.ViewInfo;
    RemoveOne(e.Id, info);
}

void ViewManager::OnRemoveAllViewsEvent(RemoveAllViewsEvent& e) {
    // Read before any removal, so the loop does not depend on the event object afterwards.
    bool onlyPopup = e.OnlyPopup;
    loom::Log::Info(
        "ViewManager.OnRemoveAllViewsEvent: removing all views... [Debug Info] _openedViewLogicIDs.Count: " +
        std::to_string(_openedViewLogicIDs.size()));
    while (!_openedViewLogicIDs.empty()) {
        EViewLogicID id = _openedViewLogicIDs.back();
        auto* viewLogic = GetViewLogic(id);
        // Asked before RemoveView, which resets the popup flag.
        bool popup = viewLogic && viewLogic->IsPopup();
        loom::Log::Info("ViewManager.OnRemoveAllViewsEvent: removing " + ToString(id) +
                        "... [Debug Info] viewLogic.IsPopup: " + (popup ? "True" : "False") +
                        ", e.OnlyPopup: " + (onlyPopup ? "True" : "False"));
        // Stops at the first full view from the top: with A full and B and C popups above it, C
        // and B go and A stays.
        if (onlyPopup && !popup) break;
        if (viewLogic) {
            PackageManager::RemovePackage(ToString(id));
            viewLogic->RemoveView();
        }
        // Runs even for an id without a logic, so each pass shrinks the stack and the loop ends.
        std::erase(_openedViewLogicIDs, id);
    }
    loom::Log::Info("ViewManager.OnRemoveAllViewsEvent: all views removed!");
    if (_messageHub) _messageHub->Publish<RemovedAllViewEvent>();
}

void ViewManager::OnSetViewVisibleEvent(SetViewVisibleEvent& e) {
    // An id without a screen, or a screen without a root, ignores it.
    if (auto* viewLogic = GetViewLogic(e.Id); viewLogic && viewLogic->IsCreated())
        viewLogic->SetViewVisible(e.IsVisible);
}

}  // namespace Quillmoor
