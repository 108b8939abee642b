// The ittan-momen of the shipped template and tree against a mission cat
// armed with the weapon every cat starts a mission with: once a wrap ends
// the ittan-momen rests where the wrap left it, on the cat's spot, for its
// tree's interval before it vanishes again, so the freed cat's blows reach
// it; swinging whenever it is free, the cat brings it down.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ArmedCatKit.h"
#include "agents/AgentManager.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/IttanMomenAttack.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/content/EnemyContent.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/AssetRef.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Frames of the peer's simulation in a second.
constexpr int kFramesPerSecond = 60;
constexpr float kTurn = 6.28318531f;

struct ShippedWrap : ArmedCatFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartShippedCatContent(
            "enemies-shipped-wrap-cache", {IttanMomenData, MummifyBuff, "Data/Behaviors/IttanMomen.json"}));
        ASSERT_NO_FATAL_FAILURE(SpawnCat({}));
        ASSERT_EQ(Arm(0), kStarterWeapon);
        mummify = loom::AssetRef<BuffData>(MummifyBuff).Get();
        ASSERT_NE(mummify, nullptr);
    }
    void TearDown() override {
        for (DeathSubscription& death : deaths) death.Unsubscribe();
        ArmedCatFixture::TearDown();
    }

    // An ittan-momen of the shipped template `away` units to the cat's
    // right, spawned as a wave spawns it: its tree running, the players'
    // side its targets.
    IttanMomenAttack* PlaceWrapper(float away, float angle = 0.0f) {
        const loom::Vector3 at = cat->transform()->position();
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({at.x + away * std::cos(angle), at.y + away * std::sin(angle), at.z});
        CharacterAgent* enemy =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(IttanMomenTemplate, request);
        if (!enemy) return nullptr;
        // What a wave's spawn request writes into the tree.
        enemy->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
            "TargetAgents", Agents::AgentManager::PlayerSideAgentList());
        wrapper = enemy;
        wrappers.push_back(enemy);
        // A fallen one may go back to the pool at once: its fall is noted when it falls.
        deaths.emplace_back().Subscribe(enemy, [this, enemy] {
            ++down;
            fallen.push_back(enemy);
        });
        return enemy->GetComponent<IttanMomenAttack>();
    }
    bool Wrapped() const {
        return cat->GetComponent<CharacterBuffController>()->Network_GetBuffCount(mummify->BuffID()) > 0;
    }
    // Frames until `done` says so, at most `seconds` of them; whether it did.
    template <class Done>
    bool Within(float seconds, Done done) {
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Toward the nearest ittan-momen still standing.
    loom::Vector2 TowardTheNearest() const {
        const loom::Vector3 from = cat->transform()->position();
        loom::Vector3 to = from;
        float nearest = -1.0f;
        for (CharacterAgent* enemy : wrappers) {
            if (std::find(fallen.begin(), fallen.end(), enemy) != fallen.end()) continue;
            const float d = (enemy->transform()->position() - from).sqrMagnitude();
            if (nearest < 0.0f || d < nearest) {
                nearest = d;
                to = enemy->transform()->position();
            }
        }
        const loom::Vector2 off{to.x - from.x, to.y - from.y};
        const float length = std::hypot(off.x, off.y);
        // Standing on the cat's own spot: any aim reaches it.
        return length < 0.05f ? loom::Vector2{1.0f, 0.0f} : loom::Vector2{off.x / length, off.y / length};
    }

    void ExpectARestAfterTheWrap(bool takenOffEarly);
    void ExpectTheFreedCatsBlowsBringDown(int count);

    const BuffData* mummify = nullptr;
    CharacterAgent* wrapper = nullptr;
    std::vector<CharacterAgent*> wrappers, fallen;
    std::vector<DeathSubscription> deaths;
    int down = 0;
};

// From the end of a wrap the cat stays free for at least the tree's
// interval, and the ittan-momen stands where it is hit (not hidden nor
// coming down) all that time; afterwards it hunts again and wraps the cat a
// second time, so the rest is a pause and not the end of its attacks. The
// rest counts from the wrap's end, however long the wrap lasted: one that
// runs out, or one taken off the cat a second after it landed.
void ShippedWrap::ExpectARestAfterTheWrap(bool takenOffEarly) {
    IttanMomenAttack* wrap = PlaceWrapper(2.0f);
    ASSERT_NE(wrap, nullptr);
    ASSERT_NE(wrap->AttackData(), nullptr);
    const float rest = wrap->AttackData()->MummifyInterval;
    ASSERT_GT(rest, 0.0f);
    ASSERT_TRUE(Within(10.0f, [&] { return Wrapped(); })) << "it wraps the cat two units away";
    if (takenOffEarly) {
        Frames(kFramesPerSecond);
        ASSERT_TRUE(Wrapped());
        cat->GetComponent<CharacterBuffController>()->Network_TryRemoveBuffInstance(wrap->MummifyBuffGuid());
    }
    ASSERT_TRUE(Within(10.0f, [&] { return !Wrapped(); })) << "the wrap ends";
    Frames(1);
    ASSERT_EQ(wrap->AttackState(), EAttackState::NotAttacking) << "the cycle is over with the wrap";

    int free = 0;
    for (; free < static_cast<int>(rest * kFramesPerSecond); ++free) {
        if (Wrapped() || wrap->AttackState() != EAttackState::NotAttacking) break;
        Frames(1);
    }
    EXPECT_GE(free, static_cast<int>(rest * kFramesPerSecond))
        << "the cat was free for " << free << " frames after the wrap, the ittan-momen then "
        << static_cast<int>(wrap->AttackState());
    const loom::Vector3 off = wrapper->transform()->position() - cat->transform()->position();
    EXPECT_LT(std::hypot(off.x, off.y), 0.05f) << "it rests on the cat's spot";

    EXPECT_TRUE(Within(rest + 5.0f, [&] { return Wrapped(); })) << "once rested, it wraps the cat again";
}

TEST_F(ShippedWrap, AfterAWrapThatRunsOutTheIttanMomenRestsOnTheCatsSpotForItsIntervalThenWrapsAgain) {
    ExpectARestAfterTheWrap(false);
}

TEST_F(ShippedWrap, AfterAWrapTakenOffEarlyTheIttanMomenRestsOnTheCatsSpotForItsIntervalThenWrapsAgain) {
    ExpectARestAfterTheWrap(true);
}

// The cat swings at the nearest ittan-momen standing whenever it is free
// to (a wrapped cat cannot): its blows take the hit points of one, and of as
// many as a wave sends at once, down to none within a few of their cycles.
void ShippedWrap::ExpectTheFreedCatsBlowsBringDown(int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(PlaceWrapper(2.0f + static_cast<float>(i), static_cast<float>(i) * kTurn / 5.0f), nullptr);
        ASSERT_GT(wrappers.back()->GetComponent<CharacterHealth>()->CurrentHP(), 0);
    }
    auto standing = [&] { return count - down; };
    int blows = 0, wrappedSeconds = 0;
    for (int second = 0; second < 120 && standing() > 0; ++second) {
        if (Wrapped()) {
            ++wrappedSeconds;
            Frames(kFramesPerSecond);
            continue;
        }
        // Two blows a second, each aimed where the nearest one stands now.
        for (int i = 0; i < 2 && standing() > 0; ++i) blows += Swing(TowardTheNearest()) ? 1 : 0;
    }
    EXPECT_EQ(standing(), 0) << count << " ittan-momen: after " << blows << " blows and " << wrappedSeconds
                             << " seconds wrapped";
}

TEST_F(ShippedWrap, TheFreedCatsBlowsBringTheIttanMomenDown) {
    ExpectTheFreedCatsBlowsBringDown(1);
}

// As many as 2-1's wave sends at once.
TEST_F(ShippedWrap, TheFreedCatsBlowsBringDownAWavesIttanMomen) {
    ExpectTheFreedCatsBlowsBringDown(4);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
