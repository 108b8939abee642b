/*
 * Corrects the line breaks of a text field by adding newlines where the layout broke a line badly.
 * Each pass reads the laid-out lines, finds the first bad break, inserts one newline and sets the
 * text again, so the next pass sees the new layout. It ends when a pass finds nothing to fix or
 * the pass limit is reached.
 */
#include "core/ui/GTextFieldExtension.h"

#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {
std::u32string Range(char32_t from, char32_t to) {
    std::u32string s;
    for (char32_t c = from; c <= to; ++c) s.push_back(c);
    return s;
}
bool In(const std::u32string& set, char32_t c) {
    return set.find(c) != std::u32string::npos;
}
constexpr int kMaxPasses = 100;
}  // namespace

// Characters that should not begin a line. The double quote and U+3005 are also in leadingChars,
// so both rules apply to them.
const std::u32string GTextFieldExtension::followingChars =
    std::u32string(
        U")]\uFF5D\u3015\u3009\u300B\u300D\u300F\u3011\u3019\u3017\u301F\u2019\u201D\uFF60\u00BB"
        U"\u30FD\u30FE\u30FC\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096") +
    Range(0x31F0, 0x31FF) +
    std::u32string(
        U"\u3005\u303B\u2010\u30A0\u2013\u301C?!\u203C\u2047\u2048\u2049\u30FB\u3001%,.:;\u3002"
        U"\uFF01\uFF1F\uFF3D\uFF09\uFF1A\uFF1B\uFF1D}\u00A2\u00B0\"\u2020\u2021\u2103\u3006\uFF05"
        U"\uFF0C\uFF0E\u2026\u22EF");

// Characters that should not end a line.
const std::u32string GTextFieldExtension::leadingChars =
    U"([\uFF5B\u3008\u3014\u300A\u300C\u300E\u3010\u3018\u3016\u301D\u2018\u201C\uFF5F\u00AB$\u2014\u2025"
    U"\u3033\u3034\u3035\\\uFF3B\uFF08{\u00A3\u00A5\"\u3005\u3007\uFF04\uFFE5\uFFE6#";

const std::u32string GTextFieldExtension::englishAlphabet =
    U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string GTextFieldExtension::FormatContent(loom::ui::UITextField* textField) {
    _textField = textField;
    if (!textField) return {};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        std::u32string text = textField->parsedText32();
        const auto lines = textField->lines();
        int insertAt = -1;
        for (size_t li = 0; li < lines.size() && insertAt < 0; ++li) {
            const auto& line = lines[li];
            if (line.charCount <= 0) continue;
            int first = line.charIndex;
            int last = first + line.charCount - 1;
            auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
            // The line ends in an opening character: the break goes before the whole run of them.
            // With "b((" at 10 to 12, p stops at 11 and both brackets move down.
            if (li != 0 && In(leadingChars, at(last))) {
                for (int p = last; p >= 2; --p) {
                    if (!In(leadingChars, at(p - 1))) {
                        insertAt = p;
                        break;
                    }
                }
            }
            // The line ends in a letter and is not the last: the break goes before that word. For
            // "hello wor" broken before "ld", p stops at 6, after the space.
            if (insertAt < 0 && lines.size() > 1 && li + 1 != lines.size() && In(englishAlphabet, at(last))) {
                for (int p = last; p >= 2; --p) {
                    if (!In(englishAlphabet, at(p - 1))) {
                        insertAt = p;
                        break;
                    }
                }
            }
            // The line begins with a closing character: something before it must move down too,
            // either the whole word or a single character. With first at 8 after "hello wo", the
            // search stops at the space, 5, and breaks at 6.
            if (insertAt < 0 && first != 0 && In(followingChars, at(first))) {
                bool afterLetter = In(englishAlphabet, at(first - 1));
                for (int p = first - 1; p >= 1; --p) {
                    if (In(leadingChars, at(p))) continue;
                    if (afterLetter) {
                        if (!In(englishAlphabet, at(p))) {
                            insertAt = p + 1;
                            break;
                        }
                    } else {
                        insertAt = p;
                        break;
                    }
                }
            }
        }
        if (insertAt < 0) return textField->text();
        // One insertion per pass, as it shifts the later indices and the layout has to be read
        // again.
        text.insert(static_cast<size_t>(insertAt), 1, U'\n');
        textField->SetText(loom::ui::EncodeUtf8(text));
        if (pass + 1 == kMaxPasses)
            loom::Log::Warning("Exceed Line breaker limit! Parsed text: " + textField->parsedText());
    }
    return textField->text();
}

}  // namespace Quillmoor
