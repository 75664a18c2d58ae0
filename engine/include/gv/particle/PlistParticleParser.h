// Reads a particle effect from the XML property list that particle editors write: a
// <plist> holding one <dict> of <key> / <real>|<integer>|<string>|<true/>|<false/> pairs.
// ParticleSystem calls it on file contents; the fuzzer calls it on anything.
#pragma once

#include <string>
#include <string_view>

#include "gv/particle/ParticleConfig.h"

namespace gv {

struct ParticleParseResult {
  // Inert when the text is not a particle list at all; otherwise every readable key, with
  // unknown keys ignored and missing or unusable ones left at their defaults.
  ParticleConfig config;
  // Empty for a clean file; otherwise one log-ready line naming the file and the problems.
  std::string problem;
};

class PlistParticleParser {
 public:
  // `fileName` only names the file in the problem line.
  static ParticleParseResult parse(std::string_view text, std::string_view fileName);
};

}  // namespace gv
