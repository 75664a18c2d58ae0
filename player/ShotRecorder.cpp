#include "ShotRecorder.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "RunPaths.h"
#include "gv/render/DrawList.h"
#include "gv/render/PngWriter.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

constexpr int kLabelHeight = 22;
constexpr int kGap = 8;
constexpr int kColumns = 5;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontCloser {
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

}  // namespace

bool ShotRecorder::refused(const std::string& path) {
  problem_ = notAnOutputFile(path);
  if (!problem_.empty()) gv::log("player", "%s", problem_.c_str());
  return !problem_.empty();
}

bool ShotRecorder::shoot(const std::string& path, const std::string& label) {
  if (refused(path)) return false;
  gv::Stage& stage = gv::Stage::get();
  const gv::Size frame =
      stage.getView() != nullptr ? stage.getView()->getFrameSize() : gv::Size{640, 960};
  const int width = int(frame.width), height = int(frame.height);
  if (!renderer_ || renderer_->outputWidth() != width || renderer_->outputHeight() != height) {
    renderer_ = gv::Renderer::createSoftware(width, height);
    if (!renderer_) {
      problem_ =
          "no renderer for a " + std::to_string(width) + "x" + std::to_string(height) + " frame";
      return false;
    }
    // Shots are the only frames a headless run draws, so the pictures' own copies can go.
    renderer_->setFreesUploadedPixels(true);
  }
  gv::DrawList list;
  stage.buildDrawList(list);
  if (overlay_) overlay_(list);
  renderer_->drawFrame(list, stage.getVisibleSize());
  gv::SurfacePtr picture = renderer_->readPixels();
  if (!picture) {
    problem_ = "the frame could not be read back";
    return false;
  }
  std::string error;
  if (!gv::savePng(*picture, path, error)) {
    problem_ = path + ": " + error;
    gv::log("player", "cannot write shot %s: %s", path.c_str(), error.c_str());
    return false;
  }
  if (!keepThumbnails_) return true;
  const double scale = std::min(double(kThumbWidth) / width, double(kThumbHeight) / height);
  const int thumbWidth = std::clamp(int(std::lround(width * scale)), 1, kThumbWidth);
  const int thumbHeight = std::clamp(int(std::lround(height * scale)), 1, kThumbHeight);
  gv::SurfacePtr thumb(
      SDL_CreateRGBSurfaceWithFormat(0, thumbWidth, thumbHeight, 32, SDL_PIXELFORMAT_RGBA32));
  if (thumb) {
    SDL_Rect target{0, 0, thumbWidth, thumbHeight};
    SDL_BlitScaled(picture.get(), nullptr, thumb.get(), &target);
    thumbnails_.push_back({label, std::move(thumb)});
  }
  return true;
}

bool ShotRecorder::writeContactSheet(const std::string& path) {
  // The sheet comes after the last shot: the renderer's copies of the pictures can go first,
  // so the sheet does not raise the run's peak.
  renderer_.reset();
  if (refused(path)) return false;
  const int count = int(thumbnails_.size());
  const int columns = std::clamp(count, 1, kColumns);
  const int rows = std::max(1, (count + columns - 1) / columns);
  int tallest = thumbnails_.empty() ? kThumbWidth : 1;
  for (const Thumbnail& t : thumbnails_) tallest = std::max(tallest, t.picture->h);
  const int cellHeight = tallest + kLabelHeight;
  gv::SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kGap + columns * (kThumbWidth + kGap),
                                                      kGap + rows * (cellHeight + kGap), 32,
                                                      SDL_PIXELFORMAT_RGBA32));
  if (!sheet) {
    problem_ = "no picture of the sheet's size";
    return false;
  }
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 40, 40, 48, 255));
  const bool fonts = TTF_WasInit() != 0 || TTF_Init() == 0;
  std::unique_ptr<TTF_Font, FontCloser> font(fonts ? TTF_OpenFont(kFont, 14) : nullptr);
  for (int i = 0; i < count; ++i) {
    const Thumbnail& t = thumbnails_[size_t(i)];
    SDL_Rect cell{kGap + (i % columns) * (kThumbWidth + kGap),
                  kGap + (i / columns) * (cellHeight + kGap), t.picture->w, t.picture->h};
    SDL_BlitSurface(t.picture.get(), nullptr, sheet.get(), &cell);
    if (!font) continue;
    const std::string text = std::to_string(i + 1) + ". " + t.label;
    if (SDL_Surface* label =
            TTF_RenderUTF8_Blended(font.get(), text.c_str(), {235, 235, 235, 255})) {
      SDL_Rect where{cell.x + 2, cell.y + cell.h + 3, label->w, label->h};
      SDL_BlitSurface(label, nullptr, sheet.get(), &where);
      SDL_FreeSurface(label);
    }
  }
  if (!font) gv::log("player", "contact sheet without labels: cannot open %s", kFont);
  std::string error;
  if (!gv::savePng(*sheet, path, error)) {
    problem_ = path + ": " + error;
    gv::log("player", "cannot write contact sheet %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}
