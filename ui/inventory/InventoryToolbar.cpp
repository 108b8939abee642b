/*
 * Connects the home space to the inventory screens. InstallInventoryScreens runs first: it
 * registers the factories and puts the widget in the toolbar slot. The home space then drives Open
 * and Release, which both work on the one binder that Binder() looks up in UIService, so the
 * widget keeps no state.
 */
#include "ui/inventory/InventoryToolbar.h"

#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "inventory/InventoryManager.h"
#include "missions/DialogueBridges.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIWidgets.h"
#include "ui/inventory/BackpackViewLogic.h"
#include "ui/inventory/InventorySystemUI.h"
#include "ui/inventory/InventoryViewLogic.h"
#include "ui/inventory/UseItemPopupViewLogic.h"

namespace Quillmoor::InventoryUI {

namespace {
InventorySystemUI* Binder() {
    return dynamic_cast<InventorySystemUI*>(UIService::inventorySystemUI());
}
}  // namespace

void InventoryToolbarWidget::Open(HomeSpaceViewLogic&, loom::ui::UIComponent* phoneView) {
    if (!UIToggleMediator::IsRegistered(EUIToggle::Inventory))
        UIToggleMediator::Register(EUIToggle::Inventory);
    auto* binder = Binder();
    // Without a binder or a phone view nothing is bound and no data is requested.
    if (!binder || !phoneView) return;
    binder->SetupInventorySystemUI(phoneView);
    binder->RegisterPopupView(phoneView);
    binder->RegisterInventoryList("Toolbar", phoneView->GetChild<loom::ui::UIList>("ToolbarListButton"), {},
                                  nullptr);
    // Requested last, so the host, popup view and toolbar list are already registered when data
    // comes in.
    if (auto* manager = Inventory::InventoryManager::Instance()) manager->RequestDataFromUIView();
}

void InventoryToolbarWidget::Release(HomeSpaceViewLogic&) {
    if (auto* binder = Binder()) binder->Reset();
}

void InstallInventoryScreens() {
    InstallInventorySystemUI();
    RegisterInventoryScreen();
    RegisterUseItemPopupScreen();
    RegisterBackpackScreen();
    BackpackViewLogic::messageSystem = [] { return Missions::DialogueSystemUtilities::Messages(); };
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::Toolbar, std::make_shared<InventoryToolbarWidget>());
}

}  // namespace Quillmoor::InventoryUI
