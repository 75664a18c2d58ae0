// The frame statistics drawn over the window's top left corner, on F3 with --stats: a few
// lines of text on a dark box, redrawn twice a second so showing them costs almost nothing.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class StatsOverlay {
 public:
  StatsOverlay();
  ~StatsOverlay();
  StatsOverlay(const StatsOverlay&) = delete;
  StatsOverlay& operator=(const StatsOverlay&) = delete;

  void toggle() { shown_ = !shown_; }
  bool isShown() const { return shown_; }
  // Draws the lines `text` gives, asking for them again when `nowSeconds` has moved on
  // half a second.
  void draw(SDL_Renderer* renderer, const std::function<std::vector<std::string>()>& text,
            double nowSeconds);

 private:
  struct TextureFree {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  bool shown_ = false;
  double drawnAt_ = -1;
  void* font_ = nullptr;  // TTF_Font, owned, opened when first shown
  bool fontTried_ = false;
  std::unique_ptr<SDL_Texture, TextureFree> text_;
  int width_ = 0, height_ = 0;
};
