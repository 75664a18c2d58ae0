// The runner and desktop player: the game (or the engine demo) in a window, or headless on
// a virtual clock with a script, a trace and shots.
#include <cstdio>
#include <memory>

#include "DemoApplication.h"
#include "HeadlessRun.h"
#include "RunOptions.h"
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
      for (const std::string& name : gameScreenNames())
        known = known || name == options.startScreen;
      if (!known) {
        error = "unknown start screen " + options.startScreen;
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

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  std::string error;
  if (!parseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "gv_player: %s (gv_player --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(runOptionsUsage(), stdout);
    return 0;
  }
  std::unique_ptr<gv::Application> application = makeApplication(options, error);
  if (!application) {
    std::fprintf(stderr, "gv_player: %s\n", error.c_str());
    return 2;
  }
  if (!options.headless) {
    if (!options.scriptFile.empty()) std::fprintf(stderr, "gv_player: --script needs --headless\n");
    WindowRun run(options);
    return run.run(*application);
  }
  HeadlessRun run(options);
  return run.run(*application);
}
