// Weapon definitions as the content ships them and as the weapons layer
// reads them, and the gear values of held weapons.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "combat/buffs/Effects.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/net/StateCodec.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/data/NetworkGearInstance.h"

namespace Quillmoor::Weapons {
namespace {

using Core::Weapons::NetworkGear;
using Core::Weapons::NetworkGearInstance;

// Brings up what a running peer would have: the shipped content, a logger, the agent data with its
// settings applied, and the assets the weapon definitions refer to. The steps of SetUp build on
// one another, so a failed one ends the setup at once.
class ShippedWeaponDefinitions : public ::testing::Test {
protected:
    loom::Engine engine;
    loom::content::ContentSystem content;
    AgentDataManager* agents = nullptr;

    void SetUp() override {
        // Several tests provoke errors on purpose. Switching stderr off keeps them out of the test
        // output, while log captures still see them.
        loom::Log::SetStderrEnabled(false);
        RegisterWeaponDefinitionTypes();
        // A fatal assertion inside a helper returns from the helper alone. This wrapper makes
        // SetUp stop as well, so that nothing below works on content that did not start.
        ASSERT_NO_FATAL_FAILURE(
            Quillmoor::Testing::StartShippedContent(engine, content, "weapon-definition-cache"));
        auto settings = content.LoadAssetAsync<AgentDataManagerSettings>("Data/AgentDataManager.json");
        Pump(settings);
        ASSERT_NE(settings.Result(), nullptr) << settings.ErrorMessage();
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        agents->ApplySettings(*settings.Result());
        // The weapons layer's assets are no catalogue dependencies of the
        // definitions (the layers below load the definitions without their
        // types): loaded here as a peer without the common bundle would.
        std::vector<const BaseWeaponSO*> definitions;
        // The list holds the core layer's Quillmoor::BaseWeaponSO, while the unqualified name here
        // means the class of the weapons layer. From converts between them and gives null for an
        // entry that is not of this layer's type, which the assertion reports by asset name.
        for (const Quillmoor::BaseWeaponSO* listed : agents->LocalBaseWeaponSOList()) {
            definitions.push_back(BaseWeaponSO::From(listed));
            ASSERT_NE(definitions.back(), nullptr) << listed->assetName;
        }
        auto loading = LoadReferencedAssetsAsync(content, definitions);
        // Completion and success are separate facts: the first assertion below catches a load
        // still running after 1000 frames, the second one that ended without loading everything.
        for (int i = 0; i < 1000 && !loading.IsCompleted(); ++i) engine.RunFrame();
        ASSERT_TRUE(loading.IsCompleted());
        ASSERT_TRUE(loading.Result());
    }
    // The agent data goes while the content system and the resolver still exist. The flush is
    // explicit because no further frame runs in this test, and the next test creates a manager of
    // its own.
    void TearDown() override {
        loom::Object::Destroy(agents->gameObject());
        engine.FlushDestroyed();
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // Runs frames until the operation is done or 1000 have passed. It reports nothing itself, so
    // callers must check the status or the result afterwards.
    template <class Op>
    void Pump(Op& op) {
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    }
    // Loads one asset by key as if synchronously, by running frames until it is there. A failed
    // load is recorded with its key but does not stop the test, so callers assert that the pointer
    // is not null before they use it.
    template <class T>
    T* Load(const std::string& key) {
        auto op = content.LoadAssetAsync<T>(key);
        Pump(op);
        EXPECT_EQ(op.Status(), loom::content::OperationStatus::Succeeded) << key << ": " << op.ErrorMessage();
        return op.Result();
    }
};

// Walks five shipped weapons from lookup to generated properties, then covers lookups that match
// no weapon. The table holds what each definition must yield, including the attack values of the
// getter made with 50.
TEST_F(ShippedWeaponDefinitions, EveryWeaponIsAFullDefinitionAndWeapon1001IsTheFallback) {
    using T = EWeaponType;
    const struct {
        int32_t id;
        T type;
        const char* projectile;
        uint16_t mainSkill;
        bool upgrade;
        float strengthAttack, techAttack;
    } weapons[] = {
        {1001, T::Pistol, "Data/Projectiles/DefaultWeaponProjectile.json", 0, false, 20, 0},
        {11001, T::Hammer, "Data/Projectiles/BigBoneProjectile.json", 21001, true, 120, 0},
        {11024, T::Pistol, "Data/Projectiles/DefaultWeaponProjectile.json", 21204, false, 0, 40},
        {11036, T::Shotgun, "Data/Projectiles/MusketProjectile.json", 21036, true, 0, 110},
        {11048, T::Machinegun, "Data/Projectiles/MachineGunProjectile.json", 21048, true, 0, 90},
    };
    ASSERT_FALSE(agents->LocalBaseWeaponSOList().empty());
    // The fallback weapon must also be first in the list, so the order of the shipped settings
    // matters.
    EXPECT_EQ(agents->LocalBaseWeaponSOList()[0]->baseWeaponID, 1001);
    for (const auto& w : weapons) {
        SCOPED_TRACE(w.id);
        const BaseWeaponSO* weapon = BaseWeaponSO::Find(w.id);
        ASSERT_NE(weapon, nullptr);
        // Compares the reference's key. That the projectile can also be resolved is checked below
        // through the generated properties.
        EXPECT_EQ(weapon->_defaultProjectile.key(), w.projectile);
        EXPECT_EQ(weapon->WeaponUpgrade() != nullptr, w.upgrade);
        // Validate returns the problems it finds; an empty result means none.
        EXPECT_TRUE(weapon->Validate().empty());
        const auto properties = weapon->GenerateWeaponProperties();
        // Find answers an unknown id with weapon 1001 and not with null, so a non-null result does
        // not prove that the weapon exists. Comparing the id does.
        EXPECT_EQ(properties->BaseWeaponID(), w.id);
        EXPECT_EQ(properties->WeaponType(), w.type);
        // Projectile, display and sound are separate assets. They are available here because SetUp
        // loaded everything the definitions refer to.
        EXPECT_NE(properties->DefaultProjectile(), nullptr);
        EXPECT_NE(properties->Display(), nullptr);
        EXPECT_NE(properties->Sound(), nullptr);
        EXPECT_EQ(properties->MainSkill().SkillID(), w.mainSkill);
        const auto attack = properties->Gear().CreateAttackStatGetter(50);
        EXPECT_FLOAT_EQ(attack->GetAttackStat(EAttribute::Strength), w.strengthAttack);
        EXPECT_FLOAT_EQ(attack->GetAttackStat(EAttribute::Tech), w.techAttack);
        // Each read is a new description.
        EXPECT_NE(weapon->GenerateWeaponProperties(), properties);
    }
    // The arguments are base weapon id, level and instance id. The properties must be those of
    // 11036.
    const auto gear = Core::Weapons::GetWeaponProperties(NetworkGearInstance::Create(11036, 3, 7));
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->BaseWeaponID(), 11036);
    loom::ScopedLogCapture capture;
    // No shipped weapon has the id 4242, so the fallback is returned. The capture above takes up
    // what the lookup logs.
    EXPECT_EQ(BaseWeaponSO::Find(4242)->BaseWeaponID(), 1001);
    // Empty gear is not treated like an unknown id: it gives null, not the fallback weapon.
    EXPECT_EQ(Core::Weapons::GetWeaponProperties(NetworkGear::Empty()), nullptr);
}

TEST_F(ShippedWeaponDefinitions, NamesDescriptionsAndTypesComeFromTheWeaponTable) {
    auto& settings = loom::localization::LocalizationSettings::Instance();
    settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
    auto init = settings.InitializationOperation();
    // The tables are read on a worker.
    for (int i = 0; i < 2000 && !init.IsCompleted(); ++i) {
        engine.RunFrame();
        // Frames can pass much faster than the worker reads files. With a pause of a millisecond
        // per round, the 2000 rounds give it about two seconds or more before the test gives up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(init.IsCompleted());
    const struct {
        int32_t id;
        const char* name;
        const char* type;
    } weapons[] = {
        {1001, "Trusty Sidearm", "Pistol"},    {11001, "Big Bone", "Hammer"},
        {11024, "Training Blaster", "Pistol"}, {11036, "Musket", "Shotgun"},
        {11048, "Machine Gun", "Machine Gun"},
    };
    // Starts after initialization, so the count of errors at the end covers the text lookups
    // alone.
    loom::ScopedLogCapture capture;
    for (const auto& w : weapons) {
        const BaseWeaponSO* weapon = BaseWeaponSO::Find(w.id);
        ASSERT_NE(weapon, nullptr) << w.id;
        EXPECT_EQ(weapon->LocalizedName(), w.name) << w.id;
        EXPECT_EQ(weapon->LocalizedWeaponType(), w.type) << w.id;
        EXPECT_FALSE(weapon->LocalizedDescription().empty()) << w.id;
    }
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 0u);
}

// Builds a weapon by hand with its lists partly out of order, then checks which orders are kept
// and which are sorted. Buffs and combo steps stay as listed; charge and release steps go by hold
// fraction.
TEST_F(ShippedWeaponDefinitions, PropertiesTakeTheProjectilesSkillsAndBuffsInTheirOrder) {
    for (const char* key :
         {"Data/Projectiles/BigBoneProjectile.json", "Data/Projectiles/MusketProjectile.json",
          "Data/Projectiles/MachineGunProjectile.json"}) {
        // Loaded explicitly, because the weapon below is no shipped definition and its references
        // were not part of what SetUp gathered.
        ASSERT_NE(Load<Core::Projectiles::ProjectileSO>(key), nullptr);
    }
    for (const char* key : {"Data/Buffs/Haste.json", "Data/Buffs/Shield.json", "Data/Buffs/Burn.json"}) {
        ASSERT_NE(Load<BuffData>(key), nullptr);
    }
    BaseWeaponSO weapon;
    weapon.baseWeaponID = 777;
    weapon._weaponType = EWeaponType::Katana;
    weapon.mainGearSkillSO = loom::AssetRef<GearSkillSO>("Data/GearSkills/PiercingShot.json");
    weapon.augmentGearSkillSO = loom::AssetRef<GearSkillSO>("Data/GearSkills/Dash.json");
    // The skills are not loaded by this test, so this stops it early if the reference does not
    // resolve.
    ASSERT_NE(weapon.MainSkill(), nullptr);
    weapon._defaultProjectile =
        loom::AssetRef<Core::Projectiles::ProjectileSO>("Data/Projectiles/MusketProjectile.json");
    const loom::AssetRef<Core::Projectiles::ProjectileSO> bone("Data/Projectiles/BigBoneProjectile.json");
    const loom::AssetRef<Core::Projectiles::ProjectileSO> gun("Data/Projectiles/MachineGunProjectile.json");
    // Listed with 0.6 before 0.2 on purpose, so that the index checks below fail if the steps are
    // not sorted.
    weapon._projectilesOnRelease = {{0.6f, gun}, {0.2f, bone}};
    // The fourth value of a combo step is its cancel window: 0.2 for Swing1, as read back below
    // for step 1.
    weapon._onPressComboProjectiles = {{"Swing1", 0.5f, 0.1f, 0.2f, bone}, {"Swing2", 0.7f, 0.2f, 0.3f, gun}};
    // The fourth value is the hold fraction. The step at 1.0 comes first here, yet the one at 0.5
    // must lead in the generated properties.
    weapon._chargeAttackProjectiles = {{"Charge2", 0.9f, 0.3f, 1.0f, gun},
                                       {"Charge1", 0.8f, 0.2f, 0.5f, bone}};
    weapon._buffsToApplyOnHoldTrigger = {loom::AssetRef<BuffData>("Data/Buffs/Shield.json"),
                                         loom::AssetRef<BuffData>("Data/Buffs/Haste.json")};
    weapon._buffsToApplyInWindupState = {loom::AssetRef<BuffData>("Data/Buffs/Burn.json")};

    // Every referred asset once, for a peer that loads them itself.
    EXPECT_EQ(weapon.ReferencedAssetKeys(),
              (std::vector<std::string>{
                  "Data/Projectiles/MusketProjectile.json", "Data/Projectiles/BigBoneProjectile.json",
                  "Data/Projectiles/MachineGunProjectile.json", "Data/Buffs/Shield.json",
                  "Data/Buffs/Haste.json", "Data/Buffs/Burn.json"}));
    const auto properties = weapon.GenerateWeaponProperties();
    EXPECT_EQ(properties->MainSkill().SkillID(), 21036);
    EXPECT_EQ(properties->AugmentSkill().SkillID(), 21100);
    // Shield has id 3 and Haste id 2. The result {3, 2} shows that ids follow the weapon's list
    // and are not sorted.
    EXPECT_EQ(properties->BuffsToApplyOnHold(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(properties->BuffsToApplyInWindupState(), (std::vector<int32_t>{7}));
    const auto& combo = properties->Trigger().Combo();
    ASSERT_EQ(combo.OnPressComboProjectiles().size(), 2u);
    // Combo steps are counted from 1, so step 2 is the second entry, Swing2.
    EXPECT_EQ(combo.GetOnPressComboAnimation(2), "Swing2");
    EXPECT_FLOAT_EQ(combo.GetOnPressComboCancelWindowDurationDuration(1), 0.2f);
    ASSERT_EQ(combo.ChargeAttack().Projectiles().size(), 2u);
    // Charge steps and release steps are kept by hold fraction.
    EXPECT_FLOAT_EQ(combo.ChargeAttack().Projectiles()[0].NormalizedHoldDuration(), 0.5f);
    // Index 0 is the default projectile. With release steps at 0.2 and 0.6, a hold of 0.1 reaches
    // neither and falls back to it, 0.3 reaches the first step, and 0.7 reaches the second.
    EXPECT_EQ(properties->GetFireOnReleaseProjectile(0.1f).Index, 0);
    EXPECT_EQ(properties->GetFireOnReleaseProjectile(0.3f).Index, 1);
    EXPECT_EQ(properties->GetFireOnReleaseProjectile(0.7f).Index, 2);
    // Default, two release steps, two combo steps, two charge steps.
    EXPECT_EQ(properties->Projectiles().size(), 7u);

    // Without a buff list asset every read is a new, empty list.
    EXPECT_TRUE(weapon.AvailableBuffs().empty());
    EXPECT_TRUE(weapon.AvailableBuffs().empty());
    // A combo step whose delay outlasts it and a missing projectile are reported.
    weapon._onPressComboProjectiles[0].AttackDelay = 0.9f;
    // An empty reference stands for a step whose projectile was never assigned.
    weapon._chargeAttackProjectiles[1].Projectile = {};
    loom::ScopedLogCapture capture;
    // Display and sound were never set on this weapon, so they are counted beside the two steps
    // just broken: 2 + 2 = 4.
    EXPECT_EQ(weapon.Validate().size(), 4u);  // display, sound, the delay, the projectile
}

// Fixes the word layout in which gear is stored as state, and the rules for what counts as empty
// and as equal.
TEST(GearValues, LayoutsAndTheEmptyGear) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    using loom::net::StateCodec;
    // Checked at compile time: the instance adds one word to the four of the gear it contains.
    static_assert(StateCodec<NetworkGear>::Words == 4);
    static_assert(StateCodec<NetworkGearInstance>::Words == 5);
    // Filled with 9 so that a word Write leaves untouched shows up. Words 2 and 3 must come out as
    // 0, and the instance id follows in word 4, behind the gear.
    uint32_t words[5] = {9, 9, 9, 9, 9};
    StateCodec<NetworkGearInstance>::Write(words, NetworkGearInstance::Create(11036, 7, 3));
    EXPECT_EQ(std::vector<uint32_t>(words, words + 5), (std::vector<uint32_t>{11036, 7, 0, 0, 3}));
    EXPECT_EQ(StateCodec<NetworkGearInstance>::Read(words), NetworkGearInstance::Create(11036, 7, 3));
    EXPECT_EQ(NetworkGearInstance::Empty(), NetworkGearInstance{});

    {
        loom::ScopedLogCapture capture;
        // A base weapon id of 0 makes the whole value empty, even though a level of 3 and an
        // instance id of 5 were given. The error is logged, and the caller still gets a usable
        // value.
        const NetworkGearInstance noId = NetworkGearInstance::Create(0, 3, 5);
        EXPECT_TRUE(noId.IsEmpty());
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "NetworkGear with EMPTY ID created!"));
    }
    // An instance id of 0 is allowed. Emptiness does not depend on it, so the weapon id and the
    // level are kept.
    const NetworkGearInstance noInstance = NetworkGearInstance::Create(1001, 2, 0);
    EXPECT_EQ(noInstance.InstanceID(), 0);
    EXPECT_FALSE(noInstance.IsEmpty());
    EXPECT_EQ(noInstance.BaseWeaponID(), 1001);
    EXPECT_EQ(noInstance.Level(), 2);
    // Equality takes in the level and the instance id too: each of these pairs differs in just one
    // of them.
    EXPECT_FALSE(NetworkGearInstance::Create(1001, 2, 1) == NetworkGearInstance::Create(1001, 3, 1));
    EXPECT_FALSE(NetworkGearInstance::Create(1001, 2, 1) == NetworkGearInstance::Create(1001, 2, 2));
}

// Imports one good row, then feeds the same weapon several bad ones and checks that the values of
// the good row survive each time.
TEST(WeaponDefinitions, GearDataIsReadFromAnImportedRowAndABadRowChangesNothing) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    // The origins list holds plain pointers, so this object has to outlive the imports that use
    // it.
    OriginSO forest;
    forest.originId = "Verdant";
    const std::vector<const OriginSO*> origins{&forest};
    // Builds a sheet with a single row of 17 text cells: type in cell 4, origins in 6, rarity in 7
    // and the stats from 11 on. Six stats fill cells 11 to 16, the last of the row. The origins
    // cell is itself JSON held as text, so the import has to parse it separately.
    auto row = [](const std::string& type, const std::string& originCell, const std::string& rarity,
                  std::vector<std::string> stats) {
        nlohmann::json cells = nlohmann::json::array();
        for (int i = 0; i < 17; ++i) cells.push_back("");
        cells[4] = type;
        cells[6] = originCell;
        cells[7] = rarity;
        for (size_t i = 0; i < stats.size(); ++i) cells[11 + i] = stats[i];
        // The explicit array keeps the row wrapped in a list of rows, so the one valid row index
        // is 0.
        return nlohmann::json{{"values", nlohmann::json::array({cells})}};
    };
    BaseWeaponSO weapon;
    weapon.assetName = "Sheet";
    {
        loom::ScopedLogCapture capture;
        // The type has outer spaces, an inner space and lower case, and must still be read as
        // Machinegun; "sr" must be read as SR and "verdant" must match the id "Verdant".
        weapon.UpdateGearData(origins,
                              row(" machine gun ", R"({"Origin": {"value": ["verdant", "Pyro", "Nowhere"]}})",
                                  "sr", {"1", "2.5", "3", "4", "5", "6"}),
                              0);
        EXPECT_EQ(weapon._weaponType, EWeaponType::Machinegun);
        EXPECT_EQ(weapon.Rarity(), ERarity::SR);
        // One of three origins is found. The other two are reported, each with its own message,
        // and do not cost the row its remaining data.
        ASSERT_EQ(weapon.origins.size(), 1u);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "OriginSO (Pyro) cannot be found!"));
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Origin (Nowhere) cannot be found!"));
        // Stats go by position: the second, "2.5" in cell 12, is TechAttack and the sixth, "6" in
        // cell 16, is OccultDefence.
        EXPECT_FLOAT_EQ(weapon._gearStats.TechAttack, 2.5f);
        EXPECT_FLOAT_EQ(weapon._gearStats.OccultDefence, 6.0f);
    }
    const struct {
        const char* what;
        nlohmann::json data;
        // The sheets have one row, so index 1 is already past the end.
        int32_t row;
    } bad[] = {
        {"a row past the end",
         row("Katana", R"({"Origin": {"value": []}})", "N", {"1", "1", "1", "1", "1", "1"}), 1},
        {"an unknown type", row("Spoon", R"({"Origin": {"value": []}})", "N", {"1", "1", "1", "1", "1", "1"}),
         0},
        {"a stat that is no number",
         row("Katana", R"({"Origin": {"value": []}})", "N", {"1", "x", "1", "1", "1", "1"}), 0},
        {"origins that are no JSON", row("Katana", "{", "N", {"1", "1", "1", "1", "1", "1"}), 0},
        {"no table", nlohmann::json::array(), 0},
    };
    for (const auto& b : bad) {
        // Made anew for each case, so the count below covers one import and not the sum of those
        // before it.
        loom::ScopedLogCapture capture;
        // The weapon still holds the good row. In the case with the stat "x", type and rarity are
        // readable, yet the type must not become Katana: the import may not assign anything until
        // the whole row has been read.
        weapon.UpdateGearData(origins, b.data, b.row);
        EXPECT_EQ(weapon._weaponType, EWeaponType::Machinegun) << b.what;
        EXPECT_EQ(weapon.origins.size(), 1u) << b.what;
        EXPECT_FLOAT_EQ(weapon._gearStats.TechAttack, 2.5f) << b.what;
        // Exactly one error per bad row: the import stops at the first problem and does not report
        // what follows from it.
        EXPECT_EQ(capture->Count(loom::LogLevel::Error), 1u) << b.what;
    }
}

}  // namespace
}  // namespace Quillmoor::Weapons
