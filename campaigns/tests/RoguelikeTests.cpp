// The roguelike level-ups: the shared level and its gains, the drawing of
// each player's options, the choices on each player's own peer with the
// round paused around them, the actions, and the weapon selections.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "agents/player/PlayerManager.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikePlayerState.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "combat/buffs/BuffRecords.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/AssetRef.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::RoguelikeMode::testing {
namespace {

using Agents::testing::kPlayer;
using loom::net::GameMode;
using loom::net::PlayerRef;

// The gain is exp x (1 + bonus) with the fraction cut off: 7 x 1.25 = 8.75 gives 8, and 3 x 1.3 =
// 3.9 gives 3. The rows expecting 11 and 6 have whole products, where a result a hair too low
// would lose a full point.
TEST(RoguelikeGains, TheBonusMultipliesEachGainInSinglePrecisionAndTruncates) {
    struct Case {
        float bonus;
        int32_t exp, gained;
    } cases[] = {{0.25f, 7, 8}, {0.0f, 7, 7}, {0.1f, 10, 11}, {0.3f, 3, 3}, {0.2f, 5, 6}, {0.0f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoguelikeManager::GainedExp(c.bonus, c.exp), c.gained) << c.bonus << " x " << c.exp;
}

// 0.0005 is exactly the half step: 0.5 thousandths become 1, and the negative value becomes -1.
// Just below it, 0.49 thousandths become 0.
TEST(RoguelikeGains, TheBonusIsKeptInThousandthsRoundedHalfAwayFromZero) {
    struct Case {
        float value;
        int32_t thousandths;
    } cases[] = {{0.1f, 100},   {0.2f, 200},    {0.3f, 300}, {0.0005f, 1},
                 {0.00049f, 0}, {-0.0005f, -1}, {0.25f, 250}};
    for (const Case& c : cases) EXPECT_EQ(RoguelikeState::ToThousandths(c.value), c.thousandths) << c.value;
}

// The text before the underscore is read as a number and compared with the id field. In the last
// case that text is empty, which is why its message has two spaces in a row.
TEST(RoguelikeContentChecks, AnActionsNameStartsWithItsIdAndAnUnderscore) {
    struct Case {
        const char* name;
        uint8_t id;
        const char* problem;  // none when the asset passes
    } cases[] = {
        {"12_Something", 12, nullptr},
        {"7_Heal", 8, "actionID in name (7) is not equal to actionID in field (8)!"},
        {"Heal", 1, "name does not have '_' separator!"},
        {"x_Heal", 1, "Cannot parse x into int!"},
        {"_Heal", 1, "Cannot parse  into int!"},
    };
    for (const Case& c : cases) {
        const auto problems = RoguelikeActionSO::CheckName(c.name, c.id);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << c.name;
            continue;
        }
        // A name is reported for one reason at a time: a name that cannot be parsed is not also
        // reported as a mismatch.
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(problems[0], c.problem);
    }
}

// ---- a round of three peers

// Actions that record what the state authority does with them.
inline std::vector<std::string> actionLog;
class TestAction final : public RoguelikeActionSO {
public:
    // Tests switch this to steer which actions can be drawn; one instance serves all peers, so a
    // change holds for each of them.
    bool executable = true;
    bool Server_IsActionExecutable(const IRoguelikeActionContext&) const override { return executable; }
    void Server_ExecuteAction(const IRoguelikeActionContext& context) const override {
        // The log is a global shared by the peers of the process, so one list shows what was run
        // and undone everywhere. The space after the id lets a test match "execute 1 " without
        // also matching longer ids.
        actionLog.push_back("execute " + std::to_string(ActionID()) + " " +
                            Campaigns::testing::Id(context.PlayerAgent()));
    }
    void Server_OnRestartQuest(const IRoguelikeActionContext&) const override {
        actionLog.push_back("undo " + std::to_string(ActionID()));
    }
};

// Serves the test's assets to asset references, by key and type.
class TestAssets final : public loom::AssetResolver {
public:
    // An asset is filed under the type it will be asked for, which may be a base class of its own
    // type. The pointer is cast to that base before it becomes a void pointer, because the reader
    // casts it back to exactly that type.
    template <class As, class T>
    T& Add(const std::string& key, std::unique_ptr<T> asset) {
        T& ref = *asset;
        entries[{key, std::type_index(typeid(As*))}] = static_cast<As*>(asset.get());
        // A shared pointer to void still remembers how to delete the real type, so assets of
        // different types can share one list. The reference taken above stays valid, since the
        // object itself does not move.
        owned.push_back(std::move(asset));
        return ref;
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        auto it = entries.find({std::string(key), type});
        // An unknown key, or a known key asked for under another type, gives null.
        return it == entries.end() ? nullptr : it->second;
    }
    // Holds plain pointers. Some entries point into `owned`, others at members of the fixture, so
    // this map must not be taken as the owner.
    std::map<std::pair<std::string, std::type_index>, void*> entries;
    std::vector<std::shared_ptr<void>> owned;
};

inline constexpr const char* kManager = "RoguelikeTest.Manager";
inline constexpr const char* kShared = "RoguelikeTest.State";
inline constexpr const char* kPlayerState = "RoguelikeTest.PlayerState";
inline constexpr const char* kPlayers = "RoguelikeTest.PlayerManager";

AssetRef<RoguelikeActionSO> Ref(int id) {
    // Builds the same key that SetUp files the action under.
    return AssetRef<RoguelikeActionSO>("action" + std::to_string(id));
}

// SetUp fills the asset table, and StartRound starts the peers, subscribes recorders on every
// device and spawns the players, the shared state and the manager. Tests then drive the round with
// Gain and Choose and read the recorders, which are indexed by peer, with 0 as the host. State on
// a given peer is looked up through Manager and StateOf.
struct RoguelikeRound : Agents::testing::DevicesFixture {
    TestAssets assets;
    // Plain pointers to the actions owned by `assets`, by id. Id 3 is missing because it is the
    // experience gain, a different type kept in `expGain`.
    std::map<int, TestAction*> actions;
    IncreaseEXPGainActionSO* expGain = nullptr;
    std::vector<PlayerRef> players;
    loom::net::NetworkObject* manager = nullptr;
    std::vector<std::vector<ShowBuffOptionsEvent>> shown;
    std::vector<int> localPauses, hides, weaponHides;
    std::vector<std::vector<ShowWeaponOptionsEvent>> weaponOffers;
    // Counted on the host alone, unlike the per-peer lists above.
    int resumes = 0, serverPauses = 0;
    // Sized once and not resized afterwards, because the asset table and each device's data keep
    // pointers to the elements.
    std::vector<BuffData> buffs = std::vector<BuffData>(6);
    std::vector<std::unique_ptr<Weapons::BaseWeaponSO>> weapons;
    BuffDataList weaponBuffs;

    void SetUp() override {
        // The log is global, so lines from an earlier test would otherwise be counted in this one.
        actionLog.clear();
        for (int id : {1, 2, 4, 5, 6, 9}) {
            auto action = std::make_unique<TestAction>();
            action->_actionID = static_cast<uint8_t>(id);
            actions[id] = &assets.Add<RoguelikeActionSO>("action" + std::to_string(id), std::move(action));
        }
        auto gain = std::make_unique<IncreaseEXPGainActionSO>();
        gain->_actionID = 3;
        // One entry per use of the action: the bonus it sets the first, second and third time. An
        // empty list makes the action unavailable, which several tests rely on.
        gain->_expGainMultiplier = {0.1f, 0.2f, 0.3f};
        expGain = &assets.Add<RoguelikeActionSO>("action3", std::move(gain));
        for (size_t i = 0; i < buffs.size(); ++i) {
            buffs[i]._buffID = static_cast<uint8_t>(i + 1);
            auto* buff = &buffs[i];
            assets.entries[{"buff" + std::to_string(i + 1), std::type_index(typeid(BuffData*))}] = buff;
            // Buffs 3 to 6 go into the weapons' list while 1 and 2 stay out. An id of 3 or more
            // therefore shows that a buff was taken from that list.
            if (i >= 2) weaponBuffs._buffs.emplace_back("buff" + std::to_string(i + 1));
        }
        assets.entries[{"weaponBuffs", std::type_index(typeid(BuffDataList*))}] = &weaponBuffs;
        for (int id : {101, 102, 103}) {
            auto weapon = std::make_unique<Weapons::BaseWeaponSO>();
            weapon->baseWeaponID = id;
            weapon->assetName = "Weapon" + std::to_string(id);
            weapon->_availableBuffDataList = AssetRef<BuffDataList>("weaponBuffs");
            weapons.push_back(std::move(weapon));
        }
    }

    // A host and `clients` clients, one player each; the pools: 1 or 2,
    // the experience gain (3) or 4, then 5 or 6; the fallback 9.
    void StartRound(size_t clients, std::vector<int32_t> levelExp = {10, 20, 30}) {
        auto& registry = loom::TemplateRegistry::Instance();
        // The four templates are registered together, so the manager's name stands for all of
        // them. They last for the whole process, which is why nothing specific to one test may go
        // into them.
        if (!registry.Has(kManager)) {
            registry.Register(kShared, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<RoguelikeState>();
            });
            registry.Register(kPlayerState, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* state = root.AddComponent<RoguelikePlayerState>();
                state->_weaponState = root.AddComponent<RoguelikeWeaponState>();
            });
            registry.Register(kPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
            registry.Register(kManager, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* m = root.AddComponent<RoguelikeManager>();
                m->_roguelikePlayerStatePrefab = kPlayerState;
                m->_levelUpActionPool1 = {Ref(1), Ref(2)};
                m->_levelUpActionPool2 = {Ref(3), Ref(4)};
                m->_levelUpActionPool3 = {Ref(5), Ref(6)};
                m->_fallbackActionPool = {Ref(9)};
            });
        }
        std::vector<GameMode> modes{GameMode::Host};
        // StartRound(0) leaves the host alone, with a single player.
        modes.resize(clients + 1, GameMode::Client);
        StartPeers(modes);
        const size_t n = modes.size();
        shown.resize(n);
        weaponOffers.resize(n);
        localPauses.assign(n, 0);
        hides.assign(n, 0);
        weaponHides.assign(n, 0);
        for (size_t peer = 0; peer < n; ++peer) {
            auto in = devices->Enter(peer);
            // Peer i's local player becomes players[i], so one index serves for both the peer and
            // its player.
            players.push_back(peers[peer].runner->localPlayer());
            loom::AssetResolver::SetCurrent(&assets);  // each device has its own
            auto* data = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
            // Each device gets the full lists of weapons and buffs, including those a test does
            // not offer.
            for (auto& weapon : weapons) data->_localBaseWeaponSOList.push_back(weapon.get());
            for (auto& buff : buffs) data->_allBuffs.push_back(&buff);
            auto* hub = MessageHubSingleton::Instance();
            // The recorders are in place before anything is spawned, so the first offer cannot be
            // missed.
            hub->Subscribe<ShowBuffOptionsEvent>(
                [this, peer](const ShowBuffOptionsEvent& e) { shown[peer].push_back(e); });
            hub->Subscribe<HideBuffOptionsEvent>([this, peer] { ++hides[peer]; });
            hub->Subscribe<ShowWeaponOptionsEvent>(
                [this, peer](const ShowWeaponOptionsEvent& e) { weaponOffers[peer].push_back(e); });
            hub->Subscribe<HideWeaponOptionsEvent>([this, peer] { ++weaponHides[peer]; });
            hub->Subscribe<LocalPauseGameEvent>([this, peer](const LocalPauseGameEvent& e) {
                // Checked inside the callback, so a pause from another source fails the test even
                // if the counts come out right. Events that lift the pause are let through
                // uncounted.
                EXPECT_EQ(e.PauseSource, EPauseSource::WaveEvent);
                if (e.IsPause) ++localPauses[peer];
            });
            if (peer == 0)
                hub->Subscribe<ServerPauseGameEvent>([this](const ServerPauseGameEvent& e) {
                    EXPECT_EQ(e.PauseSource, EPauseSource::WaveEvent);
                    ++(e.IsPause ? serverPauses : resumes);
                });
        }
        auto in = devices->Enter(0);
        auto* playerManager = peers[0].runner->Spawn(kPlayers)->GetComponent<Agents::PlayerManager>();
        // Each player gets an agent spawned under its own authority, and the manager of players
        // learns of it on the host.
        for (PlayerRef player : players)
            playerManager->Server_AddPlayer(
                peers[0]
                    .runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), player)
                    ->gameObject()
                    ->GetComponent<Agents::Agent>());
        peers[0].runner->Spawn(kShared);
        manager =
            peers[0].runner->Spawn(kManager, loom::Vector3{}, loom::Quaternion::identity(), PlayerRef::None(),
                                   [levelExp](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                       // Set on this one instance during the spawn, because the
                                       // registered template is shared by tests that want
                                       // different tables.
                                       o.gameObject()->GetComponent<RoguelikeManager>()->_levelExp = levelExp;
                                   });
        devices->RunFrames(10);
        // Published on the host after the spawned objects have had ten frames to reach the
        // clients.
        Publish(0, PostBuildStepEvent{});
        devices->RunFrames(10);
    }
    template <class E>
    void Publish(size_t peer, E event) {
        {
            // The guard ends before the frames run, so the device is entered just for the
            // publishing itself.
            auto in = devices->Enter(peer);
            MessageHubSingleton::Instance()->Publish(event);
        }
        devices->RunFrames(5);
    }
    template <class T>
    T* Find(size_t peer, loom::net::NetworkObject* hostObject) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = nullptr;
        // Null means that this peer does not know the object. Network ids are shared between peers
        // while pointers are not, so the host's object serves as the key.
        if (!peers[peer].runner->TryFindObject(hostObject->id(), object) || !object) return nullptr;
        return object->gameObject()->GetComponent<T>();
    }
    RoguelikeManager* Manager(size_t peer) { return Find<RoguelikeManager>(peer, manager); }
    RoguelikePlayerState* StateOf(size_t peer, PlayerRef player) {
        // The manager is looked up first because that call enters the device by itself. The static
        // lookup below then works on whichever device is entered.
        RoguelikeManager* m = Manager(peer);
        auto in = devices->Enter(peer);
        RoguelikePlayerState* state = nullptr;
        return m && RoguelikeManager::TryGetPlayerState(player, state) ? state : nullptr;
    }
    void Gain(int32_t exp) { Publish(0, ServerGainExpEvent{exp}); }
    std::vector<uint8_t> Offered(size_t peer) {
        std::vector<uint8_t> ids;
        // Looks at the latest offer and gives an empty list if there has been none, so an old
        // offer is still returned after its choice was made.
        if (!shown[peer].empty())
            for (const auto& option : shown[peer].back().BuffOptionPropsList) ids.push_back(option.OptionID);
        return ids;
    }
    void Choose(size_t peer, size_t option = 0) {
        Campaigns::testing::ChooseOffered(*devices, peer, shown[peer], option);
    }
};

// Follows two levels from one gain through to the end, with refused calls, choices made in
// different orders and the pause between the two selections.
TEST_F(RoguelikeRound, OneGainCompletesTwoLevelsWhoseChoicesOpenOneSecondApartAndHoldTheRoundForEveryPlayer) {
    StartRound(2);
    ASSERT_NE(StateOf(2, players[1]), nullptr) << "a state per player on every peer";
    // The table is 10, 20, 30: 35 - 10 - 20 leaves 5 points, which is short of the 30 needed at
    // level 3.
    Gain(35);
    for (size_t peer = 0; peer < 3; ++peer) {
        RoguelikeManager* m = Manager(peer);
        auto in = devices->Enter(peer);
        EXPECT_EQ(m->CurrentLevel(), 3) << "10 then 20 completed, peer " << peer;
        EXPECT_EQ(m->Exp(), 5);
    }
    {
        RoguelikeManager* m = Manager(0);
        auto in = devices->Enter(0);
        // Still two although the first choice is already open: a selection is counted off when it
        // is finished, not when it starts.
        EXPECT_EQ(m->RemainingSelections(), 2);
        EXPECT_EQ(m->TotalExp(), 35);
    }
    for (size_t peer = 0; peer < 3; ++peer) {
        EXPECT_EQ(localPauses[peer], 1) << "each peer pauses when its options arrive, peer " << peer;
        ASSERT_EQ(shown[peer].size(), 1u) << "each player's options on its own peer only";
        const auto ids = Offered(peer);
        ASSERT_EQ(ids.size(), 3u);
        // The pools 1 or 2, 3 or 4 and 5 or 6 share no id, so three different ids mean that each
        // pool gave one.
        EXPECT_EQ(std::set<uint8_t>(ids.begin(), ids.end()).size(), 3u) << "one from each pool";
    }

    // Forged: client 1 chooses on client 2's state; then an id not offered.
    {
        RoguelikePlayerState* other = StateOf(1, players[2]);
        auto in = devices->Enter(1);
        // The id really was offered to client 2, so the sender is the one thing wrong with this
        // call.
        other->RPC_OnPlayerSelectActionOption(Offered(2)[0]);
    }
    devices->RunFrames(5);
    uint8_t notOffered = 0;
    for (uint8_t id : {1, 2, 3, 4, 5, 6})
        if (std::find(Offered(1).begin(), Offered(1).end(), id) == Offered(1).end()) notOffered = id;
    {
        RoguelikePlayerState* own = StateOf(1, players[1]);
        auto in = devices->Enter(1);
        own->Local_OnSelectActionOption(notOffered);
    }
    devices->RunFrames(5);
    for (size_t player : {1u, 2u}) {
        RoguelikePlayerState* state = StateOf(0, players[player]);
        auto in = devices->Enter(0);
        EXPECT_TRUE(state->IsChoiceOpen()) << "refused, player " << player;
        EXPECT_TRUE(state->ExecutedActionIDs().empty());
    }

    Choose(2, 1);
    Choose(0);
    EXPECT_EQ(resumes, 0) << "client 1 has not chosen yet";
    // A second call from the same player, once it has chosen, is refused.
    Choose(0);
    Choose(1, 2);
    EXPECT_EQ(resumes, 1) << "the round runs between the two choices";
    for (size_t peer = 0; peer < 3; ++peer) EXPECT_EQ(shown[peer].size(), 1u) << "not reopened yet";
    // At sixty frames a second, 50 frames are about 0.83 s, short of the one-second gap; the next
    // 20 carry the wait beyond it.
    devices->RunFrames(50);
    for (size_t peer = 0; peer < 3; ++peer) EXPECT_EQ(shown[peer].size(), 1u) << "still within the second";
    devices->RunFrames(20);
    for (size_t peer = 0; peer < 3; ++peer) {
        EXPECT_EQ(shown[peer].size(), 2u) << "the next choice one real second later, peer " << peer;
        EXPECT_EQ(localPauses[peer], 2);
    }
    for (size_t peer : {2u, 0u, 1u}) Choose(peer);
    EXPECT_EQ(resumes, 2);
    // A lower bound, as the number of hide events is not part of what this test fixes.
    for (size_t peer = 0; peer < 3; ++peer) EXPECT_GE(hides[peer], 1) << "options hidden on every peer";
    for (size_t player = 0; player < 3; ++player) {
        RoguelikePlayerState* state = StateOf(0, players[player]);
        auto in = devices->Enter(0);
        EXPECT_EQ(state->ExecutedActionIDs().size(), 2u) << "one executed id per choice, player " << player;
    }
    RoguelikeManager* m = Manager(0);
    auto in = devices->Enter(0);
    EXPECT_FALSE(m->IsInBuffSelectionPhase());
    EXPECT_EQ(m->RemainingSelections(), 0);
}

// Calls the drawing directly on the host for small, hand-made pools, so the exact result is known
// even though the draw is random.
TEST_F(RoguelikeRound, DrawingTakesOneNewExecutableActionPerPoolAndFallsBackOnlyWhenAllGiveNothing) {
    StartRound(0);
    RoguelikeManager* m = Manager(0);
    RoguelikePlayerState* state = StateOf(0, players[0]);
    auto in = devices->Enter(0);
    struct Case {
        const char* what;
        std::vector<int> pool1, pool2, pool3, notExecutable;
        // In the first case pool 1 can give nothing but action 1, so pool 2 has to pass it over
        // and give 2. In the last case the fallback action is not executable either, and the
        // result is empty.
        std::set<int> expected;
    } cases[] = {
        {"the same action in two pools is offered once", {1}, {1, 2}, {}, {}, {1, 2}},
        {"a pool of non-executable actions adds nothing", {1}, {2}, {4, 5}, {4, 5}, {1, 2}},
        {"nothing from the pools: one from the fallback", {1}, {2}, {}, {1, 2}, {9}},
        {"nothing executable anywhere: no option", {1}, {}, {}, {1, 9}, {}},
    };
    for (const Case& c : cases)
        for (int round = 0; round < 8; ++round) {
            auto refs = [](const std::vector<int>& ids) {
                std::vector<AssetRef<RoguelikeActionSO>> r;
                for (int id : ids) r.push_back(Ref(id));
                return r;
            };
            m->_levelUpActionPool1 = refs(c.pool1);
            m->_levelUpActionPool2 = refs(c.pool2);
            m->_levelUpActionPool3 = refs(c.pool3);
            for (auto& [id, action] : actions)
                action->executable =
                    std::find(c.notExecutable.begin(), c.notExecutable.end(), id) == c.notExecutable.end();
            std::set<int> drawn;
            const auto options = m->Server_GetRandomLevelUpActionsForSelection(state->ActionContext());
            for (const RoguelikeActionSO* action : options) drawn.insert(action->ActionID());
            // A repeated action would make the set smaller than the list of options.
            EXPECT_EQ(drawn.size(), options.size()) << c.what;
            EXPECT_EQ(drawn, c.expected) << c.what;
        }
#if QUILLMOOR_DEVELOPMENT_TOOLS
    // The last case left two actions switched off, so they are all switched on before the debug
    // pool is tried.
    for (auto& [id, action] : actions) action->executable = true;
    m->_useDebugActionPool = true;
    // Four candidates for three options, so the ids may vary and the test checks just their
    // number.
    m->_debugActionPool = {Ref(1), Ref(2), Ref(4), Ref(5)};
    const auto options = m->Server_GetRandomLevelUpActionsForSelection(state->ActionContext());
    std::set<int> drawn;
    for (const RoguelikeActionSO* action : options) drawn.insert(action->ActionID());
    EXPECT_EQ(drawn.size(), 3u) << "three different debug actions";
#endif
}

TEST_F(RoguelikeRound, APlayerWithNothingToChooseDoesNotHoldTheRound) {
    StartRound(1);
    // Includes the fallback, action 9. Together with the emptied gain list, no source has anything
    // left to offer.
    for (auto& [id, action] : actions) action->executable = false;
    expGain->_expGainMultiplier = {};  // used up
    // Completes exactly the first level, so a single selection opens and has to close by itself.
    Gain(10);
    EXPECT_TRUE(shown[0].empty());
    EXPECT_TRUE(shown[1].empty());
    EXPECT_EQ(resumes, 1) << "nobody had anything to choose: the round goes on at once";
    RoguelikeManager* m = Manager(0);
    auto in = devices->Enter(0);
    EXPECT_FALSE(m->IsInBuffSelectionPhase());
}

// With the other actions switched off, the gain action is the sole option each time, and its three
// uses are followed through the shared state.
TEST_F(RoguelikeRound, TheExperienceGainActionReplacesTheBonusAndIsUsedUpAfterItsList) {
    StartRound(0, {1});
    for (auto& [id, action] : actions) action->executable = false;
    const float expected[] = {0.1f, 0.2f, 0.3f};
    for (float bonus : expected) {
        // Each level costs one point. The growing bonus does not disturb this: 1 x 1.2 is still
        // cut down to 1, so one gain is one level.
        Gain(1);
        ASSERT_EQ(Offered(0), std::vector<uint8_t>{3});
        Choose(0);
        // Longer than the one-second wait between selections, so the next gain can open a new one.
        devices->RunFrames(70);
        RoguelikeManager* m = Manager(0);
        auto in = devices->Enter(0);
        // Had the values been added up, the second use would give 0.3 instead of 0.2.
        EXPECT_FLOAT_EQ(m->SharedState()->EXPGainMultiplier(), bonus) << "replaced, not added";
    }
    const size_t offers = shown[0].size();
    Gain(2);
    EXPECT_EQ(shown[0].size(), offers) << "the list is used up and nothing else is executable";
    RoguelikeManager* m = Manager(0);
    auto in = devices->Enter(0);
    // The level counts the uses of the action and stops at the length of its list.
    EXPECT_EQ(m->SharedState()->ExpGainActionLevel(), 3);
}

TEST_F(RoguelikeRound, ARestartClosesAnOpenChoiceUndoesTheActionsAndKeepsTheBonus) {
    StartRound(1);
    // Keeps action 3 out of the draw, so the bonus stays untouched until the test sets it by hand.
    expGain->_expGainMultiplier = {};
    Gain(10);
    Choose(0);
    Choose(1);
    devices->RunFrames(5);
    // At level 2 the next levels cost 20, 30 and again 30, since the last entry repeats. That uses
    // 80 of the 100 points, and the 20 left do not pay for another level.
    Gain(100);  // three more levels: a choice open, two to come
    ASSERT_EQ(shown[0].size(), 2u);
    {
        RoguelikeManager* m = Manager(0);
        auto in = devices->Enter(0);
        // Set directly to a value that could not come from a choice, so finding it after the
        // restart shows that it was kept.
        m->SharedState()->SetEXPGainMultiplier(0.2f);
    }
    actionLog.clear();
    const int resumesBefore = resumes;
    // The restart is published on both devices, as each peer undoes actions on its own side.
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
    }
    devices->RunFrames(5);
    // Two players with one executed action each, undone on two peers, make 2 x 2 = 4 lines in the
    // shared log.
    EXPECT_EQ(std::count_if(actionLog.begin(), actionLog.end(),
                            [](const std::string& line) { return line.rfind("undo ", 0) == 0; }),
              4)
        << "each player's one executed action undone on both peers";
    // The open choice held the round, so closing it must release the round once, although nobody
    // chose.
    EXPECT_EQ(resumes, resumesBefore + 1) << "the round runs on";
    EXPECT_GE(hides[0], 2);
    EXPECT_GE(hides[1], 2);
    {
        RoguelikeManager* m = Manager(0);
        auto in = devices->Enter(0);
        EXPECT_FALSE(m->IsInBuffSelectionPhase());
        EXPECT_EQ(m->CurrentLevel(), 1);
        EXPECT_EQ(m->Exp(), 0);
        EXPECT_EQ(m->RemainingSelections(), 0);
        EXPECT_FLOAT_EQ(m->SharedState()->EXPGainMultiplier(), 0.2f) << "the bonus stays";
    }
    for (PlayerRef player : players) {
        RoguelikePlayerState* state = StateOf(0, player);
        auto in = devices->Enter(0);
        EXPECT_FALSE(state->IsChoiceOpen());
        EXPECT_TRUE(state->ExecutedActionIDs().empty());
    }
    // 90 frames are 1.5 s, longer than the wait after which a pending selection would have opened.
    devices->RunFrames(90);
    EXPECT_EQ(shown[0].size(), 2u) << "no reopening after the restart";
    // Picks from the offer recorded before the restart, as a panel still on screen would.
    Choose(1);  // the old panel's click
    {
        RoguelikePlayerState* state = StateOf(0, players[1]);
        auto in = devices->Enter(0);
        EXPECT_TRUE(state->ExecutedActionIDs().empty()) << "a choice after the restart is refused";
    }
}

TEST_F(RoguelikeRound, PastTheTablesEndTheLastEntryAppliesAndTheHistoryHoldsSixtyFourChoices) {
    StartRound(0, {1});
    // Action 1 can be drawn again and again, so each offer holds it and the history fills with one
    // id.
    for (auto& [id, action] : actions) action->executable = id == 1;
    expGain->_expGainMultiplier = {};
    // The table has the single entry 1, which applies to all later levels as well: 65 points are
    // 65 levels, from 1 to 66.
    Gain(65);
    for (int choice = 0; choice < 65; ++choice) {
        // Exactly one new offer per turn. This also stops the test early if a selection did not
        // open, before Choose would pick from an old offer.
        ASSERT_EQ(static_cast<int>(shown[0].size()), choice + 1);
        Choose(0);
        // 62 frames are just over the one second between two selections.
        devices->RunFrames(62);
    }
    EXPECT_EQ(std::count_if(actionLog.begin(), actionLog.end(),
                            [](const std::string& line) { return line.rfind("execute 1 ", 0) == 0; }),
              64)
        << "the 65th choice is not executed: it could not be undone";
    RoguelikePlayerState* state = StateOf(0, players[0]);
    RoguelikeManager* m = Manager(0);
    auto in = devices->Enter(0);
    EXPECT_EQ(state->ExecutedActionIDs().size(), 64u);
    EXPECT_EQ(m->CurrentLevel(), 66);
    // If a refused entry did not count, the last selection would stay open and hold the round for
    // good.
    EXPECT_FALSE(m->IsInBuffSelectionPhase()) << "the refused entry still counts as the choice";
}

// Each faulty case breaks a single rule, so one problem is expected: 65 entries are one too many,
// a zero level cost is not positive, and the last lacks a fallback. A table of exactly 64 passes.
TEST_F(RoguelikeRound, TheManagersContentCheckNeedsAFallbackAndAPositiveTableOfAtMostSixtyFourLevels) {
    StartRound(0);
    RoguelikeManager* m = Manager(0);
    auto in = devices->Enter(0);
    struct Case {
        std::vector<int32_t> levels;
        bool fallback;
        size_t problems;
    } cases[] = {{std::vector<int32_t>(64, 10), true, 0},
                 {std::vector<int32_t>(65, 10), true, 1},
                 {{10, 0, 30}, true, 1},
                 {{10}, false, 1}};
    for (const Case& c : cases) {
        m->_levelExp = c.levels;
        m->_fallbackActionPool =
            c.fallback ? std::vector{Ref(9)} : std::vector<AssetRef<RoguelikeActionSO>>{};
        EXPECT_EQ(m->OnValidate().size(), c.problems) << c.levels.size() << " levels";
    }
}

TEST_F(RoguelikeRound, TheOreHealIsOfferedOnlyWhileAnOreIsStrictlyBelowItsThreshold) {
    StartRound(0);
    HealOreActionSO heal;
    heal._healPercentage = 0.25f;
    heal._decreasedOreHealthPercentageToTriggerAction = 0.5f;
    RoguelikePlayerState* state = StateOf(0, players[0]);
    auto in = devices->Enter(0);
    std::vector<float> ores;
    std::vector<float> heals;
    auto* hub = MessageHubSingleton::Instance();
    // The event is a question: the subscriber takes it by non-const reference and adds its
    // answers, which the action reads afterwards. Here the test answers in place of the towers.
    hub->Subscribe<GetTowerHealthPercentageEvent>([&](GetTowerHealthPercentageEvent& e) {
        e.TowerHealthPercentages.insert(e.TowerHealthPercentages.end(), ores.begin(), ores.end());
    });
    hub->Subscribe<HealTowerEvent>([&](const HealTowerEvent& e) { heals.push_back(e.HealPercentage); });
    struct Case {
        // One ore below the threshold is enough, whatever the others have. Exactly 0.5 does not
        // count as below, and with no ores at all there is nothing to heal.
        std::vector<float> ores;
        bool offered;
    } cases[] = {{{0.49f}, true}, {{0.9f, 0.49f}, true}, {{0.5f}, false}, {{0.5f, 0.7f}, false}, {{}, false}};
    for (const Case& c : cases) {
        ores = c.ores;
        EXPECT_EQ(heal.Server_IsActionExecutable(state->ActionContext()), c.offered)
            << c.ores.size() << " ores";
    }
    // Runs while the last case's empty list is still in place; executing does not ask about the
    // threshold again and sends a single event with the configured share.
    heal.Server_ExecuteAction(state->ActionContext());
    EXPECT_EQ(heals, std::vector<float>{0.25f});
}

// ---- weapon selection

TEST_F(RoguelikeRound, WeaponSelectionsOpenTheSlotsInTurnAndEndOnceEveryPlayerChose) {
    StartRound(1);
    // Weapon 103 is known to every device but left out of this list, which makes it a valid id
    // that was not offered.
    std::vector<const BaseWeaponSO*> list{weapons[0].get(), weapons[1].get()};
    auto enter = [&] {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Published on each device, since every peer counts its own selections and builds its
            // own player's offer.
            MessageHubSingleton::Instance()->Publish(EnterWeaponSelectionEvent(list));
        }
        devices->RunFrames(5);
    };
    auto choose = [&](size_t peer, bool primary, size_t option) {
        {
            auto in = devices->Enter(peer);
            // A copy, because a new offer arriving during the callback could make the vector move
            // its elements while one of them is in use.
            const ShowWeaponOptionsEvent offer = weaponOffers[peer].back();
            (primary ? offer.PrimaryWeaponSlotProps : offer.SecondaryWeaponSlotProps)
                .OnSelected(offer.WeaponOptionPropsList.at(option));
        }
        devices->RunFrames(5);
    };
    enter();
    EXPECT_EQ(serverPauses, 2) << "one pause request per player's state on the state authority";
    for (size_t peer : {0u, 1u}) {
        ASSERT_EQ(weaponOffers[peer].size(), 1u) << "each player's offer on its own peer, peer " << peer;
        const ShowWeaponOptionsEvent& offer = weaponOffers[peer][0];
        ASSERT_EQ(offer.WeaponOptionPropsList.size(), 2u);
        for (const auto& option : offer.WeaponOptionPropsList) {
            EXPECT_EQ(option.UpgradeLevel, 1);
            EXPECT_TRUE(option.Buffs.empty()) << "no buffs while both levels are 0";
        }
        // In the first selection the primary slot is open and the secondary one locked; the second
        // selection turns this round.
        EXPECT_FALSE(offer.PrimaryWeaponSlotProps.IsLocked);
        EXPECT_TRUE(offer.SecondaryWeaponSlotProps.IsLocked);
        EXPECT_FALSE(offer.ShowKeepExistingWeaponButton);
    }
    // Forged: a weapon that was not offered, with a level and buffs of its own.
    {
        RoguelikePlayerState* own = StateOf(1, players[1]);
        auto in = devices->Enter(1);
        // Two different reasons to refuse: 103 is not in the offer, while 101 is, but its slot is
        // locked in this selection. The level and the buffs are made up by the sender as well.
        own->WeaponState()->RPC_TryEquipNewPrimaryWeapon(103, 9, std::vector<uint8_t>{3, 3, 3});
        own->WeaponState()->RPC_TryEquipNewSecondaryWeapon(101, 9, std::vector<uint8_t>{3});
    }
    devices->RunFrames(5);
    {
        RoguelikePlayerState* state = StateOf(0, players[1]);
        auto in = devices->Enter(0);
        EXPECT_TRUE(state->WeaponState()->IsSelectionOpen()) << "refused: not offered, or the slot is locked";
        // A level of 0 means that no weapon has been recorded, so nothing of the refused calls was
        // taken over.
        EXPECT_EQ(state->WeaponState()->CurrentPrimaryWeaponUpgradeLevel(), 0);
    }
    choose(1, true, 0);
    EXPECT_EQ(resumes, 0) << "the host's player has not chosen";
    choose(0, true, 1);
    EXPECT_EQ(resumes, 1) << "both chose: the selection ends once";
    EXPECT_EQ(weaponHides[0], 1);
    EXPECT_EQ(weaponHides[1], 1);
    {
        RoguelikePlayerState* state = StateOf(1, players[1]);
        auto in = devices->Enter(1);
        EXPECT_EQ(state->WeaponState()->CurrentPrimaryWeaponUpgradeLevel(), 1)
            << "the recorded level, on every peer";
    }

    // The second selection: the secondary slot, at level 2 with two buffs.
    enter();
    for (size_t peer : {0u, 1u}) {
        const ShowWeaponOptionsEvent& offer = weaponOffers[peer].back();
        for (const auto& option : offer.WeaponOptionPropsList) {
            // One weapon has been taken by now, and the offer moves up from level 1 without buffs
            // to level 2 with two.
            EXPECT_EQ(option.UpgradeLevel, 2);
            EXPECT_EQ(option.Buffs.size(), 2u);
            for (const BuffData* buff : option.Buffs)
                EXPECT_GE(buff->BuffID(), 3) << "from the weapon's list";
        }
        EXPECT_TRUE(offer.PrimaryWeaponSlotProps.IsLocked);
        EXPECT_FALSE(offer.SecondaryWeaponSlotProps.IsLocked);
    }
    // The host goes first this time, and the total of two resumes shows that each selection
    // released the round once.
    choose(0, false, 0);
    choose(1, false, 1);
    EXPECT_EQ(resumes, 2);

    // A restart: levels back to 0 and the next selection is again the first.
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        MessageHubSingleton::Instance()->Publish(RestartQuestEvent{});
    }
    devices->RunFrames(5);
    for (PlayerRef player : players) {
        // Read on the client for both players, so the reset levels must have reached it, including
        // the one of the host's player.
        RoguelikePlayerState* state = StateOf(1, player);
        auto in = devices->Enter(1);
        EXPECT_EQ(state->WeaponState()->CurrentPrimaryWeaponUpgradeLevel(), 0);
        EXPECT_EQ(state->WeaponState()->CurrentSecondaryWeaponUpgradeLevel(), 0);
        // The count decides which slot opens next. If it survived the restart, the next selection
        // would not begin with the primary slot again.
        EXPECT_EQ(state->WeaponState()->Local_EnterWeaponSelectionCount(), 0);
    }
    enter();
    for (size_t peer : {0u, 1u}) {
        const ShowWeaponOptionsEvent& offer = weaponOffers[peer].back();
        // Same level and same locks as at the very first selection, so nothing of the earlier
        // round is carried into the offer.
        EXPECT_EQ(offer.WeaponOptionPropsList.at(0).UpgradeLevel, 1);
        EXPECT_FALSE(offer.PrimaryWeaponSlotProps.IsLocked);
        EXPECT_TRUE(offer.SecondaryWeaponSlotProps.IsLocked);
    }
}

}  // namespace
}  // namespace Quillmoor::RoguelikeMode::testing
