#pragma once
// The companion creature's look: five trait codes drawn on a front and a
// back rig, the rig chosen on each peer from where the followed player
// stands, the animator flags the trait animations need, and a separate
// level-0 look below level 10. The facing is worked out locally on every
// peer from positions every peer has, so it is not networked.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "agents/records/PlayerSableBeanDisplayData.h"
#include "core/hub/SubscriptionToken.h"
#include "home/companion/SableBeanSpriteData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"

namespace loom::animation {
class Animator;
}
namespace loom::render {
class SpriteRenderer;
}

namespace Quillmoor::Home {

class SableBeanDisplay;

// The six anchors of one rig; a missing one means the rig has no such part.
class SableBeanTraitReference : public loom::Component {
public:
    LOOM_COMPONENT(SableBeanTraitReference)
    loom::Handle<loom::Transform> H, T, B, IB, M, E;
};

// The holder of a companion's record.
class PlayerSableBeanData : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerSableBeanData)
    PlayerSableBeanDisplayData displayData;
    loom::Handle<SableBeanDisplay> sableBeanDisplay;

    void SetSableBeanDisplay(const PlayerSableBeanDisplayData& data);
    void SetSableBeanDisplay();

protected:
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    TokenList _tokenList;
};

class SableBeanDisplay : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SableBeanDisplay)
    static constexpr int32_t kNormalDisplayLevel = 10;

    // Scene values (index 0 front, 1 back).
    loom::Handle<loom::GameObject> level0Display;
    loom::Handle<loom::GameObject> normalDisplay;
    std::array<loom::Handle<loom::GameObject>, 2> displayArray;
    std::array<loom::Handle<loom::animation::Animator>, 2> animators;
    std::array<const SableBeanSpriteData*, 2> spriteData{};
    // The content keys of the two catalogues: one not loaded yet when the
    // model was made is looked up again at the next redraw.
    std::array<std::string, 2> spriteDataKeys;
    // What gives a rig the pictures of its catalogue (the art set's sprite
    // library); the appearance layer installs it.
    static inline std::function<void(loom::GameObject& rig, const SableBeanSpriteData& data, int index)>
        dressRig;
    loom::Handle<PlayerSableBeanData> beanData;
    loom::Handle<loom::render::SpriteRenderer> shadow;

    void SetupSableBeanDisplay(int32_t level);
    void SetupIncubatorSableBean(int32_t level);
    void SetupFollowingTarget(loom::Transform* target) { _followingPlayer = target; }
    void SetSableBeanDisplay();
    void PlayTraitAnimations();

    bool IsFront() const { return _front; }
    const std::map<std::string, bool, std::less<>>& AnimatorBools() const { return animatorSetBoolDict; }
    // The effect made for a code on a rig, or null.
    loom::GameObject* ParticleOf(int rig, const std::string& code) const;

    // Each rendered frame (also without a network object).
    void SetDirection();

protected:
    void Render() override { SetDirection(); }
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    using Entries = std::vector<const SableBeanTraitSpriteData*>;
    static Entries GetSpriteData(const SableBeanSpriteData* data, std::string_view catergoryName,
                                 std::string_view spriteId);
    void AssignCatParts(int rig, const PlayerSableBeanDisplayData& data);
    void AssignTrait(int rig, loom::Transform* anchor, const std::string& code);
    void SetSpriteToTrait(loom::Transform* anchor, const std::string& category, const std::string& code,
                          const Entries& entries);
    void SetSpriteAnimationToTrait(loom::Transform* anchor, const std::string& category,
                                   const std::string& code, const Entries& entries);
    void SetBoneAnimationToTrait(int rig, loom::Transform* anchor, const std::string& category,
                                 const std::string& code, const Entries& entries);
    void SetParticleSystemToTrait(int rig, loom::Transform* anchor, const std::string& category,
                                  const std::string& code, const Entries& entries);
    void OnFrontChanged();
    void DeactivateParticles();

    std::array<std::map<std::string, loom::Handle<loom::GameObject>>, 2> _particleSystems;  // front, back
    std::map<std::string, bool, std::less<>> animatorSetBoolDict;
    loom::Handle<loom::Transform> _followingPlayer;
    bool _front = false;
    // The first facing always applies: both rigs start on.
    bool _frontApplied = false;
};

}  // namespace Quillmoor::Home
