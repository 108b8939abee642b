#pragma once
// Lighting set up while the map is built, on every peer (each lights its own
// scene): the intensity of the scene's global 2-D light, and the light every
// player character carries. They touch no tile and draw nothing.

#include "core/wiring/RequiredLink.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/EngineLocal.h"

namespace loom::render {
class Light2D;
}

namespace Quillmoor::Maps {

// The mission's game manager offers its global light here while it runs.
class IGlobalLightSource {
public:
    virtual ~IGlobalLightSource() = default;
    virtual loom::render::Light2D* GlobalLight() const = 0;

    static IGlobalLightSource* Instance() { return _instance.get(); }
    static void Set(IGlobalLightSource* source) { _instance = source; }

private:
    static inline Wiring::RequiredSlot<IGlobalLightSource> _instance{
        "IGlobalLightSource", Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};
};

// Sets the global light's intensity; the light is not switched on or off.
class SetGlobalLight final : public MapAlgorithm {
public:
    float _globalLightIntensity = 0.0f;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "SetGlobalLight"; }
    static void Reflect(Fields<SetGlobalLight>& f) {
        f.Inherit<MapAlgorithm>().Add("_globalLightIntensity", &SetGlobalLight::_globalLightIntensity);
    }
};

// Switches on the light of each player agent listed when it runs; players
// who join later keep their own set-up.
class EnablePlayerLightSource final : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "EnablePlayerLightSource"; }
    static void Reflect(Fields<EnablePlayerLightSource>& f) { f.Inherit<MapAlgorithm>(); }
    void Generate(IMap* map);
};

}  // namespace Quillmoor::Maps
