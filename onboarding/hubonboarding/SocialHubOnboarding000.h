#pragma once
// Step 000 in the hub: the player follows the path to a warrior, who throws a
// big bone in an arc when the player reaches its zone; picking the bone up
// gives the player the big bone, and the warrior walks off to its
// destination. The overlay half (`SocialHubOnboarding000Overlay`) carries the
// road from there to the hammer campaign.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Agents {
class InteractableObject;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

class BaseWeaponSO;

// Where a thrown object is `t` seconds into a lob from `start` with the
// ground `velocity`: the start until the throw begins, then the straight line
// raised by h = lobHeight × (4p − 4p²), p = t ÷ lobTime, once in y and twice
// in z (the view's height axis), peaking at half time.
loom::Vector3 LobPosition(loom::Vector3 start, loom::Vector3 velocity, float lobHeight, float lobTime,
                          float t);

class SocialHubOnboarding000 final : public loom::Component,
                                     public ISocialHubOnboardingStep,
                                     public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(SocialHubOnboarding000)

    static constexpr const char* MessageName = "Onboarding000";

    // Editor references.
    loom::Handle<Missions::MissionManager> _missionManager;
    std::string _findWarriorGetBoneQuest;
    loom::Handle<loom::GameObject> _zoneTrigger;
    std::string _onboarding000DialogueDatabase;
    loom::Handle<Agents::InteractableObject> _homeSpaceEntrance;
    loom::Handle<loom::Transform> _warriorSpawnPoint, _warriorDestination, _throwToDestination;
    std::string _warriorPrefab, _warriorExternalBehaviorTree;
    const BaseWeaponSO* _bigBoneWeaponSO = nullptr;
    // Or the definition by id, looked up at set-up once the data is loaded.
    int32_t _bigBoneWeaponID = 0;
    loom::Handle<Agents::InteractableObject> _bigBone;  // with its child "display"
    loom::Handle<loom::GameObject> _bigBoneHint;
    float _lobHeight = 1.5f;
    float _lobTime = 3.0f;

    loom::Routine SetupCoroutine() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    // The bone's place at the current time of the throw.
    loom::Vector3 GetMovePosition() const;
    loom::GameObject* warrior() const { return _warrior.Get(); }
    bool isThrown() const { return _projectileFinishTime != 0; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetupBigBone();
    loom::Routine WarriorThrowBigBone();
    void OnBigBoneInteracted();
    void OnBigBoneClaimed();

    loom::Handle<Agents::AgentPathIndicator> _playerAgentPathIndicator;
    loom::Handle<loom::GameObject> _warrior;
    loom::Vector3 _bigBoneStartPosition;
    float _projectileStartTime = 0;
    float _projectileFinishTime = 0;  // 0: not thrown
    float _distanceToTarget = 0;
    float _projectileSpeed = 0;
    loom::Vector3 _velocity;
    loom::tween::Tween _rotateBigBoneTween;
    bool _listening = false;
    bool _databaseAdded = false;
};

}  // namespace Quillmoor
