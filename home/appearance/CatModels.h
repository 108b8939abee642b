#pragma once
// The shipped cat and companion models, built in code and registered as
// templates: the four-rig cat (a player's or an AI cat's look), the screen
// cat a menu shows without a network object, and the two-rig companion.

#include <memory>

#include "platform/animation/AnimatorController.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Home {

class CatPartReference;
class IsoCatDisplay;
class SableBeanDisplay;

// Template names.
inline constexpr const char* kScreenCatTemplate = "Home/ScreenCat";
inline constexpr const char* kSableBeanTemplate = "Home/SableBean";
inline constexpr const char* kSableBeanSparkleTemplate = "Home/SableBeanSparkle";
// The companion's two shipped sprite catalogues, front rig and back rig.
inline constexpr const char* kSableBeanFrontSpriteData = "Data/SableBean/FrontSpriteData.json";
inline constexpr const char* kSableBeanBackSpriteData = "Data/SableBean/BackSpriteData.json";

// One facing rig with all 41 part slots, each a sprite renderer with a
// sprite resolver, named as the slot; MELEE carries the weapon display root.
CatPartReference* BuildCatRig(loom::GameObject& rig);
// The parameters the cat's animators are driven by: the display's bools
// and triggers and the shipped weapons' press and release events.
std::shared_ptr<loom::animation::AnimatorController> CatAnimatorController();
// The cat under `root`: the appearance holder, the display, its four rigs
// (up-left, down-left, down-right, up-right) and the four rarity stages.
IsoCatDisplay* BuildCatModel(loom::GameObject& root, bool visualOnly);
// A cat for screens: the visual-only cat with its local weapon controller,
// weapon display and visual-only weapon services.
IsoCatDisplay* BuildScreenCat(loom::GameObject& root);
// The companion under `root`: appearance holder, display, shadow, the
// level-0 look and two rigs (front, back) with their trait anchors; each rig
// draws from its shipped sprite catalogue once the content has it loaded.
SableBeanDisplay* BuildSableBeanModel(loom::GameObject& root);

// Registers the screen cat, the companion and its sparkle (names above) and
// the companion catalogue's asset type; safe to call more than once.
void RegisterCatModelTemplates();

}  // namespace Quillmoor::Home
