#pragma once
// Shared by the step benchmarks: they print the golden hash line beside the
// hash they computed, so a speed-up that changed the map shows at once.

#include <fstream>
#include <string>

#include "platform/engine/SideBySide.h"

namespace Quillmoor::Maps::Bench {

// The golden line of `key` in the checked-in hash file, or "(none)".
inline std::string GoldenLine(const std::string& key) {
    std::ifstream file(QUILLMOOR_MAP_HASHES);
    for (std::string line; std::getline(file, line);)
        if (line.starts_with(key + " ")) return line;
    return "(none)";
}

inline double ThreadCpuMilliseconds() {
    return loom::ThreadCpuNanos() / 1e6;
}

}  // namespace Quillmoor::Maps::Bench
