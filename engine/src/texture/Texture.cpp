#include "gv/texture/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/WorkerThreads.h"
#include "gv/base/LoadedLibrary.h"
#include "gv/service/Log.h"
#include "gv/texture/PictureCheck.h"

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
struct DecodeAheadPool {
  std::mutex mutex;
  std::condition_variable wake;      // work was queued, or the workers are to stop
  std::condition_variable finished;  // a decode in flight ended
  std::deque<const Texture*> queue;
  std::vector<const Texture*> inFlight;
  std::vector<std::thread> threads;
  int holders = 0;
  bool stopping = false;
};

// Never freed, like the observers: a texture held by a static may die last.
DecodeAheadPool& decodeAheadPool() {
  static auto* pool = new DecodeAheadPool;
  return *pool;
}

void queueDecodeAhead(const Texture* texture) {
  DecodeAheadPool& pool = decodeAheadPool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // With no workers the picture is decoded where it is first needed.
    if (pool.holders == 0 || pool.threads.empty()) return;
    pool.queue.push_back(texture);
  }
  pool.wake.notify_one();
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
  {
    // A worker never holds a reference, so a dying texture takes itself off its queue and
    // waits out a decode of it in flight.
    DecodeAheadPool& pool = decodeAheadPool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    std::erase(pool.queue, this);
    pool.finished.wait(lock, [&] {
      return std::find(pool.inFlight.begin(), pool.inFlight.end(), this) == pool.inFlight.end();
    });
  }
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

bool tooLarge(uint64_t width, uint64_t height) {
  return width > uint64_t(Texture::kMaxSide) || height > uint64_t(Texture::kMaxSide);
}

struct PngRead {
  char message[256] = {};
  unsigned char* pixels = nullptr;  // outside the setjmp frame, so a failure can still free it
  bool hasAlpha = true;             // an alpha channel or a transparent colour
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(read->message, sizeof read->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Any PNG as 8-bit RGBA rows straight into `read.pixels` (allocated here, `width` × 4 bytes
// a row): no intermediate picture to convert, no zero fill of memory every row overwrites.
// Plain C inside: nothing with a destructor may live across the setjmp.
bool readPng(std::FILE* file, PngRead& read, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(read.message, sizeof read.message, "out of memory");
    return false;
  }
  png_bytep* rows = nullptr;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    SDL_free(read.pixels);
    read.pixels = nullptr;
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, Texture::kMaxSide, Texture::kMaxSide);
  png_read_info(png, info);
  read.hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                  png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);  // palettes and grey below 8 bits to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = int(png_get_image_width(png, info));
  height = int(png_get_image_height(png, info));
  const size_t pitch = size_t(width) * 4;
  if (png_get_rowbytes(png, info) != pitch) png_error(png, "unexpected row size");
  read.pixels = static_cast<unsigned char*>(SDL_malloc(pitch * size_t(height)));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(height)));
  if (read.pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
  for (int y = 0; y < height; ++y) rows[y] = read.pixels + pitch * size_t(y);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  return true;
}

// The RGBA32 pixels of the PNG at `fullPath`, or null with the reason in `failure`. It was
// sized from its header, and its pixels must come to that size: it was laid out so.
SDL_Surface* decodePng(const std::string& fullPath, int expectedWidth, int expectedHeight,
                       std::string& failure, bool& hasAlpha) {
  ++decodes;
  char line[512];
  std::FILE* file = std::fopen(fullPath.c_str(), "rb");
  if (file == nullptr) {
    std::snprintf(line, sizeof line, "cannot decode %s: %s", fullPath.c_str(),
                  std::strerror(errno));
    failure = line;
    return nullptr;
  }
  PngRead read;
  int width = 0, height = 0;
  const bool whole = readPng(file, read, width, height);
  std::fclose(file);
  hasAlpha = read.hasAlpha;
  if (!whole) {
    std::snprintf(line, sizeof line, "cannot decode %s: %s", fullPath.c_str(), read.message);
  } else if (width != expectedWidth || height != expectedHeight) {
    std::snprintf(line, sizeof line, "cannot use %s: it decodes to %dx%d, its header says %dx%d",
                  fullPath.c_str(), width, height, expectedWidth, expectedHeight);
  } else if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                 read.pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32)) {
    // The surface owns the rows from now on: SDL_FreeSurface frees them with SDL_free.
    surface->flags &= ~Uint32(SDL_PREALLOC);
    return surface;
  } else {
    std::snprintf(line, sizeof line, "cannot use %s: %s", fullPath.c_str(), SDL_GetError());
  }
  SDL_free(read.pixels);
  failure = line;
  return nullptr;
}

// The image library's loader. With GV_LOAD_ON_USE the library is opened by the first
// picture that is no PNG, so the runs that show only PNGs (every run of the game) never
// load it, nor the decoders it brings. Null, with the reason in `why`, when it is missing.
decltype(&IMG_Load) imageLoader(std::string& why) {
#if GV_LOAD_ON_USE
  static LoadedLibrary library("libSDL2_image-2.0.so.0");
  static const auto load = library.function<decltype(&IMG_Load)>("IMG_Load");
  if (load == nullptr) why = library.error();
  return load;
#else
  (void)why;
  return &IMG_Load;
#endif
}

// Any other picture the image library reads, converted to RGBA32; null with the reason in
// `failure`.
SDL_Surface* decodeOther(const std::string& fullPath, std::string& failure) {
  ++decodes;
  char line[512];
  std::string why;
  const auto load = imageLoader(why);
  if (load == nullptr) {
    std::snprintf(line, sizeof line, "cannot decode %s: no image library: %s", fullPath.c_str(),
                  why.c_str());
    failure = line;
    return nullptr;
  }
  SDL_Surface* loaded = load(fullPath.c_str());
  if (loaded == nullptr) {
    std::snprintf(line, sizeof line, "cannot decode %s: %s", fullPath.c_str(), IMG_GetError());
    failure = line;
    return nullptr;
  }
  if (tooLarge(uint64_t(loaded->w), uint64_t(loaded->h))) {
    std::snprintf(line, sizeof line, "cannot use %s: %dx%d is larger than %d pixels a side",
                  fullPath.c_str(), loaded->w, loaded->h, Texture::kMaxSide);
  } else {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba != nullptr) return rgba;
    std::snprintf(line, sizeof line, "cannot convert %s: %s", fullPath.c_str(), SDL_GetError());
    failure = line;
    return nullptr;
  }
  SDL_FreeSurface(loaded);
  failure = line;
  return nullptr;
}

// RGBA32 pixels, every alpha 255.
bool allOpaque(const SDL_Surface& surface) {
  for (int y = 0; y < surface.h; ++y) {
    const auto* pixel = static_cast<const Uint8*>(surface.pixels) + ptrdiff_t(y) * surface.pitch;
    for (int x = 0; x < surface.w; ++x, pixel += 4) {
      if (pixel[3] != 255) return false;
    }
  }
  return true;
}

}  // namespace

bool Texture::isOpaque() const {
  SDL_Surface* surface = pixelsForUpload();
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  if (opacity_ == Opacity::Unknown && surface != nullptr) {
    opacity_ = allOpaque(*surface) ? Opacity::Opaque : Opacity::Translucent;
  }
  return opacity_ == Opacity::Opaque;
}

uint64_t Texture::decodeCount() { return decodes.load(); }

Texture* Texture::createFromFile(const std::string& fullPath) {
  // A PNG says its size in its header, so an oversized one is refused before a byte of it
  // is decoded.
  const std::optional<PictureCheck::Size> header = PictureCheck::pngSize(fullPath);
  const uint32_t width = header ? header->width : 0;
  const uint32_t height = header ? header->height : 0;
  if (tooLarge(width, height)) {
    log("texture", "cannot use %s: %ux%u is larger than %d pixels a side", fullPath.c_str(),
        unsigned(width), unsigned(height), kMaxSide);
    return nullptr;
  }
  if (width > 0 && height > 0) {
    auto* texture = new Texture(nullptr, fullPath, int(width), int(height));
    texture->fromFile_ = true;
    texture->autorelease();
    texture->decodeAhead();
    return texture;
  }
  // Not a PNG, or a header without a size: only a decode can tell what it is.
  std::string failure;
  SDL_Surface* surface = decodeOther(fullPath, failure);
  if (surface == nullptr) log("texture", "%s", failure.c_str());
  return createFromSurface(surface, fullPath);
}

Texture* Texture::createFromSurface(SDL_Surface* rgbaSurface, std::string key) {
  if (rgbaSurface == nullptr) return nullptr;
  auto* texture = new Texture(rgbaSurface, std::move(key), rgbaSurface->w, rgbaSurface->h);
  texture->autorelease();
  return texture;
}

SDL_Surface* Texture::decode() const {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  // A failure is for good: the file is not read again.
  if (surface_ == nullptr && failure_.empty() && fromFile_) {
    bool hasAlpha = true;
    surface_ = decodePng(key_, width_, height_, failure_, hasAlpha);
    // Worked out here, on whichever thread decodes, so a renderer need not scan the pixels.
    if (surface_ != nullptr && opacity_ == Opacity::Unknown) {
      opacity_ = !hasAlpha || allOpaque(*surface_) ? Opacity::Opaque : Opacity::Translucent;
    }
    decoded_.store(true, std::memory_order_release);
  }
  return surface_;
}

SDL_Surface* Texture::pixelsForUpload() const {
  SDL_Surface* surface = decode();
  // Said by the first one to need the pixels, never by a worker, so the log is in order.
  if (surface == nullptr && !failureLogged_.exchange(true)) log("texture", "%s", failure_.c_str());
  return surface;
}

SDL_Surface* Texture::getSurface() const {
  read_.store(true);
  return pixelsForUpload();
}

void Texture::releaseUploadedPixels() const {
  if (!fromFile_ || read_.load()) return;
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  if (read_.load()) return;  // a reader on another thread came first
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

bool Texture::holdsPixels() const {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  return surface_ != nullptr;
}

void Texture::decodeAhead() const {
  if (fromFile_ && !isDecoded()) queueDecodeAhead(this);
}

void Texture::beginDecodeAhead() {
  DecodeAheadPool& pool = decodeAheadPool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.holders++ > 0) return;
  pool.stopping = false;
  // Leave the main thread a core of its own.
  const unsigned workers =
      kWorkerThreads ? std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1 : 0;
  for (unsigned i = 0; i < workers; ++i) pool.threads.emplace_back(decodeAheadWorker);
}

void Texture::endDecodeAhead() {
  DecodeAheadPool& pool = decodeAheadPool();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.holders == 0 || --pool.holders > 0) return;
    pool.stopping = true;
    pool.queue.clear();  // still decoded when first needed
    threads.swap(pool.threads);
  }
  pool.wake.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void Texture::decodeAheadWorker() {
  DecodeAheadPool& pool = decodeAheadPool();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.stopping || !pool.queue.empty(); });
    if (pool.stopping) {
      // SDL keeps a failed decode's error message per thread; a thread it did not start
      // must hand that back itself.
      lock.unlock();
      SDL_TLSCleanup();
      return;
    }
    const Texture* texture = pool.queue.front();
    pool.queue.pop_front();
    pool.inFlight.push_back(texture);
    lock.unlock();
    // Once is enough: a renderer may have freed the pixels since, holding its own copy.
    if (!texture->isDecoded()) texture->decode();
    lock.lock();
    pool.inFlight.erase(std::find(pool.inFlight.begin(), pool.inFlight.end(), texture));
    pool.finished.notify_all();
  }
}

void Texture::decodeTogether(const std::vector<const Texture*>& textures,
                             const std::function<void(const Texture&)>& ready) {
  std::vector<const Texture*> work;
  std::unordered_set<const Texture*> seen;
  for (const Texture* texture : textures) {
    if (!seen.insert(texture).second) continue;
    if (texture->fromFile_ && !texture->holdsPixels()) {
      work.push_back(texture);
    } else if (texture->holdsPixels()) {
      ready(*texture);
    }
  }
  // One picture, or no threads to share them with (the page): each is decoded where it is
  // drawn.
  if (!kWorkerThreads || work.size() < 2) return;
  // The largest first: the frame waits for the longest decode.
  std::stable_sort(work.begin(), work.end(), [](const Texture* a, const Texture* b) {
    return int64_t(a->width_) * a->height_ > int64_t(b->width_) * b->height_;
  });
  std::mutex mutex;
  std::condition_variable decoded;
  std::vector<const Texture*> finished;  // under mutex
  std::atomic<size_t> next{0};
  const auto decodeSome = [&] {
    for (size_t k = next++; k < work.size(); k = next++) {
      work[k]->decode();
      {
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(work[k]);
      }
      decoded.notify_all();
    }
    SDL_TLSCleanup();  // a failed decode's message is kept per thread
  };
  std::vector<std::thread> threads;
  const size_t helpers = std::min<size_t>(work.size(), kDecodeThreads);
  threads.reserve(helpers);
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(decodeSome);
  // The caller takes each as soon as it is there, while the rest still decode.
  for (size_t taken = 0; taken < work.size();) {
    std::vector<const Texture*> batch;
    {
      std::unique_lock<std::mutex> lock(mutex);
      decoded.wait(lock, [&] { return finished.size() > taken; });
      batch.assign(finished.begin() + ptrdiff_t(taken), finished.end());
    }
    taken += batch.size();
    for (const Texture* texture : batch) {
      if (texture->holdsPixels()) ready(*texture);
    }
  }
  for (std::thread& thread : threads) thread.join();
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
