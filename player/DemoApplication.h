// The engine's own demo: a screen that exercises nodes, actions and touches, so the player
// does something real without the game. Started with --demo.
#pragma once

#include "gv/service/Application.h"

class DemoApplication : public gv::Application {
 public:
  bool onLaunch() override;
  void onBackground() override;
  void onForeground() override;
};
