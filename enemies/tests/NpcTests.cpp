// Non-player characters across a host and a client: the runtime ids of one
// profile, quests handed over before the spawn, the shipped conversation
// that makes an NPC animate and follow, the quest messages of following,
// unfollowing and death in order, and the removal of the second NPC.

#include <fstream>
#include <optional>
#include <sstream>

#include "EnemyTestKit.h"
#include "agents/CharacterAnimator.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/events/MissionEvents.h"
#include "core/util/RNG.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "enemies/tasks/NpcTasks.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/tests/SilentDialogueUI.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Enemies::testing {
namespace {

constexpr const char* kNpc = "EnemiesTest.Npc";
constexpr const char* kNpcManager = "EnemiesTest.NpcManager";

// The count is kept in the profile object: the first id is the bare name, and from the second on a
// number is added, starting with 2. A new object counts from the beginning.
TEST(NPCProfiles, RuntimeIdsCountOnWhileTheAssetStaysLoaded) {
    NPCProfile profile;
    profile.NpcId = "NPC_Smith";
    // The second block stands for a second map in the same run.
    const std::vector<std::string> expected{"NPC_Smith", "NPC_Smith_2", "NPC_Smith_3", "NPC_Smith_4"};
    for (const std::string& id : expected) EXPECT_EQ(profile.GetRuntimeNpcId(), id);
    NPCProfile reloaded;
    reloaded.NpcId = "NPC_Smith";
    EXPECT_EQ(reloaded.GetRuntimeNpcId(), "NPC_Smith") << "a fresh load starts again";
}

// One device's content: the profile and the character definition.
struct NpcAssets final : loom::AssetResolver {
    NPCProfile profile;
    Agents::CharacterData data;
    Agents::CharacterBaseStat stat;
    Agents::CharacterHealthData health;
    // The character data refers to its stat and health by key, and those keys lead back to this
    // same resolver. A key changed here has to be changed in Resolve and in the NPC template as
    // well.
    NpcAssets() {
        profile.NpcId = "NPC_Blacksmith";
        profile.NPCName = "Blacksmith";
        health.MaxHP = 50;
        data._characterID = "n01";
        data._characterName = "Blacksmith";
        data._baseStat = loom::AssetRef<Agents::CharacterBaseStat>("stat");
        data._characterDataComponents = {loom::AssetRef<Agents::CharacterDataComponent>("health")};
    }
    // Key and requested type must both match. The health is asked for as the base type of the data
    // components, so that is the type compared. Anything else gives null.
    void* Resolve(std::type_index type, std::string_view key) override {
        // Hands out this device's own profile. Host and client therefore count their runtime ids
        // separately, and agree only when they see the NPCs in the same order.
        if (key == "smith" && type == std::type_index(typeid(NPCProfile*))) return &profile;
        if (key == "n01" && type == std::type_index(typeid(Agents::CharacterData*))) return &data;
        if (key == "stat" && type == std::type_index(typeid(Agents::CharacterBaseStat*))) return &stat;
        if (key == "health" && type == std::type_index(typeid(Agents::CharacterDataComponent*)))
            return &health;
        return nullptr;
    }
};

// Every quest message of a device, as "message parameter".
struct Messages final : loom::dialogue::IMessageHandler {
    std::vector<std::string> seen;
    void OnMessage(const loom::dialogue::MessageArgs& args) override {
        seen.push_back(args.message + " " + args.parameter);
    }
};

// Reads the barks from the source tree, so the conversation tests run on the shipped script and
// change with it.
std::string ShippedBarks() {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Dialogue/NpcBarks.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RegisterNpcTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kNpc)) return;
    registry.Register(kNpc, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        // The test tree is extended by the two variables that the NPC tests need; the teleport
        // test writes FollowingTarget to name the leader.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
            "Npc",
            R"(, {"name": "TargetAgents", "type": "AgentList"}, {"name": "FollowingTarget", "type": "GameObject"})"));
        root.AddComponent<CharacterBehavior>();
        auto controller = std::make_shared<loom::animation::AnimatorController>("Npc");
        // The controller has this one parameter, the trigger that the shipped conversation sets
        // and the test reads back.
        controller->AddParameter("Wave", loom::animation::AnimatorParameterType::Trigger);
        auto* animator = root.AddComponent<loom::animation::Animator>();
        animator->SetRuntimeAnimatorController(controller);
        root.AddComponent<Agents::CharacterAnimator>()->SetAnimator(animator);
        root.AddComponent<CharacterInteractable>();
        root.AddComponent<CharacterBark>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::FriendlyNPCs));
        root.AddComponent<CharacterAgent>()->SetCharacterData(loom::AssetRef<Agents::CharacterData>("n01"));
        root.AddComponent<NPC>()->_npcProfileRef = loom::AssetRef<NPCProfile>("smith");
    });
    registry.Register(kNpcManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<NetNPCManager>();
    });
}

struct NpcPeers : DevicesFixture {
    // One set per device, indexed like the peers: 0 is the host, 1 the client. Only the dialogue
    // UI is shared by both.
    NpcAssets assets[2];
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue[2];
    Messages messages[2];
    loom::dialogue::testing::SilentDialogueUI ui;

    void SetUp() override {
        // Runs for each peer before it starts, so that its resolver, dialogue databases and
        // listeners are in place when the first NPC spawns and resolves its profile.
        beforeStart = [this](size_t peer, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&assets[peer]);
            dialogue[peer] = std::make_unique<loom::dialogue::DialogueManager>();
            ASSERT_TRUE(dialogue[peer]->LoadDatabaseText(ShippedBarks(), "Data/Dialogue/NpcBarks.json"));
            // The two quests only have to exist and be waiting to start, so that a hand-over has
            // something to give.
            ASSERT_TRUE(dialogue[peer]->LoadDatabaseText(
                R"({"name": "SmithQuests", "quests": [
                    {"id": "q.anvil", "displayName": "Anvil", "group": "G", "state": "waitingToStart"},
                    {"id": "q.tongs", "displayName": "Tongs", "group": "G", "state": "waitingToStart"}]})",
                "SmithQuests.json"));
            dialogue[peer]->SetDefaultDialogueUI(&ui);
            NpcDialogue::Manager = dialogue[peer].get();
            // Only these four messages reach the recorded list; a test on another message has to
            // add it here first.
            for (const char* m : {"Follow", "Unfollow", "Dead", "CollectInRange"})
                dialogue[peer]->messages().AddListener(&messages[peer], m);
        };
        RegisterEnemyTemplate();
        RegisterNpcTemplates();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        // The global object is spawned before the NPC manager, both on the host, and the frames
        // that follow bring them to the client before a test asks for the manager there.
        Spawn(0, kGlobal);
        Spawn(0, kNpcManager);
        devices->RunFrames(10);
    }
    // The static state is cleared within each device's scope while the devices still exist. The
    // devices have to be dropped by hand here: they belong to the base fixture and would otherwise
    // outlive the dialogue managers, which are members of this one.
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            NetNPCManager::Reset();
            NpcDialogue::Manager = nullptr;
        }
        // The NPCs' quest givers go with the devices, before their dialogue
        // systems.
        devices.reset();
    }
    // Runs the body once within each device's scope, so that the hub and the NPC manager it
    // reaches are that device's own.
    template <class F>
    void Each(F&& body) {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            body(peer);
        }
    }
    // Keeps the order of the device's NPC list, so comparing two results also compares the order
    // in which the NPCs were registered.
    std::vector<std::string> Ids(size_t peer) {
        auto in = devices->Enter(peer);
        std::vector<std::string> ids;
        for (NPC* npc : NetNPCManager::NPCs()) ids.push_back(npc->RuntimeNpcId());
        return ids;
    }
};

// Both hand-overs are published on both devices, because each device keeps its own waiting list
// and its own quest givers. They name the profile, not a runtime id, which is why the second one
// can end up with NPC_Blacksmith_2.
TEST_F(NpcPeers, ThreeOfAProfileGetCountedIdsAndQuestsHandedOverEarlyArriveOnEveryPeer) {
    Each([](size_t) {
        MessageHubSingleton::Instance()->Publish(GiveQuestToQuestGiverEvent{"NPC_Blacksmith", {"q.anvil"}});
        MessageHubSingleton::Instance()->Publish(GiveQuestToQuestGiverEvent{"NPC_Blacksmith", {"q.tongs"}});
        // A missing manager counts as 0 here and as 1 in the later check, so in both places its
        // absence fails the test.
        EXPECT_EQ(NetNPCManager::Instance() ? NetNPCManager::Instance()->WaitingHandOvers() : 0u, 2u);
    });
    {
        auto in = devices->Enter(0);
        // Only the host spawns. The client gets its three NPCs by replication and has to give them
        // the same ids.
        for (float x : {0.0f, 2.0f, 4.0f}) NetNPCManager::Instance()->SpawnNPC(kNpc, {x, 1.0f, 0.0f});
    }
    devices->RunFrames(20);
    const std::vector<std::string> expected{"NPC_Blacksmith", "NPC_Blacksmith_2", "NPC_Blacksmith_3"};
    EXPECT_EQ(Ids(0), expected);
    EXPECT_EQ(Ids(1), expected);
    Each([](size_t peer) {
        const auto npcs = NetNPCManager::NPCs();
        ASSERT_EQ(npcs.size(), 3u);
        // One waiting hand-over per announcement of the profile's NPCs.
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_NE(npcs[i]->QuestGiver(), nullptr);
            // Two hand-overs meet three NPCs and are used up in the order they were published:
            // anvil goes to the first, tongs to the second, and the third finds the list empty.
            const size_t quests = npcs[i]->QuestGiver()->questList().size();
            EXPECT_EQ(quests, i < 2 ? 1u : 0u) << "peer " << peer << " npc " << i;
        }
        EXPECT_EQ(npcs[0]->QuestGiver()->questList()[0].id, "q.anvil");
        EXPECT_EQ(npcs[1]->QuestGiver()->questList()[0].id, "q.tongs");
        EXPECT_EQ(NetNPCManager::Instance() ? NetNPCManager::Instance()->WaitingHandOvers() : 1u, 0u);
        // The spawn asked for a depth of 0; the NPC is moved to 2 all the same.
        EXPECT_EQ(npcs[0]->CharacterAgent()->transform()->position().z, 2.0f) << "NPCs stand at depth 2";
    });

    // The second NPC's despawn task names its runtime id: that one goes.
    Each([](size_t) { MessageHubSingleton::Instance()->Publish(RemoveNPCEvent{"NPC_Blacksmith_2"}); });
    devices->RunFrames(20);
    const std::vector<std::string> left{"NPC_Blacksmith", "NPC_Blacksmith_3"};
    EXPECT_EQ(Ids(0), left);
    EXPECT_EQ(Ids(1), left);
    Each([](size_t) {
        // An id that no NPC has leaves the list as it is, before the next event takes one away.
        MessageHubSingleton::Instance()->Publish(RemoveNPCEvent{"NPC_Nobody"});
        EXPECT_EQ(NetNPCManager::NPCs().size(), 2u);
        // The quest steps name the profile: the first of it goes.
        MessageHubSingleton::Instance()->Publish(RemoveNPCEvent{"NPC_Blacksmith"});
    });
    devices->RunFrames(20);
    EXPECT_EQ(Ids(0), std::vector<std::string>{"NPC_Blacksmith_3"});
    EXPECT_EQ(Ids(1), std::vector<std::string>{"NPC_Blacksmith_3"});
}

// The default placement asks the map for a free cell and raises it by a
// quarter; without a map the character stands at the origin's cell. A
// follower the players left behind comes to the free tile nearest its target
// once their teleport is over.
TEST_F(NpcPeers, TheDefaultPlacementAndTheTeleportPutTheNpcOnAFreeCell) {
    // The scope is held in an optional because the frames have to run outside it: the helper below
    // leaves it, lets the devices run, and enters it again.
    std::optional<loom::Engine::Scope> in(std::in_place, devices->engine(0));
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
    grid->SetCellSize({1, 1, 1});
    Maps::Map map(10, 10, 2, grid);
    Maps::TileGrid& tiles = *map.MainArea().TileData;
    for (int32_t x = 0; x < tiles.GetLength(0); ++x)
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) tiles(x, y, 0).TileType = Maps::TileType::Ground;
    map.InitRegionalPlaceObjectAlgorithm();
    NetNPCManager* manager = NetNPCManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Places one NPC through the manager's coroutine on the given map, or with none for null, and
    // returns the newest in the list. The generator gets the same seed each time, so that the draw
    // for the cell can be repeated afterwards.
    auto placed = [&](Maps::Map* current) {
        Maps::Models::GameContext::SetCurrentMap(current);
        Common::Services::RNG::Set("placement");
        const size_t before = NetNPCManager::NPCs().size();
        manager->StartCoroutine(manager->SpawnNPC(NetNPCManager::Characters{kNpc}));
        // Only the frames in between let the coroutine finish and the NPC register, so the list is
        // read again after them.
        in.reset();
        devices->RunFrames(10);
        in.emplace(devices->engine(0));
        const auto npcs = NetNPCManager::NPCs();
        EXPECT_EQ(npcs.size(), before + 1);
        return npcs.back();
    };
    // With no map there is nothing to search: cell (0, 0) gives the origin, the quarter raises it
    // to y = 0.25, and the depth is 2.
    NPC* lost = placed(nullptr);
    EXPECT_EQ(lost->transform()->position(), (loom::Vector3{0.0f, 0.25f, 2.0f}));
    NPC* npc = placed(&map);
    // The same draws give the cell the manager was given.
    Common::Services::RNG::Set("placement");
    loom::Vector3Int cell;
    ASSERT_TRUE(map.TryFindValidArea(
        1, 1, 2,
        {Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)},
        cell));
    // The map gives the cell's world position without the raise, so the quarter is added for y
    // alone.
    loom::Vector3 expected = map.GetGrid()->CellToWorld(cell);
    EXPECT_EQ(npc->transform()->position().x, expected.x);
    EXPECT_EQ(npc->transform()->position().y, expected.y + 0.25f);

    // Only (4, 6) and (6, 4) around (5, 5) are free; x is searched first.
    map.SetCellsOccupiedByPosition({{4, 4}, {4, 5}, {5, 4}, {5, 6}, {6, 5}, {6, 6}}, 2, true);
    auto* target = loom::GameObject::Create("Leader");
    // With cells one unit wide, (5.5, 5.5) lies within cell (5, 5), whose neighbours were just
    // blocked but for two.
    target->transform()->SetPosition({5.5f, 5.5f, 2.0f});
    npc->Behavior()->Server_TrySetVariable("FollowingTarget", loom::Handle<loom::GameObject>(target));
    // The three teleport events below change one condition at a time: over but not following,
    // following but not over, then both. Only the last may move the NPC.
    const loom::Vector3 stays = npc->transform()->position();
    MessageHubSingleton::Instance()->Publish(TeleportPlayerInServerEvent{{}, true});
    EXPECT_EQ(npc->transform()->position(), stays) << "only a follower is brought along";
    npc->Network_FollowPlayer(true);
    MessageHubSingleton::Instance()->Publish(TeleportPlayerInServerEvent{{}, false});
    EXPECT_EQ(npc->transform()->position(), stays) << "the teleport is not over yet";
    MessageHubSingleton::Instance()->Publish(TeleportPlayerInServerEvent{{}, true});
    // Asks the map the same question as the teleport does. The expected cell is then checked by
    // its numbers as well, so a shared mistake in the search would not pass unnoticed.
    Maps::TilePtr free = map.FindUnoccupiedTileNearGameObject(target);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->WorldCoord, loom::Vector3Int(4, 6, 2));
    EXPECT_EQ(npc->transform()->position(), free->WorldPosition);
    npc->Network_FollowPlayer(false);
    // The map is a local of this test, so the global context must let go of it before it is
    // destroyed; the seeded generator is put back as well, so that later tests do not inherit its
    // draws.
    Maps::Models::GameContext::SetCurrentMap(nullptr);
    Common::Services::RNG::Reset();
}

TEST_F(NpcPeers, AConversationScriptAnimatesAndLeadsTheNpcAndFollowingAndDeathSendTheirMessagesInOrder) {
    {
        auto in = devices->Enter(0);
        NetNPCManager::Instance()->SpawnNPC(kNpc, {1.0f, 1.0f, 0.0f});
    }
    devices->RunFrames(20);
    // The network id is the one name for this NPC that holds on both peers, and it lets the later
    // blocks find it again after frames have run.
    loom::net::NetworkId npcId = 0;
    {
        auto in = devices->Enter(0);
        NPC* npc = NetNPCManager::NPCs().at(0);
        npcId = npc->object()->id();
        // The NPC takes part as the second participant, with no actor given. The script's effects
        // are checked straight away, without a frame in between.
        ASSERT_NE(dialogue[0]->StartConversation("NPC_Blacksmith/FollowMe", nullptr, npc->gameObject()),
                  nullptr);
        EXPECT_TRUE(npc->gameObject()->GetComponent<loom::animation::Animator>()->GetBool("Wave"))
            << "PlayAnimation set the trigger";
        EXPECT_TRUE(npc->IsFollowingPlayer());
        EXPECT_TRUE(NetNPCManager::IsFollowingPlayer(npc));
        // A second switch on lists it twice; one switch off removes one.
        npc->Network_FollowPlayer(true);
        // The list now has the entry from the script and the one from the second switch on; it is
        // not a set.
        EXPECT_EQ(NetNPCManager::FollowingPlayerNPCList->size(), 2u);
        npc->Network_FollowPlayer(false);
        EXPECT_EQ(NetNPCManager::FollowingPlayerNPCList->size(), 1u);
        // This brings the list back to two entries, and the count after the death depends on that.
        npc->Network_FollowPlayer(true);
        // A script naming an NPC nobody has does nothing.
        NetNPCManager::Instance()->FollowPlayer("NPC_Nobody", false);
        // Four switches, four messages: on by the script, on again, off, on again. The call for
        // the unknown NPC adds none.
        EXPECT_EQ(messages[0].seen,
                  (std::vector<std::string>{"Follow NPC_Blacksmith", "Follow NPC_Blacksmith",
                                            "Unfollow NPC_Blacksmith", "Follow NPC_Blacksmith"}));
        // Emptied so that the checks after the death see only what the death sends.
        messages[0].seen.clear();
    }
    devices->RunFrames(20);
    {
        auto in = devices->Enter(1);
        // Reads the following from the client's own copy of the NPC, so the value must have come
        // over the network.
        auto* behavior = peers[1].runner->FindObject(npcId)->GetComponent<CharacterBehavior>();
        EXPECT_TRUE(behavior->IsFollowingPlayer()) << "the client sees the following";
    }
    {
        auto in = devices->Enter(0);
        peers[0].runner->FindObject(npcId)->GetComponent<CharacterHealth>()->Network_Kill();
    }
    devices->RunFrames(20);
    // On the state authority the manager stops the following before "Dead".
    ASSERT_FALSE(messages[0].seen.empty());
    // With the unfollowing first in the list, the death message found below can only stand behind
    // it.
    EXPECT_EQ(messages[0].seen.front(), "Unfollow NPC_Blacksmith");
    auto dead = std::find(messages[0].seen.begin(), messages[0].seen.end(), "Dead NPC_Blacksmith");
    EXPECT_NE(dead, messages[0].seen.end());
    // Counted as well as found, since a death handled on two paths would send the message twice.
    EXPECT_EQ(std::count(messages[0].seen.begin(), messages[0].seen.end(), "Dead NPC_Blacksmith"), 1);
    {
        auto in = devices->Enter(0);
        // Switched on twice, off once by the death: one entry stays until
        // the session's reset.
        EXPECT_EQ(NetNPCManager::FollowingPlayerNPCList->size(), 1u);
        // The reset drops the leftover entry too, so no follower is carried into the next session.
        NetNPCManager::Reset();
        EXPECT_TRUE(NetNPCManager::FollowingPlayerNPCList->empty());
    }
}

// The collected-in-range call would advance quest objectives on every
// peer: only the state authority may send it.
TEST_F(NpcPeers, OnlyTheStateAuthoritySendsTheCollectedInRangeMessage) {
    {
        auto in = devices->Enter(0);
        NetNPCManager::Instance()->SpawnNPC(kNpc, {1.0f, 1.0f, 0.0f});
    }
    devices->RunFrames(20);
    {
        auto in = devices->Enter(1);
        // The call is made on the client, which has no state authority over the NPC that the host
        // spawned.
        NetNPCManager::NPCs().at(0)->RPC_SendGetCollectedInRangeMessage();
    }
    devices->RunFrames(20);
    // Both lists are checked, as the message must be sent neither locally nor by way of the host.
    for (size_t peer : {0u, 1u}) EXPECT_TRUE(messages[peer].seen.empty()) << "a client's call runs nowhere";
    {
        auto in = devices->Enter(0);
        NetNPCManager::NPCs().at(0)->RPC_SendGetCollectedInRangeMessage();
    }
    devices->RunFrames(20);
    // One call by the host arrives on both peers, and comparing the whole list makes sure that it
    // arrives once on each.
    for (size_t peer : {0u, 1u})
        EXPECT_EQ(messages[peer].seen, std::vector<std::string>{"CollectInRange NPC_Blacksmith"})
            << "peer " << peer;
}

TEST_F(NpcPeers, ConversationTasksWaitForTheirActorsEndAndTheDespawnTaskNeedsAnNpc) {
    // The whole test stays in the host's scope and runs no frames: the tasks are made on the stack
    // and driven by calling OnStart and OnUpdate.
    auto in = devices->Enter(0);
    int removals = 0;
    MessageHubSingleton::Instance()->Subscribe<RemoveNPCEvent>([&](const RemoveNPCEvent&) { ++removals; });
    // The task belongs to no object, so it has no NPC to name. It must fail without publishing a
    // removal, which the subscription above would count.
    BehaviorTree::NPCDespawn despawn;
    EXPECT_EQ(despawn.OnUpdate(), loom::bt::TaskStatus::Failure) << "no NPC on the owner";
    EXPECT_EQ(removals, 0);

    auto* speaker = loom::GameObject::Create("Speaker", peers[0].scene);
    auto* other = loom::GameObject::Create("Other", peers[0].scene);
    struct Case {
        loom::GameObject* actor;
        std::string title;
        bool wait;
        loom::bt::TaskStatus atStart;
    };
    // The first two cases lack an actor or a title and must not start anything. The last two
    // differ only in the wait: without it the task succeeds at once, with it the task runs on.
    const Case cases[] = {
        {nullptr, "NPC_Quartermaster/NoQuestConversation", true, loom::bt::TaskStatus::Failure},
        {speaker, "", true, loom::bt::TaskStatus::Failure},
        {speaker, "NPC_Quartermaster/NoQuestConversation", false, loom::bt::TaskStatus::Success},
        {speaker, "NPC_Quartermaster/NoQuestConversation", true, loom::bt::TaskStatus::Running},
    };
    for (const Case& c : cases) {
        // The case without waiting leaves its conversation open, so each round begins by closing
        // what the one before it left.
        dialogue[0]->StopAllConversations();
        const size_t before = dialogue[0]->activeConversations().size();
        BehaviorTree::StartConversation task;
        task.conversation.SetValue(c.title);
        task.actor.SetValue(loom::Handle<loom::GameObject>(c.actor));
        task.waitForConversationCompletion.SetValue(c.wait);
        task.OnStart();
        EXPECT_EQ(task.OnUpdate(), c.atStart) << c.title;
        // Success and Running both mean that a conversation was opened; only a failure must leave
        // the count unchanged.
        const bool started = c.atStart != loom::bt::TaskStatus::Failure;
        EXPECT_EQ(dialogue[0]->activeConversations().size(), before + (started ? 1u : 0u)) << c.title;
        if (c.atStart != loom::bt::TaskStatus::Running) continue;
        // Another actor's conversation ending leaves the task waiting.
        dialogue[0]->StartConversation("NPC_Quartermaster/NoQuestConversation", other, nullptr);
        for (auto* running : dialogue[0]->activeConversations())
            if (running->actor() == other) dialogue[0]->StopConversation(running);
        EXPECT_EQ(task.OnUpdate(), loom::bt::TaskStatus::Running);
        // Now the task's own conversation ends too, by being stopped and not by being played
        // through, and that is enough for the next update to succeed.
        dialogue[0]->StopAllConversations();
        EXPECT_EQ(task.OnUpdate(), loom::bt::TaskStatus::Success);
        // The task also keeps the text of the last line spoken, which here comes from the shipped
        // barks, so rewording that line there breaks this check.
        EXPECT_EQ(task.lastLine.value(), "Nothing for you today.");
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
