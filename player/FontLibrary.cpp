/*
 * Fills a table of font calls once, from the opened library or the linked functions, and starts
 * the library before handing the table out. openFont goes through get, so its caller needs no
 * start-up step.
 */
#include "FontLibrary.h"

#if GV_LOAD_ON_USE
#include "gv/base/LoadedLibrary.h"
#endif

const FontLibrary* FontLibrary::get(std::string& why) {
#if GV_LOAD_ON_USE
  static gv::LoadedLibrary library("libSDL2_ttf-2.0.so.0");
#define GV_FONT_CALL(name) library.function<decltype(&TTF_##name)>("TTF_" #name)
#else
#define GV_FONT_CALL(name) &TTF_##name
#endif
  static const FontLibrary calls{GV_FONT_CALL(WasInit),
                                 GV_FONT_CALL(Init),
                                 GV_FONT_CALL(OpenFont),
                                 GV_FONT_CALL(CloseFont),
                                 GV_FONT_CALL(RenderUTF8_Blended),
                                 GV_FONT_CALL(RenderUTF8_Blended_Wrapped)};
#undef GV_FONT_CALL
  // Static like the table: a call that was missing the first time is not looked for again.
  static const bool whole = calls.WasInit && calls.Init && calls.OpenFont && calls.CloseFont &&
                            calls.RenderUTF8_Blended && calls.RenderUTF8_Blended_Wrapped;
  if (!whole) {
#if GV_LOAD_ON_USE
    why = library.error();
#endif
    return nullptr;
  }
  // Not cached, so a failed start is tried again on the next call, while a running library is not
  // started twice.
  if (calls.WasInit() == 0 && calls.Init() != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  return &calls;
}

TTF_Font* FontLibrary::openFont(const char* file, int points, std::string& why) {
  const FontLibrary* fonts = get(why);
  if (fonts == nullptr) return nullptr;
  TTF_Font* font = fonts->OpenFont(file, points);
  if (font == nullptr) why = SDL_GetError();
  return font;
}
