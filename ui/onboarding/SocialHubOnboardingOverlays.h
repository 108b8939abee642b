#pragma once
// The overlay halves of the first two social-hub onboarding steps. Each lays
// the "OnboardingTutorial" package's overlay over the screens the player opens,
// points at the next button and tells the step's quest what the player did:
// - 000 ("Onboarding000"): the cat button, the weapon confirm, back to the
//   home space, the quick game, and the training button of the map selection
//   that starts the hammer campaign;
// - 001 ("Onboarding001"): the same road with the shotgun's upgrade to level
//   10, equipping it, the big bone as secondary weapon, and the training
//   button that starts the shotgun campaign.
// A half waiting for a screen arms a one-shot action at the click that opens
// it; that screen's Enter hook runs it once.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/ui/UIEvents.h"

namespace loom {
class Object;
}
namespace loom::ui {
class UIObject;
class UISlider;
}  // namespace loom::ui

namespace Quillmoor {

// What the halves use of the world; tests put in their own.
struct OnboardingOverlayLinks {
    // The dialogue system's messages; by default the scene's dialogue manager.
    static inline std::function<loom::dialogue::MessageSystem*()> messageSystem;
    // The sender of every message: the local player agent's transform.
    static inline std::function<loom::Object*()> sender;
    // The hub for input blocks and the upgrade animation; the device's by default.
    static inline std::function<IMessageHub*()> hub;
};

// What every step's overlay half does alike.
namespace OnboardingOverlay {
// A full-screen overlay `component` of the "OnboardingTutorial" package over
// `view`, where its "TutorialView" placeholder stands (on top when the
// screen has none); none, with an error line, when the package lacks it.
std::shared_ptr<loom::ui::UIComponent> CreateOverlay(loom::ui::UIComponent& view,
                                                     const std::string& component);
// The overlay's "Page" controller; nothing without an overlay.
void SelectPage(const std::shared_ptr<loom::ui::UIComponent>& overlay, const std::string& page);
// Empty while the overlay does not exist.
std::string PageOf(const std::shared_ptr<loom::ui::UIComponent>& overlay);
// `OnboardingOverlayLinks`' entries, else the scene's.
loom::dialogue::MessageSystem* Messages();
loom::Object* Sender();
IMessageHub* Hub();
}  // namespace OnboardingOverlay

// One listener on one widget event, removed again on demand.
class WidgetListener {
public:
    WidgetListener() = default;
    WidgetListener(const WidgetListener&) = delete;
    WidgetListener& operator=(const WidgetListener&) = delete;
    ~WidgetListener() { Off(); }
    // Replaces this listener's earlier handler, if any; nothing without a widget.
    void On(loom::ui::UIObject* widget, loom::ui::EventListener loom::ui::UIObject::*event,
            std::function<void()> handler);
    // Removes the handler from a widget that still exists.
    void Off();
    // Forgets the handler without removing it: for the button whose own click
    // closes the screen, whose handlers after the screen's own must still run
    // (a listener removed during a delivery is skipped); it goes with the widget.
    void Release();
    bool active() const { return !widget_.expired(); }

private:
    std::weak_ptr<loom::ui::UIObject> widget_;
    loom::ui::EventListener loom::ui::UIObject::*event_ = nullptr;
    loom::ui::ListenerId id_ = 0;
};

class SocialHubOnboardingOverlay : public OnboardingScreenHooks, public loom::dialogue::IMessageHandler {
public:
    static constexpr const char* PackageName = "OnboardingTutorial";

    ~SocialHubOnboardingOverlay() override;

    void EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic, loom::ui::UIComponent& homeSpaceView) override;
    void EnterEquipWeaponView(loom::ui::UIComponent& equipWeaponPanelView) override;
    void EnterMapSelectionView(loom::ui::UIComponent& mapSelectionView) override;
    void ExitHomeSpaceView() override;
    void ExitMapSelectionView() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    const std::string& stepMessage() const { return _message; }
    // The page an overlay shows; empty while that overlay does not exist.
    std::string HomePage() const;
    std::string EquipPage() const;
    std::string MapPage() const;

protected:
    // `message` names the step ("Onboarding000"), `component` its overlay,
    // `quickGamePage` the home page after the cat panel, `startCampaign` what
    // the training button does.
    SocialHubOnboardingOverlay(std::string message, std::string component, std::string quickGamePage,
                               std::function<void()> startCampaign);

    void Send(const std::string& parameter, std::vector<loom::dialogue::Value> values = {});
    void SetHomePage(const std::string& page);
    void SetEquipPage(const std::string& page);
    loom::ui::UIComponent* equipPanel() const { return _equipPanel; }
    // The panel's widgets, its listeners and its overlay: taken by each step
    // when the armed panel opens, dropped when it closes.
    virtual void TakeEquipWeaponPanel(loom::ui::UIComponent& panel) = 0;
    virtual void ForgetEquipWeaponPanel();
    // The cat panel is done: back in the home space, point at the quick game.
    void OnMyCatBackClicked();
    IMessageHub* Hub() const;

private:
    void CreateHomeOverlay();
    void CreateEquipOverlay();
    void OnSelectCatClicked();

    std::string _message;
    std::string _component;
    std::string _quickGamePage;
    std::function<void()> _startCampaign;
    loom::dialogue::MessageSystem* _messages = nullptr;

    loom::ui::UIComponent* _homeView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _homeOverlay;
    loom::ui::UIObject* _selectCatButton = nullptr;
    WidgetListener _selectCatClick;
    WidgetListener _quickMatchClick;

    loom::ui::UIComponent* _equipPanel = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _equipOverlay;
    std::function<void()> _onEnterEquipWeaponView;

    loom::ui::UIComponent* _mapView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _mapOverlay;
    std::function<void()> _onEnterMapSelectionView;
};

class SocialHubOnboarding000Overlay final : public SocialHubOnboardingOverlay {
public:
    static constexpr const char* ONBOARDING_ID = "000";
    SocialHubOnboarding000Overlay();
    void ExitEquipWeaponView() override;

protected:
    void TakeEquipWeaponPanel(loom::ui::UIComponent& panel) override;
    void ForgetEquipWeaponPanel() override;

private:
    WidgetListener _confirmClick;
    WidgetListener _myCatBackClick;
};

class SocialHubOnboarding001Overlay final : public SocialHubOnboardingOverlay {
public:
    static constexpr const char* ONBOARDING_ID = "001";
    static constexpr double TaughtUpgradeLevel = 10;
    SocialHubOnboarding001Overlay();
    void ExitEquipWeaponView() override;

protected:
    void TakeEquipWeaponPanel(loom::ui::UIComponent& panel) override;
    void ForgetEquipWeaponPanel() override;

private:
    void OnLevelChanged();
    void ListenToWeaponListChild(int index, WidgetListener& listener, std::function<void()> handler);

    loom::ui::UIComponent* _weaponList = nullptr;
    loom::ui::UISlider* _levelSlider = nullptr;
    WidgetListener _primarySlotClick, _secondarySlotClick, _shotgunSlotClick, _bigBoneSlotClick;
    WidgetListener _upgradeClick, _confirmClick, _increaseClick, _decreaseClick, _gripRelease;
    WidgetListener _confirmUpgradeClick, _upgradeBackClick, _myCatBackClick;
    bool _confirmSelectsBigBone = false;
    SubscriptionToken _upgradeWeaponAnimationCompletedEventGuid{};
    bool _subscribed = false;
};

}  // namespace Quillmoor
