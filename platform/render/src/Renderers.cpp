/*
 * Holds the working parts of the renderers: material ownership, world bounds, visibility, trail
 * and line points, and the search for a global light. Visibility rests on the virtual-looking pair
 * of bounds() and the camera's view rectangle, compared in x and y only. Trails age their points
 * by the engine clock, while lines keep theirs until code changes them.
 */
#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace loom::render {

const std::shared_ptr<Material>& Renderer::material() {
    // The first call makes a private copy, so changes made through it leave the shared material
    // alone. Later calls return that same copy.
    if (!instance_) instance_ = shared_ ? shared_->Instantiate() : std::make_shared<Material>();
    return instance_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    instance_ = std::move(material);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    // Without the reset, material() would go on returning the copy of the previous shared
    // material.
    instance_.reset();
}

Bounds Renderer::bounds() const {
    return Bounds(transform()->position(), Vector3::zero());
}

bool Renderer::isVisible() const {
    if (!isActiveAndEnabled() || !scene()) return false;
    Bounds b = bounds();
    Rect box = Rect::MinMaxRect(b.min().x, b.min().y, b.max().x, b.max().y);
    int layer = gameObject()->layer();
    for (Camera* cam : scene()->FindObjectsOfType<Camera>()) {
        // The range test must come before the shift, which is undefined for a negative count or
        // one of 32 and more. Layer 5 tests the mask against 32.
        if (!cam->isActiveAndEnabled() || layer < 0 || layer > 31 || (cam->cullingMask & (1u << layer)) == 0)
            continue;
        Rect view = cam->ViewRect();
        // Touching edges count: a zero-size box on the border is seen.
        if (box.xMax() >= view.xMin() && box.xMin() <= view.xMax() && box.yMax() >= view.yMin() &&
            box.yMin() <= view.yMax()) {
            return true;
        }
    }
    return false;
}

Vector2 SpriteRenderer::size() const {
    // Sliced and tiled drawings take their size from size_, even with no sprite set.
    if (drawMode_ != SpriteDrawMode::Simple) return size_;
    if (!sprite()) return Vector2::zero();
    return Vector2(sprite_->bounds().size());
}

Bounds SpriteRenderer::bounds() const {
    Transform* t = transform();
    if (!sprite() && drawMode_ == SpriteDrawMode::Simple) return Bounds(t->position(), Vector3::zero());
    Bounds local =
        drawMode_ == SpriteDrawMode::Simple ? sprite_->bounds() : Bounds(Vector3::zero(), Vector3(size_));
    // Mirrors about the pivot: a center at x 0.5 moves to -0.5, and the size stays the same.
    if (flipX_) local.center.x = -local.center.x;
    if (flipY_) local.center.y = -local.center.y;
    Vector3 mn = local.min(), mx = local.max();
    // Starts from a corner, not the origin, so that the box holds nothing extra. All four corners
    // are needed: a 2 x 2 square turned by 45 degrees is about 2.83 wide, yet two of its opposite
    // corners alone would give a width of 0.
    Bounds world(t->TransformPoint(mn), Vector3::zero());
    world.Encapsulate(t->TransformPoint({mx.x, mn.y, 0.0f}));
    world.Encapsulate(t->TransformPoint({mn.x, mx.y, 0.0f}));
    world.Encapsulate(t->TransformPoint(mx));
    return world;
}

void TrailRenderer::LateUpdate() {
    double now = Time::timeAsDouble();
    if (emitting_) points_.push_back({transform()->position(), now});
    // Runs with emission off as well, so a trail that stopped emitting still fades out.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [&](const Point& p) { return now - p.time > static_cast<double>(time_); }),
                  points_.end());
}

std::vector<Vector3> TrailRenderer::positions() const {
    std::vector<Vector3> out;
    out.reserve(points_.size());
    for (const Point& p : points_) out.push_back(p.position);
    return out;
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count becomes 0 first, as the cast would turn it into a huge size.
    positions_.resize(static_cast<size_t>(std::max(count, 0)));
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.GetPosition: index " + std::to_string(index) + " out of range", name());
        return {};
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " out of range", name());
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Light2D* Light2D::FindGlobalLight(const loom::Scene* scene) {
    // No scene given means the active one; without a running engine the answer is null.
    if (!scene) {
        Engine* e = Engine::CurrentOrNull();
        scene = e ? e->scenes().GetActiveScene() : nullptr;
    }
    if (!scene) return nullptr;
    for (Light2D* l : scene->FindObjectsOfType<Light2D>()) {
        // The first enabled global light in search order wins.
        if (l->lightType == Light2DType::Global && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

}  // namespace loom::render
