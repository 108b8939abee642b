/*
 * Checks text layout against installed fonts, and the parsing of colour tags, inline images and
 * HTML. Text is set on a field, whose lines and colours are then read back by character index into
 * the parsed text, or is passed straight to LayoutText. The default and fallback fonts are
 * settings shared through FontManager, so the tests that change them set a shipped font again
 * before they end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

using namespace loom;
using namespace loom::ui;

namespace {
// Cuts line i out of the parsed text. Line positions count whole characters and not UTF-8 bytes,
// so the 32-bit text is the one to cut from. The index must be that of an existing line.
std::u32string LineText(const UITextField& t, int i) {
    auto& l = t.lines()[static_cast<size_t>(i)];
    return t.parsedText32().substr(static_cast<size_t>(l.charIndex), static_cast<size_t>(l.charCount));
}
}  // namespace

TEST(TextLayout, MeasuresWithTheShippedFont) {
    Font& font = FontManager::Get("");
    ASSERT_TRUE(font.loaded()) << "fonts-dejavu-core must be installed";
    // Real metrics: proportional, size-dependent, and the same on every run.
    EXPECT_GT(font.Advance(U'W', 24), font.Advance(U'i', 24));
    EXPECT_FLOAT_EQ(font.Advance(U'W', 48), 2.0f * font.Advance(U'W', 24));
    // A line break takes no room, so it cannot add to the width of a line.
    EXPECT_EQ(font.Advance(U'\n', 24), 0.0f);
    // An unknown name gives the default font instead of failing, so a caller can tell only by
    // comparing names.
    EXPECT_EQ(FontManager::Get("NoSuchFont").name(), FontManager::defaultFont());
}

TEST(TextLayout, ADefaultFontTheBuildDoesNotShipLeavesTextsDrawnWithTheOwnFace) {
    FontManager::SetDefaultFont("HeaderFaceNotShipped");
    for (const char* name : {"", "HeaderFaceNotShipped", "ParagraphFaceNotShipped"}) {
        Font& font = FontManager::Get(name);
        GlyphBitmap glyph;
        // The order matters: the glyph's width is read only once rendering has succeeded.
        EXPECT_TRUE(font.loaded() && font.RenderGlyph(U'A', 24, glyph) && glyph.width > 0)
            << '"' << name << '"';
    }
    // Later lookups that end at the default font depend on this being set back.
    FontManager::SetDefaultFont("DejaVuSans");
}

TEST(TextLayout, BreaksAtSpacesAroundEastAsianTextAndInsideOverlongWords) {
    UITextField t;
    // Keeps the width fixed and lets the height follow the number of lines, so the text has to
    // wrap.
    t.SetAutoSize(AutoSizeType::Height);
    t.SetWidth(150);
    t.SetText("alpha beta gamma delta");
    ASSERT_GE(t.lines().size(), 2u);
    for (size_t i = 0; i < t.lines().size(); ++i) {
        EXPECT_LE(t.lines()[i].width, 150.0f);
        auto text = LineText(t, static_cast<int>(i));
        // The space at a break stays at the end of its line, so a line that is not the last and
        // ends in anything else has cut a word.
        EXPECT_TRUE(text.back() == U' ' || i + 1 == t.lines().size()) << "words stay whole";
    }
    EXPECT_GT(t.height(), t.lines()[0].height * 2);

    t.SetText("Supercalifragilistic");
    EXPECT_GE(t.lines().size(), 2u) << "a word wider than the line is cut";

    t.SetWidth(100);
    t.SetText("日本語の文章です");
    ASSERT_GE(t.lines().size(), 2u);
    // The second line starts right where the first ends: no character is dropped at such a break.
    EXPECT_EQ(t.lines()[1].charIndex, t.lines()[0].charCount)
        << "East Asian text breaks between any characters";

    t.SetText("one\ntwo");
    ASSERT_EQ(t.lines().size(), 2u);
    EXPECT_EQ(LineText(t, 0), U"one");
    // A newline belongs to neither line: "one" is characters 0 to 2, the newline is 3, and "two"
    // starts at 4.
    EXPECT_EQ(t.lines()[1].charIndex, 4);

    UITextField single;  // autosize both: one line, sized to the text
    single.SetText("alpha beta gamma delta");
    EXPECT_EQ(single.lines().size(), 1u);
    EXPECT_GT(single.width(), 150.0f);
}

TEST(TextLayout, JapaneseAndKoreanTextIsMeasuredAndDrawnWithTheFallbackFacesGlyphs) {
    Font& main = FontManager::Get("");
    ASSERT_TRUE(main.loaded());
    Font& fallback = FontManager::Get(FontManager::fallbackFont());
    // Since unknown names give the default font, the name is compared to be sure this really is
    // the fallback face.
    ASSERT_EQ(fallback.name(), FontManager::fallbackFont());
    ASSERT_TRUE(fallback.loaded()) << "fonts-wqy-microhei must be installed";
    // What a character neither face has looks like: the missing-glyph box.
    GlyphBitmap box;
    // Its bitmap is the reference that the real glyphs below must differ from.
    ASSERT_TRUE(main.RenderGlyph(U'\U0010FFFD', 24, box));
    for (const char* text : {"ようこそ、冒険者さん", "모험가님 환영합니다", "歡迎來到冒險"}) {
        SCOPED_TRACE(text);
        std::set<std::vector<unsigned char>> shapes;
        std::set<char32_t> characters;
        float width = 0;
        const std::u32string chars = DecodeUtf8(text);
        for (char32_t c : chars) {
            // Added up before the skip below, because the layout width at the end covers spaces
            // too.
            width += main.Advance(c, 24);
            if (!IsEastAsian(c)) continue;
            EXPECT_FALSE(main.HasGlyph(c)) << "the main face has no East Asian glyphs";
            // Callers keep asking the main font, which picks the face for each character; the
            // advances and glyphs below come through it as well.
            EXPECT_EQ(&main.FaceFor(c), &fallback);
            GlyphBitmap glyph;
            ASSERT_TRUE(main.RenderGlyph(c, 24, glyph));
            EXPECT_GT(glyph.width, 0);
            EXPECT_NE(glyph.alpha, box.alpha) << "a real glyph, not the missing-glyph box";
            // Full-width characters, as wide as the size (give or take).
            EXPECT_GE(main.Advance(c, 24), 20.0f);
            EXPECT_LE(main.Advance(c, 24), 26.0f);
            shapes.insert(glyph.alpha);
            characters.insert(c);
        }
        // A character that occurs twice counts once in both sets, so equal sizes mean that no two
        // different characters were drawn alike.
        EXPECT_EQ(shapes.size(), characters.size()) << "each character its own shape";
        TextStyle style;
        style.font = "";
        style.size = 24;
        // A width of 0 sets no limit for wrapping, so the text stays on one line and its width is
        // the plain sum of the advances.
        EXPECT_FLOAT_EQ(LayoutText(chars, style, 0).width, width);
    }
}

TEST(TextLayout, LatinAndCyrillicTextKeepsTheMainFacesMetricsAndGlyphs) {
    const std::u32string text =
        DecodeUtf8("The quick brown fox, 0123456789! äöüß éèêç ñ łżść ÅØ — «Привет» [x]/{y}");
    for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"}) {
        SCOPED_TRACE(name);
        Font& font = FontManager::Get(name);
        ASSERT_EQ(font.name(), name);
        TextStyle style;
        style.font = name;
        style.size = 20;
        for (char32_t c : text) EXPECT_EQ(&font.FaceFor(c), &font) << static_cast<uint32_t>(c);
        // Laid out and drawn once with the fallback face in place, as the record that the second
        // pass has to match.
        const auto withFallback = LayoutText(text, style, 180);
        std::vector<std::vector<unsigned char>> glyphs;
        for (char32_t c : text) {
            GlyphBitmap g;
            font.RenderGlyph(c, 20, g);
            glyphs.push_back(g.alpha);
        }
        FontManager::SetFallbackFont("");
        const auto without = LayoutText(text, style, 180);
        ASSERT_EQ(without.lines.size(), withFallback.lines.size());
        for (size_t i = 0; i < without.lines.size(); ++i) {
            // Compared exactly and without tolerance: the fallback may not shift a break or a
            // width for text the main face covers.
            EXPECT_EQ(without.lines[i].charCount, withFallback.lines[i].charCount);
            EXPECT_EQ(without.lines[i].width, withFallback.lines[i].width);
        }
        EXPECT_EQ(without.height, withFallback.height);
        for (size_t i = 0; i < text.size(); ++i) {
            GlyphBitmap g;
            font.RenderGlyph(text[i], 20, g);
            EXPECT_EQ(g.alpha, glyphs[i]) << static_cast<uint32_t>(text[i]);
        }
        // Set back inside the loop, or the next font's first pass would run without the fallback
        // and compare like with like.
        FontManager::SetFallbackFont("WenQuanYiMicroHei");
    }
}

TEST(RichText, ColourTagsAndInlineImagesLeaveTheParsedText) {
    UIRichText t;
    t.SetColor(Color::black());
    t.SetText("Deal [color=#FF0000]12[/color] damage [img]ui://Common/Star[/img]!");
    // The image leaves one character behind, U+FFFC, written here as its three UTF-8 bytes, so
    // that it has a place in the text.
    EXPECT_EQ(t.parsedText(), "Deal 12 damage \xEF\xBF\xBC!");
    // Indexes are those of the parsed text, without tags: "Deal " is 0 to 4, so 5 is the first
    // digit of the coloured 12.
    EXPECT_EQ(t.ColorAt(5), Color::red());
    EXPECT_EQ(t.ColorAt(0), Color::black());
    ASSERT_EQ(t.inlineImages().size(), 1u);
    EXPECT_EQ(t.inlineImages()[0].url, "ui://Common/Star");
    UITextField plain;
    plain.SetText("[color=#FF0000]x[/color]");
    EXPECT_EQ(plain.parsedText(), "[color=#FF0000]x[/color]") << "plain text fields keep tags";
}

TEST(RichText, EscapedTextShowsAsTypedInsideTags) {
    const std::string typed[] = {"[color=#58C1D9]fake system[/color]", "[img]ui://Common/Star[/img]",
                                 "[lb] and [", "a]b[", "plain"};
    for (const auto& text : typed) {
        UIRichText t;
        t.SetColor(Color::black());
        // The outer tag is real and the inner text escaped. Red at index 0 shows that the outer
        // one still works; had the first sample's own tag been read, its colour would be there
        // instead.
        t.SetText("[color=#FF0000]" + EscapeRichText(text) + "[/color]");
        EXPECT_EQ(t.parsedText(), text);
        EXPECT_TRUE(t.inlineImages().empty()) << text;
        EXPECT_EQ(t.ColorAt(0), Color::red()) << text;
    }
}

TEST(RichText, HtmlModeDropsTagsBreaksLinesAndMakesImageElementsWithLoaders) {
    UIRichText t;
    // Turned on before the text is set, so that the text is parsed as HTML.
    t.SetHtmlEnabled(true);
    // Mixes upper and lower case tags with attribute values in double quotes, single quotes and
    // none.
    t.SetText(
        R"(<p>Fish &amp; <b>chips</b></p><IMG alt="x" SRC='https://cdn.example/a.png'/><br>[color=#FF0000]kept[/color]<img src=https://cdn.example/b.png>)");
    EXPECT_EQ(t.parsedText(), "Fish & chips\n\xEF\xBF\xBC\n[color=#FF0000]kept[/color]\xEF\xBF\xBC")
        << "HTML text takes no colour tags";
    ASSERT_EQ(t.htmlElements().size(), 2u);
    EXPECT_EQ(t.htmlElements()[0].src, "https://cdn.example/a.png");
    EXPECT_EQ(t.htmlElements()[1].src, "https://cdn.example/b.png");
    ASSERT_TRUE(t.htmlElements()[0].loader);
    EXPECT_EQ(t.htmlElements()[0].loader->url(), "https://cdn.example/a.png");
    // "Fish & chips" is 12 characters with the entity counted as one, the paragraph's end adds a
    // newline at 12, and the image comes at 13.
    EXPECT_EQ(t.htmlElements()[0].charIndex, 13);
    // Holds the loader past the change of text. As this reference keeps it alive, the check below
    // shows that it was disposed outright and not merely released.
    auto first = t.htmlElements()[0].loader;
    t.SetText("<p>none</p>");
    EXPECT_TRUE(t.htmlElements().empty());
    EXPECT_TRUE(first->isDisposed()) << "a replaced text's loaders are let go";
}

TEST(TextLayout, AShrinkingFieldTakesASmallerSizeUntilItsTextFitsItsBox) {
    struct Case {
        const char* text;
        float width, height;
        int expectedLines;  // 1, or 2 for two or more
        bool shrunk;
    };
    // A 80 x 30 title at 18: a short word keeps its size, a longer one
    // shrinks on one line, a long sentence wraps at the size that fits.
    const Case cases[] = {
        {"Go", 80, 30, 1, false},
        {"Backpack and more", 120, 30, 1, true},
        {"a rather long title for so small a button", 80, 50, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UITextField t;
        TextFormat f;
        f.size = 18;
        t.SetTextFormat(f);
        t.SetAutoSize(AutoSizeType::Shrink);
        t.SetSize(c.width, c.height);
        t.SetText(c.text);
        // textStyle gives the size in use after fitting, which may be below the 18 asked for in
        // the format.
        EXPECT_EQ(t.textStyle().size < 18, c.shrunk) << "drawn at " << t.textStyle().size;
        EXPECT_GE(t.textStyle().size, 9) << "never below half its size";
        if (c.expectedLines == 1)
            EXPECT_EQ(t.lines().size(), 1u);
        else
            EXPECT_GE(t.lines().size(), 2u);
        // The text has the box less a gutter on both sides, so fitting the bare box would not be
        // enough.
        EXPECT_LE(t.textWidth(), c.width - 2 * UITextField::kGutter);
        EXPECT_LE(t.textHeight(), c.height - 2 * UITextField::kGutter);
        // A box made larger gives the text its own size back.
        t.SetSize(1000, 200);
        // Fitting starts again from the format's size and not from the last shrunk one, so
        // shrinking can be undone.
        EXPECT_EQ(t.textStyle().size, 18);
    }
}
