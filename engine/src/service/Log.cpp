/*
 * Formats a tagged printf-style message once, then gives it to stderr, unless echo is off, and to
 * the sink if one is set.
 */
#include "gv/service/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace gv {

namespace {
LogSink& sink() {
  static LogSink instance;
  return instance;
}
bool echo = true;
}  // namespace

void setLogSink(LogSink newSink) { sink() = std::move(newSink); }
void setLogEcho(bool on) { echo = on; }

void log(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so it gets a copy and the original is left for the real
  // formatting.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (length > 0) {
    line.resize(size_t(length));
    std::vsnprintf(line.data(), size_t(length) + 1, format, args);
  }
  va_end(args);
  if (echo)
    std::fprintf(stderr, "[%s] %s%s", tag, line.c_str(),
                 (!line.empty() && line.back() == '\n') ? "" : "\n");
  // The sink gets the bare line, without the tag prefix or an added newline.
  if (sink()) sink()(tag, line);
}

}  // namespace gv
