// Draws a frame's DrawList through SDL's renderer. The design area is stretched over the
// whole output by exact fit, commands are stable-sorted by global z, and each run of one
// texture and blend goes to SDL as one geometry call. The player draws its window with one;
// screen captures and the headless host draw with a software one that needs no display.
//
// GPU copies of textures are kept by serial and dropped when their texture is destroyed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "gv/base/Geometry.h"

namespace gv {

class DrawList;
class Texture;
struct DrawCommand;
struct DrawVertex;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Renderer {
 public:
  // Draws into a surface of its own of width × height pixels (ARGB8888, the format SDL
  // blends into fastest); needs no SDL_Init. Null, with one log line, when SDL refuses.
  static std::unique_ptr<Renderer> createSoftware(int width, int height);
  // A renderer for `window`, owned by the result (the window is not). SDL picks an
  // accelerated driver unless `software` is asked for. Null, with one log line, on failure.
  // While it lives, pictures decode ahead in the background (Texture::beginDecodeAhead),
  // and it frees their CPU copies once it has uploaded them.
  static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, bool software = false);
  // Draws through a renderer that its owner destroys after this object.
  static std::unique_ptr<Renderer> borrow(SDL_Renderer* renderer);

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  bool isSoftware() const { return software_; }
  // The size in pixels of what drawFrame covers.
  int outputWidth() const;
  int outputHeight() const;

  // Clears the output to black and draws `list`, `design` covering the whole output.
  void drawFrame(const DrawList& list, Size design);
  void present() { SDL_RenderPresent(renderer_); }
  // What drawFrame left on the output, as an RGBA32 surface; null on failure.
  SurfacePtr readPixels();
  // Draws `list` off screen at width × height and returns the picture as RGBA32, leaving
  // the output's own picture alone; null on failure. A software renderer whose own target
  // has that size draws there and returns a copy of it as it is, ARGB8888.
  SurfacePtr renderToSurface(const DrawList& list, Size design, int width, int height);

  // The picture a software renderer draws into (complete after drawFrame); null for a
  // window's renderer.
  SDL_Surface* targetSurface() const { return target_.get(); }
  // A copy of that picture as it is (ARGB8888); null for a window's renderer or on failure.
  SurfacePtr copyOfTarget() const;
  size_t cachedTextureCount() const { return gpuTextures_.size(); }
  // Whether a picture's CPU copy is freed once this renderer holds its own (see
  // Texture::releaseUploadedPixels). On for a window's renderer; off for a software one,
  // which is usually one of several drawing the same pictures, unless its owner says so.
  void setFreesUploadedPixels(bool frees) { freesUploadedPixels_ = frees; }
  // Geometry calls the last draw made: one per run of commands sharing texture and blend.
  size_t lastGeometryCalls() const { return geometryCalls_; }

 private:
  struct GpuTexture {
    SDL_Texture* texture = nullptr;  // null when SDL refused the upload
    bool opaque = false;
  };
  struct PixelMapping {
    float scaleX, scaleY, bottom;
  };

  Renderer(SDL_Renderer* renderer, bool owned, SurfacePtr target);
  void draw(const DrawList& list, Size design, int width, int height);
  // False for a command that leaves every output pixel as it was: wholly transparent, of no
  // area, or wholly outside the width × height output.
  static bool canShow(const DrawCommand& command, const DrawVertex* vertices,
                      const PixelMapping& mapping, int width, int height);
  static SDL_BlendMode blendFor(const DrawCommand& command, bool opaqueTexture,
                                const DrawVertex* vertices);
  void appendCommand(const DrawCommand& command, const std::vector<DrawVertex>& source,
                     const PixelMapping& mapping);
  static int softwarePieces(const SDL_Vertex corners[4], const Texture& texture);
  void appendSubdivided(const SDL_Vertex corners[4], int pieces);
  const GpuTexture& gpuCopy(const Texture& texture);
  void dropDeadTextures();

  SDL_Renderer* renderer_ = nullptr;
  bool owned_ = false;
  bool software_ = false;
  bool decodesAhead_ = false;  // holds Texture's decode-ahead on while it lives
  bool freesUploadedPixels_ = false;
  SurfacePtr target_;
  int observer_ = 0;

  std::unordered_map<uint64_t, GpuTexture> gpuTextures_;
  std::mutex deadMutex_;  // textures may die on another thread than the one drawing
  std::vector<uint64_t> dead_;

  // Reused from frame to frame so a steady scene allocates nothing.
  std::vector<uint32_t> order_;
  std::vector<const Texture*> fresh_;
  std::vector<SDL_Vertex> vertices_;
  size_t geometryCalls_ = 0;
};

}  // namespace gv
