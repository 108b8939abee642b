#pragma once
// The screen registry: built once at boot, it loads the start packages,
// creates the view manager, hands the hub to ViewHelper, creates one logic
// object per screen family and one view logic per screen, and registers each
// under its id. Afterwards it forwards the per-frame update.
//
// Screens whose subsystems are not built yet are registered as placeholders
// (a plain view logic and logic object under the screen's names). A later
// subsystem puts its own classes in with SetViewLogicFactory and
// SetLogicFactory before Initialize, so this layer never includes it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/ui/ViewLogic.h"
#include "core/ui/ViewManager.h"
#include "platform/engine/EngineLocal.h"

namespace loom::ui {
class UIComponent;
}

namespace Quillmoor {

namespace MyAddressables {
class AddressablesManager;
}
namespace Localization {
class LocalizationManager;
}
namespace Inventory {
class InventoryManager;
}
using Inventory::InventoryManager;
class UserRuntimeData;

// The shared inventory drag-and-drop binder as the host screens (HUD, home
// space) see it. This base does nothing; the inventory screens install the
// real one with SetInventorySystemUIFactory before Initialize.
class InventorySystemUI {
public:
    virtual ~InventorySystemUI() = default;
    // The host screen's view: the drag icon is made once and returns here.
    virtual void SetupInventorySystemUI(loom::ui::UIComponent* /*hostView*/) {}
    // The drag icon is drawn above this view from now on.
    virtual void RegisterPopupView(loom::ui::UIComponent* /*popupView*/) {}
    // The host screen is removed: every binding and the drag icon go.
    virtual void Reset() {}
};

struct ScreenInputs {
    std::shared_ptr<SystemLogic> logic;  // none for screens without one
    IMessageHub* hub = nullptr;
    std::string packageName;
    std::string viewName;
    EViewLogicID id{};
    InventoryManager* inventoryManager = nullptr;
    MyAddressables::AddressablesManager* addressablesManager = nullptr;
};

struct ScreenEntry {
    EViewLogicID id;
    const char* viewName;
    const char* viewLogicClass;
    const char* logicClass;  // empty: no logic object
    bool popup;              // opened with AddPopup rather than ChangeView
};

class UIService {
public:
    using ViewLogicFactory = std::function<std::shared_ptr<IViewLogic>(const ScreenInputs&)>;
    using LogicFactory =
        std::function<std::shared_ptr<SystemLogic>(UserRuntimeData*, IMessageHub*, InventoryManager*)>;

    static void Initialize(MyAddressables::AddressablesManager* addressablesManager,
                           Localization::LocalizationManager* localizationManager);
    static void OnUpdate();
    // Drops the registry and the view manager's subscriptions (end of a run).
    static void Shutdown();

    static InventorySystemUI* inventorySystemUI() { return _inventorySystemUI.Get().get(); }
    static ViewManager* viewManager() { return _viewManager.Get().get(); }
    // The logic object made for a class name ("LoginLogic"), or null.
    static std::shared_ptr<SystemLogic> GetLogic(const std::string& logicClass);

    static void SetViewLogicFactory(EViewLogicID id, ViewLogicFactory factory);
    static void SetLogicFactory(const std::string& logicClass, LogicFactory factory);
    using InventorySystemUIFactory = std::function<std::unique_ptr<InventorySystemUI>()>;
    // Who makes the shared inventory binder at start-up; none: the base one.
    static void SetInventorySystemUIFactory(InventorySystemUIFactory factory);
    static void SetUserRuntimeData(UserRuntimeData* data) { _userRuntimeData = data; }
    static void SetInventoryManager(InventoryManager* manager) { _inventoryManager = manager; }

    // The registry in its order of registration.
    static const std::vector<ScreenEntry>& Registry();
    // The logic classes in their order of creation.
    static const std::vector<std::string>& LogicOrder();

private:
    static inline loom::DeviceSlot<IMessageHub> _messageHub;
    static inline loom::DeviceSlot<UserRuntimeData> _userRuntimeData;
    static inline loom::DeviceSlot<InventoryManager> _inventoryManager;
    static inline loom::DeviceSlot<MyAddressables::AddressablesManager> _addressablesManager;
    static inline loom::DeviceSlot<Localization::LocalizationManager> _localizationManager;
    static inline loom::DeviceValue<std::unique_ptr<ViewManager>> _viewManager;
    static inline loom::DeviceValue<std::vector<std::pair<std::string, std::shared_ptr<SystemLogic>>>>
        _logics;
    static inline loom::DeviceValue<std::unique_ptr<InventorySystemUI>> _inventorySystemUI;
};

// A screen whose own class comes with a later subsystem: it shows its root
// and nothing more.
class PlaceholderViewLogic final : public ViewLogic {
public:
    PlaceholderViewLogic(const ScreenInputs& in, std::string className)
        : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
          className_(std::move(className)),
          logic_(in.logic) {}
    const std::string& className() const { return className_; }
    const std::shared_ptr<SystemLogic>& logic() const { return logic_; }

private:
    std::string className_;
    std::shared_ptr<SystemLogic> logic_;
};

class PlaceholderLogic final : public SystemLogic {
public:
    PlaceholderLogic(std::string className, UserRuntimeData* data, IMessageHub* hub)
        : SystemLogic(data, hub), className_(std::move(className)) {}
    const std::string& className() const { return className_; }

private:
    std::string className_;
};

}  // namespace Quillmoor
