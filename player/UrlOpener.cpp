/*
 * Decides by the presence of a browser callback and by the address's scheme whether an address is
 * opened, and logs the outcome either way.
 */
#include "UrlOpener.h"

#include <SDL.h>

#include "gv/service/Log.h"

namespace {
constexpr const char* kLogTag = "url";
}

UrlOpener UrlOpener::forWindow() {
  return UrlOpener([](const char* url) { return SDL_OpenURL(url); });
}

bool UrlOpener::isWebAddress(const std::string& url) {
  return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

void UrlOpener::open(const std::string& url) const {
  if (!browser) {
    gv::log(kLogTag, "not opened in a headless run: %s", url.c_str());
  } else if (!isWebAddress(url)) {
    gv::log(kLogTag, "not opened on the desktop: %s", url.c_str());
  } else if (browser(url.c_str()) != 0) {
    gv::log(kLogTag, "the browser did not open %s: %s", url.c_str(), SDL_GetError());
  } else {
    gv::log(kLogTag, "opened in the browser: %s", url.c_str());
  }
}
