#include "ArtManifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace gv::artgen {
namespace {

constexpr const char* kShapeNames =
    "rect, round, circle, transparent, plain, soft, gradient or grid:CxR";

bool parseHexByte(std::string_view s, std::uint8_t& out) {
  int value = 0;
  for (char c : s) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  out = static_cast<std::uint8_t>(value);
  return true;
}

bool parseColour(std::string_view s, Colour& colour) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s.front() != '#') return false;
  colour.a = 255;
  return parseHexByte(s.substr(1, 2), colour.r) && parseHexByte(s.substr(3, 2), colour.g) &&
         parseHexByte(s.substr(5, 2), colour.b) &&
         (s.size() == 7 || parseHexByte(s.substr(7, 2), colour.a));
}

// "AxB" with both sides whole positive numbers.
bool parsePair(std::string_view s, int& a, int& b) {
  std::size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  return ManifestReader::parseInt(s.substr(0, x), a) &&
         ManifestReader::parseInt(s.substr(x + 1), b) && a > 0 && b > 0;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Tiles that share one declared colour still need telling apart: turn the hue per tile.
Colour turnHue(Colour c, double turns) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double maxc = std::max({r, g, b}), minc = std::min({r, g, b});
  const double d = maxc - minc, l = (maxc + minc) / 2;
  double h = 0, s = 0;
  if (d > 1e-9) {
    s = l > 0.5 ? d / (2 - maxc - minc) : d / (maxc + minc);
    if (maxc == r) {
      h = (g - b) / d + (g < b ? 6 : 0);
    } else if (maxc == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h /= 6;
  }
  h = std::fmod(h + turns, 1.0);
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  auto channel = [p, q](double t) {
    t = std::fmod(t + 1.0, 1.0);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {byte(channel(h + 1.0 / 3)), byte(channel(h)), byte(channel(h - 1.0 / 3)), c.a};
}

std::string stemOf(const std::string& name) {
  std::string stem = name.substr(name.rfind('/') + 1);
  return stem.substr(0, stem.rfind('.'));
}

// Returns the reason the line is wrong, or an empty text with `entry` filled.
std::string parsePicture(const ManifestLine& line, PictureEntry& entry) {
  if (line.fields.size() < 4) {
    return "expected 'name WxH shape colour [label]', got " + std::to_string(line.fields.size()) +
           " field(s)";
  }
  entry.name = line.fields[0];
  entry.line = line.number;
  if (std::string why = ManifestReader::checkName(entry.name, ".png"); !why.empty()) return why;

  if (!parsePair(line.fields[1], entry.width, entry.height) ||
      entry.width > ArtManifest::kMaxSide || entry.height > ArtManifest::kMaxSide) {
    return "size '" + line.fields[1] + "' must be WxH, each side 1 to " +
           std::to_string(ArtManifest::kMaxSide);
  }

  const std::string& shape = line.fields[2];
  static const std::pair<const char*, Shape> kShapes[] = {{"rect", Shape::Rect},
                                                          {"round", Shape::Round},
                                                          {"circle", Shape::Circle},
                                                          {"plain", Shape::Plain},
                                                          {"transparent", Shape::Transparent},
                                                          {"soft", Shape::Soft},
                                                          {"gradient", Shape::Gradient}};
  bool known = false;
  for (const auto& [word, value] : kShapes) {
    if (shape == word) {
      entry.shape = value;
      known = true;
    }
  }
  if (!known && shape.starts_with("grid:")) {
    if (!parsePair(std::string_view(shape).substr(5), entry.columns, entry.rows) ||
        entry.columns > 64 || entry.rows > 64 || entry.columns * entry.rows < 2) {
      return "grid '" + shape + "' must be grid:CxR with 2 to 4096 tiles, at most 64 a side";
    }
    if (entry.width % entry.columns != 0 || entry.height % entry.rows != 0) {
      return "grid " + shape + " does not divide " + line.fields[1] + " into whole tiles";
    }
    entry.shape = Shape::Grid;
    known = true;
  }
  if (!known) return "unknown shape '" + shape + "' (expected " + kShapeNames + ")";

  const std::size_t tiles =
      static_cast<std::size_t>(entry.columns) * static_cast<std::size_t>(entry.rows);
  for (std::string_view text : split(line.fields[3], ',')) {
    Colour colour;
    if (!parseColour(text, colour)) {
      return "colour '" + std::string(text) + "' must be #rrggbb or #rrggbbaa";
    }
    entry.colours.push_back(colour);
  }
  if (entry.colours.size() == 1) {
    for (std::size_t i = 1; i < tiles; ++i) {
      entry.colours.push_back(turnHue(entry.colours[0], static_cast<double>(i) / tiles));
    }
  } else if (entry.colours.size() != tiles) {
    return std::to_string(entry.colours.size()) + " colours for " + std::to_string(tiles) +
           " tile(s); give one colour or one per tile";
  }

  const bool unlabelled = entry.shape == Shape::Plain || entry.shape == Shape::Soft;
  if (unlabelled && !line.rest.empty()) {
    return "shape '" + shape + "' draws no label, but '" + line.rest + "' was given";
  }
  if (unlabelled || line.rest == "-") {
    entry.labels.assign(tiles, "");
  } else if (line.rest.empty()) {
    for (std::size_t i = 0; i < tiles; ++i) {
      entry.labels.push_back(tiles == 1 ? stemOf(entry.name)
                                        : stemOf(entry.name) + " " + std::to_string(i + 1));
    }
  } else {
    for (std::string_view label : split(line.rest, '|')) {
      std::string text(label);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
      entry.labels.push_back(text == "-" ? "" : text);
    }
    if (entry.labels.size() != tiles) {
      return std::to_string(entry.labels.size()) + " labels for " + std::to_string(tiles) +
             " tile(s); separate tile labels with '|'";
    }
  }
  return {};
}

}  // namespace

ArtManifest ArtManifest::parse(std::string_view text) {
  ArtManifest manifest;
  ManifestReader reader(text, 4);
  ManifestLine line;
  std::set<std::string> seen;
  while (reader.next(line)) {
    PictureEntry entry;
    std::string why = parsePicture(line, entry);
    if (why.empty() && !seen.insert(entry.name).second)
      why = "'" + entry.name + "' is listed twice";
    if (why.empty() && (line.rest.find(';') != std::string::npos)) {
      why = "';' is not allowed in a manifest line";
    }
    if (why.empty()) {
      manifest.pictures.push_back(std::move(entry));
    } else {
      manifest.errors.push_back({line.number, why});
    }
  }
  return manifest;
}

ArtManifest ArtManifest::load(const std::filesystem::path& path) {
  std::vector<ManifestError> errors;
  const std::optional<std::string> text = ManifestReader::readFile(path, errors);
  if (!text) {
    ArtManifest manifest;
    manifest.errors = std::move(errors);
    return manifest;
  }
  return parse(*text);
}

}  // namespace gv::artgen
