#include "platform/net/LagCompensation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace loom::net {

namespace {

Vector2 Rotate(Vector2 v, float deg) {
    float r = deg * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Half extents of a shape projected on axis `n` (unit).
float BoxRadiusOn(Vector2 half, float angleDeg, Vector2 n) {
    Vector2 ax = Rotate({1, 0}, angleDeg), ay = Rotate({0, 1}, angleDeg);
    return half.x * std::abs(Vector2::Dot(ax, n)) + half.y * std::abs(Vector2::Dot(ay, n));
}

bool BoxBox(Vector2 ca, Vector2 ha, float aa, Vector2 cb, Vector2 hb, float ab) {
    Vector2 axes[4] = {Rotate({1, 0}, aa), Rotate({0, 1}, aa), Rotate({1, 0}, ab), Rotate({0, 1}, ab)};
    Vector2 d = cb - ca;
    for (Vector2 n : axes) {
        if (std::abs(Vector2::Dot(d, n)) > BoxRadiusOn(ha, aa, n) + BoxRadiusOn(hb, ab, n)) return false;
    }
    return true;
}

bool BoxCircle(Vector2 cb, Vector2 hb, float ab, Vector2 cc, float r) {
    Vector2 local = Rotate(cc - cb, -ab);
    Vector2 nearest(std::clamp(local.x, -hb.x, hb.x), std::clamp(local.y, -hb.y, hb.y));
    return (local - nearest).sqrMagnitude() <= r * r;
}

}  // namespace

const std::vector<Hitbox*>& HitboxRoot::hitboxes() {
    if (!collected_) {
        collected_ = true;
        hitboxes_ = gameObject()->GetComponentsInChildren<Hitbox>(true);
        for (Hitbox* h : hitboxes_) h->root_ = this;
    }
    return hitboxes_;
}

NetworkObject* HitboxRoot::object() const {
    return gameObject()->GetComponent<NetworkObject>();
}

std::vector<LagCompensation::Shape> LagCompensation::Present() const {
    std::vector<Shape> out;
    for (NetworkObject* obj : runner_.objects()) {
        auto* root = obj->gameObject()->GetComponent<HitboxRoot>();
        if (!root || !root->isActiveAndEnabled()) continue;
        for (Hitbox* h : root->hitboxes()) {
            if (!h->isActiveAndEnabled()) continue;
            Transform* t = h->transform();
            float angle = t->eulerAngles().z;
            Vector2 c = Vector2(t->position()) + Rotate(Vector2(h->offset), angle);
            out.push_back({Handle<Hitbox>(h), c, angle});
        }
    }
    return out;
}

void LagCompensation::Record(int32_t tick) {
    while (!history_.empty() && history_.back().tick >= tick) history_.pop_back();
    history_.push_back({tick, Present()});
    while (history_.size() > static_cast<size_t>(kHistoryTicks)) history_.pop_front();
}

const LagCompensation::Frame* LagCompensation::FrameAt(int32_t tick) const {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        if (it->tick <= tick) return &*it;
    }
    return history_.empty() ? nullptr : &history_.front();
}

int LagCompensation::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, PlayerRef player,
                                std::vector<LagCompensatedHit>& hits, physics::LayerMask layerMask,
                                bool subTickAccuracy) {
    Query q;
    q.box = true;
    q.center = Vector2(center);
    q.half = Vector2(std::abs(halfExtents.x), std::abs(halfExtents.y));
    q.angleDeg = orientation.eulerAngles().z;
    return Overlap(q, player, hits, layerMask, subTickAccuracy);
}

int LagCompensation::OverlapSphere(Vector3 center, float radius, PlayerRef player,
                                   std::vector<LagCompensatedHit>& hits, physics::LayerMask layerMask,
                                   bool subTickAccuracy) {
    Query q;
    q.box = false;
    q.center = Vector2(center);
    q.radius = std::abs(radius);
    return Overlap(q, player, hits, layerMask, subTickAccuracy);
}

int LagCompensation::Overlap(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                             physics::LayerMask mask, bool subTick) {
    hits.clear();
    std::vector<Shape> shapes;
    bool past = player.IsRealPlayer() && !(runner_.isServer() && player == runner_.localPlayer());
    InterpolationView view = past ? runner_.ViewOf(player) : InterpolationView{};
    const Frame* a = past ? FrameAt(view.fromTick) : nullptr;
    const Frame* b = past ? FrameAt(view.toTick) : nullptr;
    if (a && b) {
        float alpha = subTick ? view.alpha : (view.alpha < 0.5f ? 0.0f : 1.0f);
        for (const Shape& sa : a->shapes) {
            Shape s = sa;
            for (const Shape& sb : b->shapes) {
                if (sb.hitbox == sa.hitbox) {
                    s.center = Vector2::LerpUnclamped(sa.center, sb.center, alpha);
                    s.angleDeg = sa.angleDeg + Mathf::DeltaAngle(sa.angleDeg, sb.angleDeg) * alpha;
                    break;
                }
            }
            shapes.push_back(s);
        }
    } else {
        shapes = Present();
    }
    for (const Shape& s : shapes) {
        Hitbox* h = s.hitbox.Get();
        if (!h || !h->isActiveAndEnabled() || !mask.Contains(h->gameObject()->layer())) continue;
        bool hit;
        if (h->type == HitboxType::Box) {
            Vector2 half(std::abs(h->boxExtents.x), std::abs(h->boxExtents.y));
            hit = q.box ? BoxBox(q.center, q.half, q.angleDeg, s.center, half, s.angleDeg)
                        : BoxCircle(s.center, half, s.angleDeg, q.center, q.radius);
        } else {
            float r = std::abs(h->sphereRadius);
            hit = q.box ? BoxCircle(q.center, q.half, q.angleDeg, s.center, r)
                        : (s.center - q.center).sqrMagnitude() <= (r + q.radius) * (r + q.radius);
        }
        if (hit) hits.push_back({h, h->root(), h->gameObject(), s.center});
    }
    return static_cast<int>(hits.size());
}

}  // namespace loom::net
