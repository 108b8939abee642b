// The shipped roguelike set-up and curse room: the action assets pass their
// content check, the round's template builds a manager with its table and
// pools, and the curse room's template holds its buffs, waves and shard.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "campaigns/curse/CurseRoom.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "campaigns/zones/PlayerTriggerAreas.h"
#include "combat/buffs/Effects.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/DataAssetTypes.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"

namespace Quillmoor::RoguelikeMode {
namespace {

// Loads the roguelike round, the player state and the curse room from the real content and
// compares what they hold with expected values. Load polls a request by running engine frames,
// gives up after 1000 of them, and on failure reports the key and error and returns null, so the
// test wraps it in ASSERT_NE. The test loads each template before it builds an object from the
// same key and reads its components. Types are registered and the texts initialized before that,
// and one content system serves all of it.
template <class T>
const T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    return op.Result();
}

TEST(ShippedRoundContent, TheRoguelikeSetUpAndTheCurseRoomLoadWithTheirTablesPoolsWavesAndTexts) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterDataAssetTypes();
    // The round's buffs load their effects with them.
    RegisterBuffAssetTypes();
    RegisterRoguelikeTypes();
    Campaigns::RegisterCurseRoomTypes();
    loom::physics::RegisterComponents();
    loom::net::RegisterComponents();
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "shipped-round-cache"));
    auto& settings = loom::localization::LocalizationSettings::Instance();
    settings.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
    auto init = settings.InitializationOperation();
    // Frames alone could run out in an instant, so each round also sleeps 1 ms, which gives work
    // outside the frame loop up to 2 s or more in all. The texts must be ready before the
    // upgrade's name is read below.
    for (int i = 0; i < 2000 && !init.IsCompleted(); ++i) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(init.IsCompleted());

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/RoguelikeRound.json"), nullptr);
    auto* round = loom::Instantiate("Templates/RoguelikeRound.json");
    ASSERT_NE(round, nullptr);
    auto* manager = round->GetComponent<RoguelikeManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(round->GetComponent<RoguelikeState>(), nullptr);
    EXPECT_EQ(manager->_levelExp, (std::vector<int32_t>{10, 20, 30, 40, 50}));
    EXPECT_TRUE(manager->OnValidate().empty());
    std::vector<int> ids;
    // The ids are collected in pool order, the three level-up pools first and the fallback pool
    // last. The flat list fixes the order of the actions but not where one pool ends and the next
    // begins.
    for (const auto* pool : {&manager->_levelUpActionPool1, &manager->_levelUpActionPool2,
                             &manager->_levelUpActionPool3, &manager->_fallbackActionPool})
        for (const auto& ref : *pool) {
            const RoguelikeActionSO* action = ref.Get();
            ASSERT_NE(action, nullptr) << ref.key();
            EXPECT_TRUE(action->OnValidate().empty()) << ref.key();
            // Looking an id up must lead back to the same object. If two actions shared an id, the
            // lookup could return only one of them and the comparison would fail for the other.
            EXPECT_EQ(manager->Local_GetActionSOFromActionID(action->ActionID()), action) << "ids are unique";
            ids.push_back(action->ActionID());
        }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 9}));
    // The cast gives null for an action of another kind as well as for a null lookup, so the
    // assertion covers both.
    const auto* heal = dynamic_cast<const HealOreActionSO*>(manager->Local_GetActionSOFromActionID(3));
    ASSERT_NE(heal, nullptr);
    EXPECT_FLOAT_EQ(heal->_healPercentage, 0.25f);
    EXPECT_FLOAT_EQ(heal->_decreasedOreHealthPercentageToTriggerAction, 0.5f);
    const auto* gain =
        dynamic_cast<const IncreaseEXPGainActionSO*>(manager->Local_GetActionSOFromActionID(4));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->_expGainMultiplier, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(UpgradeWeaponActionUtilities::Local_GetName(0, 1, 0), "Weapon upgrade: level 2");

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/RoguelikePlayerState.json"),
              nullptr);
    auto* playerState = loom::Instantiate("Templates/RoguelikePlayerState.json");
    ASSERT_NE(playerState, nullptr);
    auto* weaponState = playerState->GetComponent<RoguelikeWeaponState>();
    ASSERT_NE(weaponState, nullptr);
    ASSERT_NE(weaponState->_fallbackWeaponBuff.Get(), nullptr) << "the weapon buff";

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/CurseRoom.json"), nullptr);
    auto* room = loom::Instantiate("Templates/CurseRoom.json");
    ASSERT_NE(room, nullptr);
    auto* curse = room->GetComponent<Campaigns::CurseRoomManager>();
    ASSERT_NE(curse, nullptr);
    EXPECT_EQ(curse->_buffReferences.size(), 6u);
    // No separate load is made for the buffs, so Get has a result only if they came in with the
    // room's template.
    for (const auto& ref : curse->_buffReferences) EXPECT_NE(ref.Get(), nullptr) << ref.key();
    ASSERT_EQ(curse->_curseRoomEnemyWaves.size(), 3u);
    // Listed in wave order, so swapping two waves fails even though the total of 12 stays the
    // same.
    const int32_t amounts[] = {5, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(curse->_curseRoomEnemyWaves[i].EnemyWaves.size(), 1u);
        EXPECT_EQ(curse->_curseRoomEnemyWaves[i].EnemyWaves[0].Amount, amounts[i]);
    }
    EXPECT_FLOAT_EQ(curse->_nextWaveTime, 10.0f);
    EXPECT_FLOAT_EQ(curse->_startWaveTime, 2.0f);

    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, curse->_expShard), nullptr);
    auto* shard = loom::Instantiate(curse->_expShard);
    ASSERT_NE(shard, nullptr);
    auto* collect = shard->GetComponent<Campaigns::AutoCollectByPlayer>();
    ASSERT_NE(collect, nullptr);
    ASSERT_EQ(collect->_eventCommands.size(), 1u);
    auto* command = dynamic_cast<CollectedExpShardEventCommand*>(collect->_eventCommands[0].get());
    ASSERT_NE(command, nullptr) << "the shard grants experience when collected";
    // Only required to be positive, so the amount can be tuned without touching the test.
    EXPECT_GT(command->_exp, 0);
    // The resolver is process-wide, while content ends with this function.
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor::RoguelikeMode
