/*
 * Turns the command line into a RunOptions by looking each argument up in one table, which also
 * produces the help text. A table row pairs an option's name with a small setter. The parser finds
 * the row, takes the next argument when the row asks for a value, and calls the setter, which
 * checks the text and stores it. Arguments are applied from left to right, so a repeated option
 * keeps its last value. Parsing stops at the first bad argument, with the earlier ones already
 * stored.
 */
#include "RunOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gv/host/Script.h"

namespace {

// The trailing %c catches leftovers: "640x960" fills two fields and passes, while "640x960px"
// fills three and is refused. `size` is written only on success, so a bad value leaves the
// caller's default in place.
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

// The whole text must be one number: strtod leaves `end` at the start when it read nothing, and
// short of the terminator when something follows, as in "5s". The isfinite test refuses "inf",
// "nan" and values that overflow, such as "1e999".
bool parseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

// Only the scheme is compared, and in lower case; what follows it is not looked at here.
bool isWebAddress(const char* text) {
  return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
}

// Stores an option's value (or notes its flag); false with the reason in `error`, which the
// parser prefixes with the option's name.
using Apply = bool (*)(const char* value, RunOptions& options, std::string& error);

// The member to set is a template argument, so each instantiation is a plain function of the Apply
// type and fits in the constant table. `value` is null for a flag and is not touched.
template <bool RunOptions::*flag>
bool setFlag(const char*, RunOptions& options, std::string&) {
  options.*flag = true;
  return true;
}

// An empty value is stored like any other, and for fields whose empty state means a default it
// acts as if the option had not been given.
template <std::string RunOptions::*text>
bool setText(const char* value, RunOptions& options, std::string&) {
  options.*text = value;
  return true;
}

template <std::string RunOptions::*text>
bool setWebAddress(const char* value, RunOptions& options, std::string& error) {
  if (!isWebAddress(value)) {
    error = std::string("expected an http:// or https:// address, got ") + value;
    return false;
  }
  options.*text = value;
  return true;
}

bool setSeed(const char* value, RunOptions& options, std::string& error) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise make a good seed fail.
  errno = 0;
  const long seed = std::strtol(value, &end, 10);
  if (end == value || *end != '\0') {
    error = std::string("not a whole number: ") + value;
    return false;
  }
  if (errno == ERANGE) {
    error = std::string("does not fit in a long: ") + value;
    return false;
  }
  options.seed = seed;
  return true;
}

bool setUntil(const char* value, RunOptions& options, std::string& error) {
  double seconds = 0;
  if (!parseDouble(value, seconds) || seconds < 0) {
    error = std::string("not a duration: ") + value;
    return false;
  }
  // Tested apart from the syntax so that a well-formed but too long duration gets its own message.
  // Zero is accepted.
  if (seconds > gv::Script::kMaxSeconds) {
    error = std::string("more than a simulated year: ") + value;
    return false;
  }
  options.until = seconds;
  return true;
}

bool setWindow(const char* value, RunOptions& options, std::string& error) {
  if (!parseSize(value, options.window)) {
    error = std::string("expected WxH, got ") + value;
    return false;
  }
  // The size alone cannot tell a given 640x960 from the default one, so the choice is recorded
  // separately.
  options.windowGiven = true;
  return true;
}

bool setBannerHeight(const char* value, RunOptions& options, std::string& error) {
  char* end = nullptr;
  const long height = std::strtol(value, &end, 10);
  // No errno test is needed: on overflow strtol returns the largest or smallest long, and the
  // range check refuses both.
  if (end == value || *end != '\0' || height <= 0 || height > 16384) {
    error = std::string("expected pixels 1 to 16384, got ") + value;
    return false;
  }
  options.java.bannerHeight = int(height);
  return true;
}

bool setAdClose(const char* value, RunOptions& options, std::string& error) {
  double seconds = 0;
  // The word is tested before the number, since parseDouble would refuse it. An empty adCloseAfter
  // stands for "never", which keeps it distinct from 0 seconds.
  if (std::strcmp(value, "never") == 0) {
    options.java.adCloseAfter.reset();
  } else if (parseDouble(value, seconds) && seconds >= 0) {
    options.java.adCloseAfter = seconds;
  } else {
    error = std::string("expected seconds or never, got ") + value;
    return false;
  }
  return true;
}

bool setGallery(const char* value, RunOptions& options, std::string&) {
  options.java.galleryDir = value;
  return true;
}

// HeadlessOnly does not make the parser refuse the option: it adds "headless: " to the help and
// makes the parser note the option's name in headlessOnly.
enum class Where { Both, HeadlessOnly };

// `value` decides both the usage text and the parsing: when it is null the setter receives a null
// pointer, so a setter that reads its argument needs a row with a value name.
struct Option {
  const char* name;
  const char* value;  // the value's name in the usage; null: a flag
  const char* help;   // lines of the usage; null: not listed
  Apply apply;
  Where where = Where::Both;
};

// Rows appear in the usage in this order. A help text may span lines split by '\n', and
// runOptionsUsage() indents the later ones. The -h row has no help text, so it works without being
// listed.
constexpr Option kOptions[] = {
    {"--headless", nullptr, "no window: the virtual clock, as fast as the machine goes",
     setFlag<&RunOptions::headless>},
    {"--start", "SCREEN", "the first screen by class name (e.g. GamePlaySceneProposal)",
     setText<&RunOptions::startScreen>},
    {"--script", "FILE",
     "commands to play, one a line (see README.md); its\n"
     "'# options:' line (a recording's) gives options not given here",
     setText<&RunOptions::scriptFile>, Where::HeadlessOnly},
    {"--trace", "FILE", "every observable effect as JSON lines", setText<&RunOptions::traceFile>},
    {"--shots", "DIR", "where a script's 'shot NAME' (and F12) write PNGs",
     setText<&RunOptions::shotsDir>},
    {"--sheet", "FILE", "one PNG with a thumbnail of every shot", setText<&RunOptions::sheetFile>,
     Where::HeadlessOnly},
    {"--record", "FILE",
     "write the input played as a runner script, each on its\n"
     "frame, with the options a replay needs (window or headless)",
     setText<&RunOptions::recordFile>},
    {"--seed", "N", "seed the C library's random source", setSeed},
    {"--until", "SECONDS", "run until this simulated time", setUntil, Where::HeadlessOnly},
    {"--window", "WxH",
     "window or headless frame size in pixels (default: 2 : 3,\n"
     "640x960 where the screen has room)",
     setWindow},
    {"--writable", "DIR", "the writable folder (the store, captures)",
     setText<&RunOptions::writableDir>},
    {"--assets", "DIR", "the asset pack (default: the build's)", setText<&RunOptions::assetDir>},
    {"--demo", nullptr, "the engine's demo screen instead of the game", setFlag<&RunOptions::demo>},
    {"--promo-url", "URL",
     "the promotion server's base address (https; http only to a\n"
     "loopback host unless the build allows cleartext)",
     setWebAddress<&RunOptions::promoUrl>},
    {"--privacy-url", "URL",
     "the privacy-policy page the main menu links to (http or\n"
     "https; default: the build's)",
     setWebAddress<&RunOptions::privacyUrl>},
    {"--stats", nullptr,
     "frame times at exit (logic, and drawing in the window);\n"
     "F3 shows them over the window",
     setFlag<&RunOptions::stats>},
    {"--banner-height", "PX",
     "the simulated Java side's banner height in device pixels\n"
     "(default: a twentieth of the frame height)",
     setBannerHeight},
    {"--ad-close", "S|never",
     "seconds the full-screen ad shows before it closes by\n"
     "itself (default 4.5); never: only a click closes it",
     setAdClose},
    {"--gallery", "DIR",
     "where savePhoto puts pictures (default: gallery/ in the\n"
     "writable folder)",
     setGallery},
    {"--verbose", nullptr,
     "the game's log lines on standard error too (the trace\n"
     "always has them)",
     setFlag<&RunOptions::verbose>},
    {"--help", nullptr, "this text", setFlag<&RunOptions::help>},
    {"-h", nullptr, nullptr, setFlag<&RunOptions::help>},
};

// Names must match exactly, so "--seed=5" is unknown; the value has to be the next argument.
const Option* findOption(const std::string& name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string runOptionsUsage() {
  std::string usage =
      "usage: gv_player [OPTION]...\n"
      "Plays GlimmerVeil in a window, or headless on a virtual clock with a script.\n";
  constexpr size_t kColumn = 18;
  for (const Option& option : kOptions) {
    if (option.help == nullptr) continue;
    std::string name = option.name;
    if (option.value != nullptr) name += std::string(" ") + option.value;
    // Pads short names to the column and never cuts a long one. "--seed N" grows from 8 to 18
    // characters, and "--banner-height PX" fills the 18 exactly; a longer name would push its
    // first help line to the right.
    name.resize(std::max(name.size(), kColumn), ' ');
    usage += "  " + name + " ";
    for (const char* line = option.help; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      // Two spaces before the name and one after it, plus the column, give the 21 characters that
      // later lines need to align with the first.
      if (line != option.help) usage += std::string(kColumn + 3, ' ');
      if (line == option.help && option.where == Where::HeadlessOnly) usage += "headless: ";
      usage.append(line, end).push_back('\n');
      // Steps over a newline but stays on the terminator, which ends the loop.
      line = *end == '\n' ? end + 1 : end;
    }
  }
  return usage;
}

bool parseRunOptions(int argc, char** argv, RunOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* option = findOption(arg);
    if (option == nullptr) {
      error = "unknown option " + arg;
      return false;
    }
    if (option->value != nullptr && i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: in "--seed --headless" the second word
    // becomes the seed's value, and setSeed refuses it.
    const char* value = option->value != nullptr ? argv[++i] : nullptr;
    // Only noted here, because --headless may still follow: "--until 5 --headless" ends with
    // headlessOnly set and headless true. The two can be compared only after the whole line is
    // parsed.
    if (option->where == Where::HeadlessOnly && options.headlessOnly.empty())
      options.headlessOnly = arg;
    if (!option->apply(value, options, error)) {
      error.insert(0, arg + ": ");
      return false;
    }
  }
  return true;
}
