/*
 * Runs the home screen's side menu. Init subscribes to the toggle responses, gives each button a
 * click handler chosen by its name and listens to the matchmaking state. A click publishes a hub
 * event and then either switches a toggle on, opens a popup directly or opens the weapon panel.
 * For the settings, gacha and shop toggles the popup comes in a second step, when the toggle's
 * response arrives back over the hub. Matchmaking changes set one flag, which decides whether the
 * gacha and shop buttons can be used.
 */
#include "ui/home/HomeMenuPanel.h"
#include "ui/home/HomeTopBar.h"

#include <string>
#include <vector>

#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/services/AudioService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/HomeSideMenu.h"
#include "net/SessionMatchmakingService.h"

namespace Quillmoor {

using Networking::EMatchmakingState;
using Networking::SessionMatchmakingService;

namespace {
void Click() {
    AudioService::PostButtonClickEvent();
}
}  // namespace

UI_HomeMenuPanel::~UI_HomeMenuPanel() {
    // The connected handler captures this panel, so it has to be disconnected before the panel is
    // gone. Zero means Init never connected it.
    if (_matchmaking) SessionMatchmakingService::Local_OnStateChangedEvent().Disconnect(_matchmaking);
}

void UI_HomeMenuPanel::Init(TokenList& tokenList, IMessageHub* messageHub) {
    hub_ = messageHub;
    // The token goes into the caller's list, so the caller decides when this subscription ends.
    // The panel must outlive it, because the handler captures the panel.
    if (hub_)
        tokenList.push_back(hub_->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    if (!view_) return;
    auto* panel = view_;
    // Captures the view and not this object, since hiding the view needs nothing else.
    if (panel->m_CloseHomeMenuButton)
        panel->m_CloseHomeMenuButton->onClick.Add(
            std::function<void()>([panel] { panel->SetVisible(false); }));
    for (loom::ui::UIList* list : {panel->m_HomeMenuButtonList, panel->m_HomeGameMenuButtonList}) {
        if (!list) continue;
        // A snapshot, walked from the end: removing one keeps the places of
        // those still to come.
        std::vector<loom::ui::UIObject*> children;
        for (int i = 0; i < list->numChildren(); ++i) children.push_back(list->GetChildAt(i));
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            TryAssignButton(list, dynamic_cast<loom::ui::UIButton*>(*it));
    }
    if (panel->m_GameGroupText) panel->m_GameGroupText->SetVisible(false);
    // The guard keeps a second Init from connecting again and overwriting the first connection's
    // id, which the destructor needs to disconnect it.
    if (!_matchmaking)
        _matchmaking = SessionMatchmakingService::Local_OnStateChangedEvent().Connect(
            [this](EMatchmakingState state) { OnMatchMakingServiceStateChangedEvent(state); });
}

// Matches the button's name against the known entries and adds the handler that belongs to it. A
// child that is not a button arrives here as null from the cast in Init and stays in the list
// untouched.
void UI_HomeMenuPanel::TryAssignButton(loom::ui::UIList* list, loom::ui::UIButton* button) {
    if (!list || !button) return;
    const std::string name = button->name();
    std::function<void()> handler;
    if (name == "NotesButton") {
        handler = [this] { OnNotesClicked(); };
    } else if (name == "SettingsButton") {
        handler = [this] {
            Publish(SettingsButtonEvent{});
            UIToggleMediator::ToggleOn(EUIToggle::GameSettings);
            Click();
        };
    } else if (name == "WeaponPanelButton") {
        handler = [this] { OpenEquipWeaponPanelFromMenu(hub_); };
    } else if (name == "GachaButton") {
        handler = [this] {
            Publish(MenuGachaButtonEvent{});
            UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
            Click();
        };
    } else if (name == "ShopButton") {
        handler = [this] {
            Publish(MenuShopButtonEvent{});
            UIToggleMediator::ToggleOn(EUIToggle::Shop);
            Click();
        };
    } else if (name == "AchieveButton") {
        handler = [this] {
            Publish(AchievementButtonEvent{});
            ViewHelper::AddPopup(EViewLogicID::Achievement, {}, false);
        };
    } else if (name == "EnquiryForm") {
        handler = [this] {
            Publish(EnquiryFormButtonEvent{});
            ViewHelper::AddPopup(EViewLogicID::EnquiryForm, {}, false);
            Click();
        };
    } else if (name == "RedeemButton") {
        handler = [this] {
            Publish(RedeemCodeButtonEvent{});
            UIToggleMediator::ToggleOn(EUIToggle::RedeemCode);
            Click();
        };
    } else {
        // This changes the list's child count, which is why Init walks a copy of the children.
        list->RemoveChildToPool(button);
        return;
    }
    button->onClick.Add(std::move(handler));
}

// Applies the flag to the first list only; buttons in the game menu list keep their state. Names
// are compared on every call, so no button pointers are stored.
void UI_HomeMenuPanel::UpdateAssignedButton() {
    if (!view_ || !view_->m_HomeMenuButtonList) return;
    auto* list = view_->m_HomeMenuButtonList;
    for (int i = 0; i < list->numChildren(); ++i) {
        loom::ui::UIObject* child = list->GetChildAt(i);
        if (!child || (child->name() != "GachaButton" && child->name() != "ShopButton")) continue;
        child->SetGrayed(!_isAllowedToToggleButton);
        child->SetTouchable(_isAllowedToToggleButton);
    }
}

void UI_HomeMenuPanel::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    // The popup still open when its toggle goes off is asked again; the view
    // manager refuses a popup that is open, and the popup closes itself.
    EViewLogicID id;
    switch (e.UIToggle) {
        case EUIToggle::GameSettings:
            id = EViewLogicID::GameSettingsV2;
            break;
        case EUIToggle::GachaStation:
            id = EViewLogicID::GachaStation;
            break;
        case EUIToggle::Shop:
            id = EViewLogicID::Shop;
            break;
        // Other toggles have no popup here, so their responses are ignored.
        default:
            return;
    }
    // A response without view info opens the popup with a default one.
    ViewHelper::AddPopup(id, e.ViewInfo.value_or(ViewInfo{}), false);
}

void UI_HomeMenuPanel::OnMatchMakingServiceStateChangedEvent(EMatchmakingState state) {
    // Every state except Idle locks the buttons: the flag turns false, so they become grayed and
    // untouchable until Idle is reported again.
    _isAllowedToToggleButton = state == EMatchmakingState::Idle;
    UpdateAssignedButton();
}

void UI_HomeMenuPanel::OnNotesClicked() {
    Publish(NotesButtonEvent{});
    ViewHelper::AddPopup(EViewLogicID::News, {}, false);
    Click();
}

}  // namespace Quillmoor
