#pragma once

#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "platform/ui/UIComponent.h"

namespace Quillmoor::QuillmoorFairyGUIUtility {

// Hides both attribute badges, then shows badge 1 on the page of the first
// attribute and, only for exactly two attributes, badge 2 on the second.
void ShowAttributes(const std::vector<EAttribute>& attributes, loom::ui::UIComponent* attribute1,
                    loom::ui::UIComponent* attribute2);
const char* ToString(EAttribute attribute);

}  // namespace Quillmoor::QuillmoorFairyGUIUtility
