// The window run's trace on disk as it grows: one JSON line an event, flushed as it is
// recorded, so a run that crashes or is killed keeps everything up to that moment.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace gv {
class Trace;
}

class TraceFile {
 public:
  // False (with nothing written) when the file cannot be created.
  bool open(const std::string& path);
  // Writes the events recorded so far, then each new one, until stop().
  void follow(gv::Trace& trace);
  // Detaches from the trace; call before the trace goes. The file closes with this object.
  void stop();
  ~TraceFile() { stop(); }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  gv::Trace* trace_ = nullptr;
};
