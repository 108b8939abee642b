/*
 * Runs the stations the player can use in the home space, on top of a base that handles the
 * interaction prompt, hub access and unsubscribing. For most of them an interaction only sends a
 * request to UIToggleMediator; the station changes its state when a ResponseUIToggleEvent for its
 * own toggle arrives over the hub, so a page opened or closed elsewhere keeps it in step too. The
 * weapon panel differs: it has its own hub event and loads a scene around its popup. The
 * onboarding state and the current game state decide whether some stations can be used.
 */
#include "home/stations/HomeStations.h"

#include "agents/player/InteractPrompts.h"
#include "agents/records/PlayerSableBeanDisplayData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "home/companion/SableBeanDisplay.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Home {

using Maps::Models::GameContext;

namespace {

// A missing profile or tutorial record reads as the basic tutorial, so a station that asks for a
// finished onboarding stays closed until that data is there.
EOnboardingState OnboardingState() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data || !data->playerProfile.Profile() || !data->playerProfile.Profile()->skipTutorial)
        return EOnboardingState::BasicTutorial;
    return data->playerProfile.Profile()->skipTutorial->OnboardingState;
}

loom::SceneManager* Scenes() {
    auto* engine = loom::Engine::CurrentOrNull();
    return engine ? &engine->scenes() : nullptr;
}

}  // namespace

// HomeStation

IMessageHub* HomeStation::Hub() {
    auto* owner = MessageHubSingleton::Instance();
    return owner ? &owner->GetMessageHub() : nullptr;
}

loom::Transform* HomeStation::Local_GetTransform() {
    return transform();
}

// The argument is ignored: the prompt depends on whether the station is open, so it does not
// invite the player to open a page already on show.
void HomeStation::Local_ShowInteractableUI(bool) {
    if (!_pressToInteractUI) return;
    if (_isOpened) {
        _pressToInteractUI->HideInteractableUI();
    } else {
        _pressToInteractUI->ShowInteractableUI();
    }
}

void HomeStation::Local_HideInteractableUI() {
    if (_pressToInteractUI) _pressToInteractUI->HideInteractableUI();
}

void HomeStation::HideHintOnce() {
    if (_pressToInteractUI) _pressToInteractUI->TryHideHintOnSuccessfulInteract();
}

// The handlers capture this, so they must be removed before the station goes away. Subclasses that
// override this method have to call it, as ControlPanel and EquipWeapon_Panel do.
void HomeStation::OnDestroy() {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// ATM

void ATM::Start() {
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<UIPageUpdateEvent>([this](const UIPageUpdateEvent& e) {
            if (e.InventoryLists && e.InventoryLists->count(InstanceId)) UpdateDisplay();
        }));
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
        _tokenList.push_back(
            hub->Subscribe<UpdateInventoryItemUIEvent>([this](const UpdateInventoryItemUIEvent& e) {
                if (e.InventoryId == InstanceId) UpdateDisplay();
            }));
    }
    _isOpened = false;
    // Registered after the subscriptions are in place, so an inventory update set off by the
    // registration still reaches UpdateDisplay.
    RegisterATMInventory();
}

void ATM::RegisterATMInventory() {
    if (auto* manager = Inventory::InventoryManager::Instance()) manager->RegisterATMInventory(InstanceId);
}

void ATM::ToggleATMView() {
    if (_isOpened) {
        UIToggleMediator::ToggleOff(EUIToggle::Inventory, InstanceId);
        return;
    }
    // Competing pages are asked to close before this ATM's inventory is requested. The Inventory
    // request here names no ATM, so sent after the opening it would be aimed at the page just
    // opened as well.
    for (EUIToggle toggle :
         {EUIToggle::Backpack, EUIToggle::Inventory, EUIToggle::Station, EUIToggle::BuildMode})
        UIToggleMediator::ToggleOff(toggle);
    UIToggleMediator::ToggleOn(EUIToggle::Inventory, InstanceId, std::nullopt);
}

void ATM::Local_OnExitInteractRange(loom::net::PlayerRef) {
    UIToggleMediator::ToggleOff(EUIToggle::Inventory);
}

// The current id is common to the ATMs, so the outcome does not depend on which of them hears the
// event first. Say "a" is open and "b" is granted. If "a" hears it first, "b" differs from the
// current "a", so it clears the id and closes, then "b" records itself and opens. If "b" hears it
// first, the current id is already "b" when "a" gets the event, and "a" closes because it is open.
// An ATM that is not open then does nothing.
void ATM::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::Inventory) return;
    std::string& current = _currentOpenedATMId.Get();
    if (e.CanToggleOn) {
        if (e.Id == InstanceId) {
            current = e.Id;
            HideHintOnce();
            OpenATM();
        } else if (e.Id != current) {
            current.clear();
            CloseATM();
        } else if (_isOpened) {
            // Another ATM's inventory came up: this one's is no longer shown.
            CloseATM();
        }
        return;
    }
    // A close without an id applies to every ATM; one that carries another ATM's id is ignored.
    if (e.Id.empty() || e.Id == InstanceId) {
        current.clear();
        CloseATM();
    }
}

void ATM::OpenATM() {
    if (IMessageHub* hub = Hub()) hub->Publish(OpenATMEvent{true});
    _isOpened = true;
    ViewHelper::AddPopup(EViewLogicID::Inventory, ViewInfo{{"InstanceId", InstanceId}}, false);
}

void ATM::CloseATM() {
    if (IMessageHub* hub = Hub()) hub->Publish(OpenATMEvent{false});
    _isOpened = false;
}

void ATM::UpdateDisplay() {
    auto* manager = Inventory::InventoryManager::Instance();
    // A missing manager or list counts as empty. One occupied slot is enough to switch to the
    // filled display, and the two displays are always set to opposite states.
    const InventoryList* list = manager ? manager->GetInventoryList(InstanceId) : nullptr;
    bool filled = false;
    if (list)
        for (const auto& slot : list->Items())
            if (slot) filled = true;
    if (NonEmptyDisplay) NonEmptyDisplay->SetActive(filled);
    if (EmptyDisplay) EmptyDisplay->SetActive(!filled);
}

// ControlPanel

bool ControlPanel::StartGateHolds() {
    // Both conditions must hold: not in a room's home space, and onboarding strictly past
    // ShotgunCampaign. Start and CheckOnboarding test the opposite of each, so a change to the
    // gate has to be made in all three places.
    return GameContext::CurrentGameState() != Attribute::EGameState::HomeSpaceInRoom &&
           OnboardingState() > EOnboardingState::ShotgunCampaign;
}

void ControlPanel::Start() {
    // Starts out usable; the two checks at the end can only take that away.
    _isInteractable = true;
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    if (GameContext::CurrentGameState() == Attribute::EGameState::HomeSpaceInRoom) SetInteractableAsFalse();
    CheckOnboarding();
}

void ControlPanel::OnDestroy() {
    HomeStation::OnDestroy();
    StopAllCoroutines();
}

void ControlPanel::CheckOnboarding() {
    if (OnboardingState() <= EOnboardingState::ShotgunCampaign) SetInteractableAsFalse();
}

void ControlPanel::SetInteractableAsFalse() {
    Logger::Log("ControlPanel.SetInteractableAsFalse()");
    _isInteractable = false;
}

void ControlPanel::SetInteractableAsTrue() {
    Logger::Log("ControlPanel.SetInteractableAsTrue()");
    _isInteractable = true;
}

void ControlPanel::Local_ShowInteractableUI(bool) {
    if (!_pressToInteractUI) return;
    if (_isInteractable) {
        _pressToInteractUI->ShowInteractableUI();
    } else {
        _pressToInteractUI->HideInteractableUI();
    }
}

void ControlPanel::Local_OnInteract(loom::net::PlayerRef) {
    if (!_isInteractable) return;
    OpenControlPanel();
    HideHintOnce();
}

void ControlPanel::OpenControlPanel() {
    // Tested here as well as in Local_OnInteract, so a direct call cannot get round the gate.
    if (_isInteractable) UIToggleMediator::ToggleOn(EUIToggle::MapSelection, std::string(), std::nullopt);
}

void ControlPanel::CloseControlPanel() {
    if (_isInteractable) UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
}

void ControlPanel::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::MapSelection) return;
    IMessageHub* hub = Hub();
    if (e.CanToggleOn) {
        if (hub) hub->Publish(OpenControlPanelEvent{true});
        // While the map selection is open the panel cannot be used, so a second interaction does
        // not request it again. This follows the event alone, whoever asked for the page.
        SetInteractableAsFalse();
        return;
    }
    if (hub) hub->Publish(OpenControlPanelEvent{false});
    // Closing the selection gives the panel back only where the scene start
    // would have offered it: never in a room's home space nor before the
    // onboarding reaches the map selection.
    if (StartGateHolds()) SetInteractableAsTrue();
}

// EquipWeapon_Panel

void EquipWeapon_Panel::Awake() {
    // An opening through the hub can bring a callback, game parameters and extra view data; one
    // through ToggleEquipWeaponPanel brings none of them.
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(
            hub->Subscribe<OpenEquipWeaponPanelEvent>([this](const OpenEquipWeaponPanelEvent& e) {
                if (e.IsOpen) {
                    ToggleOnEquipWeaponPanel(e.OnEquipWeaponPanelLoaded, e.CreateGameParameters,
                                             e.ExtraViewInfo);
                } else {
                    ToggleOffEquipWeaponPanel();
                }
            }));
}

void EquipWeapon_Panel::Start() {
    _isOpened = false;
}

void EquipWeapon_Panel::OnDestroy() {
    HomeStation::OnDestroy();
    // Ends a scene load or unload that is still waiting, so the routine does not go on to open the
    // popup for a destroyed station.
    StopAllCoroutines();
}

void EquipWeapon_Panel::ToggleEquipWeaponPanel() {
    if (_isOpened) {
        ToggleOffEquipWeaponPanel();
    } else {
        ToggleOnEquipWeaponPanel({}, nullptr, std::nullopt);
    }
}

void EquipWeapon_Panel::ToggleOnEquipWeaponPanel(
    Callback onLoaded, std::shared_ptr<Networking::Models::CreateGameParameters> parameters,
    std::optional<ViewInfo> extraViewInfo) {
    if (_isOpened) return;
    // Set before the load begins, not when it ends, so a second request during loading returns
    // above and cannot start another load or popup; its callback is not called.
    _isOpened = true;
    HideHintOnce();
    StartCoroutine(
        LoadEquipWeaponPanelCoroutine(std::move(onLoaded), std::move(parameters), std::move(extraViewInfo)),
        "EquipWeapon_Panel.LoadEquipWeaponPanelCoroutine");
}

// Loads the weapon scene on top of the home scene, then switches the home camera off, calls the
// callback and opens the popup. The arguments are taken by value because the routine outlives the
// call that started it; references could dangle after the first co_await.
loom::Routine EquipWeapon_Panel::LoadEquipWeaponPanelCoroutine(
    Callback onLoaded, std::shared_ptr<Networking::Models::CreateGameParameters> parameters,
    std::optional<ViewInfo> extraViewInfo) {
    if (loom::SceneManager* scenes = Scenes()) {
        auto load = scenes->LoadSceneAsync(SCENE_PATH, loom::LoadSceneMode::Additive);
        // Capturing load by reference works across the wait because it lives in the coroutine
        // frame.
        co_await loom::WaitUntil([&load] { return load.IsCompleted(); });
        bool loaded = false;
        // A load can fail in two ways, by an exception from Result or by a null scene. Either ends
        // in the same warning, and the panel still opens.
        try {
            loaded = load.Result() != nullptr;
        } catch (const std::exception& e) {
            loom::Log::Warning(std::string("EquipWeapon_Panel.LoadEquipWeaponPanelCoroutine: ") + e.what());
        }
        if (!loaded)
            loom::Log::Warning(std::string("EquipWeapon_Panel.LoadEquipWeaponPanelCoroutine: Scene '") +
                               SCENE_PATH + "' did not load; the panel opens without it.");
    }
    // Sent only after the wait, so the home view stays on screen while the scene loads.
    if (IMessageHub* hub = Hub()) hub->Publish(EnableHomeSpaceCameraEvent{false});
    ViewInfo info;
    if (parameters) info["CreateGameParameters"] = parameters;
    // Merged last, so an extra entry with the same key replaces the game parameters set above.
    if (extraViewInfo)
        for (auto& [key, value] : *extraViewInfo) info[key] = value;
    if (onLoaded) onLoaded();
    ViewHelper::AddPopup(EViewLogicID::EquipWeaponPanel, std::move(info), true);
}

void EquipWeapon_Panel::ToggleOffEquipWeaponPanel() {
    if (!_isOpened) return;
    _isOpened = false;
    StartCoroutine(UnloadEquipWeaponPanelCoroutine(), "EquipWeapon_Panel.UnloadEquipWeaponPanelCoroutine");
}

loom::Routine EquipWeapon_Panel::UnloadEquipWeaponPanelCoroutine() {
    loom::SceneManager* scenes = Scenes();
    loom::Scene* scene = scenes ? scenes->GetSceneByName(SCENE_PATH) : nullptr;
    // Reached, for example, when the earlier load failed and the panel opened without its scene;
    // there is nothing to unload then.
    if (!scene) {
        loom::Log::Warning(std::string("EquipWeapon_Panel.UnloadEquipWeaponPanelCoroutine: Scene '") +
                           SCENE_PATH + "' is not loaded.");
        co_return;
    }
    // Optional because the task is created inside the try block but awaited after it. If
    // UnloadSceneAsync throws, it stays empty and the error is logged below.
    std::optional<loom::Task<bool>> unload;
    try {
        unload.emplace(scenes->UnloadSceneAsync(scene));
    } catch (const std::exception&) {
    }
    if (!unload) {
        Logger::LogError(
            std::string("EquipWeapon_Panel.UnloadEquipWeaponPanelCoroutine: asyncLoad is null! [Debug Info] "
                        "SCENE_PATH: ") +
            SCENE_PATH);
        co_return;
    }
    co_await loom::WaitUntil([&unload] { return unload->IsCompleted(); });
}

// GachaStationPanel

void GachaStationPanel::Awake() {
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>([this](const ResponseUIToggleEvent& e) {
            if (e.UIToggle == EUIToggle::GachaStation) _isOpened = e.CanToggleOn;
        }));
}

bool GachaStationPanel::Network_IsInteractable() {
    // Needs exactly Completed, a stricter test than the control panel's, which accepts any state
    // past ShotgunCampaign.
    return OnboardingState() == EOnboardingState::Completed;
}

void GachaStationPanel::ToggleGachaStationPanel() {
    if (_isOpened) {
        UIToggleMediator::ToggleOff(EUIToggle::GachaStation);
    } else {
        UIToggleMediator::ToggleOn(EUIToggle::GachaStation, std::string(), std::nullopt);
    }
}

// Incubator

void Incubator::Awake() {
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>([this](const ResponseUIToggleEvent& e) {
            if (e.UIToggle != EUIToggle::SableBean) return;
            if (e.CanToggleOn) {
                HideHintOnce();
                TryOpenSableBeans();
            } else {
                TryCloseSableBeans();
            }
            // The backpack cannot be toggled while the incubator page is open and is allowed again
            // on closing. This runs for every SableBean response, even when the open or close call
            // above had nothing to do.
            UIToggleMediator::SetIsAllowedToToggle(EUIToggle::Backpack, !e.CanToggleOn);
        }));
}

bool Incubator::Network_IsInteractable() {
    // Usable only once the player data exists and lists at least one SableBean.
    auto* data = UserRuntimeData::Instance.get();
    return data && !data->playerProfile.SableBeanNFTs().empty();
}

void Incubator::Local_ShowInteractableUI(bool) {
    if (_pressToInteractUI) _pressToInteractUI->ShowInteractableUI();
}

void Incubator::Local_OnExitInteractRange(loom::net::PlayerRef) {
    UIToggleMediator::ToggleOff(EUIToggle::SableBean);
}

void Incubator::ToggleSableBeanUI() {
    if (_isOpened) {
        UIToggleMediator::ToggleOff(EUIToggle::SableBean);
    } else {
        UIToggleMediator::ToggleOn(EUIToggle::SableBean, std::string(), std::nullopt);
    }
}

void Incubator::TryOpenSableBeans() {
    // A repeated open response must not add a second popup. TryCloseSableBeans has the matching
    // guard, so the hub hears one OpenIncubatorEvent for each real change.
    if (_isOpened) return;
    ViewHelper::AddPopup(EViewLogicID::SableBeans, ViewInfo{{"Incubator", this}}, true);
    _isOpened = true;
    if (IMessageHub* hub = Hub()) hub->Publish(OpenIncubatorEvent{true});
}

void Incubator::TryCloseSableBeans() {
    if (!_isOpened) return;
    _isOpened = false;
    if (IMessageHub* hub = Hub()) hub->Publish(OpenIncubatorEvent{false});
}

void Incubator::SpawnSableBean(int32_t level, const PlayerSableBeanDisplayData& displayData) {
    // Holds one model at a time: while one exists, a further call changes nothing, not even its
    // level or display data.
    if (currentSableBean) return;
    loom::GameObject* parent = _SableBeanSpawnParent ? _SableBeanSpawnParent->gameObject() : gameObject();
    loom::GameObject* model = loom::Instantiate(_SableBean, parent);
    if (!model) {
        loom::Log::Error("Incubator.SpawnSableBean: no template '" + _SableBean + "'");
        return;
    }
    // Stored only after the template was found, so a failed spawn leaves the place free for
    // another attempt.
    currentSableBean = model;
    SableBeanDisplay* display = model->GetComponentInChildren<SableBeanDisplay>();
    if (display) display->SetupIncubatorSableBean(level);
    if (auto* data = model->GetComponentInChildren<PlayerSableBeanData>())
        data->SetSableBeanDisplay(displayData);
    // Played last, once the level and the display data have been applied to the model.
    if (display) display->PlayTraitAnimations();
}

void Incubator::EnableSableBeanCamera(bool isEnabled) {
    if (_incubatorSceneView) _incubatorSceneView->SetActive(isEnabled);
    if (_sablebeanCamera) _sablebeanCamera->SetEnabled(isEnabled);
}

void Incubator::PlayLevelUpVFX() {
    if (_levelUpVFX) _levelUpVFX->Play();
}

void Incubator::PlayFeedingVFX() {
    if (_feedingVFX) _feedingVFX->Play();
}

void Incubator::PlayFeedSuccessVFX() {
    // The feeding effect is stopped first so that it does not run on under the success effect.
    if (_feedingVFX) _feedingVFX->Stop();
    if (_feedSuccessVFX) _feedSuccessVFX->Play();
}

// TutorialMachine

void TutorialMachine::Start() {
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(hub->Subscribe<ResponseUIToggleEvent>([this](const ResponseUIToggleEvent& e) {
            if (e.UIToggle != EUIToggle::Tutorial) return;
            if (!e.CanToggleOn) {
                // Closing only resets the flag, which lets the next open response add the popup
                // again.
                _isOpened = false;
            } else {
                OpenTutorialMachine();
            }
        }));
    _isOpened = false;
}

void TutorialMachine::ToggleTutorialMachine() {
    if (_isOpened) {
        UIToggleMediator::ToggleOff(EUIToggle::Tutorial);
    } else {
        UIToggleMediator::ToggleOn(EUIToggle::Tutorial, std::string(), std::nullopt);
    }
}

void TutorialMachine::OpenTutorialMachine() {
    // The popup is added only on the change from closed to open, so repeated responses do not
    // stack tutorials.
    if (_isOpened) return;
    ViewHelper::AddPopup(EViewLogicID::Tutorial, {}, false);
    _isOpened = true;
}

}  // namespace Quillmoor::Home
