/*
 * Keeps one record per frame and works out its figures only when asked. summary turns the records
 * into medians, high percentiles and counts over two budgets; report wraps those lines and names
 * the slow frames one by one. A negative drawing time marks a frame that was not drawn, and totals
 * count it as zero.
 */
#include "FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A pattern may use fewer than three values, as snprintf ignores surplus arguments. Text past 159
// characters is cut.
std::string format(const char* pattern, double a, double b, double c) {
  char line[160];
  std::snprintf(line, sizeof line, pattern, a, b, c);
  return line;
}

}  // namespace

void FrameStats::add(double atSeconds, const std::string& screen, double logicMs, double drawMs) {
  // Most frames share their screen's name: the string's buffer is shared by copy.
  if (!frames_.empty() && frames_.back().screen == screen) {
    frames_.push_back({atSeconds, frames_.back().screen, logicMs, drawMs});
  } else {
    frames_.push_back({atSeconds, screen, logicMs, drawMs});
  }
}

template <class Pick>
FrameStats::Spread FrameStats::spread(Pick pick) const {
  std::vector<double> values;
  values.reserve(frames_.size());
  for (const Frame& frame : frames_) values.push_back(pick(frame));
  // Without this, size() - 1 below would wrap round when there are no frames.
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const auto at = [&values](double share) {
    // The index is the share of the count, rounded down and kept within the list: with 50 frames
    // the median is index 25 and p99 index 49 (49.5 rounded down), here also the worst.
    return values[std::min(values.size() - 1, size_t(std::floor(share * double(values.size()))))];
  };
  return {at(0.5), at(0.99), values.back()};
}

bool FrameStats::drawn() const {
  return std::any_of(frames_.begin(), frames_.end(),
                     [](const Frame& frame) { return frame.drawMs >= 0; });
}

std::vector<std::string> FrameStats::summary() const {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(frames_.size()) + " frames");
  const Spread logic = spread([](const Frame& f) { return f.logicMs; });
  lines.push_back(
      format("logic   median %.2f  p99 %.2f  worst %.2f ms", logic.median, logic.p99, logic.worst));
  if (drawn()) {
    const Spread drawing = spread([](const Frame& f) { return std::max(0.0, f.drawMs); });
    lines.push_back(format("drawing median %.2f  p99 %.2f  worst %.2f ms", drawing.median,
                           drawing.p99, drawing.worst));
  }
  size_t overFast = 0, over = 0;
  for (const Frame& frame : frames_) {
    // The counts overlap: a 20 ms frame adds to the first only, a 40 ms frame to both.
    overFast += frame.totalMs() > kFastBudgetMs ? 1 : 0;
    over += frame.totalMs() > kBudgetMs ? 1 : 0;
  }
  lines.push_back(std::to_string(overFast) + " over 16.7 ms, " + std::to_string(over) +
                  " over 33.3 ms");
  return lines;
}

std::string FrameStats::report() const {
  std::string text = "frame statistics";
  text += drawn() ? " (logic and drawing):\n" : " (logic; nothing drawn headless):\n";
  for (const std::string& line : summary()) text += "  " + line + "\n";
  const auto named = [](const Frame& frame) {
    return format("%.3f s, %.2f ms in ", frame.at, frame.totalMs(), 0) +
           (frame.screen.empty() ? std::string("no screen") : frame.screen) + "\n";
  };
  const auto worst =
      std::max_element(frames_.begin(), frames_.end(),
                       [](const Frame& a, const Frame& b) { return a.totalMs() < b.totalMs(); });
  if (worst != frames_.end()) text += "  worst frame: " + named(*worst);
  for (const double budget : {kFastBudgetMs, kBudgetMs}) {
    // A frame over both budgets is listed twice, once per budget, each list in the order the
    // frames ran.
    for (const Frame& frame : frames_) {
      if (frame.totalMs() <= budget) continue;
      text += format("  over %.1f ms: ", budget, 0, 0) + named(frame);
    }
  }
  return text;
}
