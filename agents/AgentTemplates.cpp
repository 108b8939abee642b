#include "agents/AgentTemplates.h"
#include "agents/AgentPathIndicator.h"
#include "core/data/ItemDefinitions.h"
#include "core/services/ObjectPool.h"
#include "platform/pathfinding/Seeker.h"

#include <optional>
#include <string>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentMultiplierService.h"
#include "agents/AgentRecords.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/SessionRuntimeData.h"
#include "agents/player/Collection.h"
#include "agents/player/Dash.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/Interaction.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "agents/player/PlayerTravelDistance.h"
#include "agents/revive/AgentReviveControllers.h"
#include "core/content/AddressablesManager.h"
#include "net/Session.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/widgets/Text.h"

namespace Quillmoor::Agents {

namespace {
// The bubble over the cat: a chat line shows for a few seconds ("Display"
// restarts it), then the bubble hides again.
std::shared_ptr<loom::animation::AnimatorController> ChatBubbleStates() {
    static const auto states = [] {
        auto controller = std::make_shared<loom::animation::AnimatorController>("ChatBubble");
        controller->AddParameter(std::string(ChatBubbleDisplayTrigger),
                                 loom::animation::AnimatorParameterType::Trigger);
        const int shown = controller->AddClip({"ChatBubbleShown", ChatBubbleSeconds, false, {}});
        controller->AddState(std::string(ChatBubbleHiddenState));
        controller->AddState(std::string(ChatBubbleShownState), shown)
            .transitions.push_back({std::string(ChatBubbleHiddenState), {}, true, 1.0f});
        controller->AddAnyStateTransition(
            {std::string(ChatBubbleShownState),
             {{loom::animation::ConditionMode::If, std::string(ChatBubbleDisplayTrigger)}}});
        controller->SetDefaultState(ChatBubbleHiddenState);
        return controller;
    }();
    return states;
}

void BuildChatBubble(loom::GameObject& visuals, PlayerAgent& agent) {
    auto* bubble = loom::GameObject::Create("ChatBubble", &visuals);
    bubble->transform()->SetLocalPosition({0.0f, 1.6f, 0.0f});
    auto* animator = bubble->AddComponent<loom::animation::Animator>();
    animator->SetRuntimeAnimatorController(ChatBubbleStates());
    auto* content = loom::GameObject::Create("Content", bubble)->AddComponent<loom::render::Text>();
    content->fontSize = 12;
    agent.SetChatBubble(animator, content);
}

// "YOU" over the player's own cat in its own colour, the display name over
// the others; the minimap's tag shows only while the round shows its UI.
void BuildNameTags(loom::GameObject& root, loom::GameObject& visuals, PlayerAgent& agent) {
    agent._localPlayerNameTagColor = loom::Color(1.0f, 0.85f, 0.3f, 1.0f);
    agent._otherPlayerNameTagColor = loom::Color::white();
    auto* main = loom::GameObject::Create("NameTag", &visuals);
    main->transform()->SetLocalPosition({0.0f, 1.1f, 0.0f});
    auto* minimap = loom::GameObject::Create("MinimapNameTag", &root);
    agent.SetNameTagLabels(main->AddComponent<loom::render::Text>(),
                           minimap->AddComponent<loom::render::Text>());
    agent.GameSceneOnlyUIs = {loom::Handle<loom::GameObject>(minimap)};
}
}  // namespace

void BuildPlayerAgent(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetFreezeRotation(true);
    // The feet collide with walls; the hitbox takes hits.
    auto* feet = root.AddComponent<loom::physics::CircleCollider2D>();
    feet->SetRadius(0.25f);
    // What zones and path markers know the player's feet by: a sensor of the
    // same size, tagged.
    auto* feetSensor = loom::GameObject::Create("Feet", &root);
    feetSensor->SetTag("PlayerFeet");
    auto* sensor = feetSensor->AddComponent<loom::physics::CircleCollider2D>();
    sensor->SetRadius(0.25f);
    sensor->SetIsTrigger(true);
    auto* networkBody = root.AddComponent<loom::net::NetworkRigidbody2D>();
    auto* visuals = loom::GameObject::Create("Visuals", &root);
    auto* aimTarget = loom::GameObject::Create("AimTarget", &root);
    auto* weaponDisplay = loom::GameObject::Create("WeaponDisplay", &root);
    (void)weaponDisplay;
    auto* hitbox = loom::GameObject::Create("Hitbox", &root);
    hitbox->AddComponent<loom::net::Hitbox>();
    root.AddComponent<loom::net::HitboxRoot>();
    root.AddComponent<FactionMember>()->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Player));
    auto* direction = root.AddComponent<AgentDirection>();
    auto* fsm = root.AddComponent<AgentFSM>();
    auto* agent = root.AddComponent<PlayerAgent>();
    agent->SetFactionMember(root.GetComponent<FactionMember>());
    // Movement speed and damage reduction, each a product of networked slots.
    auto* speed = root.AddComponent<AgentMultiplierService>();
    auto* damageReduction = root.AddComponent<AgentMultiplierService>();
    agent->SetMultiplierServices(speed, damageReduction);
    agent->SetDisplayAnchors(visuals->transform(), aimTarget->transform(), visuals->transform());
    agent->SetInterpolationComponents(nullptr, networkBody);
    agent->SetColliders({feet});
    agent->SetAgentFSM(fsm);
    fsm->SetAgent(agent);
    fsm->SetAgentDirection(direction);
    agent->EnableMovement(body);
    // Three charges in missions; a plain cooldown elsewhere.
    auto* dash = root.AddComponent<Dash>();
    dash->HomeSpaceDashSettings = DashSettings{12.0f, 200.0f, 0.15f, 0.25f, 0.6f, false, 0, 0.0f};
    dash->MainGameDashSettings = DashSettings{14.0f, 240.0f, 0.15f, 0.3f, 0.6f, true, 3, 2.5f};
    dash->DashCollisionForceMagnitude = 4.0f;
    dash->AttachTo(*agent);
    // Interaction looks around the feet; carrying an item freezes the look.
    auto* pickup = root.AddComponent<PlayerPickupController>();
    pickup->_agentDirection = direction;
    auto* interact = root.AddComponent<PlayerInteractController>();
    interact->_agentFSM = fsm;
    interact->_pickupController = pickup;
    // Reviving and being revived: the logic's values travel in these.
    // The downed cat shows an aura, a progress bar and, to a reviver in
    // range, the hold-to-revive button.
    auto* beingRevived = root.AddComponent<AgentBeingRevivedController>();
    beingRevived->_reviveAura = loom::GameObject::Create("ReviveAura", visuals)->AddComponent<ReviveAura>();
    auto* reviveUI = loom::GameObject::Create("ReviveUI", visuals)->AddComponent<ReviveUI>();
    reviveUI->_reviveBar = loom::GameObject::Create("ReviveBar", reviveUI->gameObject());
    beingRevived->_reviveUI = reviveUI;
    auto* reviveButton = loom::GameObject::Create("ReviveButton", visuals)->AddComponent<SimpleInteractUI>();
    reviveButton->_interactButton = loom::GameObject::Create("Button", reviveButton->gameObject());
    beingRevived->_reviveInteractUI = reviveButton;
    agent->SetControllers(nullptr, nullptr, nullptr, beingRevived,
                          root.AddComponent<AgentRevivingOthersController>());
    // The automatic collector and the targeting around the cat.
    auto* autoAim = root.AddComponent<AgentAutoAim>();
    autoAim->_agent = agent;
    autoAim->_hitboxSettings.BoxExtents = {3.0f, 3.0f, 1.0f};
    auto* collector = root.AddComponent<CollectionCollider>();
    collector->_agent = agent;
    collector->_agentAutoAim = autoAim;
    collector->_hitboxSettings = {CollectHitboxSetting{{1.2f, 1.2f, 1.0f}, {0.0f, 0.6f}}};
    collector->_gunObject = loom::GameObject::Create("CollectionGun", &root);
    // The gun's beam tilts with the look and its muzzle flickers while it is out.
    auto* beam = loom::GameObject::Create("CollectionVFX", collector->_gunObject);
    collector->_collectionVFX = beam->transform();
    auto* muzzle = loom::GameObject::Create("Muzzle", beam)->AddComponent<loom::render::ParticleSystem>();
    muzzle->main.loop = false;
    muzzle->main.duration = CollectionParticle::kPlayIntervalSeconds;
    muzzle->main.startLifetime = CollectionParticle::kPlayIntervalSeconds;
    muzzle->main.playOnAwake = false;
    beam->AddComponent<CollectionParticle>()->muzzle = muzzle;
    collector->_gunObject->SetActive(false);
    agent->EnableActions();
    BuildChatBubble(*visuals, *agent);
    BuildNameTags(root, *visuals, *agent);
    // Item effects: decided on the state authority, replayed everywhere.
    auto* effects = root.AddComponent<PlayerEffectController>();
    effects->_agent = agent;
    effects->_agentDirection = direction;
    root.AddComponent<PlayerTravelDistance>();
    root.AddComponent<PlayerDeadDisplay>();
    // The way shown to the player: markers from the scene's path-finding,
    // their look from the presentation layer's marker template.
    loom::BuildObjectTree(*loom::GameObject::Create("PathIndicator", &root), [](loom::GameObject& guide) {
        auto* seeker = guide.AddComponent<loom::pathfinding::Seeker>();
        auto* pool = guide.AddComponent<Common::ObjectPool>();
        pool->pooledPrefab = std::string(PathMarkerTemplate);
        auto* indicator = guide.AddComponent<AgentPathIndicator>();
        indicator->SetSeeker(seeker);
        indicator->SetObjectPool(pool);
    });
    if (PlayerAppearanceExtension) PlayerAppearanceExtension(*visuals, *agent);
    if (PlayerHitboxExtension) PlayerHitboxExtension(*hitbox, *agent);
    if (PlayerWeaponExtension) PlayerWeaponExtension(root, *agent);
    if (PlayerPresentationExtension) PlayerPresentationExtension(root, *agent);
}

void RegisterAgentTemplates() {
    // An item's effects run with the runner and tick of the agent they target.
    ItemDataSO::ItemEffectContext::runnerOf = [](Agent* agent) { return agent ? agent->runner() : nullptr; };
    ItemDataSO::ItemEffectContext::floatTickOf = [](Agent* agent) {
        loom::net::NetworkRunner* runner = agent ? agent->runner() : nullptr;
        return runner ? static_cast<float>(runner->tick()) : 0.0f;
    };
    // The test character's definition is a character data asset.
    RegisterCharacterDataTypes();
    // A room going into another round or map starts with an empty agent
    // registry and fresh per-round data.
    Networking::Session::SetRoomResetHook([](Networking::Session& session) {
        AgentManager::Reset();
        if (auto* runtime = session.gameObject()->GetComponent<Networking::SessionRuntimeData>())
            runtime->Local_Init();
        if (RoomResetExtension && session.runner()) RoomResetExtension(*session.runner());
    });
    RegisterInteractTemplates();
    auto& registry = loom::TemplateRegistry::Instance();
    const std::string name(TestCharacterTemplate);
    if (registry.Has(name)) return;
    for (std::string_view player : {HomeSpacePlayerTemplate, SocialHubPlayerTemplate, MissionPlayerTemplate})
        registry.Register(std::string(player), BuildPlayerAgent);
    // A dedicated server's local stand-in for "the player" of scene scripts:
    // a plain object the scripts find and place.
    registry.Register(std::string(DedicatedServerPlayerTemplate), [](loom::GameObject&) {});
    registry.Register(std::string(PlayerManagerTemplate), [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<PlayerManager>();
    });
    registry.Register(name, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* networkTransform = root.AddComponent<loom::net::NetworkTransform>();
        auto* visuals = loom::GameObject::Create("Visuals", &root);
        auto* aimTarget = loom::GameObject::Create("AimTarget", &root);
        auto* hitbox = loom::GameObject::Create("Hitbox", &root);
        hitbox->AddComponent<loom::net::Hitbox>()->boxExtents = {0.5f, 0.5f, 0.0f};
        root.AddComponent<loom::net::HitboxRoot>();
        auto* animator = visuals->AddComponent<loom::animation::Animator>();
        auto* characterAnimator = root.AddComponent<CharacterAnimator>();
        characterAnimator->SetAnimator(animator);
        root.AddComponent<FactionMember>()->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Enemy));
        auto* agent = root.AddComponent<CharacterAgent>();
        agent->SetCharacterData(loom::AssetRef<CharacterData>(std::string(TestCharacterData)));
        agent->SetDisplayAnchors(visuals->transform(), aimTarget->transform(), visuals->transform());
        agent->SetInterpolationComponents(networkTransform, nullptr);
        characterAnimator->SetAgent(agent);
        if (TestCharacterHitExtension) TestCharacterHitExtension(*hitbox, *agent);
    });
}

void PlaceMissionSceneObjects(loom::Scene& scene) {
    // Built as one tree, so NetworkGlobal wakes with its references set.
    loom::BuildObjectTree(*loom::GameObject::Create("NetworkGlobal", &scene), [](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        auto* global = object.AddComponent<Networking::NetworkGlobal>();
        auto* spawner =
            loom::GameObject::Create("CharacterSpawner", &object)->AddComponent<CharacterSpawner>();
        spawner->SetPlayerFaction(ShippedFaction(EDesignTimeFaction::Player));
        global->SetCharacterSpawner(spawner);
        if (NetworkGlobalExtension) NetworkGlobalExtension(object);
        if (StandaloneProjectileSpawnersExtension) StandaloneProjectileSpawnersExtension(object);
    });
    loom::BuildObjectTree(*loom::GameObject::Create("PlayerManager", &scene), [](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        object.AddComponent<PlayerManager>();
    });
    // The grids the round's path-finding step builds on the server, which the
    // enemies walk by; a client turns it off.
    loom::GameObject::Create("Pathfinding", &scene)->AddComponent<loom::pathfinding::PathfindingSystem>();
}

namespace {
// Loads the test character's definition, waits for the mission's character
// spawner on the state authority, spawns the test character once and stops.
class TestCharacterPlacement final : public loom::Component {
public:
    LOOM_COMPONENT(TestCharacterPlacement)
    loom::Vector3 position;

protected:
    void Update() override {
        if (_done) return;
        CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
        if (!spawner || !spawner->runner() || !spawner->runner()->IsRunning()) return;
        if (!spawner->HasStateAuthority()) {
            _done = true;
            return;
        }
        // The definition stays loaded for the scene's life: the character
        // reads it at every spawn.
        if (!_data)
            _data = MyAddressables::AddressablesManager::Content().LoadAssetAsync<CharacterData>(
                std::string(TestCharacterData));
        if (!_data->IsDone()) return;
        _done = true;
        if (!_data->Result()) {
            loom::Log::Error("PlaceTestCharacter: no test character definition: " + _data->ErrorMessage());
            return;
        }
        auto request = std::make_shared<AgentSpawnData>();
        request->WithSpawnPosition(position);
        if (spawner->SpawnCharacter(std::string(TestCharacterTemplate), request))
            loom::Log::Info(loom::Format("PlaceTestCharacter: the test character is at ({0:F4}, {1:F4})",
                                         position.x, position.y));
    }

private:
    std::optional<loom::content::Operation<CharacterData*>> _data;
    bool _done = false;
};
}  // namespace

void PlaceTestCharacter(loom::Scene& scene, loom::Vector3 position) {
    auto* object = loom::GameObject::Create("TestCharacterPlacement", &scene);
    object->AddComponent<TestCharacterPlacement>()->position = position;
}

void AddPlayerSpawner(loom::GameObject& runnerObject) {
    runnerObject.AddComponent<PlayerSpawner>()->_playerPrefab = std::string(MissionPlayerTemplate);
}

}  // namespace Quillmoor::Agents
