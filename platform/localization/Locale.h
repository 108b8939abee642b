#pragma once

#include <string>

namespace loom::localization {

// A language the game is translated into: its code ("zh-TW") and name
// ("Chinese (Traditional)").
struct Locale {
    std::string code;
    std::string name;
    bool empty() const { return code.empty(); }
    bool operator==(const Locale& o) const { return code == o.code; }
};

}  // namespace loom::localization
