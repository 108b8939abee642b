// The equip-weapon stage: one networked cat model on the home-space runner,
// the look of the chosen cat (else the NFT cat, else cat 0), the weapon of
// the screen's page, the equip sound of guns only, the half-second moves
// of the model and the camera between the screen's pages, and the volley of
// harmless shots the shown gun of the hub player fires on the main page.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <algorithm>
#include <cmath>

#include "agents/player/PlayerManager.h"
#include "agents/records/PlayerUtilities.h"
#include "agents/tests/AgentTestKit.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/LoadoutEvents.h"
#include "home/appearance/LocalFakeFireController.h"
#include "home/scene/CharacterPanel.h"
#include "home/tests/HomeDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Home::testing {
namespace {

using Core::Weapons::WeaponProperties;
using Core::Weapons::Models::EWeaponType;

// Registry keys of the two templates ArmLocalPlayer spawns, the armed player and the player
// manager.
inline constexpr const char* kArmedPlayer = "HomeTest.ArmedPlayer";
inline constexpr const char* kPlayers = "HomeTest.Players";

// A gun of `count` shots `spread` degrees apart and `displace` units side by
// side, dispersing up to `dispersion` degrees; no default projectile when asked.
std::shared_ptr<const WeaponProperties> Gun(int32_t count, int32_t spread, float displace, float dispersion,
                                            bool withProjectile = true) {
    // Built through a mutable pointer and handed out as const, so a test changes the hub player's
    // gun by giving it a new one and not by editing this one.
    auto gun = std::make_shared<WeaponProperties>();
    gun->WithBaseWeaponID(1002)
        .WithFireProperties(
            Core::Weapons::WeaponFireProperties().WithCount(count).WithSpread(spread).WithDisplace(displace))
        .WithDispersionProperties(Core::Weapons::WeaponDispersionProperties().WithMaxDispersion(dispersion));
    // A gun without these properties still has a count and a spread, but its volley comes out
    // empty; the last case of the spread test relies on that.
    if (withProjectile)
        gun->WithDefaultProjectileProperties(
            std::make_shared<Core::Projectiles::WeaponProjectileProperties>());
    return gun;
}

// Fixture for the stage. It owns the weapon and cat definitions, while AgentDataManager lists them
// by raw pointer, so the two vectors must outlive the managers. TearDown drops the managers
// through `home` while both vectors are still full. Test bodies enter device 0 themselves before
// they touch the stage.
struct EquipWeaponStage : Agents::testing::DevicesFixture {
    std::unique_ptr<HomeDevice> home;
    std::vector<std::unique_ptr<Weapons::BaseWeaponSO>> weapons;
    std::vector<std::unique_ptr<CatCharacterSO>> cats;
    CharacterPanel* panel = nullptr;
    IMessageHub* hub = nullptr;

    void SetUp() override {
        gameSessionType = EGameSessionType::HomeSpace;
        StartPeers({loom::net::GameMode::Single});
        auto in = devices->Enter(0);
        // Comes before the Instance() call below, because HomeDevice's constructor is what adds
        // the AgentDataManager. That constructor also sets the weapon list to 1001 alone, so the
        // weapons pushed here follow it.
        home = std::make_unique<HomeDevice>();
        auto* agents = AgentDataManager::Instance();
        struct W {
            int id;
            EWeaponType type;
        };
        // Two guns and a hammer: the hammer is the weapon that must stay silent in the equip sound
        // test.
        for (const W& w :
             {W{1002, EWeaponType::Pistol}, W{1003, EWeaponType::Hammer}, W{1004, EWeaponType::Shotgun}}) {
            auto weapon = std::make_unique<Weapons::BaseWeaponSO>();
            weapon->baseWeaponID = w.id;
            weapon->_weaponType = w.type;
            weapon->selectCharacterAnimation = "SelectCharacter" + std::to_string(w.id);
            agents->_localBaseWeaponSOList.push_back(weapon.get());
            weapons.push_back(std::move(weapon));
        }
        // Bodies and rarities differ so that a test can tell the cats apart: B0 is cat 0 and B3 is
        // cat 51. Rarity SR also selects another stage object than N, index 2 and not 0.
        for (auto [id, rarity, body] : {std::tuple{0, ERarity::N, "B0"}, std::tuple{51, ERarity::SR, "B3"}}) {
            auto cat = std::make_unique<CatCharacterSO>();
            cat->id = id;
            cat->_rarity = rarity;
            cat->SetPlayerMirelDisplayData(Record({{"B", body}, {"E", "E0"}}));
            agents->_localCatCharacterSOList.push_back(cat.get());
            cats.push_back(std::move(cat));
        }
        UserRuntimeData::Initialize();
        // The NFT cats' trait table ships with the content.
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        hub = &MessageHubSingleton::Instance()->GetMessageHub();
        RegisterEquipWeaponScene();
        auto load = loom::Engine::Current().scenes().LoadSceneAsync(kEquipWeaponSceneName,
                                                                    loom::LoadSceneMode::Additive);
        // The additive load completes over frames, so the panel is searched for only once the load
        // is known to be done.
        devices->RunFrames(3);
        ASSERT_TRUE(load.IsCompleted());
        const auto panels = loom::Engine::Current().scenes().FindObjectsOfType<CharacterPanel>();
        ASSERT_EQ(panels.size(), 1u);
        panel = panels.front();
    }
    // The device is entered again because HomeDevice has to be destroyed inside it. Left to the
    // fixture's destructor, `home` would go only after this scope had ended.
    void TearDown() override {
        auto in = devices->Enter(0);
        UserRuntimeData::Shutdown();
        loom::Application::SetStreamingAssetsPath("");
        home.reset();
    }
    // The player's weapon set: mission weapons and the primary's gear.
    void SetWeapons(std::vector<int32_t> missionWeapons, int32_t primary) {
        auto& data = *UserRuntimeData::Instance;
        PlayerProfile::GearDictionary gears;
        gears["g-1"].itemID = "G_" + std::to_string(primary);
        for (int32_t id : missionWeapons)
            if (id != 0)
                gears["G_" + std::to_string(id)].itemID = "G_" + std::to_string(id);  // keyed by definition
        data.playerProfile.UpdateGears(gears);
        auto& set = data.playerStateData.PlayerState().GetCurrentWeaponSet();
        set.primaryWeaponInstanceID = std::string("g-1");
        set.missionWeaponIDs = std::move(missionWeapons);
    }
    // Makes the given cat the only owned one, under the instance key "ch-1", and selects it by
    // that key. "C_51" leads to the definition with id 51.
    void ChooseCat(const char* itemId) {
        auto& profile = UserRuntimeData::Instance->playerProfile;
        PlayerProfile::CharacterDictionary owned;
        owned["ch-1"].itemID = std::string(itemId);
        profile.UpdateCharacters(owned);
        profile.SelectCatByCharacterInstanceID("ch-1", nullptr);
    }
    // Asks for the model as the screen does, through the hub, then gives the look four frames to
    // finish, so callers can check the result at once. The flag picks the first mission weapon
    // over the primary.
    void Show(bool missionMode = false) {
        hub->Publish(UpdateMirelInEquipWeaponPanelEvent{missionMode});
        devices->RunFrames(4);
    }
    // Follows currentMirel() without a check, as do WeaponShown, Look and FakeFire, so a test must
    // have shown a model first.
    Weapons::AgentWeaponController* ModelWeapons() const {
        return panel->currentMirel()->gameObject()->GetComponent<Weapons::AgentWeaponController>();
    }
    // Hidden while any disable source is on all weapons.
    bool WeaponShown() const {
        return ModelWeapons()->Services()->Toggle()->AllWeapons().DisableSources().HasNone();
    }
    const PlayerMirelDisplayData& Look() const {
        return *panel->currentMirel()->gameObject()->GetComponent<PlayerMirelData>()->DisplayData();
    }
    // Counts displays over the loaded scenes and not through the panel, so a leftover second model
    // would be noticed.
    int Models() const {
        return static_cast<int>(loom::Engine::Current().scenes().FindObjectsOfType<IsoCatDisplay>().size());
    }

    // The hub player of this device, holding `gun`.
    Weapons::AgentWeaponController* ArmLocalPlayer(std::shared_ptr<const WeaponProperties> gun) {
        auto& registry = loom::TemplateRegistry::Instance();
        // Both templates are registered together, so one check covers the pair and a second call
        // does not register them again.
        if (!registry.Has(kArmedPlayer)) {
            registry.Register(kArmedPlayer, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::AgentDirection>();
                root.AddComponent<Agents::AgentFSM>();
                root.AddComponent<Agents::testing::TestPlayerAgent>();
                Weapons::ArmStageCat(root, *loom::GameObject::Create("WeaponDisplay", &root)->transform());
            });
            registry.Register(kPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        }
        auto& runner = *peers[0].runner;
        auto* players = runner.Spawn(kPlayers)->GetComponent<Agents::PlayerManager>();
        // The cat is spawned with the local player as its input authority. OnBeforeSpawned runs in
        // the callback, before the spawn completes, and OnSpawned is called by hand right after
        // it.
        auto* object = runner.Spawn(kArmedPlayer, {}, loom::Quaternion::identity(), runner.localPlayer(),
                                    [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                        o.GetComponent<Weapons::AgentWeaponController>()->OnBeforeSpawned();
                                    });
        auto* weapons = object->GetComponent<Weapons::AgentWeaponController>();
        weapons->OnSpawned(true);
        weapons->LocalController()->WithActiveWeaponProperties(std::move(gun));
        players->AssignLocalPlayer(runner.localPlayer(), object->GetComponent<Agents::Agent>());
        return weapons;
    }
    // Null when the model lacks the component, so tests assert it before they read a volley.
    LocalFakeFireController* FakeFire() const {
        return panel->currentMirel()->gameObject()->GetComponent<LocalFakeFireController>();
    }
    // Each live shot of the last volley: its offset from the muzzle, and its
    // direction's turn from straight left in degrees.
    struct Shot {
        loom::Vector3 offset;
        float degrees = 0.0f;
        float speed = 0.0f;
    };
    // Reads the shots as they are now. An empty result means either that the last volley had none
    // or that they have all expired since.
    std::vector<Shot> Volley() const {
        std::vector<Shot> shots;
        const loom::Vector3 muzzle = FakeFire()->_firePosition->position();
        for (const auto& shot : FakeFire()->LastVolley()) {
            // Expired shots keep their entry in the volley but test false, so they are skipped
            // before their components are read.
            if (!shot) continue;
            const loom::Vector2 v = shot->GetComponent<loom::physics::Rigidbody2D>()->velocity();
            // Both components are negated so that straight left counts as 0 degrees. A velocity of
            // (-5, 0) gives atan2(0, 5) = 0, and one that also points down gives a positive turn.
            const float turn = std::atan2(-v.y, -v.x) * 180.0f / 3.14159265f;
            shots.push_back({shot->transform()->position() - muzzle, turn, v.magnitude()});
        }
        return shots;
    }
};

TEST_F(EquipWeaponStage, TheLookFollowsTheChosenCatElseTheNFTCatElseCatZeroOnOneModel) {
    auto in = devices->Enter(0);
    // The mission weapon and the primary differ, so the weapon check at the end shows which of
    // them was taken.
    SetWeapons({1002, 0, 0}, 1003);
    Show();
    ASSERT_NE(panel->currentMirel(), nullptr);
    EXPECT_EQ(Look().B, "B0") << "no chosen cat and no NFT cat: cat 0";
    EXPECT_EQ(panel->currentMirel()->inputAuthority(), loom::net::PlayerRef::None())
        << "no local player here";

    APIProfile profile;
    APINFT nft;
    nft.name = std::string("Mirel #12");
    nft.details.emplace();
    nft.details->metadata.emplace();
    APINFT::Metadata::Attribute body;
    // Body "Ginger" has to come out as B1 through the content's trait table. Neither cat
    // definition has that body, so B1 can only come from the NFT.
    body.trait_type = std::string("Body");
    body.value = "Ginger";
    nft.details->metadata->attributes = std::vector<APINFT::Metadata::Attribute>{body};
    profile.nfts = std::vector<APINFT>{nft};
    // The result is held while the frames below run, and the look is asked for again only after
    // them.
    auto installing =
        UserRuntimeData::Instance->playerProfile.OnFetchGameProfileAndOffChainSablePhotonSuccess(profile);
    devices->RunFrames(4);
    Show();
    EXPECT_EQ(Look().B, "B1") << "the NFT cat's traits";

    // The NFT stays in the profile, so this checks precedence and not just a lookup: B3 must
    // replace B1.
    ChooseCat("C_51");
    Show();
    EXPECT_EQ(Look().B, "B3") << "the chosen cat wins";
    EXPECT_EQ(Models(), 1) << "later looks reuse the one model";
    EXPECT_EQ(ModelWeapons()->Network_ActiveWeaponID(), 1003) << "outside a mission the primary weapon";
    EXPECT_TRUE(WeaponShown());
}

TEST_F(EquipWeaponStage, GunsPlayTheEquipSoundOnceAndAnUnchangedLookNothing) {
    auto in = devices->Enter(0);
    struct Case {
        int32_t missionWeapon;
        int sounds;
    };
    for (const Case& c : {Case{1002, 1}, Case{1003, 0}, Case{1004, 1}}) {
        // A new look each time, so the look's completion runs.
        const std::string body = "B" + std::to_string(c.missionWeapon % 10);
        // cats[1] is cat 51, the one chosen below. The body takes the weapon's last digit, so
        // 1002, 1003 and 1004 give B2, B3 and B4 and no two neighbouring cases share a look.
        cats[1]->SetPlayerMirelDisplayData(Record({{"B", body.c_str()}}));
        ChooseCat("C_51");
        SetWeapons({c.missionWeapon, 0, 0}, 1003);
        // Cleared once per case and not between the two shows. The second count therefore still
        // includes the first show: a gun must stay at 1, where a repeated sound would make it 2.
        loom::audio::AudioEngine::ClearCalls();
        Show(true);
        EXPECT_EQ(loom::audio::AudioEngine::PostCount(kGunEquipSound), c.sounds) << c.missionWeapon;
        EXPECT_EQ(ModelWeapons()->Network_ActiveWeaponID(), c.missionWeapon)
            << "in a mission the first mission weapon";
        Show(true);
        EXPECT_EQ(loom::audio::AudioEngine::PostCount(kGunEquipSound), c.sounds)
            << c.missionWeapon << ": the same look again plays nothing";
    }

    // An empty first mission place: no weapon in hand, the hand-hold pose.
    SetWeapons({0, 1002, 0}, 1003);
    Show(true);
    EXPECT_FALSE(WeaponShown());
}

TEST_F(EquipWeaponStage, TheHubPlayersGunFiresAVolleyOfHarmlessShotsFromTheShownWeaponOnTheMainPage) {
    auto in = devices->Enter(0);
    // A fixed seed makes the random dispersion the same on each run.
    loom::Random::InitState(5);
    ArmLocalPlayer(Gun(3, 10, 0.2f, 20.0f));
    ChooseCat("C_51");
    SetWeapons({1002, 0, 0}, 1003);
    Show();
    ASSERT_NE(FakeFire(), nullptr) << "the stage's cat carries the fake fire";
    // This one event both takes the hub player's gun and fires. The volley is read with no frame
    // in between, so the shots are still at their starting offsets.
    hub->Publish(UpdateEquipWeaponMainPageEvent{});
    std::vector<Shot> shots = Volley();
    ASSERT_EQ(shots.size(), 3u) << "three projectiles a shot";
    // Dispersion moves each shot by at most 5 degrees, so the ranges are -15 to -5, -5 to 5 and 5
    // to 15. They meet only at their ends, and sorting by angle therefore matches each shot to its
    // place in the spread.
    std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.degrees < b.degrees; });
    const float spread[] = {-10.0f, 0.0f, 10.0f};
    std::vector<float> sides;
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_NEAR(shots[i].degrees, spread[i], 5.0f + 1e-3f) << "a quarter of the 20 degrees either way";
        EXPECT_NEAR(shots[i].speed, 5.0f, 1e-4f);
        EXPECT_NEAR(shots[i].offset.x, -0.55f, 1e-4f) << "ahead of the muzzle";
        sides.push_back(shots[i].offset.y);
    }
    // Sorted apart from the angles, so the test does not fix which sideways place goes with which
    // direction. Three shots 0.2 apart and centred on the muzzle lie at -0.2, 0 and 0.2.
    std::sort(sides.begin(), sides.end());
    EXPECT_NEAR(sides[0], -0.2f, 1e-4f);
    EXPECT_NEAR(sides[1], 0.0f, 1e-4f);
    EXPECT_NEAR(sides[2], 0.2f, 1e-4f);
    devices->RunFrames(40);  // two thirds of a second
    EXPECT_TRUE(Volley().empty()) << "half a second and they are gone";
}

TEST_F(EquipWeaponStage, AVolleySpreadsHalvesToEvenAndNeedsAWeaponWithAProjectile) {
    auto in = devices->Enter(0);
    Weapons::AgentWeaponController* weapons = ArmLocalPlayer(Gun(2, 15, 0.0f, 0.0f));
    SetWeapons({1002, 0, 0}, 1003);
    Show();
    LocalFakeFireController* fire = FakeFire();
    ASSERT_NE(fire, nullptr);
    // The main page event is never published in this test, so nothing has taken the gun yet,
    // although the hub player already holds one.
    fire->TryFakeFire();
    EXPECT_TRUE(Volley().empty()) << "nothing before the weapon is taken";
    struct Case {
        std::shared_ptr<const WeaponProperties> gun;
        std::vector<float> degrees;
        std::vector<float> sides;
    };
    // Two shots 15 degrees apart would lie at -7.5 and 7.5, which round to -8 and 8. A single shot
    // goes straight whatever its spread and displacement. The last gun has a count of 3 but no
    // projectile, so it fires none. Dispersion is 0 throughout, which makes the angles exact.
    for (const Case& c : {Case{Gun(2, 15, 0.0f, 0.0f), {-8.0f, 8.0f}, {0.0f, 0.0f}},
                          Case{Gun(1, 30, 1.0f, 0.0f), {0.0f}, {0.0f}},
                          Case{Gun(3, 10, 0.5f, 0.0f, /*withProjectile=*/false), {}, {}}}) {
        weapons->LocalController()->WithActiveWeaponProperties(c.gun);
        // Changing the hub player's gun is followed by this call before firing, since the stage
        // fires with the properties it took last. No frames run between the cases, so the counts
        // also show that a new volley replaces the old one, even when the new one is empty.
        fire->GetWeaponProperties();
        fire->TryFakeFire();
        std::vector<Shot> shots = Volley();
        std::sort(shots.begin(), shots.end(),
                  [](const Shot& a, const Shot& b) { return a.degrees < b.degrees; });
        // Stops the test on a wrong count, because the loop below indexes the expected lists by
        // shot.
        ASSERT_EQ(shots.size(), c.degrees.size()) << c.gun->Fire().BaseCount();
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_NEAR(shots[i].degrees, c.degrees[i], 1e-3f);
            EXPECT_NEAR(shots[i].offset.y, c.sides[i], 1e-4f);
        }
    }
}

TEST_F(EquipWeaponStage, PageSwitchesMoveTheModelAndTheCameraAndTheStageReturnsAfterTheMove) {
    auto in = devices->Enter(0);
    hub->Publish(UpdateEquipWeaponSelectCharacterPageEvent{});  // no model yet: ignored
    ChooseCat("C_51");
    SetWeapons({1002, 0, 0}, 1003);
    Show();
    IsoCatDisplay* cat = panel->currentMirelDisplay();
    ASSERT_NE(cat, nullptr);
    loom::Transform* camera = panel->_mirelCamera.Get();
    // Reads the state anew at each call, so the same check serves before, during and after a move.
    auto stageShown = [cat] { return cat->catStage->activeSelf(); };
    EXPECT_TRUE(cat->catStages[2]->activeSelf()) << "the stage of the cat's rarity (SR)";
    EXPECT_FALSE(cat->catStages[0]->activeSelf());
    hub->Publish(UpdateEquipWeaponMainPageEvent{});
    // Eight frames of 0.1 s are 0.8 s, past the half-second move, so the test goes on from a
    // settled main page.
    devices->RunFrames(8, 0.1);
    ASSERT_TRUE(stageShown()) << "the main page shows the stage";

    hub->Publish(UpdateEquipWeaponSelectCharacterPageEvent{});
    // Checked with no frame run, so leaving the main page must hide the stage in the event itself
    // and not at the end of the move.
    EXPECT_FALSE(stageShown());
    // 0.3 s in, the move is still under way; the five frames further down bring it to 0.8 s.
    devices->RunFrames(3, 0.1);
    EXPECT_NE(cat->transform()->position(), panel->_catDisplayPositionInCharacterSelectPage)
        << "still moving";
    devices->RunFrames(5, 0.1);
    // Compared for exact equality: a finished move has to land on the target itself and not merely
    // close to it.
    EXPECT_EQ(cat->transform()->position(), panel->_catDisplayPositionInCharacterSelectPage);
    EXPECT_EQ(camera->position(), panel->_cameraPositionInCharacterSelectPage);
    EXPECT_TRUE(panel->_characterSelectionEffect->activeSelf());

    hub->Publish(UpdateEquipWeaponMainPageEvent{});
    devices->RunFrames(3, 0.1);
    // Going back is not the mirror of leaving: the stage hides at once but returns only when the
    // model has arrived, so 0.3 s into the move it must still be off.
    EXPECT_FALSE(stageShown()) << "the stage waits for the move to end";
    devices->RunFrames(5, 0.1);
    EXPECT_TRUE(stageShown());
    EXPECT_EQ(cat->transform()->position(), panel->_catDisplayPositionInMainPage);
    EXPECT_EQ(camera->position(), panel->_cameraPositionInMainPage);
    EXPECT_FALSE(panel->_characterSelectionEffect->activeSelf());
    EXPECT_FALSE(WeaponShown()) << "the hub player holds no weapon here";

    // The scene goes and takes the model with it.
    loom::Object::Destroy(panel->gameObject());
    // The model is a networked object of its own, so its removal gets a few frames before the
    // count.
    devices->RunFrames(3);
    EXPECT_EQ(Models(), 0);
}

}  // namespace
}  // namespace Quillmoor::Home::testing
