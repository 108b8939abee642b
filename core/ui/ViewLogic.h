#pragma once
// A screen: a view-logic object registered under a screen id, owning the view
// of its root object, and a logic object that carries the screen family's
// data work across openings. Screens subscribe to the hub while they are
// open; every token goes into tokenList and is released when the screen is
// removed, or when the view manager goes while the screen is still open.

#include <memory>
#include <optional>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/View.h"

namespace Quillmoor {

class UserRuntimeData;

class ISystemLogic {
public:
    virtual ~ISystemLogic() = default;
};

class SystemLogic : public ISystemLogic {
public:
    SystemLogic(UserRuntimeData* userRuntimeData_, IMessageHub* hub)
        : userRuntimeData(userRuntimeData_), messageHub(hub) {}

    UserRuntimeData* userRuntimeData = nullptr;  // may be absent
    IMessageHub* messageHub = nullptr;
};

class IViewLogic {
public:
    virtual ~IViewLogic() = default;
    // Absent view information is a null pointer.
    virtual void CreateView(const ViewInfo* viewInfo) = 0;
    virtual void RemoveView() = 0;
    virtual void SetViewVisible(bool isVisible) = 0;
    virtual bool IsCreated() = 0;
    virtual bool IsPopup() const = 0;
    virtual void CreatePopup(const ViewInfo* viewInfo) = 0;
    virtual void CallRemoveSelf() = 0;
    virtual void CallRemoveAll(bool onlyPopup) = 0;
    virtual void OnBeforeRemove() = 0;
    virtual void OnUpdate() = 0;
    // Drops the screen's subscriptions when the screens go without being
    // removed (a shutdown), so a later event reaches none of them.
    virtual void ReleaseSubscriptions() {}
};

class ViewLogic : public IViewLogic {
public:
    // The base keeps no logic object: each screen keeps its own, typed.
    ViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub, std::string packageName,
              std::string viewName, EViewLogicID id);

    void CreateView(const ViewInfo* viewInfo) override;
    void CreatePopup(const ViewInfo* viewInfo) override;
    void RemoveView() override;
    void SetViewVisible(bool isVisible) override;
    bool IsCreated() override;
    bool IsPopup() const override { return isPopup; }
    void CallRemoveSelf() override;
    void CallRemoveAll(bool onlyPopup) override;
    void OnBeforeRemove() override;
    void OnUpdate() override {}
    void ReleaseSubscriptions() override {
        if (messageHub) messageHub->Unsubscribe(tokenList);
        tokenList.clear();
    }
    // Puts the root above every other screen object.
    void MoveToFront();

    EViewLogicID id() const { return viewId; }
    View& GetView() { return *view; }

protected:
    // The root as the screen's generated class; null when it is of another class.
    template <class T>
    std::shared_ptr<T> RootAs() const {
        return std::dynamic_pointer_cast<T>(view->fairyUI);
    }
    // Reads one entry of the view information; nothing when absent or of
    // another type.
    template <class T>
    std::optional<T> Info(const char* key) const {
        if (!viewInfo) return std::nullopt;
        auto it = viewInfo->find(key);
        if (it == viewInfo->end()) return std::nullopt;
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return std::nullopt;
    }

    std::unique_ptr<View> view;
    EViewLogicID viewId;
    IMessageHub* messageHub;
    TokenList tokenList;
    bool isPopup = false;
    std::optional<ViewInfo> viewInfo;
};

// Typed hold of a screen's own logic class: an object of another class counts
// as none.
template <class L>
std::shared_ptr<L> LogicAs(const std::shared_ptr<SystemLogic>& logic) {
    return std::dynamic_pointer_cast<L>(logic);
}

}  // namespace Quillmoor
