// Pictures the render tests draw and read: solid and four-coloured textures made in memory
// (no asset pack needed), pixels of a surface, and a sprite factory for test scenes.
#pragma once

#include <SDL.h>

#include <string>

#include "gv/base/Geometry.h"
#include "gv/node/Sprite.h"
#include "gv/texture/Texture.h"

namespace gv::test {

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

// Overwrites the pixels, alpha included, without blending. SDL clips the rectangle to the surface.
inline void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Color4B c) {
  const SDL_Rect rect{x, y, w, h};
  SDL_FillRect(surface, &rect, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
}

inline Texture* solidTexture(Color4B color, int width = 16, int height = 16) {
  // RGBA32 keeps the bytes in the order red, green, blue, alpha on any machine, and its four bytes
  // per pixel suit pixelAt.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  fillRect(surface, 0, 0, width, height, color);
  return Texture::createFromSurface(surface, "solid");
}

// Quadrants of side/2, seen from the top-left corner: red, green / blue, white.
inline Texture* quadrantTexture(int side = 40) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  // Use an even side: 40 gives quadrants of 20, but 41 would leave the last row and column
  // unfilled.
  const int half = side / 2;
  fillRect(surface, 0, 0, half, half, kRed);
  fillRect(surface, half, 0, half, half, kGreen);
  fillRect(surface, 0, half, half, half, kBlue);
  fillRect(surface, half, half, half, half, kWhite);
  return Texture::createFromSurface(surface, "quadrants");
}

inline Sprite* spriteOf(Texture* texture, Vec2 position) {
  Sprite* sprite = Sprite::create();
  sprite->setTexture(texture);
  sprite->setPosition(position);
  return sprite;
}

// Needs a surface of four bytes per pixel, and x and y inside it. The surface's own format decodes
// the value, so the channel order may differ between surfaces.
inline Color4B pixelAt(const SDL_Surface* surface, int x, int y) {
  Uint8 r = 0, g = 0, b = 0, a = 0;
  // Steps by pitch, not by width times four, because rows may be padded.
  const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  Uint32 value = 0;
  // Copied rather than read through a cast pointer, which avoids alignment and aliasing trouble.
  SDL_memcpy(&value, row + x * surface->format->BytesPerPixel, sizeof value);
  SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// Each colour channel may differ by up to the tolerance, itself included: 252 and 255 are near at
// 3 but not at 2. Alpha is not compared.
inline bool near(Color4B a, Color4B b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Leaves alpha out, as near does: kRed gives "(255, 0, 0)".
inline std::string describe(Color4B c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace gv::test
