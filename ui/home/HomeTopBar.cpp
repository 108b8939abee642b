/*
 * Binds the top bar's buttons and keeps its three balance texts current. Init comes first: it
 * attaches the click handlers, stores the balance widgets, fills their texts once and subscribes
 * to the energy and currency events that refill them later. Many handlers publish a hub event and
 * then open a popup or switch a toggle. Each refresh reads the amounts from the profile again, so
 * the bar keeps widget pointers but no amounts. Handlers and subscriptions hold the bar's address,
 * so the bar must outlive both.
 */
#include "ui/home/HomeTopBar.h"

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/AudioService.h"
#include "core/ui/ActionQueue.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/HomeSpace.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"

namespace Quillmoor {

using Maps::Models::GameContext;

namespace {

// Null until the user data exists and holds a profile. The pointer leads into that data, so
// callers fetch it again for each refresh instead of keeping it.
const APIProfile* Profile() {
    auto* data = UserRuntimeData::Instance.get();
    return data && data->playerProfile.Profile() ? &*data->playerProfile.Profile() : nullptr;
}

void Click() {
    AudioService::PostButtonClickEvent();
}

template <class F>
void OnClick(loom::ui::UIObject* button, F handler) {
    // A layout may lack a button; null is skipped here so that Init need not test each one.
    if (button) button->onClick.Add(std::function<void()>(std::move(handler)));
}

}  // namespace

void UI_TopBar::Init(TokenList& tokenList, ActionQueue& startQueue,
                     std::function<void()> onHomeMenuButtonClicked) {
    if (!view_) return;
    auto& v = *view_;
    OnClick(v.m_HomeMenuButton, [onHomeMenuButtonClicked] {
        if (onHomeMenuButtonClicked) onHomeMenuButtonClicked();
        Click();
    });
    // The friend-list, mail and inventory buttons' badges belong to their
    // own subsystems; the buttons open their screens here.
    OnClick(v.m_FriendListButton, [] {
        UIToggleMediator::AutoToggle(EUIToggle::FriendList, "HomeSpaceView");
        Click();
    });
    OnClick(v.m_SelectCatButton, [this] { SelectCatButtonOnClick(); });
    OnClick(v.m_MailButton, [this] {
        Publish(MailBoxButtonEvent{});
        ViewHelper::AddPopup(EViewLogicID::MailBox, {}, false);
        Click();
    });
    OnClick(v.m_InventoryButton, [this] {
        Publish(MenuInventoryButtonEvent{});
        Click();
        ViewHelper::AddPopup(EViewLogicID::Inventory, {}, false);
    });
    if (v.m_Gacha)
        OnClick(v.m_Gacha->m_TouchAreaButton, [this] {
            Publish(MenuGachaButtonEvent{});
            UIToggleMediator::ToggleOn(EUIToggle::GachaStation);
            Click();
        });
    if (v.m_LeaderBoard)
        OnClick(v.m_LeaderBoard->m_TouchAreaButton, [this] {
            Publish(LeaderBoardButtonEvent{});
            ViewHelper::AddPopup(EViewLogicID::Leaderboard, {}, false);
            Click();
        });
    if (v.m_QuickMatch)
        OnClick(v.m_QuickMatch->m_TouchAreaButton, [this] {
            UIToggleMediator::ToggleOn(EUIToggle::MapSelection);
            // The map selection opens as a station's panel does.
            Publish(OpenControlPanelEvent{true});
            Click();
        });
    if (v.m_Mission)
        OnClick(v.m_Mission->m_TouchAreaButton, [this] {
            Publish(MissionButtonEvent{});
            ShowMissionSelectionPanel();
            Click();
        });
    OnClick(v.m_ShopButton, [this] {
        Publish(MenuShopButtonEvent{});
        UIToggleMediator::ToggleOn(EUIToggle::Shop);
        Click();
    });
    // The balance widgets are stored before the first refresh below, because both update methods
    // skip a widget that is still null.
    _gammaBalance = v.m_GammaBalance;
    if (_gammaBalance) OnClick(_gammaBalance->m_BuyButton, [this] { GammaBalanceBuyButtonOnClick(); });
    _energyBalance = v.m_EnergyBalance;
    if (_energyBalance) OnClick(_energyBalance->m_BuyButton, [this] { EnergyBalanceBuyButtonOnClick(); });
    _photonBalance = v.m_PhotonBalance;

    // The subscriptions further down report only later changes, so the texts are filled once
    // directly.
    UpdateGammaAndPhotonBalance();
    UpdateEnergyBalance();
    // After a won mission the player lands on the mission selection, unless a
    // start popup is already waiting.
    if (!startQueue.HasQueueAction() && GameContext::JustEnded().HasJustWinMission)
        ShowMissionSelectionPanel();
    // The tokens go to the caller's list. The callbacks use this bar, so that list has to be
    // released before the bar is destroyed.
    if (hub_) {
        tokenList.push_back(hub_->Subscribe<UpdateEnergyEvent>([this] { UpdateEnergyBalance(); }));
        tokenList.push_back(hub_->Subscribe<UpdateCurrencyEvent>([this] { UpdateGammaAndPhotonBalance(); }));
    }
}

// An unset photon count gives an empty text, which keeps it distinct from a real 0. Without a
// profile the old texts stay as they are.
void UI_TopBar::UpdateGammaAndPhotonBalance() {
    const APIProfile* profile = Profile();
    if (!profile) return;
    if (_gammaBalance && _gammaBalance->m_balance)
        _gammaBalance->m_balance->SetText(loom::Format("{0}", profile->GetTotalGamma()));
    if (_photonBalance && _photonBalance->m_balance)
        _photonBalance->m_balance->SetText(profile->nPhoton ? loom::Format("{0}", *profile->nPhoton)
                                                            : std::string());
}

void UI_TopBar::UpdateEnergyBalance() {
    const APIProfile* profile = Profile();
    if (!profile || !_energyBalance || !_energyBalance->m_balance) return;
    // With energy 7 and a maximum of 20 the text is "7/20"; while there is no game config the
    // maximum counts as 0, giving "7/0".
    const auto& config = APIs::GameConfig::APIGameConfig.Get();
    _energyBalance->m_balance->SetText(
        loom::Format("{0}/{1}", profile->energy, config ? config->maxEnergy : 0));
}

// Reached from the mission button and, after a won mission, from Init. The event's second value
// tells listeners which case it may be, and it goes out before the popup is added.
void UI_TopBar::ShowMissionSelectionPanel() {
    Publish(ShowMissionSelectionPanelEvent{true, GameContext::JustEnded().HasJustWinMission});
    ViewHelper::AddPopup(EViewLogicID::MissionSelection, {}, true);
}

void UI_TopBar::SelectCatButtonOnClick() {
    OpenEquipWeaponPanelFromMenu(hub_);
}

void OpenEquipWeaponPanelFromMenu(IMessageHub* hub) {
    // Without a hub nobody can be asked to open the panel, so the click sound is left out too.
    if (!hub) return;
    hub->Publish(MenuWeaponButtonEvent{});
    Click();
    OpenEquipWeaponPanelEvent open;
    open.IsOpen = true;
    hub->Publish(open);
}

void UI_TopBar::GammaBalanceBuyButtonOnClick() {
    Click();
    Publish(GammaPlusButtonEvent{});
    UIToggleMediator::ToggleOn(EUIToggle::Shop);
}

// Energy is refilled by using an item rather than through the shop toggle, so this looks up the
// item record by its ID and hands it to the use-item popup.
void UI_TopBar::EnergyBalanceBuyButtonOnClick() {
    Publish(EnergyBalanceButtonEvent{});
    auto* data = DataManager::Instance();
    const ItemDataSO* energyItem = data ? data->FindItemByID("FUEL_001", ItemReferenceType::ANY) : nullptr;
    GenericPopUpHelper::ShowUseItemPopup(energyItem);
}

}  // namespace Quillmoor
