#include <gtest/gtest.h>

#include "core/data/CatLevelData.h"

using namespace Quillmoor;

namespace {

TEST(CatLevelData, LevelsExperienceAndThresholdsAgreeOnTheRunningSums) {
    const CatLevelData data({0, 100, 200, 300});
    struct Case {
        int32_t exp, level;
    };
    for (auto c : {Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{299, 2}, Case{300, 3}, Case{599, 3},
                   Case{600, 4}, Case{10000, 4}}) {
        EXPECT_EQ(data.GetCatLevel(c.exp), c.level) << c.exp;
    }
    EXPECT_EQ(data.GetCatLevelExp(150, 2), 50);
    EXPECT_EQ(data.GetCatLevelExp(700, 4), 300);
    EXPECT_EQ(data.GetCatLevelExp(450), 150);  // level 3 began at 300
    EXPECT_EQ(data.GetNextLevelExp(2), 200);
    EXPECT_EQ(data.GetNextLevelExp(4), 300);
    EXPECT_EQ(data.GetLastNextLevelExp(3), 200);
    EXPECT_EQ(data.GetCatMaxExp(), 600);
    EXPECT_EQ(data.GetCatMaxLevel(), 4);

    // The sizes of the levels a gain completes, then the level it ends in;
    // they follow the same thresholds as GetCatLevel (100, 300, 600).
    using V = std::vector<int32_t>;
    EXPECT_EQ(data.GetAllNextLevelExp(50, 250), (V{100, 200}));
    EXPECT_EQ(data.GetAllNextLevelExp(150, 200), (V{200}));
    EXPECT_EQ(data.GetAllNextLevelExp(50, 650), (V{100, 200, 300}));
    EXPECT_EQ(data.GetAllNextLevelExp(600, 900), V{});

    EXPECT_EQ(CatLevelData({5}).GetCatLevel(1000), 1);
    EXPECT_EQ(CatLevelData(std::vector<int32_t>{}).GetCatLevel(1000), 0);
}

TEST(CatLevelData, TheSelectedAndReviewedCatReadThePlayersCats) {
    CatLevelData data({0, 100, 200, 300});
    CatLevelData::playerCats = nullptr;
    EXPECT_EQ(data.GetSelectedCatLevel(), 1);  // no cats
    EXPECT_EQ(data.GetSelectedCatTotalExp(), 0);

    CatLevelData::playerCats = [] {
        return std::optional<PlayerCatsSnapshot>({{350, std::nullopt, 650}, 0});
    };
    EXPECT_EQ(data.GetSelectedCatLevel(), 3);
    EXPECT_EQ(data.GetSelectedCatTotalExp(), 350);
    EXPECT_EQ(data.GetNFTCatLevel(99), 3);  // same table reading as the level
    data.ReviewedCatIndex = 0;
    EXPECT_EQ(data.GetReviewedCatRemainExp(), 50);  // 350 − 300, inside level 3
    data.ReviewedCatIndex = 1;                      // a cat without experience
    EXPECT_EQ(data.GetReviewedCatLevel(), 1);
    EXPECT_EQ(data.GetReviewedCatRemainExp(), 0);
    data.ReviewedCatIndex = 2;  // past the top: the full top level
    EXPECT_EQ(data.GetReviewedCatLevel(), 4);
    EXPECT_EQ(data.GetNFTCatLevel(0), 3);
    data.ReviewedCatIndex = 7;  // outside the list
    EXPECT_EQ(data.GetReviewedCatLevel(), 1);
    EXPECT_EQ(data.GetReviewedCatRemainExp(), 0);
    CatLevelData::playerCats = nullptr;
}

TEST(SableBeanLevelData, LevelStartsAndSpansFollowTheTable) {
    const SableBeanLevelData data({0, 10, 30, 60});
    struct Case {
        int32_t exp, level;
    };
    for (auto c :
         {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{29, 2}, Case{30, 3}, Case{60, 3}, Case{1000, 3}}) {
        EXPECT_EQ(data.GetSableBeanLevel(c.exp), c.level) << c.exp;
    }
    // Level k starts at M[k − 1]: the level read back from its start is k.
    for (int level = 1; level <= 3; ++level) {
        EXPECT_EQ(data.GetSableBeanLevel(data.GetSableBeanLevelExp(level)), level) << level;
    }
    EXPECT_EQ(data.GetSableBeanLevelExp(2), 10);
    EXPECT_EQ(data.GetSableBeanLevelExp(3), 30);
    EXPECT_EQ(data.GetCurrentLevelMaxExp(1), 10);
    EXPECT_EQ(data.GetCurrentLevelMaxExp(2), 20);
    EXPECT_EQ(data.GetCurrentLevelMaxExp(3), 30);  // the top level ends at the table's end
}

}  // namespace
