/*
 * Shows what the player receives or is offered on the home screen: the claim popup for weapons and
 * items, the buttons for timed packs and the pack offer itself. Requests come in as hub events.
 * Item rewards and automatic pack offers wait in the screen's start queue, and each hands the
 * queue on when the player has finished with it. Two widgets own the panels, build them when the
 * screen opens and drop them at its removal.
 */
#include "ui/home/HomeRewardPanels.h"

#include <algorithm>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/AgentStateTypes.h"
#include "agents/player/PlayerManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/ui/ActionQueue.h"
#include "generated/ui/HomeSpace.h"
#include "generated/ui/ShopPack.h"
#include "platform/engine/Log.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/shop/StarterPackPopup.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/data/WeaponTypeNames.h"
#include "weapons/display/WeaponDisplayAsset.h"

namespace Quillmoor {

namespace {

Agents::AgentFSM* LocalPlayerFSM() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->GetAgentFSM() : nullptr;
}

// Paired with ExitFullScreenUI: showing a reward enters the state and claiming it leaves. Without
// a local player both do nothing.
void EnterFullScreenUI() {
    if (Agents::AgentFSM* fsm = LocalPlayerFSM())
        fsm->Local_EnterUIState(Agents::EAgentState::ViewFullScreenUI);
}

void ExitFullScreenUI() {
    if (Agents::AgentFSM* fsm = LocalPlayerFSM()) fsm->Local_ExitUIState();
}

}  // namespace

// ---- claim-reward popup ---------------------------------------------------------------

void UI_ClaimRewardPanel::Init(ActionQueue* homeSpaceViewStartActionQueue, TokenList& tokenList,
                               IMessageHub* messageHub) {
    _hub = messageHub;
    // Without a hub nothing can ask for a reward, so there is nothing to set up.
    if (!messageHub) return;
    // Weapon rewards are shown as soon as the event arrives, while item rewards from the start of
    // the screen go through the queue.
    tokenList.push_back(
        messageHub->Subscribe<PopupWeaponRewardEvent>([this](const PopupWeaponRewardEvent& e) {
            ShowWeaponReward(e.BaseWeaponSO, e.ClaimRewardButtonOnClick);
        }));
    tokenList.push_back(messageHub->Subscribe<HomeSpaceStartPopupItemRewardEvent>(
        [this, homeSpaceViewStartActionQueue](const HomeSpaceStartPopupItemRewardEvent& e) {
            OnHomeSpaceStartPopupItemRewardEvent(e, homeSpaceViewStartActionQueue);
        }));
}

// Installs the claim button's handler for the reward now on show, replacing the one before. The
// claim action may be empty; the popup then just closes.
void UI_ClaimRewardPanel::SetClaim(std::function<void()> claimRewardButtonOnClick) {
    HomeSpace::UI_ClaimReward* reward = _view ? _view->m_ClaimReward : nullptr;
    if (!reward || !reward->m_ClaimButton) return;
    reward->m_ClaimButton->onClick.Set([this, claim = std::move(claimRewardButtonOnClick)] {
        // Hidden before the caller's action, which may show the next reward.
        _view->SetVisible(false);
        ExitFullScreenUI();
        if (claim) claim();
    });
}

void UI_ClaimRewardPanel::ShowWeaponReward(const BaseWeaponSO* baseWeaponSO,
                                           std::function<void()> claimRewardButtonOnClick) {
    HomeSpace::UI_ClaimReward* reward = _view ? _view->m_ClaimReward : nullptr;
    if (!reward) return;
    // Removes the last reward's handler first, so its action cannot run for this reward while the
    // panel is being filled. SetClaim adds the new one at the end.
    if (reward->m_ClaimButton) reward->m_ClaimButton->onClick.Clear();
    EnterFullScreenUI();
    _view->SetVisible(true);
    if (reward->m_Type) reward->m_Type->SetSelectedPage("Gear");
    const Weapons::BaseWeaponSO* weapon = Weapons::BaseWeaponSO::From(baseWeaponSO);
    // The popup is still shown with empty texts and no icon, so the player can claim and move on.
    if (!weapon) loom::Log::Error("UI_ClaimRewardPanel.ShowWeaponReward: no weapon definition");
    const std::string name = weapon ? weapon->LocalizedName() : std::string();
    // The name is passed as an argument to the localized sentence, so each language can place it
    // where it needs to.
    if (reward->m_Title)
        reward->m_Title->SetText(
            Localization::LocalizationData::GetLocaleString("UILocalization", "YouGet", name));
    if (reward->m_ItemIcon) {
        const auto* display = weapon ? weapon->DefaultDisplayAssetSO() : nullptr;
        reward->m_ItemIcon->SetURL(display ? display->GetWeaponDisplayAsset().Icon : std::string());
    }
    if (reward->m_Description)
        reward->m_Description->SetText(weapon ? weapon->LocalizedDescription() : std::string());
    if (reward->m_WeaponType)
        reward->m_WeaponType->SetText(weapon
                                          ? Localization::LocalizationData::GetLocaleString(
                                                "WeaponType", Weapons::WeaponTypeName(weapon->WeaponType()))
                                          : std::string());
    SetClaim(std::move(claimRewardButtonOnClick));
}

// The item version of the popup. The caller supplies the finished title, and a missing item
// definition leaves the icon and description empty. The view, its claim button and the handler are
// shared with weapon rewards, so only one reward is on show at a time.
void UI_ClaimRewardPanel::ShowItemReward(const std::string& title, const ItemDataSO* itemDataSO,
                                         std::function<void()> claimRewardButtonOnClick) {
    HomeSpace::UI_ClaimReward* reward = _view ? _view->m_ClaimReward : nullptr;
    if (!reward) return;
    if (reward->m_ClaimButton) reward->m_ClaimButton->onClick.Clear();
    EnterFullScreenUI();
    if (_hub) _hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, false});
    _view->SetVisible(true);
    if (reward->m_Type) reward->m_Type->SetSelectedPage("Item");
    if (reward->m_Title) reward->m_Title->SetText(title);
    if (reward->m_ItemIcon)
        reward->m_ItemIcon->SetURL(itemDataSO ? itemDataSO->_displayIcon.key() : std::string());
    if (reward->m_Description)
        reward->m_Description->SetText(
            itemDataSO ? itemDataSO->_localizedString_Description.GetLocalizedString() : std::string());
    SetClaim(std::move(claimRewardButtonOnClick));
}

// Adds the reward to the start queue instead of showing it at once, so it waits for the steps
// queued before it. Title, item and claim action are copied from the event, as the event may be
// gone when the turn comes.
void UI_ClaimRewardPanel::OnHomeSpaceStartPopupItemRewardEvent(const HomeSpaceStartPopupItemRewardEvent& e,
                                                               ActionQueue* homeSpaceViewStartActionQueue) {
    if (!homeSpaceViewStartActionQueue) return;
    std::weak_ptr<bool> alive = _alive;
    homeSpaceViewStartActionQueue->AddAction([this, alive, title = e.Title, item = e.ItemDataSO,
                                              onClaim = e.ClaimRewardButtonOnClick,
                                              homeSpaceViewStartActionQueue] {
        // The queue can reach this action after the panel was dropped, and the captured pointer
        // must not be used then.
        if (alive.expired()) return;
        ShowItemReward(title, item, [onClaim, homeSpaceViewStartActionQueue] {
            if (onClaim) onClaim();
            // Moves the queue on only after the claim, so the next step does not cover a reward
            // still on screen.
            homeSpaceViewStartActionQueue->ProceedToNextAction();
        });
    });
}

// ---- pack button ----------------------------------------------------------------------

void UI_IAPPackButton::Init(const IAPPackSO& packSO, IAPPackSaveDetail& packSaveDetail,
                            std::function<void(IAPPackSaveDetail&)> onPackPurchased) {
    // Only the addresses are kept, so the pack definition and its save record must outlive this
    // button.
    _packSO = &packSO;
    _packSaveDetail = &packSaveDetail;
    _onPackPurchased = std::move(onPackPurchased);
    if (_view && _view->m_PackIcon) _view->m_PackIcon->SetURL(packSO.SmallIcon().key());
    // Fills the timer at once, so the button does not wait for the first update to show the time.
    // The returned value is not needed here.
    UpdateRemainingTime();
    if (_view) _view->onClick.Set([this] { IAPPackButtonOnClick(); });
}

// Writes the time left into the timer and returns false while the pack is running. True means
// there is no time left to show, either because the end has passed or because Init has not set a
// save record; the timer text is then left alone.
bool UI_IAPPackButton::UpdateRemainingTime() {
    if (!_packSaveDetail) return true;
    const std::optional<std::string> text =
        IAPPackManager::RemainingTimeText(_packSaveDetail->PackEndTimestamp, IAPPackManager::Now());
    if (!text) return true;
    if (_view && _view->m_Timer) _view->m_Timer->SetText(*text);
    return false;
}

// Queues the pack offer as one step of the screen's start. The step ends when the offer calls the
// exit callback carried by the event.
void UI_IAPPackButton::AutoPopup(ActionQueue& homeSpaceViewStartActionQueue) {
    ActionQueue* queue = &homeSpaceViewStartActionQueue;
    homeSpaceViewStartActionQueue.AddAction([this, queue] {
        if (!_hub || !_packSO || !_packSaveDetail) {
            // With nothing to show, the step has to end itself, or the steps behind it would never
            // run.
            queue->ProceedToNextAction();
            return;
        }
        _hub->Publish(ShowIAPPackEvent{_packSO, _packSaveDetail, _onPackPurchased,
                                       [queue] { queue->ProceedToNextAction(); }});
    });
}

void UI_IAPPackButton::IAPPackButtonOnClick() {
    if (!_hub || !_packSO) return;
    // Opened by a click, outside the start queue, so there is no exit callback. The second event
    // reports the click under the pack's analytics id.
    _hub->Publish(ShowIAPPackEvent{_packSO, _packSaveDetail, _onPackPurchased, nullptr});
    _hub->Publish(IAPPackClickedEvent{_packSO->AnalyticsID()});
}

// ---- the widgets ----------------------------------------------------------------------

namespace {

class ClaimRewardWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        auto* phone = dynamic_cast<HomeSpace::UI_HomeSpaceView_Mobile*>(phoneView);
        _panel.reset();
        if (!phone || !phone->m_ClaimRewardPanel) return;
        _panel = std::make_unique<UI_ClaimRewardPanel>(phone->m_ClaimRewardPanel);
        // Init puts its subscriptions into the screen's token list. Their handlers capture the
        // panel, so the tokens must be released no later than the panel.
        _panel->Init(&screen.homeSpaceViewStartActionQueue(), screen.tokens(), screen.hub());
    }
    void Release(HomeSpaceViewLogic&) override { _panel.reset(); }

private:
    std::unique_ptr<UI_ClaimRewardPanel> _panel;
};

// The top bar's pack list as the pack manager sees it: one button per item.
class PackButtonList final : public IAPPackButtonList {
public:
    PackButtonList(loom::ui::UIList* list, IMessageHub* hub) : _list(list), _hub(hub) {}
    IAPPackButton* AddItemFromPool() override {
        auto* item = dynamic_cast<HomeSpace::UI_IAPPackButton*>(_list->AddItemFromPool());
        if (!item) return nullptr;
        // The vector owns the wrapper and the caller gets a plain pointer. Growing the vector
        // moves the unique_ptr, not the button, so earlier pointers stay valid until
        // RemoveChildToPool erases theirs.
        _buttons.push_back(std::make_unique<UI_IAPPackButton>(item, _hub));
        return _buttons.back().get();
    }
    int numChildren() const override { return static_cast<int>(_buttons.size()); }
    IAPPackButton* GetChildAt(int index) override {
        return index >= 0 && index < numChildren() ? _buttons[static_cast<size_t>(index)].get() : nullptr;
    }
    // Finds the wrapper by address and ignores a button that is not in the list. After the erase
    // the caller's pointer is dangling and must not be used again.
    void RemoveChildToPool(IAPPackButton* button) override {
        auto it = std::find_if(_buttons.begin(), _buttons.end(),
                               [button](const auto& b) { return b.get() == button; });
        if (it == _buttons.end()) return;
        if ((*it)->view()) {
            (*it)->view()->onClick.Clear();
            _list->RemoveChildToPool((*it)->view());
        }
        _buttons.erase(it);
    }

private:
    loom::ui::UIList* _list;
    IMessageHub* _hub;
    std::vector<std::unique_ptr<UI_IAPPackButton>> _buttons;
};

// Owns the pack list, the manager that works on it and the offer popup. Opening closes what was
// left from before and then starts the manager on an empty list.
class PackStripWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        auto* phone = dynamic_cast<HomeSpace::UI_HomeSpaceView_Mobile*>(phoneView);
        Close();
        if (!phone || !phone->m_TopBar || !phone->m_TopBar->m_IAPPackList) return;
        // Returns items already in the list to the pool, because PackButtonList counts only the
        // buttons it added itself and its indexes start at 0.
        phone->m_TopBar->m_IAPPackList->RemoveChildrenToPool();
        _list = std::make_unique<PackButtonList>(phone->m_TopBar->m_IAPPackList, screen.hub());
        _manager = std::make_unique<IAPPackManager>(_list.get(), &screen.homeSpaceViewStartActionQueue());
    }
    void Release(HomeSpaceViewLogic&) override { Close(); }
    // Creates the offer popup over the phone view for a click or for a queued automatic offer. It
    // needs the phone view and both the pack definition and its save record.
    void ShowIAPPack(HomeSpaceViewLogic& screen, const ShowIAPPackEvent& e) override {
        HomeSpace::UI_HomeSpaceView_Mobile* phone = screen.phoneView();
        auto view =
            phone && e.PackSO && e.PackSaveDetail ? ShopPack::UI_StarterPack::CreateInstance() : nullptr;
        if (!view) {
            // Nothing could be shown, so the exit callback runs right away. For a queued offer
            // this is what lets the start queue go on.
            if (e.OnExit) e.OnExit();
            return;
        }
        phone->AddChild(view);
        // Replaces the last offer object, so the widget holds at most one at a time.
        _offer = std::make_unique<UI_StarterPack>(view, screen.hub());
        _offer->Show(*e.PackSO, *e.PackSaveDetail, e.OnPackPurchased, e.OnExit, phone->m_Loading);
    }

private:
    // The order matters: the manager holds a plain pointer to the list, so it is reset and
    // destroyed while the list still exists. Members that were never created are skipped, so
    // calling it before the first opening is fine.
    void Close() {
        if (_manager) _manager->Reset();
        _manager.reset();
        _list.reset();
        _offer.reset();
    }
    std::unique_ptr<PackButtonList> _list;
    std::unique_ptr<IAPPackManager> _manager;
    std::unique_ptr<UI_StarterPack> _offer;
};

}  // namespace

// The slots keep shared pointers to these two widgets, so one object of each serves every opening
// of the screen.
void InstallHomeRewardPanels() {
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::ClaimReward, std::make_shared<ClaimRewardWidget>());
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::PackManager, std::make_shared<PackStripWidget>());
}

}  // namespace Quillmoor
