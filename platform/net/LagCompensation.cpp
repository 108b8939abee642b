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

// A box's two unit axes, turned by its angle; worked out once per box so
// the overlap tests need no trigonometry.
struct Axes {
    Vector2 x, y;
    static Axes Of(float angleDeg) {
        const float r = angleDeg * Mathf::Deg2Rad;
        const float c = std::cos(r), s = std::sin(r);
        return {{c, s}, {-s, c}};
    }
};

// Half extents of a box projected on axis `n` (unit).
float BoxRadiusOn(Vector2 half, const Axes& axes, Vector2 n) {
    return half.x * std::abs(Vector2::Dot(axes.x, n)) + half.y * std::abs(Vector2::Dot(axes.y, n));
}

bool BoxBox(Vector2 ca, Vector2 ha, const Axes& aa, Vector2 cb, Vector2 hb, const Axes& ab) {
    Vector2 d = cb - ca;
    // Boxes farther apart than their circumscribed circles cannot touch.
    const float reach = ha.magnitude() + hb.magnitude();
    if (d.sqrMagnitude() > reach * reach) return false;
    const Vector2 axes[4] = {aa.x, aa.y, ab.x, ab.y};
    for (Vector2 n : axes) {
        if (std::abs(Vector2::Dot(d, n)) > BoxRadiusOn(ha, aa, n) + BoxRadiusOn(hb, ab, n)) return false;
    }
    return true;
}

bool BoxCircle(Vector2 cb, Vector2 hb, const Axes& ab, Vector2 cc, float r) {
    const Vector2 d = cc - cb;
    // Into the box's frame: the inverse turn.
    Vector2 local(Vector2::Dot(d, ab.x), Vector2::Dot(d, ab.y));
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

void LagCompensation::RefreshRoots() {
    if (rootsValid_ && rootsVersion_ == runner_.objectSetVersion()) return;
    roots_.clear();
    for (NetworkObject* obj : runner_.objects()) {
        roots_.emplace_back(obj, obj->gameObject()->GetComponent<HitboxRoot>());
    }
    rootsVersion_ = runner_.objectSetVersion();
    rootsValid_ = true;
}

void LagCompensation::UpdatePose(Hitbox& h) {
    Transform* t = h.transform();
    h.poseAngle_ = t->eulerAngles().z;
    h.poseCenter_ = Vector2(t->position()) + Rotate(Vector2(h.offset), h.poseAngle_);
    h.poseOffset_ = h.offset;
}

template <class Visit>
void LagCompensation::ForEachPresent(Visit&& visit) {
    RefreshRoots();
    const uint64_t transformStamp = Transform::AnyChangeStamp();
    if (!presentValid_ || transformStamp != presentTransformStamp_ || rootsVersion_ != presentRootsVersion_) {
        present_.clear();
        for (auto& [obj, handle] : roots_) {
            HitboxRoot* root = handle.Get();
            if (!root) continue;
            for (Hitbox* h : root->hitboxes()) {
                UpdatePose(*h);
                present_.push_back({handle, Handle<Hitbox>(h)});
            }
        }
        presentTransformStamp_ = transformStamp;
        presentRootsVersion_ = rootsVersion_;
        presentValid_ = true;
    }
    for (const PresentShape& shape : present_) {
        HitboxRoot* root = shape.root.Get();
        Hitbox* h = shape.hitbox.Get();
        if (!root || !h || !root->isActiveAndEnabled() || !h->isActiveAndEnabled()) continue;
        // The offset is a plain field: it can move the hitbox while no transform changes.
        if (h->offset.x != h->poseOffset_.x || h->offset.y != h->poseOffset_.y || h->offset.z != h->poseOffset_.z) {
            UpdatePose(*h);
        }
        visit(h, h->poseCenter_, h->poseAngle_);
    }
}

std::vector<LagCompensation::Shape> LagCompensation::Present() {
    std::vector<Shape> out;
    ForEachPresent([&](Hitbox* h, Vector2 center, float angle) { out.push_back({Handle<Hitbox>(h), center, angle}); });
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
        shapes.reserve(a->shapes.size());
        for (size_t i = 0; i < a->shapes.size(); ++i) {
            const Shape& sa = a->shapes[i];
            Shape s = sa;
            // Frames list the hitboxes in one order unless objects came or went
            // in between: the same place first, then a search.
            const Shape* match = i < b->shapes.size() && b->shapes[i].hitbox == sa.hitbox ? &b->shapes[i] : nullptr;
            for (size_t j = 0; !match && j < b->shapes.size(); ++j) {
                if (b->shapes[j].hitbox == sa.hitbox) match = &b->shapes[j];
            }
            if (match) {
                s.center = Vector2::LerpUnclamped(sa.center, match->center, alpha);
                s.angleDeg = sa.angleDeg + Mathf::DeltaAngle(sa.angleDeg, match->angleDeg) * alpha;
            }
            shapes.push_back(s);
        }
    }
    const Axes queryAxes = Axes::Of(q.angleDeg);
    const float queryReach = q.box ? q.half.magnitude() : q.radius;
    auto test = [&](Hitbox* h, Vector2 center, float angleDeg) {
        bool hit;
        if (h->type == HitboxType::Box) {
            Vector2 half(std::abs(h->boxExtents.x), std::abs(h->boxExtents.y));
            // Out of reach of each other's circumscribed circles: nothing more to work out.
            const float reach = std::abs(h->boxExtents.x) + std::abs(h->boxExtents.y) + queryReach;
            if ((center - q.center).sqrMagnitude() > reach * reach) return;
            if (!mask.Contains(h->gameObject()->layer())) return;
            const Axes shapeAxes = Axes::Of(angleDeg);
            hit = q.box ? BoxBox(q.center, q.half, queryAxes, center, half, shapeAxes)
                        : BoxCircle(center, half, shapeAxes, q.center, q.radius);
        } else {
            if (!mask.Contains(h->gameObject()->layer())) return;
            float r = std::abs(h->sphereRadius);
            hit = q.box ? BoxCircle(q.center, q.half, queryAxes, center, r)
                        : (center - q.center).sqrMagnitude() <= (r + q.radius) * (r + q.radius);
        }
        if (hit) hits.push_back({h, h->root(), h->gameObject(), center});
    };
    if (a && b) {
        for (const Shape& s : shapes) {
            Hitbox* h = s.hitbox.Get();
            if (h && h->isActiveAndEnabled()) test(h, s.center, s.angleDeg);
        }
    } else {
        ForEachPresent(test);
    }
    return static_cast<int>(hits.size());
}

}  // namespace loom::net
