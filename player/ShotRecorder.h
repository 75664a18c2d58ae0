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
#include <utility>
#include <vector>

#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"

class ShotRecorder {
 public:
  // Thumbnails fit this box, whatever the frame's shape.
  static constexpr int kThumbWidth = 180;
  static constexpr int kThumbHeight = 270;
  // Shots drawn but not yet written, in a headless run; the next shot waits beyond them.
  static constexpr size_t kMostWaiting = 1;

  // Without a contact sheet to write, shots keep nothing once their file is written.
  explicit ShotRecorder(bool keepThumbnails = false) : keepThumbnails_(keepThumbnails) {}
  ~ShotRecorder();
  ShotRecorder(const ShotRecorder&) = delete;
  ShotRecorder& operator=(const ShotRecorder&) = delete;

  // A headless run, whose shots are its only drawn frames: each shot's file and thumbnail
  // are made by a thread of their own while the run goes on, and screen captures draw with
  // the shots' renderer, so a picture is decoded and uploaded once for both.
  void setHeadless(bool headless) { headless_ = headless; }
  // Shots are drawn at the frame size: the device's pixels the stage's view reports. False
  // when the frame could not be drawn or, unless headless, its file not written.
  bool shoot(const std::string& path, const std::string& label);
  // The paths of the shots that could not be written since the last call, each logged.
  std::vector<std::string> takeFailures();
  // Waits for the shots still being written, then takeFailures.
  std::vector<std::string> finish();
  bool writeContactSheet(const std::string& path);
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
  // The file and, for a sheet, the thumbnail of one drawn frame; false when the file fails.
  bool write(const std::string& path, const std::string& label, const SDL_Surface& picture);
  void writeInOrder();

  bool keepThumbnails_;
  bool headless_ = false;
  std::unique_ptr<gv::Renderer> renderer_;
  std::function<void(gv::DrawList&)> overlay_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> waiting_;  // under mutex_, like everything below
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<std::pair<std::string, std::string>> failed_;  // path, reason
  std::vector<Thumbnail> thumbnails_;
  std::thread writer_;
};
