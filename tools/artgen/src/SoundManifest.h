#pragma once
// A sound manifest (*.sound): one effect or tune a line,
//   name  seconds  synth-recipe...
//   name  seconds  tune music/NAME.abc [loop]
// where a synth recipe is what follows "synth <seconds>" on a sox command line, and a tune
// is an ABC file below assets/ played on the General MIDI sound font. Voice lines are not
// here: they are spoken from the voice table (VoiceTable.h).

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
  // A tune's ABC source below assets/, or empty for a synth recipe.
  std::string tune;
  // A looped tune's end joins its start: its last notes ring on into its first samples.
  bool loop = false;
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
