/*
 * Draws the stage into a software renderer and saves the frame as a PNG, optionally keeping
 * thumbnails for one contact sheet. With a window, a shot is written before shoot() returns. In a
 * headless run, shoot() queues a copy of the frame and one writer thread saves the copies in
 * order. The queue, the writer's state, the failures and the thumbnails are shared under mutex_,
 * and changed_ announces every change that a waiting side depends on. Results are complete only
 * after finish(), which the sheet and the destructor therefore call first.
 */
#include "ShotRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "FontLibrary.h"
#include "RunPaths.h"
#include "gv/render/DrawList.h"
#include "gv/render/PngWriter.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

// Height of the strip under each row of thumbnails that holds the labels.
constexpr int kLabelHeight = 22;
constexpr int kGap = 8;
constexpr int kColumns = 5;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const FontLibrary* fonts(std::string& why) { return FontLibrary::get(why); }

// Lets a unique_ptr own a font. The pointer does not call it when empty, so a font that failed to
// open needs no closing.
struct FontCloser {
  void operator()(TTF_Font* font) const {
    std::string why;
    fonts(why)->CloseFont(font);  // a font was opened, so the library is there
  }
};

}  // namespace

// Also clears problem_ when the path is fine, so a message from an earlier shot does not linger.
bool ShotRecorder::refused(const std::string& path) {
  problem_ = notAnOutputFile(path);
  if (!problem_.empty()) gv::log("player", "%s", problem_.c_str());
  return !problem_.empty();
}

ShotRecorder::~ShotRecorder() {
  finish();
  {
    // Set under the lock so that the writer cannot test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  // Unregisters only our own renderer; another one may have been set since. It must happen here,
  // before the member is destroyed and the global pointer dangles.
  if (renderer_ && gv::getCaptureRenderer() == renderer_.get()) gv::setCaptureRenderer(nullptr);
}

// In a headless run true means that the shot was queued, not that the file exists; a write that
// fails later comes out of finish() or takeFailures().
bool ShotRecorder::shoot(const std::string& path, const std::string& label) {
  if (refused(path)) return false;
  gv::Stage& stage = gv::Stage::get();
  const gv::Size frame =
      stage.getView() != nullptr ? stage.getView()->getFrameSize() : gv::Size{640, 960};
  const int width = int(frame.width), height = int(frame.height);
  // The renderer is kept between shots and replaced only when the frame's size changes.
  if (!renderer_ || renderer_->outputWidth() != width || renderer_->outputHeight() != height) {
    // The assignment below destroys the old renderer, so the global pointer to it has to go first.
    if (renderer_ && gv::getCaptureRenderer() == renderer_.get()) gv::setCaptureRenderer(nullptr);
    renderer_ = gv::Renderer::createSoftware(width, height);
    if (!renderer_) {
      problem_ =
          "no renderer for a " + std::to_string(width) + "x" + std::to_string(height) + " frame";
      return false;
    }
    // Shots are the only frames a headless run draws, so the pictures' own copies can go.
    renderer_->setFreesUploadedPixels(true);
    if (headless_) gv::setCaptureRenderer(renderer_.get());
  }
  gv::DrawList list;
  stage.buildDrawList(list);
  if (overlay_) overlay_(list);
  renderer_->drawFrame(list, stage.getVisibleSize());
  if (!headless_) {
    problem_ = write(path, label, *renderer_->targetSurface());
    return problem_.empty();
  }
  // The next shot draws over the renderer's target while the writer may still be encoding this
  // one, so the queue needs its own copy.
  gv::SurfacePtr picture = renderer_->copyOfTarget();
  if (!picture) {
    problem_ = "the frame could not be copied";
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Holds the run back when the disk is slower than the drawing, which bounds the memory in
  // copies. The picture being written has left the queue and is not counted.
  changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
  waiting_.push_back({path, label, std::move(picture)});
  // The thread starts with the first queued shot. It blocks on mutex_ until this function lets go.
  if (!writer_.joinable()) writer_ = std::thread([this] { writeInOrder(); });
  changed_.notify_all();
  return true;
}

void ShotRecorder::writeInOrder() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // The wait ends for work or for stopping, so an empty queue here means stopping; shots still
    // queued at that point are written first.
    if (waiting_.empty()) break;
    Pending shot = std::move(waiting_.front());
    waiting_.pop_front();
    // Set under the same lock as the removal, so finish() cannot see an empty queue and an idle
    // writer while a picture is in between.
    writing_ = true;
    changed_.notify_all();
    // write() locks mutex_ itself to add a thumbnail, and would deadlock if it were still held. It
    // also lets shoot() queue more during the encoding.
    lock.unlock();
    std::string problem = write(shot.path, shot.label, *shot.picture);
    // Frees the pixels before finish() can learn that the writer is idle.
    shot.picture.reset();
    lock.lock();
    if (!problem.empty()) failed_.push_back({shot.label, std::move(problem)});
    writing_ = false;
    changed_.notify_all();
  }
  lock.unlock();
  SDL_TLSCleanup();  // SDL keeps an error message per thread
}

// Waits for the queue to empty and the last write to end, then hands over the failures. Returns at
// once when nothing was queued. The lock is released first because takeFailures() takes it again.
std::vector<ShotRecorder::Failure> ShotRecorder::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
  }
  return takeFailures();
}

std::vector<ShotRecorder::Failure> ShotRecorder::takeFailures() {
  std::vector<Failure> failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap leaves the shared list empty, so each failure is logged and returned once.
    failed.swap(failed_);
  }
  for (const Failure& failure : failed) {
    gv::log("player", "cannot write shot %s", failure.problem.c_str());
  }
  return failed;
}

// Counts thumbnails, not files: it stays 0 when none are kept, and shots still in the queue are
// missing.
size_t ShotRecorder::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return thumbnails_.size();
}

// Runs on the writer thread in a headless run and on the caller's otherwise, so it returns its
// problem instead of setting problem_. A thumbnail that cannot be made is not a failure of the
// shot.
std::string ShotRecorder::write(const std::string& path, const std::string& label,
                                const SDL_Surface& picture) {
  std::string error;
  if (!gv::savePng(picture, path, error)) {
    std::string problem = path + ": " + error;
    // Headless failures are logged by takeFailures() instead.
    if (!headless_) gv::log("player", "cannot write shot %s", problem.c_str());
    return problem;
  }
  if (!keepThumbnails_) return "";
  const int width = picture.w, height = picture.h;
  // The smaller ratio keeps the whole frame inside the box: a frame twice as wide and three times
  // as high as the box is scaled by a third.
  const double scale = std::min(double(kThumbWidth) / width, double(kThumbHeight) / height);
  // A very narrow frame could round to 0 pixels, hence the lower bound of 1.
  const int thumbWidth = std::clamp(int(std::lround(width * scale)), 1, kThumbWidth);
  const int thumbHeight = std::clamp(int(std::lround(height * scale)), 1, kThumbHeight);
  // Scaled in the frame's own format, then only the small picture is converted.
  gv::SurfacePtr scaled(
      SDL_CreateRGBSurfaceWithFormat(0, thumbWidth, thumbHeight, 32, picture.format->format));
  if (!scaled) return "";
  SDL_Rect target{0, 0, thumbWidth, thumbHeight};
  SDL_BlitScaled(const_cast<SDL_Surface*>(&picture), nullptr, scaled.get(), &target);
  gv::SurfacePtr thumb(SDL_ConvertSurfaceFormat(scaled.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!thumb) return "";
  std::lock_guard<std::mutex> lock(mutex_);
  thumbnails_.push_back({label, std::move(thumb)});
  return "";
}

// Failures collected by this finish() are logged but not returned, so a caller that wants the list
// asks for it beforehand.
bool ShotRecorder::writeContactSheet(const std::string& path) {
  finish();
  // The sheet comes after the last shot: the renderer's copies of the pictures can go first,
  // so the sheet does not raise the run's peak.
  if (renderer_ && gv::getCaptureRenderer() == renderer_.get()) gv::setCaptureRenderer(nullptr);
  renderer_.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  if (refused(path)) return false;
  const int count = int(thumbnails_.size());
  const int columns = std::clamp(count, 1, kColumns);
  // Rounds up: 7 thumbnails give 5 columns and (7 + 4) / 5 = 2 rows. With none, the sheet is still
  // one blank cell.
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
  std::string why;
  std::unique_ptr<TTF_Font, FontCloser> font(FontLibrary::openFont(kFont, 14, why));
  for (int i = 0; i < count; ++i) {
    const Thumbnail& t = thumbnails_[size_t(i)];
    // Fills row by row: with 5 columns, index 6 lands in column 1 of row 1, both counted from 0.
    SDL_Rect cell{kGap + (i % columns) * (kThumbWidth + kGap),
                  kGap + (i / columns) * (cellHeight + kGap), t.picture->w, t.picture->h};
    SDL_BlitSurface(t.picture.get(), nullptr, sheet.get(), &cell);
    // Labels are optional: without the font the thumbnails are still placed and the sheet is
    // saved.
    if (!font) continue;
    const std::string text = std::to_string(i + 1) + ". " + t.label;
    if (SDL_Surface* label =
            fonts(why)->RenderUTF8_Blended(font.get(), text.c_str(), {235, 235, 235, 255})) {
      // Placed under this thumbnail's own height, so the label of a short picture sits higher than
      // its neighbours'.
      SDL_Rect where{cell.x + 2, cell.y + cell.h + 3, label->w, label->h};
      SDL_BlitSurface(label, nullptr, sheet.get(), &where);
      SDL_FreeSurface(label);
    }
  }
  if (!font) {
    gv::log("player", "contact sheet without labels: cannot open %s: %s", kFont, why.c_str());
  }
  std::string error;
  if (!gv::savePng(*sheet, path, error)) {
    problem_ = path + ": " + error;
    gv::log("player", "cannot write contact sheet %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return true;
}
