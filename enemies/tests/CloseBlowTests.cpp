// The blows of the hammer and of the starter weapon at close range, through
// the shipped content: a mission cat holding the shipped hammer, or armed
// from an empty mission loadout (which leaves it the weapon every new player
// starts a mission with), swings at a small bug, a grabber, an ittan-momen,
// a mini-bomb and the squirm queen built from their shipped templates (feet
// colliders, hit boxes, factions), each standing at a distance and in a
// direction from the cat, and in the states their attacks put them in (a bug
// clinging to the cat's head, a grabber holding the cat, an ittan-momen come
// down on the cat's own spot). The blow leaves from the cat's hand of the
// aim's quadrant, so whatever stands from the cat's feet to the blow's far
// edge must be inside it.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ArmedCatKit.h"
#include "agents/AgentDirection.h"
#include "agents/AgentManager.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/Effects.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/ProjectileSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/IttanMomenAttack.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/content/EnemyContent.h"
#include "net/NetworkTemplates.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/net/LagCompensation.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/model/Weapon.h"
#include "weapons/model/WeaponFireEvent.h"

namespace Quillmoor::Enemies::testing {
namespace {

// The hammer a cat holds once it got past the first mission.
constexpr uint16_t kBlowHammer = 11001;

// A weapon the cat swings: the primary its mission loadout names (0: none),
// the weapon it then holds, and how far from the cat's centre an enemy's hit
// box that begins there is missed: a little past the blow's far edge from
// the hand that stands most ahead of the cat.
struct HeldWeapon {
    const char* name;
    uint16_t loadout;
    uint16_t weapon;
    float pastReach;
};
constexpr HeldWeapon kHammer{"the hammer", kBlowHammer, kBlowHammer, 1.9f};
constexpr HeldWeapon kStarter{"the starter weapon", 0, kStarterWeapon, 1.6f};

struct CloseBlow : ArmedCatFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartShippedCatContent(
            "enemies-close-blow-cache",
            {SmallBugData, GrabberData, IttanMomenData, MiniBombData, "Data/Bosses/SquirmQueen.json",
             FaceHugBuff, GrabBuff, MummifyBuff, InvincibleBuff, "Data/Behaviors/SmallBug.json",
             "Data/Behaviors/Grabber.json", "Data/Behaviors/IttanMomen.json", "Data/Behaviors/MiniBomb.json",
             "Data/Behaviors/SquirmQueenTail.json",
             // The hammer and what it names, as the round loads them.
             "Data/Weapons/BigBone.json", "Data/Projectiles/BigBoneProjectile.json",
             "Data/Weapons/Display/BigBoneDisplay.json", "Data/Weapons/Sound/BigBoneSound.json"}));
        ASSERT_NE(Weapons::BaseWeaponSO::Find(kBlowHammer), nullptr) << "the hammer is shipped";
        ASSERT_NO_FATAL_FAILURE(SpawnCat({}));
        ASSERT_EQ(Arm(kHammer.loadout), kBlowHammer);
    }

    // One of `templateName` at `at`, its tree stopped so it keeps where it
    // is put and does only what the case asks of its attack; a boss is
    // opened to hits first, as its battle's start does.
    CharacterAgent* Place(const char* templateName, loom::Vector3 at) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(at);
        CharacterAgent* enemy =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(templateName, request);
        if (!enemy) return nullptr;
        if (auto* boss = enemy->GetComponent<BossBehavior>()) boss->TriggerBoss();
        if (auto* tree = enemy->GetComponent<loom::bt::BehaviorTree>()) tree->DisableBehavior();
        return enemy;
    }
    // Tells `attacker`'s attack that `victim` is its target.
    static void Target(CharacterAgent* attacker, Agents::Agent* victim) {
        attacker->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
            "TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(victim)});
    }
    // A grabber half a unit above `victim`, told to grab it, once it holds
    // it (or after the frames of the wait when it never does).
    std::pair<CharacterAgent*, GrabberAttack*> GrabberHolding(Agents::Agent* victim) {
        const loom::Vector3 there = victim->transform()->position();
        CharacterAgent* grabber = Place(GrabberTemplate, {there.x, there.y + 0.5f, there.z});
        if (!grabber) return {nullptr, nullptr};
        auto* grab = grabber->GetComponent<GrabberAttack>();
        Target(grabber, victim);
        grab->Server_InvokeAction(GrabberAttack::ActionName::GRAB);
        Pump([&] { return grab->GrabTarget() == victim; });
        return {grabber, grab};
    }
    // An enemy's hit points and the damage its health has taken, before a blow.
    struct Wounds {
        int32_t hitPoints = 0;
        int32_t dealt = 0;
    };
    static Wounds WoundsOf(CharacterAgent* enemy) {
        const auto* health = enemy->GetComponent<CharacterHealth>();
        return {health->CurrentHP(), health->DamageHistoryCount()};
    }
    // Whether a blow took hit points off `enemy` since `before`: its health
    // took a damage and its hit points fell. The fall alone does not tell:
    // a mini-bomb drops itself to one hit point once a cat is near.
    static bool Hurt(CharacterAgent* enemy, Wounds before) {
        const Wounds now = WoundsOf(enemy);
        return now.dealt > before.dealt && now.hitPoints < before.hitPoints;
    }

    void ExpectTheBlowReachesFromTheCatsSpotToItsFarEdge(const HeldWeapon& held);
    void ExpectTheBlowHurtsWhatIsOnTheCat(const HeldWeapon& held);
};

constexpr float kPi = 3.14159265f;

// How far a character's hit box stands out from its centre along `aim`, at its widest.
float HitBoxAlong(const CharacterAgent& character, loom::Vector2 aim) {
    float along = 0.0f;
    for (const loom::net::Hitbox* hitbox :
         character.gameObject()->GetComponentsInChildren<loom::net::Hitbox>())
        along =
            std::max(along, std::abs(hitbox->boxExtents.x * aim.x) + std::abs(hitbox->boxExtents.y * aim.y));
    return along;
}

// On the cat's spot (where a wrap leaves an ittan-momen), a step above it
// (a bug on its head, a grabber holding it), the distances the scripted
// players were seen to keep, and one past the blow's far edge.
struct Distance {
    float units;
    const char* name;
    bool reached;
};
constexpr Distance kDistances[] = {{0.0f, "0", true},
                                   {0.3f, "0.3", true},
                                   {0.5f, "0.5", true},
                                   {0.67f, "0.67", true},
                                   {0.8f, "0.8", true},
                                   {1.1f, "1.1", true},
                                   {0.0f, "past the far edge", false}};
// Every eighth of a turn, from the right counter-clockwise.
constexpr int kDirections = 8;

loom::Vector2 Eighth(int i) {
    const float angle = static_cast<float>(i) * 2.0f * kPi / kDirections;
    return {std::cos(angle), std::sin(angle)};
}

// Each kind standing at every distance in every direction: one blow aimed at
// it takes hit points off it, from the cat's own spot out to the blow's far
// edge, and none from an enemy whose hit box begins past that edge.
void CloseBlow::ExpectTheBlowReachesFromTheCatsSpotToItsFarEdge(const HeldWeapon& held) {
    ASSERT_EQ(Arm(held.loadout), held.weapon) << held.name;
    const struct {
        const char* templateName;
        const char* name;
    } kinds[] = {{SmallBugTemplate, "small bug"},
                 {GrabberTemplate, "grabber"},
                 {IttanMomenTemplate, "ittan-momen"},
                 {MiniBombTemplate, "mini-bomb"},
                 {SquirmQueenTemplate, "squirm queen"}};
    for (const auto& kind : kinds)
        for (const Distance& distance : kDistances)
            for (int i = 0; i < kDirections; ++i) {
                const loom::Vector2 aim = Eighth(i);
                // From where the cat stands now: an enemy put on its feet
                // pushes it a little aside.
                const loom::Vector3 at = cat->transform()->position();
                CharacterAgent* enemy = Place(kind.templateName, {at.x + 20.0f, at.y, at.z});
                ASSERT_NE(enemy, nullptr) << kind.name;
                const float units =
                    distance.reached ? distance.units : held.pastReach + HitBoxAlong(*enemy, aim);
                enemy->SetTransformPosition({at.x + aim.x * units, at.y + aim.y * units, at.z});
                Frames(1);
                ASSERT_TRUE(enemy->GetHealth() && enemy->GetHealth()->IsDamageable()) << kind.name;
                const Wounds before = WoundsOf(enemy);
                ASSERT_TRUE(Swing(aim)) << held.name << ", " << kind.name;
                EXPECT_EQ(Hurt(enemy, before), distance.reached)
                    << held.name << ": " << kind.name << " at " << distance.name << " toward " << aim.x
                    << ", " << aim.y;
                peers[0].runner->Despawn(enemy->object());
                Frames(2);
            }
}

// The states that bring these enemies onto the cat: a bug clinging to the
// cat's head, a grabber holding the cat up at its grab point, and an
// ittan-momen come down on the cat's own spot (jumped on it, then the wrap
// over). The cat's blow at each lands; a hit bug or grabber lets go.
void CloseBlow::ExpectTheBlowHurtsWhatIsOnTheCat(const HeldWeapon& held) {
    ASSERT_EQ(Arm(held.loadout), held.weapon) << held.name;
    const loom::Vector3 at = cat->transform()->position();
    auto toward = [&](CharacterAgent* enemy) {
        const loom::Vector3 from = cat->transform()->position(), to = enemy->transform()->position();
        return loom::Vector2{to.x - from.x, to.y - from.y};
    };

    CharacterAgent* bug = Place(SmallBugTemplate, {at.x + 0.5f, at.y, at.z});
    ASSERT_NE(bug, nullptr);
    auto* hug = bug->GetComponent<SmallBugAttack>();
    Target(bug, cat);
    hug->Server_InvokeAction(SmallBugAttack::ActionName::FACE_HUG);
    Pump([&] { return hug->FaceHugTarget() == cat; });
    ASSERT_EQ(hug->FaceHugTarget(), cat) << "the bug clings to the cat's head";
    // Settled on the head: its hit box is carried there from the next frames on.
    Frames(10);
    const Wounds bugBefore = WoundsOf(bug);
    ASSERT_TRUE(Swing(toward(bug)));
    EXPECT_TRUE(Hurt(bug, bugBefore))
        << held.name << ": the bug on the cat's head, " << toward(bug).y << " above it";
    EXPECT_EQ(hug->FaceHugTarget(), nullptr) << held.name << ": a hit bug lets go";
    peers[0].runner->Despawn(bug->object());
    Frames(2);

    auto [grabber, grab] = GrabberHolding(cat);
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(grab->GrabTarget(), cat) << "the grabber holds the cat";
    const Wounds grabberBefore = WoundsOf(grabber);
    const loom::Vector2 up = toward(grabber);
    ASSERT_TRUE(Swing(up));
    EXPECT_TRUE(Hurt(grabber, grabberBefore)) << held.name << ": held at " << -up.y;
    EXPECT_EQ(grab->GrabTarget(), nullptr) << held.name << ": a hit grabber lets go";
    peers[0].runner->Despawn(grabber->object());
    Frames(2);

    CharacterAgent* wrapper = Place(IttanMomenTemplate, {at.x + 0.5f, at.y, at.z});
    ASSERT_NE(wrapper, nullptr);
    auto* wrap = wrapper->GetComponent<IttanMomenAttack>();
    wrap->Server_InvokeAction("Attack");
    Pump([&] { return wrap->AttackState() == EAttackState::PreMummify; });
    ASSERT_EQ(wrap->AttackState(), EAttackState::PreMummify) << "come down on the cat";
    const Wounds onTheCat = WoundsOf(wrapper);
    ASSERT_TRUE(Swing({1.0f, 0.0f}));
    EXPECT_TRUE(Hurt(wrapper, onTheCat)) << held.name << ": jumped onto the cat";
    Pump([&] { return wrap->AttackState() == EAttackState::Mummified; });
    Pump([&] { return wrap->AttackState() == EAttackState::NotAttacking; });
    ASSERT_EQ(wrap->AttackState(), EAttackState::NotAttacking) << "the wrap is over";
    const loom::Vector2 off = toward(wrapper);
    EXPECT_LT(std::hypot(off.x, off.y), 0.05f) << "it stands on the cat's spot";
    const Wounds afterTheWrap = WoundsOf(wrapper);
    ASSERT_TRUE(Swing({0.0f, 1.0f}));
    EXPECT_TRUE(Hurt(wrapper, afterTheWrap)) << held.name << ": on the cat's spot after its wrap";
}

TEST_F(CloseBlow, TheHammersBlowHurtsWhatStandsFromTheCatsSpotToItsReachInEveryDirection) {
    ExpectTheBlowReachesFromTheCatsSpotToItsFarEdge(kHammer);
}

// The weapon a new player fights with, and a player whose mission loadout is empty.
TEST_F(CloseBlow, TheStarterWeaponsBlowHurtsWhatStandsFromTheCatsSpotToItsReachInEveryDirection) {
    ExpectTheBlowReachesFromTheCatsSpotToItsFarEdge(kStarter);
}

TEST_F(CloseBlow, TheHammersBlowHurtsTheBugOnTheCatsHeadTheGrabberHoldingItAndTheIttanMomenOnItsSpot) {
    ExpectTheBlowHurtsWhatIsOnTheCat(kHammer);
}

TEST_F(CloseBlow, TheStarterWeaponsBlowHurtsTheBugOnTheCatsHeadTheGrabberHoldingItAndTheIttanMomenOnItsSpot) {
    ExpectTheBlowHurtsWhatIsOnTheCat(kStarter);
}

// A grabber whose held cat left the game (its player went, its object back
// to the pool) lets go of it at once, and the next blow at it takes its hit
// points all the same.
TEST_F(CloseBlow, TheHammersBlowHurtsAGrabberWhoseHeldCatLeftTheGame) {
    const loom::Vector3 at = cat->transform()->position();
    auto* other =
        peers[0].runner->Spawn(std::string(Agents::MissionPlayerTemplate), {at.x + 10.0f, at.y, at.z},
                               loom::Quaternion::identity(), loom::net::PlayerRef{1});
    ASSERT_NE(other, nullptr);
    auto* held = other->GetComponent<Agents::PlayerAgent>();
    held->PlayerHealth().InitHealth(500, 500);
    held->SaveNetworkState();
    Frames(2);
    auto [grabber, grab] = GrabberHolding(held);
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(grab->GrabTarget(), held) << "the grabber holds the other cat";
    peers[0].runner->Despawn(other);
    Frames(2);
    EXPECT_FALSE(grab->Server_CheckBool(GrabberAttack::BoolName::IS_GRABBING))
        << "it lets go of what left the game, free to grab again";
    grabber->SetTransformPosition({at.x + 0.8f, at.y, at.z});
    Frames(1);
    const int32_t full = grabber->GetHealth()->CurrentHP();
    ASSERT_TRUE(Swing({1.0f, 0.0f}));
    EXPECT_LT(grabber->GetHealth()->CurrentHP(), full) << "the blow takes its hit points";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
