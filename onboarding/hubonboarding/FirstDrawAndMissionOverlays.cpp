/*
 * Turns dialogue messages into guided overlays for onboarding steps 002 and 003. Views and buttons
 * are recorded from the Enter hooks; a `TutorialPage` message then creates the overlays still
 * missing over recorded views, selects a page and hooks that page's clicks. Clicks report back
 * through `Send`, in part by way of a `GuidedScreen`, so that the report waits until the next
 * screen can carry its overlay. The steps meet only on the message hub, where 002 publishes
 * `StartMissionSelectionTutorial` and 003 listens for it. Recorded views are raw pointers, so the
 * Exit hooks must clear them.
 */
#include "onboarding/hubonboarding/FirstDrawAndMissionOverlays.h"

#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/PackageManager.h"
#include "onboarding/hubonboarding/SocialHubOnboarding002.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIEvents.h"

namespace Quillmoor {

namespace {

using loom::ui::UIComponent;
using loom::ui::UIObject;

// Parameter of the page messages. Both steps listen for it, and step 003 also sends it to bring up
// its own `MyCatPlay` page.
constexpr const char* kTutorialPage = "TutorialPage";
// Sent when the step stores `Completed`; the quest answers it with its success.
constexpr const char* kCompleted = "Completed";

// Accepts a null root, so callers can pass the view of a screen that is not open and get null
// back.
UIObject* Find(const UIComponent* root, std::string_view path) {
    return root ? root->GetChildByPath(path) : nullptr;
}

// A path that finds nothing is skipped silently, so a renamed widget in the layout would stay in
// its old state without an error.
void SetTouchable(const UIComponent* root, std::string_view path, bool touchable) {
    if (UIObject* o = Find(root, path)) o->SetTouchable(touchable);
}

// An overlay over `view` made once, the whole of it following the safe area.
void CreateWhereMissing(std::shared_ptr<UIComponent>& overlay, UIComponent* view, const char* component) {
    // Called for every overlay on each page message: an existing overlay is kept, and a screen
    // that is not open gets its overlay from a later page message.
    if (overlay || !view) return;
    overlay = OnboardingOverlay::CreateOverlay(*view, component);
    if (overlay) FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(overlay.get());
}

// Only the first value counts. A message without values gives an empty page, which step 002 treats
// as "hide everything" and step 003 ignores.
std::string PageValue(const loom::dialogue::MessageArgs& args) {
    return args.values.empty() ? std::string() : loom::dialogue::AsString(args.values.front());
}

// Gives back only the input held under the `Tutorial` source, the same source under which the
// tutorial blocks it.
void AllowTutorialInput() {
    if (IMessageHub* hub = OnboardingOverlay::Hub())
        hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, true});
}

}  // namespace

// ---- GuidedScreen

void GuidedScreen::Arm(std::function<void()> action) {
    // A second arming before the screen opens replaces the first, so one opening never runs two
    // actions.
    action_ = std::move(action);
    // The weak pointer is empty if no unarmed screen is open or its view has died; the action then
    // waits for the next `Entered`.
    if (auto open = std::dynamic_pointer_cast<UIComponent>(unarmedOpen_.lock())) Run(*open);
}

void GuidedScreen::Entered(UIComponent& view) {
    if (action_) {
        Run(view);
        return;
    }
    unarmedOpen_ = view.weak_from_this();
}

// Taking the widgets comes before the action because the action may send a message whose answer
// needs the recorded view to build an overlay on it.
void GuidedScreen::Run(UIComponent& view) {
    unarmedOpen_.reset();
    if (take_) take_(view);
    // The action is moved to a local and the member cleared before the call, so it runs once, and
    // an action that arms this screen again does not have its new arming wiped out.
    auto action = std::move(action_);
    action_ = nullptr;
    if (action) action();
}

// ---- step 002: the first draw

SocialHubOnboarding002Overlay::SocialHubOnboarding002Overlay()
    : _onEnterGachaStationView([this](UIComponent& view) { TakeGachaStation(view); }) {
    PackageManager::AddPackage(SocialHubOnboardingOverlay::PackageName);
}

// Covers destruction without `ExitHomeSpaceView`; the message system holds a plain pointer to this
// listener.
SocialHubOnboarding002Overlay::~SocialHubOnboarding002Overlay() {
    if (_messages) _messages->RemoveListener(this);
}

std::string SocialHubOnboarding002Overlay::HomePage() const {
    return OnboardingOverlay::PageOf(_homespaceOnboarding002Tutorial);
}
std::string SocialHubOnboarding002Overlay::GachaPage() const {
    return OnboardingOverlay::PageOf(_gachaOnboarding002Tutorial);
}

// Before home space is entered `_messages` is still null, so the shared message system is asked
// instead; with neither, the message is dropped.
void SocialHubOnboarding002Overlay::Send(const std::string& parameter) {
    if (loom::dialogue::MessageSystem* messages = _messages ? _messages : OnboardingOverlay::Messages())
        messages->Send(loom::dialogue::MessageSender(OnboardingOverlay::Sender()), MessageName, parameter);
}

void SocialHubOnboarding002Overlay::EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic,
                                                       UIComponent& homeSpaceView) {
    _homeSpaceViewLogic = homeSpaceViewLogic;
    _homeSpaceView = &homeSpaceView;
    _gachaButton = Find(&homeSpaceView, "TopBar.Gacha.TouchAreaButton");
    // The null check keeps a repeated Enter from adding the listener twice, and lets a later Enter
    // try again if no message system existed yet.
    if (!_messages) {
        _messages = OnboardingOverlay::Messages();
        if (_messages) _messages->AddListener(this, MessageName, kTutorialPage);
    }
}

void SocialHubOnboarding002Overlay::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != MessageName || args.parameter != kTutorialPage) return;
    CreateWhereMissing(_homespaceOnboarding002Tutorial, _homeSpaceView, OverlayComponent);
    CreateWhereMissing(_gachaOnboarding002Tutorial, _gachaStationView, OverlayComponent);
    const std::string page = PageValue(args);
    if (page == "SelectGacha") {
        SetTouchable(_homeSpaceView, "TopBar.QuickMatch", false);
        SetTouchable(_homeSpaceView, "TopBar.Mission", false);
        OnboardingOverlay::SelectPage(_homespaceOnboarding002Tutorial, "SelectGacha");
        // If the button's own handler has already opened the station, `Arm` takes it and sends at
        // once; otherwise both happen in `EnterGachaStationView`. Either way `_gachaStationView`
        // is set before `SelectGacha` goes out, so a `SelectFirstDraw` page coming after it finds
        // a view for its overlay.
        _gachaClick.On(_gachaButton, &UIObject::onClick, [this] {
            OnboardingOverlay::SelectPage(_homespaceOnboarding002Tutorial, "None");
            _onEnterGachaStationView.Arm([this] { Send("SelectGacha"); });
        });
    } else if (page == "SelectFirstDraw") {
        SetTouchable(_homeSpaceView, "TopBar.QuickMatch", true);
        // The mission button stays locked through the draw; step 003 unlocks it with its
        // `SelectMission` page.
        SetTouchable(_homeSpaceView, "TopBar.Mission", false);
        // From here on, clicks on the gacha button must not arm the station and send `SelectGacha`
        // again.
        _gachaClick.Off();
        _firstDrawClick.On(_firstDrawButton, &UIObject::onClick,
                           [this] { OnboardingOverlay::SelectPage(_gachaOnboarding002Tutorial, "None"); });
        _yesClick.On(_confirmFirstDrawYesButton, &UIObject::onClick, [this] { OnYesClicked(); });
        OnboardingOverlay::SelectPage(_gachaOnboarding002Tutorial, "SelectFirstDraw");
    } else {
        // Any other page, an empty one included, hides both pointers but leaves the click
        // listeners and the touch locks as they are.
        OnboardingOverlay::SelectPage(_homespaceOnboarding002Tutorial, "None");
        OnboardingOverlay::SelectPage(_gachaOnboarding002Tutorial, "None");
    }
}

void SocialHubOnboarding002Overlay::EnterGachaStationView(ViewLogic* gachaStationViewLogic,
                                                          UIComponent& gachaStationView) {
    _gachaStationViewLogic = gachaStationViewLogic;
    // The view is not recorded here: `TakeGachaStation` does that only when the guided click led
    // to the station, so a visit without it gets no overlay.
    _onEnterGachaStationView.Entered(gachaStationView);
}

void SocialHubOnboarding002Overlay::TakeGachaStation(UIComponent& view) {
    _gachaStationView = &view;
    _firstDrawButton = Find(&view, "DrawGacha.DrawButton_FirstDraw");
    // The cast gives null both for a missing button and for one that is not a component, so the
    // price display is switched to `ticket` only where the controller exists.
    if (auto* button = dynamic_cast<UIComponent*>(_firstDrawButton))
        if (loom::ui::Controller* currency = button->GetController("currency"))
            currency->SetSelectedPage("ticket");
    _confirmFirstDrawYesButton = Find(&view, "GachaResultPanel.ConfirmPopup.YesButton");
}

// Stores the progress now but leaves the start of step 003 to `ExitGachaStationView`, because the
// player is still looking at the draw. A repeated click just replaces the same exit action, so the
// event is still published once.
void SocialHubOnboarding002Overlay::OnYesClicked() {
    // Not awaited by the click; the confirmation goes on with the screen's own handler.
    auto save = HubOnboardingSteps::SaveOnboardingState(EOnboardingState::SelectMission);
    (void)save;
    _onExitGachaStationView = [] {
        if (IMessageHub* hub = OnboardingOverlay::Hub()) hub->Publish(StartMissionSelectionTutorial{});
    };
}

void SocialHubOnboarding002Overlay::ExitGachaStationView() {
    _onEnterGachaStationView.Exited();
    // A station that was never taken has nothing to undo, and the tutorial input block is left
    // untouched.
    if (!_gachaStationView) return;
    // Cleared before the call, so that a nested exit cannot publish the event a second time.
    auto action = std::move(_onExitGachaStationView);
    _onExitGachaStationView = nullptr;
    if (action) action();
    _firstDrawClick.Off();
    _yesClick.Off();
    _gachaOnboarding002Tutorial.reset();
    _gachaStationView = nullptr;
    _gachaStationViewLogic = nullptr;
    _firstDrawButton = nullptr;
    _confirmFirstDrawYesButton = nullptr;
    AllowTutorialInput();
}

// Setting `_messages` to null after removing the listener keeps the destructor from removing it
// again and lets the next `EnterHomeSpaceView` register anew. The package goes last, after the
// home overlay built from it has been released.
void SocialHubOnboarding002Overlay::ExitHomeSpaceView() {
    if (_messages) _messages->RemoveListener(this);
    _messages = nullptr;
    _gachaClick.Off();
    _homespaceOnboarding002Tutorial.reset();
    _homeSpaceView = nullptr;
    _homeSpaceViewLogic = nullptr;
    _gachaButton = nullptr;
    PackageManager::RemovePackage(SocialHubOnboardingOverlay::PackageName);
}

// ---- step 003: the first mission

SocialHubOnboarding003Overlay::SocialHubOnboarding003Overlay()
    : _onEnterMissionSelectionView([this](UIComponent& view) {
          _missionSelectionView = &view;
          _missionStartButton = Find(&view, "StartButton");
      }),
      _onEnterEquipWeaponPanelView([this](UIComponent& view) { _equipWeaponPanelView = &view; }) {
    PackageManager::AddPackage(SocialHubOnboardingOverlay::PackageName);
}

SocialHubOnboarding003Overlay::~SocialHubOnboarding003Overlay() {
    if (_messages) _messages->RemoveListener(this);
    if (IMessageHub* hub = OnboardingOverlay::Hub(); hub && !_tokenList.empty()) hub->Unsubscribe(_tokenList);
}

std::string SocialHubOnboarding003Overlay::HomePage() const {
    return OnboardingOverlay::PageOf(_homespaceOnboarding003Tutorial);
}
std::string SocialHubOnboarding003Overlay::MissionSelectionPage() const {
    return OnboardingOverlay::PageOf(_missionSelectionOnboarding003Tutorial);
}
std::string SocialHubOnboarding003Overlay::EquipWeaponPanelPage() const {
    return OnboardingOverlay::PageOf(_equipWeaponPanelOnboarding003Tutorial);
}
// False as well while the overlay does not exist.
bool SocialHubOnboarding003Overlay::HomeOverlayVisible() const {
    return _homespaceOnboarding003Tutorial && _homespaceOnboarding003Tutorial->visible();
}

void SocialHubOnboarding003Overlay::Send(const std::string& parameter, const std::string& page) {
    loom::dialogue::MessageSystem* messages = _messages ? _messages : OnboardingOverlay::Messages();
    if (!messages) return;
    std::vector<loom::dialogue::Value> values;
    // An empty page is sent as no value at all, not as an empty string.
    if (!page.empty()) values.push_back(page);
    messages->Send(loom::dialogue::MessageSender(OnboardingOverlay::Sender()), MessageName, parameter,
                   std::move(values));
}

void SocialHubOnboarding003Overlay::EnterHomeSpaceView(ViewLogic*, UIComponent& homeSpaceView) {
    _homeSpaceView = &homeSpaceView;
    _missionButton = Find(&homeSpaceView, "TopBar.Mission.TouchAreaButton");
    if (!_messages) {
        _messages = OnboardingOverlay::Messages();
        if (_messages) _messages->AddListener(this, MessageName, kTutorialPage);
    }
    // The scene half subscribed at hub start and has already sent the page
    // that made this overlay when this runs.
    if (IMessageHub* hub = OnboardingOverlay::Hub())
        _tokenList.push_back(hub->Subscribe<StartMissionSelectionTutorial>([this] {
            // Step 002 publishes this when the gacha station closes after the Yes click. An
            // overlay that was not created yet is left to the next page message.
            if (_homespaceOnboarding003Tutorial) _homespaceOnboarding003Tutorial->SetVisible(true);
        }));
}

void SocialHubOnboarding003Overlay::EnterMissionSelectionView(UIComponent& missionSelectionView) {
    // Unlike the gacha station, this screen is recorded even when opened without the guided click,
    // so a `MissionStart` page can find it in either case.
    _missionSelectionView = &missionSelectionView;
    _missionStartButton = Find(&missionSelectionView, "StartButton");
    _onEnterMissionSelectionView.Entered(missionSelectionView);
}

void SocialHubOnboarding003Overlay::EnterEquipWeaponView(UIComponent& equipWeaponPanelView) {
    _equipWeaponPanelView = &equipWeaponPanelView;
    _onEnterEquipWeaponPanelView.Entered(equipWeaponPanelView);
}

void SocialHubOnboarding003Overlay::ExitMissionSelectionView() {
    _onEnterMissionSelectionView.Exited();
    // The start button's own click may close the screen; the step's handler
    // after it must still run.
    _startClick.Release();
    _missionSelectionOnboarding003Tutorial.reset();
    _missionSelectionView = nullptr;
    _missionStartButton = nullptr;
}

void SocialHubOnboarding003Overlay::ExitEquipWeaponView() {
    _onEnterEquipWeaponPanelView.Exited();
    _equipWeaponPanelOnboarding003Tutorial.reset();
    _equipWeaponPanelView = nullptr;
}

void SocialHubOnboarding003Overlay::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != MessageName || args.parameter != kTutorialPage) return;
    // Each page tries all three screens; those not open have a null view and are passed over.
    CreateWhereMissing(_homespaceOnboarding003Tutorial, _homeSpaceView, OverlayComponent);
    CreateWhereMissing(_missionSelectionOnboarding003Tutorial, _missionSelectionView, OverlayComponent);
    CreateWhereMissing(_equipWeaponPanelOnboarding003Tutorial, _equipWeaponPanelView, OverlayComponent);
    const std::string page = PageValue(args);
    loom::Log::Warning("SocialHubOnboarding003FairyGUI: TutorialPage: " + page);
    if (page == "SelectMission") {
        OnboardingOverlay::SelectPage(_homespaceOnboarding003Tutorial, "SelectMission");
        // Lifts the lock step 002 put on the mission button and locks quick match instead, until
        // `MissionStart` frees it.
        SetTouchable(_homeSpaceView, "TopBar.Mission", true);
        SetTouchable(_homeSpaceView, "TopBar.QuickMatch", false);
        _missionClick.On(_missionButton, &UIObject::onClick, [this] { OnMissionButtonClicked(); });
    } else if (page == "MissionStart") {
        OnboardingOverlay::SelectPage(_missionSelectionOnboarding003Tutorial, "MissionStart");
        SetTouchable(_homeSpaceView, "TopBar.QuickMatch", true);
        _startClick.On(_missionStartButton, &UIObject::onClick, [this] { OnStartButtonClicked(); });
    } else if (page == "MyCatPlay") {
        OnboardingOverlay::SelectPage(_equipWeaponPanelOnboarding003Tutorial, "MyCatPlay");
    }
}

// The quest hears of the click only when the mission selection is open, so the `MissionStart` page
// it may answer with has a start button to point at.
void SocialHubOnboarding003Overlay::OnMissionButtonClicked() {
    _onEnterMissionSelectionView.Arm([this] { Send("ReadyToClickMissionStartButton"); });
    loom::Log::Warning("OnboardingCheckAnalyticsEvent: Mission button clicked");
    if (IMessageHub* hub = OnboardingOverlay::Hub()) hub->Publish(TutorialMissionButtonEvent{});
}

void SocialHubOnboarding003Overlay::OnStartButtonClicked() {
    // The state is stored at once (the backend's copy follows); the step's
    // quest succeeds with it.
    auto save = HubOnboardingSteps::SaveOnboardingState(EOnboardingState::Completed);
    (void)save;
    // Sent before the arming below: if the panel is already open, `Arm` sends `MyCatPlay` at once,
    // and `Completed` has to go ahead of it.
    Send(kCompleted);
    // This message matches the name and parameter `OnMessage` listens for, so the step selects its
    // own last page. The panel's view is recorded by then, and its overlay can be created.
    _onEnterEquipWeaponPanelView.Arm([this] { Send(kTutorialPage, "MyCatPlay"); });
    loom::Log::Warning("OnboardingCheckAnalyticsEvent: Start button clicked");
    if (IMessageHub* hub = OnboardingOverlay::Hub()) hub->Publish(TutorialMissionButtonEvent{});
    // The onboarding is over: nothing later gives back the input its
    // dialogue blocked.
    AllowTutorialInput();
}

void SocialHubOnboarding003Overlay::ExitHomeSpaceView() {
    if (_messages) _messages->RemoveListener(this);
    _messages = nullptr;
    _missionClick.Off();
    // The subscription's lambda captures `this`, so it must end here; clearing the list keeps the
    // destructor from unsubscribing the same tokens again.
    if (IMessageHub* hub = OnboardingOverlay::Hub(); hub && !_tokenList.empty()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    _homespaceOnboarding003Tutorial.reset();
    _homeSpaceView = nullptr;
    _missionButton = nullptr;
    PackageManager::RemovePackage(SocialHubOnboardingOverlay::PackageName);
}

}  // namespace Quillmoor
