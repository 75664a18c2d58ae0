#include "gv/texture/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "gv/service/Log.h"

namespace gv {

namespace {
std::atomic<uint64_t> nextSerial{1};
std::atomic<uint64_t> decodes{0};

struct DestroyObservers {
  std::mutex mutex;
  int nextHandle = 1;
  std::vector<std::pair<int, Texture::DestroyObserver>> observers;
};

// Never freed: textures held by statics may die after every other static is gone.
DestroyObservers& destroyObservers() {
  static auto* observers = new DestroyObservers;
  return *observers;
}
}  // namespace

Texture::Texture(SDL_Surface* surface, std::string key, int width, int height)
    : decoded_(surface != nullptr),
      surface_(surface),
      key_(std::move(key)),
      width_(width),
      height_(height),
      serial_(nextSerial++) {}

Texture::~Texture() {
  SDL_FreeSurface(surface_);
  DestroyObservers& registry = destroyObservers();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (auto& [handle, observer] : registry.observers) observer(serial_);
}

int Texture::addDestroyObserver(DestroyObserver observer) {
  DestroyObservers& registry = destroyObservers();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const int handle = registry.nextHandle++;
  registry.observers.emplace_back(handle, std::move(observer));
  return handle;
}

void Texture::removeDestroyObserver(int handle) {
  DestroyObservers& registry = destroyObservers();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::erase_if(registry.observers, [handle](const auto& entry) { return entry.first == handle; });
}

namespace {

// A PNG says its size in its first 24 bytes, so an oversized one is refused before a byte
// of it is decoded. Zero for files that are not PNG.
void pngSize(const std::string& fullPath, uint32_t& width, uint32_t& height) {
  width = height = 0;
  unsigned char head[24];
  FILE* file = std::fopen(fullPath.c_str(), "rb");
  if (file == nullptr) return;
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    return;
  }
  auto big = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           uint32_t(head[at + 3]);
  };
  width = big(16);
  height = big(20);
}

bool tooLarge(uint64_t width, uint64_t height) {
  return width > uint64_t(Texture::kMaxSide) || height > uint64_t(Texture::kMaxSide);
}

// The RGBA32 pixels of the picture at `fullPath`, or null with one log line. A picture
// already sized from its header must decode to that size, since its users laid it out so.
SDL_Surface* decodeFile(const std::string& fullPath, int expectedWidth, int expectedHeight) {
  ++decodes;
  SDL_Surface* loaded = IMG_Load(fullPath.c_str());
  if (loaded == nullptr) {
    log("texture", "cannot decode %s: %s", fullPath.c_str(), IMG_GetError());
    return nullptr;
  }
  if (tooLarge(uint64_t(loaded->w), uint64_t(loaded->h))) {
    log("texture", "cannot use %s: %dx%d is larger than %d pixels a side", fullPath.c_str(),
        loaded->w, loaded->h, Texture::kMaxSide);
    SDL_FreeSurface(loaded);
    return nullptr;
  }
  if (expectedWidth > 0 && (loaded->w != expectedWidth || loaded->h != expectedHeight)) {
    log("texture", "cannot use %s: it decodes to %dx%d, its header says %dx%d", fullPath.c_str(),
        loaded->w, loaded->h, expectedWidth, expectedHeight);
    SDL_FreeSurface(loaded);
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) log("texture", "cannot convert %s: %s", fullPath.c_str(), SDL_GetError());
  return rgba;
}

}  // namespace

uint64_t Texture::decodeCount() { return decodes.load(); }

Texture* Texture::createFromFile(const std::string& fullPath) {
  uint32_t width = 0, height = 0;
  pngSize(fullPath, width, height);
  if (tooLarge(width, height)) {
    log("texture", "cannot use %s: %ux%u is larger than %d pixels a side", fullPath.c_str(),
        unsigned(width), unsigned(height), kMaxSide);
    return nullptr;
  }
  if (width > 0 && height > 0) {
    auto* texture = new Texture(nullptr, fullPath, int(width), int(height));
    texture->autorelease();
    return texture;
  }
  // Not a PNG, or a header without a size: only a decode can tell what it is.
  return createFromSurface(decodeFile(fullPath, 0, 0), fullPath);
}

Texture* Texture::createFromSurface(SDL_Surface* rgbaSurface, std::string key) {
  if (rgbaSurface == nullptr) return nullptr;
  auto* texture = new Texture(rgbaSurface, std::move(key), rgbaSurface->w, rgbaSurface->h);
  texture->autorelease();
  return texture;
}

SDL_Surface* Texture::getSurface() const {
  if (!decoded_.load(std::memory_order_acquire)) {
    std::call_once(decodeOnce_, [this] {
      surface_ = decodeFile(key_, width_, height_);
      decoded_.store(true, std::memory_order_release);
    });
  }
  return surface_;
}

Color4B Texture::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const SDL_Surface* surface = getSurface();
  if (surface == nullptr) return {0, 0, 0, 0};
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch;
  const uint8_t* p = row + ptrdiff_t(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace gv
