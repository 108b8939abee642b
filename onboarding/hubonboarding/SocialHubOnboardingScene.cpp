/*
 * Builds the hub's onboarding in code: marker points, the bone, the zones, the step components and
 * the tutorial manager that lists them. Placement first installs the hooks and templates the steps
 * rely on, then looks up existing scene objects by name; only the SocialHubManager is required.
 * Helpers create the objects, and build callbacks fill in the components' fields. The finished
 * tutorial manager is handed to the SocialHubManager at the end.
 */
#include "onboarding/hubonboarding/SocialHubOnboardingScene.h"

#include "agents/CharacterAgent.h"
#include "agents/player/InteractPrompts.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "campaigns/zones/ZoneTriggerSendMessage.h"
#include "core/data/ItemDefinitions.h"
#include "home/appearance/CatModels.h"
#include "missions/MissionManager.h"
#include "onboarding/hubonboarding/SocialHubOnboarding000.h"
#include "onboarding/hubonboarding/SocialHubOnboarding001.h"
#include "onboarding/hubonboarding/SocialHubOnboarding002.h"
#include "onboarding/hubonboarding/SocialHubOnboarding003.h"
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"
#include "onboarding/hubonboarding/SocialHubTutorialManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tilemap/Grid.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubScene.h"
#include "social/hub/SocialHubSpawners.h"

namespace Quillmoor {

namespace {

loom::GameObject* Object(loom::Scene& scene, const char* name, loom::GameObject* parent = nullptr) {
    auto* object = loom::GameObject::Create(name, &scene);
    if (parent) object->transform()->SetParent(parent->transform());
    return object;
}

loom::Transform* Point(loom::Scene& scene, const loom::tilemap::Grid* grid, const char* name,
                       loom::Vector3Int cell) {
    auto* object = Object(scene, name);
    // The cell is turned into the world position of its centre; without a grid the object keeps
    // the position it was created with.
    if (grid) object->transform()->SetPosition(grid->GetCellCenterWorld(cell));
    return object->transform();
}

// Something the player walks up to and uses: a circle to be found in, the
// prompt, and the interaction.
Agents::InteractableObject* MakeInteractable(loom::GameObject& object, const char* prompt) {
    object.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.5f);
    auto* interactable = object.AddComponent<Agents::InteractableObject>();
    // The prompt is built on a child object, and the interaction reaches it through
    // `_pressToInteractUI`.
    loom::GameObject* ui = loom::GameObject::Create(std::string(Agents::InteractUITemplate), &object);
    interactable->_pressToInteractUI = Agents::BuildInteractUI(*ui, prompt, false, {});
    return interactable;
}

// The zone round the warrior: the player's feet entering it send "EnterZone"
// with "FoundWarrior" from "Player".
loom::GameObject* MakeWarriorZone(loom::Scene& scene, loom::Transform* at) {
    // Both warrior steps make a zone of their own under this same name, so a zone has to be
    // reached through the step's handle and not by its path.
    loom::GameObject* zone = Object(scene, "FoundWarriorZone");
    if (at) zone->transform()->SetPosition(at->position());
    loom::BuildObjectTree(*zone, [](loom::GameObject& object) {
        auto* circle = object.AddComponent<loom::physics::CircleCollider2D>();
        // A point 1.2 units from the zone's centre is inside, one 1.6 units away is outside.
        circle->SetRadius(1.5f);
        circle->SetIsTrigger(true);
        auto* send = object.AddComponent<Campaigns::ZoneTriggerSendMessage>();
        send->zoneName = "FoundWarrior";
        // The callbacks component refers to the sender by handle, so the sender has to be added
        // first.
        object.AddComponent<Campaigns::OnTrigger2DCallbacks>()->_callbackComponentList = {
            loom::Handle<loom::Component>(send)};
    });
    return zone;
}

template <class T>
T* Find(loom::Scene& scene, const char* name) {
    // A missing object and an object without the component both give null; the caller cannot tell
    // them apart.
    loom::GameObject* object = scene.FindByPath(name);
    return object ? object->GetComponent<T>() : nullptr;
}

SocialHubNPCSpawner* HubNPCSpawner() {
    // Searched anew at each call rather than stored, so no pointer into a scene is kept. Without
    // an engine the answer is null.
    loom::Engine* engine = loom::Engine::CurrentOrNull();
    return engine ? engine->scenes().FindFirstObjectOfType<SocialHubNPCSpawner>() : nullptr;
}

}  // namespace

void InstallSocialHubOnboarding() {
    // The hook captures nothing and looks for the spawner only when it is called, so it can be set
    // before a spawner exists; if none is found, it does nothing.
    SocialHubOnboardingLinks::despawnHubWarrior = [] {
        if (SocialHubNPCSpawner* npcs = HubNPCSpawner()) npcs->DespawnWarrior();
    };
    // Reduces the spawned agent to its game object, and passes a failed spawn on as null.
    SocialHubOnboardingLinks::spawnCharacter =
        [](const std::string& characterTemplate,
           std::shared_ptr<Agents::AgentSpawnData> spawnData) -> loom::GameObject* {
        Agents::CharacterAgent* agent =
            SocialHubCharacterSpawn::Character(characterTemplate, std::move(spawnData));
        return agent ? agent->gameObject() : nullptr;
    };
    auto& registry = loom::TemplateRegistry::Instance();
    // This function runs at each placement, so the tests keep a template from being registered
    // twice. The hooks above are simply set again.
    if (!registry.Has(kHubOnboardingShotgunTemplate))
        registry.Register(kHubOnboardingShotgunTemplate, [](loom::GameObject& root) {
            // The interaction sits on the root because LayDownShotgun looks for it on the
            // instantiated object itself, not among its children.
            MakeInteractable(root, "Pick up the shotgun");
            loom::GameObject::Create("display", &root);
        });
    if (!registry.Has(kHubOnboardingArrowHintTemplate))
        registry.Register(kHubOnboardingArrowHintTemplate, [](loom::GameObject& root) {
            loom::GameObject::Create("Arrow", &root)->AddComponent<loom::render::ParticleSystem>();
        });
}

void PlaceSocialHubOnboarding(loom::Scene& scene) {
    // Comes before the manager is looked up, so the hooks and templates are in place even when the
    // placement stops there.
    InstallSocialHubOnboarding();
    auto* manager = Find<SocialHubManager>(scene, "SocialHubManager");
    if (!manager) {
        loom::Log::Error("PlaceSocialHubOnboarding: the scene has no SocialHubManager");
        return;
    }
    // The grid, the missions and the warrior's spawn point may be missing; placement goes on with
    // null for them, and the code that uses them tests for it.
    const loom::tilemap::Grid* grid = Find<loom::tilemap::Grid>(scene, "Grid");
    auto* missions = Find<Missions::MissionManager>(scene, "MissionManager");
    loom::GameObject* warriorPointObject = scene.FindByPath("WarriorSpawnPoint");
    loom::Transform* warriorPoint = warriorPointObject ? warriorPointObject->transform() : nullptr;
    // Point returns the transform of an object it has just made, with or without a grid, which is
    // why `controlPanel` is used below without a test.
    loom::Transform* destination = Point(scene, grid, "WarriorDestination", {16, 13, 0});
    loom::Transform* landing = Point(scene, grid, "BigBoneLanding", {12, 9, 0});
    loom::Transform* controlPanel = Point(scene, grid, "ControlPanel", {4, 8, 0});
    loom::Transform* arrowAt = Point(scene, grid, "ControlPanelArrowHint", {4, 9, 0});
    auto* hint = Object(scene, "ControlPanelHint", controlPanel->gameObject())
                     ->AddComponent<loom::render::ParticleSystem>();

    // The bone lies by the warrior until it is thrown.
    loom::GameObject* bone = Object(scene, "BigBone");
    if (warriorPoint) bone->transform()->SetPosition(warriorPoint->position());
    Agents::InteractableObject* boneUse = MakeInteractable(*bone, "Pick up the big bone");
    loom::GameObject::Create("display", bone);
    loom::GameObject* boneHint = Object(scene, "BigBoneHint", bone);
    // The bone is hidden only after its interaction, display and hint have been put together; step
    // 000 gets handles to the interaction and the hint.
    bone->SetActive(false);

    // What both warrior steps share: the quest, the zone and the warrior.
    auto warriorStep = [&](auto* step, const char* quest) {
        step->_missionManager = missions;
        step->_findWarriorGetBoneQuest = quest;
        step->_zoneTrigger = MakeWarriorZone(scene, warriorPoint);
        step->_warriorSpawnPoint = warriorPoint;
        step->_warriorPrefab = kSocialHubWarriorTemplate;
        step->_warriorExternalBehaviorTree = kHubOnboardingWarriorTree;
    };
    // The build callbacks below fill these pointers, and the tutorial manager's list reads them,
    // so the steps must be built before it.
    SocialHubOnboarding000* step000 = nullptr;
    SocialHubOnboarding001* step001 = nullptr;
    loom::BuildObjectTree(*Object(scene, "SocialHubOnboarding000"), [&](loom::GameObject& object) {
        step000 = object.AddComponent<SocialHubOnboarding000>();
        warriorStep(step000, SocialHubOnboarding000::MessageName);
        step000->_onboarding000DialogueDatabase = kOnboarding000Database;
        step000->_warriorDestination = destination;
        step000->_throwToDestination = landing;
        step000->_bigBoneWeaponID = kBigBoneWeaponID;
        step000->_bigBone = boneUse;
        step000->_bigBoneHint = boneHint;
    });
    loom::BuildObjectTree(*Object(scene, "SocialHubOnboarding001"), [&](loom::GameObject& object) {
        step001 = object.AddComponent<SocialHubOnboarding001>();
        // Step 001's Awake switches its zone off through `_zoneTrigger`, which is a reason to keep
        // this filling inside the build callback.
        warriorStep(step001, SocialHubOnboarding001::MessageName);
        step001->_onboarding001DialogueDatabase = kOnboarding001Database;
        step001->_shotgunPrefab = kHubOnboardingShotgunTemplate;
        step001->_musketWeaponID = kMusketWeaponID;
    });
    // The first draw and the first mission; the hub has no home-space
    // entrance for them to shut.
    SocialHubOnboarding002* step002 = nullptr;
    SocialHubOnboarding003* step003 = nullptr;
    loom::BuildObjectTree(*Object(scene, "SocialHubOnboarding002"), [&](loom::GameObject& object) {
        step002 = object.AddComponent<SocialHubOnboarding002>();
        // `_homeSpaceEntrance` stays empty here; BeginQuestStep tests for that and goes straight
        // on to the dialogue database.
        step002->_missionManager = missions;
        step002->_gachaFirstDrawQuest = SocialHubOnboarding002::MessageName;
        step002->_onboarding002DialogueDatabase = kOnboarding002Database;
        step002->_sableFishyBlessedTicket = loom::AssetRef<ItemDataSO>(kFirstDrawTicketItem).Get();
    });
    loom::BuildObjectTree(*Object(scene, "SocialHubOnboarding003"), [&](loom::GameObject& object) {
        step003 = object.AddComponent<SocialHubOnboarding003>();
        step003->_missionManager = missions;
        step003->_enterMissionQuest = SocialHubOnboarding003::MessageName;
        step003->_onboarding003DialogueDatabase = kOnboarding003Database;
    });
    SocialHubTutorialManager* tutorial = nullptr;
    loom::BuildObjectTree(*Object(scene, "SocialHubTutorialManager"), [&](loom::GameObject& object) {
        tutorial = object.AddComponent<SocialHubTutorialManager>();
        tutorial->_arrowHintVFX = kHubOnboardingArrowHintTemplate;
        tutorial->_hintVFX = hint;
        tutorial->_controlPanelArrowHintPosition = arrowAt;
        tutorial->_controlPanel = controlPanel;
        tutorial->_screenCatTemplate = Home::kScreenCatTemplate;
        // The list follows the step numbers: index 0 holds step 000 and index 3 holds step 003.
        tutorial->_onboardingSteps = {step000, step001, step002, step003};
    });
    // Handed over last, so the manager receives a tutorial whose hints and steps are already set.
    manager->_socialHubTutorialManager = tutorial;
}

}  // namespace Quillmoor
