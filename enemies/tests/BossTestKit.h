/*
 * Supplies the asset resolver, object builders and two-peer fixture that boss tests share.
 * BossAssets copies the common enemy definition once per id and answers the boss attack keys
 * itself, passing other requests on to EnemyAssets. The Arm and Add helpers put parts on a
 * template's root, and the faction member from AddEnemyBody has to be there before ArmBossSpawner
 * looks it up. BossPeers registers the player-side template, lets EnemyPeers build the peers and
 * then sets BossAssets as their resolver. After that its helpers spawn, step frames and read
 * results from peer 0, the host.
 */
#pragma once
// The bosses' trial pieces: their definitions beside the enemy ones, a
// spawner with one box shot, a tree that declares what the boss kinds write,
// a player-side agent with feet and a hit area, and a recording boss battle.

#include <typeindex>

#include "EnemyTestKit.h"
#include "agents/AgentManager.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "maps/steps/BossRoomSteps.h"
#include "platform/net/LagCompensation.h"
#include "platform/physics/BoxCollider2D.h"

namespace Quillmoor::Enemies::testing {

struct BossAssets final : loom::AssetResolver {
    // These four objects are handed out by address, so a value a test changes here is seen by
    // whoever resolves the key afterwards, later tests included.
    Agents::SquirmKingAttackData king;
    Agents::SquirmQueenAttackData queen;
    Agents::SquirmQueenClawAttackData claw;
    Agents::RIK_PCEE_AttackData drill;
    std::map<std::string, Agents::CharacterData, std::less<>> definitions;
    BossAssets() {
        // Starts from a copy of the shared enemy data, so the attack is appended to the components
        // that definition already has. A null attack appends nothing, as for "boss".
        auto define = [&](const char* id, const char* name, const char* attack) {
            Agents::CharacterData data = EnemyAssets::Shared().data;
            data._characterID = id;
            data._characterName = name;
            if (attack)
                data._characterDataComponents.push_back(
                    loom::AssetRef<Agents::CharacterDataComponent>(attack));
            definitions[id] = data;
        };
        define("boss", "Gravel Tyrant", nullptr);
        define("king", "Squirm King", "king");
        // "ranged" is not one of the keys Resolve answers below, so this one goes through to
        // EnemyAssets, as does the "bot" attack.
        define("bushi", "Bushi", "ranged");
        define("queen", "Squirm Queen", "queen");
        define("claw", "Queen Claw", "claw");
        define("drill", "Drill", "drill");
        define("bot", "Range Bot", "ranged");
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        // The type asked for is the pointer type of the component base, not a concrete attack
        // class; the key alone picks the attack.
        if (type == std::type_index(typeid(Agents::CharacterDataComponent*))) {
            if (key == "king") return &king;
            if (key == "queen") return &queen;
            if (key == "claw") return &claw;
            if (key == "drill") return &drill;
        }
        return EnemyAssets::Shared().Resolve(type, key);
    }
    // An unknown id throws std::out_of_range instead of adding an empty definition. The pointer
    // goes into a std::map, whose elements do not move, so it stays good as long as the assets do.
    Agents::CharacterData* Definition(const char* id) { return &definitions.at(id); }
    static BossAssets& Shared() {
        static BossAssets assets;
        return assets;
    }
};

// A spawner with one box shot of its own on every peer.
inline Core::Projectiles::ProjectileBase* ArmBossSpawner(loom::GameObject& root) {
    using namespace Core::Projectiles;
    auto* spawner = root.AddComponent<ProjectileSpawner>();
    spawner->SetStore(root.AddComponent<ProjectileSpawnerStore_64>());
    // Takes the faction member already on the root, so the body must be built before the spawner
    // is armed.
    spawner->SetFactionMember(root.GetComponent<Agents::FactionMember>());
    auto* shot = loom::GameObject::Create("Shot", &root);
    auto* box = shot->AddComponent<SimpleKinematicBoxProjectile>();
    box->Local_SetFields(SimpleKinematicBoxProjectileFields{});
    // The shot hangs under the root only as a pattern for the spawner, so it is switched off
    // before it is handed over. The box is returned so that a caller can set other fields on it.
    shot->SetActive(false);
    spawner->Local_AddProjectilePrefab(box);
    return box;
}

inline void AddEnemyBody(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
        Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
    root.AddComponent<CharacterHealth>();
}

// A tree declaring `variables` ("Name:Kind" pairs) besides the test ones.
inline void AddTree(loom::GameObject& root, const std::string& name, std::vector<std::string> variables) {
    std::string extra;
    for (const std::string& v : variables) {
        // "Speed:Float" becomes , {"name": "Speed", "type": "Float"} with a leading comma, because
        // the text continues a list that TestTree has begun. The colon is required: without it
        // both name and type would be the whole string. An empty list adds nothing.
        const size_t colon = v.find(':');
        extra += R"(, {"name": ")" + v.substr(0, colon) + R"(", "type": ")" + v.substr(colon + 1) + R"("})";
    }
    root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(name, extra));
    root.AddComponent<CharacterBehavior>();
}

inline constexpr const char* kPlayerSide = "BossTest.PlayerSide";

// A player-side character: feet tagged "PlayerFeet" and a hit area.
inline void RegisterPlayerSideTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    // SetUp calls this before each test while the registry lives on, so repeated calls must do
    // nothing.
    if (registry.Has(kPlayerSide)) return;
    registry.Register(kPlayerSide, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* member = root.AddComponent<Agents::FactionMember>();
        member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        root.AddComponent<CharacterHealth>();
        root.AddComponent<loom::net::HitboxRoot>();
        auto* body = loom::GameObject::Create("Body", &root);
        body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.3f, 0.3f, 0.0f};
        // The callbacks sit on the child but the faction member is on the root, so the pointer is
        // passed across by hand.
        body->AddComponent<Core::Projectiles::HitboxCallbacks>()->_factionMember = member;
        auto* feet = loom::GameObject::Create("Feet", &root);
        feet->SetTag("PlayerFeet");
        feet->AddComponent<loom::physics::BoxCollider2D>()->SetIsTrigger(true);
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

// What the boss battle heard on one peer.
struct RecordingBossBattle final : Maps::IBossBattleManager {
    // Agents are kept in the order of the calls, repeats included, so a test can tell one report
    // from two. The pointers are not owned.
    std::vector<Agents::Agent*> registered;
    std::vector<Agents::Agent*> dead;
    std::string bossCharacterAgent() const override { return {}; }
    void RegisterBossCharacter(Agents::Agent* agent) override { registered.push_back(agent); }
    void Server_OnBossCharacterDead(Agents::Agent* agent) override { dead.push_back(agent); }
};

struct BossPeers : EnemyPeers {
    void SetUp() override {
        RegisterPlayerSideTemplate();
        EnemyPeers::SetUp();
        // Comes after the base SetUp so that BossAssets is the last resolver set on both peers.
        for (size_t peer = 0; peer < 2; ++peer)
            At(peer, [] { loom::AssetResolver::SetCurrent(&BossAssets::Shared()); });
    }
    int32_t Tick() {
        // Keeps the host's context entered until the tick has been read; reading does not advance
        // anything.
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    void RunToTick(int32_t tick) {
        // Runs no frame if the tick is already reached. The guard ends a stalled run after 3000
        // frames, so the caller's own checks must notice a tick that never came.
        for (int guard = 0; guard < 3000 && Tick() < tick; ++guard) devices->RunFrame();
    }
    // Declaring this overload hides the base's At(peer, action), which is why the using line below
    // brings it back.
    static std::shared_ptr<Agents::AgentSpawnData> At(float x, float y, float z = 2.0f) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, z});
        return request;
    }
    using EnemyPeers::At;
    // Reads the host's count through the agent's spawner, which must be present as it is not
    // checked.
    int FiredCount(CharacterAgent* agent) {
        int count = 0;
        At(0, [&] {
            count = agent->GetComponent<Core::Projectiles::ProjectileSpawner>()->NetworkProjectileCount();
        });
        return count;
    }
    std::vector<Core::Projectiles::ProjectileNetworkData> Fired(CharacterAgent* agent) {
        std::vector<Core::Projectiles::ProjectileNetworkData> fired;
        At(0, [&] {
            auto* spawner = agent->GetComponent<Core::Projectiles::ProjectileSpawner>();
            // Copies the records out slot by slot, so the result can be examined after the host's
            // context is left.
            for (int slot = 0; slot < spawner->NetworkProjectileCount(); ++slot)
                fired.push_back(spawner->Store()->ReadRecord(slot));
        });
        return fired;
    }
    // The component of the object `objectId` on the peer.
    template <class T>
    T* OnObject(size_t peer, loom::net::NetworkId objectId) {
        // Gives null when the peer does not know the object. The context is left on return, so a
        // caller that needs it for later calls enters it again.
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(objectId);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // A player-side character listed as a player-side cat on the host.
    CharacterAgent* SpawnPlayerSide(float x, float y) {
        // Puts the fixture's id back after the spawn, so helpers that go by it still mean the boss
        // under test and not this extra character.
        const loom::net::NetworkId kept = id;
        CharacterAgent* agent = SpawnEnemy(At(x, y), kPlayerSide);
        id = kept;
        At(0, [&] { Agents::AgentManager::TryAddPlayerSideCat(agent); });
        return agent;
    }
};

}  // namespace Quillmoor::Enemies::testing
