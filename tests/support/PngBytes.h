// The bytes of a real PNG file of a given size, for servers that serve pictures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"

namespace gv::test {

// The bytes of the file `save` writes for `surface`, which is freed (SDL_image writes
// pictures to files only).
inline std::string savedBytes(SDL_Surface* surface, int (*save)(SDL_Surface*, const char*)) {
  const TempFolder folder("gv-picture");
  const std::string path = (folder / "picture").string();
  save(surface, path.c_str());
  SDL_FreeSurface(surface);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string pngBytes(int width, int height, Uint32 rgba = 0xff6699ff) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, Uint8(rgba >> 24), Uint8(rgba >> 16), Uint8(rgba >> 8),
                           Uint8(rgba)));
  return savedBytes(surface, IMG_SavePNG);
}

}  // namespace gv::test
