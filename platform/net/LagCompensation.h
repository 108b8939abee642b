#pragma once
// Lag compensation: the state authority keeps, per tick, where every hitbox
// of every spawned object was, and answers overlap queries as a given player
// saw the world when it made its input for the current tick (its proxies are
// drawn between two snapshot ticks; see NetworkRunner::proxyView). A shot
// that hit on the shooter's screen therefore hits on the authority too.
//
// Put a HitboxRoot on the root of a networked template and Hitbox
// components on it or its children; a hitbox's layer is its object's layer.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/PlayerRef.h"
#include "platform/physics/LayerMask.h"

namespace loom::net {

class NetworkObject;
class NetworkRunner;
class HitboxRoot;

enum class HitboxType { Box = 0, Sphere = 1 };

class Hitbox : public Component {
public:
    LOOM_COMPONENT(Hitbox)
    HitboxType type = HitboxType::Box;
    Vector3 boxExtents{0.5f, 0.5f, 0.0f};  // half extents
    float sphereRadius = 0.5f;
    Vector3 offset;  // from the object's position, turned with it
    // The root this hitbox belongs to; null until the root collected it.
    HitboxRoot* root() const { return root_.Get(); }

private:
    friend class HitboxRoot;
    friend class LagCompensation;
    Handle<HitboxRoot> root_;
    // The world centre and angle, kept while no transform and not the offset changed.
    Vector3 poseOffset_;
    Vector2 poseCenter_;
    float poseAngle_ = 0;
};

class HitboxRoot : public Component {
public:
    LOOM_COMPONENT(HitboxRoot)
    // The hitboxes of the tree, collected when first asked for.
    const std::vector<Hitbox*>& hitboxes();
    NetworkObject* object() const;

private:
    std::vector<Hitbox*> hitboxes_;
    bool collected_ = false;
};

struct LagCompensatedHit {
    Hitbox* hitbox = nullptr;
    HitboxRoot* root = nullptr;
    GameObject* gameObject = nullptr;
    Vector2 point;  // the hitbox centre where it was seen
};

class LagCompensation {
public:
    explicit LagCompensation(NetworkRunner& runner) : runner_(runner) {}

    // Hitboxes overlapping a box (centre, half extents, turned by the
    // orientation about z) or a circle, as `player` saw them; a player of
    // none, or the local player on the authority, sees the present. Hits go
    // into `hits` (cleared first); returns their number. With sub-tick
    // accuracy the two ticks the player saw are blended, otherwise the
    // nearer one stands.
    int OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, PlayerRef player,
                   std::vector<LagCompensatedHit>& hits,
                   physics::LayerMask layerMask = physics::LayerMask::All(), bool subTickAccuracy = true);
    int OverlapSphere(Vector3 center, float radius, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                      physics::LayerMask layerMask = physics::LayerMask::All(), bool subTickAccuracy = true);

    // Runner: after every forward tick.
    void Record(int32_t tick);
    void Clear();
    // Ticks of history kept.
    static constexpr int kHistoryTicks = 64;

    // Off: every query walks every recorded hitbox in list order, working
    // out the blended view anew, as the first version of this search did.
    // The faster search is checked and measured against it.
    void SetReferenceSearch(bool on) { referenceSearch_ = on; }

    // With a comparison set, every query runs both searches, each timed,
    // on the same query against the same history, in turns of which goes
    // first; the caller gets the faster search's hits. A query whose hits
    // differ between the two (hitbox, order or point, bit for bit) counts.
    struct SearchComparison {
        int64_t queries = 0;
        int64_t differing = 0;
        double searchSeconds = 0;
        double referenceSeconds = 0;
    };
    void CompareSearches(SearchComparison* into) { comparison_ = into; }

private:
    struct Shape {
        Handle<Hitbox> hitbox;
        Vector2 center;
        float angleDeg = 0;
    };
    struct Frame {
        int32_t tick = 0;
        std::vector<Shape> shapes;
    };
    struct Query {
        bool box = true;
        Vector2 center;
        Vector2 half;
        float angleDeg = 0;
        float radius = 0;
    };
    // The recorded hitboxes of one frame blended towards the next as one
    // player sees them: worked out once per tick for each view asked for,
    // not once per query.
    struct View {
        const Frame* from = nullptr;
        const Frame* to = nullptr;
        uint32_t alphaBits = 0;
        uint64_t historyVersion = 0;
        std::vector<Vector2> centers;
        std::vector<float> angles;
    };
    int Overlap(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                physics::LayerMask mask, bool subTick);
    int ReferenceOverlap(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
                         physics::LayerMask mask, bool subTick);
    int Search(const Query& q, PlayerRef player, std::vector<LagCompensatedHit>& hits,
               physics::LayerMask mask, bool subTick);
    void RecordPresent(std::vector<Shape>& out);
    void RefreshRoots();
    void RefreshPresent();
    static void UpdatePose(Hitbox& h);
    // Each active hitbox of the runner's objects now, with its world centre and angle.
    template <class Visit>
    void ForEachPresent(Visit&& visit);
    const Frame* FrameAt(int32_t tick) const;
    const View& ViewOf(const Frame& from, const Frame& to, float alpha);

    NetworkRunner& runner_;
    // The newest kHistoryTicks frames in a ring whose slots keep their
    // storage, so recording a tick allocates nothing once warm.
    std::vector<Frame> frames_;
    size_t firstFrame_ = 0;
    size_t frameCount_ = 0;
    uint64_t historyVersion_ = 1;
    const Frame& FrameFromOldest(size_t i) const { return frames_[(firstFrame_ + i) % frames_.size()]; }
    std::vector<View> views_;
    size_t nextView_ = 0;
    // The later frame's hitboxes by identity, for blending frames whose lists differ.
    std::vector<std::pair<Hitbox*, uint32_t>> toIndex_;
    bool referenceSearch_ = false;
    SearchComparison* comparison_ = nullptr;
    std::vector<LagCompensatedHit> comparedHits_;
    // The hitbox roots of the runner's objects, looked up again only when
    // the set of objects changes.
    std::vector<std::pair<NetworkObject*, Handle<HitboxRoot>>> roots_;
    uint64_t rootsVersion_ = 0;
    bool rootsValid_ = false;
    // Every hitbox of those roots with its world pose, worked out again only
    // when the roots or some transform changed; activity is asked each query.
    struct PresentShape {
        Handle<HitboxRoot> root;
        Handle<Hitbox> hitbox;
    };
    std::vector<PresentShape> present_;
    uint64_t presentTransformStamp_ = 0;
    uint64_t presentRootsVersion_ = 0;
    bool presentValid_ = false;
};

}  // namespace loom::net
