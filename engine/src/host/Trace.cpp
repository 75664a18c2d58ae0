/*
 * Keeps a list of timed events in the order they were recorded, which can be searched by kind and
 * name or written out as one JSON object per line. In the searches an empty name matches every
 * name.
 */
#include "gv/host/Trace.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>

namespace gv {

void Trace::record(std::string kind, std::string name, std::string value) {
  events_.push_back({clock_ ? clock_() : 0.0, std::move(kind), std::move(name), std::move(value)});
  // Called after storing, so the observer finds the event already in the list.
  if (observer_) observer_(events_.back());
}

std::vector<TraceEvent> Trace::find(std::string_view kind, std::string_view name) const {
  std::vector<TraceEvent> result;
  for (const TraceEvent& e : events_) {
    if (e.kind == kind && (name.empty() || e.name == name)) result.push_back(e);
  }
  return result;
}

size_t Trace::count(std::string_view kind, std::string_view name) const {
  size_t n = 0;
  for (const TraceEvent& e : events_) n += e.kind == kind && (name.empty() || e.name == name);
  return n;
}

double Trace::timeOf(std::string_view kind, std::string_view name, double from) const {
  for (const TraceEvent& e : events_) {
    // The small slack still matches an event whose summed frame times fall a rounding error short
    // of from.
    if (e.time + 1e-9 >= from && e.kind == kind && (name.empty() || e.name == name)) return e.time;
  }
  return -1;
}

std::string Trace::toJsonLine(const TraceEvent& event) {
  json_t* object = json_object();
  // Milliseconds rounded: traces of the same run compare equal as text.
  json_object_set_new(object, "t", json_real(std::round(event.time * 1000) / 1000));
  json_object_set_new(object, "kind", json_string(event.kind.c_str()));
  json_object_set_new(object, "name", json_string(event.name.c_str()));
  if (!event.value.empty()) json_object_set_new(object, "value", json_string(event.value.c_str()));
  char* text = json_dumps(object, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(10));
  json_decref(object);
  // json_dumps returns null on failure, which gives an empty object here; otherwise the caller
  // owns the text and must free it.
  std::string line = text != nullptr ? text : "{}";
  free(text);
  return line;
}

bool Trace::writeJsonLines(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (const TraceEvent& e : events_) std::fprintf(file, "%s\n", toJsonLine(e).c_str());
  // Closing flushes what is still buffered, so a failure there also makes the result false.
  return std::fclose(file) == 0;
}

}  // namespace gv
