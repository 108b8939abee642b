#pragma once
// Step 001 in the hub: the player finds the warrior again; the camera closes
// in on it for a conversation, after which the warrior's weapon lies on the
// ground as a shotgun that the player takes and receives as the musket. The
// overlay half (`SocialHubOnboarding001Overlay`) teaches the upgrade and the
// equipping from there to the shotgun campaign.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {
class InteractableObject;
}
namespace Quillmoor::Enemies {
class SimpleCatCharacterAttack;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

class BaseWeaponSO;

class SocialHubOnboarding001 final : public loom::Component,
                                     public ISocialHubOnboardingStep,
                                     public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(SocialHubOnboarding001)

    static constexpr const char* MessageName = "Onboarding001";
    static constexpr const char* StartConversation = "onboarding001/Start";

    // Editor references.
    loom::Handle<Missions::MissionManager> _missionManager;
    std::string _findWarriorGetBoneQuest;
    loom::Handle<loom::GameObject> _zoneTrigger;
    std::string _onboarding001DialogueDatabase;
    std::string _shotgunPrefab;  // the shotgun lying on the ground, with an InteractableObject
    const BaseWeaponSO* _musketWeaponSO = nullptr;
    // Or the definition by id, looked up at set-up once the data is loaded.
    int32_t _musketWeaponID = 0;
    loom::Handle<Agents::InteractableObject> _homeSpaceEntrance;
    loom::Handle<loom::Transform> _warriorSpawnPoint;
    std::string _warriorPrefab, _warriorExternalBehaviorTree;
    loom::Vector2 _warriorDefaultLookDirection{-1.0f, 0.0f};
    float _warriorConversationCameraZoomSize = 1.5f;

    loom::Routine SetupCoroutine() override;
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    loom::GameObject* warrior() const { return _warrior.Get(); }
    loom::GameObject* shotgun() const { return _shotgun.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnFoundWarrior();
    void LayDownShotgun();
    void OnShotgunInteracted();
    void OnShotgunClaimed();
    void SetWarriorInteractable(bool interactable);
    void Send(const std::string& parameter);

    loom::Handle<Agents::AgentPathIndicator> _playerAgentPathIndicator;
    loom::Handle<loom::GameObject> _warrior;
    loom::Handle<Enemies::SimpleCatCharacterAttack> _catCharacterAttack;
    loom::Handle<loom::GameObject> _shotgun;
    bool _listening = false;
    bool _databaseAdded = false;
};

}  // namespace Quillmoor
