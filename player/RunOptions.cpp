#include "RunOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool parseSize(const char* text, gv::Size& size) {
  int w = 0, h = 0;
  char extra = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0 || w > 16384 ||
      h > 16384) {
    return false;
  }
  size = {float(w), float(h)};
  return true;
}

bool parseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

}  // namespace

const char* runOptionsUsage() {
  return "usage: gv_player [--headless] [--start SCREEN] [--script FILE] [--trace FILE]\n"
         "                 [--shots DIR] [--sheet FILE] [--seed N] [--until SECONDS]\n"
         "                 [--window WxH] [--writable DIR] [--assets DIR] [--demo]\n"
         "                 [--promo-url URL]\n";
}

bool parseRunOptions(int argc, char** argv, RunOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--start") {
      if (!value(v)) return false;
      options.startScreen = v;
    } else if (arg == "--script") {
      if (!value(v)) return false;
      options.scriptFile = v;
    } else if (arg == "--trace") {
      if (!value(v)) return false;
      options.traceFile = v;
    } else if (arg == "--shots") {
      if (!value(v)) return false;
      options.shotsDir = v;
    } else if (arg == "--sheet") {
      if (!value(v)) return false;
      options.sheetFile = v;
    } else if (arg == "--writable") {
      if (!value(v)) return false;
      options.writableDir = v;
    } else if (arg == "--assets") {
      if (!value(v)) return false;
      options.assetDir = v;
    } else if (arg == "--promo-url") {
      if (!value(v)) return false;
      const std::string url = v;
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "--promo-url: expected an http:// or https:// address, got " + url;
        return false;
      }
      options.promoUrl = url;
    } else if (arg == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      const long seed = std::strtol(v, &end, 10);
      if (end == v || *end != '\0') {
        error = std::string("--seed: not a whole number: ") + v;
        return false;
      }
      options.seed = seed;
    } else if (arg == "--until") {
      double seconds = 0;
      if (!value(v)) return false;
      if (!parseDouble(v, seconds) || seconds < 0) {
        error = std::string("--until: not a duration: ") + v;
        return false;
      }
      options.until = seconds;
    } else if (arg == "--window") {
      if (!value(v)) return false;
      if (!parseSize(v, options.window)) {
        error = std::string("--window: expected WxH, got ") + v;
        return false;
      }
      options.windowGiven = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}
