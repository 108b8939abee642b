/*
 * Ties a marker's renderers and display type to the interface and the two hub events a minimap
 * works with. Only Init sends the spawn event, so a marker stays unannounced until that is called.
 * Both events carry the marker's bare address, and disabling or destroying the component publishes
 * the removal. The subclasses at the end add no behaviour, just a component type of their own.
 */
#pragma once
// Map objects that want a mark on the minimap (resources, characters,
// stations) carry a MiniMapObject and announce it through the hub; the scene's
// minimap hides it until the fog around some player uncovers it.

#include <cstdint>
#include <vector>

#include "core/hub/EventType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Maps {

enum class MiniMapDisplayType : int32_t {
    NONE = 0,
    VelkStone = 1,
    OtherResource = 2,
    Ground = 3,
    Entrance = 4,
    Boss = 5
};

class IMiniMapObject {
public:
    virtual ~IMiniMapObject() = default;
    virtual loom::Vector3 Position() const = 0;
    // Can be null: MiniMapObject hands out whatever its handle currently holds.
    virtual loom::render::SpriteRenderer* DisplayRenderer() const = 0;
    virtual void SetDisplayRenderer(loom::render::SpriteRenderer* renderer) = 0;
    virtual MiniMapDisplayType DisplayType() const = 0;
    virtual void Show(bool show) = 0;
};

struct MiniMapObjectSpawnEvent {
    QM_EVENT(MiniMapObjectSpawnEvent);
    // Not owned. A listener that keeps the pointer has to drop it on the matching remove event.
    IMiniMapObject* MiniMapObject = nullptr;
    bool Show = false;
};
struct MiniMapObjectRemoveEvent {
    QM_EVENT(MiniMapObjectRemoveEvent);
    IMiniMapObject* MiniMapObject = nullptr;
};

class MiniMapObject : public loom::Component, public IMiniMapObject {
public:
    LOOM_COMPONENT(MiniMapObject)

    // Registers the marker, hidden.
    void Init();

    loom::Vector3 Position() const override;
    loom::render::SpriteRenderer* DisplayRenderer() const override { return _mainSpriteRenderer.Get(); }
    // Changes the main renderer only; the others keep following Show. After a null is set, the
    // next Show looks for the object's own renderer again.
    void SetDisplayRenderer(loom::render::SpriteRenderer* renderer) override {
        _mainSpriteRenderer = renderer;
    }
    MiniMapDisplayType DisplayType() const override { return _displayType; }
    void Show(bool show) override;

    loom::Handle<loom::render::SpriteRenderer> _mainSpriteRenderer;
    MiniMapDisplayType _displayType = MiniMapDisplayType::NONE;
    // Further sprites that Show switches together with the main one; empty handles are skipped.
    std::vector<loom::Handle<loom::render::SpriteRenderer>> _otherSpriteRenderers;
    static void Reflect(loom::Fields<MiniMapObject>& f) {
        f.Add("_mainSpriteRenderer", &MiniMapObject::_mainSpriteRenderer)
            .Add("_displayType", &MiniMapObject::_displayType)
            .Add("_otherSpriteRenderers", &MiniMapObject::_otherSpriteRenderers);
    }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PublishRemove();
};

class MiniMapNPC final : public MiniMapObject {
public:
    LOOM_COMPONENT(MiniMapNPC)
};
class MiniMapResource final : public MiniMapObject {
public:
    LOOM_COMPONENT(MiniMapResource)
};
class MiniMapStation final : public MiniMapObject {
public:
    LOOM_COMPONENT(MiniMapStation)
};

}  // namespace Quillmoor::Maps
