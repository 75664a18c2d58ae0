// The runner and desktop player: the game (or the engine demo) in a window, or headless on
// a virtual clock with a script, a trace and shots.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "DemoApplication.h"
#include "HeadlessRun.h"
#include "InputRecorder.h"
#include "RunOptions.h"
#include "RunPaths.h"
#include "WindowRun.h"

#ifdef GV_HAS_GAME
#include "app/GameEntry.h"
#endif

namespace {

std::unique_ptr<gv::Application> makeApplication(const RunOptions& options, std::string& error) {
#ifdef GV_HAS_GAME
  if (!options.promoUrl.empty()) setPromotionServerUrl(options.promoUrl);
  if (!options.privacyUrl.empty()) setPrivacyPageUrl(options.privacyUrl);
  if (!options.demo) {
    if (!options.startScreen.empty()) {
      bool known = false;
      std::string names;
      for (const std::string& name : gameScreenNames()) {
        known = known || name == options.startScreen;
        names += (names.empty() ? "" : ", ") + name;
      }
      if (!known) {
        error = "unknown start screen " + options.startScreen + "; --start takes one of " + names;
        return nullptr;
      }
    }
    return createGameApplication(options.startScreen);
  }
#endif
  if (!options.startScreen.empty() && !options.demo) {
    error = "this build has no game screens; --start needs the game";
    return nullptr;
  }
  return std::make_unique<DemoApplication>();
}

// A headless script's `# options:` line comes before the command line's options, so those
// given on the command line win. A script that cannot be read is HeadlessRun's to report.
bool applyScriptOptions(int argc, char** argv, RunOptions& options, std::string& error) {
  std::error_code folder;
  if (!options.headless || options.scriptFile.empty() ||
      std::filesystem::is_directory(options.scriptFile, folder)) {
    return true;
  }
  std::ifstream in(options.scriptFile);
  if (!in) return true;
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> header;
  if (!InputRecorder::headerOptions(text.str(), header, error)) {
    error = options.scriptFile + ": " + error;
    return false;
  }
  if (header.empty()) return true;
  std::vector<char*> merged = {argv[0]};
  for (std::string& word : header) merged.push_back(word.data());
  merged.insert(merged.end(), argv + 1, argv + argc);
  options = RunOptions();
  return parseRunOptions(int(merged.size()), merged.data(), options, error);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The threads that decode pictures and write shots each hold large buffers for a moment;
  // one heap for all reuses that memory instead of keeping an arena of it per thread.
  mallopt(M_ARENA_MAX, 1);
#endif
  RunOptions options;
  std::string error;
  if (!parseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "gv_player: %s (gv_player --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(runOptionsUsage().c_str(), stdout);
    return 0;
  }
  if (!options.headless && !options.headlessOnly.empty()) {
    std::fprintf(stderr, "gv_player: %s plays only headless: add --headless\n",
                 options.headlessOnly.c_str());
    return 2;
  }
  if (!applyScriptOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "gv_player: %s\n", error.c_str());
    return 2;
  }
  // A recording always names its seed, so its replay draws the same numbers.
  if (!options.recordFile.empty() && !options.seed) {
    options.seed = long(std::random_device()() & 0x7fffffff);
  }
  if (const std::string problem = checkRunPaths(options); !problem.empty()) {
    std::fprintf(stderr, "gv_player: %s\n", problem.c_str());
    return 2;
  }
  std::unique_ptr<gv::Application> application = makeApplication(options, error);
  if (!application) {
    std::fprintf(stderr, "gv_player: %s\n", error.c_str());
    return 2;
  }
  if (!options.headless) {
    WindowRun run(options);
    return run.run(*application);
  }
  HeadlessRun run(options);
  return run.run(*application);
}
