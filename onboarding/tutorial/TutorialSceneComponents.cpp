/*
 * Turns trigger contacts into hub events and loadout changes. Stepping onto the equipment stand
 * publishes a weapon offer and a pause; the offer's callback later equips the local player, tells
 * the dialogue system, hides the offer and lifts the pause. The warrior figure only reports
 * contacts, and the click guard polls the user interface every frame.
 */
#include "onboarding/tutorial/TutorialSceneComponents.h"

#include <memory>

#include "agents/AgentFSM.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerAgent.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/services/AudioService.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "missions/DialogueBridges.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/widgets/Button.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

namespace {
template <class E>
void Publish(E&& event) {
    // Without a hub the event is dropped, so callers need no check of their own.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<E>(event));
}
template <class E>
void Publish() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish<E>();
}
bool IsPlayerFeet(const loom::physics::Collider2D* other) {
    return other && other->gameObject() && other->gameObject()->CompareTag("PlayerFeet");
}
}  // namespace

bool IsPlayerFeetOnTrigger(const loom::physics::Collider2D* trigger, const loom::physics::Collider2D* other) {
    if (!IsPlayerFeet(other)) return false;
    // IsPlayerFeet has already checked that `other` and its object exist, so the layer can be read
    // directly.
    return !trigger || trigger->IsTouchingLayers(loom::physics::LayerMask::Of(other->gameObject()->layer()));
}

// ---- the equipment stand ----

void TutorialEquipWeaponOutfit::Awake() {
    // A reference that yields nothing leaves its pointer null, and EquipOutfitAndWeapon then skips
    // that part.
    if (!_collider2D) _collider2D = GetComponent<loom::physics::Collider2D>();
    if (!_catSO) _catSO = _catReference.Get();
    if (!_weaponSO) _weaponSO = _weaponReference.Get();
}

void TutorialEquipWeaponOutfit::Deactivate() {
    if (_collider2D) _collider2D->SetEnabled(false);
}

void TutorialEquipWeaponOutfit::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    // The stand needs its collider for the layer test.
    if (!_collider2D || !IsPlayerFeetOnTrigger(_collider2D, other)) return;
    ShowWeaponOptionPanel();
}

void TutorialEquipWeaponOutfit::ShowWeaponOptionPanel() {
    ShowWeaponOptionsEvent offer;
    offer.WeaponOptionPropsList = {UI_WeaponOptionProps(_weaponSO, 1, {})};
    // The choice comes later, when the stand may be gone, so the callback keeps a handle and tests
    // it instead of capturing `this`.
    const loom::Handle<TutorialEquipWeaponOutfit> self(this);
    offer.PrimaryWeaponSlotProps.WithIsLocked(false).WithOnSelectedCallback(
        [self](const UI_WeaponOptionProps&) {
            if (TutorialEquipWeaponOutfit* stand = self.Get()) stand->EquipOutfitAndWeapon();
        });
    // With this slot locked and the keep button hidden, the primary slot is the one way on. That
    // matters because the pause is lifted in EquipOutfitAndWeapon.
    offer.SecondaryWeaponSlotProps.WithIsLocked(true);
    offer.ShowKeepExistingWeaponButton = false;
    offer.KeepExistingWeaponsCallback = [] {};
    offer.ShowTutorialWithoutWaiting = true;
    Publish(std::move(offer));
    // The resume in EquipOutfitAndWeapon names the same pause source; change both together.
    Publish(ServerPauseGameEvent{true, EPauseSource::WaveEvent});
}

void TutorialEquipWeaponOutfit::EquipOutfitAndWeapon() {
    AudioService::PostEvent("Play_01000_Combat_GunEquip01");
    // Without a local player agent only the equipping is skipped: the message, the hiding and the
    // resume below still run, so the game does not stay paused.
    auto* player = dynamic_cast<Agents::PlayerAgent*>(Campaigns::ChapterFrame::LocalPlayer());
    if (player) {
        if (Agents::AgentFSM* fsm = player->GetAgentFSM()) fsm->Local_ExitUIState();
        // Look and weapon are each compared first, so choosing again at the stand does not set
        // what the player already has.
        if (_catSO && !TutorialLoadout::ShowsLook(*player, *_catSO))
            TutorialLoadout::SetLook(*player, *_catSO);
        if (_weaponSO &&
            TutorialLoadout::PrimaryWeaponId(*player) != static_cast<uint16_t>(_weaponSO->baseWeaponID))
            TutorialLoadout::GivePrimaryWeapon(*player, *_weaponSO, 0);
    }
    if (loom::dialogue::MessageSystem* messages = Missions::DialogueSystemUtilities::Messages())
        messages->Send(loom::dialogue::MessageSender(Campaigns::ChapterFrame::LocalPlayerTransform()),
                       "Common", "EquipOutfit");
    Publish<HideWeaponOptionsEvent>();
    Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
}

// ---- the warrior figure ----

void TutorialWarrior::Start() {
    if (_playerMirelData && _catCharacterSO)
        _playerMirelData->SetCatDisplay(
            std::make_shared<PlayerMirelDisplayData>(_catCharacterSO->CatDisplayData()), {});
    // Runs even when no display data was set above, since the two parts do not depend on each
    // other.
    if (_isoCatDisplay) _isoCatDisplay->Local_ForceSetDirectionIndex(1);
}

void TutorialWarrior::Activate() {
    if (_collider2D) _collider2D->SetEnabled(true);
    if (_vfxParent) _vfxParent->SetActive(true);
}

void TutorialWarrior::Deactivate() {
    if (_collider2D) _collider2D->SetEnabled(false);
    if (_vfxParent) _vfxParent->SetActive(false);
}

void TutorialWarrior::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (IsPlayerFeetOnTrigger(_collider2D, other)) Publish<OnWarriorCollidedEvent>();
}

void TutorialWarrior::OnTriggerExit2D(loom::physics::Collider2D* other) {
    // Tests the tag alone, because a collider that is leaving may no longer touch the trigger. An
    // exit can therefore be reported for feet whose entry failed the layer test.
    if (IsPlayerFeet(other)) Publish<OnWarriorCollideExitEvent>();
}

// ---- the click guard ----

void CheckEngineButtonClickable::Update() {
    loom::ui::UIRoot* root = loom::ui::UIRoot::inst();
    // No UI root counts as clickable. Both targets are written every frame, so a state set
    // elsewhere lasts only until the next Update.
    const bool clickable = !root || !root->touchTarget();
    if (Button) Button->SetEnabled(clickable);
    if (SimpleInteractUI) SimpleInteractUI->SetInteractable(clickable);
}

}  // namespace Quillmoor
