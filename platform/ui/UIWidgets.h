#pragma once
// The smaller widgets: images and graphs, loaders of package items and
// textures, progress bars, sliders, and lists with an item pool.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"

namespace loom::render {
class Texture;
}  // namespace loom::render

namespace loom::ui {

// A texture as the UI sees it: a name and a size, and the encoded picture
// (PNG, JPEG, ...) when there is one, which a drawing backend decodes; without
// one the backend looks for the package item's picture or draws a placeholder.
// It may instead wrap an engine texture (a render texture a camera fills, or a
// sprite's texture), which the backend then shows as it is drawn.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::string> encoded;
    std::shared_ptr<render::Texture> source = nullptr;

    static std::shared_ptr<Texture> Of(std::shared_ptr<render::Texture> texture);
};

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UIImage final : public UIObject {
public:
    const char* typeName() const override { return "image"; }
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    std::shared_ptr<Texture> texture;
};

enum class ShapeType { Empty, Rect, Ellipse, Polygon };

// A shape, or a holder that shows a scene object or a render texture.
class UIGraph final : public UIObject {
public:
    const char* typeName() const override { return "graph"; }
    ShapeType shape = ShapeType::Empty;
    Color fillColor = Color::white();
    Color lineColor = Color::black();
    float lineSize = 1.0f;
    std::vector<Vector2> points;  // polygon, in local coordinates

    void DrawRect(float lineSize, Color lineColor, Color fillColor);
    void DrawPolygon(std::vector<Vector2> points, Color fillColor, float lineSize = 0, Color lineColor = {});
    ~UIGraph() override;
    // Shows a scene object (particles, a character) inside this holder: a
    // drawing backend draws the object's tree into the holder's rectangle,
    // the object's position at the rectangle's centre, half the holder's
    // shorter side to a world unit; the world's cameras leave it out.
    void SetNativeObject(GameObject* object);
    GameObject* nativeObject() const { return native_.Get(); }
    // The scene objects the holders that exist show.
    static std::vector<GameObject*> HeldNativeObjects();
    // Destroys the scene object shown here (an effect made for this holder)
    // and leaves the holder empty; nothing when it shows none.
    void DisposeNativeObject();
    std::shared_ptr<Texture> renderTexture;

    bool HitTestSelf(Vector2 stagePoint) const override;

private:
    Handle<GameObject> native_;
};

enum class LoaderFill { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };

// Whether `path` names a picture of the content by a relative path inside it
// ("Sprites/Skills/Dash.png"): no scheme, no "..", a .png or .jpg file.
bool IsContentPicturePath(std::string_view path);

// Shows a package item given by its address ("ui://Package/Item" or
// "ui://<package id><item id>"), a picture of the content by its path, or a
// texture. A component item is created,
// with its registered class, as the loader's component.
class UILoader final : public UIObject {
public:
    const char* typeName() const override { return "loader"; }
    const std::string& url() const { return url_; }
    void SetURL(std::string url);
    UIComponent* component() const { return component_.get(); }
    template <class T>
    T* componentAs() const {
        return dynamic_cast<T*>(component_.get());
    }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t);
    LoaderFill fill = LoaderFill::None;
    bool autoSize = false;
    Color color = Color::white();
    float fillAmount = 1.0f;
    bool HitTestSelf(Vector2 stagePoint) const override;

protected:
    void OnDispose() override;

private:
    std::string url_;
    std::shared_ptr<UIComponent> component_;
    std::shared_ptr<Texture> texture_;
};

class UIProgressBar : public UIComponent {
public:
    const char* typeName() const override { return "progressBar"; }
    double min() const { return min_; }
    double max() const { return max_; }
    double value() const { return value_; }
    void SetMin(double v) {
        min_ = v;
        Update();
    }
    void SetMax(double v) {
        max_ = v;
        Update();
    }
    void SetValue(double v);
    // Moves the value to `to` over `duration` seconds of real time.
    tween::Tween TweenValue(double to, float duration);
    void OnConstruct() override;

protected:
    void Update();
    double min_ = 0, max_ = 100, value_ = 0;
    float barMaxWidth_ = -1;
};

class UISlider : public UIProgressBar {
public:
    const char* typeName() const override { return "slider"; }
    bool wholeNumbers = false;
    // Sets the value as the player drags, and runs onChanged.
    void SlideTo(double value);
    EventListener onChanged;
};

// A drop-down choice: parallel lists of shown items and their values, the
// title shown on the closed box, and the chosen index (-1: none). Choosing an
// index the lists don't have is refused and changes nothing.
class UIComboBox : public UIComponent {
public:
    const char* typeName() const override { return "comboBox"; }
    std::vector<std::string> items;
    std::vector<std::string> values;
    const std::string& text() const { return title_; }
    void SetText(std::string title);
    int selectedIndex() const { return selected_; }
    // Sets the choice without running onChanged (as code does).
    void SetSelectedIndex(int index);
    // The value of the choice; empty when none or when values are shorter.
    std::string value() const;
    // As the player chooses from the open list: sets the choice and its
    // item as the title, then runs onChanged. False for an index out of range.
    bool Choose(int index);
    EventListener onChanged;

private:
    std::string title_;
    int selected_ = -1;
};

enum class ListSelectionMode { Single = 0, Multiple = 1, MultipleSingleClick = 2, None = 3 };
enum class ListAlign { Left = 0, Center = 1, Right = 2 };
// Column: one item a line; Flow: items side by side, a new line when the next
// would pass the list's right edge (a row of tabs, a grid of slots).
enum class ListLayout { Column = 0, Flow = 1 };

// A list of items stacked top to bottom, or flowed in lines across its width,
// with a pool of removed items for reuse and, when an item renderer is set, a
// virtual count.
class UIList final : public UIComponent {
public:
    UIList() { opaque_ = true; }
    const char* typeName() const override { return "list"; }

    std::string defaultItem;  // address of the item made by AddItemFromPool()
    float lineGap = 0.0f;
    ListLayout layout = ListLayout::Column;
    float columnGap = 0.0f;  // between the items of a line (Flow)
    ListSelectionMode selectionMode = ListSelectionMode::Single;
    // When set, a column's items are placed across the list's width this
    // way; otherwise they keep their own x.
    std::optional<ListAlign> align;

    // An item from the pool, or a new one made from `url` (the default item
    // when empty); null when the address names nothing.
    UIObject* AddItemFromPool(const std::string& url = {});
    void ReturnToPool(std::shared_ptr<UIObject> item);
    void RemoveChildToPool(UIObject* child);
    void RemoveChildToPoolAt(int index);
    void RemoveChildrenToPool();
    int poolSize() const { return static_cast<int>(pool_.size()); }

    // Items 0..n-1 through itemRenderer, reusing pooled items.
    std::function<void(int index, UIObject* item)> itemRenderer;
    int numItems() const { return numChildren(); }
    void SetNumItems(int n);

    int selectedIndex() const;
    void SetSelectedIndex(int index);
    std::vector<int> GetSelection() const;
    void ClearSelection();
    void AddSelection(int index, bool scrollItToView = false);
    // Scrolls the items up until the item is the first shown, or as far as
    // the last item can come up to the list's bottom edge; the items' places
    // follow, so what is drawn and what is touched agree.
    void ScrollToView(int index);
    void ScrollToBottom() { ScrollToView(numChildren() - 1); }
    // By whole items, down for positive counts (a turn of the wheel).
    void ScrollBy(int items);
    // The first item shown, at least partly (-1 before any scrolling).
    int scrolledTo() const { return scrolledTo_; }
    // How far the items are scrolled up, in pixels.
    float scrollY() const { return scrollY_; }

    // The item and its index are in context.data (UIObject*) and
    // inputEvent; runs after the selection changed.
    EventListener onClickItem;
    // Places the items under each other, or in lines (Flow).
    void Relayout();

protected:
    void OnClickSelf(EventContext& context) override;

private:
    void SetItemSelected(UIObject* item, bool selected);
    bool IsItemSelected(const UIObject* item) const;
    std::vector<std::shared_ptr<UIObject>> pool_;
    std::vector<const UIObject*> selection_;
    int scrolledTo_ = -1;
    float scrollY_ = 0.0f;
};

}  // namespace loom::ui
