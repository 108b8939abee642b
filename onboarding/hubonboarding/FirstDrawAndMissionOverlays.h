#pragma once
// The overlay halves of the hub's last two onboarding steps:
// - 002 ("Onboarding002"): the gacha button of the top bar, then the first
//   draw in the gacha station and its confirmation, which stores
//   `SelectMission`; closing the station then starts step 003;
// - 003 ("Onboarding003"): the mission button, the mission selection's start
//   button, which stores `Completed`, and the cat panel's play page.
// Pages come from the steps' quests ("TutorialPage"); the halves point at the
// buttons and tell the quests what the player did.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/ui/OnboardingScreenHooks.h"
#include "platform/dialogue/MessageSystem.h"
#include "ui/onboarding/SocialHubOnboardingOverlays.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

// A screen the player is led to open with a guided click: the click arms a
// one-shot action that the screen's Enter hook runs once, after `take` has
// taken the screen's widgets. The button's own handler may open the screen
// within the same click, before the step's handler armed anything: a screen
// entered unarmed is kept while it is open, and an arming meanwhile takes it.
// A screen opened and closed without the click is left alone.
class GuidedScreen {
public:
    using Take = std::function<void(loom::ui::UIComponent&)>;
    explicit GuidedScreen(Take take) : take_(std::move(take)) {}
    void Arm(std::function<void()> action);
    void Entered(loom::ui::UIComponent& view);
    void Exited() { unarmedOpen_.reset(); }

private:
    void Run(loom::ui::UIComponent& view);
    Take take_;
    std::function<void()> action_;
    std::weak_ptr<loom::ui::UIObject> unarmedOpen_;
};

class SocialHubOnboarding002Overlay final : public OnboardingScreenHooks,
                                            public loom::dialogue::IMessageHandler {
public:
    static constexpr const char* ONBOARDING_ID = "002";
    static constexpr const char* MessageName = "Onboarding002";
    static constexpr const char* OverlayComponent = "Onboarding002Tutorial";

    SocialHubOnboarding002Overlay();
    ~SocialHubOnboarding002Overlay() override;

    void EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic, loom::ui::UIComponent& homeSpaceView) override;
    void EnterGachaStationView(ViewLogic* gachaStationViewLogic,
                               loom::ui::UIComponent& gachaStationView) override;
    void ExitGachaStationView() override;
    void ExitHomeSpaceView() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    // The page an overlay shows; empty while it does not exist.
    std::string HomePage() const;
    std::string GachaPage() const;

private:
    void TakeGachaStation(loom::ui::UIComponent& view);
    void OnYesClicked();
    void Send(const std::string& parameter);

    loom::dialogue::MessageSystem* _messages = nullptr;
    ViewLogic* _homeSpaceViewLogic = nullptr;
    loom::ui::UIComponent* _homeSpaceView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _homespaceOnboarding002Tutorial;
    loom::ui::UIObject* _gachaButton = nullptr;
    WidgetListener _gachaClick;

    ViewLogic* _gachaStationViewLogic = nullptr;
    loom::ui::UIComponent* _gachaStationView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _gachaOnboarding002Tutorial;
    loom::ui::UIObject* _firstDrawButton = nullptr;
    loom::ui::UIObject* _confirmFirstDrawYesButton = nullptr;
    WidgetListener _firstDrawClick, _yesClick;

    GuidedScreen _onEnterGachaStationView;
    std::function<void()> _onExitGachaStationView;
};

class SocialHubOnboarding003Overlay final : public OnboardingScreenHooks,
                                            public loom::dialogue::IMessageHandler {
public:
    static constexpr const char* ONBOARDING_ID = "003";
    static constexpr const char* MessageName = "Onboarding003";
    static constexpr const char* OverlayComponent = "Onboarding003Tutorial";

    SocialHubOnboarding003Overlay();
    ~SocialHubOnboarding003Overlay() override;

    void EnterHomeSpaceView(ViewLogic* homeSpaceViewLogic, loom::ui::UIComponent& homeSpaceView) override;
    void EnterMissionSelectionView(loom::ui::UIComponent& missionSelectionView) override;
    void EnterEquipWeaponView(loom::ui::UIComponent& equipWeaponPanelView) override;
    // Only forget the screens: nothing else of the step happens there.
    void ExitMissionSelectionView() override;
    void ExitEquipWeaponView() override;
    void ExitHomeSpaceView() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    std::string HomePage() const;
    std::string MissionSelectionPage() const;
    std::string EquipWeaponPanelPage() const;
    bool HomeOverlayVisible() const;

private:
    void OnMissionButtonClicked();
    void OnStartButtonClicked();
    void Send(const std::string& parameter, const std::string& page = {});

    loom::dialogue::MessageSystem* _messages = nullptr;
    loom::ui::UIComponent* _homeSpaceView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _homespaceOnboarding003Tutorial;
    loom::ui::UIComponent* _missionSelectionView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _missionSelectionOnboarding003Tutorial;
    loom::ui::UIComponent* _equipWeaponPanelView = nullptr;
    std::shared_ptr<loom::ui::UIComponent> _equipWeaponPanelOnboarding003Tutorial;
    loom::ui::UIObject* _missionButton = nullptr;
    loom::ui::UIObject* _missionStartButton = nullptr;
    WidgetListener _missionClick, _startClick;
    GuidedScreen _onEnterMissionSelectionView;
    GuidedScreen _onEnterEquipWeaponPanelView;
    TokenList _tokenList;
};

}  // namespace Quillmoor
