#pragma once
// The cat heroes' level table. L[k] (k ≥ 1) is the experience that level k
// takes to complete; L[0] is not part of the sums. An experience total t is
// at level 1 + (how many of the running sums L[1], L[1]+L[2], … are ≤ t),
// at most n (the number of entries). Every operation reads the table that
// way, so the level, the experience inside the level and the thresholds a
// gain crosses always agree.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Quillmoor {

// The player's cats as the level look-ups need them, from the player profile.
struct PlayerCatsSnapshot {
    std::vector<std::optional<int32_t>> experiences;  // per owned cat
    int32_t currentCatIndex = -1;
};

class CatLevelData {
public:
    explicit CatLevelData(std::vector<int32_t> levelList = {}) : _levelList(std::move(levelList)) {}

    // Where the player's cats come from; set by the player data layer. Null,
    // or an empty answer, reads as "no cats".
    static inline std::function<std::optional<PlayerCatsSnapshot>()> playerCats;

    int32_t ReviewedCatIndex = 0;

    int32_t GetCatLevel(int32_t exp) const;
    int32_t GetCatLevelExp(int32_t exp, int32_t levelFrom1) const;
    int32_t GetCatLevelExp(int32_t exp) const { return GetCatLevelExp(exp, GetCatLevel(exp)); }
    int32_t GetNextLevelExp(int32_t levelFrom1) const;
    int32_t GetLastNextLevelExp(int32_t levelFrom1) const;
    int32_t GetCatMaxLevel() const { return static_cast<int32_t>(_levelList.size()); }
    int32_t GetCatMaxExp() const;
    // The level sizes of the levels a gain from currentExp to newExp
    // completes, then the size of the level newExp is in (when not at the
    // top); the result screen fills the experience bar level by level.
    std::vector<int32_t> GetAllNextLevelExp(int32_t currentExp, int32_t newExp) const;

    int32_t GetSelectedCatLevel() const;
    int32_t GetSelectedCatTotalExp() const;
    int32_t GetReviewedCatLevel() const;
    // The experience the reviewed cat has inside its level.
    int32_t GetReviewedCatRemainExp() const;
    // The level of the player's current cat (`index` is not used).
    int32_t GetNFTCatLevel(int32_t index) const;

    const std::vector<int32_t>& levelList() const { return _levelList; }

private:
    // Sum of L[0..count-1], in 64 bits so long tables cannot overflow.
    int64_t SumTo(int32_t count) const;
    std::optional<int32_t> CatExp(int32_t index, bool* valid) const;
    int32_t LevelOfCat(int32_t index) const;

    std::vector<int32_t> _levelList;
};

// The companion creature's level table: M[k] is the total experience at
// which level k + 1 starts (M[0] is 0 for level 1); the top level is n − 1.
class SableBeanLevelData {
public:
    explicit SableBeanLevelData(std::vector<int32_t> list = {}) : _SableBeanLevelList(std::move(list)) {}

    int32_t GetSableBeanLevel(int32_t exp) const;
    // The total experience at which `level` starts; past the table, its end.
    int32_t GetSableBeanLevelExp(int32_t level) const;
    int32_t GetCurrentLevelMaxExp(int32_t currentLevel) const;

    const std::vector<int32_t>& levelList() const { return _SableBeanLevelList; }

private:
    std::vector<int32_t> _SableBeanLevelList;
};

}  // namespace Quillmoor
