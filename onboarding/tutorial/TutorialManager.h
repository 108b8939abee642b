#pragma once
// The first tutorial map's lessons. The tutorial quest sends "Tutorial" with a
// lesson name; the manager stages the lesson (spawns, gates, markers, HUD
// reveals) and answers "Common" with what the player achieved, always from
// the local player's transform. It runs where the tutorial game is hosted and
// acts with the state authority: it spawns the agents and sets hit points
// itself. The quest content decides the order of the lessons.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "maps/definitions/WaveSO.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collision2D.h"

namespace loom {
class GameObject;
class Transform;
}  // namespace loom
namespace Quillmoor {
class BuffData;
}
namespace Quillmoor::Agents {
struct PlayerInputState;
class Agent;
class AgentPathIndicator;
class CharacterAgent;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Maps {
class MapResource;
}
namespace Quillmoor::Missions {
class MissionManager;
}

namespace Quillmoor {

// An invisible trigger zone of the tutorial map: the player's feet entering
// run its actions in order, once when it fires only once.
class TutorialHiddenTrigger final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(TutorialHiddenTrigger)
    using Action = std::function<void()>;

    std::vector<Action> _triggerEvents;
    int32_t lastProgress = -1;
    bool _isFireOnce = false;
    bool _isFired = false;

    static void Reflect(loom::Fields<TutorialHiddenTrigger>& f) {
        f.Add("_isFireOnce", &TutorialHiddenTrigger::_isFireOnce);
    }
    void Init(std::vector<Action> events, bool isFireOnce);
    void Destroy();
    // Keeps the progress as a whole percentage, rounded half to even.
    void TryTriggerAction(float collectionProgress);
    void TryTriggerAction() {}
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    // What the player's feet entering does: the actions, unless spent.
    void Fire();
};

class TutorialManager final : public loom::Component, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(TutorialManager)

    // The primary weapon the player starts the map with.
    static constexpr uint16_t StartingWeaponID = 11024;
    // The telemetry zones, by position index.
    static constexpr const char* AnalyticsZoneNames[5] = {"Curves", "DragWeapon", "SmallBug", "Fruit",
                                                          "EscapeZone"};
    static constexpr int32_t DummyHP = 200;
    static constexpr int32_t RespawnHP = 500;

    // ---- scene settings
    const BuffData* _hideWeaponBuff = nullptr;
    // The buff as the scene's document names it; resolved at the start unless
    // `_hideWeaponBuff` was set in code.
    loom::AssetRef<BuffData> _hideWeaponBuffReference;
    std::string destinationIndicator;  // a zone-trigger template whose zone is "TutorialDestination"
    loom::Vector3 tutorialDestinationSpawnPosition{};
    std::string _headArrowHint, _arrowHint;
    loom::Vector3 _firstArrowHintPosition{}, _secondArrowHintPosition{}, _thirdArrowHintPosition{},
        _fourthArrowHintPosition{};
    Agents::CharacterAgent* trainingDummy = nullptr;
    // The templates the scene's document names for `trainingDummy`, `crop`
    // and `velkStone`, resolved at the start unless code set the objects.
    loom::TemplateRef _trainingDummyTemplate;
    // The swarm's enemy as the document names it, for the wave entry's agent.
    loom::TemplateRef _exitPortalEnemyWaveTemplate;
    std::string _cropTemplate, _velkStoneTemplate;
    std::vector<loom::Vector2> autoAimTrainingDummySpawnPosition;
    Maps::MapResource* crop = nullptr;
    Maps::MapResource* velkStone = nullptr;
    int32_t spawnVelkStoneAmount = 3;
    std::vector<loom::Vector2> _spawnExtractResourcesPositions;
    int32_t playerDeducedHPBeforeUseItem = 0;
    std::string _tutorialEquipWeaponOutfit;
    loom::Vector3 _tutorialWeaponOutfitSpawnPosition{};
    std::string _tutorialRoomGate;
    std::vector<loom::Vector3> _tutorialRoomGateSpawnPosition;
    std::string _hiddenTrigger;
    loom::Vector3 _tutorialRoomSpawnTriggerPosition{}, _tutorialRoomExtractTriggerPosition{},
        _tutorialRoomHideFirstArrowTriggerPosition{};
    loom::Vector3 _spawnExitPortalPosition{};
    Maps::WaveEnemyData _exitPortalEnemyWaveData;
    loom::Vector3 _playerRespawnPosition{};
    std::string _mirel;
    std::vector<loom::Vector3> _analyticsFireEventPositions;

    // The running manager, and the silent download of the home scene's
    // essential content that a later campaign step awaits.
    static inline loom::DeviceSlot<TutorialManager> Instance;
    static inline loom::DeviceValue<loom::Task<bool>> SecretDownloadTask;
    // Starts that download; tests replace it.
    static inline std::function<loom::Task<bool>()> downloadEssentialBundle;
    // This device's controls; by default the player input's. False without any.
    static inline std::function<bool(Agents::PlayerInputState&)> readInput;

    static void Reflect(loom::Fields<TutorialManager>& f);
    // What the scene needs of its settings; each broken requirement is a line.
    std::vector<std::string> CheckSettings(int32_t playerHPAtUseItem) const;

    void OnMessage(const loom::dialogue::MessageArgs& messageArgs) override;
    void ConfirmedCatOutfitIndex();
    // What a death after the exit-portal lesson runs.
    loom::Routine PlayerDead();

    // ---- what tests read
    const std::vector<loom::Handle<Agents::CharacterAgent>>& AutoAimTrainingDummies() const {
        return _autoAimTrainingDummies;
    }
    int32_t DestroyedAutoAimDummyCount() const { return _destroyedAutoAimDummyCount; }
    const std::vector<loom::Handle<loom::GameObject>>& Gates() const { return _tutorialRoomGates; }
    const std::vector<loom::Handle<TutorialHiddenTrigger>>& AnalyticsTriggers() const {
        return _tutorialAnalyticsHiddenTrigger;
    }
    TutorialHiddenTrigger* SwarmTrigger() const { return _spawnEnemyHiddenTrigger.Get(); }
    TutorialHiddenTrigger* ExtractTrigger() const { return _extractHiddenTrigger.Get(); }
    TutorialHiddenTrigger* HideFirstArrowTrigger() const { return _hideFirstArrowHintTrigger.Get(); }
    loom::GameObject* Stand() const { return _spawnedEquipWeaponOutfit.Get(); }
    loom::GameObject* Destination() const { return _destinationIndicator.Get(); }
    const std::vector<loom::Handle<loom::GameObject>>& HeadArrowHints() const { return _headArrowHints; }
    int32_t SwarmKilledCount() const { return _spawnEnemyTriggerKilledCount; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Send(const char* message, const char* parameter);
    void SendCommon(const char* parameter) { Send("Common", parameter); }
    void ResolveSceneReferences();
    Maps::MapResource* ResourceTemplate(const std::string& templateName);
    void SpawnAutoAimDummies();
    void SpawnEquipmentStand();
    void SpawnGatesAndTriggers();
    void SpawnAnalyticsZones();
    TutorialHiddenTrigger* SpawnHiddenTrigger(loom::Vector3 at,
                                              std::vector<TutorialHiddenTrigger::Action> actions,
                                              bool isFireOnce);
    loom::GameObject* SpawnHeadArrow(loom::Vector3 at);
    loom::GameObject* SpawnArrow(loom::Vector3 at);
    void SetGate(size_t index, bool open);
    void HideHeadArrows();
    void PlaceResource(Maps::MapResource* resource, loom::Vector2 at);
    void OnSwarmTriggerEntered();
    void StartSwarm();
    void OnSwarmEnemyDead();
    void OnExtractTriggerEvent();
    void OnTutorialLesson(const std::string& lesson);
    void UnsubscribeNextFrame(SubscriptionToken& token);
    Agents::AgentPathIndicator* PathIndicator();

    bool _touchedMoveJoystick = false;
    bool _draggedMoveJoystick = false;
    bool _sentTutorialClickedJoystickButNotMovingEvent = false;
    bool _checkingPlayerMove = false;
    bool _checkingPlayerDash = false;
    bool _checkingUseSkill = false;
    bool _checkingShootAimDummy = false;
    int32_t _destroyedAutoAimDummyCount = 0;
    SubscriptionToken _extractFruitEventGuid, _consumedItemEventGuid, _minimapToggleEventGuid,
        _extractTriggerEventGuid;
    TokenList _tokens;
    loom::Handle<loom::GameObject> _destinationIndicator;
    std::vector<loom::Handle<Agents::CharacterAgent>> _autoAimTrainingDummies;
    std::vector<loom::Handle<loom::GameObject>> _tutorialRoomGates;
    std::vector<loom::Handle<TutorialHiddenTrigger>> _tutorialAnalyticsHiddenTrigger;
    loom::Handle<TutorialHiddenTrigger> _spawnEnemyHiddenTrigger, _extractHiddenTrigger,
        _hideFirstArrowHintTrigger;
    loom::Handle<loom::GameObject> _equipOutfitArrowHint, _killSmallBugArrowHint, _extractCropArrowHint,
        _extractionPortalArrowHint;
    loom::Handle<loom::GameObject> _spawnedEquipWeaponOutfit;
    std::vector<loom::Handle<loom::GameObject>> _headArrowHints;
    loom::Handle<Agents::AgentPathIndicator> _agentPathIndicator;
    loom::Handle<loom::GameObject> _resourceTemplates;  // inactive holder of the resources' templates
    loom::Handle<Missions::MissionManager> _missionManager;
    loom::Handle<loom::GameObject> _exitPortalTarget;
    int32_t _spawnEnemyTriggerKilledCount = 0;
    loom::dialogue::MessageSystem* _messages = nullptr;
};

// Registers the tutorials' scene components for scene documents.
void RegisterTutorialTypes();

}  // namespace Quillmoor
