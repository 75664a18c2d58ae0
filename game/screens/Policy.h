// The blank first screen of every start: writes the start values of the stored settings and
// hands over to the next screen 0.4 s after it has finished entering.
#pragma once

#include "base/loadAd.h"

namespace gv {
class Scene;
}

class Policy : public loadAd {
 public:
  static constexpr double kHandOverSeconds = 0.4;

  static Policy* create();
  static gv::Scene* createScene();
  // The start values, written straight to the store; also used by runs that skip this screen.
  static void writeStartValues();

  bool setUp() override;
  void onFadeInDone() override;
};
