/*
 * Checks how a player's state record and profile become a networked agent, and how that agent
 * takes damage, dies, teleports and leaves. The PlayerStateRecords tests call the record functions
 * directly and need no peers. The other tests run a host as peer 0 and a client as peer 1: they
 * mostly act on the host, run frames so the state can travel, then enter each device to read its
 * own copy. Singletons, message hubs and asset resolvers depend on the entered device, so an Enter
 * guard has to be held around their use. State changed on the host between ticks is followed by
 * SaveNetworkState so that the client receives it.
 */
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "AgentTestKit.h"
#include "agents/AgentFSM.h"
#include "agents/AgentMultiplierService.h"
#include "agents/AgentServices.h"
#include "agents/AgentTemplates.h"
#include "agents/player/MissionPlayerSpawnStep.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "agents/player/PlayerStateRecord.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/ChatBubbleRegistry.h"
#include "platform/dialogue/MessageSystem.h"

namespace Quillmoor::Agents::testing {
namespace {

using Core::Weapons::NetworkGear;

// Builds a record in which id 0 stands for empty gear. The augment weapon gets level 3 and the
// valor level is 7 whatever is passed in; the tests below rely on both numbers.
PlayerStateNetworkData Record(uint16_t primary, uint8_t primaryLevel, uint16_t augment, int32_t cat,
                              int32_t hp) {
    PlayerStateNetworkData r;
    r.PrimaryWeapon = primary ? NetworkGear::Create(primary, primaryLevel) : NetworkGear::Empty();
    r.AugmentSkillWeapon = augment ? NetworkGear::Create(augment, 3) : NetworkGear::Empty();
    r.CatCharacterID = cat;
    r.HP = hp;
    r.ValorLevel = 7;
    return r;
}

TEST(PlayerStateRecords, ASpawnStartsFullForZeroOrTooManyHitPointsAndReadsAnEmptyGearAsNone) {
    // The cases sit on both sides of the limits for a maximum of 560: 1 and 560 are kept as they
    // are, while 0, -5 and 561 become 560. A record with no hit points therefore spawns a full
    // agent, not a dead one.
    struct Case {
        int32_t hp;
        int32_t expected;
    } cases[] = {{0, 560}, {561, 560}, {-5, 560}, {1, 1}, {560, 560}};
    for (const Case& c : cases) {
        const AppliedPlayerState applied = ApplyPlayerState(Record(0, 0, 12, 1, c.hp), 560);
        EXPECT_EQ(applied.hp, c.expected) << "record HP " << c.hp;
        EXPECT_EQ(applied.maxHP, 560);
        EXPECT_EQ(applied.primary, (GearChoice{0, 0})) << "empty primary gear";
        EXPECT_EQ(applied.augment, (GearChoice{12, 3}));
    }
}

TEST(PlayerStateRecords, AChangeTouchesOnlyTheStatsCatAndWeaponIdsThatDiffer) {
    // Primary weapon 5 at level 2, no augment weapon, cat 1. Each case is one edit away from this
    // record.
    const PlayerStateNetworkData base = Record(5, 2, 0, 1, 300);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the edits capture nothing.
        void (*edit)(PlayerStateNetworkData&);
        // The flags stand in the order stats, cat, primary weapon, augment weapon, as the cases
        // show. An empty pair of braces expects no flag at all.
        PlayerStateRecordChange expected;
    } cases[] = {
        {"nothing", [](PlayerStateNetworkData&) {}, {}},
        {"vitality", [](PlayerStateNetworkData& r) { r.Vitality = 4; }, {true, false, false, false}},
        {"resilience", [](PlayerStateNetworkData& r) { r.Resilience = 1; }, {true, false, false, false}},
        {"cat", [](PlayerStateNetworkData& r) { r.CatCharacterID = 2; }, {false, true, false, false}},
        {"primary id",
         [](PlayerStateNetworkData& r) { r.PrimaryWeapon = NetworkGear::Create(6, 2); },
         {false, false, true, false}},
        {"primary level only",
         [](PlayerStateNetworkData& r) { r.PrimaryWeapon = NetworkGear::Create(5, 9); },
         {}},
        {"primary emptied",
         [](PlayerStateNetworkData& r) { r.PrimaryWeapon = NetworkGear::Empty(); },
         {false, false, true, false}},
        {"augment added",
         [](PlayerStateNetworkData& r) { r.AugmentSkillWeapon = NetworkGear::Create(8, 1); },
         {false, false, false, true}},
        {"hit points, valor, mission weapons",
         [](PlayerStateNetworkData& r) {
             // Three fields change at once and no flag is raised. Hit points, valor level and
             // mission weapons are not part of what the comparison reports, just as a new level on
             // the same weapon is not: 5 at level 2 and 5 at level 9 count as equal.
             r.HP = 1;
             r.ValorLevel = 50;
             r.MissionWeapons[0] = NetworkGear::Create(9, 1);
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so one edit never leaks into the next comparison.
        PlayerStateNetworkData changed = base;
        c.edit(changed);
        EXPECT_EQ(DiffPlayerStateRecords(base, changed), c.expected) << c.what;
    }
}

TEST(PlayerStateRecords, TheMissionStartChoiceKeepsTheLevelsItIsGiven) {
    CharacterStatAndWeapon choice;
    choice.catCharacterID = 3;
    choice.valorLevel = 50;
    choice.vitality = 6;
    choice.primaryWeaponID = 21;
    choice.primaryWeaponLevel = 50;
    choice.augmentSkillWeaponID = 22;
    // Differs from the valor level and the primary weapon's level, both 50, so a level taken from
    // the wrong field would show.
    choice.augmentSkillWeaponLevel = 40;
    const PlayerStateNetworkData record = CharacterStatAndWeaponRecord(choice);
    EXPECT_EQ(record.ValorLevel, 50);
    EXPECT_EQ(GearChoiceOf(record.PrimaryWeapon), (GearChoice{21, 50}))
        << "a new weapon never inherits the old level";
    EXPECT_EQ(GearChoiceOf(record.AugmentSkillWeapon), (GearChoice{22, 40}));
    EXPECT_EQ(record.CatCharacterID, 3);
    EXPECT_EQ(record.Vitality, 6);
    // Only the id is cleared and the level stays at 40, which shows that the id alone decides
    // whether there is a weapon.
    choice.augmentSkillWeaponID = 0;
    EXPECT_TRUE(CharacterStatAndWeaponRecord(choice).AugmentSkillWeapon.IsEmpty())
        << "id 0 is no augment weapon";
}

TEST(PlayerStateRecords, TheMissionEndRecordCarriesHitPointsAndWeaponsInHandOnly) {
    PlayerStateNetworkData record = Record(5, 2, 0, 1, 300);
    // Set so that the record holds a mission weapon that the merge could lose. The merge takes hit
    // points and the two weapons from the agent: 300 becomes 120, weapon 5 at level 2 becomes 6 at
    // level 3, and the rest must come through unchanged.
    record.MissionWeapons[0] = NetworkGear::Create(9, 1);
    record.Agility = 4;
    const PlayerStateNetworkData sent =
        RecordWithAgentState(record, 120, NetworkGear::Create(6, 3), NetworkGear::Empty());
    EXPECT_EQ(sent.HP, 120);
    EXPECT_EQ(GearChoiceOf(sent.PrimaryWeapon), (GearChoice{6, 3}));
    EXPECT_TRUE(sent.AugmentSkillWeapon.IsEmpty());
    EXPECT_EQ(sent.MissionWeapons, record.MissionWeapons);
    EXPECT_EQ(sent.ValorLevel, 7);
    EXPECT_EQ(sent.Agility, 4);
    EXPECT_EQ(sent.CatCharacterID, 1);
}

// A weapon and a skill controller that note what the agent asked of them.
class FakeWeapons final : public loom::Component, public IAgentWeaponController {
public:
    // Keeps the calls in the order they came, as text. Tests compare the whole list, so an extra,
    // missing or misplaced call fails them.
    std::vector<std::string> calls;
    NetworkGear primary, augment;
    // Missing from the list after a direct Spawn, but the first entry when PlayerManager spawns
    // the agent; the tests use that to tell the two ways apart.
    void OnBeforeSpawned() override { calls.push_back("BeforeSpawned"); }
    void OnSpawned(bool authority) override {
        // The flag means state authority, not ownership: the client's copy of its own player is
        // still noted as a proxy.
        calls.push_back(authority ? "Spawned(authority)" : "Spawned(proxy)");
    }
    void Network_SetNewPrimaryWeaponAndMainSkill(uint16_t id, uint8_t level) override {
        calls.push_back("Primary " + std::to_string(id) + "/" + std::to_string(level));
        // Id 0 is stored as empty gear, so the getter below reports no weapon instead of a weapon
        // with id 0.
        primary = id ? NetworkGear::Create(id, level) : NetworkGear::Empty();
    }
    void Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() override { calls.push_back("Active"); }
    void Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t id, uint8_t level) override {
        calls.push_back("Augment " + std::to_string(id) + "/" + std::to_string(level));
        augment = id ? NetworkGear::Create(id, level) : NetworkGear::Empty();
    }
    NetworkGear Network_PrimaryWeapon() const override { return primary; }
    NetworkGear Network_AugmentSkillWeapon() const override { return augment; }
    void AddDisableSource(uint8_t) override {}
    void RemoveDisableSource(uint8_t) override {}
};
class FakeSkills final : public loom::Component, public IAgentSkillController {
public:
    std::vector<int32_t> characterSkills;
    void Network_SetSkill(ESkillType slot, int32_t id) override {
        // Calls for other slots are dropped without a trace, so a list of one entry says that the
        // character skill was set once, not that no other skill was.
        if (slot == ESkillType::PrimaryCharacterSkill) characterSkills.push_back(id);
    }
    void Network_ResetAllSkillCooldownAndStack() override {}
    void Local_ForceInitializePlayerUI() override {}
};

constexpr const char* kPlayerAgent = "AgentsTest.PlayerAgent";

// The three assets the cat's character skill is reached through.
struct SkillAssets final : loom::AssetResolver {
    // Not owned: the three pointers refer to members of the fixture, which has to outlive the time
    // this resolver is current.
    CharacterData* data = nullptr;
    CharacterDataComponent* skillData = nullptr;
    GearSkillSO* skill = nullptr;
    // Both the key and the exact pointer type must match. The result travels as void*, so it has
    // to be stored as the very type it is asked for: the skill data is kept as a
    // CharacterDataComponent pointer, because its own derived type would not match here and could
    // not be cast back without the base conversion.
    void* Resolve(std::type_index type, std::string_view key) override {
        if (key == "data" && type == std::type_index(typeid(CharacterData*))) return data;
        if (key == "skillData" && type == std::type_index(typeid(CharacterDataComponent*))) return skillData;
        if (key == "skill" && type == std::type_index(typeid(GearSkillSO*))) return skill;
        return nullptr;
    }
};

// Gives each agent a known profile and fake weapon and skill controllers. The skilled cat leads to
// skill 77 in three steps: its "data" asset holds a "skillData" component, which refers to the
// "skill" asset. The white cat, id 0, has no data set and so leads to no skill.
struct PlayerAgents : DevicesFixture {
    SkillAssets assets;
    CatCharacterSO whiteCat;
    CatCharacterSO skilledCat;
    CharacterData skilledData;
    CharacterSkillData skillData;
    GearSkillSO skill;

    void SetUp() override {
        whiteCat.id = 0;
        skilledCat.id = 4;
        skill.gearSkillID = 77;
        assets.data = &skilledData;
        assets.skillData = &skillData;
        assets.skill = &skill;
        skillData.CharacterSkillSO = loom::AssetRef<GearSkillSO>("skill");
        skilledData._characterDataComponents = {loom::AssetRef<CharacterDataComponent>("skillData")};
        skilledCat._characterData = loom::AssetRef<CharacterData>("data");
        // Knows the ids 0 and 4; another id gives null. The lambda points into this fixture, so
        // TearDown must clear it.
        PlayerAgent::findCatCharacter = [this](int32_t id) -> const CatCharacterSO* {
            return id == 4 ? &skilledCat : id == 0 ? &whiteCat : nullptr;
        };
        // The profile has cat 4, vitality 6, primary weapon 21 at level 5 and augment weapon 22 at
        // level 2. The tests expect these numbers back, with 500 + 10 x 6 = 560 hit points.
        PlayerAgent::localPlayerData = [this]() -> std::optional<PlayerAgent::LocalPlayerData> {
            PlayerAgent::LocalPlayerData data;
            data.displayName = "Mira";
            data.username = "mira";
            data.cat = &skilledCat;
            data.vitality = 6;
            data.primaryWeapon = {21, 5};
            data.augmentSkillWeapon = {22, 2};
            return data;
        };
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kPlayerAgent))
            registry.Register(kPlayerAgent, [](loom::GameObject& root) {
                // This builder captures nothing from the fixture, which it must not do: the
                // registration stays in the singleton registry and is used by tests with other
                // fixture objects.
                root.AddComponent<loom::net::NetworkObject>();
                auto* agent = root.AddComponent<PlayerAgent>();
                auto* weapons = root.AddComponent<FakeWeapons>();
                auto* skills = root.AddComponent<FakeSkills>();
                // The fakes are handed over by hand here, while the other three controllers are
                // left null, so agents from this template run without them.
                agent->SetControllers(weapons, skills, nullptr, nullptr, nullptr);
            });
        // Set before StartPeers so that the peers start as a home space. Tests that need a mission
        // swap the runner in GameContext afterwards.
        gameSessionType = EGameSessionType::HomeSpace;
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Each device has a current resolver of its own, so setting it on one peer would leave
            // the other without the cat's skill.
            loom::AssetResolver::SetCurrent(&assets);
        }
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The resolver is a member of this fixture, so no device may keep it as current once
            // the test is over.
            loom::AssetResolver::SetCurrent(nullptr);
        }
        PlayerAgent::findCatCharacter = nullptr;
        PlayerAgent::localPlayerData = nullptr;
    }
};

TEST_F(PlayerAgents, AHomeSpaceAgentTakesTheProfileCatWeaponsAndFullHealthOnEveryPeer) {
    loom::net::NetworkId id = 0;
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(0);
        // With one host and one client, the player that is not the host's own must be the client.
        for (auto player : peers[0].runner->activePlayers())
            if (player != peers[0].runner->localPlayer()) client = player;
        // Captured by reference in the subscription, so the token is given back before this block
        // ends.
        int localSpawned = 0;
        auto token = MessageHubSingleton::Instance()->Subscribe<LocalPlayerSpawnedEvent>(
            [&](const LocalPlayerSpawnedEvent&) { ++localSpawned; });
        auto* agent = peers[0]
                          .runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(), client)
                          ->GetComponent<PlayerAgent>();
        id = agent->object()->id();
        // Read straight after Spawn with no frame run in between: the name tag is already filled
        // in when Spawn returns.
        EXPECT_EQ(agent->MainNameTag().text, "Mira") << "the host sees the client's display name";
        EXPECT_FALSE(agent->MainNameTag().localColor);
        EXPECT_EQ(Networking::ILocalPlayerAgent::Instance(), nullptr) << "not the host's own agent";
        EXPECT_EQ(localSpawned, 0);
        MessageHubSingleton::Instance()->Unsubscribe(token);
    }
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* agent = peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>();
        ASSERT_NE(agent->CatCharacterStat(), nullptr) << "peer " << peer;
        EXPECT_EQ(agent->CatCharacterStat()->Vitality(), 6);
        EXPECT_EQ(agent->PlayerHealth().CurrentHP(), 560) << "500 + 10 x vitality, peer " << peer;
        EXPECT_EQ(agent->PlayerHealth().RuntimeMaxHP(), 560);
        auto* weapons = agent->gameObject()->GetComponent<FakeWeapons>();
        // The order matters: the primary weapon is set before it is made active, and the augment
        // weapon follows. Apart from the authority flag both peers must make the same calls, which
        // shows that the client sets up the gear on its own copy too.
        EXPECT_EQ(weapons->calls,
                  (std::vector<std::string>{peer == 0 ? "Spawned(authority)" : "Spawned(proxy)",
                                            "Primary 21/5", "Active", "Augment 22/2"}))
            << "peer " << peer;
        // One entry means that the skill was set a single time on this peer, not again as later
        // state came in.
        EXPECT_EQ(agent->gameObject()->GetComponent<FakeSkills>()->characterSkills, std::vector<int32_t>{77});
        EXPECT_FALSE(agent->GameSceneOnlyUIsShown());
    }
    {
        auto in = devices->Enter(1);
        auto* agent = peers[1].runner->FindObject(id)->GetComponent<PlayerAgent>();
        EXPECT_EQ(agent->MainNameTag().text, "YOU");
        EXPECT_TRUE(agent->MainNameTag().localColor);
        EXPECT_EQ(agent->MinimapNameTag().text, "YOU");
        EXPECT_EQ(Networking::ILocalPlayerAgent::Instance(), agent)
            << "the change of map reaches the local agent";
        // The home space: no room player to write back, and the ping key is inert.
        agent->Local_UpdateRoomPlayerPlayerStateData();
        int pings = 0;
        auto token = MessageHubSingleton::Instance()->Subscribe<TogglePlayersPingView>(
            [&](const TogglePlayersPingView&) { ++pings; });
        // The second argument is the ping key, held down here. In a home space it must neither
        // publish the event nor change the agent's own state, so both are checked.
        agent->Local_HandleFrameKeys(false, true);
        EXPECT_EQ(pings, 0);
        EXPECT_FALSE(agent->IsViewingPing());
        MessageHubSingleton::Instance()->Unsubscribe(token);
    }
    {
        auto in = devices->Enter(0);
        peers[0].runner->Despawn(peers[0].runner->FindObject(id));
    }
    // The despawn happens on the host; the client needs these frames to learn of it and to
    // withdraw its local agent.
    devices->RunFrames(10);
    auto in = devices->Enter(1);
    EXPECT_EQ(Networking::ILocalPlayerAgent::Instance(), nullptr)
        << "a despawned agent is no longer installed";
}

// Every peer's copy of a player's agent takes that user's public chat lines
// into its bubble, until the agent goes.
TEST_F(PlayerAgents, EachPeersAgentShowsItsUsersChatLinesUntilItGoes) {
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(0);
        id = peers[0].runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(), client)->id();
    }
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The registry is keyed by the profile's username, "mira", not by the display name "Mira"
        // on the name tag.
        const ChatBubbleRegistry::Bubble* bubble = ChatBubbleRegistry::Find("mira");
        ASSERT_NE(bubble, nullptr) << "peer " << peer;
        (*bubble)("hello from " + std::to_string(peer));
        // The line contains the peer number, so text that landed in the other peer's bubble would
        // be noticed.
        EXPECT_EQ(peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>()->ChatBubbleText(),
                  "hello from " + std::to_string(peer));
    }
    {
        auto in = devices->Enter(0);
        peers[0].runner->Despawn(peers[0].runner->FindObject(id));
    }
    devices->RunFrames(10);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(ChatBubbleRegistry::Find("mira"), nullptr) << "peer " << peer;
    }
}

struct RecordingHealthBar final : IHealthBar {
    // Holds one entry per popup in order of arrival, so two hits can be told from a single one of
    // the same total.
    std::vector<int32_t> popups;
    int effects = 0, inits = 0, resets = 0;
    void Local_Init() override { ++inits; }
    void Local_Reset() override { ++resets; }
    void Local_SetHealthBar(int32_t, int32_t) override {}
    void Local_DamagePopup(int32_t value, EAttribute) override { popups.push_back(value); }
    void Local_DamageEffect() override { ++effects; }
};

TEST_F(PlayerAgents, HitPointsAndTheDamageRingReachTheClientOnceEachHit) {
    loom::net::PlayerRef client;
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    {
        auto in = devices->Enter(0);
        id = peers[0].runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(), client)->id();
    }
    // The health bars are attached only after the spawn has settled, so nothing from the spawn
    // itself ends up in their lists.
    devices->RunFrames(10);
    // Locals of this test that the agents hold by plain pointer, which is why the loop below
    // detaches each bar before the test ends.
    RecordingHealthBar bars[2];
    int shakes[2] = {0, 0};
    std::vector<SubscriptionToken> tokens(2);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>()->SetHealthBar(&bars[peer]);
        tokens[peer] = MessageHubSingleton::Instance()->Subscribe<ShakeCameraEvent>(
            [&shakes, peer](const ShakeCameraEvent&) { ++shakes[peer]; });
    }
    {
        auto in = devices->Enter(0);
        auto* agent = peers[0].runner->FindObject(id)->GetComponent<PlayerAgent>();
        // Two hits between two frames.
        EXPECT_TRUE(agent->PlayerHealth().Network_DealDamage(30, 1));
        EXPECT_TRUE(agent->PlayerHealth().Network_DealDamage(45, 2));
        // The damage was dealt outside a tick; saving puts it into the networked state, from where
        // the client reads it.
        agent->SaveNetworkState();
    }
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* agent = peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>();
        // 560 - 30 - 45 = 485 on both peers.
        EXPECT_EQ(agent->PlayerHealth().CurrentHP(), 560 - 75) << "peer " << peer;
        // A client that only compared hit points would show one popup of 75. Two popups, 30 and 45
        // in that order, show that the hits themselves travel.
        EXPECT_EQ(bars[peer].popups, (std::vector<int32_t>{30, 45})) << "each hit shows once, peer " << peer;
        EXPECT_EQ(bars[peer].effects, 1) << "one hurt effect for both, peer " << peer;
        // Detached while the bar still exists and while this peer's device is entered.
        agent->SetHealthBar(nullptr);
        MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
    }
    EXPECT_EQ(shakes[0], 0) << "the camera shakes on the player's own device only";
    EXPECT_EQ(shakes[1], 1);
}

// At the shipped snapshot rate the spawn reaches the client a few ticks
// before the first snapshot that holds the agent, and the spawn brings the
// agent's words as they stood before the host gave it its hit points. From
// the first frame the client holds the agent, it reads it standing: its HUD
// is never told 0 of 0, its camera never turns to the other players, and it
// never reads fallen.
struct PlayerAgentsAtTheShippedSnapshotRate : PlayerAgents {
    void SetUp() override {
        // Takes the default rate of the start arguments, and must do so before the base SetUp
        // starts the peers with it.
        snapshotRate = loom::net::StartGameArgs{}.snapshotRate;
        PlayerAgents::SetUp();
    }
};
TEST_F(PlayerAgentsAtTheShippedSnapshotRate, AClientsAgentReadsStandingFromItsFirstFrameOn) {
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    // The subscriptions are made before the first spawn, so even the first event the client
    // publishes for a new agent is kept. All three rounds add to the same list.
    std::vector<MessageHubEvents::UpdatePlayerHPEvent> told;
    int cameraTurns = 0;
    SubscriptionToken hpToken, cameraToken;
    {
        auto in = devices->Enter(1);
        hpToken = MessageHubSingleton::Instance()->Subscribe<MessageHubEvents::UpdatePlayerHPEvent>(
            [&told](const MessageHubEvents::UpdatePlayerHPEvent& e) { told.push_back(e); });
        // Counts only events that switch the view to the other players; one that switches it off
        // is harmless here.
        cameraToken = MessageHubSingleton::Instance()->Subscribe<ToggleCameraFollowOtherPlayersEvent>(
            [&cameraTurns](const ToggleCameraFollowOtherPlayersEvent& e) { cameraTurns += e.IsOn ? 1 : 0; });
    }
    // One spawn in each phase of the snapshots' interval.
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        devices->RunFrames(phase + 1);
        loom::net::NetworkId id = 0;
        {
            auto in = devices->Enter(0);
            id = peers[0].runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(), client)->id();
        }
        // Frames in which the client does not know the object yet are skipped. Without this count,
        // a spawn that never arrived would pass, because none of the checks in the loop would have
        // run.
        int framesHeld = 0;
        for (int frame = 0; frame < 12; ++frame) {
            devices->RunFrames(1);
            auto in = devices->Enter(1);
            loom::net::NetworkObject* object = peers[1].runner->FindObject(id);
            if (!object) continue;
            ++framesHeld;
            IHealth* health = object->GetComponent<PlayerAgent>()->GetHealth();
            ASSERT_NE(health, nullptr);
            EXPECT_FALSE(health->IsDead()) << "frame " << frame;
            EXPECT_EQ(health->CurrentHP(), 560) << "frame " << frame;
        }
        EXPECT_GT(framesHeld, 0);
        {
            auto in = devices->Enter(0);
            peers[0].runner->Despawn(peers[0].runner->FindObject(id));
        }
        // Lets the despawn reach the client, so the next round starts without the old agent.
        devices->RunFrames(5);
    }
    auto in = devices->Enter(1);
    MessageHubSingleton::Instance()->Unsubscribe(hpToken);
    MessageHubSingleton::Instance()->Unsubscribe(cameraToken);
    // The loop below would pass on an empty list, so at least one event is required first.
    ASSERT_FALSE(told.empty());
    for (const MessageHubEvents::UpdatePlayerHPEvent& e : told) {
        EXPECT_EQ(e.CurrentHP, 560);
        EXPECT_EQ(e.MaxHP, 560);
    }
    EXPECT_EQ(cameraTurns, 0);
}

TEST_F(PlayerAgents, AHitGoesThroughTheFormulaWithTheMapsScalingAndReductionAndStopsInCutScenes) {
    // Registers the mission templates; the spawn below needs MissionPlayerTemplate instead of the
    // small agent with the fakes.
    RegisterAgentTemplates();
    MapScalingSO scalingSO;
    scalingSO._mapScalingDataList = {{MapScalingDataKey::EnemyDamageScaling, 2.0f},
                                     {MapScalingDataKey::FriendlyFireScaling, 0.5f}};
    loom::net::PlayerRef client;
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    std::vector<DealDamageServerEvent> dealt;
    auto in = devices->Enter(0);
    // Placed on the host's device only, since damage is worked out there.
    loom::GameObject::Create("Scaling")->AddComponent<MapScaling>()->_baseScaling = &scalingSO;
    auto token = MessageHubSingleton::Instance()->Subscribe<DealDamageServerEvent>(
        [&](const DealDamageServerEvent& e) { dealt.push_back(e); });
    id = peers[0]
             .runner->Spawn(std::string(MissionPlayerTemplate), {}, loom::Quaternion::identity(), client)
             ->id();
    auto* agent = peers[0].runner->FindObject(id)->GetComponent<PlayerAgent>();
    // The hit points below are computed by subtraction from 560, so a different start would make
    // all the later numbers meaningless.
    ASSERT_EQ(agent->PlayerHealth().CurrentHP(), 560);
    FactionManager* factions = FactionManager::Instance();
    ASSERT_NE(factions, nullptr);
    DamageRecords::Hit hit;
    hit.potency = 100;
    hit.mainAttribute = EAttribute::Occult;
    hit.instigator = client;
    // With a potency of 100 the expected damage is potency x map scaling x the hit's own
    // multiplier: 100 x 2 x 1 = 200, 100 x 0.5 x 1 = 50 and 100 x 2 x 0.25 = 50. The hit points go
    // 560, 360, 310, 260.
    struct Case {
        EDesignTimeFaction from;
        float damageMultiplier;
        int32_t expected;
    } cases[] = {
        {EDesignTimeFaction::Enemy, 1.0f, 200},  // the map's enemy damage scaling
        {EDesignTimeFaction::Player, 1.0f, 50},  // friendly fire
        {EDesignTimeFaction::Enemy, 0.25f, 50},  // the record's own multiplier
    };
    int32_t hp = 560;
    for (const Case& c : cases) {
        hit.instigatorFaction = factions->GetFaction(c.from);
        hit.damageMultiplier = c.damageMultiplier;
        agent->Network_DealDamage(hit);
        hp -= c.expected;
        EXPECT_EQ(agent->PlayerHealth().CurrentHP(), hp)
            << static_cast<int>(c.from) << " x " << c.damageMultiplier;
    }
    ASSERT_EQ(dealt.size(), 3u) << "one event per hit, on the state authority";
    EXPECT_EQ(dealt[0].Damage, 200);
    EXPECT_EQ(dealt[0].DamagePlayerRef, client);
    EXPECT_EQ(dealt[0].DamageAttribute, EAttribute::Occult);

    // Halving damage through the reduction multipliers (a buff's factor).
    auto services = agent->gameObject()->GetComponents<AgentMultiplierService>();
    // The agent carries two multiplier services of the same type, told apart only by their order.
    // The second one reduces damage, so a change in the order in which the template adds them
    // breaks the index used below.
    ASSERT_EQ(services.size(), 2u);
    services[1]->Network_ApplyMultiplicativeEffect(0.5f);
    hit.instigatorFaction = factions->GetFaction(EDesignTimeFaction::Enemy);
    hit.damageMultiplier = 1.0f;
    agent->Network_DealDamage(hit);
    // 100 x 2 x 0.5 = 100, which takes the hit points from 260 to 160.
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), hp - 100);
    hp -= 100;

    // No damage while a boss cut-scene is shown, none after the game ends.
    MessageHubSingleton::Instance()->Publish(MessageHubEvents::PlayBossCutsceneEvent{true});
    agent->Network_DealDamage(hit);
    // Still 160: the hit arrives while the cut-scene is on and is ignored.
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), hp);
    MessageHubSingleton::Instance()->Publish(MessageHubEvents::PlayBossCutsceneEvent{false});
    agent->Network_DealDamage(hit);
    // The cut-scene has ended, so the same hit counts again and leaves 60. The variable hp stays
    // at 160, so the next check also compares with 160 - 100.
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), hp - 100);
    MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameCompleteEvent{});
    agent->Network_DealDamage(hit);
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), hp - 100);
    // Three scaled hits, one reduced hit and one after the cut-scene make 5. The two ignored hits,
    // in the cut-scene and after the end of the game, add none.
    EXPECT_EQ(dealt.size(), 5u) << "a hit that is not taken announces nothing";
    MessageHubSingleton::Instance()->Unsubscribe(token);
}

TEST_F(PlayerAgents, AKillingHitEndsInTheDeadStateAndADisabledBehaviourTravels) {
    RegisterAgentTemplates();
    loom::net::PlayerRef client;
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    std::vector<loom::net::PlayerRef> dying;
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Subscribe<MessageHubEvents::PlayerDyingServerEvent>(
            [&](const MessageHubEvents::PlayerDyingServerEvent& e) { dying.push_back(e.Player); });
        id = peers[0]
                 .runner->Spawn(std::string(MissionPlayerTemplate), {}, loom::Quaternion::identity(), client)
                 ->id();
    }
    devices->RunFrames(10);
    {
        auto in = devices->Enter(0);
        auto* agent = peers[0].runner->FindObject(id)->GetComponent<PlayerAgent>();
        // Applied before the killing hit and saved together with it, so that the client gets the
        // disable list and the death from the same host state.
        agent->Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource::Dead,
                                                {EHumanoidBehaviorType::Move});
        // Far more than the agent's hit points, so it kills whatever the multipliers or stats may
        // be.
        agent->PlayerHealth().Network_DealDamage(10000, 0);
        agent->SaveNetworkState();
        // Checked before a frame has run: the agent enters the dead state within the damage call
        // itself.
        EXPECT_TRUE(agent->GetAgentFSM()->Network_IsInState(EAgentState::Dead));
        EXPECT_EQ(dying, std::vector<loom::net::PlayerRef>{client})
            << "announced once, by the state authority";
    }
    devices->RunFrames(20);
    auto in = devices->Enter(1);
    auto* agent = peers[1].runner->FindObject(id)->GetComponent<PlayerAgent>();
    EXPECT_TRUE(agent->PlayerHealth().IsDead());
    // The client never dealt the damage. Its state machine and hit points must agree with the host
    // through the networked state alone.
    EXPECT_TRUE(agent->GetAgentFSM()->Network_IsInState(EAgentState::Dead));
    HumanoidBehavior* move = agent->Humanoid().TryGetHumanoidBehavior(EHumanoidBehaviorType::Move);
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->Network_IsEnabled()) << "the client's Move holds the host's disable list";
}

// A teleport a routine runs between ticks (a chapter's portal on a
// dedicated server): its disable and its enable both reach the words, so the
// cat walks again once it arrived, and shoots as before, on the host and on
// its client.
TEST_F(PlayerAgents, ATeleportBetweenTicksLeavesTheCatFreeToWalkAndShootOnceItArrived) {
    RegisterAgentTemplates();
    loom::net::PlayerRef client;
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    {
        auto in = devices->Enter(0);
        id = peers[0]
                 .runner->Spawn(std::string(MissionPlayerTemplate), {}, loom::Quaternion::identity(), client)
                 ->id();
    }
    devices->RunFrames(10);
    // Enters no device itself, so the caller must already hold the guard of the same peer. It can
    // return null, which is why both behaviours are checked before their first use.
    auto behaviour = [&](int peer, EHumanoidBehaviorType type) {
        auto* agent = peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>();
        return agent->Humanoid().TryGetHumanoidBehavior(type);
    };
    // Runs on the host, the state authority, and enters its device itself. The test saves no state
    // after it, so the state machine has to bring the change into the networked words on its own.
    auto trigger = [&](EAgentFSMEvent event) {
        auto in = devices->Enter(0);
        peers[0].runner->FindObject(id)->GetComponent<PlayerAgent>()->GetAgentFSM()->Network_TriggerEvent(
            event);
    };
    // Before it, the cat walks; what else it may do it may do again after.
    std::vector<std::vector<EDisableHumanoidBehaviorSource>> before;
    for (int peer : {0, 1}) {
        auto in = devices->Enter(peer);
        ASSERT_NE(behaviour(peer, EHumanoidBehaviorType::Move), nullptr);
        ASSERT_NE(behaviour(peer, EHumanoidBehaviorType::Shoot), nullptr);
        EXPECT_TRUE(behaviour(peer, EHumanoidBehaviorType::Move)->Network_IsEnabled());
        // The whole list of disable sources is kept, not just whether shooting is enabled.
        // Shooting may already be disabled for another reason, and the teleport must neither leave
        // its own source behind nor remove that one. The entries are pushed in peer order, so
        // before[peer] is this peer's list.
        before.push_back(behaviour(peer, EHumanoidBehaviorType::Shoot)->NetworkDisableList());
    }
    trigger(EAgentFSMEvent::StartTeleporting);
    devices->RunFrames(10);
    for (int peer : {0, 1}) {
        auto in = devices->Enter(peer);
        // The client must see the disable as well; otherwise the later check that it walks again
        // would prove nothing there.
        EXPECT_FALSE(behaviour(peer, EHumanoidBehaviorType::Move)->Network_IsEnabled()) << "peer " << peer;
    }
    trigger(EAgentFSMEvent::FinishedTeleporting);
    devices->RunFrames(10);
    for (int peer : {0, 1}) {
        auto in = devices->Enter(peer);
        EXPECT_TRUE(behaviour(peer, EHumanoidBehaviorType::Move)->Network_IsEnabled()) << "peer " << peer;
        EXPECT_EQ(behaviour(peer, EHumanoidBehaviorType::Shoot)->NetworkDisableList(), before[peer])
            << "peer " << peer;
    }
}

TEST_F(PlayerAgents, ZonesTellTheQuestMessagesWhileTheAgentIsSpawned) {
    struct Listener final : loom::dialogue::IMessageHandler {
        std::vector<std::string> heard;
        void OnMessage(const loom::dialogue::MessageArgs& args) override {
            // Joins sender, message and parameter with spaces, so "Player EnterZone Glade" checks
            // all three at once.
            heard.push_back(args.sender.text + " " + args.message + " " + args.parameter);
        }
    } listener;
    auto in = devices->Enter(0);
    loom::dialogue::MessageSystem messages;
    messages.AddListener(&listener, "EnterZone");
    messages.AddListener(&listener, "ExitZone");
    // Points to a local of this test, so it is reset before the function ends.
    PlayerAgent::zoneMessages = &messages;
    auto* object = peers[0].runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(),
                                          peers[0].runner->localPlayer());
    auto* agent = object->GetComponent<PlayerAgent>();
    agent->OnEnterZone.Raise("Glade");
    agent->OnExitZone.Raise("Glade");
    peers[0].runner->Despawn(object);
    agent->OnEnterZone.Raise("Glade");
    // Three raises but two lines: the last one comes after the despawn, when the agent no longer
    // passes zone events on.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Player EnterZone Glade", "Player ExitZone Glade"}));
    PlayerAgent::zoneMessages = nullptr;
    messages.RemoveListener(&listener);
}

TEST_F(PlayerAgents, RecordChangesSwapTheSkillOrRestatAndHealAndPausingOpensOnceAHold) {
    auto in = devices->Enter(0);
    auto* agent =
        peers[0]
            .runner->Spawn(kPlayerAgent, {}, loom::Quaternion::identity(), peers[0].runner->localPlayer())
            ->GetComponent<PlayerAgent>();
    auto* skills = agent->gameObject()->GetComponent<FakeSkills>();
    auto* weapons = agent->gameObject()->GetComponent<FakeWeapons>();
    // Well below the maximum, so that a heal, or its absence, can be seen in the checks below.
    agent->PlayerHealth().Network_SetCurrentHP(100);
    // The spawn has already set a skill and weapons; both lists are emptied so that they show only
    // what the record changes cause.
    skills->characterSkills.clear();
    weapons->calls.clear();

    PlayerStateNetworkData old = Record(21, 5, 0, 0, 0);
    PlayerStateNetworkData cat = old;
    cat.CatCharacterID = 4;
    // The new record comes first and the old one second. Only the cat differs, so neither stats
    // nor weapons may be touched.
    agent->OnPlayerStateNetworkDataChangedEvent(cat, old);
    EXPECT_EQ(skills->characterSkills, std::vector<int32_t>{77});
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), 100) << "a cat change alone leaves the hit points";
    // Neither record has its vitality set by the test, yet the stat keeps the profile's 6: stats
    // are taken from a record only when they differ from the old one.
    EXPECT_EQ(agent->CatCharacterStat()->Vitality(), 6);

    PlayerStateNetworkData stats = cat;
    stats.Vitality = 10;
    stats.PrimaryWeapon = NetworkGear::Create(30, 4);
    agent->OnPlayerStateNetworkDataChangedEvent(stats, cat);
    EXPECT_EQ(agent->CatCharacterStat()->Vitality(), 10);
    // 500 + 10 x 10 = 600. The stat change raises the maximum and fills the hit points from 100 up
    // to it, unlike the cat change above.
    EXPECT_EQ(agent->PlayerHealth().CurrentHP(), 600) << "healed to the new maximum";
    // The primary weapon went from 21 to 30 and is made active again. The augment weapon is equal
    // in both records, so no call is made for it.
    EXPECT_EQ(weapons->calls, (std::vector<std::string>{"Primary 30/4", "Active"}));

    // Pause and ping belong to a mission.
    Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::HomeSpace);
    Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::MainGame, peers[0].runner.Get());
    int opened = 0;
    PlayerAgent::onPausePressed = [&] { ++opened; };
    // Three frames down, one up, one down: the key goes from up to down twice, which gives the 2
    // expected below.
    for (bool down : {true, true, true, false, true}) agent->Local_HandleFrameKeys(down, false);
    EXPECT_EQ(opened, 2) << "once per press, not once per frame";
    std::vector<bool> pings;
    auto token = MessageHubSingleton::Instance()->Subscribe<TogglePlayersPingView>(
        [&](const TogglePlayersPingView& e) { pings.push_back(e.IsToggleOn); });
    for (bool down : {true, true, false, false}) agent->Local_HandleFrameKeys(false, down);
    // Unlike pause, the ping view reports both edges: on when the key goes down and off when it
    // comes up. The repeated frames in between publish nothing.
    EXPECT_EQ(pings, (std::vector<bool>{true, false}));
    MessageHubSingleton::Instance()->Unsubscribe(token);
    PlayerAgent::onPausePressed = nullptr;
}

constexpr const char* kPlayers = "AgentsTest.PlayerAgentManager";

TEST_F(PlayerAgents, TheHostSpawnsEveryPlayersAgentThroughTheSpawnerAndAClientSpawnsNone) {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kPlayers))
        registry.Register(kPlayers, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<PlayerManager>();
        });
    loom::net::NetworkId managerId = 0;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Added to the runner's own object on both peers, so the client would have all it needs to
        // spawn. That it spawns none is then down to PlayerManager.
        peers[peer].runner->gameObject()->AddComponent<PlayerSpawner>()->_playerPrefab = kPlayerAgent;
    }
    {
        auto in = devices->Enter(0);
        managerId = peers[0].runner->Spawn(kPlayers)->id();
    }
    devices->RunFrames(10);
    {
        auto in = devices->Enter(1);
        // Started on the client first. Agents spawned here would raise the client's count above
        // the 2 checked at the end.
        PlayerManager::Instance()->StartCoroutine(PlayerManager::Instance()->SpawnPlayersCoroutine());
    }
    {
        auto in = devices->Enter(0);
        auto* manager = peers[0].runner->FindObject(managerId)->GetComponent<PlayerManager>();
        manager->StartCoroutine(manager->SpawnPlayersCoroutine());
        // No frame has run since the coroutine was started, so it has spawned both agents by the
        // time StartCoroutine returns.
        ASSERT_EQ(manager->GetPlayerCount(), 2);
        for (auto player : peers[0].runner->activePlayers()) {
            Agent* agent = nullptr;
            ASSERT_TRUE(manager->TryGetPlayer(player, agent));
            EXPECT_EQ(peers[0].runner->GetPlayerObject(player), agent->object()) << "the player's object";
            // Shows that the weapon controller is called before the spawn itself when the agent
            // comes through the spawner.
            EXPECT_EQ(agent->gameObject()->GetComponent<FakeWeapons>()->calls.front(), "BeforeSpawned");
        }
        // Captures the log for this block, because the placement below is expected to report an
        // error: there is one position for two players.
        loom::ScopedLogCapture log;
        manager->Server_PlacePlayers({{3, 4, 0}});
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u) << "the second player shares the one position";
    }
    devices->RunFrames(20);
    auto in = devices->Enter(1);
    EXPECT_EQ(PlayerManager::Instance()->GetPlayerCount(), 2) << "the client sees the host's agents, no more";
    Agent* own = nullptr;
    ASSERT_TRUE(PlayerManager::Instance()->TryGetPlayer(peers[1].runner->localPlayer(), own));
    EXPECT_EQ(PlayerManager::Instance()->LocalPlayer.Get(), own) << "its agent made itself the local player";
    // Read through the PlayerManager of the outer namespace, a different type from the one used
    // above. The 21 has come from the profile through the agent's weapon controller.
    EXPECT_EQ(Quillmoor::PlayerManager::Instance()->LocalPlayerPrimaryWeaponID(), std::optional<uint16_t>(21))
        << "the local agent's primary weapon from the profile";
}

// A name of its own, since the registry would otherwise return the manager without the step when
// the test above ran first.
constexpr const char* kPlayersWithStep = "AgentsTest.PlayerManagerWithSpawnStep";

// The mission scene's step brings the players in once the manager joins the
// runner: on the host only, each player's agent spawned and placed.
TEST_F(PlayerAgents, TheMissionSpawnStepSpawnsAndPlacesEveryPlayerOnTheStateAuthorityOnly) {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kPlayersWithStep))
        registry.Register(kPlayersWithStep, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<PlayerManager>();
            // One position per player, with the same y and opposite x, so x alone tells who was
            // placed where.
            root.AddComponent<MissionPlayerSpawnStep>()->spawnPositions = {{3, 4, 0}, {-3, 4, 0}};
        });
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The spawner and the mission's runner have to be in place on each peer before the manager
        // is spawned, because the step acts as soon as the manager joins the runner.
        peers[peer].runner->gameObject()->AddComponent<PlayerSpawner>()->_playerPrefab = kPlayerAgent;
        // A mission's runner.
        Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::HomeSpace);
        Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::MainGame, peers[peer].runner.Get());
    }
    {
        auto in = devices->Enter(0);
        // Nothing else is called: unlike in the test above, no coroutine is started by hand, so
        // the agents can only come from the step.
        peers[0].runner->Spawn(kPlayersWithStep);
    }
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        PlayerManager* manager = PlayerManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetPlayerCount(), 2) << "one agent per player, spawned once, peer " << peer;
        const auto players = peers[peer].runner->activePlayers();
        for (size_t i = 0; i < players.size(); ++i) {
            Agent* agent = nullptr;
            ASSERT_TRUE(manager->TryGetPlayer(players[i], agent));
            // This test agent carries no networked transform: the host's places.
            if (peer == 0) {
                // Positions are given out in the order of activePlayers: index 0 gets x = 3 and
                // index 1 gets x = -3.
                EXPECT_EQ(agent->transform()->position().x, i == 0 ? 3.0f : -3.0f);
            }
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
