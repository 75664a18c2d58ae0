// Draws the stage's current frame into PNG files for `shot NAME`, and keeps a small labelled
// thumbnail of each so a run can end with one contact sheet of every shot.
#pragma once

#include <functional>
#include <memory>
#include <string>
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
  // Shots are drawn at the frame size: the device's pixels the stage's view reports. False
  // when the file cannot be written (problem() says why); a path that holds anything but a
  // regular file is never written or renamed over.
  bool shoot(const std::string& path, const std::string& label);
  bool writeContactSheet(const std::string& path);
  const std::string& problem() const { return problem_; }
  // The thumbnails kept for the sheet.
  size_t count() const { return thumbnails_.size(); }
  // Drawn over the stage's frame in every shot: what the platform shows above the game.
  void setOverlay(std::function<void(gv::DrawList&)> overlay) { overlay_ = std::move(overlay); }

 private:
  struct Thumbnail {
    std::string label;
    gv::SurfacePtr picture;
  };
  bool keepThumbnails_;
  std::unique_ptr<gv::Renderer> renderer_;
  bool refused(const std::string& path);
  std::vector<Thumbnail> thumbnails_;
  std::function<void(gv::DrawList&)> overlay_;
  std::string problem_;
};
