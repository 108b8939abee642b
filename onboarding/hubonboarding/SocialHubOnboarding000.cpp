/*
 * Runs the onboarding scene in which a warrior throws a bone to the player, who picks it up as a
 * weapon. `SetupCoroutine` prepares the zone, the bone, the warrior and the quest, and the
 * `FoundWarrior` message starts the throw. The throw coroutine only sets the flight times and the
 * spin, while `Update` moves the bone along the arc computed from them. Interacting with the
 * landed bone opens the reward popup, and claiming it hands over the weapon and sets the warrior's
 * behavior going. `OnDestroy` takes back the listener and the dialogue database.
 */
#include "onboarding/hubonboarding/SocialHubOnboarding000.h"

#include "agents/AgentPathIndicator.h"
#include "agents/AgentSpawnData.h"
#include "agents/player/InteractPrompts.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterInteraction.h"
#include "missions/MissionManager.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor {

// Straight flight plus a parabola that is 0 at both ends and peaks at `lobHeight` halfway. With
// `lobHeight` 3 and `lobTime` 2, t = 0.5 gives p = 0.25 and h = 3 * (1 - 0.25) = 2.25, and t = 1
// gives h = 3. The arc is added once to y and twice to z. Past `lobTime` h turns negative, so
// callers must stop there.
loom::Vector3 LobPosition(loom::Vector3 start, loom::Vector3 velocity, float lobHeight, float lobTime,
                          float t) {
    if (t <= 0 || lobTime <= 0) return start;
    const float p = t / lobTime;
    const float h = lobHeight * (4 * p - 4 * p * p);
    return {start.x + velocity.x * t, start.y + velocity.y * t + h, start.z + velocity.z * t + 2 * h};
}

// The zone stays off until `SetupCoroutine` runs, so walking in early cannot start a throw that is
// not set up.
void SocialHubOnboarding000::Awake() {
    if (_zoneTrigger) _zoneTrigger->SetActive(false);
}

loom::Routine SocialHubOnboarding000::SetupCoroutine() {
    // An assigned weapon wins over the ID, and ID 0 means no lookup. If the weapon stays null, the
    // claim later skips handing it out.
    if (!_bigBoneWeaponSO && _bigBoneWeaponID != 0)
        if (AgentDataManager* agents = AgentDataManager::Instance())
            _bigBoneWeaponSO = agents->GetBaseWeaponSO(_bigBoneWeaponID);
    if (_zoneTrigger) _zoneTrigger->SetActive(true);
    if (_homeSpaceEntrance) _homeSpaceEntrance->Network_SetInteractable(false);
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue()) {
        dialogue->messages().AddListener(this, "EnterZone");
        // Remembered so that `OnDestroy` removes the listener only if it was added.
        _listening = true;
    }
    _databaseAdded = SocialHubOnboardingLinks::AddDialogueDatabase(_onboarding000DialogueDatabase);
    SetupBigBone();
    if (SocialHubOnboardingLinks::despawnHubWarrior) SocialHubOnboardingLinks::despawnHubWarrior();
    // Leaves one frame between removing the hub's warrior and spawning this scene's own.
    co_await loom::NextFrame();

    // Without a spawn point both the warrior and the path indicator use the origin.
    const loom::Vector3 spawnPoint = _warriorSpawnPoint ? _warriorSpawnPoint->position() : loom::Vector3{};
    _warrior = SocialHubOnboardingLinks::SpawnWarrior(_warriorPrefab, _warriorExternalBehaviorTree,
                                                      spawnPoint, "SocialHubOnboarding000.SetupCoroutine");
    if (_missionManager) {
        _missionManager->AddQuestToMissionControl(_findWarriorGetBoneQuest);
        _missionManager->GiveQuestToPlayer(_findWarriorGetBoneQuest);
    }
    _playerAgentPathIndicator = SocialHubOnboardingLinks::LocalPathIndicator();
    if (_playerAgentPathIndicator) _playerAgentPathIndicator->ShowPath(spawnPoint);
    if (auto* attack =
            _warrior ? _warrior->GetComponentInChildren<Enemies::SimpleCatCharacterAttack>(true) : nullptr)
        attack->Network_OverrideLookDirection({-1.0f, 1.0f});
}

void SocialHubOnboarding000::SetupBigBone() {
    if (!_bigBone) return;
    _bigBone->gameObject()->SetActive(true);
    if (_bigBoneHint) _bigBoneHint->SetActive(false);
    _bigBoneStartPosition = _bigBone->transform()->position();
    // Without a target the bone lands where it started: distance and velocity become zero and only
    // the arc moves it.
    const loom::Vector3 destination =
        _throwToDestination ? _throwToDestination->position() : _bigBoneStartPosition;
    const loom::Vector3 toTarget = destination - _bigBoneStartPosition;
    _distanceToTarget = toTarget.magnitude();
    // Speed is chosen so that the flight takes exactly `_lobTime`: a distance of 10 with a lob
    // time of 2 gives 5 per second. A lob time of zero would divide by zero, so the speed is 0
    // then.
    _projectileSpeed = _lobTime > 0 ? _distanceToTarget / _lobTime : 0;
    // A near-zero distance has no usable direction; dividing by it would put invalid or huge
    // numbers into the velocity.
    const loom::Vector3 direction =
        _distanceToTarget <= 0.00001f ? loom::Vector3{} : toTarget / _distanceToTarget;
    _velocity = direction * _projectileSpeed;
    _bigBone->OnInteracted = [this] { OnBigBoneInteracted(); };
}

void SocialHubOnboarding000::OnMessage(const loom::dialogue::MessageArgs& args) {
    // The sender must be the text `Player`; a message sent with a transform as its sender is
    // ignored.
    if (args.message != "EnterZone" || args.parameter != "FoundWarrior" || !args.sender.IsText() ||
        args.sender.text != "Player")
        return;
    // Switched off first, so the zone does not trigger a second throw while this one runs.
    if (_zoneTrigger) _zoneTrigger->SetActive(false);
    StartCoroutine(WarriorThrowBigBone(), "WarriorThrowBigBone");
    if (auto* bark = _warrior ? _warrior->GetComponentInChildren<Enemies::CharacterBark>(true) : nullptr)
        bark->PauseAutoBark(true);
    if (_playerAgentPathIndicator) _playerAgentPathIndicator->HidePath();
}

loom::Routine SocialHubOnboarding000::WarriorThrowBigBone() {
    co_await loom::WaitForSeconds(1.0f);
    _projectileStartTime = loom::Time::time();
    // A finish time other than 0 is what makes `Update` start moving the bone.
    _projectileFinishTime = _projectileStartTime + _lobTime;
    loom::Transform* display = nullptr;
    if (_bigBone)
        for (loom::GameObject* child : _bigBone->gameObject()->children())
            if (child->name() == "display") display = child->transform();
    // Shared by both endings below, so the hint and the quest message come after the flight with
    // or without a `display` child.
    auto landed = [this] {
        if (_bigBoneHint) _bigBoneHint->SetActive(true);
        if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue())
            dialogue->messages().Send(
                loom::dialogue::MessageSender(SocialHubOnboardingLinks::LocalPlayerTransform()), MessageName,
                "ReadyToInteractBone");
    };
    if (!display) {
        co_await loom::WaitForSeconds(_lobTime);
        landed();
        co_return;
    }
    // Only the child spins, one full turn per flight, while `Update` positions the parent, so the
    // two movements do not overwrite each other.
    _rotateBigBoneTween =
        loom::tween::DoLocalRotate(display, {0, 0, 360}, _lobTime, loom::tween::RotateMode::LocalAxisAdd);
    _rotateBigBoneTween.OnComplete(landed);
}

loom::Vector3 SocialHubOnboarding000::GetMovePosition() const {
    return LobPosition(_bigBoneStartPosition, _velocity, _lobHeight, _lobTime,
                       loom::Time::time() - _projectileStartTime);
}

void SocialHubOnboarding000::Update() {
    // Zero means no throw has begun, and the bone rests at its start position.
    if (_projectileFinishTime == 0 || !_bigBone) return;
    if (loom::Time::time() <= _projectileFinishTime)
        _bigBone->transform()->SetPosition(GetMovePosition());
    else if (_throwToDestination)
        _bigBone->transform()->SetPosition(_throwToDestination->position());
}

// Only blocks the tutorial input and opens the popup; the weapon is given in `OnBigBoneClaimed`,
// when the player presses the claim button.
void SocialHubOnboarding000::OnBigBoneInteracted() {
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Tutorial, false});
    PopupWeaponRewardEvent reward;
    reward.BaseWeaponSO = _bigBoneWeaponSO;
    reward.ClaimRewardButtonOnClick = [this] { OnBigBoneClaimed(); };
    hub->Publish(std::move(reward));
}

void SocialHubOnboarding000::OnBigBoneClaimed() {
    if (Onboarding* onboarding = Onboarding::Instance(); onboarding && _bigBoneWeaponSO)
        onboarding->GetWeapon(*_bigBoneWeaponSO);
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue())
        dialogue->messages().Send(
            loom::dialogue::MessageSender(SocialHubOnboardingLinks::LocalPlayerTransform()), MessageName,
            "PickedUpBone");
    if (auto* behavior =
            _warrior ? _warrior->GetComponentInChildren<Enemies::CharacterBehavior>(true) : nullptr) {
        behavior->Server_TrySetVariable("MoveDestination",
                                        loom::Handle<loom::Transform>(_warriorDestination.Get()));
        behavior->Server_TrySetVariable(
            "Player", loom::Handle<loom::Transform>(SocialHubOnboardingLinks::LocalPlayerTransform()));
        // Set after the destination and the player, so that behavior reacting to the flag finds
        // both already in place.
        behavior->Server_TrySetVariable("IsBonePickedUp", true);
    }
    if (_bigBone) _bigBone->gameObject()->SetActive(false);
}

void SocialHubOnboarding000::OnDestroy() {
    // The tween's completion callback captures `this`, so the tween must not outlive the object.
    if (_rotateBigBoneTween.IsActive()) _rotateBigBoneTween.Kill(false);
    StopAllCoroutines();
    if (loom::dialogue::DialogueManager* dialogue = SocialHubOnboardingLinks::Dialogue()) {
        if (_listening) dialogue->messages().RemoveListener(this);
    }
    _listening = false;
    // Removed only if `SetupCoroutine` really added it; clearing both flags makes a repeated call
    // harmless.
    if (_databaseAdded) SocialHubOnboardingLinks::RemoveDialogueDatabase(_onboarding000DialogueDatabase);
    _databaseAdded = false;
}

}  // namespace Quillmoor
