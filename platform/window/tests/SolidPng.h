#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

namespace loom::window::testing {

// The PNG file of a surface, which it frees.
inline std::string EncodePng(SDL_Surface* s) {
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    IMG_SavePNG_RW(s, rw, 0);
    auto size = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.data(), size);
}

// A PNG of one colour, as content would ship it.
inline std::string SolidPng(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    return EncodePng(s);
}

}  // namespace loom::window::testing
