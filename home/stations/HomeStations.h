#pragma once
// The interactive stations of the scenes between missions: the ATM (a
// storage station with its own inventory), the control panel (map and
// mission selection), the equip-weapon panel (its screen in an additive
// scene), the gacha station, the incubator (the companion's stage) and the
// tutorial machine. The local player's interaction controller offers them
// and hands them the interact input. Their work is local presentation only:
// none changes networked state. Most of them only turn a full-screen toggle
// of `UIToggleMediator` on or off and answer the toggle's response, so that
// a station, a button of the home-space screen or the screen's own back
// button all lead to the same state.
//
// Main thread only.

#include <optional>
#include <string>

#include "agents/player/Interaction.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace loom {
class GameObject;
class Transform;
class Scene;
}  // namespace loom
namespace loom::render {
class Camera;
class ParticleSystem;
}  // namespace loom::render
namespace Quillmoor {
struct ResponseUIToggleEvent;
struct OpenEquipWeaponPanelEvent;
struct PlayerSableBeanDisplayData;
class IMessageHub;
namespace Agents {
class InteractUI;
}
namespace Networking::Models {
class CreateGameParameters;
}
}  // namespace Quillmoor

namespace Quillmoor::Home {

// What every station shares: the prompt, the open flag, the subscriptions,
// and the interaction slots that do nothing.
class HomeStation : public loom::Component, public Agents::IInteractable {
public:
    loom::Handle<Agents::InteractUI> _pressToInteractUI;

    bool isOpened() const { return _isOpened; }

    loom::Transform* Local_GetTransform() override;
    bool Network_IsInteractable() override { return true; }
    // Shows the prompt unless the station's screen is open.
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_HideInteractableUI() override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef) override {}

protected:
    void OnDestroy() override;
    void HideHintOnce();
    static IMessageHub* Hub();
    bool _isOpened = false;
    TokenList _tokenList;
};

class ATM final : public HomeStation {
public:
    LOOM_COMPONENT(ATM)

    loom::Handle<loom::GameObject> EmptyDisplay, NonEmptyDisplay;
    std::string InstanceId;

    // The id of the ATM whose inventory is open; empty: none.
    static const std::string& currentOpenedATMId() { return _currentOpenedATMId.Get(); }

    void Local_OnInteract(loom::net::PlayerRef) override { ToggleATMView(); }
    void Local_OnExitInteractRange(loom::net::PlayerRef) override;

    void ToggleATMView();
    void RegisterATMInventory();
    void OpenATM();
    void CloseATM();
    // Shows the filled look when a slot of the ATM's list holds a stack.
    void UpdateDisplay();

protected:
    void Start() override;

private:
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    static inline loom::DeviceValue<std::string> _currentOpenedATMId;
};

class ControlPanel final : public HomeStation {
public:
    LOOM_COMPONENT(ControlPanel)

    bool isInteractable() const { return _isInteractable; }

    bool Network_IsInteractable() override { return _isInteractable; }
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_OnInteract(loom::net::PlayerRef) override;
    void Local_OnExitInteractRange(loom::net::PlayerRef) override { CloseControlPanel(); }

    void OpenControlPanel();
    void CloseControlPanel();
    void SetInteractableAsTrue();
    void SetInteractableAsFalse();
    void CheckOnboarding();
    // The gate the scene start checks: not in a room's home space and past
    // the early onboarding.
    static bool StartGateHolds();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    bool _isInteractable = true;
};

class EquipWeapon_Panel final : public HomeStation {
public:
    LOOM_COMPONENT(EquipWeapon_Panel)
    static constexpr const char* SCENE_PATH = "Scenes/Additive/EquipWeaponPanelAdditiveScene";

    void Local_OnInteract(loom::net::PlayerRef) override { ToggleEquipWeaponPanel(); }

    void ToggleEquipWeaponPanel();
    void ToggleOnEquipWeaponPanel(Callback onLoaded,
                                  std::shared_ptr<Networking::Models::CreateGameParameters> parameters,
                                  std::optional<ViewInfo> extraViewInfo);
    void ToggleOffEquipWeaponPanel();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    loom::Routine LoadEquipWeaponPanelCoroutine(
        Callback onLoaded, std::shared_ptr<Networking::Models::CreateGameParameters> parameters,
        std::optional<ViewInfo> extraViewInfo);
    loom::Routine UnloadEquipWeaponPanelCoroutine();
};

class GachaStationPanel final : public HomeStation {
public:
    LOOM_COMPONENT(GachaStationPanel)

    bool Network_IsInteractable() override;
    void Local_OnInteract(loom::net::PlayerRef) override { ToggleGachaStationPanel(); }

    void ToggleGachaStationPanel();
    void SetOpenedGachaStation() { _isOpened = true; }
    void SetClosedGachaStation() { _isOpened = false; }

protected:
    void Awake() override;
    void Start() override { _isOpened = false; }
};

class Incubator final : public HomeStation {
public:
    LOOM_COMPONENT(Incubator)

    std::string _SableBean;  // template of the stage model
    loom::Handle<loom::GameObject> _incubatorSceneView;
    loom::Handle<loom::render::Camera> _sablebeanCamera;
    loom::Handle<loom::Transform> _SableBeanSpawnParent;
    loom::Handle<loom::render::ParticleSystem> _levelUpVFX, _feedingVFX, _feedSuccessVFX;
    loom::Handle<loom::GameObject> currentSableBean;

    // Offered to a player who owns a companion: its screen feeds and equips them.
    bool Network_IsInteractable() override;
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_OnInteract(loom::net::PlayerRef) override { ToggleSableBeanUI(); }
    void Local_OnExitInteractRange(loom::net::PlayerRef) override;

    void ToggleSableBeanUI();
    void TryOpenSableBeans();
    void TryCloseSableBeans();
    // One stage model, however often called.
    void SpawnSableBean(int32_t level, const PlayerSableBeanDisplayData& displayData);
    void EnableSableBeanCamera(bool isEnabled);
    void PlayLevelUpVFX();
    void PlayFeedingVFX();
    void PlayFeedSuccessVFX();

protected:
    void Awake() override;
    void Start() override { _isOpened = false; }
};

class TutorialMachine final : public HomeStation {
public:
    LOOM_COMPONENT(TutorialMachine)

    void Local_OnInteract(loom::net::PlayerRef) override { ToggleTutorialMachine(); }

    void ToggleTutorialMachine();
    void OpenTutorialMachine();
    void CloseTutorialMachine() { _isOpened = false; }

protected:
    void Start() override;
};

}  // namespace Quillmoor::Home
