#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/VirtualCamera.h"

namespace loom::render {

namespace {

struct Impulse {
    double start;
    Vector3 velocity;
    float duration;
};
// Each device shakes its own camera, on its own clock.
std::vector<Impulse>& Impulses() {
    static DeviceLocal<std::vector<Impulse>> impulses;
    return *impulses;
}
double Now() {
    return Engine::CurrentOrNull() ? Time::timeAsDouble() : 0.0;
}

// Every camera alive in the process, of every device: asking for the main
// camera is a per-frame question (aiming, bars over resources) that a walk
// over every object of the loaded scenes made costly, most of all on a
// server, which has no camera at all.
struct LiveCameras {
    std::mutex mutex;
    std::vector<Camera*> cameras;
};
LiveCameras& Live() {
    // Kept to the end: a camera of a static object may go after the statics.
    static auto* live = new LiveCameras;
    return *live;
}

// Whether the walk over the loaded scenes of `engine` would find `c` as a
// main camera: enabled, tagged, and neither it nor an object above it on its
// way out.
bool FoundAsMain(const Camera& c, Engine& engine) {
    const GameObject* object = c.gameObject();
    if (!object || c.IsDestroying() || !c.isActiveAndEnabled() || !object->CompareTag("MainCamera"))
        return false;
    for (const GameObject* o = object; o; o = o->parent())
        if (o->IsDestroying()) return false;
    const auto loaded = engine.scenes().LoadedScenes();
    return std::find(loaded.begin(), loaded.end(), object->scene()) != loaded.end();
}
}  // namespace

Camera::Camera() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    live.cameras.push_back(this);
}

Camera::~Camera() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    std::erase(live.cameras, this);
}

Camera* Camera::main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    {
        // None or one found: the answer without the walk. Among several,
        // the walk's order decides.
        auto& live = Live();
        std::lock_guard lock(live.mutex);
        Camera* found = nullptr;
        int count = 0;
        for (Camera* c : live.cameras) {
            if (FoundAsMain(*c, *e) && ++count == 1) found = c;
            if (count > 1) break;
        }
        if (count <= 1) return found;
    }
    for (Scene* s : e->scenes().LoadedScenes()) {
        for (Camera* c : s->FindObjectsOfType<Camera>()) {
            if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
        }
    }
    return nullptr;
}

void Camera::SetOrthographicSize(float size) {
    if (!(size > 0.0f)) {
        Log::Error("Camera.SetOrthographicSize: the size must be above 0, got " + std::to_string(size),
                   name());
        return;
    }
    orthographicSize_ = size;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(target_ ? target_->width() : Screen::width());
    float h = static_cast<float>(target_ ? target_->height() : Screen::height());
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Rect Camera::ViewRect() const {
    Vector3 c = transform()->position();
    float halfH = orthographicSize_, halfW = orthographicSize_ * aspect();
    return {c.x - halfW, c.y - halfH, 2.0f * halfW, 2.0f * halfH};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Rect v = ViewRect();
    Vector3 c = transform()->position();
    return {(world.x - v.x) / v.width, (world.y - v.y) / v.height, world.z - c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    Rect v = ViewRect();
    Vector3 c = transform()->position();
    return {v.x + viewport.x * v.width, v.y + viewport.y * v.height, c.z + viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    Rect p = pixelRect();
    return {p.x + vp.x * p.width, p.y + vp.y * p.height, vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Rect p = pixelRect();
    if (p.width <= 0.0f || p.height <= 0.0f) return transform()->position();
    return ViewportToWorldPoint({(screen.x - p.x) / p.width, (screen.y - p.y) / p.height, screen.z});
}

void CameraImpulse::Generate(Vector3 velocity, float duration) {
    double now = Now();
    auto& list = Impulses();
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Impulse& i) { return now - i.start >= static_cast<double>(i.duration); }),
        list.end());
    if (duration > 0.0f) list.push_back({now, velocity, duration});
}

Vector2 CameraImpulse::OffsetAt(double time) {
    // A 15 Hz shake along the impulse, fading linearly to nothing.
    constexpr float kFrequency = 15.0f;
    Vector2 sum;
    for (const Impulse& i : Impulses()) {
        float t = static_cast<float>(time - i.start);
        if (t < 0.0f || t >= i.duration) continue;
        float envelope = 1.0f - t / i.duration;
        float wave = std::sin(t * kFrequency * 2.0f * Mathf::PI);
        sum += Vector2(i.velocity) * (envelope * wave);
    }
    return sum;
}

void CameraImpulse::Clear() {
    Impulses().clear();
}

Camera* VirtualCamera::liveCamera() const {
    if (Camera* c = camera.Get()) return c;
    // Rigs that share the main camera: the one of highest priority drives it.
    if (scene()) {
        for (VirtualCamera* other : scene()->FindObjectsOfType<VirtualCamera>()) {
            if (other != this && !other->camera && other->isActiveAndEnabled() &&
                other->priority > priority) {
                return nullptr;
            }
        }
    }
    return Camera::main();
}

void VirtualCamera::LateUpdate() {
    Apply(Time::deltaTime());
}

void VirtualCamera::Apply(float deltaTime) {
    Camera* cam = liveCamera();
    if (!cam) return;
    Transform* f = follow.Get();
    Transform* l = lookAt.Get();
    if (f || l) {
        Vector2 target;
        if (f && l)
            target = (Vector2(f->position()) + followOffset + Vector2(l->position())) * 0.5f;
        else if (f)
            target = Vector2(f->position()) + followOffset;
        else
            target = Vector2(l->position());
        if (!placed_ || damping <= 0.0f) {
            center_ = target;
        } else {
            float k = 1.0f - std::exp(-deltaTime * 3.0f / damping);
            center_ = Vector2::LerpUnclamped(center_, target, k);
        }
        placed_ = true;
    } else if (!placed_) {
        center_ = Vector2(cam->transform()->position());
        placed_ = true;
    }
    Vector2 at = center_ + CameraImpulse::OffsetAt(Now());
    cam->transform()->SetPosition({at.x, at.y, cam->transform()->position().z});
    cam->SetOrthographicSize(lens.orthographicSize);
}

}  // namespace loom::render
