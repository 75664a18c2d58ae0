// The font library's calls the player makes, for the contact sheet's labels and the
// window's statistics overlay. With GV_LOAD_ON_USE the library is opened on first use, so a
// run that shows neither never loads it, nor the font and text-shaping libraries it brings.
#pragma once

#include <SDL_ttf.h>

#include <string>

struct FontLibrary {
  decltype(&TTF_WasInit) WasInit;
  decltype(&TTF_Init) Init;
  decltype(&TTF_OpenFont) OpenFont;
  decltype(&TTF_CloseFont) CloseFont;
  decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended;
  decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped;

  // The calls, the library initialised; null, with the reason in `why`, when it or one of
  // its calls is missing or it does not start.
  static const FontLibrary* get(std::string& why);
  // `file` at `points`, through get(); null, with the reason in `why`, when it cannot be had.
  static TTF_Font* openFont(const char* file, int points, std::string& why);
};
