/*
 * Supplies the definitions, the victim template and the two-peer fixture that tests of these
 * attacks build on. KindPeers makes KindAssets the asset resolver as each peer starts, so the
 * string references inside the definitions lead back to the objects held here, and other requests
 * go on to EnemyAssets. Tests place characters on the host, keep their network ids, and look them
 * up again on either peer through Of and HP. The helpers that read state enter the peer's context
 * first.
 */
#pragma once
// A host and a client with the definitions and buffs of the enemies with a
// trick of their own, and a victim on the players' side: a character with
// health, a real buff list, a display anchor and a collider, whom the
// attacks cling to, grab, wrap and carry.

#include <string>
#include <typeindex>

#include "EnemyTestKit.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Enemies::testing {

inline constexpr const char* kVictim = "EnemiesTest.Victim";

struct KindAssets final : loom::AssetResolver {
    EffectSO lasting;  // a minute
    EffectSO brief;    // a quarter of a second
    BuffData hugBuff, grabBuff, mummifyBuff, briefBuff, invincibleBuff, catchBuff;
    Agents::SmallBugAttackData smallBug;
    Agents::GrabberAttackData grabber;
    Agents::IttanMomenAttackData ittanMomen;
    Agents::MiniBombAttackData miniBomb;
    Agents::MotherBombAttackData motherBomb;
    Agents::SquirollAttackData squiroll;
    Agents::CharacterData smallBugData, grabberData, ittanMomenData, miniBombData, motherBombData,
        squirollData;

    // Buffs and definitions refer to their parts by key, not by pointer. A key used here needs its
    // match in Resolve, or the request passes on to the shared assets.
    KindAssets() {
        lasting._effectDuration = 60.0f;
        brief._effectDuration = 0.25f;
        // The effect named by the key sets how long a buff lasts, not this helper: briefBuff goes
        // through it too and gets the quarter second of "brief".
        auto lastingBuff = [&](BuffData& buff, uint8_t id, const char* effect) {
            buff._buffID = id;
            buff._effects = {loom::AssetRef<EffectSO>(effect)};
        };
        lastingBuff(hugBuff, 21, "lasting");
        lastingBuff(grabBuff, 22, "lasting");
        lastingBuff(mummifyBuff, 23, "lasting");
        lastingBuff(briefBuff, 24, "brief");
        lastingBuff(invincibleBuff, 25, "lasting");
        lastingBuff(catchBuff, 26, "lasting");
        const Agents::CharacterData& base = EnemyAssets::Shared().data;
        auto define = [&](Agents::CharacterData& data, const char* id, const char* component) {
            // The copy comes first because it overwrites the whole definition. The id and the
            // extra component are then added on top of the base's own components, and the shared
            // base stays unchanged.
            data = base;
            data._characterID = id;
            data._characterDataComponents.push_back(
                loom::AssetRef<Agents::CharacterDataComponent>(component));
        };
        define(smallBugData, "e10", "smallBug");
        define(grabberData, "e11", "grabber");
        define(ittanMomenData, "e12", "ittanMomen");
        define(miniBombData, "e13", "miniBomb");
        define(motherBombData, "e14", "motherBomb");
        define(squirollData, "e15", "squiroll");
    }
    // Keys are matched within one requested type, given as the type id of a pointer. "lasting"
    // asked for as a component matches nothing here and goes to the shared assets.
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type == std::type_index(typeid(EffectSO*))) {
            if (key == "lasting") return &lasting;
            if (key == "brief") return &brief;
        }
        if (type == std::type_index(typeid(Agents::CharacterDataComponent*))) {
            if (key == "smallBug") return &smallBug;
            if (key == "grabber") return &grabber;
            if (key == "ittanMomen") return &ittanMomen;
            if (key == "miniBomb") return &miniBomb;
            if (key == "motherBomb") return &motherBomb;
            if (key == "squiroll") return &squiroll;
        }
        return EnemyAssets::Shared().Resolve(type, key);
    }
    // One instance serves both peers and every test in the process, so a value changed in one test
    // is still changed in the next.
    static KindAssets& Shared() {
        static KindAssets assets;
        return assets;
    }
};

inline void RegisterVictimTemplate() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Each test's SetUp comes through here while the registry outlives the test, so a name already
    // present is left alone.
    if (registry.Has(kVictim)) return;
    registry.Register(kVictim, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterBuffController>();
        auto* feet = root.AddComponent<loom::physics::CircleCollider2D>();
        auto* prop = loom::GameObject::Create("Prop", &root)->transform();
        // What a lunge touches: a body collider under the agent.
        loom::GameObject::Create("Body", &root)
            ->AddComponent<loom::physics::CircleCollider2D>()
            ->SetIsTrigger(true);
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        auto* agent = root.AddComponent<CharacterAgent>();
        agent->SetCharacterData(&EnemyAssets::Shared().data);
        // One child transform serves as all three display anchors.
        agent->SetDisplayAnchors(prop, prop, prop);
        // Only the feet collider is handed to the agent; the trigger on "Body" is left out.
        agent->SetColliders({feet});
        agent->SetHeight(1.2f);
    });
}

struct KindPeers : EnemyPeers {
    void SetUp() override {
        // The hook must be in place before StartPeers, which brings the peers up.
        beforeStart = [](size_t, loom::net::NetworkRunner&) {
            loom::AssetResolver::SetCurrent(&KindAssets::Shared());
        };
        RegisterEnemyTemplate();
        RegisterVictimTemplate();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        Spawn(0, kGlobal);
        devices->RunFrames(10);
        // The start-up lines of both peers are taken and dropped, so a test that takes a log later
        // starts from its own lines.
        TakeLog(0);
        TakeLog(1);
    }
    static std::shared_ptr<Agents::AgentSpawnData> SpawnAt(float x, float y = 0.0f) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, y, 2.0f});
        return request;
    }
    // Spawns on the host and lets the client see it; the network id of each.
    loom::net::NetworkId Place(const char* name, float x, float y = 0.0f) {
        CharacterAgent* agent = SpawnEnemy(SpawnAt(x, y), name);
        EXPECT_NE(agent, nullptr) << name;
        devices->RunFrames(3);
        return id;
    }
    // Null when the peer does not know the object or the object lacks the component. The peer's
    // context is left again on return, so callers enter it anew before they use the pointer, as HP
    // does.
    template <class T>
    T* Of(size_t peer, loom::net::NetworkId object) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* found = peers[peer].runner->FindObject(object);
        return found ? found->GetComponent<T>() : nullptr;
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    void RunUntil(int32_t tick) {
        // The cap of 2000 frames ends the loop if the tick stops advancing; it then returns
        // without reporting that the tick was not reached.
        for (int guard = 0; guard < 2000 && Tick() < tick; ++guard) devices->RunFrame();
    }
    // A missing object or health gives -1, which keeps it apart from a character at 0.
    int32_t HP(loom::net::NetworkId object, size_t peer = 0) {
        auto* health = Of<CharacterHealth>(peer, object);
        auto in = devices->Enter(peer);
        return health ? health->CurrentHP() : -1;
    }
    // Asks the host only. False also covers an object that is gone or has no buff list.
    bool HasBuff(loom::net::NetworkId object, const BuffData& buff) {
        auto* buffs = Of<CharacterBuffController>(0, object);
        auto in = devices->Enter(0);
        return buffs && buffs->Network_HasBuff(buff._buffID);
    }
};

// The damage record a shot would carry, for a hit handed to a receiver.
inline Core::Projectiles::DamageActionData Damage(int32_t potency) {
    Core::Projectiles::DamageActionData data;
    data.FinalPotency = potency;
    data.FinalDamageMultiplier = 1.0f;
    return data;
}

}  // namespace Quillmoor::Enemies::testing
