/*
 * Turns marked-up or plain text into code points with colour spans and image places, lays it out
 * to suit the field's sizing mode, and edits it for input fields. A new text runs through a parser
 * that fills parsed_, then through Relayout, which measures parsed_ and may resize the field; that
 * order matters, because layout never looks at text_. Rich text in HTML mode swaps in its own
 * parser and keeps the same layout step. Player edits go through Type, which stores the text with
 * SetText and then fires onChanged. Span, image and caret positions count code points, not bytes.
 */
#include "platform/ui/UIText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/UIWidgets.h"

namespace loom::ui {

void UITextField::SetText(std::string text) {
    text_ = std::move(text);
    Parse();
    Relayout();
}

// Rebuilds parsed_, spans_ and images_ from text_. Positions are taken from the length of parsed_
// at that moment, so they refer to the text without its tags: "a[color=#FF0000]bc[/color]" gives
// "abc" and a span from 1 up to, but not including, 3.
void UITextField::Parse() {
    spans_.clear();
    images_.clear();
    auto all = DecodeUtf8(text_);
    if (!ubb_) {
        parsed_ = all;
        return;
    }
    parsed_.clear();
    std::vector<std::pair<int, Color>> colorStack;
    size_t i = 0;
    while (i < all.size()) {
        if (all[i] == U'[') {
            auto close = all.find(U']', i);
            // A "[" without a later "]", or with a tag not listed below, falls through to the end
            // of the loop and is kept as an ordinary character, so "[x]" shows as typed.
            if (close != std::u32string::npos) {
                std::u32string tag = all.substr(i + 1, close - i - 1);
                std::string t = EncodeUtf8(tag);
                if (t.rfind("color=", 0) == 0) {
                    auto c = Color::FromHtml(t.substr(6));
                    // A colour that can't be read still goes on the stack, with the format's
                    // colour, so that its "[/color]" closes this entry and not an outer one.
                    colorStack.push_back({static_cast<int>(parsed_.size()), c.value_or(format_.color)});
                    i = close + 1;
                    continue;
                }
                if (t == "lb") {
                    parsed_.push_back(U'[');
                    i = close + 1;
                    continue;
                }
                if (t == "/color") {
                    if (!colorStack.empty()) {
                        auto [start, color] = colorStack.back();
                        colorStack.pop_back();
                        spans_.push_back({start, static_cast<int>(parsed_.size()), color});
                    }
                    i = close + 1;
                    continue;
                }
                if (t == "img") {
                    auto end = all.find(U"[/img]", close);
                    if (end != std::u32string::npos) {
                        images_.push_back({EncodeUtf8(all.substr(close + 1, end - close - 1)),
                                           static_cast<int>(parsed_.size())});
                        // One placeholder character stands for the image, so its charIndex points
                        // at a real place in the layout. Without a closing "[/img]" the opening
                        // tag stays as text.
                        parsed_.push_back(U'\uFFFC');
                        i = end + 6;
                        continue;
                    }
                }
                if (t == "b" || t == "/b" || t == "i" || t == "/i" || t == "u" || t == "/u" || t == "/size" ||
                    t == "/url" || t.rfind("size=", 0) == 0 || t.rfind("url=", 0) == 0 || t == "url") {
                    i = close + 1;
                    continue;
                }
            }
        }
        parsed_.push_back(all[i]);
        ++i;
    }
    // An unclosed colour runs to the end.
    while (!colorStack.empty()) {
        spans_.push_back(
            {colorStack.back().first, static_cast<int>(parsed_.size()), colorStack.back().second});
        colorStack.pop_back();
    }
}

namespace {

// The value of attribute `name` in the inside of a tag, quoted or not.
std::string AttributeOf(const std::string& tag, const std::string& name) {
    // The lower-case copy is only for finding the name, which must be passed in lower case. Values
    // are cut from the original tag at the same offsets, so a URL keeps its capitals.
    std::string lower = tag;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // The name must stand at the start or after a space, so looking for "src" passes over
        // "data-src=".
        const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(lower[at - 1]));
        size_t i = at + name.size();
        while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
        if (!starts || i >= lower.size() || lower[i] != '=') {
            at += name.size();
            continue;
        }
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i];
            const size_t end = tag.find(quote, i + 1);
            return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        size_t end = i;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
        std::string value = tag.substr(i, end - i);
        // "<img src=a.png/>": the slash closes the tag.
        if (end == tag.size() && !value.empty() && value.back() == '/') value.pop_back();
        return value;
    }
    return "";
}

// Makes a single pass and never rescans its output: "&amp;lt;" becomes "&lt;", not "<". Unknown
// entities are copied unchanged.
std::string DecodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
        {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (auto [from, to] : entities) {
                if (text.compare(i, std::char_traits<char>::length(from), from) == 0) {
                    out += to;
                    i += std::char_traits<char>::length(from);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace

void UIRichText::SetText(std::string text) {
    if (!html_) {
        htmlElements_.clear();
        UITextField::SetText(std::move(text));
        return;
    }
    // The base SetText isn't used here, since its Parse would read the text as bracket tags and
    // fill parsed_ from that.
    text_ = std::move(text);
    ParseHtml();
    Relayout();
}

void UIRichText::ParseHtml() {
    spans_.clear();
    images_.clear();
    for (auto& element : htmlElements_) {
        if (element.loader) element.loader->Dispose();
    }
    htmlElements_.clear();
    std::string plain;
    std::u32string parsed;
    // Entities are decoded only after the tags are split off, so "&lt;b&gt;" shows as "<b>" and is
    // never taken for a tag. It has to run before a tag is handled, because an image takes its
    // charIndex from the length of parsed.
    auto flush = [&] {
        parsed += DecodeUtf8(DecodeEntities(plain));
        plain.clear();
    };
    for (size_t i = 0; i < text_.size();) {
        if (text_[i] != '<') {
            plain += text_[i++];
            continue;
        }
        const size_t close = text_.find('>', i);
        // A "<" that is never closed is text, along with everything after it.
        if (close == std::string::npos) {
            plain += text_.substr(i);
            break;
        }
        const std::string inside = text_.substr(i + 1, close - i - 1);
        std::string name;
        // A leading slash is part of the name and a later one ends it: "/p" stays "/p", while
        // "br/" gives "br".
        for (char c : inside) {
            if (std::isspace(static_cast<unsigned char>(c)) || (c == '/' && !name.empty())) break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        flush();
        if (name == "img") {
            HtmlElement element;
            element.src = DecodeEntities(AttributeOf(inside, "src"));
            element.charIndex = static_cast<int>(parsed.size());
            element.loader = std::make_shared<UILoader>();
            element.loader->SetURL(element.src);
            images_.push_back({element.src, element.charIndex});
            htmlElements_.push_back(std::move(element));
            parsed.push_back(U'\uFFFC');
        } else if (name == "br" || name == "/p" || name == "/div" || name == "/li") {
            parsed.push_back(U'\n');
        }
        i = close + 1;
    }
    // Line breaks at the very end are dropped afterwards, so "<p>Hi</p>" gives "Hi" without an
    // empty second line.
    flush();
    while (!parsed.empty() && parsed.back() == U'\n') parsed.pop_back();
    parsed_ = std::move(parsed);
}

// "[b]" becomes "[lb]b]", which Parse turns back into a visible "[b]". The "]" can stay, as it
// means nothing without a "[" before it.
std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[') {
            out += "[lb]";
        } else {
            out += c;
        }
    }
    return out;
}

Color UITextField::ColorAt(int charIndex) const {
    Color c = format_.color;
    for (auto& s : spans_) {
        if (charIndex >= s.start && charIndex < s.end) c = s.color;
    }
    return c;
}

// Relayout may set the field's size itself; laying_ is true during that time, so the size change
// doesn't start another layout.
void UITextField::OnSizeChanged() {
    if (!laying_) Relayout();
}

TextStyle UITextField::textStyle() const {
    return {format_.bold && format_.font.empty() ? "DejaVuSans-Bold" : format_.font,
            shrunkSize_ > 0 ? shrunkSize_ : format_.size, format_.letterSpacing, format_.lineSpacing};
}

bool UITextField::ShrinkToFit() {
    // Cleared first because textStyle prefers it to the format's size; a false return must leave
    // the normal size in force.
    shrunkSize_ = 0;
    const float w = width_ - 2 * kGutter, h = height_ - 2 * kGutter;
    if (parsed_.empty() || w <= 0 || h <= 0) return false;
    TextStyle style = textStyle();
    // A size of 24 may go down to 12, but 14 stops at 8, not 7.
    const int minimum = std::max(kSmallestShrunkSize, format_.size / 2);
    // One line at the largest size that fits, down to half the size...
    for (int size = format_.size; size >= minimum; --size) {
        style.size = size;
        TextLayoutResult line = LayoutText(parsed_, style, 0.0f);
        if (line.width <= w && line.height <= h) {
            layout_ = std::move(line);
            shrunkSize_ = size == format_.size ? 0 : size;
            return true;
        }
    }
    // ...else wrapped lines at the largest size whose lines fit the height.
    for (int size = format_.size; size >= minimum; --size) {
        // Each try overwrites layout_, so if no size fits the height, the layout at the smallest
        // size remains and is taller than the box.
        style.size = size;
        layout_ = LayoutText(parsed_, style, w);
        if (layout_.height <= h) break;
    }
    shrunkSize_ = style.size == format_.size ? 0 : style.size;
    return true;
}

void UITextField::Relayout() {
    if (laying_) return;
    laying_ = true;
    if (autoSize_ == AutoSizeType::Shrink && ShrinkToFit()) {
        laying_ = false;
        return;
    }
    TextStyle style = textStyle();
    bool wrap = !singleLine_ && (autoSize_ == AutoSizeType::Height || autoSize_ == AutoSizeType::None ||
                                 autoSize_ == AutoSizeType::Shrink);
    // A width of 0 means no wrapping. Both needs that, as its width comes from the text: a layout
    // of 50.2 × 27.5 makes the field 55 × 32. Height keeps the width and changes only the height.
    layout_ = LayoutText(parsed_, style, wrap ? width_ : 0.0f);
    // The gutter on each side, as text boxes keep them.
    if (autoSize_ == AutoSizeType::Both)
        SetSize(std::ceil(layout_.width) + 2 * kGutter, std::ceil(layout_.height) + 2 * kGutter);
    else if (autoSize_ == AutoSizeType::Height)
        SetSize(width_, std::ceil(layout_.height) + 2 * kGutter);
    laying_ = false;
}

void UIInput::Fire(EventListener& l) {
    EventContext c;
    c.sender = c.initiator = this;
    l.Call(c);
}

// Takes the whole new text, not just the added characters. A maxLength_ of 0 sets no limit, and
// the cut is made in code points, so it can't split a UTF-8 sequence. An unchanged text returns
// early, leaving the caret alone and firing nothing.
void UIInput::Type(std::string text) {
    if (!editable) return;
    if (maxLength_ > 0) {
        auto t = DecodeUtf8(text);
        if (static_cast<int>(t.size()) > maxLength_)
            text = EncodeUtf8(t.substr(0, static_cast<size_t>(maxLength_)));
    }
    if (text == text_) return;
    SetText(std::move(text));
    caret_ = anchor_ = static_cast<int>(DecodeUtf8(text_).size());
    Fire(onChanged);
}

void UIInput::MoveCaret(int index, bool extend) {
    const int length = static_cast<int>(DecodeUtf8(text_).size());
    caret_ = std::clamp(index, 0, length);
    // SetText doesn't move the anchor, so after a shorter text it may lie past the end.
    anchor_ = std::clamp(anchor_, 0, length);
    if (!extend) anchor_ = caret_;
}

void UIInput::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(DecodeUtf8(text_).size());
}

void UIInput::Replace(int from, int to, std::u32string_view with) {
    if (!editable) return;
    std::u32string text = DecodeUtf8(text_);
    from = std::clamp(from, 0, static_cast<int>(text.size()));
    // Keeps the range inside the text and never reversed. DeleteForward relies on this at the end
    // of the text, where its range shrinks to nothing.
    to = std::clamp(to, from, static_cast<int>(text.size()));
    std::u32string inserted(with);
    // What does not fit the maximum length is not typed.
    if (maxLength_ > 0) {
        // The characters being replaced free their own room: with a limit of 10, 8 characters
        // present and 3 selected, 5 may go in.
        const int room = std::max(0, maxLength_ - static_cast<int>(text.size()) + (to - from));
        if (static_cast<int>(inserted.size()) > room) inserted.resize(static_cast<size_t>(room));
    }
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), inserted);
    const int caret = from + static_cast<int>(inserted.size());
    Type(EncodeUtf8(text));
    // Type puts the caret at the end of the text, so the place after the inserted characters is
    // set again here. The minimum covers an onChanged listener that has shortened the text.
    caret_ = anchor_ = std::min(caret, static_cast<int>(DecodeUtf8(text_).size()));
}

void UIInput::Insert(std::string_view typed) {
    Replace(selectionStart(), selectionEnd(), DecodeUtf8(typed));
}

// Without a selection the range is the one code point before the caret; at the start of the text
// nothing happens.
void UIInput::DeleteBackward() {
    if (hasSelection())
        Replace(selectionStart(), selectionEnd(), {});
    else if (caret_ > 0)
        Replace(caret_ - 1, caret_, {});
}

void UIInput::DeleteForward() {
    if (hasSelection())
        Replace(selectionStart(), selectionEnd(), {});
    else
        Replace(caret_, caret_ + 1, {});
}

// The flag is set before the event, so repeated requests, even from a listener, don't fire
// onFocusIn again. Gaining focus drops the selection and puts the caret at the end.
void UIInput::RequestFocus() {
    if (focused_) return;
    focused_ = true;
    caret_ = anchor_ = static_cast<int>(DecodeUtf8(text_).size());
    Fire(onFocusIn);
}

// Fires only if the input had focus; the caret and selection stay as they are.
void UIInput::LoseFocus() {
    if (!focused_) return;
    focused_ = false;
    Fire(onFocusOut);
}

void UIInput::Submit() {
    Fire(onSubmit);
}

}  // namespace loom::ui
