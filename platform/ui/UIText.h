#pragma once
// Text widgets: a text field laid out from real glyph metrics, rich text with
// colour tags and inline images, and a text input.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/UIObject.h"

namespace loom::ui {

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };
// Both: the field takes the size of its text; Height: its height; Shrink: the
// text takes a smaller size, down to half its own, to fit the field's box.
enum class AutoSizeType { None, Both, Height, Shrink };

struct TextFormat {
    std::string font;  // empty: the default font
    int size = 24;
    Color color = Color::black();
    float lineSpacing = 3.0f;
    float letterSpacing = 0.0f;
    AlignType align = AlignType::Left;
    // Where the lines sit in a box taller than they are.
    VertAlignType verticalAlign = VertAlignType::Top;
    bool bold = false;
    // Four corner colours (top left, top right, bottom left, bottom right).
    std::optional<std::array<Color, 4>> gradient;
};

class UITextField : public UIObject {
public:
    const char* typeName() const override { return "text"; }

    const std::string& text() const { return text_; }
    virtual void SetText(std::string text);
    // The text as laid out: tags taken out.
    std::string parsedText() const { return EncodeUtf8(parsed_); }
    const std::u32string& parsedText32() const { return parsed_; }
    const std::vector<LaidOutLine>& lines() const { return layout_.lines; }
    float textWidth() const { return layout_.width; }
    float textHeight() const { return layout_.height; }
    // The style the text is laid out in (a bold format without a font of its
    // own takes the bold face).
    TextStyle textStyle() const;
    // Pixels between the field's edges and its text on each side.
    static constexpr float kGutter = 2.0f;

    const TextFormat& textFormat() const { return format_; }
    void SetTextFormat(TextFormat f) {
        format_ = std::move(f);
        Relayout();
    }
    // Lays the text out again after the format was changed in place.
    void ApplyFormat() { Relayout(); }
    Color color() const { return format_.color; }
    void SetColor(Color c) { format_.color = c; }
    void SetFont(std::string font) {
        format_.font = std::move(font);
        Relayout();
    }
    void SetFontSize(int size) {
        format_.size = size;
        Relayout();
    }
    AutoSizeType autoSize() const { return autoSize_; }
    void SetAutoSize(AutoSizeType a) {
        autoSize_ = a;
        Relayout();
    }
    bool singleLine() const { return singleLine_; }
    void SetSingleLine(bool s) {
        singleLine_ = s;
        Relayout();
    }
    bool ubbEnabled() const { return ubb_; }
    void SetUBBEnabled(bool u) {
        ubb_ = u;
        SetText(text_);
    }

    struct ColorSpan {
        int start = 0, end = 0;  // code points of the parsed text
        Color color;
    };
    const std::vector<ColorSpan>& colorSpans() const { return spans_; }
    // The colour of one character of the parsed text.
    Color ColorAt(int charIndex) const;

    struct InlineImage {
        std::string url;
        int charIndex = 0;
    };
    const std::vector<InlineImage>& inlineImages() const { return images_; }

protected:
    friend class UIPackage;
    void OnSizeChanged() override;
    void Parse();
    void Relayout();
    // A shrinking field's layout: its text on one line at the largest size
    // down to half its size that fits the box, else wrapped; false when
    // there is nothing to fit.
    bool ShrinkToFit();
    static constexpr int kSmallestShrunkSize = 8;

    std::string text_;
    std::u32string parsed_;
    TextFormat format_;
    AutoSizeType autoSize_ = AutoSizeType::Both;
    bool singleLine_ = false;
    bool ubb_ = false;
    bool laying_ = false;
    int shrunkSize_ = 0;  // the size a shrinking field draws at; 0: its own
    TextLayoutResult layout_;
    std::vector<ColorSpan> spans_;
    std::vector<InlineImage> images_;
};

// Rich text: "[color=#RRGGBB]…[/color]", "[b]", "[i]", "[u]", "[size=N]",
// "[url=…]…[/url]" and "[img]ui://…[/img]" (one character wide in layout);
// "[lb]" is a literal "[".
// Text that shows as it stands inside rich text: every "[" becomes "[lb]", so
// no tag can be formed from it. For text typed by other people.
std::string EscapeRichText(std::string_view text);

// In HTML mode (`SetHtmlEnabled`) the text is HTML instead: tags are taken
// out, "<br>" and the end of a paragraph break the line, the common
// character entities are decoded, and every "<img src=…>" becomes an image
// element (one character wide in layout) whose loader carries the source as
// its URL; whoever owns the text feeds the loaders their textures. Nothing
// is fetched by the widget.
class UIRichText final : public UITextField {
public:
    UIRichText() {
        ubb_ = true;
        autoSize_ = AutoSizeType::Height;
    }
    const char* typeName() const override { return "richtext"; }

    struct HtmlElement {
        enum class Type { Image };
        Type type = Type::Image;
        std::string src;
        int charIndex = 0;
        std::shared_ptr<class UILoader> loader;
    };
    bool htmlEnabled() const { return html_; }
    void SetHtmlEnabled(bool on) {
        html_ = on;
        SetText(text_);
    }
    const std::vector<HtmlElement>& htmlElements() const { return htmlElements_; }
    void SetText(std::string text) override;

private:
    friend class UIPackage;
    void ParseHtml();
    bool html_ = false;
    std::vector<HtmlElement> htmlElements_;
};

class UIInput final : public UITextField {
public:
    UIInput() { autoSize_ = AutoSizeType::None; }
    const char* typeName() const override { return "input"; }

    const std::string& promptText() const { return prompt_; }
    void SetPromptText(std::string p) { prompt_ = std::move(p); }
    int maxLength() const { return maxLength_; }
    void SetMaxLength(int n) { maxLength_ = n; }
    bool displayAsPassword = false;
    bool editable = true;
    bool focused() const { return focused_; }

    // As the player types: a non-editable input ignores it, the text is cut to
    // the maximum length, and onChanged runs when the text changed.
    void Type(std::string text);
    void RequestFocus();
    void LoseFocus();
    // The player pressed the submit key.
    void Submit();

    // The caret and the selection, in characters (code points) of the text:
    // the selection runs from the anchor to the caret, empty when they meet.
    // Typing replaces the selection; a new text puts the caret at its end.
    int caret() const { return caret_; }
    int selectionStart() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    // Moves the caret to `index` (clamped); `extend` keeps the anchor, so the
    // selection grows or shrinks, else the selection is dropped.
    void MoveCaret(int index, bool extend = false);
    void SelectAll();
    // As the player types at the caret: `typed` replaces the selection.
    void Insert(std::string_view typed);
    // The selection, or else the character before (after) the caret, goes.
    void DeleteBackward();
    void DeleteForward();

    EventListener onChanged;
    EventListener onFocusIn;
    EventListener onFocusOut;
    EventListener onSubmit;

private:
    void Fire(EventListener& l);
    void Replace(int from, int to, std::u32string_view with);
    std::string prompt_;
    int maxLength_ = 0;
    bool focused_ = false;
    int caret_ = 0;
    int anchor_ = 0;
};

// Calls on widgets a layout may leave out: each does nothing without its
// widget. Apart from the widget types, so that a screen opts in with a
// using-declaration and argument look-up never finds them beside its own.
namespace nullsafe {
inline void SetText(UITextField* field, const std::string& text) {
    if (field) field->SetText(text);
}
// Only where the object is a text field.
inline void SetText(UIObject* object, const std::string& text) {
    SetText(dynamic_cast<UITextField*>(object), text);
}
inline void Show(UIObject* object, bool shown) {
    if (object) object->SetVisible(shown);
}
}  // namespace nullsafe

}  // namespace loom::ui
