// The browser build's entry: the page calls main with the options its address asked for
// (the runner's options: --trace, --promo-url, --privacy-url, --start, --seed), once the
// writable folder has been read back from IndexedDB and the player has pressed play.
#include <cstdio>
#include <memory>

#include "RunOptions.h"
#include "WebRun.h"
#include "app/GameEntry.h"
#include "gv/service/Application.h"

int main(int argc, char** argv) {
  RunOptions options;
  std::string error;
  if (!parseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "gv_web: %s\n", error.c_str());
    return 2;
  }
  if (!options.promoUrl.empty()) setPromotionServerUrl(options.promoUrl);
  if (!options.privacyUrl.empty()) setPrivacyPageUrl(options.privacyUrl);
  // Lives as long as the page: the loop runs after main returns.
  static std::unique_ptr<gv::Application> application = createGameApplication(options.startScreen);
  return WebRun::start(options, *application) ? 0 : 1;
}
