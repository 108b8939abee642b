// The shipped gear skills load as full skill definitions with their timings,
// charges and markers, and take their names and descriptions from the
// "SkillLocalization" table.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "combat/tests/ShippedContent.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/localization/LocalizationSettings.h"
#include "weapons/skills/CompoundGearSkills.h"
#include "weapons/skills/GearSkillKinds.h"
#include "weapons/skills/GearSkillSO.h"
#include "weapons/skills/SimpleGearSkillHelper.h"

namespace Quillmoor::Weapons {
namespace {

// Loads gear skill assets from the real content folders and checks the finished definitions. Both
// tests bring up an engine and a content system, register the skill types, then run frames until
// localization has finished, and load skills after that so their texts can be filled in as they
// load. The first test compares four skills field by field, then renames their helper template to
// see which ids a helper gathers. The second goes through a longer table for ids, names and empty
// validation results, and checks that the helper templates are registered. Both clear the current
// asset resolver as their last step.
TEST(ShippedGearSkills, LoadWithTheirTimingsChargesMarkersAndLocalizedTexts) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterGearSkillTypes();
    // A fatal assertion inside a helper function leaves that function alone, so the wrapper is
    // what stops the test as well when the content can't start.
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-skill-cache"));
    auto& settings = loom::localization::LocalizationSettings::Instance();
    settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
    auto init = settings.InitializationOperation();
    // Localization advances as frames run, and the 1 ms sleep gives work outside the frame time to
    // finish. The limit of 2000 passes turns an initialization that never completes into a failed
    // assertion instead of a hang.
    for (int i = 0; i < 2000 && !init.IsCompleted(); ++i) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(init.IsCompleted());
    // The last two columns are the charge and telegraph flags: Dash is the one row with charges,
    // and the first two rows are the ones with a telegraph.
    const struct {
        const char* key;
        int32_t id;
        const char* name;
        bool stacks;
        bool telegraph;
    } shipped[] = {
        {"Data/GearSkills/BoneCrush.json", 21001, "Bone Crush", false, true},
        {"Data/GearSkills/PiercingShot.json", 21036, "Piercing Shot", false, true},
        {"Data/GearSkills/Overheat.json", 21048, "Overheat", false, false},
        {"Data/GearSkills/Dash.json", 21100, "Dash", true, false},
    };
    for (const auto& s : shipped) {
        auto op = content.LoadAssetAsync<Quillmoor::GearSkillSO>(s.key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(op.Result(), nullptr) << s.key << ": " << op.ErrorMessage();
        // The content system loads the outer namespace's type, while From gives the definition
        // this namespace works with. A null here means the asset loaded but isn't a full
        // definition, which is a different failure from a null Result above.
        const GearSkillSO* skill = GearSkillSO::From(op.Result());
        ASSERT_NE(skill, nullptr) << s.key << " is a full definition";
        EXPECT_EQ(skill->GearSkillID(), s.id);
        EXPECT_TRUE(skill->Validate().empty()) << s.key;
        EXPECT_GT(skill->_cooldownDuration, 0.0f) << s.key;
        EXPECT_EQ(skill->StackProperties().HasStack(), s.stacks) << s.key;
        EXPECT_EQ(skill->_telegraphProperties.HasTelegraph(), s.telegraph) << s.key;
        // Localized as it loaded: localization was ready before.
        EXPECT_EQ(skill->GearSkillName(), s.name) << s.key;
        // The field holds the text as written in the asset and the getter the text shown. They
        // would be equal if the getter handed back the field unchanged.
        EXPECT_NE(skill->GearSkillDescription(), skill->_skillDescription) << s.key << ": the localized one";
        const auto* helped = dynamic_cast<const SimpleHelperGearSkillSO*>(skill);
        ASSERT_NE(helped, nullptr) << s.key << " keeps a helper";
        EXPECT_EQ(helped->_gearSkillHelperPrefab, SimpleHelperGearSkillSO::DEFAULT_HELPER_TEMPLATE) << s.key;
    }
    // The helper template serves every loaded skill that names it.
    auto agentData = content.LoadAssetAsync<AgentDataManagerSettings>("Data/AgentDataManager.json");
    for (int i = 0; i < 1000 && !agentData.IsDone(); ++i) engine.RunFrame();
    ASSERT_NE(agentData.Result(), nullptr) << agentData.ErrorMessage();
    auto* agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    // From here on skills are reached by id through this manager, so its settings have to be
    // applied before the first GetGearSkillSO below.
    agents->ApplySettings(*agentData.Result());
    const std::string helperName = "ShippedSkillTest.Helper";
    // No id list is passed, so the helper has to find its skills by the template name they carry.
    RegisterSimpleGearSkillHelperTemplate(helperName);
    for (const auto& s : shipped) {
        // The lookup hands out const definitions, and the cast lets the test write the new
        // template name into the loaded definition itself.
        auto* skill = const_cast<SimpleHelperGearSkillSO*>(
            dynamic_cast<const SimpleHelperGearSkillSO*>(GearSkillSO::From(agents->GetGearSkillSO(s.id))));
        ASSERT_NE(skill, nullptr) << s.key;
        // Dash keeps the default helper name checked earlier, so it serves as the counterexample:
        // three of the four ids must turn up in the list.
        if (s.id != 21100) skill->_gearSkillHelperPrefab = helperName;
    }
    // Instantiated after the renaming, so the three skills already name this template when the
    // helper comes to life.
    auto* helper = loom::Instantiate(helperName)->GetComponent<SimpleGearSkillHelper>();
    EXPECT_EQ(helper->GearSkillSOList(), (std::vector<uint16_t>{21001, 21036, 21048}))
        << "not Dash, which names another";
    // The registry is a singleton that outlives this test, so the temporary name is taken out
    // again.
    loom::TemplateRegistry::Instance().Remove(helperName);
    // Result is read with no frames in between, which works because Dash was loaded to the end in
    // the loop above. A load still under way would give null and stop at the assertion.
    const auto* dash = GearSkillSO::From(
        content.LoadAssetAsync<Quillmoor::GearSkillSO>("Data/GearSkills/Dash.json").Result());
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->StackProperties().MaxStackCount(), 2);
    EXPECT_FLOAT_EQ(dash->StackProperties().StackCooldownDuration(), 3.0f);
    // The current resolver is static, while the engine and content system are locals of this test,
    // so it is cleared before they are destroyed.
    loom::AssetResolver::SetCurrent(nullptr);
}

// The named skills: each loads as its kind, passes its checks, is localized
// and names a helper template the game registers.
TEST(ShippedGearSkills, TheNamedSkillsLoadAsTheirKindsWithTheirHelperTemplates) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterGearSkillTypes();
    // Fills the registry that the name loop at the end of this test reads.
    RegisterShippedGearSkillHelperTemplates();
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-named-skill-cache"));
    auto& settings = loom::localization::LocalizationSettings::Instance();
    settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
    auto init = settings.InitializationOperation();
    for (int i = 0; i < 2000 && !init.IsCompleted(); ++i) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(init.IsCompleted());
    // The name column is the file name and the text column the displayed name, which may differ:
    // Shotgun shows as Scatter Shot and LadyOfTheLake as Lake Blade. The kind goes into the id
    // check's failure message.
    const struct {
        const char* name;
        int32_t id;
        const char* kind;
        const char* text;
    } shipped[] = {
        {"Antiquity", 21200, "AntiquityGearSkillSO", "Antiquity"},
        {"FortressMode", 21201, "FortressModeGearSkillSO", "Fortress Mode"},
        {"MagneticPull", 21202, "MagneticPullGearSkillSO", "Magnetic Pull"},
        {"Portal", 21203, "PortalGearSkillSO", "Portal"},
        {"RingOfFire", 21204, "RingOfFireGearSkillSO", "Ring of Fire"},
        {"RainOfGlory", 21205, "RainOfGloryGearSkillSO", "Rain of Glory"},
        {"Avalanche", 21206, "AvalancheGearSkillSO", "Avalanche"},
        {"ShadowImage", 21207, "ShadowImageGearSkillSO", "Shadow Image"},
        {"Shotgun", 21208, "ShotgunGearSkillSO", "Scatter Shot"},
        {"MoneyPrinter", 21209, "MoneyPrinterGearSkillSO", "Money Printer"},
        {"HeatDetection", 21210, "HeatDetectionGearSkillSO", "Heat Detection"},
        {"LadyOfTheLake", 21211, "LadyOfTheLakeGearSkillSO", "Lake Blade"},
        {"WeaponSequenceOne", 21212, "WeaponSequenceOneGearSkillSO", "Guarded Lunge"},
        {"RocketMania", 21213, "RocketManiaGearSkillSO", "Rocket Burst"},
        {"ScaleOfSoul", 21214, "ScaleOfSoulGearSkillSO", "Scale of Soul"},
        {"Recharge", 21215, "RechargeGearSkillSO", "Recharge"},
        {"Barrage", 21216, "CompoundGearSkillSO", "Barrage"},
        {"QuickShot", 21217, "SimpleGearSkillSO", "Quick Shot"},
    };
    for (const auto& s : shipped) {
        // For the Portal row this gives Data/GearSkills/Portal.json.
        const std::string key = std::string("Data/GearSkills/") + s.name + ".json";
        auto op = content.LoadAssetAsync<Quillmoor::GearSkillSO>(key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        const GearSkillSO* skill = GearSkillSO::From(op.Result());
        ASSERT_NE(skill, nullptr) << key;
        EXPECT_EQ(skill->GearSkillID(), s.id) << key << " (" << s.kind << ")";
        // Comparing with an empty list, rather than asking whether the result is empty, makes a
        // failure print the validation messages.
        EXPECT_EQ(skill->Validate(), std::vector<std::string>{}) << key;
        EXPECT_EQ(skill->GearSkillName(), s.text) << key;
    }
    // Every helper template a shipped skill or action names is registered.
    auto& registry = loom::TemplateRegistry::Instance();
    // The list doesn't map one to one onto the table: Recharge, Barrage and QuickShot have no
    // helper of their own name here, while ConstantFireHelper, RoyalProminanceArea and Flash do
    // appear.
    for (const char* name :
         {"GearSkills/AntiquityHelper", "GearSkills/FortressModeHelper", "GearSkills/MagneticPullHelper",
          "GearSkills/PortalHelper", "GearSkills/RingOfFireHelper", "GearSkills/RainOfGloryHelper",
          "GearSkills/AvalancheHelper", "GearSkills/ShadowImageHelper", "GearSkills/ShotgunHelper",
          "GearSkills/MoneyPrinterHelper", "GearSkills/HeatDetectionHelper", "GearSkills/LadyOfTheLakeHelper",
          "GearSkills/WeaponSequenceOneHelper", "GearSkills/RocketManiaHelper",
          "GearSkills/ScaleOfSoulHelper", "GearSkills/ConstantFireHelper", "GearSkills/RoyalProminanceArea",
          "GearSkills/Vfx/Flash"})
        EXPECT_TRUE(registry.Has(name)) << name;
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Weapons
