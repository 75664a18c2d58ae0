/*
 * Renders a picture on the CPU: the surface starts transparent, the entry's shape selects a
 * drawing helper, and the label goes on top where the shape has one. Most helpers work out a
 * colour and coverage per pixel and hand them to blend(). Labels share one font whose size and
 * outline change while drawing, so a renderer must not be used by two threads at once. Failures
 * leave their reason in `error_`, which a later success does not clear, so go by the return
 * values.
 */
#include "PictureRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

#include "PartialFile.h"

namespace gv::artgen {
namespace {

constexpr int kMinLabelPoints = 7;
constexpr int kMaxLabelPoints = 72;
constexpr int kGuideSpacing = 80;  // design units between a backdrop's guide lines

struct Tint {
  double r, g, b, a;  // 0..1, straight alpha
};

Tint tintOf(const Colour& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// `t` is not clamped: 0 gives `a`, 1 gives `b`, and callers keep it between them.
Tint mix(const Tint& a, const Tint& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Tint shade(const Tint& c, double amount) {  // < 0 darkens, > 0 lightens
  Tint target = amount < 0 ? Tint{0, 0, 0, c.a} : Tint{1, 1, 1, c.a};
  return mix(c, target, std::abs(amount));
}

double luminance(const Colour& c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }

Uint8 toByte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Porter-Duff "over" onto one RGBA32 pixel.
void blend(Uint8* px, const Tint& src) {
  double da = px[3] / 255.0;
  // Half-transparent white over opaque black gives an alpha of 0.5 + 1 * 0.5 = 1 and channels of
  // 0.5, stored as 128.
  double oa = src.a + da * (1 - src.a);
  // Both layers are fully transparent; the division by `oa` below would be by zero.
  if (oa <= 0) {
    px[0] = px[1] = px[2] = px[3] = 0;
    return;
  }
  // Colours are stored unmultiplied, so the weighted sum is divided by the resulting alpha.
  auto channel = [&](double s, Uint8 d) { return (s * src.a + d / 255.0 * da * (1 - src.a)) / oa; };
  px[0] = toByte(channel(src.r, px[0]));
  px[1] = toByte(channel(src.g, px[1]));
  px[2] = toByte(channel(src.b, px[2]));
  px[3] = toByte(oa);
}

// Steps by pitch because rows may be padded beyond width * 4 bytes. There is no bounds check:
// callers stay inside the surface.
Uint8* pixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch + std::ptrdiff_t{x} * 4;
}

// Distance from (x, y) to the edge of a rounded box centred at the origin: < 0 inside.
double boxDistance(double x, double y, double halfW, double halfH, double radius) {
  // `qx` and `qy` are offsets from an inner box shrunk by the radius. Both are positive only near
  // a corner, where hypot rounds it. With half sizes 10 and radius 0, the point (7, 0) gives -3
  // and -10, so the distance is -3.
  double qx = std::abs(x) - (halfW - radius);
  double qy = std::abs(y) - (halfH - radius);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Ellipse distance, exact enough for a one-pixel anti-aliased edge.
double ellipseDistance(double x, double y, double halfW, double halfH) {
  // `k` is 0 at the centre and 1 on the edge; scaling by the shorter half size turns it into rough
  // pixels.
  double k = std::hypot(x / halfW, y / halfH);
  return (k - 1) * std::min(halfW, halfH);
}

// The border is measured inwards from the edge, and a width of 0 means none. The radius has no
// effect on an ellipse.
struct ShapeStyle {
  bool ellipse = false;
  double radius = 0;
  double borderWidth = 0;
  Tint fill;
  Tint border;
};

void drawShape(SDL_Surface* s, const SDL_Rect& r, const ShapeStyle& style) {
  double halfW = r.w / 2.0, halfH = r.h / 2.0;
  // A radius beyond half the shorter side would turn the inner box of boxDistance inside out.
  double radius = std::min(style.radius, std::min(halfW, halfH));
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      // Samples at the pixel centre, hence the 0.5, so the shape comes out symmetric.
      double lx = x + 0.5 - (r.x + halfW), ly = y + 0.5 - (r.y + halfH);
      double d = style.ellipse ? ellipseDistance(lx, ly, halfW, halfH)
                               : boxDistance(lx, ly, halfW, halfH, radius);
      // The edge fades over one pixel: distance -0.5 is fully covered, 0 is half covered and 0.5
      // is empty.
      double coverage = std::clamp(0.5 - d, 0.0, 1.0);
      if (coverage <= 0) continue;
      // With a border of 2, distance -1 is all border, -2 an even mix and -2.5 all fill, so the
      // inner side of the border is smoothed too.
      double edge = style.borderWidth > 0 ? std::clamp(d + style.borderWidth + 0.5, 0.0, 1.0) : 0;
      Tint c = mix(style.fill, style.border, edge);
      c.a *= coverage;
      blend(pixelAt(s, x, y), c);
    }
  }
}

void drawSoft(SDL_Surface* s, const Tint& colour) {
  double halfW = s->w / 2.0, halfH = s->h / 2.0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      double k = std::hypot((x + 0.5 - halfW) / halfW, (y + 0.5 - halfH) / halfH);
      double t = std::clamp(1 - k, 0.0, 1.0);
      Tint c = colour;
      // Smoothstep eases the fade at both ends: t of 0.25 gives about 0.16 and 0.5 gives 0.5.
      // Corners lie beyond k = 1 and stay transparent.
      c.a *= t * t * (3 - 2 * t);
      blend(pixelAt(s, x, y), c);
    }
  }
}

void drawGradient(SDL_Surface* s, const Tint& colour) {
  Tint top = shade(colour, 0.35), bottom = shade(colour, -0.25);
  for (int y = 0; y < s->h; ++y) {
    // Dividing by height - 1 lets the last row reach the bottom colour exactly; a one-row picture
    // would divide by zero and takes the top colour.
    Tint row = mix(top, bottom, s->h > 1 ? static_cast<double>(y) / (s->h - 1) : 0);
    // Rows count from the bottom: in a picture 480 high, row 400 is 80 units up and gets a line.
    bool guideRow = (s->h - y) % kGuideSpacing == 0;
    for (int x = 0; x < s->w; ++x) {
      Tint c = row;
      // Faint lines every 80 units from the bottom left help place nodes by eye.
      if (guideRow || (x > 0 && x % kGuideSpacing == 0)) c = mix(c, Tint{1, 1, 1, c.a}, 0.18);
      blend(pixelAt(s, x, y), c);
    }
  }
}

// Writes the bytes directly instead of blending, so colour and alpha arrive exactly as given.
void fillPlain(SDL_Surface* s, const Colour& c) {
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      Uint8* px = pixelAt(s, x, y);
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
      px[3] = c.a;
    }
  }
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      // Runs of spaces add no empty words, so a blank text gives an empty list and no label.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

int textWidth(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  // A failed measurement counts as extremely wide, so the text is not taken to fit.
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 1 << 20;
  return w;
}

// Greedy word wrap at the font's current size.
std::vector<std::string> wrap(TTF_Font* font, const std::vector<std::string>& words, int width) {
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    // A word wider than `width` still gets a line of its own, unbroken; drawLabel checks for that
    // and tries a smaller size.
    if (!lines.empty() && textWidth(font, lines.back() + " " + word) <= width) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

}  // namespace

PictureRenderer::PictureRenderer(const std::filesystem::path& fontPath) {
  if (TTF_Init() != 0) {
    error_ = std::string("cannot start the font engine: ") + TTF_GetError();
    return;
  }
  // Set before the font is opened, so the destructor shuts the engine down even when opening
  // fails.
  ttfStarted_ = true;
  font_ = TTF_OpenFont(fontPath.c_str(), kMaxLabelPoints);
  if (font_ == nullptr) {
    error_ = "cannot open font " + fontPath.string() + ": " + TTF_GetError();
    return;
  }
  TTF_SetFontHinting(font_, TTF_HINTING_NORMAL);
}

PictureRenderer::~PictureRenderer() {
  // The font must be closed while the engine is still running.
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (ttfStarted_) TTF_Quit();
}

SurfacePtr PictureRenderer::render(const PictureEntry& entry) {
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, entry.width, entry.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    error_ = std::string("cannot create a surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Surface* s = surface.get();
  SDL_FillRect(s, nullptr, 0);
  const Colour& colour = entry.colours.front();
  const Tint tint = tintOf(colour);
  const int shortSide = std::min(entry.width, entry.height);

  ShapeStyle style;
  style.fill = tint;
  style.border = shade(tint, -0.45);
  // A short side of 120 gives a border of 3; the limits keep it from 1 to 4 pixels.
  style.borderWidth = std::clamp(shortSide / 40.0, 1.0, 4.0);
  SDL_Rect whole{0, 0, entry.width, entry.height};
  Uint8 labelAlpha = 255;

  switch (entry.shape) {
    case Shape::Plain:
      fillPlain(s, colour);
      // Plain and soft pictures return here without a label.
      return surface;
    case Shape::Soft:
      drawSoft(s, tint);
      return surface;
    case Shape::Rect:
      drawShape(s, whole, style);
      break;
    case Shape::Round:
      style.radius = shortSide * 0.18;
      drawShape(s, whole, style);
      break;
    case Shape::Circle:
      style.ellipse = true;
      drawShape(s, whole, style);
      break;
    case Shape::Transparent:
      // Nearly empty: a ghost of a fill and a thin outline, so the area is findable.
      style.fill.a = std::min(tint.a, 0.06);
      style.border.a = std::min(tint.a, 0.6);
      style.borderWidth = std::min(style.borderWidth, 2.0);
      drawShape(s, whole, style);
      labelAlpha = 150;
      break;
    case Shape::Gradient:
      drawGradient(s, tint);
      break;
    case Shape::Grid: {
      // Whole-number division: 100 pixels in 3 columns gives cells of 33, and the last pixel
      // column stays transparent.
      const int cw = entry.width / entry.columns, ch = entry.height / entry.rows;
      const int margin = std::max(1, std::min(cw, ch) / 40);
      for (int row = 0; row < entry.rows; ++row) {
        for (int col = 0; col < entry.columns; ++col) {
          // Tiles are numbered row by row: row 1, column 2 of a 4-column grid is index 6. Colours
          // and labels both need columns * rows entries.
          const auto i = static_cast<std::size_t>(row) * static_cast<std::size_t>(entry.columns) +
                         static_cast<std::size_t>(col);
          ShapeStyle tile = style;
          tile.fill = tintOf(entry.colours[i]);
          tile.border = shade(tile.fill, -0.45);
          tile.radius = std::min(cw, ch) * 0.15;
          SDL_Rect cell{col * cw + margin, row * ch + margin, cw - 2 * margin, ch - 2 * margin};
          drawShape(s, cell, tile);
          drawLabel(s, cell, entry.labels[i], entry.colours[i], 255);
        }
      }
      return surface;
    }
  }
  drawLabel(s, whole, entry.labels.front(), colour, labelAlpha);
  return surface;
}

void PictureRenderer::drawLabel(SDL_Surface* target, const SDL_Rect& area, const std::string& text,
                                const Colour& behind, Uint8 alpha) {
  std::vector<std::string> words = splitWords(text);
  // Without a font the picture is still drawn, just unlabelled.
  if (words.empty() || font_ == nullptr) return;
  const int maxWidth = area.w * 88 / 100, maxHeight = area.h * 80 / 100;
  // The first try is two fifths of the height: an area 100 high starts at 40 points, and the
  // result is held between 7 and 72.
  int points = std::min(kMaxLabelPoints, std::max(kMinLabelPoints, area.h * 2 / 5));
  std::vector<std::string> lines;
  // Steps down a point at a time and wraps afresh, as line breaks depend on the size. The first
  // fit is the largest from that start, and the font stays set to it for the drawing below.
  for (; points >= kMinLabelPoints; --points) {
    TTF_SetFontSize(font_, points);
    lines = wrap(font_, words, maxWidth);
    bool fits = static_cast<int>(lines.size()) * TTF_FontLineSkip(font_) <= maxHeight;
    for (const std::string& line : lines) fits = fits && textWidth(font_, line) <= maxWidth;
    if (fits) break;
  }
  // Too small to read (eyeballs, specks): the colour alone has to do.
  if (points < kMinLabelPoints) return;

  // Green weighs most: pure green scores 0.587 and gets dark text, pure red 0.299 and gets light
  // text.
  const bool darkText = luminance(behind) > 0.55;
  const SDL_Color ink = darkText ? SDL_Color{30, 30, 30, 255} : SDL_Color{255, 255, 255, 255};
  const SDL_Color halo = darkText ? SDL_Color{255, 255, 255, 255} : SDL_Color{20, 20, 20, 255};
  // 40 points give a halo of 2 pixels; below 14 there is none.
  const int outline = points >= 14 ? std::max(1, points / 14) : 0;
  const int skip = TTF_FontLineSkip(font_);
  int y = area.y + (area.h - static_cast<int>(lines.size()) * skip) / 2;
  for (const std::string& line : lines) {
    int x = area.x + (area.w - textWidth(font_, line)) / 2;
    if (outline > 0) {
      TTF_SetFontOutline(font_, outline);
      SurfacePtr back(TTF_RenderUTF8_Blended(font_, line.c_str(), halo));
      // The outline belongs to the shared font, so it must be reset before the plain text is drawn
      // and the next line measured.
      TTF_SetFontOutline(font_, 0);
      if (back) {
        SDL_SetSurfaceAlphaMod(back.get(), static_cast<Uint8>(alpha * 3 / 5));
        // The outlined text is larger by the outline on each side; shifting it back centres the
        // halo behind the letters.
        SDL_Rect at{x - outline, y - outline, back->w, back->h};
        SDL_BlitSurface(back.get(), nullptr, target, &at);
      }
    }
    SurfacePtr front(TTF_RenderUTF8_Blended(font_, line.c_str(), ink));
    if (front) {
      SDL_SetSurfaceAlphaMod(front.get(), alpha);
      SDL_Rect at{x, y, front->w, front->h};
      SDL_BlitSurface(front.get(), nullptr, target, &at);
    }
    y += skip;
  }
}

bool PictureRenderer::save(SDL_Surface* surface, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error_ = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path partial = partialPathFor(file);
  // Until the rename below, an earlier picture at `file` stays untouched, so a failed write does
  // not cost it.
  if (IMG_SavePNG(surface, partial.c_str()) != 0) {
    error_ = "cannot write " + partial.string() + ": " + IMG_GetError();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return moveIntoPlace(partial, file, error_);
}

}  // namespace gv::artgen
