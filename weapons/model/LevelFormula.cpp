/*
 * Scales a level 50 value to another level through a power of 0.8, and builds coloured upgrade
 * texts from the truncated results.
 */
#include "weapons/model/LevelFormula.h"

#include <cmath>

#include "core/util/DamageFormula.h"

namespace Quillmoor::Core::Weapons {

namespace {
// ln(0.800000011920928955078125), the single-precision 0.8, as a high and a low double.
constexpr double kLnBaseHi = -0x1.c8ff7a79a9a26p-3;
constexpr double kLnBaseLo = 0x1.4f68a22edeab4p-57;

// Converting an out-of-range float to an integer is undefined in C++, hence the limits come first;
// NaN would pass both comparisons and is caught before them.
int32_t TruncateToInt32(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Both values are truncated before subtracting, so the two shown numbers add up to the target
// level's value.
std::string Preview(const char* currentColour, float value, int32_t previousLevelFrom0,
                    int32_t targetLevelFrom0) {
    const int32_t current = LevelFormula::Calculate(value, previousLevelFrom0 - 1);
    const int32_t gain = LevelFormula::Calculate(value, targetLevelFrom0) - current;
    return std::string("[color=") + currentColour + "]" + std::to_string(current) +
           "[/color][color=#FFD26A] + " + std::to_string(gain) + "[/color]";
}
}  // namespace

float LevelFormula::Factor(int32_t levelFrom0) {
    // Divided as floats: level 45 gives 0.5, where integers would give 0. Above level 50 the
    // exponent is negative and the factor exceeds 1.
    const float exponent = static_cast<float>(50 - levelFrom0) / 10.0f;
    return Common::Utilities::DamageFormula::PowerFromLog(kLnBaseHi, kLnBaseLo, exponent);
}

int32_t LevelFormula::Calculate(float value, int32_t levelFrom0) {
    return TruncateToInt32(value * Factor(levelFrom0));
}

std::string LevelFormula::AttackPreview(float value, int32_t previousLevelFrom0, int32_t targetLevelFrom0) {
    return Preview("#EC593D", value, previousLevelFrom0, targetLevelFrom0);
}

std::string LevelFormula::DefensePreview(float value, int32_t previousLevelFrom0, int32_t targetLevelFrom0) {
    return Preview("#04BBEA", value, previousLevelFrom0, targetLevelFrom0);
}

}  // namespace Quillmoor::Core::Weapons
