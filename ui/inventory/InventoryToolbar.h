#pragma once
// The home space's inventory toolbar: on the screen's opening it gives the
// shared binder the phone view as host and drag-icon view and binds the
// toolbar list under "Toolbar"; on removal it resets the binder. Installing
// it also takes the inventory popup's toggle over from the home screen.

#include "ui/home/HomeSpaceWidgets.h"

namespace Quillmoor::InventoryUI {

class InventoryToolbarWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override;
    void Release(HomeSpaceViewLogic& screen) override;
};

// Installs the binder factory, the toolbar widget and the inventory screens.
void InstallInventoryScreens();

}  // namespace Quillmoor::InventoryUI
