// The training chapter played whole on a host with a client, each device
// with its own content, from the shipped scene and driven by the shipped
// quest: the dummies die, the fruit grows, is collected and eaten from the
// backpack, the portal takes the host's player to the boss behind the
// transition screen, a downed player's restart brings the boss back with its
// saved health, and the exit portal ends the chapter. The portal and the
// boss replicate to the client.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/chapters/Campaign005.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/tests/ShippedChapterKit.h"
#include "campaigns/zones/CampaignServices.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/ViewHelper.h"
#include "enemies/components/CharacterHealth.h"
#include "inventory/InventoryList.h"
#include "maps/resources/MapResource.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "missions/tests/RoundTestKit.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Templates.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/VirtualCamera.h"
#include "ui/camera/VirtualCamera.h"

namespace Quillmoor::Campaigns::testing {
namespace {

inline constexpr const char* kScene005 = "Templates/Campaigns/Campaign005.json";
inline constexpr const char* kRunPlayers005 = "CampaignsTest.RunPlayerManager005";
// The player's networked hit area, which the portals' box query finds.
inline constexpr const char* kPlayerBody005 = "CampaignsTest.PlayerBody005";
// A cat of the players' side, hurt by what its hit area takes.
inline constexpr const char* kSideCat005 = "CampaignsTest.SideCat005";

// The buffs the chapter puts on and takes off the local player, by name.
struct RecordingBuffs final : Agents::ICharacterBuffController {
    // One entry per call, in call order, as the verb and the buff's asset name, for example "add
    // CampaignDisableUseItem". The test compares the whole list, so a repeated or extra call fails
    // it as surely as a missing one.
    std::vector<std::string> calls;
    void Network_TryRemoveBuffsOnDeath() override {}
    // The queries answer false whatever was added, so code that asks this controller sees a player
    // with no buffs. What was added or removed shows only in calls.
    bool IsContainingAnUndesiredBuffCategory(const BuffData&) const override { return false; }
    bool IsContainingAnUndesiredBuffCategory(const std::vector<EBuffCategory>&) const override {
        return false;
    }
    bool Network_HasBuffInstance(const loom::Guid&) const override { return false; }
    void Network_TryAddBuff(const BuffData& buff) override { calls.push_back("add " + buff.assetName); }
    // Records the same text as the overload above, so the two can't be told apart in calls. It
    // reports success but leaves the caller's Guid as it was.
    bool Network_TryAddBuff(const BuffData& buff, loom::Guid&) override {
        calls.push_back("add " + buff.assetName);
        return true;
    }
    void Network_TryRemoveBuff(const BuffData& buff) override { calls.push_back("remove " + buff.assetName); }
    // A removal by list leaves no entry in calls; only the single-buff removal above is recorded.
    void Network_TryRemoveBuffs(const std::vector<const BuffData*>&) override {}
};

// Device 0 is the host and device 1 the client throughout. The quest, the player, the camera and
// the hub subscriptions are set up on the host alone; the client has its own content and receives
// what the network copies to it. Members are destroyed in reverse order, so the journal goes
// before the dialogue manager whose message bus it was built on.
struct ShippedChapter005Run : DevicesFixture {
    loom::dialogue::testing::SilentDialogueUI ui;  // outlives the conversations
    std::unique_ptr<loom::content::ContentSystem> content[2];
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<loom::dialogue::QuestJournal> journal;
    std::unique_ptr<Maps::Map> map;
    // Stays null until a test starts the quest's conversation. NextStage() passes it on as it is,
    // so it may be called only after that.
    loom::dialogue::ActiveConversation* stages = nullptr;
    Agents::PlayerAgent* player = nullptr;
    loom::render::VirtualCamera* cameraRig = nullptr;  // the host's gameplay camera
    // The player is given this object's address, so it has to live in the fixture and not in a
    // local of SetUp.
    RecordingBuffs buffs;
    std::vector<EViewLogicID> popups;
    std::vector<std::string> conversations;
    int transitionsCompleted = 0, finished = 0;
    // The target of the latest indicator event; an earlier target is overwritten. The test reads
    // it first for the fruit and later to find the exit portal.
    loom::Transform* pointed = nullptr;

    void SetUp() override {
        RegisterShippedTypes();
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is one instance shared by the tests of the process, while SetUp runs anew
        // for each test. The three templates are registered together, so finding the first key
        // means the other two are there as well.
        if (!registry.Has(kRunPlayers005)) {
            registry.Register(kRunPlayers005, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
            registry.Register(kPlayerBody005, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<loom::net::HitboxRoot>();
                auto* body = loom::GameObject::Create("Body", &root);
                body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.4f, 0.4f, 0.0f};
                body->AddComponent<Core::Projectiles::HitboxCallbacks>();
            });
            registry.Register(kSideCat005, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* member = root.AddComponent<Agents::FactionMember>();
                member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
                auto* health = root.AddComponent<Enemies::CharacterHealth>();
                root.AddComponent<loom::net::HitboxRoot>();
                auto* body = loom::GameObject::Create("Body", &root);
                body->AddComponent<loom::net::Hitbox>()->boxExtents = {0.4f, 0.4f, 0.0f};
                auto* callbacks = body->AddComponent<Core::Projectiles::HitboxCallbacks>();
                // The hit area needs both links: the faction member says whose side it is on, and
                // the callback below passes what it takes on to the health component.
                callbacks->_factionMember = member;
                callbacks->AddCallback(health);
                // The cat borrows the training dummy's character data, which SetUp loads on both
                // devices before anything is spawned from this template.
                root.AddComponent<Agents::CharacterAgent>()->SetCharacterData(
                    loom::AssetRef<Agents::CharacterData>(Enemies::TrainingDummyData));
            });
        }
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        const char* caches[] = {"shipped-chapter005-host-cache", "shipped-chapter005-client-cache"};
        for (size_t d = 0; d < 2; ++d) {
            // Each device loads into its own content system on its own engine, so the whole
            // loading block is repeated per device and with a separate cache name.
            auto in = devices->Enter(d);
            content[d] = std::make_unique<loom::content::ContentSystem>();
            ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(devices->engine(d), *content[d], caches[d]));
            loom::content::ContentSystem& c = *content[d];
            // The decltype only names the handle type that LoadAssetAsync returns; the call inside
            // it is never evaluated and loads nothing.
            std::vector<decltype(c.LoadAssetAsync<Agents::CharacterData>(""))> data;
            std::vector<decltype(c.LoadAssetAsync<Enemies::BehaviorTreeAsset>(""))> trees;
            auto scene = c.LoadAssetAsync<loom::content::TemplateAsset>(kScene005);
            auto slam = c.LoadAssetAsync<Core::Projectiles::ProjectileSO>(Enemies::SquirmKingSlamProjectile);
            auto spit = c.LoadAssetAsync<Core::Projectiles::ProjectileSO>(Enemies::SquirmKingSpitProjectile);
            for (const char* key : {Enemies::TrainingDummyData, Enemies::SquirmKingData})
                data.push_back(c.LoadAssetAsync<Agents::CharacterData>(key));
            for (const char* key : {"Data/Behaviors/TrainingDummy.json", "Data/Behaviors/SquirmKing.json"})
                trees.push_back(c.LoadAssetAsync<Enemies::BehaviorTreeAsset>(key));
            // True once each load has finished, which includes loads that failed. That is why the
            // results are checked one by one after the wait.
            auto done = [&] {
                for (const auto& load : data)
                    if (!load.IsDone()) return false;
                for (const auto& load : trees)
                    if (!load.IsDone()) return false;
                return scene.IsDone() && slam.IsDone() && spit.IsDone();
            };
            // Loads progress as frames run, so the wait runs frames of this device's engine. The
            // limit of 2000 keeps a load that never finishes from hanging the test.
            for (int i = 0; i < 2000 && !done(); ++i) devices->engine(d).RunFrame();
            ASSERT_NE(scene.Result(), nullptr) << scene.ErrorMessage();
            ASSERT_NE(slam.Result(), nullptr) << slam.ErrorMessage();
            ASSERT_NE(spit.Result(), nullptr) << spit.ErrorMessage();
            for (auto& load : data) ASSERT_NE(load.Result(), nullptr) << load.ErrorMessage();
            for (auto& load : trees) ASSERT_NE(load.Result(), nullptr) << load.ErrorMessage();
        }
        Enemies::RegisterEnemyTemplates();
        Spawn(0, Agents::testing::kGlobal);
        Spawn(0, kRunPlayers005);
        // Spawned for the host's own player, the same player reference that is later assigned to
        // the local PlayerAgent.
        loom::net::NetworkObject* body = Spawn(0, kPlayerBody005, peers[0].runner->localPlayer());
        devices->RunFrames(5);

        // The host stays entered to the end of SetUp, so the objects, statics and subscriptions
        // below are made with device 0 current.
        auto in = devices->Enter(0);
        dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        ASSERT_TRUE(dialogue->LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                           "/content/Data/Dialogue/CampaignQuests.json"));
        // The journal takes the dialogue manager's message bus, so the manager has to exist first.
        // It is registered after the database is loaded and before a conversation can start.
        journal = std::make_unique<loom::dialogue::QuestJournal>(dialogue->messages());
        journal->Register(*dialogue);
        dialogue->SetPlayerJournal(journal.get());
        dialogue->SetDefaultDialogueUI(&ui);  // the mission control's display
        // Keeps the titles in starting order. The quest's own conversation is the first entry, so
        // the attack hint shows up as the second.
        dialogue->conversationStarted.Connect(
            [this](loom::dialogue::ActiveConversation& c) { conversations.push_back(c.title()); });
        // The scene's mission manager, which starts the chapter's hint.
        loom::GameObject::Create("MissionManager", peers[0].scene)->AddComponent<Missions::MissionManager>();
        // This pointer and questMessages are globals that refer to objects owned by the fixture.
        // TearDown sets both back to null before those objects are destroyed.
        Missions::DialogueSystemUtilities::Manager = dialogue.get();
        questMessages = &dialogue->messages();
        map = Missions::testing::GroundMap(12, 12);
        auto* object = loom::GameObject::Create("LocalPlayer");
        object->transform()->SetPosition({2, 2, 2});
        player = object->AddComponent<Agents::PlayerAgent>();
        player->SetCharacterBuffController(&buffs);
        body->transform()->SetParent(object->transform(), false);  // the hit area moves with the player
        auto* cameraObject = loom::GameObject::Create("Camera");
        cameraRig = cameraObject->AddComponent<loom::render::VirtualCamera>();
        // The unqualified name is the game's own camera class from ui/camera, not
        // loom::render::VirtualCamera. It drives the engine camera it is given on the next line,
        // so that link is set before InitWithTarget.
        auto* camera = cameraObject->AddComponent<VirtualCamera>();
        camera->_virtualCamera = cameraRig;
        camera->InitWithTarget(player->transform());
        Agents::PlayerManager::Instance()->AssignLocalPlayer(peers[0].runner->localPlayer(), player);
        auto* hub = MessageHubSingleton::Instance();
        ViewHelper::messageHub = &hub->GetMessageHub();
        // The subscriptions are made before a test spawns the chapter, so its first events are
        // already caught. The handlers capture the fixture and only record; the counters and lists
        // are never reset within a test.
        hub->Subscribe<CreatePopupEvent>([this](const CreatePopupEvent& e) { popups.push_back(e.Id); });
        hub->Subscribe<CompleteTeleportTransitionEvent>([this] { ++transitionsCompleted; });
        hub->Subscribe<Camp005_MissionFinishedEvent>([this] { ++finished; });
        hub->Subscribe<SetPortalIndicatorEvent>(
            [this](const SetPortalIndicatorEvent& e) { pointed = e.PointTarget; });
    }
    // Runs while the fixture's members are still alive, and clears the globals that point at them.
    // The asset resolver is cleared once per device, because each device started its own content;
    // the other globals were set on the host only.
    void TearDown() override {
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            if (d == 0) {
                questMessages = nullptr;
                Missions::DialogueSystemUtilities::Manager = nullptr;
                ViewHelper::messageHub = nullptr;
                Maps::Models::GameContext::SetCurrentMap(nullptr);
            }
            loom::AssetResolver::SetCurrent(nullptr);
        }
    }
    // Asks the quest through its own script function: "AteFruit" becomes return
    // GetQuestCounter('camp005', 'AteFruit'). The name is pasted in as it is, so it must not
    // contain a quote.
    int64_t Counter(const char* name) {
        auto in = devices->Enter(0);
        return loom::dialogue::AsInt(
            RunScript(*dialogue, std::string("return GetQuestCounter('camp005', '") + name + "')"));
    }
    // Moves the quest on by one step but runs no frames and drops the result of Continue. Callers
    // run the frames a stage needs, and a test that expects a refusal calls Continue itself.
    void NextStage() {
        auto in = devices->Enter(0);
        dialogue->Continue(stages);
    }
    // The copy of a host object on the client, by its network id.
    loom::GameObject* OnClient(const loom::Component* onHost) {
        // The id is the link between the two copies, so the component passed in must sit on the
        // same object as its NetworkObject. The result is null while the client has no object with
        // that id.
        auto in = devices->Enter(1);
        loom::net::NetworkObject* copy =
            peers[1].runner->FindObject(onHost->gameObject()->GetComponent<loom::net::NetworkObject>()->id());
        return copy ? copy->gameObject() : nullptr;
    }
    // The shipped chapter scene spawned on the state authority, a few frames on.
    void SpawnTheChapter(Campaign005*& chapter) {
        {
            // The chapter comes back through the reference parameter because the ASSERT macros
            // need a function that returns void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
            // so that a failure here also stops the test.
            loom::net::NetworkObject* object = Spawn(0, kScene005);
            ASSERT_NE(object, nullptr);
            auto in = devices->Enter(0);
            chapter = object->gameObject()->GetComponent<Campaign005>();
            ASSERT_NE(chapter, nullptr);
        }
        devices->RunFrames(5);
    }
    // Returns -1 for a null object, a missing agent or missing health, so the result of OnClient
    // can be passed straight in without a null check.
    int32_t HealthOf(loom::GameObject* object, size_t device) {
        auto in = devices->Enter(device);
        auto* agent = object ? object->GetComponent<Agents::CharacterAgent>() : nullptr;
        return agent && agent->GetHealth() ? agent->GetHealth()->CurrentHP() : -1;
    }
};

// Each NextStage() is one step of the quest. Between the steps the test causes the event the quest
// counts and reads the counter, so the order of the blocks follows the quest and can't be changed
// freely.
TEST_F(ShippedChapter005Run, TheQuestPlaysTheWholeChapterAndThePortalAndBossReachTheClient) {
    Campaign005* chapter = nullptr;
    ASSERT_NO_FATAL_FAILURE(SpawnTheChapter(chapter));
    ASSERT_NE(OnClient(chapter), nullptr) << "the chapter replicates";
    {
        auto in = devices->Enter(0);
        ASSERT_EQ(chapter->TrainingDummies().size(), 3u);
        // The plain ground map here has no cells at the shipped fruit place.
        chapter->_fruitSpawnPosition = map->GetGrid()->GetCellCenterWorld({6, 6, 2});
        // The opening stage runs inside this call: the dummies are active and the buff is added by
        // the checks below, with no frame run in between.
        stages =
            dialogue->StartConversation("camp005/Stages", nullptr, loom::GameObject::Create("Control"), &ui);
        ASSERT_NE(stages, nullptr);
        EXPECT_TRUE(chapter->AreTrainingDummiesActivated());
        EXPECT_EQ(buffs.calls, std::vector<std::string>{"add CampaignDisableUseItem"})
            << "no eating before the lesson";
        // The hint comes on the shipped fifth attack press and only then.
        std::vector<size_t> started;
        // Each press notes how many conversations have started so far. Presses one to four leave
        // it at 1, the quest itself; the fifth makes it 2, and the sixth and seventh keep it
        // there, so the hint comes once and does not repeat.
        for (int press = 1; press <= 7; ++press) {
            MessageHubSingleton::Instance()->Publish(Agents::AttackPressedEvent{"w"});
            started.push_back(conversations.size());
        }
        EXPECT_EQ(started, (std::vector<size_t>{1, 1, 1, 1, 2, 2, 2}));
        EXPECT_EQ(conversations.back(), "camp005/GetCloserHint");
        // All three die in the same pass, and the counter read afterwards is 1: it marks that the
        // whole group is dead and does not count dummies.
        for (const auto& dummy : chapter->TrainingDummies())
            dummy->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
    }
    EXPECT_EQ(Counter("TrainingDummiesAllDead"), 1);

    NextStage();  // the lob
    // 30 frames of 0.05 make 1.5 simulated seconds. The projectile count below belongs to that
    // moment, so a change to this length can change it.
    devices->RunFrames(30, 0.05);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(chapter->_projectileSpawner->NetworkProjectileCount(), 4)
            << "the shipped three lobs, and the splash the first left where it landed";
    }
    NextStage();  // the fruit grows and is pointed at
    Maps::MapResource* fruit = nullptr;
    {
        auto in = devices->Enter(0);
        fruit = chapter->Fruit();
        ASSERT_NE(fruit, nullptr);
        EXPECT_EQ(pointed, fruit->transform());
    }
    devices->RunFrames(5, 0.05);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(cameraRig->follow.Get(), fruit->transform()) << "the camera looks at the fruit";
        // Raising the resource's event takes the place of a player gathering the fruit; no
        // gathering is played out here.
        fruit->Server_OnMapResourceCollected.Raise();
    }
    EXPECT_EQ(Counter("CollectedFruit"), 1);
    NextStage();  // eating allowed
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(buffs.calls,
                  (std::vector<std::string>{"add CampaignDisableUseItem", "remove CampaignDisableUseItem"}));
        using namespace Inventory::Models;
        // A list of four slots made just for this step. The item is the fruit resource's own first
        // drop, and being the only one in the empty list it is used from index 0.
        InventoryList backpack("Backpack", EInventoryType::Backpack, 4);
        const ItemDataSO* drop = chapter->_fruitResource->ItemDrops.front().itemData.Get();
        ASSERT_NE(drop, nullptr);
        ASSERT_EQ(backpack.TryToAddItem(drop, 1), 1);
        backpack.Local_TriggerItemByIndex(EItemUsageType::Use, 0);
    }
    EXPECT_EQ(Counter("AteFruit"), 1);

    NextStage();  // the portal
    Campaign005TeleportPortal* portal = nullptr;
    {
        auto in = devices->Enter(0);
        portal = chapter->Portal();
        ASSERT_NE(portal, nullptr);
    }
    devices->RunFrames(3);
    ASSERT_NE(OnClient(portal), nullptr) << "the portal replicates";
    // The player walks onto a portal; its own box query finds the player's
    // hit area on the next tick and disarms it.
    auto stepOn = [&](Campaign005TeleportPortal* p) {
        {
            auto in = devices->Enter(0);
            EXPECT_TRUE(p->IsRaycastingForPlayers());
            // Only the parent is moved. The networked hit area is its child and comes along, and
            // that is what the portal's query looks for.
            player->transform()->SetPosition(p->transform()->position());
        }
        devices->RunFrames(2);
        auto in = devices->Enter(0);
        EXPECT_FALSE(p->IsRaycastingForPlayers()) << "stepped on";
    };
    stepOn(portal);
    // Five simulated seconds, enough for the transition to open, move the player, bring the boss
    // and close again. The checks below expect all four to be done.
    devices->RunFrames(100, 0.05);
    Agents::CharacterAgent* boss = nullptr;
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(popups, std::vector<EViewLogicID>{EViewLogicID::TeleportTransition});
        EXPECT_EQ(transitionsCompleted, 1) << "the transition screen closes";
        EXPECT_EQ(player->transform()->position(), chapter->_teleportTargetPosition);
        boss = chapter->SquirmKing();
        ASSERT_NE(boss, nullptr);
        // 40 is a mark to recognise later: the client's copy, the saved health after the restart
        // and the second boss are each checked against it.
        boss->GetHealth()->Network_SetCurrentHP(40);
    }
    devices->RunFrames(3);
    EXPECT_EQ(HealthOf(OnClient(boss), 1), 40) << "the boss and its health replicate";

    {
        auto in = devices->Enter(0);  // the player went down
        // Sends the quest the restart message directly; no player is actually brought down.
        dialogue->messages().Send("Quest", "Campaign005", "RestartBossFight");
    }
    devices->RunFrames(60, 0.05);
    {
        auto in = devices->Enter(0);
        // The first boss is gone here, so the local boss pointer must not be used again until it
        // is fetched anew after the second trip. Its health outlives it in the chapter's
        // SquirmKingLastHP.
        EXPECT_EQ(chapter->SquirmKing(), nullptr);
        EXPECT_EQ(chapter->SquirmKingLastHP(), std::optional<int32_t>(40));
        EXPECT_EQ(player->transform()->position(), chapter->_respawnPosition);
        EXPECT_TRUE(portal->IsRaycastingForPlayers()) << "armed again";
    }
    stepOn(portal);
    devices->RunFrames(100, 0.05);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(popups.size(), 3u) << "the restart's and the second trip's transition";
        boss = chapter->SquirmKing();
        ASSERT_NE(boss, nullptr);
    }
    devices->RunFrames(3);
    EXPECT_EQ(HealthOf(boss->gameObject(), 0), 40) << "the restarted boss keeps its health";
    EXPECT_EQ(HealthOf(OnClient(boss), 1), 40);
    {
        auto in = devices->Enter(0);
        // Continue returns false while the king lives and the quest stays at this step. After the
        // kill, the NextStage() below takes the very step that was refused here.
        EXPECT_FALSE(dialogue->Continue(stages)) << "the way out waits for the king's fall";
        boss->GetComponent<Enemies::CharacterHealth>()->Network_Kill();
    }
    EXPECT_EQ(Counter("DefeatedSquirmKing"), 1);

    NextStage();  // the way out
    Campaign005TeleportPortal* exit = nullptr;
    {
        auto in = devices->Enter(0);
        // The exit is found through the indicator: the latest target must have moved on from the
        // first portal, whose transform is compared to rule it out.
        ASSERT_TRUE(pointed && pointed != portal->transform());
        exit = pointed->gameObject()->GetComponent<Campaign005TeleportPortal>();
        ASSERT_NE(exit, nullptr);
    }
    stepOn(exit);
    // The two frames inside stepOn are too few to end the chapter. Three simulated seconds later
    // the event has come exactly once.
    EXPECT_EQ(finished, 0);
    devices->RunFrames(60, 0.05);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Counter("SteppedOnExitPortal"), 1);
}

// The king the chapter spawns hunts the cats of the players' side on the
// state authority, whose players may all play on other devices: a cat near
// him is lobbed at and hurt, with no animator on any character to time it.
TEST_F(ShippedChapter005Run, TheKingTheChapterSpawnsLobsAtACatBesideHimAndHurtsIt) {
    // The quest is not started in this test, so stages stays null and the king is spawned by a
    // direct call to the chapter.
    Campaign005* chapter = nullptr;
    ASSERT_NO_FATAL_FAILURE(SpawnTheChapter(chapter));
    Agents::CharacterAgent* cat = nullptr;
    Agents::CharacterAgent* king = nullptr;
    int32_t full = 0;
    {
        auto in = devices->Enter(0);
        auto data = std::make_shared<Agents::AgentSpawnData>();
        // Three units beside the king's spawn place along x, so the cat already stands near him
        // when he appears.
        data->WithSpawnPosition(chapter->_squirmKingSpawnPosition + loom::Vector3{3.0f, 0.0f, 0.0f});
        cat = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(kSideCat005, data);
        ASSERT_NE(cat, nullptr);
        // The test adds the cat to the players' side list itself, after spawning it and before the
        // king exists.
        Agents::AgentManager::TryAddPlayerSideCat(cat);
        // Read before the king is spawned, so it is the health of an unhurt cat. The check that it
        // is above zero leaves room for the later comparison to mean a loss.
        full = cat->GetHealth()->CurrentHP();
        ASSERT_GT(full, 0);
        chapter->SpawnSquirmKing();
        king = chapter->SquirmKing();
        ASSERT_NE(king, nullptr);
    }
    devices->RunFrames(200, 0.05);
    {
        auto in = devices->Enter(0);
        EXPECT_LT(cat->GetHealth()->CurrentHP(), full) << "the lob hurt the cat";
        // The list is reached through static calls and is not part of the fixture, so the cat is
        // taken out by hand. The EXPECT above does not stop the test, so this runs even when the
        // cat was not hurt.
        Agents::AgentManager::TryRemovePlayerSideCat(cat);
    }
    EXPECT_LT(HealthOf(OnClient(cat), 1), full) << "and the client sees it";
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
