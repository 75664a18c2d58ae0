// Draws the stage's current frame into PNG files for `shot NAME`, and keeps a small labelled
// thumbnail of each so a run can end with one contact sheet of every shot.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"

class ShotRecorder {
 public:
  // Thumbnails fit this box, whatever the frame's shape.
  static constexpr int kThumbWidth = 180;
  static constexpr int kThumbHeight = 270;

  // Without a contact sheet to write, shots keep nothing once their file is written.
  explicit ShotRecorder(bool keepThumbnails = false) : keepThumbnails_(keepThumbnails) {}
  ~ShotRecorder();
  ShotRecorder(const ShotRecorder&) = delete;
  ShotRecorder& operator=(const ShotRecorder&) = delete;

  // A headless run, whose shots are its only drawn frames: each shot's file and thumbnail
  // are made by a thread of their own while the run goes on (at most kMostWaiting drawn
  // and not yet written), and screen captures draw with the shots' renderer, so a picture
  // is decoded and uploaded once for both.
  void setHeadless(bool headless) { headless_ = headless; }
  static constexpr size_t kMostWaiting = 1;
  // Shots are drawn at the frame size: the device's pixels the stage's view reports. False
  // when the file cannot be written (problem() says why) or, headless, when the frame could
  // not be drawn (a file that then fails is told by takeFailures); a path that holds
  // anything but a regular file is never written or renamed over.
  bool shoot(const std::string& path, const std::string& label);
  // Headless: the shots whose files could not be written since the last call, by label,
  // with why; each logged.
  struct Failure {
    std::string label, problem;
  };
  std::vector<Failure> takeFailures();
  // Waits for the shots still being written, then takeFailures.
  std::vector<Failure> finish();
  bool writeContactSheet(const std::string& path);
  const std::string& problem() const { return problem_; }
  // The thumbnails kept for the sheet.
  size_t count() const;
  // Drawn over the stage's frame in every shot: what the platform shows above the game.
  void setOverlay(std::function<void(gv::DrawList&)> overlay) { overlay_ = std::move(overlay); }

 private:
  struct Thumbnail {
    std::string label;
    gv::SurfacePtr picture;
  };
  struct Pending {
    std::string path;
    std::string label;
    gv::SurfacePtr picture;
  };
  bool refused(const std::string& path);
  // The file and, for a sheet, the thumbnail of one drawn frame; the reason when the file
  // fails, else empty.
  std::string write(const std::string& path, const std::string& label, const SDL_Surface& picture);
  void writeInOrder();

  bool keepThumbnails_;
  bool headless_ = false;
  std::unique_ptr<gv::Renderer> renderer_;
  std::function<void(gv::DrawList&)> overlay_;
  std::string problem_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> waiting_;  // under mutex_, like everything below
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<Failure> failed_;
  std::vector<Thumbnail> thumbnails_;
  std::thread writer_;
};
