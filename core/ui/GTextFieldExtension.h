#pragma once
// A line-breaking pass for East Asian text: breaks are moved so that no line
// ends with an opening character, no line but the last ends inside an
// English word, and no line starts with a closing character.

#include <string>

#include "platform/engine/EngineLocal.h"
#include "platform/ui/UIText.h"

namespace Quillmoor {

class GTextFieldExtension {
public:
    static const std::u32string followingChars;  // may not begin a line
    static const std::u32string leadingChars;    // may not end a line
    static const std::u32string englishAlphabet;

    // Inserts line breaks into the field's text until its laid-out lines
    // follow the rules (at most 100 breaks); returns the text.
    static std::string FormatContent(loom::ui::UITextField* textField);

    static inline loom::DeviceSlot<loom::ui::UITextField> _textField;
};

}  // namespace Quillmoor
