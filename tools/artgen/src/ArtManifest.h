#pragma once
// A picture manifest (*.art): one placeholder picture a line,
//   name  WxH  shape  colour[,colour...]  [label[|label...]]
// read by gv_artgen to draw the pictures and by the asset tests to check the build tree.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ManifestReader.h"

namespace gv::artgen {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Colour&) const = default;
};

enum class Shape { Rect, Round, Circle, Transparent, Plain, Soft, Gradient, Grid };

struct PictureEntry {
  std::string name;
  int width = 0;
  int height = 0;
  Shape shape = Shape::Rect;
  int columns = 1;  // tiles across and down; more than one only for Shape::Grid
  int rows = 1;
  std::vector<Colour> colours;      // one per tile, row by row from the top left
  std::vector<std::string> labels;  // one per tile; empty strings draw no label
  int line = 0;
};

class ArtManifest {
 public:
  static constexpr int kMaxSide = 4096;

  static ArtManifest parse(std::string_view text);
  // An unreadable file yields one error on line 0.
  static ArtManifest load(const std::filesystem::path& path);

  std::vector<PictureEntry> pictures;
  std::vector<ManifestError> errors;
};

}  // namespace gv::artgen
