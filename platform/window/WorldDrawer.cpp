/*
 * Draws the loaded scenes through their cameras with the painter. Draw gathers renderers, cameras
 * and lights into lists and runs the cameras in turn; each filters the items by layer, sorts them,
 * then paints background, items, lights and name labels. DrawHeld uses the same gathering and item
 * drawing for one object tree in a rectangle, setting the world's lists aside meanwhile. The lists
 * hold raw pointers into the scenes and are refilled on each Draw. Tilemaps that sort first may
 * come from a picture kept between frames, which DrawFloor scrolls or repaints as needed.
 */
#include "platform/window/WorldDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Image.h"
#include "platform/render/widgets/RectTransform.h"
#include "platform/render/widgets/Text.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapRenderer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIWidgets.h"

namespace loom::window {
namespace {

using render::Camera;

// A transform's affine map of its local plane: origin plus two axes.
struct Plane {
    // The axes are where local (1, 0) and (0, 1) land, less the origin, so At reaches any local
    // point by scaling and adding, whatever turn or scale the transform has.
    Vector3 origin, ex, ey;
    explicit Plane(const Transform& t) {
        origin = t.TransformPoint({0, 0, 0});
        ex = t.TransformPoint({1, 0, 0}) - origin;
        ey = t.TransformPoint({0, 1, 0}) - origin;
    }
    Vector3 At(float x, float y) const { return origin + ex * x + ey * y; }
};

// Compares the bounding box of the points with the view, so a turned shape near a corner may count
// as in view though it misses it; the error is only an extra draw. Touching an edge counts as in
// view. Needs at least one point.
bool OffView(const SDL_FPoint* p, int n, const Rect& view) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
    }
    return maxX < view.x || minX > view.x + view.width || maxY < view.y || minY > view.y + view.height;
}

// Calls `each(part, x, y)` for the parts of `r`, a rectangle of a picture
// of `width` x `height` pixels that its surface holds wrapped around (the
// picture's top left at (`ox`, `oy`) of the surface), with the surface
// place of each part's top left.
template <class Each>
void ForWrapped(const SDL_Rect& r, int width, int height, int ox, int oy, Each&& each) {
    // One run of pixels along an axis: `from` is its start in the picture, `at` its start in the
    // surface.
    struct Span {
        int from, at, length;
    };
    // Cuts a run where it crosses the surface's edge. With size 100 and offset 30, 20 pixels from
    // 60 start at 90: 10 go to 90 and the other 10, from 70, go to 0. The double remainder keeps a
    // negative start in range. The run must not be longer than the size, as it is cut only once.
    auto split = [](int from, int length, int size, int offset, Span out[2]) {
        const int at = ((from + offset) % size + size) % size;
        const int first = std::min(length, size - at);
        out[0] = {from, at, first};
        out[1] = {from + first, 0, length - first};
        return first == length ? 1 : 2;
    };
    Span xs[2], ys[2];
    const int nx = split(r.x, r.w, width, ox, xs), ny = split(r.y, r.h, height, oy, ys);
    // A rectangle crossing both seams comes out as four parts, one crossing neither as a single
    // part.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            each(SDL_Rect{xs[i].from, ys[j].from, xs[i].length, ys[j].length}, xs[i].at, ys[j].at);
}

Color Darker(Color c) {
    return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a};
}

float Distance(SDL_FPoint a, SDL_FPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A small deterministic hash for particle placement.
float Hash01(uint64_t seed) {
    // Shifts and a multiplication spread neighbouring seeds apart. The low 24 bits over 2 to the
    // 24th give a value from 0 up to, but not reaching, 1, and a float holds it exactly.
    seed ^= seed >> 33;
    seed *= 0xff51afd7ed558ccdULL;
    seed ^= seed >> 33;
    return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0x1000000);
}

}  // namespace

WorldDrawer::WorldDrawer(Painter& painter, Pictures& pictures) : painter_(painter), pictures_(pictures) {}

// The floor pictures are SDL surfaces owned by this drawer; a slot never painted has none.
WorldDrawer::~WorldDrawer() {
    for (Floor& floor : floors_)
        if (floor.surface) SDL_FreeSurface(floor.surface);
}

// The place in layers_ is the drawing rank, lower first. A name not in the list ranks as
// "Default", or as 0 when that is not listed either.
int WorldDrawer::SortingLayerIndex(std::string_view name) const {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    if (it != layers_.end()) return static_cast<int>(it - layers_.begin());
    auto d = std::find(layers_.begin(), layers_.end(), "Default");
    return d == layers_.end() ? 0 : static_cast<int>(d - layers_.begin());
}

// Pairs the world rectangle a camera sees with the pixels it fills. On a target 640 high, a
// viewport with y 0 and height 0.5 is the lower half: its pixel top is 640 - 0.5 * 640 = 320. An
// empty world rectangle gets a scale of 1 instead of a division by zero.
WorldDrawer::View WorldDrawer::ViewOf(const Camera& camera, int targetWidth, int targetHeight) {
    View v;
    v.world = camera.ViewRect();
    Rect r = camera.rect();
    float w = static_cast<float>(targetWidth), h = static_cast<float>(targetHeight);
    // The camera's viewport counts from the bottom left; pixels from the top.
    v.pixels = {r.x * w, h - (r.y + r.height) * h, r.width * w, r.height * h};
    v.unitsToPixelsX = v.world.width > 0 ? v.pixels.width / v.world.width : 1.0f;
    v.unitsToPixelsY = v.world.height > 0 ? v.pixels.height / v.world.height : 1.0f;
    return v;
}

// Walks an object and its children, adding an item for each thing to draw and noting cameras and
// lights on the way. `group` is passed by value, so a sorting group covers its own object and what
// lies below it but not its siblings, and an inner group replaces an outer one. An inactive object
// ends the walk for its whole subtree.
void WorldDrawer::Gather(GameObject* object, const render::SortingGroup* group, int& sequence) {
    if (!object->activeSelf()) return;
    // A UI holder draws this object in its own rectangle, so the world pass leaves it and its
    // children out. The search needs held_ sorted, which Collect sees to.
    if (!held_.empty() && std::binary_search(held_.begin(), held_.end(), object)) return;
    auto add = [&](Kind kind, Component* c, const std::string& layer, int order) {
        Item item;
        item.kind = kind;
        item.component = c;
        // The inner pair stays the renderer's own. In a group the outer pair is then taken from
        // the group, so the group sorts as one against the rest while its members sort among
        // themselves by the inner pair.
        item.layer = item.innerLayer = SortingLayerIndex(layer);
        item.order = item.innerOrder = order;
        if (group) {
            item.group = group;
            item.layer = SortingLayerIndex(group->sortingLayerName);
            item.order = group->sortingOrder;
        }
        item.position = c->transform()->position();
        // Numbers the items in the order of the walk, the last tie-break when they are sorted.
        item.sequence = sequence++;
        items_.push_back(item);
    };
    // Components are told apart by their type names (the drawn types are
    // final), which is much cheaper than a cast per type and component.
    const std::vector<Component*> components = object->GetComponents<Component>();
    // The group is looked for in a pass of its own, because it may stand after the renderer it
    // covers in the component list.
    for (Component* c : components) {
        if (c->TypeName() == std::string_view("SortingGroup") && c->enabled())
            group = static_cast<const render::SortingGroup*>(c);
    }
    for (Component* c : components) {
        if (!c->enabled()) continue;
        const std::string_view type = c->TypeName();
        if (type == "SpriteRenderer") {
            auto* r = static_cast<render::SpriteRenderer*>(c);
            if (r->sprite()) add(Kind::Sprite, r, r->sortingLayerName(), r->sortingOrder());
        } else if (type == "Tilemap") {
            // A disabled tilemap renderer hides the map; a map without one is still drawn, on the
            // default layer with order 0.
            auto* tr = object->GetComponent<tilemap::TilemapRenderer>();
            if (!tr || tr->enabled())
                add(Kind::Tilemap, c, tr ? tr->sortingLayerName : "Default", tr ? tr->sortingOrder : 0);
        } else if (type == "LineRenderer") {
            auto* l = static_cast<render::LineRenderer*>(c);
            // A single point has no segment. DrawItem divides by the number of segments and relies
            // on this check, as it does for trails.
            if (l->positionCount() >= 2) add(Kind::Line, l, l->sortingLayerName(), l->sortingOrder());
        } else if (type == "TrailRenderer") {
            auto* t = static_cast<render::TrailRenderer*>(c);
            if (t->positionCount() >= 2) add(Kind::Trail, t, t->sortingLayerName(), t->sortingOrder());
        } else if (type == "ParticleSystem") {
            auto* p = static_cast<render::ParticleSystem*>(c);
            if (p->IsAlive(false) && !p->isStopped())
                add(Kind::Particles, p, p->renderer.sortingLayerName, p->renderer.sortingOrder);
        } else if (type == "Canvas") {
            auto* canvas = static_cast<render::Canvas*>(c);
            if (canvas->renderMode == render::RenderMode::WorldSpace)
                add(Kind::Canvas, canvas, canvas->sortingLayerName, canvas->sortingOrder);
        } else if (type == "Camera") {
            cameras_.push_back(static_cast<Camera*>(c));
        } else if (type == "Light2D") {
            lights_.push_back(static_cast<render::Light2D*>(c));
        }
    }
    for (int i = 0; i < object->childCount(); ++i) Gather(object->GetChild(i), group, sequence);
}

// Refills the lists from the loaded scenes for one frame. Without an engine they stay empty, and
// Draw then only clears the window.
void WorldDrawer::Collect() {
    items_.clear();
    cameras_.clear();
    lights_.clear();
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    held_ = ui::UIGraph::HeldNativeObjects();
    // Sorted by address, for the binary search in Gather.
    std::sort(held_.begin(), held_.end());
    int sequence = 0;
    for (Scene* scene : engine->scenes().LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects()) Gather(root, nullptr, sequence);
}

// Orders items back to front: layer and order first, then the inner pair, then distance along
// `axis`, where the larger value is drawn earlier. With the axis (0, 1, 0) an item at y 5 is drawn
// before one at y 2, which then covers it.
void WorldDrawer::SortForView(std::vector<Item>& items, Vector3 axis) const {
    for (Item& item : items) item.depth = Vector3::Dot(item.position, axis);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // Two groups with equal layer and order are parted by address, so the members of one are
        // not mixed with those of the other. Items without a group compare equal here and go on to
        // depth.
        if (a.group != b.group) return std::less<const void*>()(a.group, b.group);
        if (a.innerLayer != b.innerLayer) return a.innerLayer < b.innerLayer;
        if (a.innerOrder != b.innerOrder) return a.innerOrder < b.innerOrder;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther first
        // Sequence numbers differ within one gathering, so no two items tie and the order does not
        // flicker between frames, although std::sort is not stable.
        return a.sequence < b.sequence;
    });
}

// Draws one object's tree centred in a rectangle. It adds to the counts and sprite records of the
// last Draw, since it resets neither.
void WorldDrawer::DrawHeld(GameObject& root, const SDL_FRect& rect, float pixelsPerUnit) {
    if (pixelsPerUnit <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
    // The holder's own pass: the world's lists stay as they are.
    std::vector<Item> world;
    // Swapping leaves each member list empty for this pass and costs no copies. An empty held_
    // matters most: the object is itself a held one, and Gather would skip it otherwise.
    world.swap(items_);
    std::vector<render::Camera*> cameras;
    cameras.swap(cameras_);
    std::vector<render::Light2D*> lights;
    lights.swap(lights_);
    std::vector<GameObject*> held;
    held.swap(held_);
    int sequence = 0;
    // Gather looks only at an object's own active flag, so the parents of this root are checked
    // here.
    if (root.activeInHierarchy()) Gather(&root, nullptr, sequence);
    const Vector3 at = root.transform()->position();
    View view;
    view.pixels = {rect.x, rect.y, rect.w, rect.h};
    // The world rectangle that fits around the object's position: a rectangle of 200 by 100 pixels
    // at 100 pixels a unit shows 2 by 1 units, starting 1 unit left of the object and half a unit
    // below it.
    view.world = {at.x - rect.w * 0.5f / pixelsPerUnit, at.y - rect.h * 0.5f / pixelsPerUnit,
                  rect.w / pixelsPerUnit, rect.h / pixelsPerUnit};
    view.unitsToPixelsX = view.unitsToPixelsY = pixelsPerUnit;
    SortForView(items_, {0.0f, 0.0f, 1.0f});
    labels_.clear();
    for (const Item& item : items_) DrawItem(item, view);
    for (const Label& l : labels_)
        painter_.Label(l.text, l.centre, l.size, {0.1f, 0.1f, 0.1f, 1.0f}, l.width);
    labels_.clear();
    // Puts the world's lists back. Cameras and lights found in the held tree are dropped here,
    // unused.
    items_.swap(world);
    cameras_.swap(cameras);
    lights_.swap(lights);
    held_.swap(held);
}

// Draws one frame: the counts are reset, the scenes gathered, and each camera drawn to its texture
// or to the window. `width` and `height` are the window's size in pixels.
void WorldDrawer::Draw(int width, int height) {
    drawn_ = 0;
    drawnSprites_.clear();
    Collect();
    painter_.SetTarget(nullptr);
    // A camera whose view covers the whole window clears it itself.
    const bool covered = std::any_of(cameras_.begin(), cameras_.end(), [](const Camera* c) {
        Rect r = c->rect();
        // Viewports are fractions of the target, so a full cover runs from 0 or below to 1 or
        // above on both axes. Cameras into textures do not count, as they leave the window
        // untouched.
        return !c->targetTexture() && r.x <= 0 && r.y <= 0 && r.x + r.width >= 1 && r.y + r.height >= 1;
    });
    if (!covered) painter_.Clear(Color::black());
    if (cameras_.empty()) return;
    // Cameras into textures first, so a sprite showing one sees this frame.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        if ((a->targetTexture() != nullptr) != (b->targetTexture() != nullptr))
            return a->targetTexture() != nullptr;
        // Lower depth first, so a camera with a higher one paints over it. The stable sort keeps
        // cameras of equal depth in the order they were gathered.
        return a->depth < b->depth;
    });
    for (Camera* camera : cameras_) DrawCamera(*camera, width, height);
    // The last camera may have left a texture as the target; what is drawn next belongs on the
    // window.
    painter_.SetTarget(nullptr);
}

// Draws the gathered items as one camera sees them. The list is copied and sorted per camera,
// because the layer mask and the sorting axis are the camera's own.
void WorldDrawer::DrawCamera(Camera& camera, int width, int height) {
    SDL_Texture* target = nullptr;
    if (const auto& rt = camera.targetTexture()) {
        target = pictures_.TargetOf(rt);
        // Without a texture to draw into, the camera is skipped, so its view does not land on the
        // window.
        if (!target) return;
        width = rt->width();
        height = rt->height();
    }
    painter_.SetTarget(target);
    View view = ViewOf(camera, width, height);
    // Keeps this camera's drawing inside its viewport, with the clip's corner rounded down and its
    // size rounded up to whole pixels.
    SDL_Rect clip{static_cast<int>(std::floor(view.pixels.x)), static_cast<int>(std::floor(view.pixels.y)),
                  static_cast<int>(std::ceil(view.pixels.width)),
                  static_cast<int>(std::ceil(view.pixels.height))};
    painter_.SetClip(&clip);

    Vector3 axis = {0.0f, 0.0f, 1.0f};
    if (camera.transparencySortMode == render::TransparencySortMode::CustomAxis)
        axis = camera.transparencySortAxis;
    visible_.clear();
    for (const Item& item : items_) {
        int layer = item.component->gameObject()->layer();
        // Only layers 0 to 31 have a bit in the mask; an object on another layer is not culled,
        // and the range check keeps the shift valid.
        if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer))) continue;
        visible_.push_back(item);
    }
    // Has to come before DrawFloor, which takes the tilemaps at the front of the sorted list.
    SortForView(visible_, axis);
    labels_.clear();
    // The number of leading items the kept floor has put on the window. The kept picture includes
    // the background colour, so the fill below is only for a result of 0; filling after a copied
    // floor would wipe it out.
    const size_t first = target || !floorCache ? 0 : DrawFloor(camera, view, clip);
    if (first == 0)
        painter_.FillRect({view.pixels.x, view.pixels.y, view.pixels.width, view.pixels.height},
                          camera.backgroundColor, Blend::Replace);
    for (size_t i = first; i < visible_.size(); ++i) DrawItem(visible_[i], view);
    // Lights go over the items but under the labels, so the names are not darkened by the global
    // light.
    DrawLights(view);
    for (const Label& l : labels_)
        painter_.Label(l.text, l.centre, l.size, {0.1f, 0.1f, 0.1f, 1.0f}, l.width);
    painter_.SetClip(nullptr);
}

// Draws a filled shape with a one-pixel outline, its colour derived from the name and multiplied
// by the given one. Labels are only queued here, and the caller draws them after all shapes so
// none is covered. Corners run around the shape, and the name check relies on that: the first edge
// is taken as the width, the second as the height.
void WorldDrawer::Placeholder(std::string_view name, const SDL_FPoint corners[4], int count, Color color) {
    Color fill = PlaceholderTint(name) * color;
    SDL_Color c = ToSdl(fill);
    painter_.Fan({corners, static_cast<size_t>(count)}, {&c, 1});
    Color edge = Darker(fill);
    for (int i = 0; i < count; ++i) {
        SDL_FPoint a = corners[i], b = corners[(i + 1) % count];
        painter_.Line({a.x, a.y}, {b.x, b.y}, 1.0f, 1.0f, edge, edge);
    }
    // The name, where the shape is large enough on screen to hold it.
    float w = Distance(corners[0], corners[1]);
    float h = Distance(corners[1], corners[2]);
    if (count == 4 && w >= 28.0f && h >= 14.0f && !name.empty()) {
        Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
        // The text size follows the height within limits: a shape 40 pixels high gets 12, one 100
        // high stays at 16. Two pixels are left free on either side.
        labels_.push_back(
            {std::string(name), centre, static_cast<int>(std::clamp(h * 0.3f, 9.0f, 16.0f)), w - 4.0f});
    }
}

// Returns whether a real picture was drawn; false means the placeholder took its place.
bool WorldDrawer::DrawSprite(const std::shared_ptr<render::Sprite>& sprite, const SDL_FPoint corners[4],
                             Color color, bool flipX, bool flipY, bool gray) {
    SDL_Texture* picture = pictures_.Of(sprite->texture(), gray);
    if (!picture) {
        ++drawn_;
        Placeholder(sprite->name(), corners, 4, color);
        return false;
    }
    DrawPicture(*sprite, picture, corners, color, flipX, flipY);
    return true;
}

// Maps the sprite's part of its texture onto four corners given from the top left, clockwise on an
// unflipped sprite. Texture coordinates count from the top: in a texture 256 high, a sprite with y
// 0 and height 64 runs from 0.75 at its top to 1 at its bottom.
void WorldDrawer::DrawPicture(const render::Sprite& sprite, SDL_Texture* picture, const SDL_FPoint corners[4],
                              Color color, bool flipX, bool flipY) {
    ++drawn_;
    const auto& texture = sprite.texture();
    Rect r = sprite.rect();
    float tw = static_cast<float>(std::max(texture->width(), 1)),
          th = static_cast<float>(std::max(texture->height(), 1));
    float u0 = r.x / tw, u1 = (r.x + r.width) / tw;
    // Sprite rectangles count from the bottom of the texture.
    float vTop = 1.0f - (r.y + r.height) / th, vBottom = 1.0f - r.y / th;
    // Swapping the coordinates mirrors the picture inside its corners. Where the corners
    // themselves lie is the caller's matter.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    SDL_FPoint uv[4] = {{u0, vTop}, {u1, vTop}, {u1, vBottom}, {u0, vBottom}};
    painter_.Quad(corners, color, picture, uv);
}

void WorldDrawer::DrawItem(const Item& item, const View& view) {
    switch (item.kind) {
        case Kind::Sprite: {
            auto& r = static_cast<render::SpriteRenderer&>(*item.component);
            const auto& sprite = r.sprite();
            float l, rt, b, t;
            // A simple sprite has its picture's size: 64 pixels with the pivot at 32 and 32 pixels
            // a unit reach from -1 to 1. The other modes stretch the whole picture over the
            // renderer's size, and the pivot is then a fraction of that size.
            if (r.drawMode() == render::SpriteDrawMode::Simple) {
                Vector2 pivot = sprite->pivot();
                float ppu = sprite->pixelsPerUnit();
                Rect rect = sprite->rect();
                l = -pivot.x / ppu, rt = (rect.width - pivot.x) / ppu;
                b = -pivot.y / ppu, t = (rect.height - pivot.y) / ppu;
            } else {
                Vector2 size = r.size(), np = sprite->normalizedPivot();
                l = -np.x * size.x, rt = (1.0f - np.x) * size.x;
                b = -np.y * size.y, t = (1.0f - np.y) * size.y;
            }
            // A flip mirrors the sprite about its pivot.
            if (r.flipX()) std::swap(l, rt), l = -l, rt = -rt;
            // Edges at -1 and 3 become -3 and 1 when flipped. This moves only the rectangle;
            // DrawSprite mirrors the picture in it, and a flip needs both unless the pivot is
            // central.
            if (r.flipY()) std::swap(b, t), b = -b, t = -t;
            Plane plane(*r.transform());
            SDL_FPoint corners[4] = {view.ToPixel(plane.At(l, t)), view.ToPixel(plane.At(rt, t)),
                                     view.ToPixel(plane.At(rt, b)), view.ToPixel(plane.At(l, b))};
            if (OffView(corners, 4, view.pixels)) return;
            Color color = r.color();
            if (const auto& m = r.sharedMaterial()) color = color * m->color();
            // Records each sprite that passed the view test, with whether its picture was there. A
            // renderer seen by two cameras is recorded twice.
            drawnSprites_.push_back({&r, DrawSprite(sprite, corners, color, r.flipX(), r.flipY())});
            return;
        }
        case Kind::Tilemap:
            DrawTilemap(*item.component, view);
            return;
        case Kind::Line: {
            auto& line = static_cast<render::LineRenderer&>(*item.component);
            std::vector<Vector3> points = line.positions();
            if (!line.useWorldSpace)
                for (auto& p : points) p = line.transform()->TransformPoint(p);
            // Repeats the first point at the end, so the closing segment is drawn like the others
            // and takes its share of the width and colour change.
            if (line.loop) points.push_back(points.front());
            const float n = static_cast<float>(points.size() - 1);
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                // Positions along the line as fractions counted by segment, not by length: with 5
                // points the second segment runs from 0.25 to 0.5, however long it is.
                float ta = static_cast<float>(i) / n, tb = static_cast<float>(i + 1) / n;
                SDL_FPoint a = view.ToPixel(points[i]), b = view.ToPixel(points[i + 1]);
                // World width in pixels, never under one pixel, so a thin line stays visible when
                // zoomed out.
                auto width = [&](float t) {
                    return std::max(1.0f,
                                    Mathf::Lerp(line.startWidth, line.endWidth, t) * view.unitsToPixelsY);
                };
                painter_.Line({a.x, a.y}, {b.x, b.y}, width(ta), width(tb),
                              Color::Lerp(line.startColor, line.endColor, ta),
                              Color::Lerp(line.startColor, line.endColor, tb));
            }
            ++drawn_;
            return;
        }
        case Kind::Trail: {
            auto& trail = static_cast<render::TrailRenderer&>(*item.component);
            std::vector<Vector3> points = trail.positions();
            Color color = trail.sharedMaterial() ? trail.sharedMaterial()->color() : Color::white();
            const float n = static_cast<float>(points.size() - 1);
            const float width = std::max(1.0f, 0.1f * view.unitsToPixelsY);
            // Fades out towards its oldest point.
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                Color ca = color, cb = color;
                // The first point is the oldest: with 5 points the first segment fades in from 0
                // to 0.25 of the alpha and the last ends at the full value.
                ca.a *= static_cast<float>(i) / n;
                cb.a *= static_cast<float>(i + 1) / n;
                SDL_FPoint a = view.ToPixel(points[i]), b = view.ToPixel(points[i + 1]);
                painter_.Line({a.x, a.y}, {b.x, b.y}, width, width, ca, cb);
            }
            ++drawn_;
            return;
        }
        case Kind::Particles: {
            // Particles are not simulated: twelve squares stand in for them, placed afresh from
            // the system's clock on each draw, so no state is kept between frames.
            auto& system = static_cast<render::ParticleSystem&>(*item.component);
            constexpr int kQuads = 12;
            const float life = std::max(system.main.startLifetime, 0.05f);
            const Vector3 centre = system.transform()->position();
            const float spread = 0.5f * std::max(std::fabs(system.shape.scale.x), 0.2f);
            // The address stays the same while the system lives, so each square keeps its
            // direction from frame to frame, and two systems differ.
            const uint64_t seed = reinterpret_cast<uintptr_t>(&system);
            const float half = 0.05f * view.unitsToPixelsY + 1.0f;
            for (int i = 0; i < kQuads; ++i) {
                // Spreads the squares evenly over a lifetime: with a life of 2 and a time of 1,
                // square 3 is at 0.5 + 0.25 = 0.75 of its way, and its alpha is 0.25. At 1 it
                // starts again from the centre.
                float phase = std::fmod(system.time() / life + static_cast<float>(i) / kQuads, 1.0f);
                float angle = Hash01(seed + static_cast<uint64_t>(i)) * 2.0f * Mathf::PI;
                float reach = spread * (0.3f + 0.7f * Hash01(seed * 31 + static_cast<uint64_t>(i))) * phase;
                SDL_FPoint p = view.ToPixel(centre + Vector3(std::cos(angle), std::sin(angle), 0.0f) * reach);
                painter_.FillRect({p.x - half, p.y - half, 2 * half, 2 * half},
                                  {1.0f, 0.95f, 0.8f, 1.0f - phase});
            }
            ++drawn_;
            return;
        }
        case Kind::Canvas:
            DrawCanvas(*item.component, view);
            return;
    }
}

// `view` says where a cell lands in pixels, and `region`, when given, which part of that is to be
// drawn. DrawFloor needs the two apart to paint a strip with the mapping of the whole picture.
void WorldDrawer::DrawTilemap(Component& component, const View& view, const View* region) {
    auto& map = static_cast<tilemap::Tilemap&>(component);
    if (map.tileCount() == 0) return;
    BoundsInt bounds = map.cellBounds();
    const View& part = region ? *region : view;
    // The cells under the part drawn: the cell box of its corners, a margin
    // for sprites taller than their cell.
    const Rect& w = part.world;
    // Starts as an empty range, the lowest at the top and the highest at the bottom, so the first
    // corner sets both. The upper bounds of the cell box are exclusive.
    int minI = bounds.xMax(), maxI = bounds.xMin() - 1, minJ = bounds.yMax(), maxJ = bounds.yMin() - 1;
    for (Vector3 corner : {Vector3(w.x, w.y, 0), Vector3(w.x + w.width, w.y, 0),
                           Vector3(w.x, w.y + w.height, 0), Vector3(w.x + w.width, w.y + w.height, 0)}) {
        // All four corners count: on an isometric grid the lowest and highest cell numbers lie at
        // different corners of the rectangle.
        Vector3Int c = map.WorldToCell(corner);
        minI = std::min(minI, c.x), maxI = std::max(maxI, c.x);
        minJ = std::min(minJ, c.y), maxJ = std::max(maxJ, c.y);
    }
    constexpr int kMargin = 3;
    minI = std::max(minI - kMargin, bounds.xMin()), maxI = std::min(maxI + kMargin, bounds.xMax() - 1);
    minJ = std::max(minJ - kMargin, bounds.yMin()), maxJ = std::min(maxJ + kMargin, bounds.yMax() - 1);
    // The part drawn shows no cell of this map.
    if (minI > maxI || minJ > maxJ) return;

    tilemap::Grid* grid = map.layoutGrid();
    const bool iso = grid && grid->cellLayout() == tilemap::CellLayout::Isometric;
    const Vector3 cellSize = grid ? grid->cellSize() : Vector3(1, 1, 1);
    const Color tint = map.color();
    // A map shows a handful of pictures over hundreds of cells: each is
    // looked up once per draw (the cells' sprites hold their textures).
    struct Known {
        const render::Texture* texture;
        SDL_Texture* picture;
    };
    std::array<Known, 8> known{};
    size_t knownCount = 0;
    auto pictureOf = [&](const std::shared_ptr<render::Texture>& texture) {
        // A plain search, quick over at most eight entries. A missing picture is remembered too,
        // so it is not asked for again for each cell.
        for (size_t k = 0; k < knownCount; ++k)
            if (known[k].texture == texture.get()) return known[k].picture;
        SDL_Texture* picture = pictures_.Of(texture);
        // Pictures past the eighth are still drawn; they are just looked up for each cell.
        if (knownCount < known.size()) known[knownCount++] = {texture.get(), picture};
        return picture;
    };
    auto drawCell = [&](Vector3Int cell) {
        auto sprite = map.GetSprite(cell);
        if (!sprite) return;
        tilemap::CellTransform ct = map.GetTransformMatrix(cell);
        Vector3 c = map.GetCellCenterWorld(cell) + ct.translation;
        Color color = tint * map.GetColor(cell);
        SDL_Texture* picture = pictureOf(sprite->texture());
        if (!picture) {
            // No picture yet: the cell's own shape, a diamond on an
            // isometric grid.
            float hx = 0.5f * cellSize.x, hy = 0.5f * cellSize.y;
            SDL_FPoint shape[4];
            if (iso) {
                shape[0] = view.ToPixel({c.x, c.y + hy, c.z}), shape[1] = view.ToPixel({c.x + hx, c.y, c.z});
                shape[2] = view.ToPixel({c.x, c.y - hy, c.z}), shape[3] = view.ToPixel({c.x - hx, c.y, c.z});
            } else {
                shape[0] = view.ToPixel({c.x - hx, c.y + hy, c.z}),
                shape[1] = view.ToPixel({c.x + hx, c.y + hy, c.z});
                shape[2] = view.ToPixel({c.x + hx, c.y - hy, c.z}),
                shape[3] = view.ToPixel({c.x - hx, c.y - hy, c.z});
            }
            // Tested against the part drawn, not the whole view, so a strip of the floor does not
            // draw all the cells of its margin.
            if (OffView(shape, 4, part.pixels)) return;
            ++drawn_;
            Color fill = PlaceholderTint(sprite->name()) * color;
            SDL_Color sc = ToSdl(fill);
            painter_.Fan({shape, 4}, {&sc, 1});
            return;
        }
        // The picture stands on the cell centre by its pivot.
        Vector2 pivot = sprite->pivot();
        float ppu = sprite->pixelsPerUnit();
        Rect rect = sprite->rect();
        // The size uses the scale without its sign; mirroring is passed on to DrawPicture as
        // flips.
        float sx = std::fabs(ct.scale.x), sy = std::fabs(ct.scale.y);
        float l = -pivot.x / ppu * sx, rt = (rect.width - pivot.x) / ppu * sx;
        float b = -pivot.y / ppu * sy, t = (rect.height - pivot.y) / ppu * sy;
        SDL_FPoint corners[4] = {
            view.ToPixel({c.x + l, c.y + t, c.z}), view.ToPixel({c.x + rt, c.y + t, c.z}),
            view.ToPixel({c.x + rt, c.y + b, c.z}), view.ToPixel({c.x + l, c.y + b, c.z})};
        if (OffView(corners, 4, part.pixels)) return;
        DrawPicture(*sprite, picture, corners, color, ct.flippedX(), ct.flippedY());
    };
    // Back to front: the cells farther up the screen first.
    for (int z = bounds.zMin(); z < bounds.zMax(); ++z) {
        if (iso) {
            // Goes by diagonals of equal i + j, the highest sum first. The limits on i keep j = s
            // - i in range: for i from 0 to 2 and j from 0 to 1, the sum 2 gives (1, 1) and (2,
            // 0). Layers of higher z come later and so lie on top.
            for (int s = maxI + maxJ; s >= minI + minJ; --s)
                for (int i = std::max(minI, s - maxJ); i <= std::min(maxI, s - minJ); ++i)
                    drawCell({i, s - i, z});
        } else {
            for (int j = maxJ; j >= minJ; --j)
                for (int i = minI; i <= maxI; ++i) drawCell({i, j, z});
        }
    }
}

// Puts the leading tilemaps on the window from a picture kept in memory, and returns how many
// items that covered. 0 means nothing was put on the window and the caller draws everything
// itself. The picture is larger than the view: while the view stays inside, a frame is a copy;
// when it leaves, only new strips are painted; when the look changes, all of it is.
size_t WorldDrawer::DrawFloor(const render::Camera& camera, const View& view, const SDL_Rect& clip) {
    size_t count = 0;
    while (count < visible_.size() && visible_[count].kind == Kind::Tilemap) ++count;
    SDL_Surface* canvas = count ? painter_.SoftwareCanvas() : nullptr;
    // No leading tilemap, or no canvas in memory to copy to.
    if (!canvas) return 0;
    // The camera's own floor, else the one left longest.
    Floor* kept = &floors_[0];
    for (Floor& floor : floors_) {
        if (floor.camera == &camera) {
            kept = &floor;
            break;
        }
        // `used` holds the running number of a slot's last use, so the smallest belongs to the
        // slot idle the longest; a slot never used has the lowest.
        if (floor.used < kept->used) kept = &floor;
    }
    kept->used = ++floorDraws_;
    std::vector<FloorMap> maps;
    // What the picture depends on, map by map in drawing order. A change in a map's revision,
    // colour or position, or in the set or order of the maps, makes the lists differ and has the
    // picture painted anew.
    for (size_t i = 0; i < count; ++i) {
        auto& map = static_cast<tilemap::Tilemap&>(*visible_[i].component);
        maps.push_back({&map, map.revision(), map.color(), map.transform()->position()});
    }
    // A margin on every side, so a camera following its player reaches the
    // picture's edge only every few hundred pixels of travel.
    constexpr int kMargin = 160;
    // A view 1136 pixels wide gets a picture of 1136 + 320 = 1456.
    const int width = static_cast<int>(std::ceil(view.pixels.width)) + 2 * kMargin;
    const int height = static_cast<int>(std::ceil(view.pixels.height)) + 2 * kMargin;
    const bool same = kept->surface && kept->camera == &camera &&
                      kept->unitsToPixelsX == view.unitsToPixelsX &&
                      kept->unitsToPixelsY == view.unitsToPixelsY &&
                      kept->background == camera.backgroundColor && kept->maps == maps;
    // A floor that could not be painted in memory is not tried again until something it depends on
    // changes; the frames until then draw the tiles directly.
    if (same && kept->failed) return 0;
    const Rect& w = view.world;
    auto inside = [&] {
        const Rect& f = kept->world;
        return w.x >= f.x && w.y >= f.y && w.x + w.width <= f.x + f.width && w.y + w.height <= f.y + f.height;
    };
    const SDL_Color back = ToSdl(camera.backgroundColor);
    // Draws the tiles over `part` (pixels of the picture) onto the
    // background, where the surface holds them; false when something there
    // only SDL could draw.
    auto drawPart = [&](const SDL_Rect& part) {
        bool drawn = true;
        // A part may cross the edge of the wrapped surface, so it is painted piece by piece, each
        // with its own shifted mapping.
        ForWrapped(
            part, kept->surface->w, kept->surface->h, kept->ox, kept->oy,
            [&](const SDL_Rect& piece, int x, int y) {
                // The picture's mapping, moved to where the surface holds the piece.
                View to = kept->mapping;
                // With the picture's left edge held at surface column 30, the piece at picture
                // column 0 goes to 30, so the mapping moves right by 30.
                to.pixels.x += static_cast<float>(x - piece.x);
                to.pixels.y += static_cast<float>(y - piece.y);
                const SDL_Rect held{x, y, piece.w, piece.h};
                View region = to;
                region.pixels = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(piece.w),
                                 static_cast<float>(piece.h)};
                // The same rectangle in world units, for choosing the cells. World y grows upward,
                // so its lower edge is found from the distance to the bottom of the mapping.
                region.world = {
                    to.world.x + (region.pixels.x - to.pixels.x) / to.unitsToPixelsX,
                    to.world.y + (to.pixels.y + to.pixels.height - region.pixels.y - region.pixels.height) /
                                     to.unitsToPixelsY,
                    region.pixels.width / to.unitsToPixelsX, region.pixels.height / to.unitsToPixelsY};
                SDL_FillRect(kept->surface, &held, SDL_MapRGB(kept->surface->format, back.r, back.g, back.b));
                const int missedBefore = painter_.missedDraws();
                // Tiles reach over the piece's edge. Without the clip they would paint over
                // neighbouring pixels, which in a wrapped surface can belong to the far side of
                // the picture.
                painter_.SetClip(&held);
                for (size_t i = 0; i < count; ++i) DrawTilemap(*visible_[i].component, to, &region);
                painter_.Flush();  // what it left gathered is counted too
                drawn = drawn && painter_.missedDraws() == missedBefore;
            });
        return drawn;
    };
    if (same && !inside() && kept->surface->w == width && kept->surface->h == height) {
        // The view left the picture: the picture moves by whole pixels so
        // the view is back in its middle. Its surface holds it wrapped
        // around, so nothing already drawn moves; only the strips that came
        // in are drawn, each tile where the whole picture puts it, and the
        // walking frame costs little more than a still one.
        const int dx = static_cast<int>(std::lround((w.x - kept->world.x) * view.unitsToPixelsX - kMargin));
        // Pixels to move so that the view again has the margin on both sides. A view 330 pixels
        // right of the picture's left edge gives 330 - 160 = 170. `dy` is measured from the top
        // edges and is positive when the view went down.
        const int dy = static_cast<int>(std::lround(
            (kept->world.y + kept->world.height - w.y - w.height) * view.unitsToPixelsY - kMargin));
        // A longer jump leaves nothing of the old picture to reuse, and the full repaint further
        // down takes over.
        if (std::abs(dx) < width && std::abs(dy) < height) {
            // The picture starts `dx` later in the surface while its content sits `dx` earlier in
            // the picture; the two cancel out, so kept pixels stay where they are.
            kept->ox = ((kept->ox + dx) % width + width) % width;
            kept->oy = ((kept->oy + dy) % height + height) % height;
            View& to = kept->mapping;
            // Only the pixel side of the mapping moves, by whole pixels. Its world side stays as
            // first painted, so new tiles meet the old ones without a seam and rounding does not
            // build up over many moves.
            to.pixels.x -= static_cast<float>(dx);
            to.pixels.y -= static_cast<float>(dy);
            kept->world.x = to.world.x - to.pixels.x / to.unitsToPixelsX;
            kept->world.y = to.world.y + to.pixels.y / to.unitsToPixelsY;
            // The columns that came in, then the rows beside them.
            const SDL_Rect columns{dx > 0 ? width - dx : 0, 0, std::abs(dx), height};
            // Leaves out the columns already listed, so the corner both strips share is painted
            // once.
            const SDL_Rect rows{dx > 0 ? 0 : -dx, dy > 0 ? height - dy : 0, width - std::abs(dx),
                                std::abs(dy)};
            // Painting tiles raises drawn_; it is put back afterwards, and the kept count is added
            // at the end instead.
            const int drawnBefore = drawn_;
            painter_.SetCanvas(kept->surface);
            bool drawn = true;
            for (const SDL_Rect& part : {columns, rows})
                if (part.w > 0 && part.h > 0) drawn = drawPart(part) && drawn;
            painter_.SetCanvas(nullptr);
            // Painting the pieces changed the clip, so the camera's is set again for what follows.
            painter_.SetClip(&clip);
            drawn_ = drawnBefore;
            kept->failed = !drawn;
            if (kept->failed) return 0;
        }
    }
    // Reached when the look changed, the jump was too long or the picture has another size. A move
    // that succeeded has the view inside again and skips this.
    if (!same || !inside()) {
        // A surface of the right size is reused. It takes the canvas's pixel format because the
        // copy below moves raw bytes.
        if (!kept->surface || kept->surface->w != width || kept->surface->h != height ||
            kept->surface->format->format != canvas->format->format) {
            if (kept->surface) SDL_FreeSurface(kept->surface);
            kept->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, canvas->format->format);
            if (!kept->surface) return 0;
        }
        View& picture = kept->mapping;
        picture.unitsToPixelsX = view.unitsToPixelsX;
        picture.unitsToPixelsY = view.unitsToPixelsY;
        picture.pixels = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        // The view with the margin around it, in world units: 160 pixels at 80 pixels a unit are 2
        // units on each side.
        picture.world = {w.x - kMargin / view.unitsToPixelsX, w.y - kMargin / view.unitsToPixelsY,
                         width / view.unitsToPixelsX, height / view.unitsToPixelsY};
        kept->ox = kept->oy = 0;
        const int drawnBefore = drawn_;
        painter_.SetCanvas(kept->surface);
        const bool drawn = drawPart({0, 0, width, height});
        painter_.SetCanvas(nullptr);
        painter_.SetClip(&clip);
        // Stored even when painting failed, so the next frame recognises the same floor and gives
        // up early instead of painting it in vain again.
        kept->camera = &camera;
        kept->unitsToPixelsX = view.unitsToPixelsX;
        kept->unitsToPixelsY = view.unitsToPixelsY;
        kept->background = camera.backgroundColor;
        kept->maps = std::move(maps);
        kept->world = picture.world;
        kept->drawn = drawn_ - drawnBefore;
        kept->failed = !drawn;
        drawn_ = drawnBefore;
        if (kept->failed) return 0;
    }
    // The picture's top left on the window, in whole pixels.
    const int left =
        static_cast<int>(std::lround(view.pixels.x + (kept->world.x - w.x) * view.unitsToPixelsX));
    // World heights count upward, so the top is measured from the view's bottom. For a view at 0
    // and 640 high, a freshly painted picture reaches 800 pixels above that bottom and its top is
    // at -160.
    const int top =
        static_cast<int>(std::lround(view.pixels.y + view.pixels.height -
                                     (kept->world.y + kept->world.height - w.y) * view.unitsToPixelsY));
    const SDL_Surface* from = kept->surface;
    SDL_Rect into{0, 0, canvas->w, canvas->h}, placed{left, top, from->w, from->h};
    // Cuts the copy to the canvas, the camera's clip and the picture, so no byte outside either
    // surface is touched. With nothing left to copy the floor still counts as drawn.
    if (!SDL_IntersectRect(&into, &clip, &into) || !SDL_IntersectRect(&into, &placed, &into)) return count;
    // What SDL has queued lands first.
    SDL_RenderFlush(painter_.renderer());
    // The rectangle is given in pixels of the picture; each piece comes back with its place there
    // and its place in the surface.
    ForWrapped({into.x - left, into.y - top, into.w, into.h}, from->w, from->h, kept->ox, kept->oy,
               [&](const SDL_Rect& piece, int x, int y) {
                   // Row by row, since the two surfaces may pad their rows differently. The bytes
                   // replace what was there without blending, at four bytes a pixel.
                   for (int row = 0; row < piece.h; ++row)
                       std::memcpy(static_cast<Uint8*>(canvas->pixels) +
                                       (top + piece.y + row) * canvas->pitch + (left + piece.x) * 4,
                                   static_cast<const Uint8*>(from->pixels) + (y + row) * from->pitch + x * 4,
                                   static_cast<size_t>(piece.w) * 4);
               });
    // The count is that of the last full painting, so a frame that only copies reports its tiles
    // as well.
    drawn_ += kept->drawn;
    return count;
}

// Draws a world-space canvas: each active object with a RectTransform shows its image, then its
// text over it. Its transform places the rectangle, so a turned canvas is drawn turned.
void WorldDrawer::DrawCanvas(Component& component, const View& view) {
    auto& canvas = static_cast<render::Canvas&>(component);
    // Depth first, parents under their children, in sibling order.
    std::vector<Transform*> stack{canvas.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* object = t->gameObject();
        // Comes before the children are pushed, so an inactive object hides its whole subtree.
        if (!object->activeInHierarchy()) continue;
        // Pushed last to first, so the first child is taken off the stack first. An object without
        // a RectTransform is not drawn itself, but its children still are.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
        auto* rt = object->GetComponent<render::RectTransform>();
        if (!rt) continue;
        Rect r = rt->rect();
        Plane plane(*t);
        auto corners = [&](float x0, float y0, float x1, float y1, SDL_FPoint out[4]) {
            // Local y grows upward, so the corner with y1 is the upper left, the order DrawSprite
            // expects.
            out[0] = view.ToPixel(plane.At(x0, y1));
            out[1] = view.ToPixel(plane.At(x1, y1));
            out[2] = view.ToPixel(plane.At(x1, y0));
            out[3] = view.ToPixel(plane.At(x0, y0));
        };
        if (auto* image = object->GetComponent<render::Image>(); image && image->enabled()) {
            float x1 = r.x + r.width, y1 = r.y + r.height;
            bool filled = image->type == render::ImageType::Filled;
            float fill = filled ? image->fillAmount() : 1.0f;
            // Horizontal fills keep the left edge and vertical ones the bottom edge: 0.25 of a
            // height of 80 leaves the lowest 20.
            if (filled && image->fillMethod == render::FillMethod::Horizontal) x1 = r.x + r.width * fill;
            if (filled && image->fillMethod == render::FillMethod::Vertical) y1 = r.y + r.height * fill;
            if (filled && image->fillMethod != render::FillMethod::Horizontal &&
                image->fillMethod != render::FillMethod::Vertical) {
                // Radial fills: a fan from the centre, clockwise from the top.
                if (fill <= 0.0f) continue;
                std::vector<SDL_FPoint> fan{
                    view.ToPixel(plane.At(r.x + r.width * 0.5f, r.y + r.height * 0.5f))};
                // Steps follow the share filled, 32 for a full turn and at least 2, so a small
                // slice is still a shape.
                int steps = std::max(2, static_cast<int>(32 * fill));
                for (int k = 0; k <= steps; ++k) {
                    float a = Mathf::PI * 0.5f -
                              2.0f * Mathf::PI * fill * static_cast<float>(k) / static_cast<float>(steps);
                    // The circle's radius, 0.75 of a side, reaches past the corners, which lie
                    // about 0.71 from the centre, and clamping presses it onto the rectangle's
                    // edge. So a full fill covers the whole rectangle, and a fill of 0.25 ends at
                    // the middle of the right edge.
                    float cx = std::clamp(std::cos(a) * 0.75f + 0.5f, 0.0f, 1.0f);
                    float cy = std::clamp(std::sin(a) * 0.75f + 0.5f, 0.0f, 1.0f);
                    fan.push_back(view.ToPixel(plane.At(r.x + r.width * cx, r.y + r.height * cy)));
                }
                SDL_Color c = ToSdl(image->color());
                painter_.Fan(fan, {&c, 1});
                ++drawn_;
                continue;
            }
            SDL_FPoint quad[4];
            corners(r.x, r.y, x1, y1, quad);
            if (image->sprite) {
                DrawSprite(image->sprite, quad, image->color(), false, false);
            } else {
                painter_.Quad(quad, image->color());
                ++drawn_;
            }
        }
        if (auto* text = object->GetComponent<render::Text>();
            text && text->enabled() && !text->text.empty()) {
            SDL_FPoint quad[4];
            corners(r.x, r.y, r.x + r.width, r.y + r.height, quad);
            // Pixels per local unit, taken from the drawn top edge: 300 pixels for a width of 100
            // give 3. The text is laid out in local units and scaled after, so lines break at the
            // same places at any zoom.
            float scale = r.width > 0 ? Distance(quad[0], quad[1]) / r.width : 1.0f;
            std::u32string chars = ui::DecodeUtf8(text->text);
            ui::TextStyle style{text->font, text->fontSize, 0.0f, 0.0f};
            auto layout = ui::LayoutText(chars, style, r.width);
            Painter::TextRun run;
            run.text = chars;
            run.lines = layout.lines;
            run.style = style;
            run.align = 1;
            run.boxWidth = r.width;
            run.origin = {quad[0].x, quad[0].y};
            run.scale = scale;
            Color color = text->color();
            run.colorAt = [color](int) { return color; };
            painter_.Text(run);
            ++drawn_;
        }
    }
}

// Point lights first, each a disc of added light, then the global light multiplied over
// everything, which dims the discs as well.
void WorldDrawer::DrawLights(const View& view) {
    {
        for (auto* light : lights_) {
            if (light->lightType == render::Light2DType::Global) continue;
            SDL_FPoint centre = view.ToPixel(light->transform()->position());
            float radius = light->pointLightOuterRadius * view.unitsToPixelsY;
            // A light of half a pixel or less would not show.
            if (radius <= 0.5f) continue;
            std::vector<SDL_FPoint> fan{centre};
            // The centre's colour; alpha is half the intensity, so an intensity of 2 or more gives
            // the full strength. The rim has alpha 0, and the fan blends between the two.
            std::vector<SDL_Color> colors{ToSdl({light->color.r, light->color.g, light->color.b,
                                                 std::clamp(light->intensity * 0.5f, 0.0f, 1.0f)})};
            SDL_Color edge = ToSdl({light->color.r, light->color.g, light->color.b, 0.0f});
            // Step 24 repeats the direction of step 0 and closes the disc. Each rim point adds one
            // colour, so points and colours stay equal in number.
            for (int k = 0; k <= 24; ++k) {
                float a = 2.0f * Mathf::PI * static_cast<float>(k) / 24.0f;
                fan.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
                colors.push_back(edge);
            }
            painter_.Fan(fan, colors, Blend::Additive);
        }
    }
    // The global light scales the whole view by its colour and intensity.
    if (auto* global = render::Light2D::FindGlobalLight()) {
        // This light is looked up apart from lights_, which Gather fills with enabled ones only,
        // so it is checked here.
        if (!global->enabled()) return;
        // A colour of (1, 0.8, 0.6) at intensity 0.5 multiplies the view by (0.5, 0.4, 0.3).
        // Nothing goes above 1, so the global light can darken but not brighten, and at full white
        // the fill is skipped.
        float k = std::clamp(global->intensity, 0.0f, 1.0f);
        Color scale{std::min(global->color.r * k, 1.0f), std::min(global->color.g * k, 1.0f),
                    std::min(global->color.b * k, 1.0f), 1.0f};
        if (scale.r < 1.0f || scale.g < 1.0f || scale.b < 1.0f)
            painter_.FillRect({view.pixels.x, view.pixels.y, view.pixels.width, view.pixels.height}, scale,
                              Blend::Multiply);
    }
}

}  // namespace loom::window
