// The hammer's blow at close range, through the shipped content: a mission
// cat holding the shipped hammer swings at a grabber, an ittan-momen and the
// squirm queen built from their shipped templates (feet colliders, hit boxes,
// factions), each standing at a distance and in a direction from the cat, in
// the states their attacks put them in (a grabber holding the cat, an
// ittan-momen come down on the cat's own spot). The blow leaves from the
// cat's hand of the aim's quadrant, so whatever stands from the cat's feet
// to the blow's far edge must be inside it.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ShippedContentKit.h"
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
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/BossContent.h"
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

struct CloseBlow : ShippedContentFixture {
    void SetUp() override {
        RegisterEnemyContentTypes();
        RegisterBuffAssetTypes();
        Agents::RegisterCharacterDataTypes();
        Weapons::RegisterWeaponDefinitionTypes();
        Core::Projectiles::RegisterProjectileAssetTypes();
        ASSERT_NO_FATAL_FAILURE(StartWithShippedContent("enemies-close-blow-cache"));
        std::vector<loom::content::AsyncOperation> loads;
        const std::vector<std::string> keys = {
            GrabberData, IttanMomenData, "Data/Bosses/SquirmQueen.json", GrabBuff, MummifyBuff,
            "Data/Behaviors/Grabber.json", "Data/Behaviors/IttanMomen.json",
            "Data/Behaviors/SquirmQueenTail.json", "Data/AgentDataManager.json",
            // The hammer and what it names, as the round loads them.
            "Data/Weapons/BigBone.json", "Data/Projectiles/BigBoneProjectile.json",
            "Data/Weapons/Display/BigBoneDisplay.json", "Data/Weapons/Sound/BigBoneSound.json"};
        for (const std::string& key : keys) loads.push_back(content.LoadUntyped(key));
        Pump([&] { return AllDone(loads); });
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_NE(loads[i].AssetResult(), nullptr) << keys[i] << ": " << loads[i].ErrorMessage();
        auto settings = content.LoadAssetAsync<AgentDataManagerSettings>("Data/AgentDataManager.json");
        Pump([&] { return settings.IsDone(); });
        ASSERT_NE(settings.Result(), nullptr) << settings.ErrorMessage();
        agentData = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        agentData->ApplySettings(*settings.Result());
        ASSERT_NE(Weapons::BaseWeaponSO::Find(kBlowHammer), nullptr) << "the hammer is shipped";
        Core::Projectiles::InstallPlayerHitboxReceivers();
        Weapons::InstallPlayerWeaponController();
        Agents::RegisterAgentTemplates();
        RegisterEnemyTemplates();
        auto* object = peers[0].runner->Spawn(std::string(Agents::MissionPlayerTemplate), {},
                                              loom::Quaternion::identity(), peers[0].runner->localPlayer());
        ASSERT_NE(object, nullptr);
        cat = object->GetComponent<Agents::PlayerAgent>();
        weapons = object->GetComponent<Weapons::AgentWeaponController>();
        ASSERT_TRUE(cat && weapons);
        // Standing, as a room's player is once its record arrived.
        cat->PlayerHealth().InitHealth(500, 500);
        cat->SaveNetworkState();
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(kBlowHammer, 1);
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        Frames(5);
        ASSERT_EQ(weapons->Network_ActiveWeapon().BaseWeaponID(), kBlowHammer);
    }
    void TearDown() override {
        Weapons::AgentWeaponController::WeaponPropertiesOf = nullptr;
        Agents::PlayerWeaponExtension = nullptr;
        Networking::TeamPlayerExtension = nullptr;
        in.reset();
        devices.reset();
    }

    void Frames(int count) {
        int frames = 0;
        Pump([&] { return ++frames > count; });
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
    // A grabber half a unit above `victim`, told to grab it, once it holds
    // it (or after the frames of the wait when it never does).
    std::pair<CharacterAgent*, GrabberAttack*> GrabberHolding(Agents::Agent* victim) {
        const loom::Vector3 there = victim->transform()->position();
        CharacterAgent* grabber = Place(GrabberTemplate, {there.x, there.y + 0.5f, there.z});
        if (!grabber) return {nullptr, nullptr};
        auto* grab = grabber->GetComponent<GrabberAttack>();
        grabber->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
            "TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(victim)});
        grab->Server_InvokeAction(GrabberAttack::ActionName::GRAB);
        Pump([&] { return grab->GrabTarget() == victim; });
        return {grabber, grab};
    }
    // One blow of the hammer aimed along `aim`: the shot its weapon fires
    // on a press, sent down the controller's fire road, which places it at
    // the hand of the aim's quadrant; then the frames of the blow's life.
    bool Swing(loom::Vector2 aim) {
        const Core::Weapons::Weapon* hammer = weapons->ActiveWeaponModel();
        if (!hammer || !hammer->Properties()) return false;
        const Core::Weapons::IndexedProjectile shot = hammer->Properties()->GetDefaultProjectile();
        Core::Weapons::WeaponFireEvent blow;
        blow.Projectiles.push_back({shot.Index, shot.Projectile});
        const int32_t before = weapons->Network_FireCount();
        cat->GetComponent<Agents::AgentDirection>()->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(
            aim);
        weapons->Network_OnFireEvent(blow);
        Frames(30);
        return weapons->Network_FireCount() > before;
    }

    AgentDataManager* agentData = nullptr;
    Agents::PlayerAgent* cat = nullptr;
    Weapons::AgentWeaponController* weapons = nullptr;
};

constexpr float kPi = 3.14159265f;

// How far a character's hit box stands out from its centre, at its widest.
float HitBoxHalf(const CharacterAgent& character) {
    float half = 0.0f;
    for (const loom::net::Hitbox* hitbox :
         character.gameObject()->GetComponentsInChildren<loom::net::Hitbox>())
        half = std::max({half, std::abs(hitbox->boxExtents.x), std::abs(hitbox->boxExtents.y)});
    return half;
}

struct Distance {
    float units;
    const char* name;
    bool reached;
};
// On the cat's spot (where a wrap leaves an ittan-momen), the distances the
// scripted players were seen to keep, and one well past the blow's far edge
// (the last: its hit box's near side that far from the cat).
constexpr Distance kDistances[] = {{0.0f, "0", true},
                                   {0.67f, "0.67", true},
                                   {0.8f, "0.8", true},
                                   {1.1f, "1.1", true},
                                   {2.4f, "2.4 past its hit box's near side", false}};
// Every eighth of a turn, from the right counter-clockwise.
constexpr int kDirections = 8;

loom::Vector2 Eighth(int i) {
    const float angle = static_cast<float>(i) * 2.0f * kPi / kDirections;
    return {std::cos(angle), std::sin(angle)};
}

// A standing grabber, ittan-momen and queen, each at every distance in
// every direction: one blow aimed at it takes hit points off it, from the
// cat's own spot out to its reach, and none beyond.
TEST_F(CloseBlow, TheHammersBlowHurtsWhatStandsFromTheCatsSpotToItsReachInEveryDirection) {
    const loom::Vector3 at = cat->transform()->position();
    const struct {
        const char* templateName;
        const char* name;
    } kinds[] = {{GrabberTemplate, "grabber"},
                 {IttanMomenTemplate, "ittan-momen"},
                 {SquirmQueenTemplate, "squirm queen"}};
    for (const auto& kind : kinds)
        for (const Distance& distance : kDistances)
            for (int i = 0; i < kDirections; ++i) {
                const loom::Vector2 aim = Eighth(i);
                CharacterAgent* enemy = Place(kind.templateName, {at.x + 20.0f, at.y, at.z});
                ASSERT_NE(enemy, nullptr) << kind.name;
                const float units = distance.reached ? distance.units : distance.units + HitBoxHalf(*enemy);
                enemy->SetTransformPosition({at.x + aim.x * units, at.y + aim.y * units, at.z});
                Frames(1);
                Agents::IHealth* health = enemy->GetHealth();
                ASSERT_TRUE(health && health->IsDamageable()) << kind.name;
                const int32_t full = health->CurrentHP();
                ASSERT_TRUE(Swing(aim)) << kind.name;
                EXPECT_EQ(health->CurrentHP() < full, distance.reached)
                    << kind.name << " at " << distance.name << " toward " << aim.x << ", " << aim.y;
                peers[0].runner->Despawn(enemy->object());
                Frames(2);
            }
}

// The states that bring these enemies onto the cat: a grabber holding the cat
// up at its grab point, and an ittan-momen come down on the cat's own spot
// (jumped on it, then the wrap over). The cat's blow at it lands, and a
// grabber hit lets go.
TEST_F(CloseBlow, TheHammersBlowHurtsTheGrabberHoldingTheCatAndTheIttanMomenOnItsSpot) {
    const loom::Vector3 at = cat->transform()->position();
    auto [grabber, grab] = GrabberHolding(cat);
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(grab->GrabTarget(), cat) << "the grabber holds the cat";
    const loom::Vector3 held = cat->transform()->position();
    const loom::Vector3 grabbing = grabber->transform()->position();
    const int32_t grabberFull = grabber->GetHealth()->CurrentHP();
    ASSERT_TRUE(Swing({grabbing.x - held.x, grabbing.y - held.y}));
    EXPECT_LT(grabber->GetHealth()->CurrentHP(), grabberFull) << "held at " << held.y - grabbing.y;
    EXPECT_EQ(grab->GrabTarget(), nullptr) << "a hit grabber lets go";
    peers[0].runner->Despawn(grabber->object());
    Frames(2);

    CharacterAgent* wrapper = Place(IttanMomenTemplate, {at.x + 0.5f, at.y, at.z});
    ASSERT_NE(wrapper, nullptr);
    auto* wrap = wrapper->GetComponent<IttanMomenAttack>();
    wrap->Server_InvokeAction("Attack");
    Pump([&] { return wrap->AttackState() == EAttackState::PreMummify; });
    ASSERT_EQ(wrap->AttackState(), EAttackState::PreMummify) << "come down on the cat";
    const int32_t onTheCat = wrapper->GetHealth()->CurrentHP();
    ASSERT_TRUE(Swing({1.0f, 0.0f}));
    EXPECT_LT(wrapper->GetHealth()->CurrentHP(), onTheCat) << "jumped onto the cat";
    Pump([&] { return wrap->AttackState() == EAttackState::Mummified; });
    Pump([&] { return wrap->AttackState() == EAttackState::NotAttacking; });
    ASSERT_EQ(wrap->AttackState(), EAttackState::NotAttacking) << "the wrap is over";
    const loom::Vector3 left = wrapper->transform()->position();
    const loom::Vector3 own = cat->transform()->position();
    EXPECT_LT(std::hypot(left.x - own.x, left.y - own.y), 0.05f) << "it stands on the cat's spot";
    const int32_t afterTheWrap = wrapper->GetHealth()->CurrentHP();
    ASSERT_TRUE(Swing({0.0f, 1.0f}));
    EXPECT_LT(wrapper->GetHealth()->CurrentHP(), afterTheWrap) << "on the cat's spot after its wrap";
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
