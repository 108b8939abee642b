/*
 * Turns experience totals into levels, progress inside a level and level sizes by walking a table
 * of numbers, for the cats and for the companion creature. The look-ups by cat first fetch a
 * snapshot through playerCats, then pass the stored total to the same table functions. The two
 * tables differ: the cats' holds the size of each level and is summed, the creature's holds
 * running totals and is compared directly.
 */
#include "core/data/CatLevelData.h"

#include <algorithm>
#include <limits>

namespace Quillmoor {

namespace {
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

int64_t CatLevelData::SumTo(int32_t count) const {
    int64_t sum = 0;
    count = std::clamp<int32_t>(count, 0, GetCatMaxLevel());
    for (int32_t i = 0; i < count; ++i) sum += _levelList[i];
    return sum;
}

// With {0, 100, 200, 300} a total of 150 passes the sum 100 but not 300, giving level 2. An empty
// table gives 0.
int32_t CatLevelData::GetCatLevel(int32_t exp) const {
    const int32_t n = GetCatMaxLevel();
    if (n <= 1) return n;
    int32_t level = 1;
    int64_t sum = 0;
    for (int32_t k = 1; k < n; ++k) {
        sum += _levelList[k];
        if (sum > exp) break;
        ++level;
    }
    return std::min(level, n);
}

int32_t CatLevelData::GetCatLevelExp(int32_t exp, int32_t levelFrom1) const {
    const int32_t n = GetCatMaxLevel();
    if (n == 0) return 0;
    // At the top level this is the same entry GetNextLevelExp returns, so progress reads as
    // complete.
    if (levelFrom1 >= n) return _levelList[n - 1];
    return Clamp32(exp - SumTo(levelFrom1));
}

int32_t CatLevelData::GetNextLevelExp(int32_t levelFrom1) const {
    const int32_t n = GetCatMaxLevel();
    if (n == 0) return 0;
    int32_t index = std::clamp(std::min(levelFrom1 + 1, n) - 1, 0, n - 1);
    return _levelList[index];
}

int32_t CatLevelData::GetLastNextLevelExp(int32_t levelFrom1) const {
    const int32_t n = GetCatMaxLevel();
    if (n == 0) return 0;
    return _levelList[std::clamp(levelFrom1 - 1, 0, n - 1)];
}

int32_t CatLevelData::GetCatMaxExp() const {
    return Clamp32(SumTo(GetCatMaxLevel()));
}

// With {0, 100, 200, 300}, going from 50 to 350 yields 100, 200, 300: two levels completed, then
// the one reached.
std::vector<int32_t> CatLevelData::GetAllNextLevelExp(int32_t currentExp, int32_t newExp) const {
    std::vector<int32_t> out;
    const int32_t n = GetCatMaxLevel();
    int64_t threshold = 0;
    for (int32_t k = 1; k < n; ++k) {
        threshold += _levelList[k];
        if (threshold <= currentExp) continue;
        out.push_back(_levelList[k]);
        if (threshold > newExp) break;
    }
    return out;
}

// An owned cat may have no recorded experience: then valid is true and the result empty, which
// callers count as 0.
std::optional<int32_t> CatLevelData::CatExp(int32_t index, bool* valid) const {
    *valid = false;
    if (!playerCats) return std::nullopt;
    auto cats = playerCats();
    if (!cats || cats->experiences.empty()) return std::nullopt;
    if (index < 0 || index >= static_cast<int32_t>(cats->experiences.size())) return std::nullopt;
    *valid = true;
    return cats->experiences[index];
}

int32_t CatLevelData::LevelOfCat(int32_t index) const {
    bool valid = false;
    auto exp = CatExp(index, &valid);
    if (!valid || GetCatMaxLevel() <= 1) return 1;
    return GetCatLevel(exp.value_or(0));
}

namespace {
// CatExp rejects -1, so missing player data ends as level 1 and experience 0.
int32_t CurrentIndex() {
    if (!CatLevelData::playerCats) return -1;
    auto cats = CatLevelData::playerCats();
    return cats ? cats->currentCatIndex : -1;
}
}  // namespace

int32_t CatLevelData::GetSelectedCatLevel() const {
    return LevelOfCat(CurrentIndex());
}

int32_t CatLevelData::GetSelectedCatTotalExp() const {
    bool valid = false;
    auto exp = CatExp(CurrentIndex(), &valid);
    return valid ? exp.value_or(0) : 0;
}

int32_t CatLevelData::GetReviewedCatLevel() const {
    return LevelOfCat(ReviewedCatIndex);
}

int32_t CatLevelData::GetReviewedCatRemainExp() const {
    bool valid = false;
    auto exp = CatExp(ReviewedCatIndex, &valid);
    if (!valid) return 0;
    int32_t total = exp.value_or(0);
    return GetCatLevelExp(total, GetCatLevel(total));
}

int32_t CatLevelData::GetNFTCatLevel(int32_t /*index*/) const {
    return GetSelectedCatLevel();
}

// With {0, 100, 250}, 99 is level 1 and 100 is level 2; 250 stays at 2, the top.
int32_t SableBeanLevelData::GetSableBeanLevel(int32_t exp) const {
    const int32_t n = static_cast<int32_t>(_SableBeanLevelList.size());
    for (int32_t k = 1; k < n; ++k) {
        if (exp < _SableBeanLevelList[k]) return k;
    }
    return std::max(n - 1, 0);
}

int32_t SableBeanLevelData::GetSableBeanLevelExp(int32_t level) const {
    const int32_t n = static_cast<int32_t>(_SableBeanLevelList.size());
    if (n == 0) return 0;
    return _SableBeanLevelList[std::clamp(level, 1, n) - 1];
}

// With {0, 100, 250}, level 2 spans 250 - 100 = 150; from level 3 on both look-ups clamp to the
// last entry and the result is 0.
int32_t SableBeanLevelData::GetCurrentLevelMaxExp(int32_t currentLevel) const {
    return GetSableBeanLevelExp(currentLevel + 1) - GetSableBeanLevelExp(currentLevel);
}

}  // namespace Quillmoor
