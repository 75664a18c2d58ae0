// A picture: its size known at once, its RGBA pixels decoded when first needed, shared by
// reference counting. The texture cache holds one reference; every sprite showing it holds
// another, so emptying the cache never pulls a picture from under a sprite that still draws it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/Ref.h"

struct SDL_Surface;

namespace gv {

class Texture : public Ref {
 public:
  // Pictures larger than this a side are refused: decoded, one would cost gigabytes.
  static constexpr int kMaxSide = 8192;
  // A PNG is sized from its header and decoded on first use of its pixels; any other format
  // is decoded here. Null (with one log line) when the file cannot be read or decoded here,
  // or when the picture is larger than kMaxSide a side.
  static Texture* createFromFile(const std::string& fullPath);
  // Takes ownership of an RGBA32 surface.
  static Texture* createFromSurface(SDL_Surface* rgbaSurface, std::string key);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return {float(width_), float(height_)}; }
  const std::string& getKey() const { return key_; }
  // RGBA32 pixels, row-major from the top-left corner, decoded by the first caller (others
  // wait for that one decode). Null when the deferred decode failed: logged once, drawn as
  // nothing. Whoever asks here reads the pixels, so from then on they stay in memory.
  SDL_Surface* getSurface() const;
  // Transparent black outside the picture or when it could not be decoded. A reader too.
  Color4B pixelAt(int x, int y) const;
  // Whether the pixels were asked for yet (decoded, or failed to).
  bool isDecoded() const { return decoded_.load(std::memory_order_acquire); }
  // Whether the CPU copy of the pixels is in memory now.
  bool holdsPixels() const;

  // For renderers: the pixels to upload (decoded now if they are not in memory), valid
  // until releaseUploadedPixels. Unlike getSurface this is no reader that keeps them.
  SDL_Surface* pixelsForUpload() const;
  // The renderer that uploaded them keeps its own copy: the CPU copy is freed, unless a
  // reader has asked for it or it could not be decoded again (a picture made from a
  // surface). A later upload (another renderer) decodes the file again.
  void releaseUploadedPixels() const;
  // Whether every pixel's alpha is 255 (false when it could not be decoded). Worked out
  // where the pixels are decoded, so a renderer need not scan them; decodes if needed.
  bool isOpaque() const;
  // Picture files decoded in this process so far, successful or not.
  static uint64_t decodeCount();
  // While anything holds it on (a window's renderer, which draws every frame), a PNG made
  // from a file starts decoding on a background thread at once, so the frame that first
  // draws it only uploads it; that frame still waits for a decode in progress, so what it
  // shows never depends on a worker's speed. Off by default. Main thread only.
  static void beginDecodeAhead();
  static void endDecodeAhead();
  // Queues this picture for the background threads, if decoding ahead is on and it was
  // never decoded (a TexturePrefetch of a picture made before a window existed).
  void decodeAhead() const;
  // Decodes those of `textures` whose pixels are not in memory side by side on up to
  // kDecodeThreads other threads, the largest first, and hands each picture whose pixels
  // are there once to `ready` on the calling thread as soon as it has them: a renderer
  // uploads one while the rest still decode. A picture that did not decode is not handed
  // over; the first one to need it logs the failure, as ever, in the order it needs it.
  static constexpr size_t kDecodeThreads = 8;
  static void decodeTogether(const std::vector<const Texture*>& textures,
                             const std::function<void(const Texture&)>& ready);
  // Unique for the life of the process; renderers key their GPU copies by it.
  uint64_t getSerial() const { return serial_; }

  // Told the serial of every texture as it is destroyed, on the thread that destroys it, so
  // renderers can drop their GPU copies. The handle removes the observer again.
  using DestroyObserver = std::function<void(uint64_t serial)>;
  static int addDestroyObserver(DestroyObserver observer);
  static void removeDestroyObserver(int handle);

  ~Texture() override;

 private:
  Texture(SDL_Surface* surface, std::string key, int width, int height);
  // Decodes when the pixels are not in memory, without logging: a worker may be the caller.
  SDL_Surface* decode() const;
  static void decodeAheadWorker();

  mutable std::mutex pixelsMutex_;  // the decode and the release of the CPU copy
  mutable std::atomic<bool> decoded_{false};
  mutable SDL_Surface* surface_ = nullptr;  // under pixelsMutex_
  mutable std::string failure_;             // set once, under pixelsMutex_
  mutable std::atomic<bool> failureLogged_{false};
  mutable std::atomic<bool> read_{false};  // a reader asked: the CPU copy stays
  enum class Opacity : uint8_t { Unknown, Opaque, Translucent };
  mutable Opacity opacity_ = Opacity::Unknown;  // under pixelsMutex_
  bool fromFile_ = false;                       // its pixels can be decoded again
  std::string key_;                             // the full path for a picture from a file
  int width_ = 0;
  int height_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace gv
