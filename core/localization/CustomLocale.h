#pragma once
// One tutorial tip in the twelve languages, in the order of the available
// locales; and the word lists of random player names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Localization {

enum class CustomLocaleList : int32_t { GeneralTutorialTips = 0, PCTutorialTips = 1, MobileTutorialTips = 2 };

// Character entities ("&quot;", "&#39;", "&#x263A;") become their characters.
std::string HtmlDecode(std::string_view text);

class CustomLocale {
public:
    std::string EN, ZH_TW, JP, KR, ZH_CN, DE, FR, RU, ES, IT, PT_BR, PL;

    CustomLocale() = default;
    // The twelve texts in locale order, each HTML-decoded; missing ones empty.
    explicit CustomLocale(const std::vector<std::string>& texts);
    // The text for a locale code; null for a code that is none of the twelve.
    const std::string* ForCode(std::string_view code) const;
};

}  // namespace Quillmoor::Localization

namespace Quillmoor::Localization::Models {

class RandomPlayerName {
public:
    std::vector<std::string> ingredients;
    std::vector<std::string> seasonings;

    std::string GetRandomName() const;
    static std::string GetRandomDigit(int digitCount);
};

}  // namespace Quillmoor::Localization::Models
