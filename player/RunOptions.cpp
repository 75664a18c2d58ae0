/*
 * Turns the command line into a RunOptions, checking values as it goes, and holds the usage text.
 * A single left-to-right pass handles the arguments: flags set a bool, while the other options
 * fetch the following word through a local lambda, so an option given twice keeps its later value.
 * The first bad argument ends the pass with a message and leaves what was parsed before it in
 * `options`. InputRecorder::headerOptions() sends a script's option words through the same parser,
 * so tightening a rule here can make existing recordings unplayable.
 */
#include "RunOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gv/host/Script.h"

namespace {

// The trailing %c catches leftovers: `640x960` converts two items and passes, `640x960px` converts
// three and `640` one, so both fail. `size` is written after the checks, so a refused text leaves
// it as it was.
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

// The whole text must be a number: `4.5s` fails because parsing stops at the s. strtod also
// accepts `inf` and `nan`, and turns 1e999 into infinity; isfinite refuses all three. `value` is
// overwritten even on failure, so callers pass a scratch variable.
bool parseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

}  // namespace

// The parser does not read this text, so a new option or a changed limit has to be entered in both
// places.
const char* runOptionsUsage() {
  return "usage: gv_player [OPTION]...\n"
         "Plays GlimmerVeil in a window, or headless on a virtual clock with a script.\n"
         "  --headless         no window: the virtual clock, as fast as the machine goes\n"
         "  --start SCREEN     the first screen by class name (e.g. GamePlaySceneProposal)\n"
         "  --script FILE      headless: commands to play, one a line (see README.md); its\n"
         "                     '# options:' line (a recording's) gives options not given here\n"
         "  --trace FILE       every observable effect as JSON lines\n"
         "  --shots DIR        where a script's 'shot NAME' (and F12) write PNGs\n"
         "  --sheet FILE       one PNG with a thumbnail of every shot\n"
         "  --record FILE      write the input played as a runner script, each on its\n"
         "                     frame, with the options a replay needs (window or headless)\n"
         "  --seed N           seed the C library's random source\n"
         "  --until SECONDS    headless: run until this simulated time\n"
         "  --window WxH       window or headless frame size in pixels (default: 2 : 3,\n"
         "                     640x960 where the screen has room)\n"
         "  --writable DIR     the writable folder (the store, captures)\n"
         "  --assets DIR       the asset pack (default: the build's)\n"
         "  --demo             the engine's demo screen instead of the game\n"
         "  --promo-url URL    the promotion server's base address (https; http only to a\n"
         "                     loopback host unless the build allows cleartext)\n"
         "  --privacy-url URL  the privacy-policy page the main menu links to (http or\n"
         "                     https; default: the build's)\n"
         "  --stats            frame times at exit (logic, and drawing in the window);\n"
         "                     F3 shows them over the window\n"
         "  --banner-height PX the simulated Java side's banner height in device pixels\n"
         "                     (default: a twentieth of the frame height)\n"
         "  --ad-close S|never seconds the full-screen ad shows before it closes by\n"
         "                     itself (default 4.5); never: only a click closes it\n"
         "  --gallery DIR      where savePhoto puts pictures (default: gallery/ in the\n"
         "                     writable folder)\n"
         "  --help             this text\n";
}

bool parseRunOptions(int argc, char** argv, RunOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    // A copy of the option's name, so the message in `value` still names the option whichever word
    // i points at.
    const std::string arg = argv[i];
    // Takes the next word as it stands and moves i past it, so the loop does not read it as an
    // option. Leading dashes are not special, which is what lets `--seed -5` work.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a bad argument later in the line still returns false.
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--stats") {
      options.stats = true;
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
    } else if (arg == "--record") {
      if (!value(v)) return false;
      options.recordFile = v;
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
    } else if (arg == "--privacy-url") {
      if (!value(v)) return false;
      const std::string url = v;
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "--privacy-url: expected an http:// or https:// address, got " + url;
        return false;
      }
      options.privacyUrl = url;
    } else if (arg == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so a value left by an
      // earlier call would look like a range error below.
      errno = 0;
      const long seed = std::strtol(v, &end, 10);
      if (end == v || *end != '\0') {
        error = std::string("--seed: not a whole number: ") + v;
        return false;
      }
      if (errno == ERANGE) {
        error = std::string("--seed: does not fit in a long: ") + v;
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
      // Tested apart from the line above so that a well-formed but too long duration gets its own
      // message. Zero passes both tests and, being stored in an optional, stays distinct from no
      // --until.
      if (seconds > gv::Script::kMaxSeconds) {
        error = std::string("--until: more than a simulated year: ") + v;
        return false;
      }
      options.until = seconds;
    } else if (arg == "--window") {
      if (!value(v)) return false;
      if (!parseSize(v, options.window)) {
        error = std::string("--window: expected WxH, got ") + v;
        return false;
      }
      // Tells a size the user asked for from the default, which could be the same 640x960.
      options.windowGiven = true;
    } else if (arg == "--banner-height") {
      if (!value(v)) return false;
      char* end = nullptr;
      const long height = std::strtol(v, &end, 10);
      // No errno check is needed: an overflowing number comes back as LONG_MAX or LONG_MIN, and
      // the range test refuses both. The same test makes the cast to int below lossless.
      if (end == v || *end != '\0' || height <= 0 || height > 16384) {
        error = std::string("--banner-height: expected pixels 1 to 16384, got ") + v;
        return false;
      }
      options.java.bannerHeight = int(height);
    } else if (arg == "--ad-close") {
      if (!value(v)) return false;
      double seconds = 0;
      // An empty optional stands for never, and 0 is a valid time of its own. replayOptions()
      // writes the same two forms, so a recorded setting reads back through here.
      if (std::strcmp(v, "never") == 0) {
        options.java.adCloseAfter.reset();
      } else if (parseDouble(v, seconds) && seconds >= 0) {
        options.java.adCloseAfter = seconds;
      } else {
        error = std::string("--ad-close: expected seconds or never, got ") + v;
        return false;
      }
    } else if (arg == "--gallery") {
      if (!value(v)) return false;
      options.java.galleryDir = v;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}
