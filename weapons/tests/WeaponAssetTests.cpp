// The weapon's data assets as the content ships them, and the display
// framework of displayed weapon models.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/testing/TempFolder.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/display/WeaponDisplay.h"
#include "weapons/display/WeaponDisplayAsset.h"

namespace Quillmoor::Core::Weapons {
namespace {

using Display::WeaponDisplayAsset;

// Member order matters on teardown: the content system is destroyed first, then the engine, then
// the temporary folder that holds the content cache. Each test gets a new set of all three, so
// nothing cached by one test can hide a load failure in another.
class ShippedWeaponContent : public ::testing::Test {
protected:
    loom::TempFolder folder;
    loom::Engine engine;
    loom::content::ContentSystem content;

    void SetUp() override {
        RegisterWeaponAssetTypes();
        const auto cache = folder / "weapon-content-cache";
        content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache.string()});
        content.InstallResolver();
        auto init = content.InitializeAsync();
        // Initialization advances as frames run. The limit of 1000 frames turns a start that hangs
        // into a failed status check on the next line instead of a test that runs forever.
        for (int i = 0; i < 1000 && !init.IsDone(); ++i) engine.RunFrame();
        ASSERT_EQ(init.Status(), loom::content::OperationStatus::Succeeded) << init.ErrorMessage();
    }
    // The resolver is process-wide while the content system is a member of the fixture. Clearing
    // it here, before the members are destroyed, keeps later tests from resolving references
    // through a dead object.
    void TearDown() override { loom::AssetResolver::SetCurrent(nullptr); }

    // Builds the key from the short name, so "Musket" reads Data/Weapons/Stats/MusketStats.json.
    // No frame is run between the request and the check, so the load has to be finished when the
    // call returns. A failure is recorded without stopping the test, which leaves a null check to
    // the caller.
    const WeaponStatsSO* Stats(const char* name) {
        auto op =
            content.LoadAssetAsync<WeaponStatsSO>(std::string("Data/Weapons/Stats/") + name + "Stats.json");
        EXPECT_EQ(op.Status(), loom::content::OperationStatus::Succeeded)
            << name << ": " << op.ErrorMessage();
        return op.Result();
    }
};

TEST_F(ShippedWeaponContent, EveryWeaponHasItsStatBlocksDisplayAndSound) {
    struct Case {
        const char* name;
        int32_t id;
        // Whether upgradeSO must resolve. It is checked both ways, so an upgrade that appears on
        // DefaultWeapon fails just as a missing one on Musket does.
        bool upgrade;
        std::vector<EAttribute> attributes;
    };
    const Case cases[] = {
        {"DefaultWeapon", 1001, false, {EAttribute::Strength}},
        {"BigBone", 11001, true, {EAttribute::Strength, EAttribute::Occult}},
        {"Musket", 11036, true, {EAttribute::Tech}},
        {"MachineGun", 11048, true, {EAttribute::Tech, EAttribute::Occult}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeaponStatsSO* stats = Stats(c.name);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->baseWeaponID, c.id);
        // The comparison covers order as well as content: BigBone must give Strength before
        // Occult.
        EXPECT_EQ(stats->weaponGearStat.GetBaseAttributes(), c.attributes);
        const auto* display = stats->displayAssetSO.Get();
        ASSERT_NE(display, nullptr);
        EXPECT_FALSE(display->GetWeaponDisplayAsset().Icon.empty());
        // Compares addresses, not values: both getters must hand out the same object.
        EXPECT_EQ(display->GetAsset(), &display->GetWeaponDisplayAsset());
        ASSERT_NE(stats->soundAssetSO.Get(), nullptr);
        const auto* upgrade = stats->upgradeSO.Get();
        EXPECT_EQ(upgrade != nullptr, c.upgrade);
        if (upgrade) {
            // Iterates over pointers to the four references, so each is examined in place. The
            // assertion comes before itemId is read because an unresolved reference gives null,
            // and its key is printed to show which material is missing.
            for (const auto* item : {&upgrade->CommonMaterial, &upgrade->OriginMaterial,
                                     &upgrade->OriginMaterail2, &upgrade->MobsMaterial}) {
                ASSERT_NE(item->Get(), nullptr) << item->key();
                EXPECT_FALSE(item->Get()->itemId.empty());
            }
            EXPECT_GT(upgrade->CommonMaterialCount, 0.0f);
        }
        stats->weaponStat.Validate(stats->assetName);
    }
}

// Compares weapon 1001 with a default-constructed WeaponStat, so changing a default in code
// without changing the shipped file, or the reverse, fails here. The other weapons are checked for
// values that set them apart.
TEST_F(ShippedWeaponContent, TheDefaultWeaponIsTheStatDefaultsAndTheShippedOnesDiffer) {
    const WeaponStat defaults;
    const WeaponStat& weapon1001 = Stats("DefaultWeapon")->weaponStat;
    EXPECT_EQ(weapon1001.EnergyConsumptionPerShot, defaults.EnergyConsumptionPerShot);
    EXPECT_EQ(weapon1001.CooldownDuration, defaults.CooldownDuration);
    EXPECT_EQ(weapon1001.IsSemiAuto, defaults.IsSemiAuto);
    EXPECT_EQ(weapon1001.EnergyRegenerationDelayDuration, defaults.EnergyRegenerationDelayDuration);

    // The stat block is flat data; the checks go through the properties generated from it, so they
    // cover both the shipped numbers and their conversion.
    const auto bigBone = Stats("BigBone")->weaponStat.GenerateWeaponProperties();
    EXPECT_TRUE(bigBone->Trigger().Combo().HasComboAndChargeAttack());
    EXPECT_EQ(bigBone->Trigger().Combo().ChargeAttack().WindupAnimation(), "BigBone_Windup");
    const auto musket = Stats("Musket")->weaponStat.GenerateWeaponProperties();
    EXPECT_TRUE(musket->Telegraph().HasTelegraph());
    EXPECT_EQ(musket->Telegraph().TelegraphImage(), "Telegraph_Line");
    EXPECT_FLOAT_EQ(musket->Fire().CenterOffset().x, 0.3f);
    const auto machineGun = Stats("MachineGun")->weaponStat.GenerateWeaponProperties();
    EXPECT_FLOAT_EQ(machineGun->Dispersion().MaxDispersion(), 12.0f);
    EXPECT_EQ(Stats("MachineGun")->soundAssetSO->GetWeaponSoundAsset().OnPressLoopEventName,
              "01020_MachineGun_FireLoop");
}

TEST(WeaponDisplayAssets, OnlyGunIconsLieTurned) {
    using T = EWeaponType;
    // The enum is cast to int so that a failure prints the number of the type concerned.
    for (T type : {T::NONE, T::Hammer, T::Katana, T::Shield, T::Spellbook, T::Staff, T::Boomerang}) {
        EXPECT_TRUE(WeaponDisplayAsset::IsIconUpright(type)) << static_cast<int>(type);
    }
    for (T type : {T::Shotgun, T::Pistol, T::Machinegun})
        EXPECT_FALSE(WeaponDisplayAsset::IsIconUpright(type));
    // Has to exist before Validate runs, since it is the captured log that is examined. A
    // default-constructed asset has no icon, which is enough for the error.
    loom::ScopedLogCapture capture;
    WeaponDisplayAsset().Validate("Data/Weapons/Display/Nameless.json");
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Icon"));
}

// Counts the calls it gets.
class CountingPart : public loom::Component, public Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(CountingPart)
    void Initialize(const Display::WeaponDisplayContext&) override { ++initialized; }
    void OnRender(const Display::WeaponDisplayContext& context) override {
        ++rendered;
        // Keeps the flag of the latest render, which lets the test tell that the caller's context
        // reached the part and not some earlier state.
        lastComboFlag = context.IsInComboAttackDuration;
    }
    int initialized = 0;
    int rendered = 0;
    bool lastComboFlag = false;
};

// Covers which parts WeaponDisplay picks up: one on its own object, one on a child, and one on an
// inactive child that must be left out. The counters then show which calls each part received.
TEST(WeaponDisplayFramework, PartsOfActiveObjectsAreInitializedAndRenderedUnlessRenderingIsOff) {
    loom::Engine engine;
    auto* root = loom::GameObject::Create("Model");
    auto* display = root->AddComponent<Display::WeaponDisplay>();
    auto* own = root->AddComponent<CountingPart>();
    auto* child = loom::GameObject::Create("Barrel", root)->AddComponent<CountingPart>();
    auto* hidden = loom::GameObject::Create("Hidden", root);
    auto* inactive = hidden->AddComponent<CountingPart>();
    // Deactivated before Initialize, because that is when the parts are chosen.
    hidden->SetActive(false);
    Display::WeaponDisplayContext context;
    display->OnRender(context);  // before Initialize: no parts
    display->Initialize(context);
    // Set after Initialize, so a true flag in the child can come only from the render that
    // follows.
    context.IsInComboAttackDuration = true;
    display->OnRender(context);
    EXPECT_EQ(own->initialized, 1);
    EXPECT_EQ(own->rendered, 1);
    EXPECT_TRUE(child->lastComboFlag);
    EXPECT_EQ(inactive->initialized, 0);
    // The child was rendered once before this; its count must stay at 1 after another OnRender.
    display->_isRenderEnabled = false;
    display->OnRender(context);
    EXPECT_EQ(child->rendered, 1);
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
