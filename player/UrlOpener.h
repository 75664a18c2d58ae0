// What the player does with an address the game opens (the stage traces every one): in the
// window, http and https addresses go to the person's browser through SDL's URL call, never
// through a shell; store addresses ("market://"), any other scheme and everything in a
// headless run are only logged.
#pragma once

#include <functional>
#include <string>

class UrlOpener {
 public:
  // Hands an address to the browser; 0 on success, as SDL_OpenURL answers.
  using Browser = std::function<int(const char* url)>;

  // `opener` empty: a headless run, which opens nothing.
  explicit UrlOpener(Browser opener = nullptr) : browser(std::move(opener)) {}
  static UrlOpener forWindow();

  void open(const std::string& url) const;
  static bool isWebAddress(const std::string& url);

 private:
  Browser browser;
};
