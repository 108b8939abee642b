// The training chapter's dummies, which refill to one below full once left
// alone longer than the interval and report their last death once, and the
// boss that comes back with the health it had when the fight restarted.

#include <gtest/gtest.h>

#include <set>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/ObjectPool.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/tests/RoundTestKit.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/services/ProjectileBuilder.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kGlobal;
using Agents::testing::TestHealth;

inline constexpr const char* kChapter005 = "CampaignsTest.Campaign005";
// Looked up per device and set on device 0 in SetUp. The same inactive character serves as the
// template for the training dummies and for the boss.
inline loom::DeviceValue<Agents::CharacterAgent*> standIn005;

// Runs the chapter on peer 0 with three dummies and speaks to it as the quest. Tests that set
// health or call death callbacks do so by hand on TestHealth, so no combat is needed.
struct Chapter005 : ZoneFixture, loom::dialogue::IMessageHandler {
    loom::dialogue::MessageSystem messages;
    std::vector<std::string> sent;
    Campaign005* chapter = nullptr;

    // The fixture listens on the name the quest messages are sent to, so sent holds the test's own
    // messages as well as the chapter's. Tests that compare the whole list clear it first or count
    // their own messages in.
    void OnMessage(const loom::dialogue::MessageArgs& args) override { sent.push_back(args.parameter); }

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kChapter005))
            registry.Register(kChapter005, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* c = root.AddComponent<Campaign005>();
                c->_trainingDummySpawnPositions = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
                c->_trainingDummyPrefab = standIn005.Get();
                c->_squirmKingPrefab = standIn005.Get();
                // At 60 ticks a second, 2 s are the 120 ticks that the refill test counts.
                c->_trainingDummyRefillHPInterval = 2.0f;
                c->_targetShootCountToShowHint = 3;
            });
        ZoneFixture::SetUp();
        Spawn(0, kGlobal);
        devices->RunFrames(2);
        auto in = devices->Enter(0);
        questMessages = &messages;
        messages.AddListener(this, "Campaign005");
        auto* o = loom::GameObject::Create(kCharacter);
        o->SetActive(false);
        // Must be set before the spawn below, which builds the chapter and copies this pointer
        // into its two prefab fields.
        standIn005 = o->AddComponent<Agents::CharacterAgent>();
        chapter = peers[0]
                      .runner->Spawn(kChapter005, {}, loom::Quaternion::identity())
                      ->gameObject()
                      ->GetComponent<Campaign005>();
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        questMessages = nullptr;
        standIn005 = nullptr;
    }
    // Does not enter a device itself, unlike Tick, so the caller must have entered device 0. An
    // index past the last dummy throws instead of reading out of range.
    TestHealth* Health(size_t dummy) {
        return chapter->TrainingDummies().at(dummy)->GetComponent<TestHealth>();
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
};

TEST_F(Chapter005, AwakeDummiesRefillToOneBelowFullOnceLeftAloneLongerThanTheInterval) {
    {
        auto in = devices->Enter(0);
        ASSERT_EQ(chapter->TrainingDummies().size(), 3u);
        EXPECT_EQ(chapter->RefillIntervalTicks(), 120);
        messages.Send("Quest", "Campaign005", "ActivateTrainingDummies");
        chapter->OnTrainingDummyDamaged();  // a hit now restarts the wait for all
        // Written directly into the health, which is not a hit for the chapter. Only the call
        // above starts the wait.
        for (size_t d = 0; d < 3; ++d) Health(d)->hp = 30;
    }
    const int32_t hit = Tick();
    // Runs up to the last tick at which no refill may happen yet. The bound of 1000 frames ends
    // the loop if the ticks should stop advancing.
    for (int f = 0; f < 1000 && Tick() < hit + 120; ++f) devices->RunFrame();
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(Health(0)->hp, 30) << "120 ticks are not more than the interval";
    }
    devices->RunFrame();
    auto in = devices->Enter(0);
    // Makes sure exactly one tick has passed since the check above. Only then does the result pin
    // the limit: no refill at 120 ticks, a refill at 121.
    ASSERT_EQ(peers[0].runner->tick(), hit + 121);
    // One below the full 100, and for all three dummies at once, since they share one wait.
    for (size_t d = 0; d < 3; ++d) EXPECT_EQ(Health(d)->hp, 99) << d;
}

TEST_F(Chapter005, PressesCountOnlyOnceTheDummiesAreAwakeAndTheLastDummyDeathReportsOnce) {
    auto in = devices->Enter(0);
    auto* hub = MessageHubSingleton::Instance();
    // The dummies are still asleep, so this press must leave the count at 0.
    hub->Publish(Agents::AttackPressedEvent{"w"});
    EXPECT_EQ(chapter->ShootCount(), 0);
    messages.Send("Quest", "Campaign005", "ActivateTrainingDummies");
    // The listener has just heard the activation message sent above. Without this clear the list
    // would not be empty in the loop below.
    sent.clear();
    for (int i = 0; i < 5; ++i) hub->Publish(Agents::AttackPressedEvent{"w"});
    EXPECT_EQ(chapter->ShootCount(), 5);
    // The check stands before each death, so it also proves that the first and second deaths
    // report nothing. The message may come only after the third.
    for (size_t d = 0; d < 3; ++d) {
        EXPECT_TRUE(sent.empty()) << d;
        Health(d)->serverOnDead(chapter->TrainingDummies()[d].Get());
    }
    EXPECT_EQ(sent, std::vector<std::string>{"TrainingDummiesAllDead"});
}

TEST_F(Chapter005, TheRestartedBossComesBackWithItsSavedHealth) {
    {
        auto in = devices->Enter(0);
        chapter->SpawnSquirmKing();
        ASSERT_TRUE(chapter->SquirmKing());
        // A value that differs from the health of a fresh character, so a boss spawned anew
        // without the saved health would be noticed.
        chapter->SquirmKing()->GetComponent<TestHealth>()->hp = 40;
        chapter->SaveAndDespawnSquirmKing();
        EXPECT_EQ(chapter->SquirmKing(), nullptr);
        // The saved value outlives the boss object, which is already gone from the chapter at this
        // point.
        EXPECT_EQ(chapter->SquirmKingLastHP(), std::optional<int32_t>(40));
    }
    // Lets the removal of the first boss run its course before a second one is spawned.
    devices->RunFrames(3);
    auto in = devices->Enter(0);
    chapter->SpawnSquirmKing();
    ASSERT_TRUE(chapter->SquirmKing());
    auto* health = chapter->SquirmKing()->GetComponent<TestHealth>();
    EXPECT_EQ(health->hp, 40);
    health->serverOnDead(chapter->SquirmKing());
    // The list holds this one message, so taking the boss away for the restart did not count as a
    // defeat.
    EXPECT_EQ(sent, std::vector<std::string>{"DefeatedSquirmKing"});
}

TEST_F(Chapter005, ThePortalFiresOncePerArmingAtTheFirstPlayerFound) {
    auto& registry = loom::TemplateRegistry::Instance();
    // Several tests need this template under the same name, and each registers it only if it is
    // not there yet. They can therefore run alone or in any order.
    if (!registry.Has("CampaignsTest.Portal005"))
        registry.Register("CampaignsTest.Portal005", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Campaign005TeleportPortal>();
        });
    auto in = devices->Enter(0);
    // The last argument runs on the new object before it is spawned. The portal is armed there, so
    // it is ready from its first tick.
    auto* portal =
        peers[0]
            .runner
            ->Spawn("CampaignsTest.Portal005", {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                    [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                        o.gameObject()->GetComponent<Campaign005TeleportPortal>()->OnBeforeSpawned();
                    })
            ->gameObject()
            ->GetComponent<Campaign005TeleportPortal>();
    int fired = 0;
    portal->OnPlayerSteppedOnPortal.push_back([&fired] { ++fired; });
    auto* player = loom::GameObject::Create("Player");
    player->AddComponent<Agents::PlayerAgent>();
    // A child of the player without an agent of its own. The portal has to look up through the
    // parents to recognise it.
    auto* feet = loom::GameObject::Create("Hitbox", player);
    auto* rock = loom::GameObject::Create("Rock");
    EXPECT_TRUE(portal->IsRaycastingForPlayers()) << "armed before it spawned";
    // Something that is no player is refused and does not use up the arming, since the next call
    // still succeeds.
    EXPECT_FALSE(portal->OnFound(rock));
    EXPECT_TRUE(portal->OnFound(feet)) << "a player's part counts";
    // The hit before disarmed the portal. Without that, a player standing on it would fire it
    // again and again.
    EXPECT_FALSE(portal->OnFound(feet));
    EXPECT_EQ(fired, 1);
    portal->SetRaycastingForPlayers(true);
    EXPECT_TRUE(portal->OnFound(player));
    EXPECT_EQ(fired, 2);
}

// Follows the whole route: portal, boss, restart, portal again, boss with the saved health,
// defeat, exit portal, end of the chapter.
TEST_F(Chapter005, ThePortalTakesThePlayerToTheBossWhoComesBackWithItsSavedHealthAndTheExitEndsTheChapter) {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has("CampaignsTest.Portal005"))
        registry.Register("CampaignsTest.Portal005", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Campaign005TeleportPortal>();
        });
    loom::Transform* pointed = nullptr;
    int finished = 0;
    loom::GameObject* player = nullptr;
    {
        auto in = devices->Enter(0);
        chapter->_teleportPortalPrefab = "CampaignsTest.Portal005";
        // Shortens the waits to 0.1 s each, so that a complete teleport fits into the 60 frames
        // run after each step.
        chapter->_teleportEffectDuration = chapter->_fadeToBlackDuration = chapter->_playerFadeDuration =
            chapter->_playerDeathAnimationDuration = 0.1f;
        auto* hub = MessageHubSingleton::Instance();
        // Keeps only the latest target of the pointer. The test reads it first for the boss portal
        // and later to get hold of the exit portal.
        hub->Subscribe<SetPortalIndicatorEvent>(
            [&pointed](const SetPortalIndicatorEvent& e) { pointed = e.PointTarget; });
        hub->Subscribe<Camp005_MissionFinishedEvent>([&finished] { ++finished; });
        player = loom::GameObject::Create("Player");
        player->AddComponent<Agents::PlayerAgent>();
        messages.Send("Quest", "Campaign005", "SpawnPortal");
        ASSERT_TRUE(chapter->Portal());
        EXPECT_TRUE(chapter->Portal()->IsRaycastingForPlayers());
        EXPECT_EQ(pointed, chapter->Portal()->transform());
        // Stands in for the portal's search for players: the test hands it the player directly.
        chapter->Portal()->OnFound(player);
    }
    devices->RunFrames(60);
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(chapter->SquirmKing()) << "the boss waits at the portal's far side";
        chapter->SquirmKing()->GetComponent<TestHealth>()->hp = 40;
        // Takes the boss away and saves its 40 health. The fight does not resume by itself: the
        // player has to go through the portal again.
        messages.Send("Quest", "Campaign005", "RestartBossFight");
    }
    devices->RunFrames(60);
    {
        auto in = devices->Enter(0);
        // No boss is kept waiting between the attempts. The next passage through the portal spawns
        // it.
        EXPECT_EQ(chapter->SquirmKing(), nullptr);
        EXPECT_TRUE(chapter->Portal()->IsRaycastingForPlayers()) << "armed again";
        chapter->Portal()->OnFound(player);
    }
    devices->RunFrames(60);
    loom::Transform* exit = nullptr;
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(chapter->SquirmKing());
        auto* health = chapter->SquirmKing()->GetComponent<TestHealth>();
        EXPECT_EQ(health->hp, 40) << "the restarted boss keeps its health";
        // Drops the messages of the first half, so that the list compared at the end starts with
        // the boss's defeat.
        sent.clear();
        health->serverOnDead(chapter->SquirmKing());
        messages.Send("Quest", "Campaign005", "SpawnExitPortal");
        // The pointer has moved on to the new portal, and the check below makes sure it is not
        // still the first one.
        exit = pointed;
        ASSERT_TRUE(exit && exit != chapter->Portal()->transform());
        exit->gameObject()->GetComponent<Campaign005TeleportPortal>()->OnFound(player);
    }
    // Stepping on the exit only starts the ending. The finish event follows after the shortened
    // waits, within the next 30 frames.
    EXPECT_EQ(finished, 0);
    devices->RunFrames(30);
    EXPECT_EQ(finished, 1);
    // The middle entry is the test's own message, heard by the listener too. It shows that the
    // defeat came before it and the step on the exit after it.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"DefeatedSquirmKing", "SpawnExitPortal", "SteppedOnExitPortal"}));
}

// A second chapter on the host with its own spawner and lob projectile, and
// the local player the chapter aims at and fades.
inline constexpr const char* kLobChapter005 = "CampaignsTest.Campaign005Lob";
// The player manager is spawned on its own, ahead of the lob chapter, because SetUp registers the
// local player with it.
inline constexpr const char* kPlayers005 = "CampaignsTest.PlayerManager005";
inline constexpr const char* kEffect005 = "CampaignsTest.Effect005";

// Records the triggers set on all animators and ignores the other calls. Its lines go into the
// same list as the weapon fades, which makes their order visible.
class RecordingCatDisplay final : public Agents::ICatDisplay {
public:
    // Not owned, and used without a check. SetUp points it at the fixture's list before the
    // display is handed to the player.
    std::vector<std::string>* log = nullptr;
    void Local_ResetAnimationAndReturnToCatDisplay() override {}
    void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view) override {}
    void Local_SetAllAnimatorTrigger(std::string_view trigger) override {
        log->push_back(std::string(trigger));
    }
};

// Adds a second chapter next to the plain one from the base fixture. Both hear the same quest
// messages, so tests have to expect events from either of them.
struct Chapter005Player : Chapter005 {
    Campaign005* lob = nullptr;
    Agents::PlayerAgent* player = nullptr;
    RecordingCatDisplay display;
    std::vector<std::string> fades;
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // One check covers the three templates, as they are registered together.
        if (!registry.Has(kLobChapter005)) {
            registry.Register(kPlayers005, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
            registry.Register(kEffect005, [](loom::GameObject& root) {
                root.AddComponent<loom::render::ParticleSystem>()->main.duration = 1.5f;
            });
            registry.Register(kLobChapter005, [](loom::GameObject& root) {
                using namespace Core::Projectiles;
                root.AddComponent<loom::net::NetworkObject>();
                auto* spawner = root.AddComponent<ProjectileSpawner>();
                // The spawner, its store and the chapter sit on one object, and the chapter takes
                // the spawner from there.
                spawner->SetStore(root.AddComponent<ProjectileSpawnerStore_32>());
                auto* c = root.AddComponent<Campaign005>();
                ProjectileSO lob;
                lob._projectileBase = EProjectileBase::KinematicLobProjectile;
                // A flight of 1 s. Fired uses the same second to work out the landing point, so
                // the two values have to change together.
                lob._kinematicLobProjectileFields->LobTime = 1.0f;
                c->_squirmKingLobProjectile =
                    Weapons::ProjectileBuilder(spawner, lob.GenerateProjectileProperties()).BuildPrefab();
                c->_squirmKingLobProjectileSpawnPosition = {10, 0, 0};
                // Three lobs 0.5 s apart: the last one leaves about 1 s after the first.
                c->_lobProjectileCount = 3;
                c->_lobProjectileInterval = 0.5f;
            });
        }
        Chapter005::SetUp();
        // Must come before AssignLocalPlayer below, which goes through the manager's instance.
        Spawn(0, kPlayers005);
        devices->RunFrames(2);
        auto in = devices->Enter(0);
        lob = peers[0]
                  .runner->Spawn(kLobChapter005, {}, loom::Quaternion::identity())
                  ->gameObject()
                  ->GetComponent<Campaign005>();
        auto* object = loom::GameObject::Create("LocalPlayer");
        // The place the lobs are aimed at and the place where the leaving effect shows. The tests
        // repeat these coordinates.
        object->transform()->SetPosition({4, 6, 0});
        player = object->AddComponent<Agents::PlayerAgent>();
        display.log = &fades;
        player->SetCatDisplay(&display);
        Agents::PlayerManager::Instance()->AssignLocalPlayer(peers[0].runner->localPlayer(), player);
        // A hook shared by all chapters that captures this fixture, so TearDown has to clear it.
        // The recorded line tells the local player from any other agent and fading in from fading
        // out.
        ChapterFrame::fadeWeaponDisplay = [this](Agents::Agent& agent, bool in) {
            fades.push_back(std::string(&agent == player ? "player" : "other") +
                            (in ? " weapon in" : " weapon out"));
        };
    }
    void TearDown() override {
        {
            // The hook is cleared first, while device 0 is entered. The inner block then leaves
            // the device again before the base class enters it for its own part.
            auto in = devices->Enter(0);
            ChapterFrame::fadeWeaponDisplay = nullptr;
        }
        Chapter005::TearDown();
    }
    // The lob records fired so far: fire tick, start and landing point.
    std::vector<std::tuple<int32_t, loom::Vector3, loom::Vector3>> Fired() {
        auto in = devices->Enter(0);
        std::vector<std::tuple<int32_t, loom::Vector3, loom::Vector3>> fired;
        Core::Projectiles::ProjectileSpawnerStore* store = lob->_projectileSpawner->Store();
        for (int slot = 0; slot < store->Capacity(); ++slot) {
            const Core::Projectiles::ProjectileNetworkData data = store->ReadRecord(slot);
            // Skips the slots that were never used. A lob that has already landed is no longer
            // active but keeps its fire tick, so it still counts as fired.
            if (!data.IsActive() && data.FireTick == 0) continue;
            const loom::Vector3 from = data.FirePosition;
            // The landing point is the start plus direction times speed times the flight of 1 s.
            // From (10, 0, 0) to a player at (4, 6, 0) the way is (-6, 6, 0), so direction times
            // speed has to give that.
            fired.emplace_back(data.FireTick, from,
                               from + loom::Vector3(data.FireDirection) * data.FireSpeed * 1.0f);
        }
        return fired;
    }
};

TEST_F(Chapter005Player, TheLobFiresItsCountOneIntervalApartAllAtWhereThePlayerStoodAtTheStart) {
    int started = 0;
    {
        auto in = devices->Enter(0);
        ASSERT_NE(lob->_projectileSpawner, nullptr) << "the spawner on the chapter's own object";
        EXPECT_NE(lob->_projectileSpawner->GetFaction(), nullptr) << "the boss's side";
        // Subscribed before the message is sent, since the attack's start is announced while the
        // message is being handled.
        MessageHubSingleton::Instance()->Subscribe<Camp005_StartSquirmKingAttack>([&started] { ++started; });
        messages.Send("Quest", "Campaign005", "SquirmKingAttack");
        player->transform()->SetPosition({-3, -3, 0});  // the aim was taken when the attack began
    }
    EXPECT_EQ(started, 2) << "both chapters heard it; the plain one has nothing to fire";
    EXPECT_EQ(Fired().size(), 1u) << "the first lob leaves at once";
    // 30 frames of 0.05 s make 1.5 s, enough for the second lob at 0.5 s and the third at 1 s. A
    // fourth, due at 1.5 s if the count were ignored, is not expected.
    devices->RunFrames(30, 0.05);
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 3u);
    for (const auto& [tick, from, to] : fired) {
        EXPECT_EQ(from, loom::Vector3(10, 0, 0));
        // Compared with a tolerance, because the landing point is multiplied back from direction
        // and speed. The target is where the player stood at the start, not (-3, -3).
        EXPECT_NEAR(to.x, 4.0f, 1e-3f);
        EXPECT_NEAR(to.y, 6.0f, 1e-3f);
    }
    // Half a second of real time between two lobs: 30 ticks at 60 a second,
    // give or take the 3 ticks of one 0.05-s frame.
    for (size_t i = 1; i < fired.size(); ++i) {
        // Compares neighbouring slots, so it relies on the store filling its slots in firing
        // order.
        const int32_t gap = std::get<0>(fired[i]) - std::get<0>(fired[i - 1]);
        EXPECT_GE(gap, 30) << i;
        EXPECT_LE(gap, 33) << i;
    }
}

TEST_F(Chapter005Player, TheTeleportShowsItsEffectsAndFadesTheCatOutThenBackInAtTheBoss) {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has("CampaignsTest.Portal005"))
        registry.Register("CampaignsTest.Portal005", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Campaign005TeleportPortal>();
        });
    // Index 0 is the pool for leaving, index 1 the one for arriving. Two pools of the same
    // template let the test tell the effects apart by their parent.
    Common::ObjectPool* pools[2] = {};
    {
        auto in = devices->Enter(0);
        for (auto*& pool : pools) {
            pool = loom::GameObject::Create("Effects")->AddComponent<Common::ObjectPool>();
            pool->pooledPrefab = kEffect005;
        }
        lob->_teleportOutObjectPool = pools[0];
        lob->_teleportInObjectPool = pools[1];
        lob->_teleportPortalPrefab = "CampaignsTest.Portal005";
        lob->_teleportTargetPosition = {20, 0, 0};
        lob->_teleportEffectDuration = lob->_fadeToBlackDuration = lob->_playerFadeDuration = 0.2f;
        // Only the lob chapter spawns a portal: the plain one has no template.
        messages.Send("Quest", "Campaign005", "SpawnPortal");
        ASSERT_TRUE(lob->Portal());
        // The leaving effect shows within this call, as the check before the next frame proves.
        // The fades follow later.
        lob->Portal()->OnFound(player->gameObject());
    }
    // Where the effects of one pool show, on the host.
    auto shown = [&](size_t pool) {
        auto in = devices->Enter(0);
        std::vector<loom::Vector3> at;
        for (auto* effect : player->gameObject()->scene()->FindObjectsOfType<Common::PooledObject>())
            if (effect->parentPool() == pools[pool]) at.push_back(effect->transform()->position());
        return at;
    };
    EXPECT_EQ(shown(0), std::vector<loom::Vector3>{loom::Vector3(4, 6, 0)}) << "where the player leaves";
    EXPECT_TRUE(shown(1).empty());
    EXPECT_TRUE(fades.empty()) << "the leaving effect plays first";
    // 0.3 s, past the 0.2 s of the leaving effect but before the player fades back in.
    devices->RunFrames(6, 0.05);
    EXPECT_EQ(fades, (std::vector<std::string>{"FadeOut", "player weapon out"}));
    // Two more seconds cover the remaining waits of 0.2 s each, so the arrival is complete.
    devices->RunFrames(40, 0.05);
    // The cat and its weapon fade as a pair, the cat first, both on the way out and on the way in.
    // The list also shows that no step ran twice.
    EXPECT_EQ(fades,
              (std::vector<std::string>{"FadeOut", "player weapon out", "FadeIn", "player weapon in"}));
    EXPECT_EQ(shown(1), std::vector<loom::Vector3>{loom::Vector3(20, 0, 0)}) << "where the player arrives";
    auto in = devices->Enter(0);
    EXPECT_EQ(player->transform()->position(), loom::Vector3(20, 0, 0));
}

// Tests the decision alone, with plain data and without a chapter or device: the item eaten, the
// definition of the lesson's resource and the state of the lesson's node go in, yes or no comes
// out.
TEST(Campaign005Fruit, OnlyTheFruitsFirstDropEatenWhileItsLessonNodeIsActiveCounts) {
    ItemDataSO fruit, other;
    fruit.itemId = "I_Fruit";
    other.itemId = "I_Stone";
    // Turns the key "fruit" into the local item and anything else into null, so the drop's asset
    // reference leads to the very object the cases compare with.
    struct Resolver final : loom::AssetResolver {
        ItemDataSO* fruit = nullptr;
        void* Resolve(std::type_index, std::string_view key) override {
            return key == "fruit" ? fruit : nullptr;
        }
    } resolver;
    resolver.fruit = &fruit;
    loom::AssetResolver::SetCurrent(&resolver);
    // The second definition stays without drops. Asking for its first drop must answer no and not
    // read past an empty list.
    Maps::ResourceDataSO resource, bare;
    Maps::ItemDrop drop;
    drop.itemData = AssetRef<ItemDataSO>("fruit");
    resource.ItemDrops = {drop};
    using S = loom::dialogue::QuestNodeState;
    // Each case after the first changes one thing that must turn the answer to no: another item, a
    // node not yet active, a node already done, no node at all, a resource without drops, no item.
    const std::tuple<const ItemDataSO*, const Maps::ResourceDataSO*, std::optional<S>, bool> cases[] = {
        {&fruit, &resource, S::Active, true},     {&other, &resource, S::Active, false},
        {&fruit, &resource, S::Inactive, false},  {&fruit, &resource, S::True, false},
        {&fruit, &resource, std::nullopt, false}, {&fruit, &bare, S::Active, false},
        {nullptr, &resource, S::Active, false},
    };
    for (const auto& [item, definition, node, eaten] : cases)
        EXPECT_EQ(Campaign005::IsFruitEatenInLesson(item, definition, node), eaten)
            << (item ? item->itemId : "none") << " " << (node ? static_cast<int>(*node) : -1);
    // The resolver is a local object, so it must not stay the current one after the test.
    loom::AssetResolver::SetCurrent(nullptr);
}

inline constexpr const char* kResource005 = "CampaignsTest.Resource005";

// Shared by the two resource tests below. The template is a bare map resource, which is enough to
// be placed and collected.
void RegisterResource005() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kResource005))
        registry.Register(kResource005,
                          [](loom::GameObject& root) { root.AddComponent<Maps::MapResource>(); });
}

// The map keeps its listed resources topped up to the maximum, each on a
// free position; a collected one frees its place and comes back on the next
// check; a full list or all positions taken places nothing.
TEST_F(Chapter005, TheTopUpKeepsTheMaximumOnFreePositionsAndRefillsWhatIsCollected) {
    RegisterResource005();
    // The test owns the map. It has to stay alive while the chapter places resources on it, so it
    // is declared outside the blocks that enter the device.
    std::unique_ptr<Maps::Map> map;
    {
        auto in = devices->Enter(0);
        map = Missions::testing::GroundMap(10, 10);
        // The template name is set only now, after the chapter was spawned in SetUp, and a map
        // exists by then. The chapter's regular checks pick it up in the frames below.
        chapter->_mapResourcePrefabs = {kResource005};
        // The centres of three ground cells.
        for (loom::Vector3Int cell :
             {loom::Vector3Int{2, 2, 2}, loom::Vector3Int{4, 4, 2}, loom::Vector3Int{6, 2, 2}})
            chapter->_mapResourceSpawnPositions.push_back(map->GetGrid()->GetCellCenterWorld(cell));
        // Fewer than the three positions, so that one stays free and the limit, not the lack of
        // room, ends the filling.
        chapter->_maxMapResources = 2;
    }
    devices->RunFrames(3);
    // Gathers the positions in a set, so two resources on the same spot would count as one and the
    // size check would fail.
    auto positions = [&] {
        auto in = devices->Enter(0);
        std::set<std::pair<float, float>> at;
        for (const auto& spawned : chapter->SpawnedMapResources())
            EXPECT_NE(spawned.MapResourceInstance, nullptr);
        for (const auto& spawned : chapter->SpawnedMapResources())
            at.insert({spawned.SpawnPosition.x, spawned.SpawnPosition.y});
        return at;
    };
    EXPECT_EQ(positions().size(), 2u) << "two resources on two different positions";
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(chapter->TryTopUpMapResource()) << "the list is full";
        // Raises the collection by hand. The chapter takes the entry off its list at once, before
        // any frame runs.
        chapter->SpawnedMapResources().front().MapResourceInstance->Server_OnMapResourceCollected.Raise();
        EXPECT_EQ(chapter->SpawnedMapResources().size(), 1u) << "a collected resource frees its place";
    }
    // The collected one still holds its cell here (nothing removed it from
    // the map), so a check that draws that position fails and the next retries.
    devices->RunFrames(20);
    EXPECT_EQ(positions().size(), 2u) << "a later check tops it up";
    {
        auto in = devices->Enter(0);
        // Separates the two reasons for refusing: with 2 of 4 placed the limit no longer stops the
        // top-up, so the answer no must come from the positions.
        chapter->_maxMapResources = 4;  // room in the list, but only the taken positions left
        chapter->_mapResourceSpawnPositions.clear();
        for (const auto& spawned : chapter->SpawnedMapResources())
            chapter->_mapResourceSpawnPositions.push_back(spawned.SpawnPosition);
        EXPECT_FALSE(chapter->TryTopUpMapResource())
            << "every position taken: eleven tries, then it gives up";
        EXPECT_EQ(chapter->SpawnedMapResources().size(), 2u);
        // Without a current map there is nowhere to place a resource, and the call answers no
        // instead of failing. It also leaves no pointer to the map, which ends with this test.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        EXPECT_FALSE(chapter->TryTopUpMapResource()) << "no placement index";
    }
}

// The fruit goes on its cell and the pointer shows it; collecting it tells
// the quest and clears the pointer. No fruit template: nothing to point at.
TEST_F(Chapter005, TheSpawnedFruitIsPointedAtAndItsCollectionTellsTheQuest) {
    RegisterResource005();
    std::unique_ptr<Maps::Map> map;
    // Keeps each target the pointer was given, null included, because clearing the pointer is part
    // of what is checked.
    std::vector<loom::Transform*> pointed;
    SubscriptionToken token;
    {
        auto in = devices->Enter(0);
        map = Missions::testing::GroundMap(10, 10);
        chapter->_fruitResourcePrefab = kResource005;
        // The centre of a ground cell, the place the fruit is put on when the quest asks for it.
        chapter->_fruitSpawnPosition = map->GetGrid()->GetCellCenterWorld({3, 3, 2});
        token = MessageHubSingleton::Instance()->Subscribe<SetPortalIndicatorEvent>(
            [&pointed](const SetPortalIndicatorEvent& e) { pointed.push_back(e.PointTarget); });
        messages.Send("Quest", "Campaign005", "SpawnFruit");
        ASSERT_NE(chapter->Fruit(), nullptr);
        ASSERT_EQ(pointed.size(), 1u);
        EXPECT_EQ(pointed[0], chapter->Fruit()->transform());
        // Tells the quest and clears the pointer within this call, so both can be checked without
        // running a frame.
        chapter->Fruit()->Server_OnMapResourceCollected.Raise();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "CollectedFruit");
        ASSERT_EQ(pointed.size(), 2u);
        EXPECT_EQ(pointed[1], nullptr);
        // With an empty template name the same message leaves the chapter without a fruit. The
        // number of pointer events stays at 2, so the pointer is not touched either.
        chapter->_fruitResourcePrefab.clear();
        messages.Send("Quest", "Campaign005", "SpawnFruit");
        EXPECT_EQ(chapter->Fruit(), nullptr);
        EXPECT_EQ(pointed.size(), 2u);
        // The handler writes into a local list, so it is taken off the hub before that list is
        // gone.
        MessageHubSingleton::Instance()->Unsubscribe(token);
        Maps::Models::GameContext::SetCurrentMap(nullptr);
    }
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
