#pragma once
// The kinds that do not sweep a flying box. A lob arcs to a target point and
// lands by tick arithmetic alone: it hits nothing on its way, its finish
// actions act at the landing point. An area stands at its fire (or
// telegraphed) point and applies its actions to what is inside its box a
// number of times at a fixed interval, on the state authority only.

#include <cstdint>
#include <string>

#include "combat/projectiles/KinematicProjectiles.h"
#include "platform/engine/Handle.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Core::Projectiles {

class KinematicLobProjectile final : public KinematicProjectile {
public:
    LOOM_COMPONENT(KinematicLobProjectile)

    float _lobTime = 1.5f;
    float _lobHeight = 1.5f;
    // How long the visual stays after it is discarded.
    float _delayReturnDuration = 0.0f;
    // The landing marker's template; empty for none.
    std::string _telegraphPrefab;
    float _delayBeforeDisplayTelegraph = 0.0f;
    // Below 0: until the lob's visual goes.
    float _displayTelegraphDuration = -1.0f;

    float LobTime() const { return _lobTime; }

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override;
    // Lands `_lobTime` after its fire tick: the impact point is where it is then.
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                               ProjectileLocalNetworkData& localNetworkData,
                               const ProjectileActionDataList& actionDataList) override;
    loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) override;
    loom::Vector3 GetRenderDirection(ProjectileContext& context, ProjectileNetworkData& data) override;
    void OnActivated(ProjectileContext& context, ProjectileNetworkData& data) override;
    void Local_OnDeactivated(ProjectileContext& context) override;
    void Local_OnDiscarded() override;

    // The ground track plus the arc: h in y and twice h in the draw depth.
    loom::Vector3 GetMovePosition(int32_t tickRate, const ProjectileNetworkData& data, float tick) const;
    // Shows the marker at the landing point after the delay, for its duration.
    void DisplayTelegraph(loom::Vector3 targetPosition);
    // Gives the marker back (once) when the lob's visual goes.
    void DiscardTelegraphInstance();

    loom::GameObject* Local_TelegraphInstance() const { return _local_telegraphInstance.Get(); }

private:
    loom::Handle<loom::GameObject> _local_telegraphInstance;
    loom::tween::Tween _telegraphDelay;
};

class BoxAreaOfEffectProjectile final : public ProjectileBase {
public:
    LOOM_COMPONENT(BoxAreaOfEffectProjectile)

    // Applications before it ends; 0 or less: until its life ends.
    int32_t _maxEffectCount = 1;
    // Carried for designers; no rule reads it.
    float _maxEffectDuration = 5.0f;
    float _effectInterval = 0.5f;
    float _discardDelayDuration = 5.0f;
    // The box and the visual keep the default orientation.
    bool _freezeRotation = true;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset;
    loom::physics::ContactFilter2D _contactFilter;

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override;
    void Network_OnFixedUpdate(ProjectileContext&, ProjectileNetworkData&, ProjectileLocalNetworkData&,
                               const ProjectileActionDataList&) override {}
    // Pulses at the fire tick and every interval after it, then ends.
    void Server_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                              ProjectileServerData& serverData,
                              const ProjectileActionDataList& actionDataList) override;
    bool Network_LagCompRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                std::vector<loom::net::LagCompensatedHit>& hits) override;
    bool Network_Physics2DRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                  std::vector<loom::physics::Collider2D*>& colliderHits) override;
    loom::Vector3 GetRenderPosition(ProjectileContext&, ProjectileNetworkData& data) override {
        return data.FirePosition;
    }
    loom::Vector3 GetRenderDirection(ProjectileContext&, ProjectileNetworkData&) override {
        return DefaultRenderDirection();
    }
    void OnActivated(ProjectileContext& context, ProjectileNetworkData& data) override;
    void OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                  const ProjectileActionDataList* projectileActionData) override;
    void Local_OnDiscarded() override;

    // One application to everything inside the box now.
    void Network_TryHit(ProjectileContext& context, ProjectileNetworkData& networkData,
                        const ProjectileActionDataList& actionDataList);
};

}  // namespace Quillmoor::Core::Projectiles
