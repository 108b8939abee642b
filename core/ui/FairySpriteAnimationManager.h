#pragma once
// The registry of sprite-animation objects by name; one instance.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor {

class FairySpriteAnimationManager : public loom::Component {
public:
    LOOM_COMPONENT(FairySpriteAnimationManager)
    ~FairySpriteAnimationManager() override;

    static inline loom::DeviceSlot<FairySpriteAnimationManager> _instance;
    // Templates of the animation objects; their names must be unique.
    std::vector<std::string> _spriteAnimList;
    std::map<std::string, std::string> _spriteAnimDict;

    // A new copy of the animation registered under `name`, or null.
    static loom::GameObject* GetSpriteAnimationGO(const std::string& name);

protected:
    void Awake() override;
};

}  // namespace Quillmoor
