#include "gv/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "gv/render/DrawList.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/Log.h"
#include "gv/texture/Texture.h"

namespace gv {

namespace {

// A copy in the same format, its rows copied as they are into memory nobody zero-fills.
SurfacePtr copyOf(const SDL_Surface& surface) {
  const size_t bytes = size_t(surface.pitch) * size_t(surface.h);
  void* pixels = SDL_malloc(bytes);
  if (pixels == nullptr) return nullptr;
  std::memcpy(pixels, surface.pixels, bytes);
  SurfacePtr copy(SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface.w, surface.h, 32,
                                                     surface.pitch, surface.format->format));
  if (!copy) {
    SDL_free(pixels);
    return nullptr;
  }
  copy->flags &= ~Uint32(SDL_PREALLOC);  // the copy frees its rows with SDL_free
  return copy;
}

SurfacePtr newRgbaSurface(int width, int height) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!target) {
    log("render", "cannot make a %dx%d picture: %s", width, height, SDL_GetError());
    return nullptr;
  }
  // The renderer draws into this surface without owning it. target_ keeps it alive until after the
  // destructor's body has destroyed the renderer.
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
  if (renderer == nullptr) {
    log("render", "cannot make a software renderer: %s", SDL_GetError());
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(renderer, true, std::move(target)));
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, bool software) {
  const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (renderer == nullptr) {
    log("render", "cannot make a %s renderer for the window: %s",
        software ? "software" : "accelerated", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Renderer> result(new Renderer(renderer, true, nullptr));
  // A window draws every frame, so every picture loaded from now on will be needed soon.
  result->decodesAhead_ = true;
  Texture::beginDecodeAhead();
  // Its copies live in the driver; the pictures' own are not needed once uploaded.
  result->freesUploadedPixels_ = true;
  return result;
}

// The caller keeps ownership and must destroy the SDL renderer only after this object, whose
// destructor still frees the textures made on it.
std::unique_ptr<Renderer> Renderer::borrow(SDL_Renderer* renderer) {
  if (renderer == nullptr) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(renderer, false, nullptr));
}

Renderer::Renderer(SDL_Renderer* renderer, bool owned, SurfacePtr target)
    : renderer_(renderer), owned_(owned), target_(std::move(target)) {
  SDL_RendererInfo info;
  software_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Only notes the serial under the lock; the SDL copy waits for dropDeadTextures(), so it is
  // destroyed on the thread that draws.
  observer_ = Texture::addDestroyObserver([this](uint64_t serial) {
    std::lock_guard<std::mutex> lock(deadMutex_);
    dead_.push_back(serial);
  });
}

Renderer::~Renderer() {
  // The observer goes first, since it writes into this object. The copies go before the renderer,
  // because SDL_DestroyRenderer frees its textures and would leave the pointers here dangling.
  Texture::removeDestroyObserver(observer_);
  if (getCaptureRenderer() == this) setCaptureRenderer(nullptr);
  for (auto& [serial, copy] : gpuTextures_) {
    if (copy.texture != nullptr) SDL_DestroyTexture(copy.texture);
  }
  if (owned_) SDL_DestroyRenderer(renderer_);
  if (decodesAhead_) Texture::endDecodeAhead();
}

int Renderer::outputWidth() const {
  int width = 0;
  SDL_GetRendererOutputSize(renderer_, &width, nullptr);
  return width;
}

int Renderer::outputHeight() const {
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, nullptr, &height);
  return height;
}

void Renderer::drawFrame(const DrawList& list, Size design) {
  draw(list, design, outputWidth(), outputHeight());
  // A software target is read directly, so its queued work must land now.
  if (target_) SDL_RenderFlush(renderer_);
}

SurfacePtr Renderer::readPixels() {
  const int width = outputWidth();
  const int height = outputHeight();
  SurfacePtr picture = newRgbaSurface(width, height);
  if (!picture) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture->pixels,
                           picture->pitch) != 0) {
    log("render", "cannot read the picture back: %s", SDL_GetError());
    return nullptr;
  }
  return picture;
}

SurfacePtr Renderer::copyOfTarget() const { return target_ ? copyOf(*target_) : nullptr; }

SurfacePtr Renderer::renderToSurface(const DrawList& list, Size design, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (target_ && previous == nullptr && target_->w == width && target_->h == height) {
    drawFrame(list, design);
    return copyOfTarget();
  }
  // Anything else draws on a canvas of its own so the window's frame stays as it was.
  SDL_Texture* canvas =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (canvas == nullptr || SDL_SetRenderTarget(renderer_, canvas) != 0) {
    log("render", "cannot draw off screen at %dx%d: %s", width, height, SDL_GetError());
    if (canvas != nullptr) SDL_DestroyTexture(canvas);
    return nullptr;
  }
  draw(list, design, width, height);
  SurfacePtr picture = readPixels();
  SDL_SetRenderTarget(renderer_, previous);
  SDL_DestroyTexture(canvas);
  return picture;
}

void Renderer::draw(const DrawList& list, Size design, int width, int height) {
  dropDeadTextures();
  geometryCalls_ = 0;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (design.width <= 0 || design.height <= 0) return;

  const std::vector<DrawCommand>& commands = list.commands();
  const std::vector<DrawVertex>& source = list.vertices();
  order_.resize(commands.size());
  std::iota(order_.begin(), order_.end(), 0u);
  const auto byGlobalZ = [&commands](uint32_t a, uint32_t b) {
    return commands[a].globalZ < commands[b].globalZ;
  };
  if (!std::is_sorted(order_.begin(), order_.end(), byGlobalZ)) {
    std::stable_sort(order_.begin(), order_.end(), byGlobalZ);
  }

  // Design units, y up, to output pixels, y down; each axis on its own (exact fit).
  const PixelMapping mapping{float(width) / design.width, float(height) / design.height,
                             float(height)};
  vertices_.clear();
  vertices_.reserve(source.size());

  SDL_Texture* runTexture = nullptr;
  SDL_BlendMode runBlend = SDL_BLENDMODE_INVALID;
  size_t runStart = 0;
  const auto submitRun = [&] {
    const int count = int(vertices_.size() - runStart);
    if (count == 0) return;
    if (runTexture != nullptr) {
      SDL_SetTextureBlendMode(runTexture, runBlend);
    } else {
      SDL_SetRenderDrawBlendMode(renderer_, runBlend);
    }
    SDL_RenderGeometry(renderer_, runTexture, vertices_.data() + runStart, count, nullptr, 0);
    ++geometryCalls_;
  };
  // Checked before a texture is looked at, so a picture that cannot show is never decoded
  // or uploaded; the pictures this renderer has no copy of yet are decoded side by side and
  // uploaded as they come.
  std::erase_if(order_, [&](uint32_t index) {
    return !canShow(commands[index], &source[commands[index].firstVertex], mapping, width, height);
  });
  fresh_.clear();
  for (uint32_t index : order_) {
    const Texture* texture = commands[index].texture;
    if (texture != nullptr && !gpuTextures_.contains(texture->getSerial())) {
      fresh_.push_back(texture);
    }
  }
  Texture::decodeTogether(fresh_, [this](const Texture& texture) { gpuCopy(texture); });

  for (uint32_t index : order_) {
    const DrawCommand& command = commands[index];
    const GpuTexture* gpu = command.texture != nullptr ? &gpuCopy(*command.texture) : nullptr;
    // A texture SDL would not take is left out rather than drawn as a white box.
    if (gpu != nullptr && gpu->texture == nullptr) continue;
    SDL_Texture* texture = gpu != nullptr ? gpu->texture : nullptr;
    const SDL_BlendMode blend =
        blendFor(command, gpu == nullptr || gpu->opaque, &source[command.firstVertex]);
    if (texture != runTexture || blend != runBlend) {
      submitRun();
      runTexture = texture;
      runBlend = blend;
      runStart = vertices_.size();
    }
    appendCommand(command, source, mapping);
  }
  submitRun();
}

bool Renderer::canShow(const DrawCommand& command, const DrawVertex* vertices,
                       const PixelMapping& mapping, int width, int height) {
  if (command.vertexCount == 0) return false;
  bool anyAlpha = false;
  float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (uint32_t i = 0; i < command.vertexCount; ++i) {
    const DrawVertex& v = vertices[i];
    anyAlpha = anyAlpha || v.color.a != 0;
    const float x = v.position.x * mapping.scaleX;
    const float y = mapping.bottom - v.position.y * mapping.scaleY;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Alpha and additive blending both leave the output as it was where alpha is 0.
  if (!anyAlpha) return false;
  // A pixel's worth of margin, for the rounding of edges that only touch the output.
  constexpr float kMargin = 1;
  if (maxX < -kMargin || maxY < -kMargin || minX > float(width) + kMargin ||
      minY > float(height) + kMargin) {
    return false;
  }
  if (command.vertexCount == 6) {
    // Bottom-left, bottom-right, top-left first: a quad of no area covers no pixel.
    const Vec2 a = vertices[0].position, b = vertices[1].position, c = vertices[2].position;
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0) return false;
  }
  return true;
}

// Untextured commands arrive as opaque, so their vertex alphas decide; a single alpha of 254 is
// enough for blending.
SDL_BlendMode Renderer::blendFor(const DrawCommand& command, bool opaqueTexture,
                                 const DrawVertex* vertices) {
  if (command.blend == BlendMode::Additive) return SDL_BLENDMODE_ADD;
  if (!opaqueTexture) return SDL_BLENDMODE_BLEND;
  for (uint32_t i = 0; i < command.vertexCount; ++i) {
    if (vertices[i].color.a != 255) return SDL_BLENDMODE_BLEND;
  }
  // Nothing shows through: a plain copy gives the same pixels and is several times faster
  // on the software renderer, which matters most for full-screen backgrounds.
  return SDL_BLENDMODE_NONE;
}

void Renderer::appendCommand(const DrawCommand& command, const std::vector<DrawVertex>& source,
                             const PixelMapping& mapping) {
  const DrawVertex* in = &source[command.firstVertex];
  // A 480x320 design on 960x640 pixels has scales of 2 and a bottom of 640, so point (10, 100)
  // lands at (20, 440).
  const auto toPixels = [&mapping](const DrawVertex& v) {
    return SDL_Vertex{
        {v.position.x * mapping.scaleX, mapping.bottom - v.position.y * mapping.scaleY},
        {v.color.r, v.color.g, v.color.b, v.color.a},
        {v.texCoord.x, v.texCoord.y}};
  };
  // Six textured vertices are taken as one quad. Entries 3 and 4 repeat corners 2 and 1, so 0, 1,
  // 2 and 5 give all four corners.
  if (software_ && command.texture != nullptr && command.vertexCount == 6) {
    // Quads are laid out bottom-left, bottom-right, top-left, top-left, bottom-right, top-right.
    const SDL_Vertex corners[4] = {toPixels(in[0]), toPixels(in[1]), toPixels(in[2]),
                                   toPixels(in[5])};
    const int pieces = softwarePieces(corners, *command.texture);
    if (pieces > 1) {
      appendSubdivided(corners, pieces);
      return;
    }
  }
  for (uint32_t i = 0; i < command.vertexCount; ++i) vertices_.push_back(toPixels(in[i]));
}

int Renderer::softwarePieces(const SDL_Vertex corners[4], const Texture& texture) {
  const SDL_FPoint& bl = corners[0].position;
  const SDL_FPoint& br = corners[1].position;
  const SDL_FPoint& tl = corners[2].position;
  const SDL_FPoint& tr = corners[3].position;
  // SDL copies upright rectangles as rectangles; only turned quads take the triangle path.
  const bool upright = (bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y) ||
                       (bl.y == tl.y && br.y == tr.y && bl.x == br.x && tl.x == tr.x);
  if (upright) return 1;
  // The cross product of the two edges leaving the bottom-left corner is the area of the
  // parallelogram.
  const double area =
      std::abs(double(br.x - bl.x) * (tl.y - bl.y) - double(br.y - bl.y) * (tl.x - bl.x));
  double texel = 0;
  for (int i = 0; i < 4; ++i) {
    texel = std::max({texel, double(corners[i].tex_coord.x) * texture.getPixelsWide(),
                      double(corners[i].tex_coord.y) * texture.getPixelsHigh()});
  }
  // SDL 2.26's software triangle filler overflows (and reads outside the texture) once
  // the quad's area in pixels times its largest texel coordinate nears 2^29.
  constexpr double kSafeProduct = double(1 << 27);
  // Cutting each side into n divides a piece's area by n squared, while the piece at the far
  // texture edge keeps the largest texel coordinate; hence the square root. A turned 1000x1000
  // quad reaching texel 1024 has a product of 1.024e9, 7.6 times the limit of 134217728. The root
  // is 2.76, so it is cut 3 by 3 and each piece stays near 1.14e8.
  const double product = area * texel;
  return product < kSafeProduct ? 1 : int(std::ceil(std::sqrt(product / kSafeProduct)));
}

void Renderer::appendSubdivided(const SDL_Vertex corners[4], int pieces) {
  // The quad is a parallelogram, so interpolating its corners keeps the mapping exact and
  // neighbouring pieces share bit-identical edges.
  const auto at = [&corners](float s, float t) {
    // Here s runs from left to right and t from bottom to top, both from 0 to 1.
    const auto mix = [s, t](float bl, float br, float tl, float tr) {
      return (1 - t) * ((1 - s) * bl + s * br) + t * ((1 - s) * tl + s * tr);
    };
    const auto mixByte = [&mix](Uint8 bl, Uint8 br, Uint8 tl, Uint8 tr) {
      return Uint8(std::lround(mix(bl, br, tl, tr)));
    };
    const SDL_Vertex &a = corners[0], &b = corners[1], &c = corners[2], &d = corners[3];
    return SDL_Vertex{{mix(a.position.x, b.position.x, c.position.x, d.position.x),
                       mix(a.position.y, b.position.y, c.position.y, d.position.y)},
                      {mixByte(a.color.r, b.color.r, c.color.r, d.color.r),
                       mixByte(a.color.g, b.color.g, c.color.g, d.color.g),
                       mixByte(a.color.b, b.color.b, c.color.b, d.color.b),
                       mixByte(a.color.a, b.color.a, c.color.a, d.color.a)},
                      {mix(a.tex_coord.x, b.tex_coord.x, c.tex_coord.x, d.tex_coord.x),
                       mix(a.tex_coord.y, b.tex_coord.y, c.tex_coord.y, d.tex_coord.y)}};
  };
  const float step = 1.0f / float(pieces);
  for (int j = 0; j < pieces; ++j) {
    // The last edge is set to exactly 1, as pieces * step may round to slightly less or more and
    // miss the quad's own edge. Inner edges use the same product on both sides.
    const float t0 = float(j) * step, t1 = j + 1 == pieces ? 1.0f : float(j + 1) * step;
    for (int i = 0; i < pieces; ++i) {
      const float s0 = float(i) * step, s1 = i + 1 == pieces ? 1.0f : float(i + 1) * step;
      const SDL_Vertex bl = at(s0, t0), br = at(s1, t0), tl = at(s0, t1), tr = at(s1, t1);
      vertices_.insert(vertices_.end(), {bl, br, tl, tl, br, tr});
    }
  }
}

const Renderer::GpuTexture& Renderer::gpuCopy(const Texture& texture) {
  const uint64_t serial = texture.getSerial();
  if (auto it = gpuTextures_.find(serial); it != gpuTextures_.end()) return it->second;
  GpuTexture copy;
  SDL_Surface* surface = texture.pixelsForUpload();  // the first draw of a picture decodes it
  // A picture that did not decode was logged by its texture and draws nothing.
  if (surface == nullptr) return gpuTextures_.emplace(serial, copy).first->second;
  copy.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (copy.texture == nullptr) {
    log("render", "cannot upload %s: %s", texture.getKey().c_str(), SDL_GetError());
  } else {
    SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeLinear);
    copy.opaque = texture.isOpaque();
    if (freesUploadedPixels_) texture.releaseUploadedPixels();
  }
  // A failed upload is remembered too, so it is reported once and not retried every frame.
  return gpuTextures_.emplace(serial, copy).first->second;
}

void Renderer::dropDeadTextures() {
  std::vector<uint64_t> dead;
  {
    std::lock_guard<std::mutex> lock(deadMutex_);
    // Swapping keeps the lock short: the SDL textures are destroyed after it is released, so a
    // Texture dying meanwhile does not wait.
    dead.swap(dead_);
  }
  for (uint64_t serial : dead) {
    auto it = gpuTextures_.find(serial);
    // This renderer may not have drawn the texture, in which case it has no copy.
    if (it == gpuTextures_.end()) continue;
    if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
    gpuTextures_.erase(it);
  }
}

}  // namespace gv
