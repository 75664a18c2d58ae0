#pragma once
// A picture manifest (*.art): the pictures of one screen, one a line,
//   name  WxH  [plain]
// each drawn as assets/art/<name without .png>.svg and rendered at build time. Read by the
// asset build for the sizes the scene files expect and by the asset tests to check the pack.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ManifestReader.h"

namespace gv::artgen {

struct PictureEntry {
  std::string name;  // the PNG below misc/, e.g. "proposal/tree1.png"
  int width = 0;
  int height = 0;
  // One colour on purpose (a black band, a white flash); every other picture must show more.
  bool plain = false;
  int line = 0;

  // The SVG source below assets/art/, e.g. "proposal/tree1.svg".
  std::string source() const;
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
