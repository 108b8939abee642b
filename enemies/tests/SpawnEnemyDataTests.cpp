// The spawn request's defaults, its band check and its condition.

#include <gtest/gtest.h>

#include "agents/CharacterEvents.h"

namespace Quillmoor::Enemies {
namespace {

using Agents::SpawnEnemyData;

TEST(SpawnEnemyData, DefaultsAreOneEnemyHalfASecondApartAlwaysAllowed) {
    SpawnEnemyData data(nullptr);
    EXPECT_EQ(data.SpawnAmount(), 1);
    EXPECT_FLOAT_EQ(data.TiemBetweenEnemy(), 0.5f);
    EXPECT_FALSE(data.IsAutoPursuit());
    EXPECT_TRUE(data.CanSpawnEnemyCondition()());
    // Both outputs start at one so that the zero checks below prove a failed Try call clears them.
    // Starting from zero, those checks would pass even if nothing were written.
    loom::Vector3 position{1, 1, 1};
    float minRange = 1, maxRange = 1;
    EXPECT_FALSE(data.TryGetSpawnPosition(position));
    EXPECT_EQ(position, loom::Vector3{});
    EXPECT_FALSE(data.TryGetSpawnRange(minRange, maxRange));
    EXPECT_EQ(minRange, 0.0f);
    EXPECT_EQ(maxRange, 0.0f);
    EXPECT_EQ(data.TargetAgents(), nullptr);
}

TEST(SpawnEnemyData, AnInvertedBandIsNarrowedToItsMinimum) {
    float minRange = 0, maxRange = 0;
    SpawnEnemyData data(nullptr);
    // The minimum wins: 5 and 3 become a band from 5 to 5, not from 3 to 5. The position is given
    // as two numbers and comes back with a z of 0.
    data.WithSpawnRange(5, 3).WithSpawnPosition(2.5f, -1.0f);
    ASSERT_TRUE(data.TryGetSpawnRange(minRange, maxRange));
    EXPECT_EQ(minRange, 5.0f);
    EXPECT_EQ(maxRange, 5.0f);
    loom::Vector3 position;
    ASSERT_TRUE(data.TryGetSpawnPosition(position));
    EXPECT_EQ(position, (loom::Vector3{2.5f, -1.0f, 0.0f}));
}

TEST(SpawnEnemyData, AnEmptyConditionKeepsTheOneBefore) {
    SpawnEnemyData data(nullptr);
    data.WithCanSpawnEnemyCondition(nullptr);
    EXPECT_TRUE(data.CanSpawnEnemyCondition()());
    // The refusing condition has to go in first. With the allowing default still in place,
    // ignoring the empty function and falling back to the default would look the same.
    data.WithCanSpawnEnemyCondition([] { return false; }).WithCanSpawnEnemyCondition({});
    EXPECT_FALSE(data.CanSpawnEnemyCondition()());
}

}  // namespace
}  // namespace Quillmoor::Enemies
