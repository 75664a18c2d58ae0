#pragma once
// Makes the pack's MP3s: effects from sox synth recipes, tunes from ABC through abc2midi and
// fluidsynth, voice lines from the voice table through festival. Each is levelled to the
// loudness of its class (voices loudest, effects and music under them) and encoded with a
// gapless MP3 header, so a looped tune joins its start with no gap. Every sox step runs in
// its repeatable mode (its noise and its dither), so a build gives the same bytes each time.

#include <filesystem>
#include <string>
#include <vector>

#include "SoundManifest.h"
#include "VoiceTable.h"

namespace gv::artgen {

// The programs the renderer runs; a bare name is looked up on PATH.
struct SoundTools {
  std::filesystem::path sox = "sox";
  std::filesystem::path ffmpeg = "ffmpeg";
  std::filesystem::path text2wave = "text2wave";
  std::filesystem::path abc2midi = "abc2midi";
  std::filesystem::path fluidsynth = "fluidsynth";
  std::filesystem::path soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
};

// How loud a class of sound is made: its loudness (Loudness.h), its peak never over
// the ceiling (three ceilings together stay under full scale). A limited class reaches its
// level by holding its peaks down; the others stop short of it where a peak would pass.
struct Loudness {
  double rmsDb;
  double peakDb;
  bool limit;
};
constexpr Loudness kVoiceLoudness{-22.0, -11.0, true};
constexpr Loudness kEffectLoudness{-30.0, -13.0, false};
constexpr Loudness kMusicLoudness{-30.0, -13.0, false};

class SoundRenderer {
 public:
  explicit SoundRenderer(SoundTools tools);

  const std::string& error() const { return error_; }

  // The sox arguments that synthesise `entry` into the WAV `file` (without the program name).
  static std::vector<std::string> synthArguments(const SoundEntry& entry,
                                                 const std::filesystem::path& file);

  // An effect or a tune of a manifest; `sources` is the folder tune paths are relative to.
  bool make(const SoundEntry& entry, const std::filesystem::path& sources,
            const std::filesystem::path& file);
  // A voice line said by its speaker.
  bool speak(const VoiceLine& line, const Speaker& speaker, const std::filesystem::path& file);

 private:
  bool playTune(const SoundEntry& entry, const std::filesystem::path& abc,
                const std::filesystem::path& work, const std::filesystem::path& wav);
  bool level(const std::filesystem::path& wav, Loudness loudness, const std::filesystem::path& work,
             const std::filesystem::path& mp3);
  bool run(const std::vector<std::string>& argv, const std::filesystem::path& log = {});

  SoundTools tools_;
  std::string error_;
};

}  // namespace gv::artgen
