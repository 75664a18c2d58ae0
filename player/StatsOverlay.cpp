/*
 * Renders the statistics lines into one texture and copies it over a translucent box each frame,
 * remaking the texture only when it is due. The font and texture persist between calls, so drawing
 * has to stay with one renderer.
 */
#include "StatsOverlay.h"

#include <string>

#include "FontLibrary.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kRefreshSeconds = 0.5;
constexpr int kMargin = 6;

}  // namespace

StatsOverlay::StatsOverlay() = default;

StatsOverlay::~StatsOverlay() {
  text_.reset();
  std::string why;
  if (font_ != nullptr) FontLibrary::get(why)->CloseFont(static_cast<TTF_Font*>(font_));
}

void StatsOverlay::draw(SDL_Renderer* renderer,
                        const std::function<std::vector<std::string>()>& text, double nowSeconds) {
  if (!shown_ || renderer == nullptr) return;
  // Opened when first shown: a window that never shows it never loads the font library.
  std::string why;
  // Remembers the attempt, not its success, so a missing font is not looked for again every frame.
  if (!fontTried_) {
    fontTried_ = true;
    font_ = FontLibrary::openFont(kFont, 14, why);
  }
  if (font_ == nullptr) return;
  // With drawnAt_ starting at -1, a first call at time 0 is already due; a clock that went
  // backwards also forces a refresh.
  if (!text_ || nowSeconds - drawnAt_ >= kRefreshSeconds || nowSeconds < drawnAt_) {
    drawnAt_ = nowSeconds;
    std::string joined;
    for (const std::string& line : text()) joined += line + "\n";
    // A wrap width of 0 breaks lines only at the newlines joined in above.
    SDL_Surface* surface = FontLibrary::get(why)->RenderUTF8_Blended_Wrapped(
        static_cast<TTF_Font*>(font_), joined.c_str(), {255, 255, 255, 255}, 0);
    if (surface == nullptr) return;
    text_.reset(SDL_CreateTextureFromSurface(renderer, surface));
    width_ = surface->w;
    height_ = surface->h;
    SDL_FreeSurface(surface);
    if (!text_) return;
  }
  const SDL_Rect box{0, 0, width_ + 2 * kMargin, height_ + 2 * kMargin};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 170);
  SDL_RenderFillRect(renderer, &box);
  const SDL_Rect where{kMargin, kMargin, width_, height_};
  SDL_RenderCopy(renderer, text_.get(), nullptr, &where);
}
