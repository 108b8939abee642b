// The shipped tutorial set-ups: the first map's manager settings meet what
// its lessons rely on, and the training room holds its dummies, three stands
// and the lower-bound buff.

#include <gtest/gtest.h>

#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/Definitions.h"
#include "onboarding/tutorial/TrainingRoom.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "platform/physics/Collider2D.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"

namespace Quillmoor {
namespace {

template <class T>
const T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    return op.Result();
}

TEST(ShippedTutorialContent, TheFirstMapsSettingsMeetItsLessonsAndTheTrainingRoomHoldsThreeStands) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterBuffAssetTypes();
    RegisterStatusEffectTypes();
    RegisterTutorialTypes();
    loom::physics::RegisterComponents();
    loom::net::RegisterComponents();
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-tutorial-cache"));

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/TutorialManager.json"), nullptr);
    auto* map = loom::Instantiate("Templates/Tutorial/TutorialManager.json");
    ASSERT_NE(map, nullptr);
    auto* manager = map->GetComponent<TutorialManager>();
    ASSERT_NE(manager, nullptr);
    // A fresh player reaches the use-item lesson with the starting 500 hit points.
    EXPECT_EQ(manager->CheckSettings(500), std::vector<std::string>{});
    EXPECT_EQ(manager->playerDeducedHPBeforeUseItem, 50);
    EXPECT_EQ(manager->_exitPortalEnemyWaveData.Amount, 6) << "a swarm of six small bugs";
    EXPECT_EQ(manager->_tutorialRoomGateSpawnPosition.size(), 4u) << "gates 0 to 3";
    EXPECT_EQ(manager->_analyticsFireEventPositions.size(), 5u);
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/HiddenTrigger.json"), nullptr);
    auto* trigger = loom::Instantiate(manager->_hiddenTrigger);
    ASSERT_NE(trigger, nullptr);
    EXPECT_NE(trigger->GetComponent<TutorialHiddenTrigger>(), nullptr);
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, manager->_tutorialEquipWeaponOutfit), nullptr);
    auto* equipment = loom::Instantiate(manager->_tutorialEquipWeaponOutfit);
    ASSERT_NE(equipment, nullptr);
    auto* outfit = equipment->GetComponent<TutorialEquipWeaponOutfit>();
    ASSERT_NE(outfit, nullptr);
    EXPECT_NE(outfit->_collider2D, nullptr) << "the stand's own trigger collider";

    // The check itself: each requirement broken on its own is named.
    const std::pair<std::function<void(TutorialManager&)>, const char*> broken[] = {
        {[](TutorialManager& m) { m.autoAimTrainingDummySpawnPosition.clear(); }, "no auto-aim dummy position"},
        {[](TutorialManager& m) { m._analyticsFireEventPositions.resize(6); }, "more than five telemetry positions"},
        {[](TutorialManager& m) { m.spawnVelkStoneAmount = 4; },
         "fewer resource positions than stones (and at least one for the crop)"},
        {[](TutorialManager& m) { m.playerDeducedHPBeforeUseItem = 500; },
         "the use-item lesson would take all the player's hit points"},
    };
    for (const auto& [breakIt, line] : broken) {
        auto* copy = loom::Instantiate("Templates/Tutorial/TutorialManager.json")->GetComponent<TutorialManager>();
        breakIt(*copy);
        EXPECT_EQ(copy->CheckSettings(500), std::vector<std::string>{line});
    }

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/Tutorial/TrainingRoom.json"), nullptr);
    auto* roomObject = loom::Instantiate("Templates/Tutorial/TrainingRoom.json");
    ASSERT_NE(roomObject, nullptr);
    auto* room = roomObject->GetComponent<TrainingRoomManager>();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->Validate());
    EXPECT_NE(room->_healthLowerBoundBuffReference.Get(), nullptr);
    ASSERT_EQ(room->_characterPickInfoList.size(), 3u);
    auto* stand = loom::Instantiate(room->_characterPickInfoList[0].CharacterPick);
    ASSERT_NE(stand, nullptr);
    EXPECT_NE(stand->GetComponent<TutorialMirelOutfit>(), nullptr);
}

}  // namespace
}  // namespace Quillmoor
