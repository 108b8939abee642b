#pragma once
// The one stack of open screens. It answers the screen events of the hub:
// opens full views and popups by id (loading their packages first), hides
// and shows the screen below a popup, removes one screen or all of them, and
// announces every change. Full views and popups share the stack; the last id
// of the open list is on top, and an id is in it at most once.

#include <memory>
#include <utility>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/ui/ViewLogic.h"

namespace Quillmoor {

struct CreateViewEvent;
struct CreatePopupEvent;
struct SetViewVisibleEvent;
struct RemoveViewEvent;
struct RemoveAllViewsEvent;

class ViewManager {
public:
    explicit ViewManager(IMessageHub* hub);
    ~ViewManager();
    ViewManager(const ViewManager&) = delete;
    ViewManager& operator=(const ViewManager&) = delete;

    // A second registration of an id replaces the first.
    void AddViewLogic(EViewLogicID id, std::shared_ptr<IViewLogic> viewLogic);
    // Once a frame: OnUpdate of every created screen, in registration order.
    void OnUpdate();

    IViewLogic* GetViewLogic(EViewLogicID id) const;
    const std::vector<EViewLogicID>& openedViewLogicIDs() const { return _openedViewLogicIDs; }

private:
    void OnCreateViewEvent(CreateViewEvent& e);
    void OnCreatePopupEvent(CreatePopupEvent& e);
    void OnSetViewVisibleEvent(SetViewVisibleEvent& e);
    void OnRemoveViewEvent(RemoveViewEvent& e);
    void OnRemoveAllViewsEvent(RemoveAllViewsEvent& e);
    void AddNewView(EViewLogicID id, const ViewInfo& viewInfo, bool isPopup, bool hideLastView);
    void RemoveOne(EViewLogicID id, const ViewInfo& viewInfo);
    bool IsOpen(EViewLogicID id) const;

    IMessageHub* _messageHub;
    TokenList _tokenList;
    std::vector<std::pair<EViewLogicID, std::shared_ptr<IViewLogic>>> _allViewLogics;
    std::vector<EViewLogicID> _openedViewLogicIDs;
};

}  // namespace Quillmoor
