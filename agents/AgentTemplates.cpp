#include "agents/AgentTemplates.h"

#include "agents/player/Dash.h"

#include <string>

#include "agents/AgentManager.h"
#include "agents/AgentRecords.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/Dash.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/MissionPlayerSpawnStep.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "agents/SessionRuntimeData.h"
#include "net/Session.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Agents {

namespace {
void BuildPlayerAgent(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetFreezeRotation(true);
    // The feet collide with walls; the hitbox takes hits.
    auto* feet = root.AddComponent<loom::physics::CircleCollider2D>();
    feet->SetRadius(0.25f);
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
    if (PlayerHitboxExtension) PlayerHitboxExtension(*hitbox, *agent);
}
}  // namespace

void RegisterAgentTemplates() {
    // The test character's definition is a character data asset.
    RegisterCharacterDataTypes();
    // A room going into another round or map starts with an empty agent
    // registry and fresh per-round data.
    Networking::Session::SetRoomResetHook([](Networking::Session& session) {
        AgentManager::Reset();
        if (auto* runtime = session.gameObject()->GetComponent<Networking::SessionRuntimeData>())
            runtime->Local_Init();
    });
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
        hitbox->AddComponent<loom::net::Hitbox>();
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
    });
    loom::BuildObjectTree(*loom::GameObject::Create("PlayerManager", &scene), [](loom::GameObject& object) {
        object.AddComponent<loom::net::NetworkObject>();
        object.AddComponent<PlayerManager>();
        object.AddComponent<MissionPlayerSpawnStep>();
    });
}

void AddPlayerSpawner(loom::GameObject& runnerObject) {
    runnerObject.AddComponent<PlayerSpawner>()->_playerPrefab = std::string(MissionPlayerTemplate);
}

}  // namespace Quillmoor::Agents
