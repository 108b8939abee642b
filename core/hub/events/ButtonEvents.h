/*
 * Gives shop, settings, menu and advert buttons a struct of their own, so the type alone tells a
 * receiver which button was pressed. The two pack events at the end are the ones with fields,
 * because a pack there is identified by a name filled in at run time. A new button of the other
 * kind needs a new struct here, and a subscription wherever it is to be reported.
 */
#pragma once
// Hub events of button presses, published before the button acts; analytics
// reports them. Fieldless ones may be published without an event object.

#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

// Shop screen.
struct IAPNewPlayerDiscount1ClickedEvent {
    // The name is written twice, here and in the struct line, and the two must agree; change both
    // when copying a struct for a new button.
    QM_EVENT(IAPNewPlayerDiscount1ClickedEvent);
};
struct IAPNewPlayerDiscount2ClickedEvent {
    QM_EVENT(IAPNewPlayerDiscount2ClickedEvent);
};
// The pack number is part of the type, so packs 1 to 8 are eight types with no common base and no
// field that tells them apart.
struct IAPSableGammaPack1ClickedEvent {
    QM_EVENT(IAPSableGammaPack1ClickedEvent);
};
struct IAPSableGammaPack2ClickedEvent {
    QM_EVENT(IAPSableGammaPack2ClickedEvent);
};
struct IAPSableGammaPack3ClickedEvent {
    QM_EVENT(IAPSableGammaPack3ClickedEvent);
};
struct IAPSableGammaPack4ClickedEvent {
    QM_EVENT(IAPSableGammaPack4ClickedEvent);
};
struct IAPSableGammaPack5ClickedEvent {
    QM_EVENT(IAPSableGammaPack5ClickedEvent);
};
struct IAPSableGammaPack6ClickedEvent {
    QM_EVENT(IAPSableGammaPack6ClickedEvent);
};
struct IAPSableGammaPack7ClickedEvent {
    QM_EVENT(IAPSableGammaPack7ClickedEvent);
};
struct IAPSableGammaPack8ClickedEvent {
    QM_EVENT(IAPSableGammaPack8ClickedEvent);
};
// In-game settings screens.
struct ResumeButtonEvent {
    QM_EVENT(ResumeButtonEvent);
};
struct SaveGameButtonEvent {
    QM_EVENT(SaveGameButtonEvent);
};
struct GraphicButtonEvent {
    QM_EVENT(GraphicButtonEvent);
};
struct AudioButtonEvent {
    QM_EVENT(AudioButtonEvent);
};
struct GameplaySettingButtonEvent {
    QM_EVENT(GameplaySettingButtonEvent);
};
struct KeyBindingsButtonEvent {
    QM_EVENT(KeyBindingsButtonEvent);
};
struct ControlsButtonEvent {
    QM_EVENT(ControlsButtonEvent);
};
struct ReturnToHubButtonEvent {
    QM_EVENT(ReturnToHubButtonEvent);
};
struct ExitButtonEvent {
    QM_EVENT(ExitButtonEvent);
};
// Home top bar, side menu, home-space screen and other menus.
struct MenuWeaponButtonEvent {
    QM_EVENT(MenuWeaponButtonEvent);
};
struct MenuInventoryButtonEvent {
    QM_EVENT(MenuInventoryButtonEvent);
};
struct MenuShopButtonEvent {
    QM_EVENT(MenuShopButtonEvent);
};
struct MenuGachaButtonEvent {
    QM_EVENT(MenuGachaButtonEvent);
};
struct GammaPlusButtonEvent {
    QM_EVENT(GammaPlusButtonEvent);
};
struct AchievementButtonEvent {
    QM_EVENT(AchievementButtonEvent);
};
struct MailBoxButtonEvent {
    QM_EVENT(MailBoxButtonEvent);
};
struct LeaderBoardButtonEvent {
    QM_EVENT(LeaderBoardButtonEvent);
};
struct MissionButtonEvent {
    QM_EVENT(MissionButtonEvent);
};
struct EnquiryFormButtonEvent {
    QM_EVENT(EnquiryFormButtonEvent);
};
struct RedeemCodeButtonEvent {
    QM_EVENT(RedeemCodeButtonEvent);
};
struct EnergyBalanceButtonEvent {
    QM_EVENT(EnergyBalanceButtonEvent);
};
struct SettingsButtonEvent {
    QM_EVENT(SettingsButtonEvent);
};
struct NotesButtonEvent {
    QM_EVENT(NotesButtonEvent);
};
// Advert buttons.
struct ReviveWatchAdYesButtonEvent {
    // Yes and no are two types instead of one with a flag, so neither answer needs a field.
    QM_EVENT(ReviveWatchAdYesButtonEvent);
};
struct ReviveWatchAdNoButtonEvent {
    QM_EVENT(ReviveWatchAdNoButtonEvent);
};
struct RefillEnergyWatchAdButtonEvent {
    QM_EVENT(RefillEnergyWatchAdButtonEvent);
};
struct IAPPackClickedEvent {
    QM_EVENT(IAPPackClickedEvent);
    // One type serves whichever pack was clicked, so this text alone tells them apart; left unset
    // it is empty.
    std::string IAPPackName;
};
struct IAPPackPurchaseButtonClickedEvent {
    QM_EVENT(IAPPackPurchaseButtonClickedEvent);
    std::string IAPPackName;
    // Stays false unless the publisher sets it.
    bool IsAfterWin = false;
};

}  // namespace Quillmoor
