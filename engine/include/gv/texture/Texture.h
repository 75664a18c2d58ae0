// A decoded picture: its size and RGBA pixels, shared by reference counting. The texture
// cache holds one reference; every sprite showing it holds another, so emptying the cache
// never pulls a picture from under a sprite that still draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gv/base/Geometry.h"
#include "gv/base/Ref.h"

struct SDL_Surface;

namespace gv {

class Texture : public Ref {
 public:
  // Pictures larger than this a side are refused: decoded, one would cost gigabytes.
  static constexpr int kMaxSide = 8192;
  // Decodes the image file at `fullPath`; null (with one log line) when it cannot, or when
  // the picture is larger than kMaxSide a side (a PNG is refused before it is decoded).
  static Texture* createFromFile(const std::string& fullPath);
  // Takes ownership of an RGBA32 surface.
  static Texture* createFromSurface(SDL_Surface* rgbaSurface, std::string key);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return {float(width_), float(height_)}; }
  const std::string& getKey() const { return key_; }
  // RGBA32 pixels, row-major from the top-left corner.
  SDL_Surface* getSurface() const { return surface_; }
  Color4B pixelAt(int x, int y) const;
  // Unique for the life of the process; renderers key their GPU copies by it.
  uint64_t getSerial() const { return serial_; }

  // Told the serial of every texture as it is destroyed, on the thread that destroys it, so
  // renderers can drop their GPU copies. The handle removes the observer again.
  using DestroyObserver = std::function<void(uint64_t serial)>;
  static int addDestroyObserver(DestroyObserver observer);
  static void removeDestroyObserver(int handle);

  ~Texture() override;

 private:
  Texture(SDL_Surface* surface, std::string key);

  SDL_Surface* surface_ = nullptr;
  std::string key_;
  int width_ = 0;
  int height_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace gv
