/*
 * Shows up to two attributes on badge components by selecting a page of each badge's "Attribute"
 * controller. The page is chosen by the text ToString returns, so these strings must equal the
 * page names in the UI package.
 */
#include "core/ui/QuillmoorFairyGUIUtility.h"

namespace Quillmoor::QuillmoorFairyGUIUtility {

const char* ToString(EAttribute a) {
    switch (a) {
        case EAttribute::Strength:
            return "Strength";
        case EAttribute::Tech:
            return "Tech";
        case EAttribute::Occult:
            return "Occult";
    }
    // Reached only by a value outside the enumerators.
    return "Strength";
}

namespace {
void Show(loom::ui::UIComponent* badge, EAttribute a) {
    if (!badge) return;
    // The page is set before the badge appears, so the previous attribute is never shown.
    if (auto* c = badge->GetController("Attribute")) c->SetSelectedPage(ToString(a));
    badge->SetVisible(true);
}
}  // namespace

void ShowAttributes(const std::vector<EAttribute>& attributes, loom::ui::UIComponent* attribute1,
                    loom::ui::UIComponent* attribute2) {
    if (attribute1) attribute1->SetVisible(false);
    if (attribute2) attribute2->SetVisible(false);
    if (!attributes.empty()) Show(attribute1, attributes[0]);
    if (attributes.size() == 2) Show(attribute2, attributes[1]);
}

}  // namespace Quillmoor::QuillmoorFairyGUIUtility
