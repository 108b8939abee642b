#pragma once
// Draws the world of the loaded scenes through their cameras: each enabled
// camera, by depth, into its target texture or its viewport of the window.
// What a camera sees is drawn in sorting order: sorting layer (the order of
// SetSortingLayers), then order in the layer, a sorting group sorting its
// renderers as one; ties go by depth along the camera's transparency axis
// (farther first), then by the order objects were found. Tilemaps draw their
// cells back to front in the placement their grid computes; particles draw
// as simple quads; point lights add their tint and the global light scales
// the whole view by its colour and intensity. A sprite without a picture
// draws as a shape tinted after its name, with the name written on it.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"
#include "platform/window/Painter.h"
#include "platform/window/Pictures.h"

namespace loom {
class Component;
class GameObject;
}  // namespace loom
namespace loom::render {
class Camera;
class Light2D;
class SortingGroup;
class Sprite;
class SpriteRenderer;
}  // namespace loom::render

namespace loom::window {

class WorldDrawer {
public:
    WorldDrawer(Painter& painter, Pictures& pictures);
    ~WorldDrawer();
    WorldDrawer(const WorldDrawer&) = delete;
    WorldDrawer& operator=(const WorldDrawer&) = delete;

    // The tilemaps a camera draws first (the floor, right over its
    // background) are drawn once into a picture a margin larger than the
    // view and copied from it at every frame (on the software window only).
    // When the view leaves the picture, what it holds moves along and only
    // the strips that came in are drawn; it is drawn whole again when a map
    // changes or the view jumps farther than its size. The floor then moves
    // in whole pixels, by at most half a pixel from where each tile would
    // land on its own.
    bool floorCache = true;

    // Sorting layers from back to front; "Default" and any name not listed
    // sort where "Default" is (first when it is not listed).
    void SetSortingLayers(std::vector<std::string> names) { layers_ = std::move(names); }
    int SortingLayerIndex(std::string_view name) const;

    // Draws every camera of the loaded scenes; the window is `width` ×
    // `height` pixels. Without a camera the window is cleared to black.
    // Objects a UI holder shows are left to their holders.
    void Draw(int width, int height);
    // Draws the tree of `root` into `rect` (window pixels), as a UI holder
    // shows it: the root's position at the rectangle's centre, `pixelsPerUnit`
    // window pixels to a world unit, in the sorting order of a camera.
    void DrawHeld(GameObject& root, const SDL_FRect& rect, float pixelsPerUnit);
    // Objects drawn in the last Draw, over all cameras (a kept floor counts
    // the tiles of its last whole drawing, those of its margin too).
    int lastDrawnCount() const { return drawn_; }
    // The sprite renderers the last Draw put on screen, each with whether it
    // showed its picture (false: its placeholder), so a check of a frame can
    // tell what a player saw of each object.
    struct DrawnSprite {
        const render::SpriteRenderer* renderer = nullptr;
        bool picture = false;
    };
    const std::vector<DrawnSprite>& lastDrawnSprites() const { return drawnSprites_; }

    // The world → pixel mapping of one camera's view.
    struct View {
        Rect world;   // what the camera sees, in world units
        Rect pixels;  // its viewport in target pixels, from the top left
        float unitsToPixelsX = 1.0f, unitsToPixelsY = 1.0f;
        SDL_FPoint ToPixel(Vector3 w) const {
            return {pixels.x + (w.x - world.x) * unitsToPixelsX,
                    pixels.y + pixels.height - (w.y - world.y) * unitsToPixelsY};
        }
    };
    static View ViewOf(const render::Camera& camera, int targetWidth, int targetHeight);

private:
    enum class Kind { Sprite, Tilemap, Line, Trail, Particles, Canvas };
    struct Item {
        int layer = 0;
        int order = 0;
        const void* group = nullptr;
        int innerLayer = 0;
        int innerOrder = 0;
        Vector3 position;
        float depth = 0.0f;  // along the drawing camera's sort axis
        int sequence = 0;
        Kind kind = Kind::Sprite;
        Component* component = nullptr;
    };
    struct Label {
        std::string text;
        Vector2 centre;
        int size;
        float width;
    };

    void Collect();
    // Adds the drawn components of `object`'s tree to `items_`.
    void Gather(GameObject* object, const render::SortingGroup* group, int& sequence);
    void DrawCamera(render::Camera& camera, int width, int height);
    void SortForView(std::vector<Item>& items, Vector3 axis) const;
    void DrawItem(const Item& item, const View& view);
    // A sprite's picture over four world corners (top left, top right, bottom
    // right, bottom left), or its placeholder (then false).
    bool DrawSprite(const std::shared_ptr<render::Sprite>& sprite, const SDL_FPoint corners[4], Color color,
                    bool flipX, bool flipY, bool gray = false);
    // A sprite's decoded picture over four corners.
    void DrawPicture(const render::Sprite& sprite, SDL_Texture* picture, const SDL_FPoint corners[4],
                     Color color, bool flipX, bool flipY);
    void Placeholder(std::string_view name, const SDL_FPoint corners[4], int count, Color color);
    // Only the cells over `region` (a part of the view, same mapping) when given.
    void DrawTilemap(Component& tilemap, const View& view, const View* region = nullptr);
    // Copies the floor (the leading tilemaps of visible_) onto the window
    // from its picture, drawing that again when needed; the count of items
    // it stands for, 0 when the floor is not kept (then nothing is drawn).
    size_t DrawFloor(const render::Camera& camera, const View& view, const SDL_Rect& clip);
    void DrawCanvas(Component& canvas, const View& view);
    void DrawLights(const View& view);

    Painter& painter_;
    Pictures& pictures_;
    std::vector<std::string> layers_ = {"Default"};
    std::vector<Item> items_;
    std::vector<GameObject*> held_;  // sorted, for the cameras to skip
    std::vector<render::Camera*> cameras_;
    std::vector<render::Light2D*> lights_;
    std::vector<Item> visible_;
    std::vector<Label> labels_;
    std::vector<DrawnSprite> drawnSprites_;
    int drawn_ = 0;
    // The floor's picture and what it was drawn from.
    struct FloorMap {
        const void* map;
        uint64_t revision;
        Color tint;
        Vector3 position;
        bool operator==(const FloorMap&) const = default;
    };
    struct Floor {
        SDL_Surface* surface = nullptr;
        const render::Camera* camera = nullptr;
        float unitsToPixelsX = 0, unitsToPixelsY = 0;
        Color background;
        std::vector<FloorMap> maps;
        Rect world;  // what the picture shows, in world units
        // Where its tiles are drawn: the mapping of its last whole drawing,
        // moved by the whole pixels the picture has moved since.
        View mapping;
        // The surface holds the picture wrapped around, its top left here.
        int ox = 0, oy = 0;
        int drawn = 0;        // tiles drawn into it
        bool failed = false;  // something in it only SDL could draw
        uint64_t used = 0;    // the last DrawFloor that took it
    };
    // One floor a camera, for the two cameras drawn last (a hub's and a
    // round's can both be on for a while).
    std::array<Floor, 2> floors_;
    uint64_t floorDraws_ = 0;
};

}  // namespace loom::window
