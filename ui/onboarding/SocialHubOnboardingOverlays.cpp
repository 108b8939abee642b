/*
 * Leads the player through the home space, the weapon panel and the map selection by laying an
 * overlay over each and switching its page. Messages with the parameter "TutorialPage" choose
 * pages, and widget clicks change pages or report back through Send. Two one-shot actions link the
 * screens: the cat button arms the weapon panel's, and the quick match button, live after the
 * panel's back click, arms the map's. The base class holds this road, while the two steps at the
 * end add their weapon panel listeners. EnterHomeSpaceView has to run first, because it joins the
 * dialogue system and keeps the home view.
 */
#include "ui/onboarding/SocialHubOnboardingOverlays.h"

#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/PackageManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

namespace {

using loom::ui::UIComponent;
using loom::ui::UIObject;

constexpr const char* kTutorialPage = "TutorialPage";

// A null root and a path that leads nowhere both give null, which WidgetListener::On accepts, so
// callers pass the result on unchecked.
UIObject* Find(const UIComponent* root, std::string_view path) {
    return root ? root->GetChildByPath(path) : nullptr;
}

// Also null when the widget exists but is of another type than T.
template <class T>
T* FindAs(const UIComponent* root, std::string_view path) {
    return dynamic_cast<T*>(Find(root, path));
}

// The hints beside the screen's edges follow the device's safe area.
void RegisterHints(const std::shared_ptr<UIComponent>& overlay) {
    if (!overlay) return;
    for (const char* hint : {"ClickMyCatTutorial", "QuickGameTutorial"})
        if (UIObject* o = overlay->GetChild(hint)) FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(o);
}

}  // namespace

namespace OnboardingOverlay {

std::shared_ptr<UIComponent> CreateOverlay(UIComponent& view, const std::string& component) {
    auto object = loom::ui::UIPackage::CreateObject(SocialHubOnboardingOverlay::PackageName, component);
    // Casting an empty pointer gives an empty pointer, so the one check below covers both a
    // missing component and an object of another kind.
    auto overlay = std::dynamic_pointer_cast<UIComponent>(object);
    if (!overlay) {
        loom::Log::Error("SocialHubOnboardingOverlay.CreateOverlay: no component " + component + " in " +
                         SocialHubOnboardingOverlay::PackageName);
        return nullptr;
    }
    if (UIObject* spawner = view.GetChild("TutorialView"))
        FairyGUIUtility::View::CreateFullScreenComponentAsChild(overlay, spawner, &view);
    else
        FairyGUIUtility::View::CreateFullScreenComponentAsChild(overlay, &view, view.numChildren());
    return overlay;
}

void SelectPage(const std::shared_ptr<UIComponent>& overlay, const std::string& page) {
    if (!overlay) return;
    if (loom::ui::Controller* c = overlay->GetController("Page")) c->SetSelectedPage(page);
}

// An overlay without a "Page" controller also gives an empty string, so empty does not prove that
// the overlay is absent.
std::string PageOf(const std::shared_ptr<UIComponent>& overlay) {
    loom::ui::Controller* c = overlay ? overlay->GetController("Page") : nullptr;
    return c ? c->selectedPage() : std::string();
}

loom::dialogue::MessageSystem* Messages() {
    // A link that is set decides alone: when it returns null there is no fallback to the scene's
    // dialogue manager.
    if (OnboardingOverlayLinks::messageSystem) return OnboardingOverlayLinks::messageSystem();
    loom::dialogue::DialogueManager* manager = Enemies::NpcDialogue::Get();
    return manager ? &manager->messages() : nullptr;
}

// Null without a player manager or a local player. Send does not check for this and still sends,
// with a null sender.
loom::Object* Sender() {
    if (OnboardingOverlayLinks::sender) return OnboardingOverlayLinks::sender();
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->transform() : nullptr;
}

IMessageHub* Hub() {
    if (OnboardingOverlayLinks::hub) return OnboardingOverlayLinks::hub();
    // The qualified name matters: a plain Hub() would find this very function and recurse without
    // end.
    return Quillmoor::Hub();
}

}  // namespace OnboardingOverlay

using OnboardingOverlay::CreateOverlay;
using OnboardingOverlay::Messages;
using OnboardingOverlay::PageOf;
using OnboardingOverlay::SelectPage;
using OnboardingOverlay::Sender;

// ---- WidgetListener

void WidgetListener::On(UIObject* widget, loom::ui::EventListener UIObject::*event,
                        std::function<void()> handler) {
    // Runs before the null check, so calling On with a null widget still removes the earlier
    // handler.
    Off();
    if (!widget) return;
    // Held weakly, so the listener never keeps a closed screen's widget alive. The widget must be
    // owned by a shared_ptr, or this stays empty and Off has nothing to remove the handler from.
    widget_ = widget->weak_from_this();
    event_ = event;
    id_ = (widget->*event).Add(std::move(handler));
}

// Can be called repeatedly: Release clears the widget, so a second call finds nothing to remove.
// The locked pointer keeps the widget alive during the removal.
void WidgetListener::Off() {
    if (auto widget = widget_.lock(); widget && event_) ((*widget).*event_).Remove(id_);
    Release();
}

void WidgetListener::Release() {
    widget_.reset();
    event_ = nullptr;
    id_ = 0;
}

// ---- the shared road of both steps

SocialHubOnboardingOverlay::SocialHubOnboardingOverlay(std::string message, std::string component,
                                                       std::string quickGamePage,
                                                       std::function<void()> startCampaign)
    : _message(std::move(message)),
      _component(std::move(component)),
      _quickGamePage(std::move(quickGamePage)),
      _startCampaign(std::move(startCampaign)) {
    // The overlays are created from this package, so it is added before any screen hook can run.
    // ExitHomeSpaceView holds the matching removal.
    PackageManager::AddPackage(PackageName);
}

// The dialogue system was given a raw pointer to this object, which must not outlive it. After
// ExitHomeSpaceView _messages is null and nothing is removed twice.
SocialHubOnboardingOverlay::~SocialHubOnboardingOverlay() {
    if (_messages) _messages->RemoveListener(this);
}

IMessageHub* SocialHubOnboardingOverlay::Hub() const {
    // Qualified because a plain Hub() would resolve to this member and call itself.
    return OnboardingOverlay::Hub();
}

// The step's name is the message and `parameter` says what happened: step 000's confirm goes out
// as message "Onboarding000", parameter "ConfirmedBigBone", without values.
void SocialHubOnboardingOverlay::Send(const std::string& parameter,
                                      std::vector<loom::dialogue::Value> values) {
    // Prefers the system this object listens to. Before the home space is entered and after it is
    // left _messages is null, so the current system is looked up instead.
    loom::dialogue::MessageSystem* messages = _messages ? _messages : Messages();
    if (!messages) {
        loom::Log::Warning("SocialHubOnboardingOverlay.Send: no dialogue system for " + _message + " " +
                           parameter);
        return;
    }
    messages->Send(loom::dialogue::MessageSender(Sender()), _message, parameter, std::move(values));
}

std::string SocialHubOnboardingOverlay::HomePage() const {
    return PageOf(_homeOverlay);
}
std::string SocialHubOnboardingOverlay::EquipPage() const {
    return PageOf(_equipOverlay);
}
std::string SocialHubOnboardingOverlay::MapPage() const {
    return PageOf(_mapOverlay);
}
void SocialHubOnboardingOverlay::SetHomePage(const std::string& page) {
    SelectPage(_homeOverlay, page);
}
void SocialHubOnboardingOverlay::SetEquipPage(const std::string& page) {
    SelectPage(_equipOverlay, page);
}

void SocialHubOnboardingOverlay::EnterHomeSpaceView(ViewLogic*, UIComponent& homeSpaceView) {
    _homeView = &homeSpaceView;
    _selectCatButton = Find(&homeSpaceView, "TopBar.SelectCatButton");
    // Entering again without an exit between must not register a second time. When no dialogue
    // system is found, _messages stays null and the next entry tries again.
    if (!_messages) {
        _messages = Messages();
        if (_messages) _messages->AddListener(this, _message, kTutorialPage);
    }
    // Hidden until OnMyCatBackClicked shows it again, so that the player goes through the weapon
    // panel first.
    if (UIObject* quickMatch = Find(&homeSpaceView, "TopBar.QuickMatch")) quickMatch->SetVisible(false);
}

// Called on each page message but builds at most one overlay per visit. After a failed creation
// the pointer is still null, so the next message tries again.
void SocialHubOnboardingOverlay::CreateHomeOverlay() {
    if (_homeOverlay || !_homeView) return;
    _homeOverlay = CreateOverlay(*_homeView, _component);
    RegisterHints(_homeOverlay);
}

// Does nothing until EnterEquipWeaponView has set _equipPanel, so page messages that come earlier
// build only the home overlay.
void SocialHubOnboardingOverlay::CreateEquipOverlay() {
    if (_equipOverlay || !_equipPanel) return;
    _equipOverlay = CreateOverlay(*_equipPanel, _component);
    RegisterHints(_equipOverlay);
}

void SocialHubOnboardingOverlay::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message != _message || args.parameter != kTutorialPage) return;
    // Both overlays are made before a page is chosen, since selecting a page on a missing overlay
    // is silently ignored.
    CreateHomeOverlay();
    CreateEquipOverlay();
    // A message without values gives an empty page, which ends in the last branch and clears both
    // overlays.
    const std::string page =
        args.values.empty() ? std::string() : loom::dialogue::AsString(args.values.front());
    if (page == "ClickMyCat") {
        SetHomePage("ClickMyCat");
        // On replaces the earlier handler, so a repeated "ClickMyCat" does not stack up clicks.
        _selectCatClick.On(_selectCatButton, &UIObject::onClick, [this] { OnSelectCatClicked(); });
    } else if (page == "SelectPrimaryWeapon") {
        // The cat button has done its part; a later click on it must not arm the panel's action
        // again.
        _selectCatClick.Off();
        SetEquipPage("SelectPrimaryWeapon");
    } else {
        // Reached by "None" and by any page name this step does not know.
        SetHomePage("None");
        SetEquipPage("None");
    }
}

void SocialHubOnboardingOverlay::OnSelectCatClicked() {
    SetHomePage("None");
    // Arms the weapon panel by assignment, so several clicks still leave one action. Its message
    // has the name and parameter that OnMessage listens for, so the page changes on the same path
    // as when the quest asks for it.
    _onEnterEquipWeaponView = [this] { Send(kTutorialPage, {std::string("SelectPrimaryWeapon")}); };
}

void SocialHubOnboardingOverlay::EnterEquipWeaponView(UIComponent& equipWeaponPanelView) {
    // A panel opened without the cat click is ignored. _equipPanel then stays null, which tells
    // the exit hooks that there is nothing to drop.
    if (!_onEnterEquipWeaponView) return;
    // Must be set before the action runs: the action's message reaches OnMessage, where
    // CreateEquipOverlay needs the panel.
    _equipPanel = &equipWeaponPanelView;
    TakeEquipWeaponPanel(equipWeaponPanelView);
    // Moved out and cleared before the call, so it runs once and an action armed meanwhile is not
    // wiped afterwards. The explicit null is needed because a moved-from std::function has an
    // unspecified state.
    auto action = std::move(_onEnterEquipWeaponView);
    _onEnterEquipWeaponView = nullptr;
    action();
}

// Clearing both lets the next armed visit build a new overlay on the new panel. The steps'
// overrides drop their listeners first and then call this.
void SocialHubOnboardingOverlay::ForgetEquipWeaponPanel() {
    _equipOverlay.reset();
    _equipPanel = nullptr;
}

void SocialHubOnboardingOverlay::OnMyCatBackClicked() {
    if (UIObject* quickMatch = Find(_homeView, "TopBar.QuickMatch")) quickMatch->SetVisible(true);
    // The page differs by step: "QuickGame" for 000, "SelectQuickGame" for 001.
    SetHomePage(_quickGamePage);
    // Two stages: the click only arms the action, and the action reads _mapOverlay when it runs,
    // by which time EnterMapSelectionView has created it.
    _quickMatchClick.On(Find(_homeView, "TopBar.QuickMatch.TouchAreaButton"), &UIObject::onClick, [this] {
        _onEnterMapSelectionView = [this] { SelectPage(_mapOverlay, "SelectOnboardingGame"); };
    });
}

namespace {
// The list's first entry is the item that holds the mission and training
// buttons side by side; the onboarding takes over its training button. A list
// whose first entry is itself a button gives that one.
loom::ui::UIButton* TrainingButtonOf(UIObject* first) {
    // A null entry gives null, because both casts of a null pointer fail.
    if (auto* button = dynamic_cast<loom::ui::UIButton*>(first)) return button;
    if (auto* item = dynamic_cast<UIComponent*>(first))
        return dynamic_cast<loom::ui::UIButton*>(item->GetChild("TrainingButton"));
    return nullptr;
}
}  // namespace

void SocialHubOnboardingOverlay::EnterMapSelectionView(UIComponent& mapSelectionView) {
    // Only a map selection opened through the armed quick match click is taken over; otherwise the
    // screen keeps its own buttons.
    if (!_onEnterMapSelectionView) return;
    _mapView = &mapSelectionView;
    // Comes before the action at the end, which selects a page on this overlay.
    _mapOverlay = CreateOverlay(mapSelectionView, _component);
    if (auto* list = FindAs<UIComponent>(&mapSelectionView, "QuickMapSelectionView.buttonList")) {
        if (auto* training = TrainingButtonOf(list->GetChildAt(0))) {
            // Drops the handlers the screen put on the button, so that a click starts the campaign
            // and nothing else.
            training->onClick.Clear();
            training->SetTitle(
                Localization::LocalizationManager::GetLocaleString("CampaignLocalization", "WarriorTraining")
                    .value_or("WarriorTraining"));
            training->SetIcon(loom::ui::UIPackage::GetItemURL("MapSelection", "TrainingIcon"));
            // Captures a copy of the callback instead of `this`, so the button does not depend on
            // the lifetime of this object.
            training->onClick.Add(std::function<void()>([start = _startCampaign] {
                if (start) start();
            }));
        }
        // Entry 0 holds the training button. The next two entries are set to index 1 of their
        // "islock" controller, and entries that are missing or lack it are skipped.
        for (int locked : {1, 2})
            if (auto* button = dynamic_cast<UIComponent*>(list->GetChildAt(locked)))
                if (loom::ui::Controller* c = button->GetController("islock")) c->SetSelectedIndex(1);
    } else {
        loom::Log::Warning(
            "SocialHubOnboardingOverlay.EnterMapSelectionView: the map selection has no button list");
    }
    // Sent even when the button list was not found, so the quest still moves on. OnMessage ignores
    // this parameter, as it reacts only to "TutorialPage".
    Send("SelectOnboardingGame");
    if (IMessageHub* hub = Hub()) hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, true});
    // The same one-shot order as in EnterEquipWeaponView: take, clear, then run.
    auto action = std::move(_onEnterMapSelectionView);
    _onEnterMapSelectionView = nullptr;
    action();
}

void SocialHubOnboardingOverlay::ExitMapSelectionView() {
    _mapOverlay.reset();
    _mapView = nullptr;
}

void SocialHubOnboardingOverlay::ExitHomeSpaceView() {
    // Setting _messages to null after the removal keeps the destructor from removing again and
    // lets the next EnterHomeSpaceView register anew.
    if (_messages) _messages->RemoveListener(this);
    _messages = nullptr;
    // Both handlers capture `this` and sit on home space widgets, so they are removed before the
    // raw view pointers are dropped.
    _selectCatClick.Off();
    _quickMatchClick.Off();
    _homeOverlay.reset();
    _homeView = nullptr;
    _selectCatButton = nullptr;
    PackageManager::RemovePackage(PackageName);
}

// ---- step 000: the big bone

SocialHubOnboarding000Overlay::SocialHubOnboarding000Overlay()
    : SocialHubOnboardingOverlay("Onboarding000", "Onboarding000Tutorial", "QuickGame", [] {
          // Finishing the step needs an Onboarding instance; the campaign start is static and runs
          // with or without one.
          if (Onboarding* onboarding = Onboarding::Instance()) onboarding->FinishFindWarriorGetBigBone();
          Onboarding::StartHammerCampaign();
      }) {}

// Widgets the panel lacks are simply not listened to, since On accepts null.
void SocialHubOnboarding000Overlay::TakeEquipWeaponPanel(UIComponent& panel) {
    _confirmClick.On(Find(&panel, "SelectWeaponView.ConfirmButton"), &UIObject::onClick, [this] {
        SetEquipPage("ExitMyCat");
        Send("ConfirmedBigBone");
    });
    _myCatBackClick.On(Find(&panel, "MyCatBackButton"), &UIObject::onClick, [this] { OnMyCatBackClicked(); });
}

void SocialHubOnboarding000Overlay::ForgetEquipWeaponPanel() {
    _confirmClick.Off();
    _myCatBackClick.Release();
    SocialHubOnboardingOverlay::ForgetEquipWeaponPanel();
}

void SocialHubOnboarding000Overlay::ExitEquipWeaponView() {
    // The panel is null when it opened unarmed or was already forgotten, so such an exit changes
    // nothing.
    if (equipPanel()) ForgetEquipWeaponPanel();
}

// ---- step 001: the shotgun's upgrade

SocialHubOnboarding001Overlay::SocialHubOnboarding001Overlay()
    : SocialHubOnboardingOverlay("Onboarding001", "Onboarding001Tutorial", "SelectQuickGame", [] {
          if (Onboarding* onboarding = Onboarding::Instance()) onboarding->FinishUpgradeGear();
          Onboarding::StartShotgunCampaign();
      }) {}

// The child is looked up at the time of the call, counted from zero. Without a list or child the
// listener only loses its earlier handler.
void SocialHubOnboarding001Overlay::ListenToWeaponListChild(int index, WidgetListener& listener,
                                                            std::function<void()> handler) {
    listener.On(_weaponList ? _weaponList->GetChildAt(index) : nullptr, &UIObject::onClick,
                std::move(handler));
}

void SocialHubOnboarding001Overlay::OnLevelChanged() {
    // Only the exact level counts: at 9 or 11 the page stays as it is, at 10 it becomes
    // "ConfirmUpgrade".
    if (_levelSlider && _levelSlider->value() == TaughtUpgradeLevel) SetEquipPage("ConfirmUpgrade");
}

void SocialHubOnboarding001Overlay::TakeEquipWeaponPanel(UIComponent& panel) {
    _weaponList = FindAs<UIComponent>(&panel, "SelectWeaponView.WeaponList");
    _levelSlider = FindAs<loom::ui::UISlider>(&panel, "SelectWeaponView.WeaponUpgradeWindow.LevelSlider");
    // Starts each visit with the musket's confirm, even if the last visit ended at the big bone.
    _confirmSelectsBigBone = false;
    _primarySlotClick.On(Find(&panel, "MultiplayerWeaponPanel.WeaponSlot1"), &UIObject::onClick, [this] {
        SetEquipPage("SelectShotgun");
        Send("SelectShotgun");
        // Index 2 is the list's third entry. The listener is attached only now, to the child the
        // list holds at this click.
        ListenToWeaponListChild(2, _shotgunSlotClick, [this] { SetEquipPage("UpgradeWeapon"); });
    });
    _secondarySlotClick.On(Find(&panel, "MultiplayerWeaponPanel.WeaponSlot2"), &UIObject::onClick, [this] {
        SetEquipPage("SelectBigBone");
        Send("SelectBigBone");
        // From here on the shared confirm button ends the weapon choice instead of asking for the
        // secondary weapon.
        _confirmSelectsBigBone = true;
        ListenToWeaponListChild(1, _bigBoneSlotClick, [this] {
            SetEquipPage("ConfirmBigBone");
            Send("SelectedBigBone");
        });
    });
    _upgradeClick.On(Find(&panel, "SelectWeaponView.UpgradeButton"), &UIObject::onClick, [this] {
        SetEquipPage("DragUpgradeLevel");
        Send("UpgradeWeapon");
    });
    // One listener whose handler changes with the secondary slot: the musket's
    // confirm, then the big bone's.
    _confirmClick.On(Find(&panel, "SelectWeaponView.ConfirmButton"), &UIObject::onClick, [this] {
        // Before the secondary slot is clicked, confirming only turns the page and tells the quest
        // nothing.
        if (!_confirmSelectsBigBone) {
            SetEquipPage("SelectSecondaryWeapon");
            return;
        }
        SetEquipPage("ExitMyCat");
        Send("ConfirmedBigBone");
    });
    const std::string window = "SelectWeaponView.WeaponUpgradeWindow.";
    // These handlers read the slider, so they count on it already holding the new level when the
    // click reaches them.
    _increaseClick.On(Find(&panel, window + "IncreaseLevelButton"), &UIObject::onClick,
                      [this] { OnLevelChanged(); });
    _decreaseClick.On(Find(&panel, window + "DecreaseLevelButton"), &UIObject::onClick,
                      [this] { OnLevelChanged(); });
    // The grip when the slider has one, else the slider itself.
    UIObject* grip = _levelSlider ? _levelSlider->GetChild("grip") : nullptr;
    // Checked at release, so dragging across level 10 without stopping there does not turn the
    // page.
    _gripRelease.On(grip ? grip : _levelSlider, &UIObject::onTouchEnd, [this] { OnLevelChanged(); });
    _confirmUpgradeClick.On(Find(&panel, window + "UpgradeWeaponButton"), &UIObject::onClick, [this] {
        // No hint shows while the upgrade animation plays; its completion event brings the next
        // page.
        SetEquipPage("None");
        IMessageHub* hub = Hub();
        // A second click while the subscription is open must not add another, whose token would
        // overwrite the first and leave that one without a way to unsubscribe.
        if (!hub || _subscribed) return;
        _upgradeWeaponAnimationCompletedEventGuid =
            hub->Subscribe<UpgradeWeaponAnimationCompletedEvent>([this] {
                SetEquipPage("ExitUpgradeWeapon");
                Send("ExitUpgradeWeapon");
            });
        _subscribed = true;
    });
    _upgradeBackClick.On(Find(&panel, "UpgradeWeaponBackButton"), &UIObject::onClick, [this] {
        SetEquipPage("EquipWeapon");
        Send("EquipMusket");
        if (IMessageHub* hub = Hub(); hub && _subscribed)
            hub->Unsubscribe(_upgradeWeaponAnimationCompletedEventGuid);
        // Lowered even without a hub, so a later upgrade click can subscribe again.
        _subscribed = false;
    });
    _myCatBackClick.On(Find(&panel, "MyCatBackButton"), &UIObject::onClick, [this] { OnMyCatBackClicked(); });
}

void SocialHubOnboarding001Overlay::ForgetEquipWeaponPanel() {
    // The cat panel's back button is missing from this list on purpose, as it is released below
    // instead of removed.
    for (WidgetListener* l : {&_primarySlotClick, &_secondarySlotClick, &_shotgunSlotClick,
                              &_bigBoneSlotClick, &_upgradeClick, &_confirmClick, &_increaseClick,
                              &_decreaseClick, &_gripRelease, &_confirmUpgradeClick, &_upgradeBackClick})
        l->Off();
    _myCatBackClick.Release();
    // Needed when the panel closes before the upgrade's back button was clicked: the handler
    // captures `this` and would otherwise still turn pages.
    if (IMessageHub* hub = Hub(); hub && _subscribed)
        hub->Unsubscribe(_upgradeWeaponAnimationCompletedEventGuid);
    _subscribed = false;
    // Raw pointers into the panel's widget tree, valid only between TakeEquipWeaponPanel and this
    // point.
    _weaponList = nullptr;
    _levelSlider = nullptr;
    SocialHubOnboardingOverlay::ForgetEquipWeaponPanel();
}

void SocialHubOnboarding001Overlay::ExitEquipWeaponView() {
    if (equipPanel()) ForgetEquipWeaponPanel();
}

}  // namespace Quillmoor
