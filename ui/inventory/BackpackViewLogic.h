#pragma once
// The backpack popup: the backpack's slots, the craftable recipes and, when
// opened for a station, the station's input and output slots side by side,
// moved between by drag and drop through the shared slot binder. It also
// shows or hides its drag tutorial on the dialogue content's messages.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/dialogue/MessageSystem.h"

namespace Quillmoor {

struct ResponseUIToggleEvent;
class InventoryList;
namespace Backpack {
class UI_BackpackView;
class UI_InventoryList;
}  // namespace Backpack
namespace BackpackPrepare {
class UI_BackpackPrepareView;
}

namespace InventoryUI {

class InventorySystemUI;

class BackpackViewLogic final : public ViewLogic, public loom::dialogue::IMessageHandler {
public:
    // The dialogue content's message system; none: no tutorial messages.
    static inline std::function<loom::dialogue::MessageSystem*()> messageSystem;

    explicit BackpackViewLogic(const ScreenInputs& in);
    ~BackpackViewLogic() override;
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    void ExitBackpack();
    void SetCraftingPanelVisibility();
    const std::optional<std::string>& stationInstanceId() const { return _stationInstanceId; }
    // The craftable recipes, one slot each, kept for the whole run.
    static InventoryList& CraftingList();

private:
    void InitInventorySystem();
    // The crafting manager starts once, on the first opening, with the list.
    void StartCrafting();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    std::string StationList(const char* kind) const { return _stationInstanceId.value_or("") + "_" + kind; }

    std::shared_ptr<Backpack::UI_BackpackView> _backpackView;
    InventorySystemUI* _inventorySystem = nullptr;
    std::optional<std::string> _stationInstanceId;
    loom::dialogue::MessageSystem* _messages = nullptr;
};

void RegisterBackpackScreen();

// A preparation layout: the backpack, the "Inventory" list and the toolbar
// side by side. No screen of the registry opens it; a screen that wants it
// registers it under its own id with RegisterBackpackPrepareScreen.
class BackpackPrepareViewLogic final : public ViewLogic {
public:
    BackpackPrepareViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub,
                             std::string packageName, std::string viewName, EViewLogicID id,
                             InventoryManager* inventoryManager);
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;
    void BackButtonOnClick();

private:
    void InitInventorySystem();
    // The three ids and the lists this layout binds them to.
    std::vector<std::pair<std::string, Backpack::UI_InventoryList*>> Lists() const;

    std::shared_ptr<BackpackPrepare::UI_BackpackPrepareView> _backpackPrepareView;
    InventoryManager* _inventoryManager = nullptr;
    InventorySystemUI* _inventorySystem = nullptr;
};

// Opens the preparation layout (package "BackpackPrepare") as screen `id`.
void RegisterBackpackPrepareScreen(EViewLogicID id);

}  // namespace InventoryUI
}  // namespace Quillmoor
