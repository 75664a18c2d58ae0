#pragma once
// A sound manifest (*.sound): one placeholder sound a line,
//   name  seconds  synth-recipe...
// where the recipe is what follows "synth <seconds>" on a sox command line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ManifestReader.h"

namespace gv::artgen {

struct SoundEntry {
  std::string name;
  double seconds = 0;
  std::vector<std::string> recipe;
  int line = 0;
};

class SoundManifest {
 public:
  static constexpr double kMinSeconds = 0.05;
  static constexpr double kMaxSeconds = 30.0;

  static SoundManifest parse(std::string_view text);
  // An unreadable file yields one error on line 0.
  static SoundManifest load(const std::filesystem::path& path);

  std::vector<SoundEntry> sounds;
  std::vector<ManifestError> errors;
};

}  // namespace gv::artgen
