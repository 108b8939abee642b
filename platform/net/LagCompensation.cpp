#include "platform/net/LagCompensation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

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

void LagCompensation::RefreshPresent() {
    RefreshRoots();
    const uint64_t transformStamp = Transform::AnyChangeStamp();
    if (presentValid_ && transformStamp == presentTransformStamp_ && rootsVersion_ == presentRootsVersion_)
        return;
    // Slots keep their handles while they name the same hitbox, so a
    // rebuild in a steady scene copies no handle and allocates nothing.
    size_t n = 0;
    for (auto& [obj, handle] : roots_) {
        HitboxRoot* root = handle.Get();
        if (!root) continue;
        for (Hitbox* h : root->hitboxes()) {
            UpdatePose(*h);
            if (n == present_.size()) present_.emplace_back();
            PresentShape& slot = present_[n++];
            if (slot.root.Get() != root) slot.root = handle;
            if (slot.hitbox.Get() != h) slot.hitbox = Handle<Hitbox>(h);
        }
    }
    present_.resize(n);
    presentTransformStamp_ = transformStamp;
    presentRootsVersion_ = rootsVersion_;
    presentValid_ = true;
}

template <class Visit>
void LagCompensation::ForEachPresent(Visit&& visit) {
    RefreshPresent();
    for (const PresentShape& shape : present_) {
        HitboxRoot* root = shape.root.Get();
        Hitbox* h = shape.hitbox.Get();
        if (!root || !h || !root->isActiveAndEnabled() || !h->isActiveAndEnabled()) continue;
        // The offset is a plain field: it can move the hitbox while no transform changes.
        if (h->offset.x != h->poseOffset_.x || h->offset.y != h->poseOffset_.y ||
            h->offset.z != h->poseOffset_.z) {
            UpdatePose(*h);
        }
        visit(h, h->poseCenter_, h->poseAngle_);
    }
}

void LagCompensation::RecordPresent(std::vector<Shape>& out) {
    size_t n = 0;
    ForEachPresent([&](Hitbox* h, Vector2 center, float angle) {
        if (n == out.size()) out.emplace_back();
        Shape& slot = out[n++];
        if (slot.hitbox.Get() != h) slot.hitbox = Handle<Hitbox>(h);
        slot.center = center;
        slot.angleDeg = angle;
    });
    out.resize(n);
}

void LagCompensation::Record(int32_t tick) {
    if (frames_.empty()) frames_.resize(kHistoryTicks);
    // A tick recorded again (or an earlier one) replaces what followed it.
    while (frameCount_ > 0 && FrameFromOldest(frameCount_ - 1).tick >= tick) --frameCount_;
    if (frameCount_ == frames_.size()) {
        firstFrame_ = (firstFrame_ + 1) % frames_.size();
        --frameCount_;
    }
    Frame& frame = frames_[(firstFrame_ + frameCount_) % frames_.size()];
    ++frameCount_;
    frame.tick = tick;
    RecordPresent(frame.shapes);
    ++historyVersion_;
}

void LagCompensation::Clear() {
    frameCount_ = 0;
    firstFrame_ = 0;
    // Dropped frames must not keep destroyed objects' anchors alive.
    for (Frame& f : frames_) f.shapes.clear();
    ++historyVersion_;
}

const LagCompensation::Frame* LagCompensation::FrameAt(int32_t tick) const {
    for (size_t i = frameCount_; i-- > 0;) {
        const Frame& f = FrameFromOldest(i);
        if (f.tick <= tick) return &f;
    }
    return frameCount_ == 0 ? nullptr : &FrameFromOldest(0);
}

const LagCompensation::View& LagCompensation::ViewOf(const Frame& from, const Frame& to, float alpha) {
    uint32_t alphaBits = 0;
    std::memcpy(&alphaBits, &alpha, sizeof alpha);
    for (const View& v : views_) {
        if (v.historyVersion == historyVersion_ && v.from == &from && v.to == &to && v.alphaBits == alphaBits)
            return v;
    }
    // A handful of views a tick at most (one per remote player, two
    // accuracies): the slots are reused in turn.
    constexpr size_t kViews = 8;
    if (views_.size() < kViews) views_.emplace_back();
    View& v = views_[nextView_ % views_.size()];
    nextView_ = (nextView_ + 1) % kViews;
    v.from = &from;
    v.to = &to;
    v.alphaBits = alphaBits;
    v.historyVersion = historyVersion_;
    const size_t n = from.shapes.size();
    v.centers.resize(n);
    v.angles.resize(n);
    bool indexed = false;
    for (size_t i = 0; i < n; ++i) {
        const Shape& sa = from.shapes[i];
        Hitbox* h = sa.hitbox.Get();
        const Shape* match = nullptr;
        // Frames list the hitboxes in one order unless objects came or went
        // in between: the same place first, then the first of that hitbox.
        // A destroyed hitbox is never tested, so it needs no match.
        if (h) {
            if (i < to.shapes.size() && to.shapes[i].hitbox.Get() == h) {
                match = &to.shapes[i];
            } else {
                if (!indexed) {
                    toIndex_.clear();
                    for (size_t j = 0; j < to.shapes.size(); ++j) {
                        toIndex_.emplace_back(to.shapes[j].hitbox.Get(), static_cast<uint32_t>(j));
                    }
                    std::sort(toIndex_.begin(), toIndex_.end());
                    indexed = true;
                }
                auto it = std::lower_bound(toIndex_.begin(), toIndex_.end(), std::make_pair(h, uint32_t{0}));
                if (it != toIndex_.end() && it->first == h) match = &to.shapes[it->second];
            }
        }
        if (match) {
            v.centers[i] = Vector2::LerpUnclamped(sa.center, match->center, alpha);
            v.angles[i] = sa.angleDeg + Mathf::DeltaAngle(sa.angleDeg, match->angleDeg) * alpha;
        } else {
            v.centers[i] = sa.center;
            v.angles[i] = sa.angleDeg;
        }
    }
    return v;
}

int LagCompensation::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, PlayerRef player,
                                std::vector<LagCompensatedHit>& hits, physics::LayerMask layerMask,
                                bool subTickAccuracy) {
    Query q;
    q.box = true;
    q.center = Vector2(center);
    q.half = Vector2(std::abs(halfExtents.x), std::abs(halfExtents.y));
    q.angleDeg = orientation.eulerAngles().z;
    return Search(q, player, hits, layerMask, subTickAccuracy);
}

int LagCompensation::OverlapSphere(Vector3 center, float radius, PlayerRef player,
                                   std::vector<LagCompensatedHit>& hits, physics::LayerMask layerMask,
                                   bool subTickAccuracy) {
    Query q;
    q.box = false;
    q.center = Vector2(center);
    q.radius = std::abs(radius);
    return Search(q, player, hits, layerMask, subTickAccuracy);
}

namespace {

bool SameHits(const std::vector<LagCompensatedHit>& a, const std::vector<LagCompensatedHit>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].hitbox != b[i].hitbox || a[i].root != b[i].root || a[i].gameObject != b[i].gameObject ||
            std::memcmp(&a[i].point, &b[i].point, sizeof a[i].point) != 0)
            return false;
    }
    return true;
}

}  // namespace

int LagCompensation::Search(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                            physics::LayerMask mask, bool subTick) {
    if (!comparison_)
        return referenceSearch_ ? ReferenceOverlap(q, player, hits, mask, subTick)
                                : Overlap(q, player, hits, mask, subTick);
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    // The one that runs second finds the hitboxes warm in the cache: each
    // goes first every other query.
    const bool referenceFirst = comparison_->queries % 2 == 1;
    if (referenceFirst) {
        const auto t = Clock::now();
        ReferenceOverlap(q, player, comparedHits_, mask, subTick);
        comparison_->referenceSeconds += seconds(t);
    }
    const auto t = Clock::now();
    Overlap(q, player, hits, mask, subTick);
    comparison_->searchSeconds += seconds(t);
    if (!referenceFirst) {
        const auto t2 = Clock::now();
        ReferenceOverlap(q, player, comparedHits_, mask, subTick);
        comparison_->referenceSeconds += seconds(t2);
    }
    ++comparison_->queries;
    if (!SameHits(hits, comparedHits_)) ++comparison_->differing;
    return static_cast<int>(hits.size());
}

namespace {

// What a query and one hitbox need to decide an overlap.
struct QueryShape {
    bool box;
    Vector2 center;
    Vector2 half;
    float radius;
    Axes axes;
    float reach;  // the radius of a circle around the query's centre that holds it
};

// Whether a hitbox could touch the query at all: a comparison of distances,
// before any look at layers or activity. A box keeps the circle test the
// exact test begins with; a circle gets a margin for rounding, so this
// never turns away what the exact test would take. Written as "not
// farther" so that a centre that is not a number goes on to the exact
// test, which decides it as it always did.
bool InReach(const Hitbox& h, Vector2 center, const QueryShape& q) {
    const float d2 = (center - q.center).sqrMagnitude();
    if (h.type == HitboxType::Box) {
        const float reach = std::abs(h.boxExtents.x) + std::abs(h.boxExtents.y) + q.reach;
        return !(d2 > reach * reach);
    }
    const float reach = (std::abs(h.sphereRadius) + q.reach) * 1.0001f + 1e-4f;
    return !(d2 > reach * reach);
}

bool Touches(const Hitbox& h, Vector2 center, float angleDeg, const QueryShape& q) {
    if (h.type == HitboxType::Box) {
        Vector2 half(std::abs(h.boxExtents.x), std::abs(h.boxExtents.y));
        const Axes shapeAxes = Axes::Of(angleDeg);
        return q.box ? BoxBox(q.center, q.half, q.axes, center, half, shapeAxes)
                     : BoxCircle(center, half, shapeAxes, q.center, q.radius);
    }
    const float r = std::abs(h.sphereRadius);
    return q.box ? BoxCircle(q.center, q.half, q.axes, center, r)
                 : (center - q.center).sqrMagnitude() <= (r + q.radius) * (r + q.radius);
}

}  // namespace

int LagCompensation::Overlap(const Query& query, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                             physics::LayerMask mask, bool subTick) {
    hits.clear();
    const bool past = player.IsRealPlayer() && !(runner_.isServer() && player == runner_.localPlayer());
    const InterpolationView seen = past ? runner_.ViewOf(player) : InterpolationView{};
    const Frame* a = past ? FrameAt(seen.fromTick) : nullptr;
    const Frame* b = past ? FrameAt(seen.toTick) : nullptr;
    const QueryShape q{query.box,
                       query.center,
                       query.half,
                       query.radius,
                       Axes::Of(query.angleDeg),
                       query.box ? query.half.magnitude() : query.radius};
    // Reach first: the walks up the hierarchy for activity, and the layer,
    // are asked only of the few hitboxes near the query.
    if (a && b) {
        const float alpha = subTick ? seen.alpha : (seen.alpha < 0.5f ? 0.0f : 1.0f);
        const View& view = ViewOf(*a, *b, alpha);
        for (size_t i = 0; i < a->shapes.size(); ++i) {
            Hitbox* h = a->shapes[i].hitbox.Get();
            if (!h || !InReach(*h, view.centers[i], q)) continue;
            if (!mask.Contains(h->gameObject()->layer()) || !h->isActiveAndEnabled()) continue;
            if (Touches(*h, view.centers[i], view.angles[i], q)) {
                hits.push_back({h, h->root(), h->gameObject(), view.centers[i]});
            }
        }
        return static_cast<int>(hits.size());
    }
    RefreshPresent();
    for (const PresentShape& shape : present_) {
        Hitbox* h = shape.hitbox.Get();
        if (!h) continue;
        // The offset is a plain field: it can move the hitbox while no transform changes.
        if (h->offset.x != h->poseOffset_.x || h->offset.y != h->poseOffset_.y ||
            h->offset.z != h->poseOffset_.z) {
            UpdatePose(*h);
        }
        if (!InReach(*h, h->poseCenter_, q) || !mask.Contains(h->gameObject()->layer())) continue;
        HitboxRoot* root = shape.root.Get();
        if (!root || !root->isActiveAndEnabled() || !h->isActiveAndEnabled()) continue;
        if (Touches(*h, h->poseCenter_, h->poseAngle_, q))
            hits.push_back({h, h->root(), h->gameObject(), h->poseCenter_});
    }
    return static_cast<int>(hits.size());
}

int LagCompensation::ReferenceOverlap(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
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
            const Shape* match =
                i < b->shapes.size() && b->shapes[i].hitbox == sa.hitbox ? &b->shapes[i] : nullptr;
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
