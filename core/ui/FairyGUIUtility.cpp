/*
 * Implements the shared UI helpers. The safe-area part keeps a list of registered objects with
 * their original places, and both registering and refreshing go through the same fitting step,
 * which computes from those places. The other helpers keep no state and do nothing, or return
 * false, when given a null object.
 */
#include "core/ui/FairyGUIUtility.h"

#include <vector>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::FairyGUIUtility {
namespace {

// Each object keeps the place it had when registered, and the safe area is
// applied to that place: fitting again (every refresh) must not move and
// narrow the object once more.
struct Registered {
    // Weak, so that registering does not keep an object alive after its screen is gone.
    std::weak_ptr<loom::ui::UIObject> object;
    float x, y, width;
};

// Objects of the device's own stage.
std::vector<Registered>& Objects() {
    static loom::DeviceLocal<std::vector<Registered>> objects;
    return *objects;
}

// Works from the stored place: an object registered at x 0 with width 1000 goes to x 50 and width
// 950 for a safe area starting at x 50, and back to 0 and 1000 when that start returns to 0.
// Expired or disposed objects are skipped but stay in the list until it is cleared.
void Fit(const Registered& r, loom::Rect safe) {
    auto o = r.object.lock();
    if (!o || o->isDisposed()) return;
    o->SetXY(r.x + safe.x, r.y + safe.y);
    o->SetWidth(r.width - safe.x);
}

}  // namespace

loom::Rect SafeArea::CurrentSafeArea() {
    return loom::Screen::safeArea();
}

void SafeArea::RegisterSafeAreaGObject(loom::ui::UIObject* gObject) {
    if (!gObject) return;
    // The place is read before the first fit, so the object must still stand where its layout put
    // it.
    Registered r{gObject->weak_from_this(), gObject->x(), gObject->y(), gObject->width()};
    Objects().push_back(r);
    Fit(r, CurrentSafeArea());
}

void SafeArea::ClearSafeAreaGObjects() {
    Objects().clear();
}

void SafeArea::RefreshSafeAreaGObject(loom::Rect safeArea) {
    for (auto& r : Objects()) Fit(r, safeArea);
}

size_t SafeArea::registeredCount() {
    return Objects().size();
}

void View::CreateFullScreenComponentAsChild(std::shared_ptr<loom::ui::UIObject> component,
                                            loom::ui::UIObject* spawner, loom::ui::UIComponent* mainView) {
    if (!mainView) return;
    int index = spawner ? mainView->GetChildIndex(spawner) : -1;
    // Without a spawner, or with one that is not a child of mainView, the component is added at
    // the end.
    CreateFullScreenComponentAsChild(std::move(component), mainView,
                                     index < 0 ? mainView->numChildren() : index);
}

void View::CreateFullScreenComponentAsChild(std::shared_ptr<loom::ui::UIObject> component,
                                            loom::ui::UIComponent* mainView, int index) {
    if (!component || !mainView) return;
    auto* raw = mainView->AddChildAt(component, index);
    auto* root = loom::ui::UIRoot::inst();
    raw->SetSize(root->width(), root->height());
    raw->AddRelation(mainView, loom::ui::RelationType::Size);
}

bool View::AABB_IsOverlapping(const loom::ui::UIObject* a, const loom::ui::UIObject* b) {
    if (!a || !b) return false;
    // Two boxes spanning x 0 to 10 and 10 to 20 fail at 10 < 10, so touching edges do not count.
    return a->x() < b->x() + b->width() && b->x() < a->x() + a->width() && a->y() < b->y() + b->height() &&
           b->y() < a->y() + a->height();
}

void Effect::CreateBlurFilter(loom::ui::UIObject* component, float blurSize) {
    if (component) component->SetFilter(loom::ui::BlurFilter{blurSize});
}

}  // namespace Quillmoor::FairyGUIUtility
