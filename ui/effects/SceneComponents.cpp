/*
 * Runs the timed and one-off behaviour of scene objects: effects go back to their pool or despawn,
 * a spawner keeps one decorative object at a time, and other components set up a renderer or
 * camera once in Start. They reach what they work on through handles and sibling components, and
 * skip the step when one is missing. Timed waits are coroutines, except for the networked effect,
 * whose timer is checked in the network tick.
 */
#include "ui/effects/SceneComponents.h"

#include "core/services/ObjectPool.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace Quillmoor {

void ParticleSystemReturnToPool::Update() {
    loom::render::ParticleSystem* effect = ParticleSystem.Get();
    if (!effect || effect->IsAlive(true)) return;
    if (auto* pooled = GetComponent<Common::PooledObject>()) pooled->ReturnToPool();
}

void ParticleSystemReturnPool::Awake() {
    // Read once, so a later change of the effect's duration is not noticed. Without an effect the
    // wait stays 0.
    if (loom::render::ParticleSystem* effect = ParticleSystem.Get()) waitForSeconds = effect->main.duration;
}

void ParticleSystemReturnPool::OnEnable() {
    StartCoroutine(ReturnAfterDuration());
}

void ParticleSystemReturnPool::OnDisable() {
    // Drops the pending wait; one left over from this use could return the object early in its
    // next.
    StopAllCoroutines();
}

loom::Routine ParticleSystemReturnPool::ReturnAfterDuration() {
    co_await loom::WaitForSeconds(waitForSeconds);
    if (auto* pooled = GetComponent<Common::PooledObject>()) pooled->ReturnToPool();
}

void ParticleSystemFollowTarget::Update() {
    if (loom::Transform* target = _target.Get()) transform()->SetPosition(target->position());
}

void NetworkECdestroyMe::Spawned() {
    for (auto* effect : GetComponentsInChildren<loom::render::ParticleSystem>(false)) {
        ps = effect;
        effect->Play(true);
        break;
    }
    // Only the state authority starts the timer, and only it despawns in FixedUpdateNetwork; other
    // peers just play and scale.
    if (HasStateAuthority())
        __timer = loom::net::TickTimer::CreateFromSeconds(*object()->runner(), deathtimer);
    const loom::Vector3 scale = _localScale.Get();
    if (scale.x != 0.0f || scale.y != 0.0f || scale.z != 0.0f) transform()->SetLocalScale(scale);
}

void NetworkECdestroyMe::FixedUpdateNetwork() {
    loom::net::NetworkRunner* runner = object()->runner();
    if (!runner || !HasStateAuthority()) return;
    if (__timer.Get().Expired(*runner)) runner->Despawn(object());
}

void NetworkECdestroyMe::Despawned(loom::net::NetworkRunner&, bool) {
    if (loom::render::ParticleSystem* effect = ps.Get()) effect->Stop(true);
}

void Spawner::Start() {
    StartCoroutine(Repeat());
}

loom::Routine Spawner::Repeat() {
    co_await loom::WaitForSeconds(spawnDelay);
    // With the default 3 and 5 seconds the tries come at about 3, 8 and 13. An object gone at 9 is
    // replaced at 13, not at once.
    while (true) {
        Spawn();
        co_await loom::WaitForSeconds(spawnTime);
    }
}

void Spawner::Spawn() {
    if (_enemyInstantiated || enemies.empty()) return;
    const int index = loom::Random::Range(0, static_cast<int>(enemies.size()));
    loom::GameObject* original = enemies[static_cast<size_t>(index)].Get();
    if (!original) return;
    loom::GameObject* made =
        loom::Instantiate(original, transform()->position(), transform()->rotation(), nullptr);
    if (!made) return;
    _enemyInstantiated = made;
    loom::Vector3 scale = made->transform()->localScale();
    scale.x = -scale.x;
    made->transform()->SetLocalScale(scale);
}

void SetParticleSortingLayer::Start() {
    if (auto* renderer = GetComponent<loom::render::Renderer>()) {
        renderer->SetSortingLayerName(sortingLayerName);
        renderer->SetSortingOrder(30);
    }
}

void CustomAxisSortCamera::Start() {
    if (auto* camera = GetComponent<loom::render::Camera>()) {
        camera->transparencySortMode = loom::render::TransparencySortMode::CustomAxis;
        // Along this axis one unit up in y (0.5) weighs as much as two units down in z (2 × 0.25).
        camera->transparencySortAxis = loom::Vector3(0.0f, 0.5f, -0.25f);
    }
}

void HideTilemapColliderOnPlay::Start() {
    colliderRenderer = GetComponent<loom::render::Renderer>();
    // Only the drawing is switched off; the collider itself is not touched.
    if (auto* renderer = colliderRenderer.Get()) renderer->SetEnabled(false);
}

void ToggleHeightLevel::OnTriggerExit2D(loom::physics::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    loom::Transform* parent = other->transform()->parent();
    // A player already at this height is left alone, so the colliders are not switched again.
    if (!parent || parent->position().z == height) return;
    for (const auto& c : enableCollider)
        if (auto* collider = c.Get()) collider->gameObject()->SetActive(true);
    for (const auto& c : disableCollider)
        if (auto* collider = c.Get()) collider->gameObject()->SetActive(false);
    const loom::Vector3 at = other->transform()->position();
    parent->SetPosition(loom::Vector3(at.x, at.y, height));
}

}  // namespace Quillmoor
