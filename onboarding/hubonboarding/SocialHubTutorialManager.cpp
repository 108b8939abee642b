/*
 * Drives the hub's onboarding from the stored state and answers message-hub events for it.
 * `InitCoroutine` subscribes first, then either shows the hammer-campaign hints or awaits the
 * set-up of the state's steps one after another; `PostInit` is the later, second phase for some of
 * them. Subscriptions from both branches gather in `_tokens`, and `OnDestroy` gives them back
 * because their callbacks capture `this`.
 */
#include "onboarding/hubonboarding/SocialHubTutorialManager.h"

#include "agents/AgentPathIndicator.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/EViewLogicID.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "net/context/GameContext.h"
#include "onboarding/hubonboarding/SocialHubOnboardingScreens.h"
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor {

// The numbers index `_onboardingSteps`, so they have to stay within 0 to 3.
// `SocialHubOnboardingScreens::StepsForState` picks the matching overlays by string id.
std::vector<int> SocialHubTutorialManager::SetupStepsForState(EOnboardingState state) {
    switch (state) {
        case EOnboardingState::FindWarror:
            return {0};
        case EOnboardingState::UpgradeGear:
            return {1};
        case EOnboardingState::SetDisplayName:
        case EOnboardingState::GetDrawGachaTicket:
        case EOnboardingState::DrawGacha:
            return {2, 3};
        case EOnboardingState::SelectMission:
            return {3};
        default:
            return {};
    }
}

// Unlike the set-up list, this has no entry for `FindWarror` or `UpgradeGear`, so steps 0 and 1
// get no `PostInit` call.
std::vector<int> SocialHubTutorialManager::PostInitStepsForState(EOnboardingState state) {
    switch (state) {
        case EOnboardingState::SetDisplayName:
        case EOnboardingState::GetDrawGachaTicket:
        case EOnboardingState::DrawGacha:
            return {2, 3};
        case EOnboardingState::SelectMission:
            return {3};
        default:
            return {};
    }
}

// Null when no message hub exists; each use checks for it.
IMessageHub* SocialHubTutorialManager::Hub() const {
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    return hub ? &hub->GetMessageHub() : nullptr;
}

loom::Routine SocialHubTutorialManager::InitCoroutine() {
    // Subscribed ahead of the state check, so the cat model can be requested in every state,
    // including those that run no step.
    if (IMessageHub* hub = Hub())
        _tokens.push_back(hub->Subscribe<SpawnSetPlayerNameMirelEvent>(
            [this](const SpawnSetPlayerNameMirelEvent& e) { SpawnSetPlayerNameMirel(e.OnCatDisplaySet); }));
    const EOnboardingState state = SocialHubOnboardingScreens::StoredState();
    if (state == EOnboardingState::HammerCampaign) {
        SetupHammerCampaignOnboarding();
        co_return;
    }
    for (int step : SetupStepsForState(state)) {
        ISocialHubOnboardingStep* half = _onboardingSteps[static_cast<size_t>(step)];
        if (!half) {
            loom::Log::Warning(
                loom::Format("SocialHubTutorialManager.InitCoroutine: step {0} is not set", step));
            continue;
        }
        loom::Routine setup = half->SetupCoroutine();
        // Each set-up ends before the next begins: at `DrawGacha`, step 3 starts only once step 2
        // is done.
        co_await setup;
    }
}

void SocialHubTutorialManager::PostInit() {
    // The state is read again, so a change since `InitCoroutine` alters the list. An unset step is
    // passed over without a warning here.
    for (int step : PostInitStepsForState(SocialHubOnboardingScreens::StoredState()))
        if (ISocialHubOnboardingStep* half = _onboardingSteps[static_cast<size_t>(step)]) half->PostInit();
}

// The hints are independent of each other: without a control panel there is neither path nor
// arrow, yet the particle hint still plays. The indicator is kept so that `OnAddedViewEvent` can
// hide the path later.
void SocialHubTutorialManager::SetupHammerCampaignOnboarding() {
    if (IMessageHub* hub = Hub())
        _tokens.push_back(
            hub->Subscribe<AddedViewEvent>([this](const AddedViewEvent& e) { OnAddedViewEvent(e); }));
    _agentPathIndicator = SocialHubOnboardingLinks::LocalPathIndicator();
    if (_agentPathIndicator && _controlPanel) _agentPathIndicator->ShowPath(_controlPanel->position());
    if (!_arrowHintVFX.empty() && _controlPanel && _controlPanelArrowHintPosition) {
        // The marker gives only x and y; the height is fixed, so a marker at (4, 7, 0) puts the
        // arrow at (4, 7, 2).
        const loom::Vector3 at = _controlPanelArrowHintPosition->position();
        _arrowHintVFXObj = loom::Instantiate(_arrowHintVFX, loom::Vector3{at.x, at.y, 2.0f},
                                             loom::Quaternion::identity(), _controlPanel->gameObject());
    }
    if (_hintVFX) _hintVFX->Play();
}

void SocialHubTutorialManager::OnAddedViewEvent(const AddedViewEvent& e) {
    // Opening the map selection ends the hints; other views leave them showing.
    if (e.Id != EViewLogicID::MapSelection) return;
    if (loom::GameObject* arrow = _arrowHintVFXObj.Get()) loom::Object::Destroy(arrow);
    // The subscription lasts until `OnDestroy`, so this runs at each later opening too; with the
    // handle cleared, the arrow is not destroyed twice.
    _arrowHintVFXObj = nullptr;
    if (_hintVFX) _hintVFX->Stop();
    if (_agentPathIndicator) _agentPathIndicator->HidePath();
}

// `onCatDisplaySet` is called only on success. Without a session runner, a model or its
// `PlayerMirelData`, the method returns and the caller hears nothing.
void SocialHubTutorialManager::SpawnSetPlayerNameMirel(OnCatDisplaySet onCatDisplaySet) {
    loom::net::NetworkRunner* runner = nullptr;
    if (!Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::HomeSpace, runner) || !runner) {
        loom::Log::Error("SocialHubTutorialManager.SpawnSetPlayerNameMirel: no home-space session runner");
        return;
    }
    loom::net::NetworkObject* cat = runner->Spawn(_screenCatTemplate, loom::Vector3{},
                                                  loom::Quaternion::identity(), runner->localPlayer());
    loom::GameObject* model = cat ? cat->gameObject() : nullptr;
    if (!model) {
        loom::Log::Error("SocialHubTutorialManager.SpawnSetPlayerNameMirel: no cat model '" +
                         _screenCatTemplate + "'");
        return;
    }
    auto* display = model->GetComponentInChildren<Home::IsoCatDisplay>(true);
    // The display is optional: without one the spawn goes on, and the callback receives null for
    // it.
    if (display) display->Local_ForceSetDirectionIndex(loom::Vector2{-1.0f, -0.05f});
    auto* data = model->GetComponentInChildren<Home::PlayerMirelData>(true);
    if (!data) return;
    // Must precede `GetMirelDisplayData` below, which reads the data set up here.
    data->SetupDefaultCatDisplayData();
    // The callback holds handles, not raw pointers, so if the model is gone by the time it runs,
    // nothing is reported.
    loom::Handle<loom::GameObject> kept(model);
    loom::Handle<Home::IsoCatDisplay> keptDisplay(display);
    data->SetCatDisplay(data->GetMirelDisplayData(), [kept, keptDisplay, onCatDisplaySet] {
        if (kept && onCatDisplaySet) onCatDisplaySet(kept.Get(), keptDisplay.Get());
    });
}

void SocialHubTutorialManager::OnDestroy() {
    // When the message hub has already gone, there is nothing to unsubscribe from and the tokens
    // are just dropped.
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokens);
    _tokens.clear();
}

}  // namespace Quillmoor
