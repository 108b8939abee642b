#include "platform/ui/UIText.h"

#include <algorithm>
#include <cmath>

namespace loom::ui {

void UITextField::SetText(std::string text) {
    text_ = std::move(text);
    Parse();
    Relayout();
}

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
            if (close != std::u32string::npos) {
                std::u32string tag = all.substr(i + 1, close - i - 1);
                std::string t = EncodeUtf8(tag);
                if (t.rfind("color=", 0) == 0) {
                    auto c = Color::FromHtml(t.substr(6));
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
        spans_.push_back({colorStack.back().first, static_cast<int>(parsed_.size()), colorStack.back().second});
        colorStack.pop_back();
    }
}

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

void UITextField::OnSizeChanged() {
    if (!laying_) Relayout();
}

TextStyle UITextField::textStyle() const {
    return {format_.bold && format_.font.empty() ? "DejaVuSans-Bold" : format_.font, format_.size,
            format_.letterSpacing, format_.lineSpacing};
}

void UITextField::Relayout() {
    if (laying_) return;
    laying_ = true;
    TextStyle style = textStyle();
    bool wrap = !singleLine_ && (autoSize_ == AutoSizeType::Height || autoSize_ == AutoSizeType::None ||
                                 autoSize_ == AutoSizeType::Shrink);
    layout_ = LayoutText(parsed_, style, wrap ? width_ : 0.0f);
    // The gutter on each side, as text boxes keep them.
    if (autoSize_ == AutoSizeType::Both)
        SetSize(std::ceil(layout_.width) + 2 * kGutter, std::ceil(layout_.height) + 2 * kGutter);
    else if (autoSize_ == AutoSizeType::Height) SetSize(width_, std::ceil(layout_.height) + 2 * kGutter);
    laying_ = false;
}

void UIInput::Fire(EventListener& l) {
    EventContext c;
    c.sender = c.initiator = this;
    l.Call(c);
}

void UIInput::Type(std::string text) {
    if (!editable) return;
    if (maxLength_ > 0) {
        auto t = DecodeUtf8(text);
        if (static_cast<int>(t.size()) > maxLength_) text = EncodeUtf8(t.substr(0, static_cast<size_t>(maxLength_)));
    }
    if (text == text_) return;
    SetText(std::move(text));
    Fire(onChanged);
}

void UIInput::RequestFocus() {
    if (focused_) return;
    focused_ = true;
    Fire(onFocusIn);
}

void UIInput::LoseFocus() {
    if (!focused_) return;
    focused_ = false;
    Fire(onFocusOut);
}

void UIInput::Submit() { Fire(onSubmit); }

}  // namespace loom::ui
