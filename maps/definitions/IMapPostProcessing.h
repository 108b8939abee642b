#pragma once
// A map's screen treatment as the map build sees it: a script object named by
// the map profile, given the map's background renderer and run once per map.
// The treatments themselves are presentation and live with the interface
// code, which implements this.

namespace loom::render {
class SpriteRenderer;
}

namespace Quillmoor::Maps {

class IMapPostProcessing {
public:
    virtual ~IMapPostProcessing() = default;
    virtual void Init(loom::render::SpriteRenderer* backgroundImageSpriteRenderer) = 0;
    virtual void ApplyPostProcessing() = 0;
};

}  // namespace Quillmoor::Maps
