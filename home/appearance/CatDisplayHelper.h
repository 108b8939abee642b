#pragma once
// Shows one of four prepared looks of a cat (one per facing), each a display
// object with a weapon renderer and body-part renderers. Driven by hand in
// the editor or by animation events; the game's own code never calls it.

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Home {

class CatDisplayHelper : public loom::Component {
public:
    LOOM_COMPONENT(CatDisplayHelper)

    struct DisplayGroup {
        loom::Handle<loom::GameObject> Display;
        loom::Handle<loom::render::SpriteRenderer> Weapon;
        std::vector<loom::Handle<loom::render::SpriteRenderer>> BodyParts;
    };

    std::shared_ptr<loom::render::Sprite> WeaponSprite;
    DisplayGroup BackRightDisaplyGroup;
    DisplayGroup BackLeftDisaplyGroup;
    DisplayGroup FrontRightDisaplyGroup;
    DisplayGroup FrontLeftDisaplyGroup;

    // Each shows its group and hides the other three.
    void ToggleBackRightDisaply() { ShowOnly(&BackRightDisaplyGroup); }
    void ToggleBackLeftDisaply() { ShowOnly(&BackLeftDisaplyGroup); }
    void ToggleFrontRightDisaply() { ShowOnly(&FrontRightDisaplyGroup); }
    void ToggleFrontLeftDisaply() { ShowOnly(&FrontLeftDisaplyGroup); }
    void ToggleOffAllDisaply() { ShowOnly(nullptr); }

private:
    // Groups in the order back-right, back-left, front-right, front-left.
    void ShowOnly(const DisplayGroup* shown);
    void Toggle(const DisplayGroup& group, bool isOn);
};

}  // namespace Quillmoor::Home
