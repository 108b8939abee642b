// The grabber and the ittan-momen on a host and a client: the grabber
// carries a victim without colliders and lets go when hit by damage only;
// the ittan-momen's cycle hits, misses, and leaves no victim when killed.

#include "AttackKindsKit.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/IttanMomenAttack.h"

namespace Quillmoor::Enemies::testing {
namespace {

inline constexpr const char* kGrabber = "EnemiesTest.Grabber";
inline constexpr const char* kIttanMomen = "EnemiesTest.IttanMomen";

void RegisterKinds() {
    auto& registry = loom::TemplateRegistry::Instance();
    // Both kinds are registered together, so finding the first is enough to skip the second when a
    // later test comes through here.
    if (registry.Has(kGrabber)) return;
    registry.Register(kGrabber, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterKnockback>();
        auto* attack = root.AddComponent<GrabberAttack>();
        // The very object the tests pass to `HasBuff`, so the buff they look for is the one this
        // attack gives.
        attack->_grabBuffData = &KindAssets::Shared().grabBuff;
        // Left at the root's own position, so the victim's offset from it is also its offset from
        // the grabber.
        attack->_grabPoint = loom::GameObject::Create("GrabPoint", &root)->transform();
        // The tree has to declare each variable the fixture or the attack writes. The test reads
        // the range and the speed back from here, while the wind-up stays with the attack and is
        // no tree variable.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
            "Grabber",
            R"(, {"name": "TargetAgents", "type": "AgentList"}, {"name": "GrabRange", "type": "Float"},
                {"name": "GrabMovementSpeed", "type": "Float"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().grabberData);
    });
    registry.Register(kIttanMomen, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        auto* attack = root.AddComponent<IttanMomenAttack>();
        attack->_mummifyBuffData = &KindAssets::Shared().mummifyBuff;
        attack->_feetCollider = loom::GameObject::Create("Feet", &root);
        attack->_groundDisplay = loom::GameObject::Create("Shadow", &root);
        root.AddComponent<TestFadeOut>();  // a dead one stays 1.5 s
        // Declares no "TargetAgents", and the wrap tests supply no target either: the attack finds
        // its victim on its own.
        root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree(
            "IttanMomen",
            R"(, {"name": "MummifyRange", "type": "Float"}, {"name": "MummifyInterval", "type": "Float"})"));
        root.AddComponent<CharacterBehavior>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&KindAssets::Shared().ittanMomenData);
    });
}

// Puts a victim three units from a grabber and names it as the only target. The tuning goes into
// the shared data before the grabber is placed, because its tree variables are filled from that
// data; the templates too must be registered before `Place` asks for them.
struct GrabPeers : KindPeers {
    void SetUp() override {
        auto& data = KindAssets::Shared().grabber;
        data.GrabRange = 1.0f;
        data.GrabAnticipationDuration = 0.4f;
        data.GrabMovementSpeed = 1.5f;
        RegisterKinds();
        KindPeers::SetUp();
        victim = Place(kVictim, 3.0f);
        grabber = Place(kGrabber, 0.0f);
        At(0, [&] {
            Of<CharacterBehavior>(0, grabber)
                ->Server_TrySetVariable(
                    "TargetAgents",
                    Agents::AgentList{loom::Handle<Agents::Agent>(Of<CharacterAgent>(0, victim))});
        });
    }
    GrabberAttack* Grabber(size_t peer) { return Of<GrabberAttack>(peer, grabber); }
    // Reads two separate signs on one peer, the collider source and the parent transform, and is
    // true only when both hold. If just one holds, the expectation inside fails, so even a call
    // that expects false catches a half-finished release. A grabber that is already gone counts as
    // not holding, but the victim must still exist on that peer.
    bool Held(size_t peer) {
        bool held = false;
        At(peer, [&] {
            auto* agent = Of<CharacterAgent>(peer, victim);
            const auto& sources = agent->DisableColliderSources();
            const bool grabbed = std::find(sources.begin(), sources.end(),
                                           Agents::EDisableCollidersSource::IsGrabbed) != sources.end();
            GrabberAttack* attack = Grabber(peer);
            const bool hanging = attack && agent->transform()->parent() == attack->_grabPoint;
            EXPECT_EQ(grabbed, hanging) << "peer " << peer << ": colliders go with the hanging";
            if (hanging) {
                // The body hangs by half its height below the grab point, so 0.6 goes with a
                // height of 1.2. The position is local and does not depend on where the grabber
                // stands.
                EXPECT_NEAR(agent->transform()->localPosition().y, -0.6f, 1e-5f);
            }
            held = grabbed && hanging;
        });
        return held;
    }
    loom::net::NetworkId victim{}, grabber{};
};

TEST_F(GrabPeers, TheGrabberCarriesTheNearestTargetAfterItsWindUpAndKeepsIt) {
    At(0, [&] {
        auto* behavior = Of<CharacterBehavior>(0, grabber);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("GrabRange"), 1.0f);
        EXPECT_EQ(behavior->Server_TryGetVariable<float>("GrabMovementSpeed"), 1.5f);
        // 0.4 s at 60 ticks a second is 24 ticks.
        EXPECT_EQ(Grabber(0)->AnticipationTicks(), 24);
    });
    int32_t asked = 0;
    At(0, [&] {
        // The tick is read in the same step as the request, so the offsets below count from the
        // grab itself.
        asked = peers[0].runner->tick();
        Grabber(0)->Server_InvokeAction("Grab");
    });
    // One tick short of the 24. By tick 30 the victim is held although it stood three units off
    // and `GrabRange` is 1: the action does not check the range, which is there for the tree.
    RunUntil(asked + 23);
    EXPECT_FALSE(Held(0)) << "three units away, still winding up";
    RunUntil(asked + 30);
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(1));
    EXPECT_TRUE(HasBuff(victim, KindAssets::Shared().grabBuff));

    At(0, [&] {
        Grabber(0)->Server_InvokeAction("Grab");
        Core::Projectiles::KnockbackActionData push;
        Grabber(0)->OnEnterHitbox(push);
    });
    // Longer than a wind-up of 24 ticks, so a second grab, had it started one, would have run its
    // course by now.
    devices->RunFrames(40);
    EXPECT_TRUE(Held(0)) << "a second grab and a knockback change nothing";
    EXPECT_TRUE(Held(1));

    At(0, [&] {
        auto hit = Damage(3);
        Grabber(0)->OnEnterHitbox(hit);
    });
    // A few frames for the release to reach the client as well. The same method took the knockback
    // above without effect, so it is the kind of hit that decides.
    devices->RunFrames(3);
    EXPECT_FALSE(Held(0));
    EXPECT_FALSE(Held(1)) << "the client lets go too";
    EXPECT_FALSE(HasBuff(victim, KindAssets::Shared().grabBuff));
    At(0, [&] { EXPECT_FALSE(Grabber(0)->Server_CheckBool("IsGrabbing")); });
}

TEST_F(GrabPeers, AGrabberDyingWhileHoldingLetsGo) {
    At(0, [&] { Grabber(0)->Server_InvokeAction("Grab"); });
    devices->RunFrames(30);
    // Without this the checks after the kill would pass even if the grab had never happened. The
    // kill goes through the health component and not through `OnEnterHitbox`, so it covers another
    // way to let go.
    ASSERT_TRUE(Held(0));
    At(0, [&] { Of<CharacterHealth>(0, grabber)->Network_Kill(); });
    devices->RunFrames(3);
    EXPECT_FALSE(Held(0));
    EXPECT_FALSE(Held(1));
}

// Sets the clock the wrap tests count by: 1 s hidden is 60 ticks and 0.5 s before the wrap is 30,
// so it lands about 90 ticks after the request. The victim at (4, 1) is about 4.1 units away,
// inside the range of 6.
struct WrapPeers : KindPeers {
    void SetUp() override {
        auto& data = KindAssets::Shared().ittanMomen;
        data.MummifyInterval = 4.0f;
        data.MummifyRange = 6.0f;
        data.MummifySuccessRange = 1.0f;
        data.HideDuration = 1.0f;
        data.PreMummifyDuration = 0.5f;
        RegisterKinds();
        KindPeers::SetUp();
        victim = Place(kVictim, 4.0f, 1.0f);
        ittanMomen = Place(kIttanMomen, 0.0f);
    }
    IttanMomenAttack* Wrapper(size_t peer) { return Of<IttanMomenAttack>(peer, ittanMomen); }
    EAttackState State(size_t peer) {
        EAttackState state{};
        At(peer, [&] { state = Wrapper(peer)->AttackState(); });
        return state;
    }
    // Moves the host's copy only. The z of 2 is the one spawned enemies stand at.
    void MoveVictim(float x, float y) {
        At(0, [&] { Of<CharacterAgent>(0, victim)->SetTransformPosition({x, y, 2.0f}); });
    }
    loom::net::NetworkId victim{}, ittanMomen{};
};

TEST_F(WrapPeers, AWrapLandsOnAVictimInReachAndEndsWhereTheVictimIs) {
    At(0, [&] {
        EXPECT_EQ(Of<CharacterBehavior>(0, ittanMomen)->Server_TryGetVariable<float>("MummifyRange"), 6.0f);
        Wrapper(0)->Server_InvokeAction("Attack");
    });
    // No frame has run since the request, so this is still its tick.
    const int32_t asked = Tick();
    devices->RunFrames(3);
    EXPECT_EQ(State(0), EAttackState::Hidden);
    EXPECT_EQ(State(1), EAttackState::Hidden);
    At(1, [&] { EXPECT_FALSE(Wrapper(1)->_groundDisplay->activeSelf()) << "hidden on the client too"; });
    // Just past the 60 hidden ticks; 95, further down, is just past the 90 at which the wrap
    // lands.
    RunUntil(asked + 61);
    EXPECT_EQ(State(0), EAttackState::PreMummify);
    At(0,
       [&] { EXPECT_NEAR(Wrapper(0)->transform()->position().x, 4.0f, 1e-4f) << "jumped onto the victim"; });
    RunUntil(asked + 95);
    EXPECT_EQ(State(0), EAttackState::Mummified);
    At(0, [&] { EXPECT_TRUE(Wrapper(0)->Server_CheckBool("IsMummifying")); });
    EXPECT_TRUE(HasBuff(victim, KindAssets::Shared().mummifyBuff));

    MoveVictim(5.0f, 3.0f);
    At(0, [&] {
        auto* buffs = Of<CharacterBuffController>(0, victim);
        // The test ends the buff itself, by the guid the attack kept. Nothing tells the attack
        // directly: it has to notice within the next frames and then move to the victim's new
        // place.
        buffs->Network_TryRemoveBuffInstance(Wrapper(0)->MummifyBuffGuid());
    });
    devices->RunFrames(3);
    EXPECT_EQ(State(0), EAttackState::NotAttacking);
    At(0, [&] {
        EXPECT_FALSE(Wrapper(0)->Server_CheckBool("IsMummifying"));
        EXPECT_EQ(Wrapper(0)->MummifiedAgent(), nullptr);
        EXPECT_NEAR(Wrapper(0)->transform()->position().x, 5.0f, 1e-4f) << "it stands where the victim is";
        EXPECT_NEAR(Wrapper(0)->transform()->position().y, 3.0f, 1e-4f);
    });
}

TEST_F(WrapPeers, AVictimThatIsGoneEndsTheWrapAsFinished) {
    At(0, [&] { Wrapper(0)->Server_InvokeAction("Attack"); });
    const int32_t asked = Tick();
    RunUntil(asked + 95);
    ASSERT_EQ(State(0), EAttackState::Mummified);
    // The victim's object goes while the wrap still refers to it. The attack must end on both
    // peers and clear its guid, with no victim left to stand beside.
    At(0, [&] { peers[0].runner->Despawn(Of<CharacterAgent>(0, victim)->object()); });
    devices->RunFrames(3);
    EXPECT_EQ(State(0), EAttackState::NotAttacking);
    EXPECT_EQ(State(1), EAttackState::NotAttacking);
    At(0, [&] { EXPECT_TRUE(Wrapper(0)->MummifyBuffGuid().IsEmpty()); });
}

TEST_F(WrapPeers, AVictimThatWalksOutOfReachIsMissed) {
    At(0, [&] { Wrapper(0)->Server_InvokeAction("Attack"); });
    const int32_t asked = Tick();
    RunUntil(asked + 62);
    ASSERT_EQ(State(0), EAttackState::PreMummify);
    // The attack has already jumped to x = 4, so the victim is now two units away, beyond the
    // success range of 1. The move has to fall between ticks 60 and 90, after the jump and before
    // the landing, hence the check of the state above.
    MoveVictim(6.0f, 1.0f);
    RunUntil(asked + 95);
    EXPECT_EQ(State(0), EAttackState::NotAttacking);
    EXPECT_FALSE(HasBuff(victim, KindAssets::Shared().mummifyBuff));
}

TEST_F(WrapPeers, KilledMidCycleItLeavesNoVictimAndNeverWraps) {
    At(0, [&] { Wrapper(0)->Server_InvokeAction("Attack"); });
    const int32_t asked = Tick();
    RunUntil(asked + 70);
    ASSERT_EQ(State(0), EAttackState::PreMummify);
    At(0, [&] { Of<CharacterHealth>(0, ittanMomen)->Network_Kill(); });
    RunUntil(asked + 100);
    EXPECT_EQ(State(0), EAttackState::NotAttacking);
    EXPECT_EQ(State(1), EAttackState::NotAttacking);
    At(0, [&] {
        EXPECT_EQ(Wrapper(0)->MummifiedAgent(), nullptr);
        EXPECT_TRUE(Wrapper(0)->MummifyBuffGuid().IsEmpty());
        Wrapper(0)->Server_InvokeAction("Attack");
        EXPECT_EQ(Wrapper(0)->AttackState(), EAttackState::NotAttacking) << "a dead one starts no cycle";
    });
    EXPECT_FALSE(HasBuff(victim, KindAssets::Shared().mummifyBuff)) << "the pending wrap was dropped";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
