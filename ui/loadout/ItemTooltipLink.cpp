/*
 * Builds item tooltip panels and ties each one's life to whoever shows it. For a button, a shared
 * record holds the panel and both touch handlers capture that record, so replacing the handlers
 * frees the panel. For a screen that shows the tooltip itself, the same kind of record sits inside
 * the returned object. Both ways create the UI object, wrap it in the tooltip logic, run Init and
 * add it under a parent.
 */
#include "ui/loadout/ItemTooltipLink.h"

#include <memory>

#include "generated/ui/Backpack.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"
#include "ui/loadout/BackpackTooltips.h"

namespace Quillmoor::Loadout {

namespace {

// The button's handlers own it; the panel goes when they are replaced or the
// button itself goes.
struct AttachedTooltip {
    std::shared_ptr<Backpack::UI_ItemTooltipV2> object;
    std::unique_ptr<UI_ItemTooltipV2> tooltip;
    const ItemDataSO* item = nullptr;
    ~AttachedTooltip() {
        // The tooltip logic was built on a raw pointer to the object, so it goes first. The object
        // may already have been disposed along with its screen, hence the check.
        tooltip.reset();
        if (object && !object->isDisposed()) object->Dispose();
    }
};

// The topmost ancestor under the UI root: the screen the button is on.
loom::ui::UIComponent* ScreenRoot(loom::ui::UIObject* button) {
    loom::ui::UIObject* at = button;
    while (at->parent() && at->parent() != loom::ui::UIRoot::inst()) at = at->parent();
    // The climb did not move: the button sits directly under the UI root or has no parent. A null
    // result means the caller adds the panel nowhere.
    if (at == button) return dynamic_cast<loom::ui::UIComponent*>(button->parent());
    return dynamic_cast<loom::ui::UIComponent*>(at);
}

}  // namespace

void AttachItemTooltip(loom::ui::UIObject* button, const ItemDataSO* item, EViewLogicID viewLogicID) {
    if (!button) return;
    // The handlers hold the only lasting references to an earlier record, so clearing both also
    // destroys the earlier panel.
    button->onTouchBegin.Clear();
    button->onTouchEnd.Clear();
    if (!item) return;
    auto attached = std::make_shared<AttachedTooltip>();
    attached->item = item;
    attached->object = Backpack::UI_ItemTooltipV2::CreateInstance();
    if (!attached->object) return;
    attached->tooltip = std::make_unique<UI_ItemTooltipV2>(attached->object.get());
    attached->tooltip->Init(viewLogicID);
    if (auto* root = ScreenRoot(button)) root->AddChild(attached->object);
    // Captured by value: the two handlers share ownership of the record after this function
    // returns.
    button->onTouchBegin.Set([attached](loom::ui::EventContext& e) {
        e.CaptureTouch();
        attached->tooltip->Show(*attached->item);
    });
    button->onTouchEnd.Set([attached](loom::ui::EventContext& e) {
        e.CaptureTouch();
        attached->tooltip->Hide();
    });
}

struct ItemTooltipPanel::Parts {
    AttachedTooltip panel;
};

std::unique_ptr<ItemTooltipPanel> ItemTooltipPanel::Create(EViewLogicID viewLogicID,
                                                           loom::ui::UIComponent* parent) {
    if (!parent) return nullptr;
    auto object = Backpack::UI_ItemTooltipV2::CreateInstance();
    if (!object) return nullptr;
    std::unique_ptr<ItemTooltipPanel> out(new ItemTooltipPanel());
    out->_parts = std::make_unique<Parts>();
    out->_parts->panel.object = object;
    out->_parts->panel.tooltip = std::make_unique<UI_ItemTooltipV2>(object.get());
    out->_parts->panel.tooltip->Init(viewLogicID);
    parent->AddChild(object);
    return out;
}

ItemTooltipPanel::~ItemTooltipPanel() = default;

void ItemTooltipPanel::Show(const ItemDataSO& item) {
    if (_parts && _parts->panel.tooltip) _parts->panel.tooltip->Show(item);
}

void ItemTooltipPanel::Hide() {
    if (_parts && _parts->panel.tooltip) _parts->panel.tooltip->Hide();
}

}  // namespace Quillmoor::Loadout
