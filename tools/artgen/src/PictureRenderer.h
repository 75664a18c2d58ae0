#pragma once
// Draws placeholder pictures from their manifest entries on software surfaces and saves
// them as PNG. Needs no video device: only the font engine and the image writer.

#include <SDL_surface.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ArtManifest.h"

typedef struct _TTF_Font TTF_Font;

namespace gv::artgen {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class PictureRenderer {
 public:
  // Opens the label font; check error() before rendering.
  explicit PictureRenderer(const std::filesystem::path& fontPath);
  ~PictureRenderer();
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;

  const std::string& error() const { return error_; }

  // An RGBA surface of the declared size; null (and error() set) only if SDL fails.
  SurfacePtr render(const PictureEntry& entry);

  // Writes next to `file` first and renames, so a failed run leaves no half-written PNG.
  bool save(SDL_Surface* surface, const std::filesystem::path& file);

 private:
  void drawLabel(SDL_Surface* target, const SDL_Rect& area, const std::string& text,
                 const Colour& behind, Uint8 alpha);

  TTF_Font* font_ = nullptr;
  bool ttfStarted_ = false;
  std::string error_;
};

}  // namespace gv::artgen
