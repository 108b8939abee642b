// The device road's boot installs every required link, and the links whose
// content comes with later missions (the tower defence, the timid companion)
// do their work as the boot installed them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "agents/CharacterAgent.h"
#include "app/Boot.h"
#include "campaigns/zones/EscapeZone.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/wiring/RequiredLink.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "enemies/content/EnemyContent.h"
#include "missions/MissionJudges.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/widgets/Text.h"
#include "platform/ui/TextLayout.h"

namespace {

using namespace Quillmoor;

// Boots the application for each test, then calls the links that boot left in other modules'
// static members and checks their results. GoogleTest builds a new fixture per test, so the engine
// member exists before SetUp boots and is destroyed only after TearDown has shut the app down.
// Objects a test creates therefore live inside one boot. Environment variables and log levels
// belong to the process, so the test that changes them puts them back itself.
class BootWiring : public ::testing::Test {
protected:
    void SetUp() override { App::Boot(); }
    void TearDown() override { App::Shutdown(); }
    loom::Engine engine;
};

TEST_F(BootWiring, TheDeviceRoadsBootInstallsEveryRequiredLink) {
    EXPECT_EQ(Wiring::Describe(Wiring::UnsetAtBoot(Wiring::Road::Device)), "");
    // An empty registry would also have no unset links, so this keeps the check above from passing
    // with nothing to check.
    EXPECT_FALSE(Wiring::AllLinks().empty());
}

// Wave entries name their enemy by template: every entry of one kind meets
// the override the towers set for that kind.
TEST_F(BootWiring, TheTowerDefenceResolvesAnEnemyTemplateToOneStandInOfItsKind) {
    auto& resolve = Missions::TowerDefenceManager::resolveEnemyTemplate;
    // The link is called right below, so an unset one has to end the test here.
    ASSERT_TRUE(resolve);
    Agents::CharacterAgent* first = resolve(Enemies::TrainingDummyTemplate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(resolve(Enemies::TrainingDummyTemplate), first) << "one kind, one stand-in";
    EXPECT_FALSE(first->gameObject()->activeInHierarchy()) << "the stand-in never plays";
    EXPECT_NE(resolve(Enemies::SmallBugTemplate), first);
    // An unknown or empty template gives null, not some default enemy, so a caller has to expect
    // null.
    EXPECT_EQ(resolve("NoSuchEnemy"), nullptr);
    EXPECT_EQ(resolve(""), nullptr);
}

TEST_F(BootWiring, TheTimidCompanionFindsTheScenesEscapeZone) {
    auto& find = Enemies::TimidoCharacterAttack::findEscapeZone;
    ASSERT_TRUE(find);
    // Asked before the zone is created, so the match below can only come from the object this test
    // makes.
    EXPECT_EQ(find(), nullptr) << "no zone yet";
    loom::GameObject* zone = loom::GameObject::Create("EscapeZone");
    zone->AddComponent<Campaigns::EscapeZone>();
    EXPECT_EQ(find(), zone);
}

TEST_F(BootWiring, TheLocalizationsFontsGoToTheTextLayout) {
    // The name goes in through the localization side and is read back from the text layout side,
    // which shows that boot joined the two.
    Localization::LocalizationManager::setDefaultFont("HeaderFontOfTheLocale");
    EXPECT_EQ(loom::ui::FontManager::defaultFont(), "HeaderFontOfTheLocale");
    EXPECT_FALSE(Localization::LocalizationManager::registerFont("Missing", "Fonts/NoSuchFont.ttf"))
        << "a font file that is not shipped is refused";
    loom::GameObject* sign = loom::GameObject::Create("Sign");
    auto* shown = loom::GameObject::Create("Label", sign)->AddComponent<loom::render::Text>();
    auto* hidden = loom::GameObject::Create("Hidden", sign);
    auto* hiddenText = hidden->AddComponent<loom::render::Text>();
    // Deactivated before the font is applied, so its text must keep the empty font it started
    // with.
    hidden->SetActive(false);
    const Localization::FontAsset dialog{"Dialog", ""};
    Localization::LocalizeFont::applyFont(*sign, dialog);
    EXPECT_EQ(shown->font, dialog.SourceFontName());
    EXPECT_TRUE(hiddenText->font.empty()) << "only the active texts of the subtree";
    loom::ui::FontManager::SetDefaultFont("");
}

TEST_F(BootWiring, ADeviceWritesTheGamesErrorsOnlyUnlessTheOperatorAsksForMore) {
    EXPECT_EQ(Logger::Threshold(), ELogThreshold::Error);
    setenv("QUILLMOOR_LOG_LEVEL", "warning", 1);
    // The variable is read when the links are installed, so each change of it needs another
    // install to take effect.
    App::InstallBootLinks();
    EXPECT_EQ(Logger::Threshold(), ELogThreshold::Warning);
    {
        loom::ScopedLogCapture log;
        setenv("QUILLMOOR_LOG_LEVEL", "loud", 1);
        App::InstallBootLinks();
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                                  "QUILLMOOR_LOG_LEVEL 'loud' is not one of error, warning, info, verbose"));
        // The level was Warning just before, so Error shows that a bad value returns to the
        // device's default and does not keep the last level.
        EXPECT_EQ(Logger::Threshold(), ELogThreshold::Error) << "the device's own level stays";
    }
    unsetenv("QUILLMOOR_LOG_LEVEL");
    loom::Log::SetStderrMinimumLevel(loom::LogLevel::Info);
}

TEST_F(BootWiring, TheOnboardingsChangeOfMapNeedsARunningRoom) {
    // Tells a missing link apart from an installed one that answers false.
    ASSERT_TRUE(Onboarding::requestChangeMap);
    EXPECT_FALSE(Onboarding::requestChangeMap(0, 6))
        << "no room runs, so nothing is asked of the change of map";
}

}  // namespace
