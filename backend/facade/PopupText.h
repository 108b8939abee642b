#pragma once
// The localized texts of the popup string table "PopupText". The localization
// layer installs its look-up at boot; until then a key reads as itself, so a
// popup is never empty.
//
// Main thread only.

#include <functional>
#include <string>

#include "core/wiring/RequiredLink.h"

namespace Quillmoor::APIs {

class PopupText {
public:
    static constexpr const char* Table = "PopupText";
    static inline Wiring::RequiredLink<std::string(const std::string& table, const std::string& key)> lookup{
        "PopupText::lookup", Wiring::Road::Device};

    static std::string Get(const std::string& key) { return lookup ? lookup(Table, key) : key; }
};

}  // namespace Quillmoor::APIs
