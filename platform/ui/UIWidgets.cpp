/*
 * Holds the behaviour of graphs, loaders, progress bars, sliders, combo boxes and lists. The
 * player's path (Choose, SlideTo, OnClickSelf) changes the state first and then raises an event,
 * so handlers read the new state; the plain setters raise none of these events. Graphs that show a
 * scene object register in one shared list of raw pointers. Lists move items between children and
 * a pool and place them through Relayout.
 */
#include "platform/ui/UIWidgets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIText.h"

namespace loom::ui {

std::shared_ptr<Texture> Texture::Of(std::shared_ptr<render::Texture> texture) {
    if (!texture) return nullptr;
    auto t = std::make_shared<Texture>();
    t->name = texture->name();
    t->width = texture->width();
    t->height = texture->height();
    t->source = std::move(texture);
    return t;
}

void UIGraph::DrawRect(float size, Color line, Color fill) {
    shape = ShapeType::Rect;
    lineSize = size;
    lineColor = line;
    fillColor = fill;
}

void UIGraph::DrawPolygon(std::vector<Vector2> pts, Color fill, float size, Color line) {
    shape = ShapeType::Polygon;
    points = std::move(pts);
    fillColor = fill;
    lineSize = size;
    lineColor = line;
}

namespace {
// The holders that show a scene object. UI objects live on the main thread.
std::vector<UIGraph*>& Holders() {
    static std::vector<UIGraph*> holders;
    return holders;
}
}  // namespace

// The shared list does not own its holders, so each must leave it here or HeldNativeObjects would
// read a dead pointer.
UIGraph::~UIGraph() {
    std::erase(Holders(), this);
}

// Lists this holder once however often the object changes, and takes it off the list when the
// object is null.
void UIGraph::SetNativeObject(GameObject* object) {
    native_ = object;
    auto& holders = Holders();
    const bool listed = std::find(holders.begin(), holders.end(), this) != holders.end();
    if (object && !listed) holders.push_back(this);
    if (!object && listed) std::erase(holders, this);
}

std::vector<GameObject*> UIGraph::HeldNativeObjects() {
    std::vector<GameObject*> out;
    for (UIGraph* holder : Holders())
        if (GameObject* object = holder->nativeObject()) out.push_back(object);
    return out;
}

void UIGraph::DisposeNativeObject() {
    if (GameObject* object = native_.Get()) Object::Destroy(object);
    SetNativeObject(nullptr);
}

bool UIGraph::HitTestSelf(Vector2 p) const {
    // A graph with no shape and nothing to show is not hit, even inside its rectangle.
    if (shape == ShapeType::Empty && !nativeObject() && !renderTexture) return false;
    if (shape != ShapeType::Polygon) return UIObject::HitTestSelf(p);
    // Even-odd rule over the polygon's edges, in local coordinates.
    Vector2 q = GlobalToLocal(p);
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge counts too. With no
    // points the wrapped j is never used, as the loop does not run.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        // The first test holds only when the edge's ends lie on different sides of q.y, so the
        // division never meets equal y values. In a square from (0,0) to (10,10), a ray to the
        // right of (5,5) crosses only the edge at x = 10, which makes the point inside.
        const Vector2 &a = points[i], &b = points[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool IsContentPicturePath(std::string_view path) {
    if (path.empty() || path.find("://") != std::string_view::npos ||
        path.find("..") != std::string_view::npos || path.front() == '/' ||
        path.find('\\') != std::string_view::npos)
        return false;
    return path.ends_with(".png") || path.ends_with(".jpg");
}

// Drops the old component and texture before looking the new address up, so an address that names
// nothing leaves the loader blank while url() still returns it.
void UILoader::SetURL(std::string url) {
    if (url == url_) return;
    url_ = std::move(url);
    if (component_) {
        component_->Dispose();
        component_.reset();
    }
    texture_.reset();
    if (url_.empty()) return;
    auto* item = UIPackage::GetItemByURL(url_);
    if (!item) {
        // A picture of the content by its path (a data asset's sprite
        // reference, "Sprites/Skills/Dash.png"): a drawing backend reads it.
        if (IsContentPicturePath(url_)) texture_ = std::make_shared<Texture>(Texture{url_, 0, 0, nullptr});
        return;
    }
    if (item->type == PackageItemType::Component) {
        auto obj = UIPackage::CreateObjectFromURL(url_);
        component_ = std::dynamic_pointer_cast<UIComponent>(obj);
        if (component_ && autoSize) SetSize(component_->width(), component_->height());
    } else {
        texture_ = std::make_shared<Texture>(
            Texture{item->name, static_cast<int>(item->width), static_cast<int>(item->height), nullptr});
        if (autoSize) SetSize(item->width, item->height);
    }
}

void UILoader::SetTexture(std::shared_ptr<Texture> t) {
    if (component_) {
        component_->Dispose();
        component_.reset();
    }
    // Cleared so that a later SetURL with the former address loads it again instead of returning
    // early as unchanged.
    url_.clear();
    texture_ = std::move(t);
}

bool UILoader::HitTestSelf(Vector2 p) const {
    return UIObject::HitTestSelf(p);
}

void UILoader::OnDispose() {
    if (component_) component_->Dispose();
}

void UIProgressBar::OnConstruct() {
    // The bar's full width is taken from the layout here; until then it is -1 and Update leaves
    // the bar's width alone.
    if (auto* bar = GetChild("bar")) barMaxWidth_ = bar->width();
    Update();
}

void UIProgressBar::SetValue(double v) {
    value_ = v;
    Update();
}

void UIProgressBar::Update() {
    double range = max_ - min_;
    // A range of zero or less counts as 0%. With min 0, max 200 and value 50, p is 0.25: a bar 120
    // wide becomes 30 and the title reads "25%". Only p is clamped, not value_.
    double p = range > 0 ? std::clamp((value_ - min_) / range, 0.0, 1.0) : 0.0;
    if (auto* bar = GetChild("bar"); bar && barMaxWidth_ >= 0)
        bar->SetWidth(static_cast<float>(barMaxWidth_ * p));
    if (auto* t = GetChild<UITextField>("title"))
        t->SetText(std::to_string(static_cast<int>(std::round(p * 100))) + "%");
}

tween::Tween UIProgressBar::TweenValue(double to, float duration) {
    // Each step goes through SetValue, so the bar and title follow; the unscaled update keeps it
    // moving while the time scale is 0.
    return tween::To([this] { return static_cast<float>(value_); }, [this](float v) { SetValue(v); },
                     static_cast<float>(to), duration)
        .SetTarget(tweenTarget())
        .SetUpdate(tween::UpdateType::Unscaled)
        .SetEase(tween::Ease::Linear);
}

void UIComboBox::SetText(std::string title) {
    title_ = std::move(title);
    if (auto* t = GetChild<UITextField>("title")) t->SetText(title_);
}

void UIComboBox::SetSelectedIndex(int index) {
    // -1 is accepted and clears the choice, but the title stays as it was.
    if (index < -1 || index >= static_cast<int>(items.size())) return;
    selected_ = index;
    if (index >= 0) SetText(items[static_cast<size_t>(index)]);
}

std::string UIComboBox::value() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(values.size())) return {};
    return values[static_cast<size_t>(selected_)];
}

bool UIComboBox::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    SetSelectedIndex(index);
    // Reached even when the index was already chosen; SlideTo, by contrast, stays silent on an
    // unchanged value.
    EventContext context;
    context.sender = context.initiator = this;
    onChanged.Call(context);
    return true;
}

void UISlider::SlideTo(double v) {
    v = std::clamp(v, min_, max_);
    // Rounded before the comparison, so a drag from 4 to 4.3 in whole numbers changes nothing and
    // raises no event.
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    SetValue(v);
    EventContext c;
    c.sender = c.initiator = this;
    onChanged.Call(c);
}

UIObject* UIList::AddItemFromPool(const std::string& url) {
    std::string want = url.empty() ? defaultItem : url;
    auto* wantItem = UIPackage::GetItemByURL(want);
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        if ((*it)->packageItem() == wantItem) {
            auto obj = *it;
            pool_.erase(it);
            AddChild(obj);
            Relayout();
            return obj.get();
        }
    }
    auto obj = UIPackage::CreateObjectFromURL(want);
    if (!obj) return nullptr;
    auto* raw = AddChild(obj);
    Relayout();
    return raw;
}

void UIList::ReturnToPool(std::shared_ptr<UIObject> item) {
    if (!item || item->isDisposed()) return;
    // selection_ holds raw pointers, and a reused item must not come back selected, so the item is
    // deselected before it is pooled.
    SetItemSelected(item.get(), false);
    pool_.push_back(std::move(item));
}

void UIList::RemoveChildToPool(UIObject* child) {
    auto obj = RemoveChild(child);
    ReturnToPool(obj);
    Relayout();
}

void UIList::RemoveChildToPoolAt(int index) {
    RemoveChildToPool(GetChildAt(index));
}

void UIList::RemoveChildrenToPool() {
    while (numChildren() > 0) ReturnToPool(RemoveChildAt(numChildren() - 1));
}

void UIList::SetNumItems(int n) {
    n = std::max(n, 0);
    while (numChildren() > n) ReturnToPool(RemoveChildAt(numChildren() - 1));
    while (numChildren() < n) {
        // When no item can be created the count cannot grow, and without the break the loop would
        // not end.
        if (!AddItemFromPool()) break;
    }
    Relayout();
    if (itemRenderer) {
        for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
    }
}

// Works in two steps: it finds the unscrolled place of every item, then subtracts the scroll
// offset as it places them.
void UIList::Relayout() {
    std::vector<float> tops, lefts;
    float y = 0, bottom = 0;
    if (layout == ListLayout::Flow) {
        float x = 0, lineHeight = 0;
        for (auto& c : children_) {
            // In a list 100 wide with items of 40 and a gap of 10, the third item would start at
            // 100 and so wraps. The x > 0 test keeps an item wider than the list from wrapping
            // when it already starts a line.
            if (x > 0 && x + c->width() > width()) {
                y += lineHeight + lineGap;
                x = 0;
                lineHeight = 0;
            }
            tops.push_back(y);
            lefts.push_back(x);
            x += c->width() + columnGap;
            lineHeight = std::max(lineHeight, c->height());
            bottom = y + lineHeight;
        }
    } else {
        for (auto& c : children_) {
            tops.push_back(y);
            bottom = y + c->height();
            y = bottom + lineGap;
        }
    }
    scrollY_ = 0.0f;
    if (scrolledTo_ >= 0 && !children_.empty()) {
        scrolledTo_ = std::min(scrolledTo_, static_cast<int>(children_.size()) - 1);
        // The upper limit is 0 when the items fit the height, so a short list does not scroll.
        scrollY_ =
            std::clamp(tops[static_cast<size_t>(scrolledTo_)], 0.0f, std::max(0.0f, bottom - height()));
        // Near the end the list stops short of the item asked for.
        for (size_t i = 0; i < children_.size(); ++i) {
            // Take five items of 20 in a height of 50: asking for item 4 (top 80) stops at 50,
            // where item 2, spanning 40 to 60, is the first shown. Storing 2 lets ScrollBy(-1)
            // move the list at once.
            if (tops[i] + children_[i]->height() > scrollY_) {
                scrolledTo_ = static_cast<int>(i);
                break;
            }
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        float x = children_[i]->x();
        if (!lefts.empty()) {
            x = lefts[i];
        } else if (align) {
            float room = width() - children_[i]->width();
            x = *align == ListAlign::Left ? 0.0f : *align == ListAlign::Center ? room / 2 : room;
        }
        children_[i]->SetXY(x, tops[i] - scrollY_);
    }
}

void UIList::ScrollToView(int index) {
    scrolledTo_ = std::max(index, 0);
    Relayout();
}

void UIList::ScrollBy(int items) {
    // -1, not scrolled yet, counts as item 0; ScrollToView and Relayout bring the sum back into
    // range.
    ScrollToView(std::max(scrolledTo_, 0) + items);
}

bool UIList::IsItemSelected(const UIObject* item) const {
    return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

// Keeps selection_ and a button's own state in step, and lists an item at most once.
void UIList::SetItemSelected(UIObject* item, bool selected) {
    if (!item) return;
    if (selected && !IsItemSelected(item)) selection_.push_back(item);
    if (!selected) std::erase(selection_, item);
    if (auto* b = dynamic_cast<UIButton*>(item)) b->SetSelected(selected);
}

int UIList::selectedIndex() const {
    for (int i = 0; i < numChildren(); ++i) {
        if (IsItemSelected(GetChildAt(i))) return i;
    }
    return -1;
}

void UIList::SetSelectedIndex(int index) {
    // Clears even when the index names no item or the mode is None, so the list then ends with no
    // selection.
    ClearSelection();
    if (index >= 0) AddSelection(index);
}

std::vector<int> UIList::GetSelection() const {
    std::vector<int> out;
    for (int i = 0; i < numChildren(); ++i) {
        if (IsItemSelected(GetChildAt(i))) out.push_back(i);
    }
    return out;
}

void UIList::ClearSelection() {
    // Walks a copy, because SetItemSelected erases from selection_ on the way.
    auto sel = selection_;
    for (auto* s : sel) SetItemSelected(const_cast<UIObject*>(s), false);
    selection_.clear();
}

void UIList::AddSelection(int index, bool scrollItToView) {
    auto* item = GetChildAt(index);
    if (!item || selectionMode == ListSelectionMode::None) return;
    if (selectionMode == ListSelectionMode::Single) ClearSelection();
    SetItemSelected(item, true);
    if (scrollItToView) ScrollToView(index);
}

void UIList::OnClickSelf(EventContext& context) {
    UIObject* item = context.initiator;
    while (item && item->parent() != this) item = item->parent();
    // Null when the click hit the list itself rather than an item: the walk up from the list meets
    // no child of it.
    if (!item) return;
    int index = GetChildIndex(item);
    switch (selectionMode) {
        case ListSelectionMode::Single:
            SetSelectedIndex(index);
            break;
        case ListSelectionMode::Multiple:
        case ListSelectionMode::MultipleSingleClick:
            SetItemSelected(item, !IsItemSelected(item));
            break;
        case ListSelectionMode::None:
            break;
    }
    EventContext c;
    c.sender = this;
    c.initiator = context.initiator;
    c.inputEvent = context.inputEvent;
    c.data = item;
    onClickItem.Call(c);
}

}  // namespace loom::ui
