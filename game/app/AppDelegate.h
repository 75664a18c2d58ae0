// The application delegate the platform calls: surface attributes, the launch (view, frame
// interval, design size, search paths, first screen) and the background and foreground
// calls, which only stop and restart the frame loop.
#pragma once

#include <string>

#include "gv/service/Application.h"

class AppDelegate : public gv::Application {
 public:
  static constexpr double kFrameInterval = 1.0 / 30;
  static constexpr float kDesignWidth = 640;
  static constexpr float kDesignHeight = 960;
  static constexpr const char* kViewName = "thisGame";

  // `startScreen`: a class name of the screen table to run first, after the start values;
  // empty starts the game as a device does, from the policy screen.
  explicit AppDelegate(std::string startScreen = "");

  void initSurfaceAttributes() override;
  bool onLaunch() override;
  void onBackground() override;
  void onForeground() override;

 private:
  std::string startScreen_;
};
