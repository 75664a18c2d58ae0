/*
 * Mirrors a trace into a file through the trace's observer, one flushed line for each event.
 */
#include "TraceFile.h"

#include "gv/host/Trace.h"

bool TraceFile::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "w"));
  return file_ != nullptr;
}

void TraceFile::follow(gv::Trace& trace) {
  if (!file_) return;
  trace_ = &trace;
  // This holds the bare file pointer, so the observer must be removed before the file closes; the
  // destructor's stop() does that.
  auto write = [file = file_.get()](const gv::TraceEvent& event) {
    std::fprintf(file, "%s\n", gv::Trace::toJsonLine(event).c_str());
    std::fflush(file);
  };
  // Past events go first, which keeps the lines in recorded order.
  for (const gv::TraceEvent& event : trace.events()) write(event);
  trace.setObserver(write);
}

void TraceFile::stop() {
  if (trace_ != nullptr) trace_->setObserver(nullptr);
  trace_ = nullptr;
}
