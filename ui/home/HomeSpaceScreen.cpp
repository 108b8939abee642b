/*
 * Keeps the home-space screen running from opening to removal. One logic object remembers
 * disconnect and full-channel notices from the hub and turns them into popups shown one after
 * another. The view logic's CreateView subscribes to the hub, builds the phone layout and its
 * panels, and then starts a queue that gives the start popups their turns. Panels owned by other
 * subsystems come from a slot registry at the end of the file; the view opens them in order and
 * releases them in OnBeforeRemove, before the layout they were opened on is dropped.
 */
#include "ui/home/HomeSpaceScreen.h"

#include <algorithm>
#include <chrono>

#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "backend/facade/APIManager.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/ui/ViewManager.h"
#include "generated/ui/HomeSideMenu.h"
#include "generated/ui/HomeSpace.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/tracing/Tracer.h"
#include "platform/video/VideoPlayer.h"
#include "shop/store/IAPPackManager.h"
#include "ui/home/HomeMenuPanel.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/home/HomeTopBar.h"
#include "ui/hud/Joystick.h"
#include "ui/shop/DailyBonusPanel.h"
#include "ui/shop/EnterRedeemCodeView.h"

namespace Quillmoor {

namespace {

// The one reason code with a text of its own, HostLeft; every other value falls back to the
// network error text in CheckHandlingWhenCreateView.
constexpr int32_t kDisconnectedByPluginLogic = 4;

// Without a view manager nothing counts as open, so the toggle handler goes on to ask for the
// popup.
bool IsBackpackOpen() {
    auto* views = UIService::viewManager();
    if (!views) return false;
    const auto& open = views->openedViewLogicIDs();
    return std::find(open.begin(), open.end(), EViewLogicID::Backpack) != open.end();
}

std::string PopupText(const char* key) {
    return Localization::LocalizationData::GetLocaleString("PopupText", key);
}

// Takes finished texts, not localization keys; callers translate with PopupText first.
void ShowPopup(std::string title, std::string content) {
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(std::move(title), std::move(content));
    GenericPopUpHelper::ShowPopup(data);
}

// Looked up at each press instead of being kept, which lets the press handlers stay free of
// captures. The result may be null, so callers test it.
Agents::PlayerInputAction* Input() {
    return Agents::PlayerInputAction::Instance();
}

// Uses the aliasing constructor: the result points at the member but shares the owner's count, so
// holding it keeps the whole view object alive. A null member gives an empty pointer, not a
// counted one that points nowhere.
template <class T>
std::shared_ptr<T> Shared(const std::shared_ptr<loom::ui::UIObject>& owner, T* member) {
    return member ? std::shared_ptr<T>(owner, member) : nullptr;
}

}  // namespace

// ---- HomeSpaceLogic

HomeSpaceLogic::HomeSpaceLogic(UserRuntimeData* data, IMessageHub* hub) : SystemLogic(data, hub) {
    if (!hub) return;
    // Only noted here, since the event can arrive while no home-space view exists; the next
    // CreateView shows it. A second disconnect before that overwrites the reason, so one popup is
    // owed, not two.
    _tokens.push_back(hub->Subscribe<MessageHubEvents::ShowGameSceneDisconnectedPopupInHomeSpace>(
        [this](const MessageHubEvents::ShowGameSceneDisconnectedPopupInHomeSpace& e) {
            _showGameSceneDisconnectedPopUp = true;
            _gameSceneDisconnectedReason = e.Reason;
        }));
    // The framework shows one generic popup at a time: the next owed one
    // waits until the shown one is gone.
    _tokens.push_back(hub->Subscribe<RemovedViewEvent>([this](const RemovedViewEvent& e) {
        // The flag keeps the removal of somebody else's generic popup from starting the owed ones.
        if (e.Id == EViewLogicID::GenericPopUp && _showingOwedPopup) ShowNextOwedPopup();
    }));
    // Kept the same way as the disconnect; with several failures before the next view, the last
    // channel wins.
    _tokens.push_back(hub->Subscribe<MessageHubEvents::FailedToSwitchSocialHubChannelEvent>(
        [this](const MessageHubEvents::FailedToSwitchSocialHubChannelEvent& e) {
            _failedToJoinChannel = true;
            _failedSelectedChannel = e.SelectedChannel;
        }));
}

HomeSpaceLogic::~HomeSpaceLogic() {
    // Only while the hub it subscribed on still runs.
    auto* owner = MessageHubSingleton::Instance();
    // A logic built without a hub is covered too: a null messageHub never equals the address of a
    // real hub.
    if (owner && &owner->GetMessageHub() == messageHub) messageHub->Unsubscribe(_tokens);
}

// Returns a borrowed pointer into the runtime data, or null while no profile is there. Callers in
// this file ask again each time rather than keep it.
const APIProfile* HomeSpaceLogic::Profile() const {
    return userRuntimeData && userRuntimeData->playerProfile.Profile()
               ? &*userRuntimeData->playerProfile.Profile()
               : nullptr;
}

// Turns the noted flags into popup entries and clears them, so opening the screen again does not
// repeat a notice. With both flags set, the disconnect text is queued first and shown now, and the
// full-channel text follows once the first popup is removed.
void HomeSpaceLogic::CheckHandlingWhenCreateView() {
    if (_showGameSceneDisconnectedPopUp) {
        _showGameSceneDisconnectedPopUp = false;
        _owedPopups.emplace_back(
            PopupText("DisconnectedTitle"),
            _gameSceneDisconnectedReason == kDisconnectedByPluginLogic
                ? PopupText("HostLeft")
                : std::string("Network Connection Error. Please check your Internet connection"));
    }
    if (_failedToJoinChannel) {
        // Region, channel and localized text are joined by spaces: region "eu" and channel 3 give
        // "eu 3" followed by the IsFull text.
        _owedPopups.emplace_back(PopupText("DisconnectedTitle"),
                                 loom::Format("{0} {1} {2}", Settings::NetworkSettings::CurrentRegion.Get(),
                                              _failedSelectedChannel, PopupText("IsFull")));
        _failedToJoinChannel = false;
    }
    // If an owed popup is still up from an earlier view, the new entries just wait behind it; its
    // removal event carries the chain on.
    if (!_showingOwedPopup) ShowNextOwedPopup();
}

// The flag follows the queue's state at entry. With two entries, the first call shows one and
// leaves one, the removal event shows the second and leaves none, and the next removal finds the
// queue empty and turns the flag off.
void HomeSpaceLogic::ShowNextOwedPopup() {
    _showingOwedPopup = !_owedPopups.empty();
    if (!_showingOwedPopup) return;
    // The entry is taken out before the popup is shown, so a removal event raised from inside
    // ShowPopup could not show the same entry twice.
    auto [title, content] = std::move(_owedPopups.front());
    _owedPopups.pop_front();
    ShowPopup(std::move(title), std::move(content));
}

void HomeSpaceLogic::UpdateTutorialSave() {
    const APIProfile* profile = Profile();
    // Nothing is sent without a tutorial save on the profile; CheckOnboarding creates one first
    // when it needs to.
    if (!profile || !profile->skipTutorial) return;
    APIs::APIManager::TryUpdateTutorialSaveAsync(*profile->skipTutorial);
}

// ---- HomeSpaceViewLogic

HomeSpaceViewLogic::HomeSpaceViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<HomeSpaceLogic>(in.logic)) {}

HomeSpaceViewLogic::~HomeSpaceViewLogic() {
    // A newer screen may have put itself in _instance already; an old one going away must not
    // clear that.
    if (_instance.get() == this) _instance = nullptr;
}

void HomeSpaceViewLogic::CreateView(const ViewInfo* info) {
    _instance = this;
    loom::Log::Info(
        "HomeSpaceViewLogic.CreateView(): Called but not yet visible, waiting for game profile to be fetched "
        "first...");
    ViewLogic::CreateView(info);
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<DashEvent>([this](const DashEvent& e) { OnDashEvent(e); }));
    // Has to come before SetupMobileUI, which already adds the first-name action and hands the
    // queue to the daily bonus panel. The queue is started only after Init, when the top bar has
    // been given it as well.
    _startQueue.Init();
    // The package's phone layout is the home space on a computer too: its
    // name panel, profile panels, quick match and daily bonus live there, and
    // without it a computer's player could never choose a first name.
    SetupMobileUI();
    if (messageHub) {
        auto& hub = *messageHub;
        tokenList.push_back(hub.Subscribe<OpenControlPanelEvent>([this](const OpenControlPanelEvent& e) {
            if (!e.isOpen) return;
            // Copied by value because the opening may run when the logo flash ends, long after
            // this handler has returned.
            ViewInfo info = viewInfo.value_or(ViewInfo{});
            auto open = [info] { ViewHelper::AddPopup(EViewLogicID::MapSelection, info, true); };
            // The map selection opens as the flash's completion callback, or at once when the
            // layout has no such animation.
            if (_mobile && _mobile->m_LogoFlash && _mobile->m_LogoFlash->m_Show) {
                _mobile->m_LogoFlash->m_Show->Play(open);
            } else {
                open();
            }
        }));
        tokenList.push_back(hub.Subscribe<CompleteUpdateFromServer>([] {
            if (auto* manager = Inventory::InventoryManager::Instance()) manager->RequestDataFromUIView();
        }));
        tokenList.push_back(hub.Subscribe<ResponseUIToggleEvent>([this](const ResponseUIToggleEvent& e) {
            // The open check keeps a repeated toggle-on from stacking a second backpack popup.
            if (e.UIToggle == EUIToggle::Backpack) {
                // The backpack closes itself when its toggle goes off.
                if (e.CanToggleOn && !IsBackpackOpen())
                    ViewHelper::AddPopup(EViewLogicID::Backpack, e.ViewInfo ? *e.ViewInfo : ViewInfo{},
                                         false);
                return;
            }
            if (e.UIToggle != EUIToggle::RedeemCode) return;
            // Unlike the backpack, the redeem-code view is part of this layout, so both on and off
            // are applied here as visibility.
            if (_mobile && _mobile->m_EnterRedeemCodeView)
                _mobile->m_EnterRedeemCodeView->SetVisible(e.CanToggleOn);
        }));
        tokenList.push_back(hub.Subscribe<UpdateDisplayNameEvent>([this](const UpdateDisplayNameEvent& e) {
            if (_mobile && _mobile->m_TopBar && _mobile->m_TopBar->m_PlayerName)
                _mobile->m_TopBar->m_PlayerName->SetText(e.NewDisplayName);
        }));
        tokenList.push_back(hub.Subscribe<LogoutEvent>([this] { GoToLogin(); }));
        tokenList.push_back(hub.Subscribe<UpdateDashStackUIEvent>(
            [this](const UpdateDashStackUIEvent& e) { OnUpdateDashStackUIEvent(e); }));
        tokenList.push_back(hub.Subscribe<EnterCinemaModeEvent>([this](const EnterCinemaModeEvent& e) {
            // Input is blocked before the animation starts, so the player cannot act during it.
            // ExitCinemaModeEvent lifts the block under the same Cutscene source.
            messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Cutscene, false});
            // Copied out of the event, because the animation's callback runs after the event
            // object may be gone.
            auto done = e.OnEnteredCinemaMode;
            if (_mobile && _mobile->m_EnterCinemaMode) {
                _mobile->m_EnterCinemaMode->Play([done] {
                    if (done) done();
                });
            } else if (done) {
                done();
            }
        }));
        tokenList.push_back(hub.Subscribe<ExitCinemaModeEvent>([this](const ExitCinemaModeEvent& e) {
            // The finishing step captures the hub and the callback, not the screen. The hub cannot
            // be null here, as the subscription itself was made on it.
            IMessageHub* h = messageHub;
            // Input comes back after the caller's callback, the mirror of entering, where it is
            // taken away first.
            auto finish = [h, done = e.OnExitedCinemaMode] {
                if (done) done();
                h->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Cutscene, true});
            };
            if (_mobile && _mobile->m_ExitCinemaMode) {
                _mobile->m_ExitCinemaMode->Play(finish);
            } else {
                finish();
            }
        }));
        tokenList.push_back(hub.Subscribe<ConnectSocialHubEvent>([this] { GoToSocialHub(); }));
        tokenList.push_back(hub.Subscribe<ShowIAPPackEvent>([this](const ShowIAPPackEvent& e) {
            if (IHomeSpaceWidget* packs = HomeSpaceWidgets::Get(HomeSpaceWidgetSlot::PackManager)) {
                packs->ShowIAPPack(*this, e);
            } else {
                loom::Log::Warning("HomeSpaceViewLogic: a pack offer without the pack widget is not shown");
            }
        }));
    }
    // Comes before Init(), because InitToolbar looks at which toggles are registered and may add
    // Inventory, which is not in the list below.
    UIToggleMediator::ResetAll();
    for (EUIToggle toggle :
         {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode,
          EUIToggle::Arsenal, EUIToggle::FriendList, EUIToggle::SearchFriendPanel, EUIToggle::GachaStation,
          EUIToggle::Shop, EUIToggle::MapSelection, EUIToggle::SableBean, EUIToggle::News,
          EUIToggle::Achievement, EUIToggle::MailBox, EUIToggle::Leaderboard, EUIToggle::EnquiryForm,
          EUIToggle::RedeemCode})
        UIToggleMediator::Register(toggle);
    Init();
    if (_mobile && _mobile->m_TopBar) FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(_mobile->m_TopBar);
    // Owed notices are raised only now, when the screen's panels have been set up.
    if (_logic) _logic->CheckHandlingWhenCreateView();
    if (Agents::PlayerManager::HasInstance()) {
        // The cast gives null for a missing local player or another kind of agent. A player
        // already in the scene sends its values again, since this newly built view has seen none
        // of the earlier updates.
        auto* local =
            dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get());
        if (local) local->Local_ForceUpdatePlayerUI();
    }
    if (messageHub) messageHub->Publish(DisableMainGameRunnerPhysicsEvent{});
    _startQueue.StartActionQueue();
    SetupWeaponButton();
    if (messageHub)
        messageHub->Publish(LoadAdRequestEvent{
            {AdRewardType::LocalPlayerRevive, AdRewardType::AdEnergyRefill, AdRewardType::DoubleMapReward}});
    // Each opening gets a flag of its own. OnBeforeRemove sets it to false, so a preparation begun
    // by an earlier screen cannot be revived by the next one.
    _gachaVideoAlive = std::make_shared<bool>(true);
    PrepareGachaVideo(_gachaVideoAlive);
    loom::Log::Info("finish homespaceview init");
    // The start-up trace ends with the first home screen; later openings find it finished and
    // leave it alone.
    if (auto trace = GameInit::GetInitTrace(); trace && !trace->IsFinished()) trace->Finish();
}

// Leaves _mobile null when the root is not the phone layout; the rest of the class tests _mobile
// before it touches the layout.
void HomeSpaceViewLogic::SetupMobileUI() {
    _mobile = RootAs<HomeSpace::UI_HomeSpaceView_Mobile>();
    if (!_mobile) return;
    SetupMobileButtons();
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::QuickMatch),
                static_cast<int>(HomeSpaceWidgetSlot::QuickMatch));
    if (_mobile->m_EnterRedeemCodeView) {
        _redeemCodeView =
            std::make_unique<UI_EnterRedeemCodeView>(Shared(view->fairyUI, _mobile->m_EnterRedeemCodeView));
        _redeemCodeView->Init();
    }
    // Runs before the daily bonus gets the queue, so the first-name panel takes an earlier turn.
    // The ProfilePanels slot is opened only further down, which is fine: the queued action looks
    // the widget up when its turn comes.
    CheckOnboarding();
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<Agents::ToggleInteractUIEvent>(
            [this](const Agents::ToggleInteractUIEvent& e) {
                if (!_mobile || !_mobile->m_InteractButton) return;
                _mobile->m_InteractButton->SetTouchable(e.IsActive);
                _mobile->m_InteractButton->SetVisible(e.IsActive);
            }));
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::ProfilePanels),
                static_cast<int>(HomeSpaceWidgetSlot::ProfilePanels));
    if (_mobile->m_DailyBonusPanel) {
        _dailyBonusPanel = std::make_unique<UI_DailyBonusPanel>(
            Shared(view->fairyUI, _mobile->m_DailyBonusPanel), messageHub);
        _dailyBonusPanel->Init(&_startQueue);
        if (_mobile->m_TopBar && _mobile->m_TopBar->m_RewardButton) {
            // The click handler keeps a plain pointer, so the panel has to stay the same object
            // for as long as the button can be clicked.
            UI_DailyBonusPanel* panel = _dailyBonusPanel.get();
            _mobile->m_TopBar->m_RewardButton->onClick.Add(
                std::function<void()>([panel] { panel->RewardButtonOnClick(); }));
        }
    }
}

void HomeSpaceViewLogic::SetupMobileButtons() {
    // The buttons depend on the view info as well: without it none of them is wired, not just the
    // joystick.
    if (!viewInfo || !_mobile) return;
    auto& m = *_mobile;
    if (m.m_JoystickHolder) {
        auto it = viewInfo->find("movementJoystick");
        // The pointer form of any_cast gives null for a value of another type instead of throwing.
        // A missing key, a wrong type and a null object all end the same way, with no stick
        // hosted.
        loom::GameObject* const* joystick =
            it != viewInfo->end() ? std::any_cast<loom::GameObject*>(&it->second) : nullptr;
        if (joystick && *joystick) _hostedStick = HostMoveJoystick(*m.m_JoystickHolder, *joystick);
    }
    // The press action is a plain function pointer, so the lambdas passed in may not capture
    // anything; they reach the input through Input().
    auto pressButton = [](loom::ui::UIComponent* button, loom::ui::Controller* state, void (*press)(bool)) {
        if (!button) return;
        button->onTouchBegin.Add([state, press](loom::ui::EventContext& context) {
            // Capturing the touch brings its end back to this button even when the finger lifts
            // elsewhere. Without it the input could stay pressed and the button stay on its
            // pressed page.
            context.CaptureTouch();
            if (state) state->SetSelectedPage("pressed");
            press(true);
        });
        button->onTouchEnd.Add(std::function<void()>([state, press] {
            if (state) state->SetSelectedPage("default");
            press(false);
        }));
    };
    if (m.m_InteractButton) {
        // Starts hidden and untouchable; ToggleInteractUIEvent switches both together.
        m.m_InteractButton->SetVisible(false);
        m.m_InteractButton->SetTouchable(false);
        pressButton(m.m_InteractButton, m.m_InteractButton->m_state, [](bool on) {
            if (auto* input = Input()) input->SetInteractPressed(on);
        });
    }
    if (m.m_NewEmoteButton)
        pressButton(m.m_NewEmoteButton, m.m_NewEmoteButton->m_state, [](bool on) {
            if (auto* input = Input()) input->SetEmotePressed(on);
        });
    // Must match the layout's starting look. The button's page names what the next click will do:
    // the first click plays the collapse, shows "Expand" and sets this to false; the second plays
    // it backwards, shows "Collapse" and sets it to true.
    _isInventoryExpanded = true;
    if (m.m_InventoryToggleButton)
        m.m_InventoryToggleButton->onClick.Add(std::function<void()>([this] {
            if (!_mobile) return;
            auto* toggle = _mobile->m_InventoryToggleButton;
            if (_isInventoryExpanded) {
                if (_mobile->m_CollapseInventory) _mobile->m_CollapseInventory->Play();
                if (toggle->m_state) toggle->m_state->SetSelectedPage("Expand");
            } else {
                if (_mobile->m_CollapseInventory) _mobile->m_CollapseInventory->PlayReverse();
                if (toggle->m_state) toggle->m_state->SetSelectedPage("Collapse");
            }
            _isInventoryExpanded = !_isInventoryExpanded;
        }));
    // A click only requests the dash. The cooldown display waits for the DashEvent, so a request
    // that leads to no dash starts no timer.
    if (m.m_DashPanel)
        m.m_DashPanel->onClick.Add(std::function<void()>([] {
            if (auto* input = Input()) input->SetDashPressed(true);
        }));
}

void HomeSpaceViewLogic::Init() {
    const APIProfile* profile = _logic ? _logic->Profile() : nullptr;
    HomeSpace::UI_TopBar* bar = _mobile ? _mobile->m_TopBar : nullptr;
    // An absent profile or display name gives an empty text, which clears whatever the layout had
    // there.
    if (bar && bar->m_PlayerName)
        bar->m_PlayerName->SetText(profile ? profile->display_name.value_or("") : "");
    if (bar && bar->m_PlayerLevel) bar->m_PlayerLevel->SetText("1");
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::PackManager),
                static_cast<int>(HomeSpaceWidgetSlot::PackManager));
    InitToolbar();
    // The range follows the numeric order of HomeSpaceWidgetSlot, so every slot numbered between
    // these two opens here as well. Reordering the enum or inserting a slot changes what this call
    // and the Dialog to GameInvites call open.
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::ChatBox),
                static_cast<int>(HomeSpaceWidgetSlot::EmoteWheel));
    if (bar) {
        _topBar = std::make_unique<UI_TopBar>(bar, messageHub);
        _topBar->Init(tokenList, _startQueue, [this] {
            if (_mobile && _mobile->m_HomeMenuPanel) _mobile->m_HomeMenuPanel->SetVisible(true);
        });
    }
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::Dialog),
                static_cast<int>(HomeSpaceWidgetSlot::GameInvites));
    // The layout's member has a more general type; if the panel is not the side menu, the cast
    // gives null and no controller is made for it.
    auto* menu = _mobile ? dynamic_cast<HomeSideMenu::UI_HomeMenuPanel*>(_mobile->m_HomeMenuPanel) : nullptr;
    if (menu) {
        _homeMenuPanel = std::make_unique<UI_HomeMenuPanel>(menu);
        _homeMenuPanel->Init(tokenList, messageHub);
    }
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::ClaimReward),
                static_cast<int>(HomeSpaceWidgetSlot::ClaimReward));
    // Comes last in Init, so onboarding meets a layout whose widgets have been opened, but before
    // the start queue runs.
    if (OnboardingScreenHooks* onboarding = OnboardingScreenHooks::Instance(); onboarding && _mobile)
        onboarding->EnterHomeSpaceView(this, *_mobile);
}

void HomeSpaceViewLogic::InitToolbar() {
    OpenWidgets(static_cast<int>(HomeSpaceWidgetSlot::Toolbar),
                static_cast<int>(HomeSpaceWidgetSlot::Toolbar));
    // The inventory popup's toggle belongs to the inventory binder; while
    // that is not installed the ATMs' inventory switch is kept here.
    if (!HomeSpaceWidgets::Get(HomeSpaceWidgetSlot::Toolbar) &&
        !UIToggleMediator::IsRegistered(EUIToggle::Inventory))
        UIToggleMediator::Register(EUIToggle::Inventory);
    // Asked after the toolbar widget has opened, so that the widget is in place when the inventory
    // data arrives.
    if (auto* manager = Inventory::InventoryManager::Instance()) manager->RequestDataFromUIView();
}

// Both ends are included: 3 to 5 opens slots 3, 4 and 5, and equal ends open one. Empty slots are
// skipped, and widgets receive a null layout when there is no phone root.
void HomeSpaceViewLogic::OpenWidgets(int from, int to) {
    loom::ui::UIComponent* phone = _mobile.get();
    for (int slot = from; slot <= to; ++slot)
        if (IHomeSpaceWidget* widget = HomeSpaceWidgets::Get(static_cast<HomeSpaceWidgetSlot>(slot)))
            widget->Open(*this, phone);
}

void HomeSpaceViewLogic::CheckOnboarding() {
    if (!_logic) return;
    auto* data = _logic->userRuntimeData;
    if (!data || !data->playerProfile.Profile()) return;
    // A reference into the shared runtime data, so the new state set below is what
    // UpdateTutorialSave reads back and sends.
    APIProfile& profile = *data->playerProfile.Profile();
    // A profile without a tutorial save counts as being at the very first step.
    const EOnboardingState state =
        profile.skipTutorial ? profile.skipTutorial->OnboardingState : EOnboardingState::BasicTutorial;
    if (state == EOnboardingState::SetDisplayName) SetupFirstTimeSetPlayerNamePanel();
    // Catches up a save that lags behind a draw already claimed: a stored DrawGacha moves to
    // SelectMission and is sent. The test relies on the order of EOnboardingState, so new states
    // must be placed with care.
    if (profile.details && profile.details->claimedFirstDraw && state <= EOnboardingState::DrawGacha) {
        if (!profile.skipTutorial) profile.skipTutorial.emplace();
        profile.skipTutorial->OnboardingState = EOnboardingState::SelectMission;
        _logic->UpdateTutorialSave();
    }
}

void HomeSpaceViewLogic::SetupFirstTimeSetPlayerNamePanel() {
    // The first-name panel is the profile subsystem's widget; the queue
    // holds its turn so the later start popups wait for it.
    _startQueue.AddAction([this] {
        // The queue must be moved on exactly once. If the panel is shown, its callback does that;
        // if there is no widget or it reports false, the action does it itself, or the later start
        // popups would never come.
        IHomeSpaceWidget* panels = HomeSpaceWidgets::Get(HomeSpaceWidgetSlot::ProfilePanels);
        ActionQueue* queue = &_startQueue;
        if (!panels ||
            !panels->ShowFirstTimeSetPlayerNamePanel(*this, [queue] { queue->ProceedToNextAction(); }))
            _startQueue.ProceedToNextAction();
    });
}

// Called once per view, because each call that passes the checks adds another click handler.
void HomeSpaceViewLogic::SetupWeaponButton() {
    const APIProfile* profile = _logic ? _logic->Profile() : nullptr;
    HomeSpace::UI_TopBar* bar = _mobile ? _mobile->m_TopBar : nullptr;
    if (!profile || !bar || !bar->m_WeaponButton) return;
    const auto [chapter, mission] = profile->LastCompletedMission();
    // Opens with the first mission of chapter 1: (1, 0) is refused, (1, 1) and (2, 0) pass. When
    // refused, the button's visibility is left as the layout has it.
    if (!(chapter > 1 || (chapter == 1 && mission >= 1))) return;
    bar->m_WeaponButton->SetVisible(true);
    IMessageHub* hub = messageHub;
    bar->m_WeaponButton->onClick.Add(std::function<void()>([hub] {
        if (!hub) return;
        hub->Publish(MenuWeaponButtonEvent{});
        AudioService::PostButtonClickEvent();
        OpenEquipWeaponPanelEvent open;
        open.IsOpen = true;
        // The explicit std::string matters: the view info stores values by their exact type, so a
        // bare literal would be kept as a character pointer and a reader asking for a string would
        // not find one.
        open.ExtraViewInfo = ViewInfo{{"Redirect", std::string("Weapon")}};
        hub->Publish(std::move(open));
    }));
}

void HomeSpaceViewLogic::OnDashEvent(const DashEvent& e) {
    if (!e.isDashing || !_mobile || !_mobile->m_DashPanel) return;
    // Other players' dashes arrive on the same event and must not start this player's cooldown.
    if (!Agents::PlayerManager::HasInstance() ||
        e.playerRef != Agents::PlayerManager::Instance()->LocalPlayerRef)
        return;
    auto* panel = _mobile->m_DashPanel;
    if (panel->m_DashTimer) panel->m_DashTimer->SetValue(0);
    if (panel->m_IsOnCooldown) panel->m_IsOnCooldown->SetSelectedIndex(1);
    // The old run is stopped first, or two tweens would write to the same bar. The new one fills
    // it from 0 to 100 over the event's cooldown time.
    if (_dashCooldownTweener.IsActive()) _dashCooldownTweener.Kill(false);
    if (!panel->m_DashTimer) return;
    _dashCooldownTweener = panel->m_DashTimer->TweenValue(100, e.cooldownTime);
    // The handle is dropped at the end, so a later dash or the removal does not try to stop a
    // finished tween.
    _dashCooldownTweener.OnComplete([this] { _dashCooldownTweener = {}; });
}

// Count and duration are optional, and a missing one leaves its part as it was: with HasStack, a
// count of 2 and no duration, the text becomes "2" and a running timer goes on. Without HasStack
// only the page is switched.
void HomeSpaceViewLogic::OnUpdateDashStackUIEvent(const UpdateDashStackUIEvent& e) {
    if (!_mobile || !_mobile->m_DashPanel) return;
    auto* panel = _mobile->m_DashPanel;
    if (panel->m_HasStack) panel->m_HasStack->SetSelectedIndex(e.HasStack ? 1 : 0);
    if (!e.HasStack) return;
    if (e.StackCount && panel->m_StackCount) panel->m_StackCount->SetText(std::to_string(*e.StackCount));
    if (!e.CooldownDuration) return;
    loom::Log::Info(loom::Format("UpdateSkillStackUI_Mobile: duration: {0}", *e.CooldownDuration));
    if (!panel->m_StackTimer) return;
    panel->m_StackTimer->SetValue(0);
    if (_dashStackCooldownTweener.IsActive()) _dashStackCooldownTweener.Kill(false);
    _dashStackCooldownTweener = panel->m_StackTimer->TweenValue(100, *e.CooldownDuration);
    _dashStackCooldownTweener.OnComplete([this] { _dashStackCooldownTweener = {}; });
}

void HomeSpaceViewLogic::GoToSocialHub() {
    // After this call only static functions are used, so nothing here depends on the screen still
    // being there.
    CallRemoveAll(false);
    ViewHelper::ChangeView(EViewLogicID::Loading, ViewInfo{{"SceneName", std::string("SocialHub")},
                                                           {"LoadingScene", std::string("SocialHub")}});
}

void HomeSpaceViewLogic::GoToLogin() {
    CallRemoveAll(false);
    // The loading view is put up before the scene is loaded, and the login view replaces it
    // afterwards with the logout mark set.
    ViewHelper::ChangeView(EViewLogicID::Loading);
    if (auto* engine = loom::Engine::CurrentOrNull()) engine->scenes().LoadScene("UIOnlyScene");
    ViewHelper::ChangeView(EViewLogicID::Login, ViewInfo{{"IsLogout", true}});
}

// Prepares the two gacha clips one after the other, each on its own video service. The flag is
// taken by value so that it lives in the coroutine and can still be read after the screen is gone;
// no member of the view is used.
loom::Task<void> HomeSpaceViewLogic::PrepareGachaVideo(std::shared_ptr<bool> alive) {
    auto* manager = DataManager::Instance();
    const AddressablesDataManager* data = manager ? manager->GetAddressablesDataManager() : nullptr;
    // Holding shared pointers keeps both services alive across the waits below.
    std::shared_ptr<VideoService> first = VideoService::VideoService1.Get();
    std::shared_ptr<VideoService> second = VideoService::VideoService2.Get();
    if (!data || !first || !second) co_return;
    const auto start = std::chrono::steady_clock::now();
    auto rare = std::make_shared<loom::video::VideoClip>();
    rare->name = data->DrawSRVideoClip();
    auto preparing = first->PrepareVideoCoroutine(rare);
    co_await preparing;
    // The screen may have been removed during the wait, and its removal stops the services; going
    // on would prepare another clip for nobody.
    if (!*alive) co_return;
    auto normal = std::make_shared<loom::video::VideoClip>();
    normal->name = data->DrawNVideoClip();
    auto preparingNormal = second->PrepareVideoCoroutine(normal);
    co_await preparingNormal;
    if (!*alive) co_return;
    loom::Log::Info(
        loom::Format("Prepare gacha videos completed: elapsed time: {0}",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
}

void HomeSpaceViewLogic::OnUpdate() {
    ViewLogic::OnUpdate();
    // Quick match is the one widget this screen drives every frame; the slot is looked up each
    // time, so it may be empty or replaced between frames.
    if (IHomeSpaceWidget* quickMatch = HomeSpaceWidgets::Get(HomeSpaceWidgetSlot::QuickMatch))
        quickMatch->OnUpdateFrame();
}

void HomeSpaceViewLogic::TryStartQuickMatch_Mobile(const std::string& roomName) {
    if (IHomeSpaceWidget* quickMatch = HomeSpaceWidgets::Get(HomeSpaceWidgetSlot::QuickMatch))
        quickMatch->TryStartQuickMatch(roomName);
}

void HomeSpaceViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // The stick was moved into this screen's holder by SetupMobileButtons, so it is destroyed with
    // the screen; the handle is null if none was hosted.
    if (loom::GameObject* stick = _hostedStick.Get()) loom::Object::Destroy(stick);
    _hostedStick = {};
    if (messageHub) messageHub->Publish(MessageHubEvents::LeaveHomeSpaceEvent{});
    // Written through the shared flag before letting go of it, so that a waiting PrepareGachaVideo
    // sees the change in its own copy.
    if (_gachaVideoAlive) *_gachaVideoAlive = false;
    _gachaVideoAlive.reset();
    for (auto* service : {VideoService::VideoService1.Get().get(), VideoService::VideoService2.Get().get(),
                          VideoService::MainVideoService.Get().get()})
        if (service) service->StopVideo();
    // The widgets stay installed in the registry for the next opening; Release only tells them to
    // let go of this screen.
    auto release = [this](HomeSpaceWidgetSlot slot) {
        if (IHomeSpaceWidget* widget = HomeSpaceWidgets::Get(slot)) widget->Release(*this);
    };
    release(HomeSpaceWidgetSlot::Toolbar);
    if (OnboardingScreenHooks* onboarding = OnboardingScreenHooks::Instance())
        onboarding->ExitHomeSpaceView();
    release(HomeSpaceWidgetSlot::QuestHUD);
    release(HomeSpaceWidgetSlot::ChatBox);
    release(HomeSpaceWidgetSlot::EmoteWheel);
    release(HomeSpaceWidgetSlot::FriendList);
    if (_dashCooldownTweener.IsActive()) _dashCooldownTweener.Kill(false);
    // The stack timer would go on writing into a disposed view.
    if (_dashStackCooldownTweener.IsActive()) _dashStackCooldownTweener.Kill(false);
    release(HomeSpaceWidgetSlot::PackManager);
    release(HomeSpaceWidgetSlot::QuickMatch);
    for (HomeSpaceWidgetSlot slot : {HomeSpaceWidgetSlot::ProfilePanels, HomeSpaceWidgetSlot::Dialog,
                                     HomeSpaceWidgetSlot::GameInvites, HomeSpaceWidgetSlot::ClaimReward})
        release(slot);
    // The side menu stops answering matchmaking with the screen.
    _homeMenuPanel.reset();
    // The panel controllers point into the layout, so they go before _mobile does.
    _topBar.reset();
    _dailyBonusPanel.reset();
    _redeemCodeView.reset();
    _mobile.reset();
    if (_instance.get() == this) _instance = nullptr;
}

// ---- widgets registry

namespace {
// Reached through a function, so the registry comes into being at first use, however early a
// subsystem installs its widget.
std::array<std::shared_ptr<IHomeSpaceWidget>, static_cast<size_t>(HomeSpaceWidgetSlot::Count)>& Widgets() {
    static loom::DeviceValue<
        std::array<std::shared_ptr<IHomeSpaceWidget>, static_cast<size_t>(HomeSpaceWidgetSlot::Count)>>
        widgets;
    return widgets.Get();
}
}  // namespace

// Replaces whatever the slot held; installing null empties it. Count is the array's size, not a
// slot, so it and anything above it is ignored.
void HomeSpaceWidgets::Install(HomeSpaceWidgetSlot slot, std::shared_ptr<IHomeSpaceWidget> widget) {
    if (slot >= HomeSpaceWidgetSlot::Count) return;
    Widgets()[static_cast<size_t>(slot)] = std::move(widget);
}

// The registry keeps ownership: the pointer is good until the slot is replaced or cleared. Null
// means an empty slot, and callers here treat that as a missing feature, not an error.
IHomeSpaceWidget* HomeSpaceWidgets::Get(HomeSpaceWidgetSlot slot) {
    if (slot >= HomeSpaceWidgetSlot::Count) return nullptr;
    return Widgets()[static_cast<size_t>(slot)].get();
}

void HomeSpaceWidgets::Clear() {
    Widgets().fill(nullptr);
}

// Only registers the factories, so it has to run before the screen is first opened; the objects
// are made when the UI service calls them. The logic goes by name, the view logic by its id.
void RegisterHomeSpaceScreen() {
    UIService::SetLogicFactory("HomeSpaceLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<HomeSpaceLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::HomeSpace, [](const ScreenInputs& in) {
        return std::make_shared<HomeSpaceViewLogic>(in);
    });
}

}  // namespace Quillmoor
