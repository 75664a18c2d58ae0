// A story scene played by its step table: each row is what the player does, when task
// input opens again afterwards and which step the scene is then on. The scene tests name
// their rows; this plays them.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "GameFixture.h"

namespace gv::test {

template <class StoryScene>
class StepTableFixture : public GameFixture {
 protected:
  struct Row {
    const char* name;
    std::function<void()> act;
    double opensAfter;  // seconds after the frame that took the input; 0: input stays open
    int stepAfter;
  };

  // Where a wait of the scene ends: the first whole frame at or after `seconds`.
  static double w(double seconds) { return std::ceil(seconds * 30 - 0.03) / 30; }

  virtual std::vector<Row> rows() = 0;

  // Plays the rows not played yet, up to `rowCount`, each until input has opened again.
  void playTo(size_t rowCount) {
    const std::vector<Row> all = rows();
    for (size_t i = played; i < rowCount; ++i, ++played) {
      if (all[i].act) all[i].act();
      for (int n = 0; n < 30 * 30 && !scene->touchGate; ++n) host->step();
      ASSERT_TRUE(scene->touchGate) << all[i].name;
      ASSERT_EQ(scene->step, all[i].stepAfter) << all[i].name;
    }
  }
  // Plays one row and checks that task input opens exactly `opensAfter` later, not a frame
  // sooner. `onLastFrame` plays the frame it opens on (a touch posted there comes too early).
  void playRowToItsFrame(const Row& row, const std::function<void()>& onLastFrame = {}) {
    if (row.act) row.act();
    if (row.opensAfter > 0) {
      host->step(int(std::lround(row.opensAfter * 30)) - 1);
      EXPECT_FALSE(scene->touchGate) << "still closed one frame before";
      if (onLastFrame) {
        onLastFrame();
      } else {
        host->step(1);
      }
    }
    EXPECT_TRUE(scene->touchGate) << "open after " << row.opensAfter << " s";
    EXPECT_EQ(scene->step, row.stepAfter);
  }
  size_t wrongTaps() const { return host->trace().count("effect", "wrong_tap1.mp3"); }

  StoryScene* scene = nullptr;
  size_t played = 0;
};

}  // namespace gv::test
