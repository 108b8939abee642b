/*
 * Turns rows of translated tips into twelve decoded texts that can be looked up by locale code,
 * and builds random player names. Decoding happens once, in the CustomLocale constructor, so
 * ForCode only hands out finished text.
 */
#include "core/localization/CustomLocale.h"

#include <map>
#include <random>

#include "platform/engine/Random.h"

namespace Quillmoor::Localization {

namespace {
// Writes one code point as one to four UTF-8 bytes; 0x263A takes the three-byte branch and becomes
// E2 98 BA. HtmlDecode passes nothing above 0x10FFFF, so four bytes suffice.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string HtmlDecode(std::string_view text) {
    static const std::map<std::string, uint32_t, std::less<>> named = {
        {"quot", '"'}, {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"nbsp", 0xA0}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            size_t semi = text.find(';', i + 1);
            // The limit leaves at most nine characters between '&' and ';', so a number has at
            // most eight decimal or seven hex digits and can neither overflow stoul nor be cut by
            // the cast.
            if (semi != std::string_view::npos && semi - i <= 10) {
                std::string_view entity = text.substr(i + 1, semi - i - 1);
                uint32_t cp = 0;
                bool ok = false;
                if (!entity.empty() && entity[0] == '#') {
                    bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
                    std::string digits(entity.substr(hex ? 2 : 1));
                    if (!digits.empty() &&
                        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                            std::string::npos) {
                        cp = static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
                        ok = cp > 0 && cp <= 0x10FFFF;
                    }
                } else if (auto it = named.find(entity); it != named.end()) {
                    cp = it->second;
                    ok = true;
                }
                if (ok) {
                    AppendUtf8(out, cp);
                    // Continues after the semicolon, so output is not decoded again: "&amp;lt;"
                    // gives "&lt;", not "<".
                    i = semi;
                    continue;
                }
            }
        }
        // An '&' that starts no valid entity, as in "&#0;" or "&foo;", is copied as it stands.
        out += text[i];
    }
    return out;
}

CustomLocale::CustomLocale(const std::vector<std::string>& texts) {
    // This order must match the codes in ForCode; texts beyond the twelfth are ignored.
    std::string* fields[] = {&EN, &ZH_TW, &JP, &KR, &ZH_CN, &DE, &FR, &RU, &ES, &IT, &PT_BR, &PL};
    for (size_t i = 0; i < 12; ++i) *fields[i] = i < texts.size() ? HtmlDecode(texts[i]) : std::string();
}

// The match is exact, including case. The pointer refers to a member and lasts only as long as
// this object.
const std::string* CustomLocale::ForCode(std::string_view code) const {
    static const char* codes[] = {"en", "zh-TW", "ja", "ko", "zh-CN", "de",
                                  "fr", "ru",    "es", "it", "pt-BR", "pl"};
    const std::string* fields[] = {&EN, &ZH_TW, &JP, &KR, &ZH_CN, &DE, &FR, &RU, &ES, &IT, &PT_BR, &PL};
    for (size_t i = 0; i < 12; ++i) {
        if (code == codes[i]) return fields[i];
    }
    return nullptr;
}

}  // namespace Quillmoor::Localization

namespace Quillmoor::Localization::Models {

// Joins one random word from each list, ingredient first; an empty list adds nothing.
std::string RandomPlayerName::GetRandomName() const {
    std::string name;
    if (!ingredients.empty())
        name += ingredients[loom::Random::Range(0, static_cast<int>(ingredients.size()))];
    if (!seasonings.empty()) name += seasonings[loom::Random::Range(0, static_cast<int>(seasonings.size()))];
    return name;
}

// Returned as text so that leading zeros survive: four digits may be "0072".
std::string RandomPlayerName::GetRandomDigit(int digitCount) {
    std::string out;
    if (digitCount <= 0) return out;
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < digitCount; ++i) out += static_cast<char>('0' + digit(generator));
    return out;
}

}  // namespace Quillmoor::Localization::Models
