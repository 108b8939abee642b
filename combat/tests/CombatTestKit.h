/*
 * Supplies tests with a shot whose path can be worked out by hand, and a networked host that runs
 * a real spawner without an agent around it. A test registers a spawner template and fills the
 * host's static template list before it spawns one; on spawn the host hands that list to its
 * spawner. On each simulated tick the host calls the test's fire function and then the spawner's
 * fixed update, while rendering goes straight through to the spawner. The static list and flag are
 * shared by all hosts in the process, so they carry over from one test to the next until they are
 * reset.
 */
#pragma once
// A projectile kind for tests that moves analytically from its record and
// ends at its life time, an action that notes the tick it was built on, and
// a networked object that carries a spawner and its store and drives the
// spawner's hooks the way an owner does.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles::Testing {

class TestKind final : public ProjectileBase {
public:
    LOOM_COMPONENT(TestKind)
    float speed = 10.0f;
    float maxDistance = 5.0f;
    int renders = 0;

    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override {
        ProjectileNetworkData data;
        const auto found = parameters.find("speed");
        // A "speed" entry in the parameters wins over the field, so one template can fire shots of
        // different speeds; an entry of zero is used as given.
        const float s = found == parameters.end() ? speed : found->second.Number;
        // Without a runner the life time is worked out at 60 ticks per second.
        const int rate = runner ? runner->tickRate() : 60;
        data.FirePosition = firePosition;
        data.FireDirection = fireDirection;
        data.FireSpeed = s;
        // The time limit is rounded up to whole ticks: 0.51 seconds at 60 ticks per second is
        // 30.6, so 31 ticks go in.
        data.MaxLiveTimeTicks = ProjectileUtility::CalculateMaxLiveTimeTicks(
            rate, static_cast<int32_t>(std::ceil(_maxTime * static_cast<float>(rate))), s, maxDistance);
        return data;
    }
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& data,
                               ProjectileLocalNetworkData&, const ProjectileActionDataList&) override {
        // Reaching the limit already ends the shot: with a limit of 30, an age of exactly 30
        // finishes it. The finish tick drops the fraction of FloatTick.
        if (data.GetFloatElapsedTicks(context.FloatTick) >= static_cast<float>(data.MaxLiveTimeTicks)) {
            data.SetFinished(static_cast<int32_t>(context.FloatTick));
        }
    }
    void Server_OnFixedUpdate(ProjectileContext&, ProjectileNetworkData&, ProjectileServerData& serverData,
                              const ProjectileActionDataList&) override {
        ++serverData.CurrentEffectCount;
    }
    void OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                  const ProjectileActionDataList*) override {
        ++renders;
        // The position is set before the finish is looked at, so the render that ends the shot
        // still places it.
        transform()->SetPosition(GetRenderPosition(context, data));
        if (data.IsFinished()) Local_IsFinished = true;
    }
    loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) override {
        // Nothing is kept between calls: 30 elapsed ticks count as half a second of FireVelocity,
        // added to FirePosition.
        const float seconds = data.GetFloatElapsedTicks(context.FloatTick) / 60.0f;
        return loom::Vector3(data.FirePosition) + data.FireVelocity() * seconds;
    }
    loom::Vector3 GetRenderDirection(ProjectileContext&, ProjectileNetworkData& data) override {
        return data.FireDirection;
    }
    void Local_OnDiscarded() override {
        // The base handler runs while the shot is still in use; handing it to the cache comes
        // last, and nothing touches it afterwards.
        ProjectileBase::Local_OnDiscarded();
        if (ObjectCache* cache = Global::ObjectCache()) cache->Return(this, true);
    }
};

class TickActionData final : public IProjectileActionData {
public:
    explicit TickActionData(int32_t tick) : builtOnTick(tick) {}
    int32_t builtOnTick;
    EHitHeight HitHeight() const override { return EHitHeight::MID; }
    // The flags stand for friendly, hostile and neutral in that order, so this data accepts
    // hostile and neutral targets.
    TargetRelationship GetTargetRelationship() const override { return {0, 1, 1}; }
    bool TargetSameFaction() const override { return false; }
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(HitboxCallbacks*, ProjectileContext&,
                                                                       ProjectileNetworkData&,
                                                                       ProjectileBase&) override {
        // A copy, so the adapted data still tells the tick it was built on.
        return std::make_shared<TickActionData>(*this);
    }
};

class TickAction final : public ProjectileAction {
public:
    LOOM_COMPONENT(TickAction)
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(ProjectileContext& context,
                                                                      ProjectileNetworkData&,
                                                                      ProjectileBase&) override {
        // A context without a runner gives tick 0.
        return std::make_shared<TickActionData>(context.Runner ? context.Runner->tick() : 0);
    }
    void SetActionData(const std::shared_ptr<ProjectileActionFields>&, IProjectileActionContext&) override {}
};

// Registers the template "name" (a TestKind with a TickAction) and builds
// its inactive template object, which spawners list.
inline ProjectileBase* MakeTestTemplate(const std::string& name, loom::Transform* parent) {
    loom::TemplateRegistry::Instance().Register(name, [](loom::GameObject& root) {
        root.AddComponent<TestKind>();
        root.AddComponent<TickAction>();
    });
    loom::GameObject* object = loom::Instantiate(name);
    // Switched off so that the template does not act as a live shot itself.
    object->SetActive(false);
    if (parent) object->SetParent(parent->gameObject());
    return object->GetComponent<ProjectileBase>();
}

// Drives the spawner of its object as an owner does, and fires what `fire`
// asks for on each simulated tick.
class SpawnerHost final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SpawnerHost)
    static inline std::vector<ProjectileBase*> templates;
    static inline bool allowProxyPrediction = false;
    std::function<void(ProjectileSpawner&, loom::net::NetworkRunner&)> fire;
    ProjectileSpawner* spawner() const { return GetComponent<ProjectileSpawner>(); }
    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override {
        ProjectileSpawner* s = spawner();
        // The order of the list decides each template's PrefabId, counted from 0, and the spawner
        // gets the whole list before OnSpawned.
        for (auto* t : templates) s->Local_AddProjectilePrefab(t);
        if (allowProxyPrediction) s->Local_AllowProxyPrediction();
        s->OnSpawned();
    }
    void FixedUpdateNetwork() override {
        // Firing comes before the spawner's update, so a new shot is already recorded when this
        // tick's update runs.
        if (fire) fire(*spawner(), *runner());
        spawner()->OnFixedUpdate();
    }
    void Render() override { spawner()->OnRender(); }
};

// A networked spawner of capacity N under `templateName`.
template <class Store>
void RegisterSpawnerTemplate(const std::string& templateName) {
    loom::TemplateRegistry::Instance().Register(templateName, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* spawner = root.AddComponent<ProjectileSpawner>();
        // The store sits on the same object as the spawner, and its type sets how many records
        // there are room for.
        spawner->SetStore(root.AddComponent<Store>());
        root.AddComponent<SpawnerHost>();
    });
}

}  // namespace Quillmoor::Core::Projectiles::Testing
