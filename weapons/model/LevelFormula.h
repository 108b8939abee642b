#pragma once
// How weapon and gear values grow with the level (counted from 0, shown from
// 1): the value at level 50 times 0.8^((50 - level) / 10), in single precision
// with our own power so every peer and build gets the same bits.

#include <cstdint>
#include <string>

namespace Quillmoor::Core::Weapons {

class LevelFormula {
public:
    // The factor 0.8^((50 - levelFrom0) / 10).
    static float Factor(int32_t levelFrom0);
    // value × factor, truncated toward zero.
    static int32_t Calculate(float value, int32_t levelFrom0);
    // The upgrade screen's texts: the value at the current level (one below
    // previousLevelFrom0) and the gain up to targetLevelFrom0, in colour tags.
    static std::string AttackPreview(float value, int32_t previousLevelFrom0, int32_t targetLevelFrom0);
    static std::string DefensePreview(float value, int32_t previousLevelFrom0, int32_t targetLevelFrom0);
};

}  // namespace Quillmoor::Core::Weapons
