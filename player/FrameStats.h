// Frame times of a run, for --stats: how long each frame's logic (the stage's tick) and
// drawing (through the present) took, summed up at exit as median, p99 and worst, with the
// worst frame and every frame over the 60 and 30 frames-a-second budgets named by its time
// and screen. The window shows the
// same summary as an overlay on a key.
#pragma once

#include <string>
#include <vector>

class FrameStats {
 public:
  static constexpr double kFastBudgetMs = 1000.0 / 60;
  static constexpr double kBudgetMs = 1000.0 / 30;

  // `drawMs` below 0: the frame was not drawn (a headless run).
  void add(double atSeconds, const std::string& screen, double logicMs, double drawMs = -1);
  size_t frameCount() const { return frames_.size(); }

  // The report printed at exit; drawing figures only when frames were drawn.
  std::string report() const;
  // A few short lines for the window's overlay.
  std::vector<std::string> summary() const;

 private:
  struct Frame {
    double at;
    std::string screen;
    double logicMs;
    double drawMs;
    double totalMs() const { return logicMs + (drawMs > 0 ? drawMs : 0); }
  };
  struct Spread {
    double median = 0, p99 = 0, worst = 0;
  };
  template <class Pick>
  Spread spread(Pick pick) const;
  bool drawn() const;

  std::vector<Frame> frames_;
};
