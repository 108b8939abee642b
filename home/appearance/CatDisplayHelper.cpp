#include "home/appearance/CatDisplayHelper.h"

namespace Quillmoor::Home {

void CatDisplayHelper::ShowOnly(const DisplayGroup* shown) {
    for (const DisplayGroup* group :
         {&BackRightDisaplyGroup, &BackLeftDisaplyGroup, &FrontRightDisaplyGroup, &FrontLeftDisaplyGroup})
        Toggle(*group, group == shown);
}

void CatDisplayHelper::Toggle(const DisplayGroup& group, bool isOn) {
    // The group's object stays active either way: hiding works through its
    // renderers, so an animation can bring a group back without re-activating it.
    if (loom::GameObject* display = group.Display.Get()) display->SetActive(true);
    if (loom::render::SpriteRenderer* weapon = group.Weapon.Get()) {
        weapon->SetSprite(isOn ? WeaponSprite : nullptr);
        weapon->SetEnabled(isOn);
    }
    for (const auto& part : group.BodyParts)
        if (loom::render::SpriteRenderer* renderer = part.Get()) renderer->SetEnabled(isOn);
}

}  // namespace Quillmoor::Home
