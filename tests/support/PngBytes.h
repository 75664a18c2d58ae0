// The bytes of a real PNG file of a given size, for servers that serve pictures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gv::test {

// Saves a surface through a temporary file and reads it back, because IMG_SavePNG is given a path
// here, not a buffer. `rgba` is read from the high byte down: 0xff6699ff gives red 0xff, green
// 0x66, blue 0x99, alpha 0xff.
inline std::string pngBytes(int width, int height, Uint32 rgba = 0xff6699ff) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, Uint8(rgba >> 24), Uint8(rgba >> 16), Uint8(rgba >> 8),
                           Uint8(rgba)));
  std::string path = (std::filesystem::temp_directory_path() / "gv-png-XXXXXX").string();
  // mkstemp fills in the X's of `path` and creates the file, which reserves the name; the
  // descriptor itself is not needed, since the PNG is written by path.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

}  // namespace gv::test
