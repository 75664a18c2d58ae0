// The blank first screen of every start: writes the start values of the stored settings and
// hands over to the splash 0.4 s after it has finished entering. It shows nothing and takes
// no input.
#pragma once

#include "base/Screen.h"

class Policy : public Screen<Policy> {
 public:
  static constexpr double kHandOverSeconds = 0.4;

  // The start values, written straight to the store; also used by runs that skip this screen.
  static void writeStartValues();

  bool setUp() override;
  void onFadeInDone() override;
};
