#pragma once
// A host and a client with an enemy built from the real health component and
// small stand-ins of the behaviour, the fade-out and the health bar, spawned
// through the mission's character spawner.

#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "agents/records/CharacterData.h"
#include "agents/tests/AgentTestKit.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterKnockback.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/components/CharacterPresentation.h"

namespace Quillmoor::Enemies::testing {

using namespace Agents::testing;

// What a peer's bar was asked to show.
class TestHealthBar final : public loom::Component, public IHealthBar {
public:
    LOOM_COMPONENT(TestHealthBar)
    std::vector<int32_t> popups;
    int effects = 0;
    // Stays -1 until the first `Local_SetHealthBar`, which tells a bar that was never set from one
    // set to 0.
    int32_t shownHP = -1;
    void Local_Init() override {}
    // Clears nothing: popups, the effect count and the last shown HP carry on through a reset, so
    // a test compares against what it read before.
    void Local_Reset() override {}
    void Local_SetHealthBar(int32_t current, int32_t) override { shownHP = current; }
    void Local_DamagePopup(int32_t value, EAttribute) override { popups.push_back(value); }
    void Local_DamageEffect() override { ++effects; }
};

// Counts the requests to fade and touches no sprite. A test that wants a death without a fade sets
// `fadeOnDeath` to false before the kill.
class TestFadeOut final : public Recording<Agents::ICharacterFadeOutEffect> {
public:
    TestFadeOut() : Recording("FadeOut") {}
    bool fadeOnDeath = true;
    int started = 0;
    bool FadeOutOnDeath() const override { return fadeOnDeath; }
    float DefaultFadeOutDuration() const override { return 1.5f; }
    void StartFadeOut() override { ++started; }
};

// Keeps what the host writes to the behaviour in plain maps and runs no tree. A test reads them
// with `at`, which throws for a name that was never written instead of giving a default 0 or
// false.
class TreeBehavior final : public Recording<Agents::ICharacterBehavior> {
public:
    TreeBehavior() : Recording("Behavior") {}
    bool deathSequence = false;
    std::map<std::string, int32_t, std::less<>> ints;
    std::map<std::string, bool, std::less<>> bools;
    Agents::AgentList targets;
    bool Server_TryToggleBehaviorTree(bool) override { return true; }
    bool Network_IsSpawning() const override { return false; }
    bool IsFollowingPlayer() const override { return false; }
    // Hands out the address of the member itself, so what a caller adds to the list shows up in
    // `targets`. A name other than "TargetAgents" gives null, as a tree without that variable
    // would.
    Agents::AgentList* Server_TryGetAgentListVariable(std::string_view name) override {
        return name == "TargetAgents" ? &targets : nullptr;
    }
    // Accepts every name, since no variables are declared here: a misspelt one also returns true
    // and shows only as a missing key. `operator[]` needs a real string, hence the conversion from
    // the view.
    bool Server_TrySetBoolVariable(std::string_view name, bool value) override {
        bools[std::string(name)] = value;
        return true;
    }
    bool Server_TrySetIntVariable(std::string_view name, int32_t value) override {
        ints[std::string(name)] = value;
        return true;
    }
    bool HasDeathSequence() const override { return deathSequence; }
};

inline constexpr const char* kEnemy = "EnemiesTest.Enemy";
// The same with a body, a path agent, avoidance, movement and knockback.
inline constexpr const char* kWalker = "EnemiesTest.Walker";
// With the real facing and fade-out: a sprite and a bar child kept readable.
inline constexpr const char* kShown = "EnemiesTest.Shown";
// With the real behaviour driver over a tree declaring "HP", "MovementSpeed"
// and "IsHostile", and two external trees.
inline constexpr const char* kThinker = "EnemiesTest.Thinker";
// Movement without a body or a path agent.
inline constexpr const char* kStiff = "EnemiesTest.Stiff";

// Splices `extra` in right after the "IsHostile" entry, so it must be empty or begin with a comma:
// `, {"name": "Mark", "type": "Int"}` makes a fourth variable, while the same text without the
// comma breaks the JSON. Neither argument is escaped.
inline std::shared_ptr<const loom::bt::TreeAsset> TestTree(const std::string& name,
                                                           const std::string& extra = "") {
    auto load = loom::bt::TreeAsset::FromString(
        R"({"name": ")" + name +
        R"(", "variables": [{"name": "HP", "type": "Int"}, {"name": "MovementSpeed", "type": "Float"},
            {"name": "IsHostile", "type": "Bool"})" +
        extra + R"(], "root": {"task": "Idle"}})");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one. After a failed load the test is marked failed but runs on with
    // whatever `load.asset` holds.
    EXPECT_TRUE(load) << load.error;
    return load.asset;
}

// The enemy's definition: 120 HP, 7 experience, no defence.
struct EnemyAssets final : loom::AssetResolver {
    Agents::CharacterData data;
    Agents::CharacterBaseStat stat;
    Agents::CharacterHealthData health;
    // A second definition that also carries melee tuning values.
    Agents::CharacterData armed;
    Agents::SimpleMeleeAttackData melee;
    // And one with ranged values.
    Agents::CharacterData archer;
    Agents::SimpleRangedAttackData ranged;
    // A buff the trees can name as "buff".
    BuffData buff;
    // The order matters: `armed` and `archer` are copies, so `data` must be complete before they
    // are made. Each then adds one component to its own list: `armed` ends with "health" and
    // "melee", `archer` with "health" and "ranged". All three share the stat and the display name.
    EnemyAssets() {
        buff._buffID = 9;
        stat.ExpDrop = 7;
        health.MaxHP = 120;
        data._characterID = "e01";
        data._characterName = "Thornback";
        data._baseStat = loom::AssetRef<Agents::CharacterBaseStat>("stat");
        data._characterDataComponents = {loom::AssetRef<Agents::CharacterDataComponent>("health")};
        armed = data;
        armed._characterID = "e02";
        armed._characterDataComponents.push_back(loom::AssetRef<Agents::CharacterDataComponent>("melee"));
        archer = data;
        archer._characterID = "e03";
        archer._characterDataComponents.push_back(loom::AssetRef<Agents::CharacterDataComponent>("ranged"));
    }
    // Key and type must both match, and the type is that of a pointer. Health, melee and ranged
    // data are asked for by their common base, `CharacterDataComponent*`; "health" asked for as
    // `CharacterBaseStat*` gives null, as does an unknown key.
    void* Resolve(std::type_index type, std::string_view key) override {
        if (key == "stat" && type == std::type_index(typeid(Agents::CharacterBaseStat*))) return &stat;
        if (key == "health" && type == std::type_index(typeid(Agents::CharacterDataComponent*)))
            return &health;
        if (key == "melee" && type == std::type_index(typeid(Agents::CharacterDataComponent*))) return &melee;
        if (key == "ranged" && type == std::type_index(typeid(Agents::CharacterDataComponent*)))
            return &ranged;
        if (key == "buff" && type == std::type_index(typeid(BuffData*))) return &buff;
        return nullptr;
    }
    // One instance for the whole process, built on first use. The templates keep addresses into it
    // and both peers resolve from it, so a value that one test changes stays changed for the tests
    // after it.
    static EnemyAssets& Shared() {
        static EnemyAssets assets;
        return assets;
    }
};

inline void RegisterEnemyTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry outlives a single test while each test's set-up comes through here. `kEnemy`
    // stands for all five templates, so a new one must be registered below this line along with
    // the rest.
    if (registry.Has(kEnemy)) return;
    registry.Register(kEnemy, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* health = root.AddComponent<CharacterHealth>();
        // The bar is wired by hand, and only in this template; the other four leave `_healthBar`
        // as it is.
        health->_healthBar = root.AddComponent<TestHealthBar>();
        root.AddComponent<TestFadeOut>();
        root.AddComponent<TreeBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    registry.Register(kShown, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        auto* sprite =
            loom::GameObject::Create("Sprite", &root)->AddComponent<loom::render::SpriteRenderer>();
        // The sprite does not start white, so a test can tell a fade that keeps the sprite's own
        // colour from one that resets it.
        sprite->SetColor({1.0f, 0.5f, 0.5f, 1.0f});
        root.AddComponent<CharacterFadeOutEffect>()->SetSpriteRenderers({sprite});
        auto* flip = root.AddComponent<CharacterFlip>();
        flip->_excludedTransforms = {loom::GameObject::Create("Bar", &root)->transform()};
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    registry.Register(kThinker, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree("Thinker"));
        auto* behavior = root.AddComponent<CharacterBehavior>();
        // The main tree declares neither "Mark" nor "TargetAgents". Which of the two names exists
        // therefore tells which external tree is in place.
        behavior->_externalBehaviorTrees = {
            TestTree("Night_q7_a", R"(, {"name": "Mark", "type": "Int"})"),
            TestTree("Night_q7_b", R"(, {"name": "TargetAgents", "type": "AgentList"})")};
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    registry.Register(kStiff, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterMovement>();
        root.AddComponent<CharacterKnockback>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
    registry.Register(kWalker, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<loom::physics::Rigidbody2D>();
        root.AddComponent<loom::pathfinding::PathAgent>();
        root.AddComponent<loom::pathfinding::LocalAvoidance>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterMovement>();
        root.AddComponent<CharacterKnockback>();
        // The behaviour is the recording one, so no tree steers the walker; a test drives its
        // movement itself.
        root.AddComponent<TreeBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

// A damage record whose formula result is exactly `damage` against a
// character without defence or negation.
inline DamageActionData Hit(int32_t damage, EAttribute attribute = EAttribute::Strength) {
    DamageActionData data;
    data.FinalPotency = damage;
    data.FinalDamageMultiplier = 1.0f;
    data.MainAttribute = attribute;
    data.WeaponDamageType = EWeaponDamageType::Bullet;
    return data;
}

struct EnemyPeers : DevicesFixture {
    void SetUp() override {
        // Each device has its own resolver.
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&EnemyAssets::Shared());
        };
        RegisterEnemyTemplate();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, kGlobal);
        devices->RunFrames(10);
        // Drops what the start-up logged on both peers, so that a test's first look at a log holds
        // only its own calls.
        TakeLog(0);
        TakeLog(1);
    }

    // Spawns on the host and runs no frames, so the client's copy appears only after the test has
    // run some. `id` changes only on success: after a refused spawn, `On` still finds the enemy
    // before it.
    CharacterAgent* SpawnEnemy(std::shared_ptr<Agents::AgentSpawnData> request = nullptr,
                               const char* name = kEnemy) {
        auto in = devices->Enter(0);
        if (!request) request = std::make_shared<Agents::AgentSpawnData>();
        CharacterAgent* agent = Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(name, request);
        if (agent) id = agent->object()->id();
        return agent;
    }
    template <class T>
    T* On(size_t peer) {
        // The peer's device is entered only for the lookup and left again on return. Calls on the
        // result that depend on the current device belong inside `At`. Null means that this peer
        // has no such object or that the object has no `T`.
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Runs `body` inside the peer's device.
    template <class F>
    void At(size_t peer, F&& body) {
        auto in = devices->Enter(peer);
        body();
    }
    loom::net::NetworkId id{};
};

}  // namespace Quillmoor::Enemies::testing
