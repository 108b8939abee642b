#pragma once
// Sorting orders of the art set's drawings in the world. The map's tilemaps
// draw at the default orders (ground 0, carpet 1), and within one order the
// world drawer puts what stands higher first, so a drawing at a character's
// height that kept order 0 would vanish under the ground it stands on.

namespace Quillmoor::Agents {

// An enemy or boss part: with the cats' bodies.
inline constexpr int CharacterDrawingOrder = 100;
// A shot: over the cats and their weapons, so it is seen leaving the muzzle.
inline constexpr int ShotDrawingOrder = 750;

}  // namespace Quillmoor::Agents
