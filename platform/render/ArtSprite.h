#pragma once
// Sprites of the art set by name. The art build draws content/art/sprites/
// <name>.svg into <streaming assets>/art/sprites/<name>.png; a sprite made
// here is named after it and sized after that picture's header, at
// kArtPixelsPerUnit pixels per world unit, so a drawing's own size is its
// size in the world. It carries no pixels: a drawing backend finds the
// picture by the texture's name, and a run without the art (a dedicated
// server, a test) keeps a one-unit sprite of the same name.

#include <memory>
#include <string>

#include "platform/render/Sprite.h"

namespace loom::render {

inline constexpr float kArtPixelsPerUnit = 64.0f;

// The sprite of the drawing `name`, pivot at its centre (or at `pivot`); one
// per name, shared. A name that is a path of the content ending in .png
// ("Sprites/Telegraphs/Area.png", as data assets name pictures) is that
// picture instead.
std::shared_ptr<Sprite> ArtSprite(const std::string& name, Vector2 pivot = {0.5f, 0.5f});
// Whether the built art set has a drawing of that name (false without the art).
bool HasArtDrawing(const std::string& name);

}  // namespace loom::render
