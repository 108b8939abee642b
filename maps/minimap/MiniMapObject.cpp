/*
 * Announces a marker through the message hub when Init runs, withdraws it when the component is
 * disabled or destroyed, and switches its sprites on or off in Show.
 */
#include "maps/minimap/MiniMapObject.h"

#include "core/hub/MessageHubSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Maps {

void MiniMapObject::Awake() {
    _mainSpriteRenderer = GetComponent<loom::render::SpriteRenderer>();
}

void MiniMapObject::Init() {
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    hub->Publish(MiniMapObjectSpawnEvent{this, false});
}

loom::Vector3 MiniMapObject::Position() const {
    return transform()->position();
}

void MiniMapObject::Show(bool show) {
    // Looked up again when empty, since Show can be called before Awake has run.
    if (!_mainSpriteRenderer) _mainSpriteRenderer = GetComponent<loom::render::SpriteRenderer>();
    if (auto* main = _mainSpriteRenderer.Get()) main->SetEnabled(show);
    for (const auto& other : _otherSpriteRenderers)
        if (auto* renderer = other.Get()) renderer->SetEnabled(show);
}

// A marker disabled and later destroyed publishes twice, so a listener must accept the removal of
// one it no longer holds.
void MiniMapObject::PublishRemove() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MiniMapObjectRemoveEvent{this});
}

// The manager holds markers by address: it must hear of every one that goes.
void MiniMapObject::OnDisable() {
    PublishRemove();
}
void MiniMapObject::OnDestroy() {
    PublishRemove();
}

}  // namespace Quillmoor::Maps
