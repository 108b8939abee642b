#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"
#include "platform/net/TickTimer.h"

using namespace loom;
using namespace loom::net;

namespace {

struct CatTraits {
    NetworkString<8> HH, HA, NE, CLF, FA, E, M, W, B, T, IB;
};
struct Bean {
    NetworkString<8> B, H, IB, T, F;
    int32_t Level = 0;
};
struct PlayerStateRecord {
    uint32_t words[57];
};
struct FiveWords {
    int32_t a, b, c, d, e;
    bool operator==(const FiveWords&) const = default;
};

class RoomLike : public NetworkBehaviour {
public:
    LOOM_COMPONENT(RoomLike)
    Networked<PlayerRef> _networked_roomHostPlayer{this, "_networked_roomHostPlayer"};
    Networked<HashedNetworkString<16>> _networked_mapSeed{this, "_networked_mapSeed"};
    NetworkDictionary<PlayerRef, NetworkBehaviourRef<RoomLike>, 4> _network_roomPlayers{
        this, "_network_roomPlayers"};
};

class SocialHubPlayer : public NetworkBehaviour {
public:
    LOOM_COMPONENT(SocialHubPlayer)
    Networked<NetworkString<32>> Username{this, "Username"};
    Networked<NetworkString<32>> Name{this, "Name"};
    Networked<NetworkString<64>> ImageUrl{this, "ImageUrl"};
    Networked<PlayerStateRecord> State{this, "State"};
    Networked<CatTraits> Traits{this, "Traits"};
    Networked<Bean> BeanState{this, "BeanState"};
};

class Collections : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Collections)
    NetworkLinkedList<int32_t, 4> ints{this, "ints"};
    NetworkLinkedList<FiveWords, 32> buffs{this, "buffs"};
    NetworkLinkedList<uint8_t, 16> bytes{this, "bytes"};
    NetworkDictionary<uint8_t, int32_t, 16> levels{this, "levels"};
    NetworkArray<int32_t, 10> array{this, "array"};
    Networked<int32_t> secondsLeft{this, "secondsLeft", -1};
    Networked<TickTimer> timer{this, "timer"};
    Networked<NetworkGuid> guid{this, "guid"};
    Networked<bool> flag{this, "flag"};
    Networked<uint16_t> small{this, "small"};
    Networked<PlayerRef> host{this, "host"};
};

int Offset(const PropertyBase& p) {
    return p.offset();
}

// A behaviour on an object laid out by a running single-player runner.
struct Spawned : ::testing::Test {
    Spawned()
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Peer");
        TemplateRegistry::Instance().Register("Collections", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Collections>();
        });
        runner = GameObject::Create("Runner", scene)->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.gameMode = GameMode::Single;
        args.scene = scene;
        EXPECT_TRUE(runner->StartGame(args).Result().ok);
        c = runner->Spawn("Collections")->gameObject()->GetComponent<Collections>();
    }
    ~Spawned() override { TemplateRegistry::Instance().Remove("Collections"); }
    Engine engine;
    Scene* scene;
    NetworkRunner* runner;
    Collections* c;
};

}  // namespace

TEST(StateLayout, WordCountsMatchTheStatedLayouts) {
    struct Case {
        const char* what;
        int words;
        int expected;
    } cases[] = {
        {"text of 8", NetworkString<8>::Words, 9},
        {"text of 32", NetworkString<32>::Words, 33},
        {"text of 64", NetworkString<64>::Words, 65},
        {"text of 16 with hash", HashedNetworkString<16>::Words, 18},
        {"record of 11 texts of 8 (396 bytes)", StateCodec<CatTraits>::Words, 99},
        {"record of 5 texts of 8 and an int (184 bytes)", StateCodec<Bean>::Words, 46},
        {"linked list of 4 ints", NetworkLinkedList<int32_t, 4>::WordCount, 15},
        {"linked list of 32 five-word records", NetworkLinkedList<FiveWords, 32>::WordCount, 227},
        {"linked list of 16 bytes", NetworkLinkedList<uint8_t, 16>::WordCount, 51},
        {"dictionary player -> behaviour ref, capacity 4",
         NetworkDictionary<PlayerRef, NetworkBehaviourRef<RoomLike>, 4>::WordCount, 38},
        {"dictionary capacity 4 slots", NetworkDictionary<PlayerRef, int32_t, 4>::Slots, 7},
        {"behaviour reference", StateCodec<NetworkBehaviourRef<RoomLike>>::Words, 2},
        {"GUID", StateCodec<NetworkGuid>::Words, 4},
        {"tick timer", StateCodec<TickTimer>::Words, 1},
        {"player ref", StateCodec<PlayerRef>::Words, 1},
        {"Vector3", StateCodec<Vector3>::Words, 3},
        {"uint8 in a word", StateCodec<uint8_t>::Words, 1},
        {"bool in a word", StateCodec<bool>::Words, 1},
    };
    for (auto& c : cases) EXPECT_EQ(c.words, c.expected) << c.what;
    EXPECT_EQ(sizeof(CatTraits), 396u);
    EXPECT_EQ(sizeof(Bean), 184u);
}

TEST(StateLayout, BehavioursLayOutPropertiesInDeclarationOrder) {
    Engine engine;
    auto* room = GameObject::Create("Room")->AddComponent<RoomLike>();
    EXPECT_EQ(room->wordCount(), 57);
    EXPECT_EQ(Offset(room->_networked_roomHostPlayer), 0);
    EXPECT_EQ(Offset(room->_networked_mapSeed), 1);
    EXPECT_EQ(Offset(room->_network_roomPlayers), 19);

    auto* hub = GameObject::Create("Hub")->AddComponent<SocialHubPlayer>();
    EXPECT_EQ(hub->wordCount(), 333);
    std::pair<const PropertyBase*, std::pair<int, int>> expected[] = {
        {&hub->Username, {0, 33}}, {&hub->Name, {33, 33}},    {&hub->ImageUrl, {66, 65}},
        {&hub->State, {131, 57}},  {&hub->Traits, {188, 99}}, {&hub->BeanState, {287, 46}},
    };
    for (auto& [p, at] : expected) {
        EXPECT_EQ(p->offset(), at.first) << p->name();
        EXPECT_EQ(p->words(), at.second) << p->name();
    }
}

TEST(StateLayout, AccessBeforeSpawnFailsNamingClassAndProperty) {
    Engine engine;
    auto* hub = GameObject::Create("Hub")->AddComponent<SocialHubPlayer>();
    try {
        (void)hub->Username.Get();
        FAIL() << "read before spawn must throw";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(
            e.what(),
            "Error when accessing SocialHubPlayer.Username. Networked properties can only be accessed when "
            "Spawned() has been called.");
    }
    EXPECT_THROW(hub->Name = NetworkString<32>("x"), InvalidOperationError);
}

TEST(StateLayout, QuantisationRules) {
    const int32_t kMin = INT_MIN;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int32_t tenths, thousandths, truncated;
    } cases[] = {
        {0.25f, 3, 250, 250},  // tenths: 2.5 rounds away from zero
        {-0.25f, -3, -250, -250}, {1.0f, 10, 1000, 1000},
        {0.0015f, 0, 2, 1},  // the single-precision factor lands just under 1.5
        {-0.0015f, 0, -2, -1},    {inf, kMin, kMin, kMin},  // +infinity stores the minimum integer
        {-inf, kMin, kMin, kMin}, {std::nanf(""), kMin, kMin, kMin},
        {3e9f, kMin, kMin, kMin},
    };
    for (auto& c : cases) {
        EXPECT_EQ(RoundedFloat<10>::Encode(c.value), c.tenths) << c.value;
        EXPECT_EQ(RoundedFloat<1000>::Encode(c.value), c.thousandths) << c.value;
        EXPECT_EQ(ThousandthsFloat::Encode(c.value), c.truncated) << c.value;
    }
    EXPECT_FLOAT_EQ(ThousandthsFloat::Decode(1234), 1.234f);
    EXPECT_FLOAT_EQ(RoundedFloat<10>::Decode(-25), -2.5f);
}

TEST(StateLayout, TextIsCutToCapacityAndKeepsUnicode) {
    NetworkString<32> name(std::string(40, 'a'));
    EXPECT_EQ(name.Length(), 32);
    EXPECT_EQ(name.Value(), std::string(32, 'a'));
    NetworkString<8> cat("Ærø🐱xyzabc");
    EXPECT_EQ(cat.Length(), 8);
    EXPECT_EQ(cat.Value(), "Ærø🐱xyza");
    EXPECT_TRUE(NetworkString<8>(nullptr).IsEmpty());
    NetworkString<8> bad;
    bad.length = 1000;  // as a hostile peer might send it
    EXPECT_EQ(bad.Length(), 8);
    HashedNetworkString<16> a("12/25/2026 10:30:59"), b("12/25/2026 10:30:00");
    EXPECT_EQ(a.Value(), "12/25/2026 10:30");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash.value, b.hash.value);
}

TEST_F(Spawned, StartingValuesAndScalars) {
    EXPECT_EQ(c->secondsLeft.Get(), -1);
    EXPECT_TRUE(c->guid.Get().IsEmpty());
    EXPECT_FALSE(c->timer.Get().IsSet());
    EXPECT_TRUE(c->host.Get().IsNone()) << "a player ref starts as none, not as player 0";
    c->small = static_cast<uint16_t>(65535);
    EXPECT_EQ(c->small.Get(), 65535);
    c->flag = true;
    EXPECT_TRUE(c->flag.Get());
    NetworkGuid g;
    ASSERT_TRUE(NetworkGuid::TryParse("0123abcd-4567-89ef-0123-456789abcdef", g));
    c->guid = g;
    EXPECT_EQ(c->guid.Get().ToString(), "0123abcd-4567-89ef-0123-456789abcdef");
}

TEST_F(Spawned, TickTimerCountsWholeTicks) {
    engine.RunFrames(3);  // ticks 1..3 at 60 a second
    ASSERT_EQ(runner->tick(), 3);
    auto t = TickTimer::CreateFromSeconds(*runner, 0.01f);  // 0.6 ticks rounds up to 1
    EXPECT_EQ(t.TargetTick(), 4);
    EXPECT_TRUE(t.IsRunning(*runner));
    engine.RunFrames(1);
    EXPECT_TRUE(t.Expired(*runner));
    EXPECT_EQ(t.RemainingTicks(*runner), 0);
    EXPECT_FALSE(TickTimer::None().Expired(*runner));
    EXPECT_FALSE(TickTimer::None().RemainingTime(*runner).has_value());
}

TEST_F(Spawned, LinkedListKeepsOrderAndRefusesWhenFull) {
    ScopedLogCapture log;
    for (int v : {10, 20, 30, 40}) EXPECT_TRUE(c->ints.Add(v));
    EXPECT_FALSE(c->ints.Add(50));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Collections.ints is full"));
    EXPECT_TRUE(c->ints.Remove(20));
    EXPECT_FALSE(c->ints.Remove(99));
    EXPECT_TRUE(c->ints.Add(60));
    EXPECT_EQ(c->ints.ToVector(), (std::vector<int32_t>{10, 30, 40, 60}));
    EXPECT_TRUE(c->ints.Contains(60));
    EXPECT_EQ(c->ints.Get(1), 30);
    c->ints.Clear();
    EXPECT_EQ(c->ints.Count(), 0);
    FiveWords w{1, 2, 3, 4, 5};
    EXPECT_TRUE(c->buffs.Add(w));
    EXPECT_EQ(c->buffs.Get(0), w);
}

// Random adds and removes of five-word records against a plain list: every
// step reads back the same elements in the same order, removal relinks the
// others in place, and a change seen between two steps hands its callback
// both lists decoded in full, however long each was before.
TEST_F(Spawned, LinkedListOfRecordsFollowsAPlainListAndItsChangesDecodeInFull) {
    ScopedLogCapture log;  // adds to a full list are refused with an error
    std::vector<FiveWords> previous, current;
    int changes = 0;
    c->buffs.OnChanged([&](const std::vector<FiveWords>& before, const std::vector<FiveWords>& after) {
        previous = before;
        current = after;
        ++changes;
    });
    const uint32_t* words = c->object()->stateWords().data() + c->buffs.offset();
    std::vector<FiveWords> model;
    std::mt19937 random(97);
    for (int step = 0; step < 3000; ++step) {
        const std::vector<uint32_t> before(words, words + NetworkLinkedList<FiveWords, 32>::WordCount);
        const std::vector<FiveWords> modelBefore = model;
        const int32_t k = static_cast<int32_t>(random() % 40);
        const FiveWords record{k, -k, k * 3, 7, k ^ 5};
        // Mostly adds while the list is short, mostly removes once it is long.
        if (static_cast<int>(random() % 40) >= static_cast<int>(model.size())) {
            const bool added = c->buffs.Add(record);
            ASSERT_EQ(added, model.size() < 32u) << step;
            if (added) model.push_back(record);
        } else {
            const auto it = std::find(model.begin(), model.end(), record);
            ASSERT_EQ(c->buffs.Remove(record), it != model.end()) << step;
            if (it != model.end()) model.erase(it);
        }
        ASSERT_EQ(c->buffs.ToVector(), model) << step;
        ASSERT_EQ(c->buffs.Count(), static_cast<int>(model.size())) << step;
        if (!model.empty()) {
            ASSERT_EQ(c->buffs.Get(static_cast<int>(model.size()) - 1), model.back()) << step;
        }
        if (step % 5 == 0) {
            c->buffs.RaiseChanged(before.data(), words);
            ASSERT_EQ(previous, modelBefore) << step;
            ASSERT_EQ(current, model) << step;
        }
    }
    EXPECT_EQ(changes, 600);
}

TEST_F(Spawned, LinkedListSurvivesLinksThatLoop) {
    // Words as a hostile server could send them: slot 0 links to itself.
    auto* words = const_cast<uint32_t*>(c->object()->stateWords().data()) + c->ints.offset();
    words[0] = 1;
    words[1] = 1;
    words[3 + 1] = 1;
    EXPECT_EQ(c->ints.Count(), 1);
    words[1] = 999;  // out of range
    EXPECT_EQ(c->ints.Count(), 0);
}

TEST_F(Spawned, DictionaryAddsReplacesRemovesAndRefusesWhenFull) {
    ScopedLogCapture log;
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(c->levels.Add(static_cast<uint8_t>(k * 7), k));
    EXPECT_FALSE(c->levels.Add(200, 1));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is full"));
    EXPECT_FALSE(c->levels.Add(7, 99)) << "an existing key is never replaced by Add";
    EXPECT_TRUE(c->levels.Set(7, 99));
    int32_t v = 0;
    ASSERT_TRUE(c->levels.TryGet(7, v));
    EXPECT_EQ(v, 99);
    auto before = c->levels.ToVector();
    EXPECT_TRUE(c->levels.Remove(14));
    EXPECT_FALSE(c->levels.ContainsKey(14));
    auto after = c->levels.ToVector();
    before.erase(std::find_if(before.begin(), before.end(), [](auto& p) { return p.first == 14; }));
    EXPECT_EQ(after, before) << "removal keeps the order of the others";
    EXPECT_TRUE(c->levels.Add(200, 5));
    EXPECT_EQ(c->levels.Count(), 16);
}

// Random sets and removes against a plain map: the same entries, each
// removal keeping the others' order, and a change seen between two steps
// decoded in full on both sides.
TEST_F(Spawned, DictionaryFollowsAPlainMapAndItsChangesDecodeInFull) {
    ScopedLogCapture log;  // sets into a full dictionary are refused with an error
    using Pairs = std::vector<std::pair<uint8_t, int32_t>>;
    Pairs previous, current;
    c->levels.OnChanged([&](const Pairs& before, const Pairs& after) {
        previous = before;
        current = after;
    });
    const uint32_t* words = c->object()->stateWords().data() + c->levels.offset();
    std::map<uint8_t, int32_t> model;
    std::mt19937 random(97);
    for (int step = 0; step < 2000; ++step) {
        const std::vector<uint32_t> before(words, words + decltype(c->levels)::WordCount);
        const Pairs listedBefore = c->levels.ToVector();
        const auto key = static_cast<uint8_t>(random() % 24);
        if (random() % 2) {
            const bool set = c->levels.Set(key, step);
            ASSERT_EQ(set, model.count(key) > 0 || model.size() < 16u) << step;
            if (set) model[key] = step;
        } else {
            ASSERT_EQ(c->levels.Remove(key), model.erase(key) > 0) << step;
            Pairs kept = listedBefore;
            std::erase_if(kept, [&](const auto& entry) { return entry.first == key; });
            ASSERT_EQ(c->levels.ToVector(), kept) << "a removal keeps the others' order; " << step;
        }
        Pairs listed = c->levels.ToVector();
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(listed, Pairs(model.begin(), model.end())) << step;
        ASSERT_EQ(c->levels.Count(), static_cast<int>(model.size())) << step;
        c->levels.RaiseChanged(before.data(), words);
        ASSERT_EQ(previous, listedBefore) << step;
        ASSERT_EQ(current, c->levels.ToVector()) << step;
    }
}

TEST_F(Spawned, ArrayReadsAndWritesByIndex) {
    c->array.Set(9, 42);
    EXPECT_EQ(c->array[9], 42);
    EXPECT_EQ(c->array.ToVector().size(), 10u);
}
