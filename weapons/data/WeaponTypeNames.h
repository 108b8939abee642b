#pragma once
// The names of the weapon types, as the content and the text tables key them.

#include <string_view>

#include "weapons/model/WeaponAspectProperties.h"

namespace Quillmoor::Weapons {

// "NONE" … "Boomerang"; empty for a value outside the list.
std::string_view WeaponTypeName(Core::Weapons::Models::EWeaponType type);

}  // namespace Quillmoor::Weapons
