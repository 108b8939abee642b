// The kinds the shipped chapter scenes ask for by name: each loads from the
// content folder through the real loaders and spawns on a host with its
// health, side and attack, the boss with its lobbed spit and its slam.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/records/CharacterData.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "combat/buffs/Effects.h"
#include "combat/projectiles/LobAndAreaProjectiles.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/DataAssetTypes.h"
#include "enemies/attacks/SimpleMeleeAttack.h"
#include "enemies/bosses/LobbingBossAttacks.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/content/EnemyContent.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"

namespace Quillmoor::Campaigns::testing {
namespace {

// Boots a single host, pulls the character data, behaviour trees and projectiles of three enemy
// kinds through the content system, then registers the enemy templates so a test can spawn those
// kinds by name. The test spawns one of each through the networked character spawner, lets a few
// frames pass and compares the live components with a table of expected values. Setup and the test
// share the host as device 0, and code that touches its world first holds the scope returned by
// devices->Enter(0). Content has to be loaded and the templates registered before anything calls
// SpawnKind.
struct ShippedChapterKinds : DevicesFixture {
    std::unique_ptr<loom::content::ContentSystem> content;

    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        RegisterDataAssetTypes();
        RegisterBuffAssetTypes();
        Core::Projectiles::RegisterProjectileAssetTypes();
        Agents::RegisterCharacterDataTypes();
        Enemies::RegisterEnemyContentTypes();
        StartPeers({loom::net::GameMode::Host});
        Spawn(0, Agents::testing::kGlobal);
        auto in = devices->Enter(0);
        content = std::make_unique<loom::content::ContentSystem>();
        ASSERT_NO_FATAL_FAILURE(
            Testing::StartShippedContent(devices->engine(0), *content, "shipped-chapter-kinds-cache"));
        // The call inside decltype is never evaluated, so it only names the type of the load
        // handle and starts no load.
        std::vector<decltype(content->LoadAssetAsync<Agents::CharacterData>(""))> data;
        std::vector<decltype(content->LoadAssetAsync<Enemies::BehaviorTreeAsset>(""))> trees;
        std::vector<decltype(content->LoadAssetAsync<Core::Projectiles::ProjectileSO>(""))> shots;
        for (const char* key : {Enemies::BigBugData, Enemies::OrbData, Enemies::SquirmKingData})
            data.push_back(content->LoadAssetAsync<Agents::CharacterData>(key));
        for (const char* key :
             {"Data/Behaviors/BigBug.json", "Data/Behaviors/Tower.json", "Data/Behaviors/SquirmKing.json"})
            trees.push_back(content->LoadAssetAsync<Enemies::BehaviorTreeAsset>(key));
        for (const char* key : {Enemies::SquirmKingSpitProjectile, Enemies::SquirmKingSlamProjectile})
            shots.push_back(content->LoadAssetAsync<Core::Projectiles::ProjectileSO>(key));
        // Generic because the three lists hold handles of different types; an empty list counts as
        // done.
        auto done = [](const auto& loads) {
            for (const auto& load : loads)
                if (!load.IsDone()) return false;
            return true;
        };
        // All the loads are requested before the first frame, so they share this one budget. The
        // cap of 2000 frames turns a stuck load into a failed check below instead of a hang.
        for (int i = 0; i < 2000 && !(done(data) && done(trees) && done(shots)); ++i)
            devices->engine(0).RunFrame();
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body but
        // still runs TearDown.
        for (auto& load : data) ASSERT_NE(load.Result(), nullptr) << load.ErrorMessage();
        for (auto& load : trees) ASSERT_NE(load.Result(), nullptr) << load.ErrorMessage();
        for (auto& load : shots) ASSERT_NE(load.Result(), nullptr) << load.ErrorMessage();
        Enemies::RegisterEnemyTemplates();
    }
    // The current resolver is static state, so it is cleared here, before the fixture's members,
    // the content system among them, are destroyed.
    void TearDown() override {
        auto in = devices->Enter(0);
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // Enters no device itself, so the caller must already hold the host's scope. The result can be
    // null, which the caller checks.
    static Agents::CharacterAgent* SpawnKind(const char* name, loom::Vector3 at) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(at);
        return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(name, request);
    }
};

TEST_F(ShippedChapterKinds, EachKindTheScenesNameSpawnsWithItsHealthSideAndAttack) {
    // One expected row per kind. `walks` states whether a CharacterMovement component must be
    // present.
    struct Kind {
        const char* name;
        int32_t maxHP;
        Agents::EDesignTimeFaction side;
        bool walks;
    };
    // Row order matters: spawned[i] is matched with kinds[i], and the later checks take index 0 as
    // the big bug and index 2 as the king.
    const Kind kinds[] = {
        {Enemies::BigBugTemplate, 300, Agents::EDesignTimeFaction::Enemy, true},
        {Enemies::OrbTemplate, 99, Agents::EDesignTimeFaction::Player, false},
        {Enemies::SquirmKingTemplate, 100, Agents::EDesignTimeFaction::Enemy, true},
    };
    std::vector<Agents::CharacterAgent*> spawned;
    {
        // The scope closes with this block, before RunFrames steps the devices, and is entered
        // again for the checks.
        auto in = devices->Enter(0);
        float x = 0.0f;
        for (const Kind& kind : kinds) {
            // x grows before each spawn, so the three stand at x = 4, 8 and 12, all at z = 2, and
            // don't overlap at one point.
            spawned.push_back(SpawnKind(kind.name, {x += 4.0f, 0.0f, 2.0f}));
            // Stopping at the first null keeps the dereferences and fixed indexes further down
            // valid.
            ASSERT_NE(spawned.back(), nullptr) << kind.name;
        }
    }
    devices->RunFrames(5);
    auto in = devices->Enter(0);
    for (size_t i = 0; i < spawned.size(); ++i) {
        const Kind& kind = kinds[i];
        Agents::CharacterAgent* agent = spawned[i];
        ASSERT_NE(agent->GetHealth(), nullptr) << kind.name;
        EXPECT_EQ(agent->GetHealth()->RuntimeMaxHP(), kind.maxHP) << kind.name;
        auto* member = agent->GetComponent<Agents::FactionMember>();
        ASSERT_NE(member, nullptr) << kind.name;
        // Compares addresses, so the member must hold the very faction asset that ShippedFaction
        // returns for that side, not an equal copy.
        EXPECT_EQ(member->DesignTimeFaction(), Agents::ShippedFaction(kind.side)) << kind.name;
        // Checks both directions: the orb fails if it has a movement component, the other two fail
        // if they lack one.
        EXPECT_EQ(agent->GetComponent<Enemies::CharacterMovement>() != nullptr, kind.walks) << kind.name;
    }
    EXPECT_NE(spawned[0]->GetComponent<Enemies::SimpleMeleeAttack>(), nullptr) << "the big bug bites";

    auto* king = spawned[2]->GetComponent<Enemies::SquirmKingAttack>();
    ASSERT_NE(king, nullptr);
    // 30 ticks in half a second corresponds to 60 ticks a second, so a changed tick rate would
    // alter the seconds this number stands for.
    EXPECT_EQ(king->SpitStartUpTicks(), 30) << "the shipped half-second wind-up";
    EXPECT_EQ(king->_spitSpawnPoints.size(), 3u);
    EXPECT_NE(dynamic_cast<Core::Projectiles::KinematicLobProjectile*>(king->_spitLobProjectile), nullptr)
        << "the spit is lobbed";
    ASSERT_NE(king->_slamProjectile, nullptr);
    auto* spawner = spawned[2]->GetComponent<Core::Projectiles::ProjectileSpawner>();
    ASSERT_NE(spawner, nullptr);
    // A lob hurts nothing on its way: the spit's splash, built with it, hurts where it lands.
    const std::vector<Core::Projectiles::ProjectileBase*> prefabs = spawner->ProjectilePrefabs();
    // Must be fatal, since prefabs[0] and begin() + 1 below rely on the list not being empty. The
    // expected order is splash, lobbed spit, slam.
    ASSERT_EQ(prefabs.size(), 3u);
    EXPECT_NE(dynamic_cast<Core::Projectiles::BoxAreaOfEffectProjectile*>(prefabs[0]), nullptr)
        << "the spit's splash";
    // Matching pointers in order shows that the spawner lists the same projectile objects the
    // king's attack holds.
    EXPECT_EQ(
        std::vector(prefabs.begin() + 1, prefabs.end()),
        (std::vector<Core::Projectiles::ProjectileBase*>{king->_spitLobProjectile, king->_slamProjectile}));

    // Every kind a shipped chapter scene asks for by name has a template.
    for (const char* name :
         {"SmallBug", "BigBug", "Squirrel", "MiniBomb", "Orb", "TrainingDummy", "SquirmKing"})
        EXPECT_TRUE(loom::TemplateRegistry::Instance().Has(name)) << name;
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
