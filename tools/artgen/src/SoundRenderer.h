#pragma once
// Turns a sound manifest entry into an MP3 by running sox on its synth recipe.
// sox runs in repeatable mode, so noise recipes give the same bytes on every build.

#include <filesystem>
#include <string>
#include <vector>

#include "SoundManifest.h"

namespace gv::artgen {

class SoundRenderer {
 public:
  explicit SoundRenderer(std::filesystem::path soxProgram);

  const std::string& error() const { return error_; }

  // The full sox argument list for `entry` writing to `file` (without the program name).
  static std::vector<std::string> soxArguments(const SoundEntry& entry,
                                               const std::filesystem::path& file);

  // Writes next to `file` first and renames, so a failed sox run leaves no broken MP3.
  bool make(const SoundEntry& entry, const std::filesystem::path& file);

 private:
  std::filesystem::path sox_;
  std::string error_;
};

}  // namespace gv::artgen
