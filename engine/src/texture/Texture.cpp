#include "gv/texture/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "gv/service/Log.h"

namespace gv {

namespace {
std::atomic<uint64_t> nextSerial{1};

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

Texture::Texture(SDL_Surface* surface, std::string key)
    : surface_(surface),
      key_(std::move(key)),
      width_(surface->w),
      height_(surface->h),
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

Texture* Texture::createFromFile(const std::string& fullPath) {
  SDL_Surface* loaded = IMG_Load(fullPath.c_str());
  if (loaded == nullptr) {
    log("texture", "cannot decode %s: %s", fullPath.c_str(), IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    log("texture", "cannot convert %s: %s", fullPath.c_str(), SDL_GetError());
    return nullptr;
  }
  return createFromSurface(rgba, fullPath);
}

Texture* Texture::createFromSurface(SDL_Surface* rgbaSurface, std::string key) {
  if (rgbaSurface == nullptr) return nullptr;
  auto* texture = new Texture(rgbaSurface, std::move(key));
  texture->autorelease();
  return texture;
}

Color4B Texture::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + ptrdiff_t(y) * surface_->pitch;
  const uint8_t* p = row + ptrdiff_t(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace gv
