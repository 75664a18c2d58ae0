// The debug log: a tag and a printf-style line. Lines go to standard error and the trace.
#pragma once

#include <functional>
#include <string>

namespace gv {

void log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces where log lines go (the host routes them into its trace); null restores stderr.
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);
// Also print to standard error (on by default; tests turn it off to keep output short).
void setLogEcho(bool echo);

}  // namespace gv
