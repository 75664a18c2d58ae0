#pragma once
// The voice table (voices.lines): every spoken line of the pack, and the speakers who say
// them. The only place a line's words are written; the asset build speaks each line into
// its MP3 and the asset tests hold the pop-ups and the recogniser against it.
//
//   speaker NAME VOICE [f0=HZ] [pitch=CENTS] [tempo=FACTOR]
//   NAME.mp3 SPEAKER [tempo=FACTOR] [shows=PICTURE.png] words...

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ManifestReader.h"

namespace gv::artgen {

struct Speaker {
  std::string name;    // "bride", "groom", ...
  std::string voice;   // festival's voice function, e.g. "voice_cmu_us_slt_arctic_hts"
  int f0 = 0;          // mean pitch in Hz asked of a diphone voice's intonation; 0 keeps its own
  int pitchCents = 0;  // shift after synthesis (sox pitch)
  double tempo = 1.0;  // speed after synthesis (sox tempo), the pitch kept
  int line = 0;
};

struct VoiceLine {
  std::string name;  // the MP3 below sounds/, e.g. "proposal/s-hello-emma.mp3"
  std::string speaker;
  // A further speed-up for this line alone, where its words must fit a short slot.
  double tempo = 1.0;
  // The pop-up picture that shows these words while they are said, or empty.
  std::string shows;
  std::string words;
  int line = 0;
};

class VoiceTable {
 public:
  static constexpr double kMinTempo = 0.5;
  static constexpr double kMaxTempo = 2.0;

  static VoiceTable parse(std::string_view text);
  // An unreadable file yields one error on line 0.
  static VoiceTable load(const std::filesystem::path& path);

  const Speaker* speaker(std::string_view name) const;
  const VoiceLine* voiceLine(std::string_view name) const;

  std::vector<Speaker> speakers;
  std::vector<VoiceLine> lines;
  std::vector<ManifestError> errors;
};

}  // namespace gv::artgen
