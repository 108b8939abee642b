/*
 * Holds one live instance that hands out fresh copies of registered animations.
 */
#include "core/ui/FairySpriteAnimationManager.h"

#include "platform/engine/Templates.h"

namespace Quillmoor {

FairySpriteAnimationManager::~FairySpriteAnimationManager() {
    // A duplicate being destroyed must not clear the slot of the instance in use.
    if (_instance == this) _instance = nullptr;
}

void FairySpriteAnimationManager::Awake() {
    if (_instance && _instance != this) {
        // A second manager removes its whole game object and registers nothing.
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    for (auto& name : _spriteAnimList) _spriteAnimDict[name] = name;
}

loom::GameObject* FairySpriteAnimationManager::GetSpriteAnimationGO(const std::string& name) {
    if (!_instance) return nullptr;
    auto it = _instance->_spriteAnimDict.find(name);
    if (it == _instance->_spriteAnimDict.end()) return nullptr;
    return loom::Instantiate(it->second);
}

}  // namespace Quillmoor
