// Buff records, effect values and timing, descriptions and the ids under
// which running instances hold boolean character states.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/Effects.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/util/RNG.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor {
namespace {

using Buff::NetworkBuff;

// A context without a runner: tick 0 at 60 ticks a second.
struct NoRunner final : IEffectContext {
    loom::net::NetworkRunner* Runner() const override { return nullptr; }
    Agents::Agent* Agent() const override { return nullptr; }
    float FloatTick() const override { return 0.0f; }
};

// Runtime data of something that is not a buff, such as an item.
struct PlainRuntime final : IEffectRuntimeData {
    int32_t start = 0;
    int32_t StartTick() const override { return start; }
    int32_t Level() const override { return 1; }
};

// Level 1 is the first entry of the list. With {10, 20, 30}, level 7 takes the last value, 30, and
// level -5 the first, 10; an empty list gives 0 rather than an out-of-range read.
TEST(EffectValues, TheValueOfALevelClampsToTheListAndShowsAsPlayersReadIt) {
    ChangeCharacterStateEffectSO effect;
    EXPECT_EQ(effect.GetEffectValueByLevel(1), 0.0f);  // no values
    effect._effectValues = {10, 20, 30};
    for (auto [level, value] :
         std::vector<std::pair<int, float>>{{1, 10}, {3, 30}, {7, 30}, {0, 10}, {-5, 10}}) {
        EXPECT_EQ(effect.GetEffectValueByLevel(level), value) << level;
    }
    // Additive values show their magnitude with halves rounded to even: -3.5 reads 4 and 2.5 reads
    // 2. Multiplicative values show their distance from 1 as a percentage, so 0.8 reads 20% and
    // 1.5 reads 50%. With noDeduct the 1 is not taken off and 1.5 reads 150%. A Boolean value is
    // shown like a multiplicative one.
    const struct {
        EEffectValueType type;
        float value;
        bool noDeduct;
        const char* shown;
    } cases[] = {
        {EEffectValueType::Additive, -3.5f, false, "4"},
        {EEffectValueType::Additive, 2.5f, false, "2"},
        {EEffectValueType::Multiplicative, 0.5f, false, "50%"},
        {EEffectValueType::Multiplicative, 0.5f, true, "50%"},
        {EEffectValueType::Multiplicative, 1.5f, false, "50%"},
        {EEffectValueType::Multiplicative, 1.5f, true, "150%"},
        {EEffectValueType::Multiplicative, 0.8f, false, "20%"},
        {EEffectValueType::Boolean, 1.25f, false, "25%"},
    };
    for (const auto& c : cases) {
        effect._effectValueType = c.type;
        effect._effectValues = {c.value};
        effect._shouldNotDeductOneForEffectValueDisplay = c.noDeduct;
        EXPECT_EQ(effect.GetEffectValueDisplay(1), c.shown) << c.value << " " << c.noDeduct;
    }
}

// A duration that ends inside a tick lasts to the end of it: 1.01 s is 60.6 ticks and takes 61.
// The exit tick is the start tick plus that length, so 2 s from tick 1000 ends at 1120.
TEST(EffectTiming, DurationsRoundUpAndIntervalsRoundHalvesToEven) {
    NoRunner context;
    PlainRuntime runtime;
    runtime.start = 1000;
    ChangeCurrentHPEffectSO effect;
    for (auto [seconds, ticks] :
         std::vector<std::pair<float, int>>{{1.01f, 61}, {2.0f, 120}, {0.0f, 0}, {0.001f, 1}}) {
        effect._effectDuration = seconds;
        EXPECT_EQ(effect.GetTotalEffectDurationTicks(context), ticks) << seconds;
        EXPECT_EQ(effect.Network_GetEffectExitTick(context, runtime), 1000 + ticks) << seconds;
    }
    // Exactly -1 never ends; the tick of the context (0) is long before 1000 + n.
    effect._effectDuration = EffectSO::UNLIMITED_DURATION;
    // The start moves far behind tick 0 so that a finite effect must be over. Taken as a plain
    // length, -1 s would put the exit at tick -5060, also in the past, so false can only come from
    // the special case for unlimited effects.
    runtime.start = -5000;
    EXPECT_FALSE(effect.Network_HasAlreadyExitedEffect(context, runtime));
    effect._effectDuration = 1.0f;
    EXPECT_TRUE(effect.Network_HasAlreadyExitedEffect(context, runtime));

    const struct {
        float interval;
        int tickRate;
        int elapsed;
        bool due;
    } intervals[] = {
        {0.5f, 60, 30, true}, {0.5f, 60, 29, false}, {0.5f, 60, 60, true},
        {2.5f, 1, 2, true},   {2.5f, 1, 3, false},   // 2.5 ticks -> every 2
        {3.5f, 1, 4, true},   {3.5f, 1, 2, false},   // 3.5 ticks -> every 4
        {0.0f, 60, 0, true},  {0.0f, 60, 1, false},  // 0 ticks: only the start tick
    };
    // An effect is due when the ticks since its start are a multiple of the rounded interval. Half
    // a second at 60 ticks is 30, so with start tick 100 it is due at 130 and 160 but not at 129.
    // Zero needs its own case, since a remainder by zero is undefined.
    for (const auto& c : intervals) {
        effect._effectInterval = c.interval;
        EXPECT_EQ(effect.IsOnEffectIntervalTick(100 + c.elapsed, 100, c.tickRate), c.due)
            << c.interval << " at " << c.tickRate << ", +" << c.elapsed;
    }
}

// Multiplied amounts round toward positive infinity, not away from zero, so a tenth of 95 costs 9
// HP as damage but gives 10 as healing. byCurrentHP changes the base from the maximum of 95 to the
// current 40. A Boolean effect changes no HP.
TEST(EffectHPChange, MultipliersRoundUpAndAdditiveValuesTruncate) {
    ChangeCurrentHPEffectSO effect;
    const struct {
        EEffectValueType type;
        float value;
        bool byCurrentHP;
        int32_t amount;
    } cases[] = {
        {EEffectValueType::Multiplicative, -0.1f, false, -9},  // ceil(-9.5)
        {EEffectValueType::Multiplicative, 0.1f, false, 10},   // ceil(9.5)
        {EEffectValueType::Multiplicative, -0.1f, true, -4},   // of the current 40: ceil(-4.0)
        {EEffectValueType::Additive, -3.7f, false, -3},       {EEffectValueType::Boolean, 5.0f, false, 0},
    };
    for (const auto& c : cases) {
        effect._effectValueType = c.type;
        effect._effectValues = {c.value};
        effect._isChangedByCurrentHP = c.byCurrentHP;
        EXPECT_EQ(effect.HPChangeAmount(1, 40, 95), c.amount) << c.value;
    }
}

// The number in a placeholder is the effect's position in the list given to SetEffects. Texts are
// filled for level 2: burn uses -8, shown without its sign, while haste has a single value and
// falls back to 1.3, shown as 30%. Value is coloured; Interval and Duration are inserted plain.
TEST(BuffDescriptions, PlaceholdersTakeTheEffectsValuesInTheirColoursAndUnknownOnesStay) {
    ChangeCurrentHPEffectSO burn;
    burn._isNegativeEffect = true;
    burn._effectValueType = EEffectValueType::Additive;
    burn._effectValues = {-5, -8};
    burn._effectInterval = 1.0f;
    burn._effectDuration = 2.5f;
    ChangeCharacterStateEffectSO haste;
    haste._effectValueType = EEffectValueType::Multiplicative;
    haste._effectValues = {1.3f};
    BuffData buff;
    buff.SetEffects({&burn, &haste});
    // The later rows hold placeholders that must come through untouched: a letter as index, a line
    // break inside the key, a missing closing brace, and an index too large for an integer, which
    // must not end the parse with an error.
    const struct {
        const char* description;
        const char* filled;
    } cases[] = {
        {"Loses {0:Value} every {0:Interval} s", "Loses [color=#CC3333]8[/color] every 1 s"},
        {"{0:Duration}s, {1:Value} faster", "2.5s, [color=#33FF99]30%[/color] faster"},
        {"{3:Value} and {1:Value}", "{3:Value} and [color=#33FF99]30%[/color]"},
        {"{0:Speed} {0:Interval}", "{0:Speed} 1"},
        {"{0:Interval}/{0:Interval}", "1/1"},
        {"{x:Value} {0:Val\nue} {0:Value", "{x:Value} {0:Val\nue} {0:Value"},
        {"{99999999999999999999:Value}", "{99999999999999999999:Value}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectUtility::ParseBuffDescription(buff, c.description, 2), c.filled);
}

TEST(BuffRecords, LayoutsEqualityAndTextForm) {
    static_assert(BuffRuntimeData::Words == 3 && NetworkBuff::Words == 5);
    const NetworkBuff record = NetworkBuff::Create(7, BuffRuntimeData::Create(5, 255, -3), 65535);
    // The buffer starts with a pattern so that writing just the low byte of a word would leave
    // 0xAA bytes behind and fail. The order is index, buff id, level, start tick, count, one full
    // word per field; tick -3 becomes 0xFFFFFFFD.
    uint32_t words[5] = {0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu};
    record.Write(words);
    EXPECT_EQ(std::vector<uint32_t>(words, words + 5),
              (std::vector<uint32_t>{7, 5, 255, 0xFFFFFFFDu, 65535}));
    EXPECT_TRUE(NetworkBuff::Read(words) == record);
    // The runtime data was created without a count, and its three words are taken by id, level and
    // tick. The record adds its own count when it hands the data out.
    EXPECT_EQ(record.RuntimeData().ControllerBuffCount(), 65535);
    EXPECT_EQ(record.ToString(), "(NetworkBuff, ID: 5, Level:255, Count: 65535)");

    const auto make = [](uint8_t index, uint8_t id, uint8_t level, int32_t tick, uint16_t count) {
        return NetworkBuff::Create(index, BuffRuntimeData::Create(id, level, tick), count);
    };
    // IsEqual ignores when the buff started, while == compares the tick too. A change of index,
    // id, level or count alone is enough to break IsEqual.
    const NetworkBuff a = make(1, 5, 2, 10, 3);
    EXPECT_TRUE(a.IsEqual(make(1, 5, 2, 99, 3)));  // only the start tick differs
    EXPECT_FALSE(a == make(1, 5, 2, 99, 3));
    for (const NetworkBuff& other :
         {make(2, 5, 2, 10, 3), make(1, 6, 2, 10, 3), make(1, 5, 3, 10, 3), make(1, 5, 2, 10, 4)})
        EXPECT_FALSE(a.IsEqual(other)) << other.ToString();
    EXPECT_TRUE(BuffRuntimeData::Create(5, 2, 1).IsEqual(BuffRuntimeData::Create(5, 2, 9)));
}

// The seed is the controller's guid as text followed by the count in decimal. Peers that agree on
// those two can derive the same guid without sending it.
TEST(BuffRecords, InstanceGuidsDependOnlyOnTheControllerAndItsCount) {
    const loom::Guid controller = Common::Services::RNG::SeedToGuid("controller");
    const loom::Guid other = Common::Services::RNG::SeedToGuid("another controller");
    const auto guid = [](const loom::Guid& c, uint8_t index, uint8_t level, int32_t tick, uint16_t count) {
        return NetworkBuff::Create(index, BuffRuntimeData::Create(3, level, tick), count).GetInstanceGuid(c);
    };
    EXPECT_EQ(guid(controller, 0, 1, 0, 0), Common::Services::RNG::SeedToGuid(controller.ToString() + "0"));
    EXPECT_EQ(guid(controller, 0, 1, 0, 65535),
              Common::Services::RNG::SeedToGuid(controller.ToString() + "65535"));
    const struct {
        loom::Guid controller;
        uint8_t index, level;
        int32_t tick;
        uint16_t count;
        bool same;
    } cases[] = {
        {controller, 9, 200, 12345, 7, true},  // tick, level and position change nothing
        {controller, 0, 1, 0, 8, false},
        {other, 0, 1, 0, 7, false},
    };
    const loom::Guid reference = guid(controller, 0, 1, 0, 7);
    for (const auto& c : cases)
        EXPECT_EQ(guid(c.controller, c.index, c.level, c.tick, c.count) == reference, c.same) << c.count;
    EXPECT_NE(guid(controller, 0, 1, 0, 0), guid(controller, 0, 1, 0, 65535));
    EXPECT_FALSE(guid(controller, 0, 1, 0, 0).IsEmpty());
}

// The ids of boolean states are unique per running instance: two instances
// added in one tick, or 256 ticks apart, no longer share one.
TEST(BooleanStateIds, InstancesOfOneBuffAddedInTheSameTickHoldDistinctIds) {
    NoRunner context;
    // The data goes through a NetworkBuff so that it carries the count from which the id is built.
    const auto id = [&](int32_t tick, uint16_t count) {
        return BooleanStateId(
            Agents::EBooleanCharacterState::Immobile, context,
            NetworkBuff::Create(0, BuffRuntimeData::Create(5, 1, tick), count).RuntimeData());
    };
    // Ticks 100 and 356 share their low byte, and so do counts 0 and 256, so an id that kept only
    // eight bits of either would leave fewer than four entries.
    std::set<int32_t> ids = {id(100, 0), id(100, 1), id(356, 2), id(100, 256)};
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(id(100, 3), id(999, 3));   // the instance, not the tick, tells them apart
    EXPECT_EQ(id(0, 0x1234) & 0xFF, 1);  // byte 0: the state
    EXPECT_EQ(static_cast<uint32_t>(id(0, 0x1234)) >> 16, 0x1234u);
    PlainRuntime item;
    item.start = 0x10203;
    // For data that is not a buff, the upper half takes the start tick instead, cut to 16 bits:
    // 0x10203 leaves 0x0203.
    EXPECT_EQ(
        static_cast<uint32_t>(BooleanStateId(Agents::EBooleanCharacterState::Invincible, context, item)) >>
            16,
        0x0203u);
}

// Picks are drawn with replacement, so the request may be larger than the list: three picks from
// one buff return it three times.
TEST(BuffLists, RandomPicksRepeatAndEmptyAsksGiveNothing) {
    BuffData a, b;
    EXPECT_EQ(BuffDataListUtilities::GetRandomBuffsFromList(3, {&a}), (std::vector<BuffData*>{&a, &a, &a}));
    EXPECT_TRUE(BuffDataListUtilities::GetRandomBuffsFromList(0, {&a, &b}).empty());
    EXPECT_TRUE(BuffDataListUtilities::GetRandomBuffsFromList(-2, {&a, &b}).empty());
    EXPECT_TRUE(BuffDataListUtilities::GetRandomBuffsFromList(2, {}).empty());
    for (BuffData* pick : BuffDataListUtilities::GetRandomBuffsFromList(20, {&a, &b}))
        EXPECT_TRUE(pick == &a || pick == &b);
}

TEST(BuffDefinitions, CategoriesStackableWarningsAndTheVerdictOfEffectsThatNeverEnd) {
    BuffData occupy;
    occupy._buffCategories = {EBuffCategory::OccupyPlayer};
    occupy._undesiredBuffCategories = {EBuffCategory::OccupyPlayer, EBuffCategory::Stun};
    BuffData stun;
    stun._buffCategories = {EBuffCategory::Stun};
    BuffData heal;
    heal._buffCategories = {EBuffCategory::Heal};
    // The check holds the caller's undesired categories against the categories of the argument,
    // not the reverse. A buff that lists its own category there counts a second copy of itself as
    // undesired.
    EXPECT_TRUE(occupy.CheckTargetBuffHasUndesiredBuffCatergories(occupy));
    EXPECT_TRUE(occupy.CheckTargetBuffHasUndesiredBuffCatergories(stun));
    EXPECT_FALSE(occupy.CheckTargetBuffHasUndesiredBuffCatergories(heal));
    EXPECT_TRUE(occupy.IsAnyBuffCatergoryUndesired({EBuffCategory::Burn, EBuffCategory::Stun}));
    EXPECT_FALSE(occupy.IsAnyBuffCatergoryUndesired({EBuffCategory::Heal}));

    ChangeCharacterStateEffectSO forever;
    forever.assetName = "Forever";
    forever._effectDuration = EffectSO::UNLIMITED_DURATION;
    forever._effectValues = {1, 2};
    BuffData buff;
    buff.assetName = "Stacking";
    buff._stackable = true;
    buff.SetEffects({&forever});
    // The warning is expected, so stderr is silenced. The capture has to exist before OnValidate
    // runs, or it would miss the message.
    loom::Log::SetStderrEnabled(false);
    loom::ScopedLogCapture log;
    buff.OnValidate();
    EXPECT_TRUE(
        log->Contains("Stacking: is stackable but effect Forever has more than 1 effect value. Are you sure "
                      "this should be stackable?"));
    NoRunner context;
    PlainRuntime runtime;
    // The result turns true once the buff has run out; an effect that never ends holds it at
    // false.
    EXPECT_FALSE(buff.Network_OnFixedUpdate(context, runtime));
    BuffData empty;
    EXPECT_TRUE(empty.Network_OnFixedUpdate(context, runtime));  // no effects: due at once
}

TEST(EffectRegistry, OnlyTheFirst256EffectsCanBeNamedInAHistory) {
    loom::Engine engine;
    auto* registry = loom::GameObject::Create("Effects")->AddComponent<EffectManager>();
    // Every effect is its own heap object, so the raw pointers in the registry stay valid while
    // this vector grows.
    std::vector<std::unique_ptr<ReviveEffect>> effects;
    for (int i = 0; i < 300; ++i) {
        effects.push_back(std::make_unique<ReviveEffect>());
        registry->_effectList.push_back(effects.back().get());
    }
    EXPECT_EQ(EffectManager::Instance(), registry);
    // The search by effect stops at 255, the largest value of a byte, and reports later effects as
    // -1, just like one that was not registered. Lookup by index has no such limit: it reaches the
    // last entry, 299, and gives null outside the list.
    EXPECT_EQ(EffectManager::FindIndexOfEffectSO(effects[255].get()), 255);
    EXPECT_EQ(EffectManager::FindIndexOfEffectSO(effects[256].get()), -1);
    ReviveEffect absent;
    EXPECT_EQ(EffectManager::FindIndexOfEffectSO(&absent), -1);
    EXPECT_EQ(EffectManager::GetEffectSOByIndex(299), effects[299].get());
    EXPECT_EQ(EffectManager::GetEffectSOByIndex(300), nullptr);
    EXPECT_EQ(EffectManager::GetEffectSOByIndex(-1), nullptr);
}

}  // namespace
}  // namespace Quillmoor
