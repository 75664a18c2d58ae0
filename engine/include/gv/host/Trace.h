// Every observable effect of a run, in order, with the simulated time: scene changes,
// sounds, store writes, addresses opened, log lines, bridge messages, captures, the exit.
// Tests query it; the runner writes it as JSON lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gv {

struct TraceEvent {
  double time = 0;
  std::string kind;   // "scene", "effect", "effect-stop", "effect-stop-all", "music",
                      // "music-volume", "music-stop", "store", "url", "log", "exit", ...
  std::string name;   // what it concerns: a class, a file, a key, a tag
  std::string value;  // details: "loop", a volume, a stored value, a log line
};

class Trace {
 public:
  void record(std::string kind, std::string name, std::string value = {});
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  void setObserver(std::function<void(const TraceEvent&)> observer) {
    observer_ = std::move(observer);
  }

  const std::vector<TraceEvent>& events() const { return events_; }
  void clear() { events_.clear(); }
  // Events of `kind` (and `name`, when given), in order.
  std::vector<TraceEvent> find(std::string_view kind, std::string_view name = {}) const;
  size_t count(std::string_view kind, std::string_view name = {}) const;
  // The time of the first matching event at or after `from`, or -1.
  double timeOf(std::string_view kind, std::string_view name, double from = 0) const;

  static std::string toJsonLine(const TraceEvent& event);
  bool writeJsonLines(const std::string& path) const;

 private:
  std::vector<TraceEvent> events_;
  std::function<double()> clock_;
  std::function<void(const TraceEvent&)> observer_;
};

}  // namespace gv
