// The buffs the content ships: their fields, effects and filled texts.

#include <gtest/gtest.h>

#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/BuffDefinitions.h"
#include "core/localization/LocalizationData.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/localization/LocalizationSettings.h"

namespace Quillmoor {
namespace {

// Starts the shipped catalogue, then loads each buff of a table and compares its fields with the
// expected row. Loads are asynchronous, so each wait runs engine frames, at most 1000, until the
// operation reports done. A buff's effects are loaded by key before they are read through
// Effects(). The last part loads four of the buffs again to look inside: the concrete class and
// fields of their first effect, and the text made from a description template.
TEST(ShippedBuffs, TheBuffsLoadWithTheirEffectsAndTheirDescriptionsFillIn) {
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterBuffAssetTypes();
    // An ASSERT inside the helper returns only from the helper; this wrapper ends the test as
    // well. The helper deletes the named folder first, so the name must not belong to a cache
    // still in use.
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "buff-content-cache"));

    // Rooted is the one stackable row. DefaultBuff has no effects, so the loop that loads them
    // does nothing for it.
    const struct {
        const char* key;
        int id;
        bool stackable;
        int maxStack;
        size_t effects;
    } buffs[] = {
        {"Data/Buffs/DefaultBuff.json", 1, false, 4, 0}, {"Data/Buffs/Haste.json", 2, false, 4, 1},
        {"Data/Buffs/Shield.json", 3, false, 4, 1},      {"Data/Buffs/Regeneration.json", 4, false, 4, 1},
        {"Data/Buffs/Rooted.json", 5, true, 4, 1},       {"Data/Buffs/Stun.json", 6, false, 4, 3},
        {"Data/Buffs/Burn.json", 7, false, 4, 1},        {"Data/Buffs/Heal.json", 8, false, 4, 1},
        {"Data/Buffs/Mummify.json", 9, false, 4, 1},     {"Data/Buffs/Dazed.json", 10, false, 4, 1},
    };
    // A buff names its effects by key; they load with the common bundle.
    const auto load = [&](const std::string& key) {
        // Untyped, because effects are of different classes. A failure is recorded with its key
        // and the remaining effects still load.
        auto op = content.LoadUntyped(key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_EQ(op.Status(), loom::content::OperationStatus::Succeeded) << key << ": " << op.ErrorMessage();
    };
    for (const auto& b : buffs) {
        auto op = content.LoadAssetAsync<BuffData>(b.key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
        // Fatal, because the result is dereferenced right after.
        ASSERT_EQ(op.Status(), loom::content::OperationStatus::Succeeded)
            << b.key << ": " << op.ErrorMessage();
        const BuffData* buff = op.Result();
        for (const auto& effect : buff->_effects) load(effect.key());
        EXPECT_EQ(buff->BuffID(), b.id) << b.key;
        EXPECT_EQ(buff->Stackable(), b.stackable) << b.key;
        EXPECT_EQ(buff->MaxStackCount(), b.maxStack) << b.key;
        EXPECT_EQ(buff->Effects().size(), b.effects) << b.key;
        EXPECT_EQ(buff->_localizedStringDescription.table, "BuffLocalization") << b.key;
        // The entry is built from the id: buff 7 gives "7_ShortName".
        EXPECT_EQ(buff->_localizedStringShortName.entry, std::to_string(b.id) + "_ShortName") << b.key;
    }
    auto rooted = content.LoadAssetAsync<BuffData>("Data/Buffs/Rooted.json");
    auto burn = content.LoadAssetAsync<BuffData>("Data/Buffs/Burn.json");
    // One loop serves both loads: it goes on while either is pending, within the same 1000 frames.
    for (int i = 0; i < 1000 && !(rooted.IsDone() && burn.IsDone()); ++i) engine.RunFrame();
    // The mummify effect names the buff it counts; the daze is a whole-kit stun.
    auto mummify = content.LoadAssetAsync<BuffData>("Data/Buffs/Mummify.json");
    auto dazed = content.LoadAssetAsync<BuffData>("Data/Buffs/Dazed.json");
    for (int i = 0; i < 1000 && !(mummify.IsDone() && dazed.IsDone()); ++i) engine.RunFrame();
    const auto* mummified = dynamic_cast<const MummyEffectSO*>(mummify.Result()->Effects()[0]);
    ASSERT_NE(mummified, nullptr);
    // The effect points back at the buff that holds it, so comparing keys is enough and nothing
    // has to be resolved.
    EXPECT_EQ(mummified->_mummifyBuff.key(), "Data/Buffs/Mummify.json");
    EXPECT_NE(dynamic_cast<const StunnedEffectSO*>(dazed.Result()->Effects()[0]), nullptr);
    const auto* immobile = dynamic_cast<const ChangeCharacterStateEffectSO*>(rooted.Result()->Effects()[0]);
    ASSERT_NE(immobile, nullptr);
    EXPECT_EQ(immobile->_targetBooleanCharacterState, Agents::EBooleanCharacterState::Immobile);
    EXPECT_EQ(immobile->EffectDuration(), 2.0f);
    // The template is passed in directly, so the wording does not depend on a localization table.
    // Value becomes 5% inside a colour tag, Interval 0.5, and Duration a plain 3 without decimals.
    EXPECT_EQ(EffectUtility::ParseBuffDescription(
                  *burn.Result(),
                  "Loses {0:Value} of max HP every {0:Interval} seconds for {0:Duration} seconds.", 2),
              "Loses [color=#CC3333]5%[/color] of max HP every 0.5 seconds for 3 seconds.");
}

}  // namespace
}  // namespace Quillmoor
