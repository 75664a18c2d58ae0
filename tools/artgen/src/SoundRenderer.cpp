#include "SoundRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "Command.h"
#include "Loudness.h"
#include "PartialFile.h"

namespace gv::artgen {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string samples(double seconds) {
  return std::to_string(static_cast<long>(std::lround(seconds * kRate))) + "s";
}

// A scratch folder beside the output, gone when the sound is made or has failed.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& file) : path_(file) {
    path_ += ".work";
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_, ec);
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The loudness and peak of `raw`, mono 32-bit float samples.
bool measure(const fs::path& raw, double& loudnessDb, double& peakDb) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<double> values;
  float value = 0;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) values.push_back(value);
  const LoudnessFigures figures = measureLoudness(values, kRate);
  loudnessDb = figures.loudness;
  peakDb = figures.peakDb;
  return !figures.silent;
}

}  // namespace

SoundRenderer::SoundRenderer(SoundTools tools) : tools_(std::move(tools)) {}

bool SoundRenderer::run(const std::vector<std::string>& argv, const fs::path& log) {
  if (runCommand(argv, log, error_)) return true;
  if (!log.empty()) {
    std::ifstream in(log);
    std::string first;
    if (std::getline(in, first) && !first.empty()) error_ += ": " + first;
  }
  return false;
}

std::vector<std::string> SoundRenderer::synthArguments(const SoundEntry& entry,
                                                       const fs::path& file) {
  const std::string length = number(entry.seconds);
  // The rate is the input's, so the synth runs at it and a trim in samples counts them.
  std::vector<std::string> args = {
      "-R", "-V1", "-r", std::to_string(kRate), "-c", "1", "-n", file.string(), "synth", length};
  args.insert(args.end(), entry.recipe.begin(), entry.recipe.end());
  // Short fades keep the ends from clicking; the trim holds the declared length even when a
  // recipe's effects (echo, reverb) would ring on.
  const std::vector<std::string> finish = {"fade", "q",    "0.01", length,
                                           "0.04", "trim", "0",    samples(entry.seconds)};
  args.insert(args.end(), finish.begin(), finish.end());
  return args;
}

bool SoundRenderer::make(const SoundEntry& entry, const fs::path& sources, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  WorkFolder work(file);
  const fs::path wav = work.path() / "sound.wav";
  if (entry.tune.empty()) {
    std::vector<std::string> args = synthArguments(entry, wav);
    args.insert(args.begin(), tools_.sox.string());
    if (!run(args, work.path() / "sox.log")) return false;
    return level(wav, kEffectLoudness, work.path(), file);
  }
  if (!playTune(entry, sources / entry.tune, work.path(), wav)) return false;
  return level(wav, kMusicLoudness, work.path(), file);
}

bool SoundRenderer::playTune(const SoundEntry& entry, const fs::path& abc, const fs::path& work,
                             const fs::path& wav) {
  if (!fs::exists(abc)) {
    error_ = "no tune " + abc.string();
    return false;
  }
  const fs::path midi = work / "tune.mid";
  if (!run({tools_.abc2midi.string(), abc.string(), "-o", midi.string()}, work / "abc.log")) {
    return false;
  }
  if (!fs::exists(midi)) {
    error_ = "abc2midi made no MIDI of " + abc.string() + " (see its ABC)";
    return false;
  }
  // No chorus: its sweep would not line up across a loop's join. Reverb is the same on
  // every pass, so a tail folded onto the start sounds as the second pass would.
  const fs::path played = work / "played.wav";
  if (!run({tools_.fluidsynth.string(), "-ni", "-q", "-C0", "-R1", "-g", "0.6", "-r",
            std::to_string(kRate), "-O", "float", "-T", "wav", "-F", played.string(),
            tools_.soundFont.string(), midi.string()},
           work / "fluidsynth.log")) {
    return false;
  }
  const std::string length = samples(entry.seconds);
  const fs::path mono = work / "mono.wav";
  if (!run({tools_.sox.string(), "-R", "-V1", played.string(), "-b", "32", "-e", "floating-point",
            mono.string(), "remix", "-", "pad", "0", number(entry.seconds)},
           work / "sox.log")) {
    return false;
  }
  if (!entry.loop) {
    return run({tools_.sox.string(), "-R", "-V1", mono.string(), wav.string(), "trim", "0", length,
                "fade", "q", "0.005", number(entry.seconds), "0.08"},
               work / "sox.log");
  }
  // What rings on past the loop's length is what a second pass would hear at its start.
  const fs::path head = work / "head.wav";
  const fs::path tail = work / "tail.wav";
  if (!run({tools_.sox.string(), "-R", "-V1", mono.string(), head.string(), "trim", "0", length},
           work / "sox.log") ||
      !run({tools_.sox.string(), "-R", "-V1", mono.string(), tail.string(), "trim", length, length},
           work / "sox.log")) {
    return false;
  }
  return run({tools_.sox.string(), "-R", "-V1", "-m", "-v", "1", head.string(), "-v", "1",
              tail.string(), wav.string(), "trim", "0", length},
             work / "sox.log");
}

bool SoundRenderer::speak(const VoiceLine& line, const Speaker& speaker, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  WorkFolder work(file);
  const fs::path words = work.path() / "words.txt";
  {
    std::ofstream out(words);
    out << line.words << '\n';
    if (!out) {
      error_ = "cannot write " + words.string();
      return false;
    }
  }
  const fs::path said = work.path() / "said.wav";
  std::vector<std::string> festival = {tools_.text2wave.string(), "-o", said.string(), "-eval",
                                       "(" + speaker.voice + ")"};
  if (speaker.f0 > 0) {
    // A diphone voice's intonation aims at this mean; its spread keeps the same share.
    const std::string f0 = std::to_string(speaker.f0);
    const std::string spread = std::to_string(std::max(6, speaker.f0 * 14 / 105));
    festival.insert(festival.end(),
                    {"-eval", "(set! int_lr_params '((target_f0_mean " + f0 + ") (target_f0_std " +
                                  spread + ") (model_f0_mean 170) (model_f0_std 34)))"});
  }
  festival.push_back(words.string());
  if (!run(festival, work.path() / "festival.log")) return false;

  // Silence at either end is cut so the file is as long as the words: the scenes' slots are
  // timed against it.
  const fs::path wav = work.path() / "voice.wav";
  std::vector<std::string> shape = {tools_.sox.string(),
                                    "-R",
                                    "-V1",
                                    said.string(),
                                    "-r",
                                    std::to_string(kRate),
                                    "-c",
                                    "1",
                                    "-b",
                                    "32",
                                    "-e",
                                    "floating-point",
                                    wav.string(),
                                    "silence",
                                    "1",
                                    "0.01",
                                    "0.3%",
                                    "reverse",
                                    "silence",
                                    "1",
                                    "0.01",
                                    "0.3%",
                                    "reverse"};
  if (speaker.pitchCents != 0) {
    shape.insert(shape.end(), {"pitch", std::to_string(speaker.pitchCents)});
  }
  const double tempo = speaker.tempo * line.tempo;
  if (std::abs(tempo - 1.0) > 1e-6) shape.insert(shape.end(), {"tempo", "-s", number(tempo)});
  shape.insert(shape.end(), {"highpass", "70", "pad", "0.01", "0.03"});
  if (!run(shape, work.path() / "sox.log")) return false;
  return level(wav, kVoiceLoudness, work.path(), file);
}

bool SoundRenderer::level(const fs::path& wav, Loudness loudness, const fs::path& work,
                          const fs::path& mp3) {
  const fs::path raw = work / "samples.f32";
  if (!run({tools_.sox.string(), "-R", "-V1", wav.string(), "-t", "f32", "-c", "1", raw.string()},
           work / "sox.log")) {
    return false;
  }
  double rms = 0;
  double peak = 0;
  if (!measure(raw, rms, peak)) {
    error_ = "the sound is silent";
    return false;
  }
  const fs::path levelled = work / "levelled.wav";
  std::vector<std::string> gain = {tools_.sox.string(), "-R", "-V1", wav.string(), "-b", "16",
                                   levelled.string()};
  if (loudness.limit) {
    // Raised to its loudness with sox's limiter holding the peaks at full scale, then
    // lowered by the ceiling: the few loud syllables are held down, not the whole line.
    gain.insert(gain.end(), {"gain", "-l", number(loudness.rmsDb - rms - loudness.peakDb), "gain",
                             number(loudness.peakDb)});
  } else {
    gain.insert(gain.end(),
                {"gain", number(std::min(loudness.rmsDb - rms, loudness.peakDb - peak))});
  }
  if (!run(gain, work / "sox.log")) return false;
  // ffmpeg's encoder writes the encoder delay and padding into the header, so the decoder
  // gives back exactly the samples made: no gap at a loop's join, no added length.
  const fs::path partial = partialPathFor(mp3);
  if (!run({tools_.ffmpeg.string(),
            "-nostdin",
            "-loglevel",
            "error",
            "-y",
            "-i",
            levelled.string(),
            "-map_metadata",
            "-1",
            "-fflags",
            "+bitexact",
            "-flags:a",
            "+bitexact",
            "-ac",
            "1",
            "-ar",
            std::to_string(kRate),
            "-c:a",
            "libmp3lame",
            "-b:a",
            "96k",
            "-f",
            "mp3",
            partial.string()},
           work / "ffmpeg.log")) {
    std::error_code ec;
    fs::remove(partial, ec);
    return false;
  }
  return moveIntoPlace(partial, mp3, error_);
}

}  // namespace gv::artgen
