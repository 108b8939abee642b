/*
 * Runs one hub step as a chain in which a message or callback starts the next link. Set-up
 * registers for dialogue messages, spawns the warrior and gives the quest; the zone message then
 * starts the conversation, and a later dialogue message lays the shotgun down. Using that shotgun
 * opens the reward popup, whose claim button grants the weapon and removes the object. The links
 * share the `_warrior` and `_shotgun` handles, and OnDestroy undoes the registration and the
 * dialogue database by the two flags that set-up recorded.
 */
#include "onboarding/hubonboarding/SocialHubOnboarding001.h"

#include "agents/Agent.h"
#include "agents/AgentPathIndicator.h"
#include "agents/AgentSpawnData.h"
#include "agents/player/InteractPrompts.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/HudEvents.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterInteraction.h"
#include "missions/MissionManager.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "ui/camera/VirtualCamera.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor {

// The zone stays off until SetupCoroutine turns it on, so the player cannot set this step going
// before its set-up has begun.
void SocialHubOnboarding001::Awake() {
    if (_zoneTrigger) _zoneTrigger->SetActive(false);
}

// This component listens to the same message name, so a message sent here can reach OnMessage too;
// parameters such as "PickedUpShotgun" match no branch there and are passed over.
void SocialHubOnboarding001::Send(const std::string& parameter) {
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue())
        dialogue->messages().Send(
            loom::dialogue::MessageSender(SocialHubOnboardingLinks::LocalPlayerTransform()), MessageName,
            parameter);
}

// Does nothing when there is no warrior or it carries no CharacterInteractable, so callers need no
// test of their own.
void SocialHubOnboarding001::SetWarriorInteractable(bool interactable) {
    if (auto* i = _warrior ? _warrior->GetComponentInChildren<Enemies::CharacterInteractable>(true) : nullptr)
        i->Network_SetInteractable(interactable);
}

loom::Routine SocialHubOnboarding001::SetupCoroutine() {
    // A definition set in the editor wins; the id is looked up only when there is none and the id
    // is not 0. If both fail, the warrior's weapon is left as it was spawned and the claim grants
    // nothing.
    if (!_musketWeaponSO && _musketWeaponID != 0)
        if (AgentDataManager* agents = AgentDataManager::Instance())
            _musketWeaponSO = agents->GetBaseWeaponSO(_musketWeaponID);
    // The zone goes live and the listeners are registered before the first co_await, so no frame
    // passes between the two.
    if (_zoneTrigger) _zoneTrigger->SetActive(true);
    if (_homeSpaceEntrance) _homeSpaceEntrance->Network_SetInteractable(false);
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue()) {
        dialogue->messages().AddListener(this, "EnterZone");
        dialogue->messages().AddListener(this, MessageName);
        _listening = true;
    }
    _databaseAdded = SocialHubOnboardingLinks::AddDialogueDatabase(_onboarding001DialogueDatabase);
    // The hook may be unset, hence the test. The frame after it separates the removal of the hub's
    // own warrior from the spawn of this step's one.
    if (SocialHubOnboardingLinks::despawnHubWarrior) SocialHubOnboardingLinks::despawnHubWarrior();
    co_await loom::NextFrame();

    // Without a spawn point, the warrior's place and the end of the player's path both fall back
    // to the default vector.
    const loom::Vector3 spawnPoint = _warriorSpawnPoint ? _warriorSpawnPoint->position() : loom::Vector3{};
    _warrior = SocialHubOnboardingLinks::SpawnWarrior(_warriorPrefab, _warriorExternalBehaviorTree,
                                                      spawnPoint, "SocialHubOnboarding001.SetupCoroutine");
    if (_missionManager) {
        _missionManager->AddQuestToMissionControl(_findWarriorGetBoneQuest);
        _missionManager->GiveQuestToPlayer(_findWarriorGetBoneQuest);
    }
    _playerAgentPathIndicator = SocialHubOnboardingLinks::LocalPathIndicator();
    if (_playerAgentPathIndicator) _playerAgentPathIndicator->ShowPath(spawnPoint);
    // Kept in a field because OnFoundWarrior overrides the look direction a second time, towards
    // the player.
    _catCharacterAttack =
        _warrior ? _warrior->GetComponentInChildren<Enemies::SimpleCatCharacterAttack>(true) : nullptr;
    if (_catCharacterAttack) _catCharacterAttack->Network_OverrideLookDirection(_warriorDefaultLookDirection);
    if (auto* weapons =
            _warrior ? _warrior->GetComponentInChildren<Weapons::AgentWeaponController>(true) : nullptr;
        weapons && _musketWeaponSO) {
        // The order matters: the second call makes whatever is the primary weapon at that time the
        // default and active one. The id is passed as 16 bits, so it has to stay within 0 to
        // 65535.
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(static_cast<uint16_t>(_musketWeaponSO->baseWeaponID),
                                                         0);
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
    // The warrior itself cannot be used while the step runs; OnShotgunClaimed turns this on again.
    SetWarriorInteractable(false);
}

void SocialHubOnboarding001::OnMessage(const loom::dialogue::MessageArgs& args) {
    // The zone name, the message and the sender's text must all match, so other zones, or
    // something other than "Player" entering this one, do not start the conversation.
    if (args.message == "EnterZone" && args.parameter == "FoundWarrior" && args.sender.IsText() &&
        args.sender.text == "Player") {
        OnFoundWarrior();
        return;
    }
    if (args.message == MessageName && args.parameter == "ReadyToInteractShotgun") LayDownShotgun();
}

void SocialHubOnboarding001::OnFoundWarrior() {
    // With the zone off, walking out and in again does not start the conversation a second time.
    if (_zoneTrigger) _zoneTrigger->SetActive(false);
    if (IMessageHub* hub = Hub()) {
        EnterCinemaModeEvent cinema;
        // Two waits are nested here: cinema mode has to be entered, then the camera gets `talk` as
        // its callback. The player and the dialogue manager are looked up inside `talk`, so they
        // are the ones present when the conversation starts, not when the event was published.
        cinema.OnEnteredCinemaMode = [this] {
            auto talk = [this] {
                loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue();
                loom::Transform* player = SocialHubOnboardingLinks::LocalPlayerTransform();
                if (dialogue)
                    dialogue->StartConversation(StartConversation, player ? player->gameObject() : nullptr,
                                                _warrior.Get());
            };
            VirtualCamera* camera = VirtualCamera::Instance();
            // Without a camera to move the conversation starts at once.
            if (camera && _warriorSpawnPoint)
                camera->LookAtTarget(_warriorSpawnPoint.Get(), _warriorConversationCameraZoomSize, talk);
            else
                talk();
        };
        hub->Publish(std::move(cinema));
    }
    // Turning the warrior is not part of the cinema callbacks above, so it does not wait for the
    // camera and is done even without a hub.
    if (auto* behavior =
            _warrior ? _warrior->GetComponentInChildren<Enemies::CharacterBehavior>(true) : nullptr) {
        loom::Transform* player = SocialHubOnboardingLinks::LocalPlayerTransform();
        behavior->Server_TrySetVariable("Player", loom::Handle<loom::Transform>(player));
        auto* warriorAgent = _warrior->GetComponentInChildren<Agents::Agent>(true);
        auto* playerAgent =
            player ? player->gameObject()->GetComponentInChildren<Agents::Agent>(true) : nullptr;
        loom::Transform* from = warriorAgent ? warriorAgent->PropDisplay() : nullptr;
        loom::Transform* to = playerAgent ? playerAgent->PropDisplay() : nullptr;
        if (_catCharacterAttack && from && to) {
            // Only x and y are used, and the difference is not normalised: a warrior display at
            // (2, 1) and a player display at (5, 5) give {3, 4}.
            const loom::Vector3 d = to->position() - from->position();
            _catCharacterAttack->Network_OverrideLookDirection({d.x, d.y});
        }
    }
    if (_playerAgentPathIndicator) _playerAgentPathIndicator->HidePath();
}

void SocialHubOnboarding001::LayDownShotgun() {
    // Runs once the camera has been reset: it leaves cinema mode, and only when that is done is
    // the shotgun offered. `_shotgun` is read inside the inner callback, so it is the object the
    // handle holds at that moment, although the lambda is written before the loop that sets it.
    auto zoomedOut = [this] {
        IMessageHub* hub = Hub();
        if (!hub) return;
        ExitCinemaModeEvent exit;
        exit.OnExitedCinemaMode = [this] {
            Send("InteractShotgun");
            if (auto* i = _shotgun ? _shotgun->GetComponent<Agents::InteractableObject>() : nullptr)
                i->Network_SetInteractable(true);
        };
        hub->Publish(std::move(exit));
    };
    VirtualCamera* camera = VirtualCamera::Instance();
    if (camera) camera->ResetLookAtTarget(zoomedOut);
    auto* display =
        _warrior ? _warrior->GetComponentInChildren<Weapons::Display::AgentWeaponDisplay>(true) : nullptr;
    if (display)
        for (const loom::Handle<loom::Transform>& parent : display->ActiveWeaponDisplayParents()) {
            if (!parent || !parent->gameObject()->activeInHierarchy()) continue;
            // The shotgun appears at the display parent's position but hangs under that parent's
            // own parent, beside the display rather than inside it. Without such a holder it is
            // created with no parent.
            loom::Transform* holder = parent->parent();
            loom::GameObject* shotgun =
                loom::Instantiate(_shotgunPrefab, parent->position(), loom::Quaternion::identity(),
                                  holder ? holder->gameObject() : nullptr);
            if (!shotgun) continue;
            // Each active display gets one; the last is the one taken.
            _shotgun = shotgun;
            if (auto* i = shotgun->GetComponent<Agents::InteractableObject>()) {
                i->OnInteracted = [this] { OnShotgunInteracted(); };
                // Locked until cinema mode has ended; the callback in `zoomedOut` unlocks it.
                i->Network_SetInteractable(false);
            }
        }
    // The warrior's primary weapon is disabled only after the loop, because the loop looks for
    // weapon displays that are still active.
    if (auto* weapons =
            _warrior ? _warrior->GetComponentInChildren<Weapons::AgentWeaponController>(true) : nullptr)
        if (Weapons::AgentWeaponServices* services = weapons->Services(); services && services->Toggle())
            services->Toggle()->PrimaryWeapon().DisableSources().TryAdd(0);
    // Without a camera to zoom out, the shotgun is offered once it lies there.
    if (!camera) zoomedOut();
}

void SocialHubOnboarding001::OnShotgunInteracted() {
    IMessageHub* hub = Hub();
    if (!hub) return;
    // Input is blocked before the popup is published; the weapon is granted from the popup's
    // button, not here.
    hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, false});
    PopupWeaponRewardEvent reward;
    reward.BaseWeaponSO = _musketWeaponSO;
    reward.ClaimRewardButtonOnClick = [this] { OnShotgunClaimed(); };
    hub->Publish(std::move(reward));
}

void SocialHubOnboarding001::OnShotgunClaimed() {
    // GetWeapon is called before the message goes out, so listeners hear "PickedUpShotgun" after
    // the grant was requested. The message and the clean-up do not depend on the grant.
    if (Onboarding* onboarding = Onboarding::Instance(); onboarding && _musketWeaponSO)
        onboarding->GetWeapon(*_musketWeaponSO);
    Send("PickedUpShotgun");
    if (loom::GameObject* shotgun = _shotgun.Get()) loom::Object::Destroy(shotgun);
    _shotgun = nullptr;
    SetWarriorInteractable(true);
}

void SocialHubOnboarding001::OnDestroy() {
    // The flags limit the undoing to what set-up really did: a component destroyed before its
    // set-up ran has both false and removes nothing.
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue();
        dialogue && _listening)
        dialogue->messages().RemoveListener(this);
    _listening = false;
    if (_databaseAdded) SocialHubOnboardingLinks::RemoveDialogueDatabase(_onboarding001DialogueDatabase);
    _databaseAdded = false;
}

}  // namespace Quillmoor
