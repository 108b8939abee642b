/*
 * Converts text between UTF-8 and UTF-32, putting U+FFFD in place of whatever is not a valid code
 * point, and codes session properties to and from packet bytes. The property writer and reader
 * mirror each other field by field, so a change to the order or the tags of one must be made in
 * the other too. Decoding leans on the reader's sticky failure state, which ends the loop and
 * becomes the result.
 */
#include "platform/net/Wire.h"

namespace loom::net {

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, and a bad byte yields one too, so this never has to
    // grow.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<uint8_t>(text[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Tested before the loop, so a sequence cut off by the end of the text never reads past
        // it.
        bool good = i + len <= text.size();
        for (size_t k = 1; good && k < len; ++k) {
            auto cc = static_cast<uint8_t>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point each length may carry, indexed by len. C0 AF decodes to 0x2F, below
        // 0x80 for two bytes, and is refused as overlong.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!good || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Steps one byte, not len, so valid text after a broken lead survives: E2 41 gives
            // U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\uFFFD';
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void WriteSessionProperties(WireWriter& w, const SessionProperties& properties) {
    w.U32(static_cast<uint32_t>(properties.size()));
    for (auto& [key, value] : properties) {
        w.Text(key);
        if (auto* i = std::get_if<int32_t>(&value)) {
            w.U32(0);
            w.I32(*i);
        } else {
            w.U32(1);
            w.Text(std::get<std::string>(value));
        }
    }
}

bool ReadSessionProperties(WireReader& r, SessionProperties& out, uint32_t maxCount) {
    // On false, out may still hold the properties read before the failure.
    out.clear();
    // A property takes at least a key count, a tag and a value word.
    uint32_t n = r.Count(12, maxCount);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        // A repeated key keeps its last value, so out can end up with fewer than n entries.
        std::string key = r.Text(256);
        uint32_t tag = r.U32();
        if (tag == 0)
            out[key] = r.I32();
        else if (tag == 1)
            out[key] = r.Text(4096);
        else
            r.Fail();
    }
    return r.ok();
}

}  // namespace loom::net
