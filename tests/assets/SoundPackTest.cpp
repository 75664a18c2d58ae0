// Checks the built pack's sounds as a player hears them, decoded by the desktop player's
// mixer: every voice line is spoken from the voice table, each pop-up says what it shows,
// the classes of sound sit at their loudness, the looped music has no seam, nothing clips.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Loudness.h"
#include "SoundManifest.h"
#include "VoiceTable.h"
#include "gv/service/FileUtils.h"

namespace gv::artgen {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

class AudioDevice {
 public:
  AudioDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    opened_ =
        SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0;
  }
  ~AudioDevice() {
    if (opened_) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  bool opened() const { return opened_; }

 private:
  bool opened_ = false;
};

// One channel of a sound as the mixer gives it to the player (the pack's sounds are mono).
struct Samples {
  std::vector<double> values;  // -1 to 1
  std::string error;

  static Samples decode(const fs::path& file) {
    Samples s;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (chunk == nullptr) {
      s.error = Mix_GetError();
      return s;
    }
    const auto* data = reinterpret_cast<const Sint16*>(chunk->abuf);
    for (Uint32 i = 0; i + 1 < chunk->alen / sizeof(Sint16); i += 2) {
      s.values.push_back(data[i] / 32768.0);
    }
    Mix_FreeChunk(chunk);
    return s;
  }

  double seconds() const { return static_cast<double>(values.size()) / kRate; }

  double peak() const {
    double most = 0;
    for (double v : values) most = std::max(most, std::abs(v));
    return most;
  }

  double loudnessDb() const { return measureLoudness(values, kRate).loudness; }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<SoundEntry> everyManifestSound() {
  std::vector<SoundEntry> all;
  for (const fs::directory_entry& entry : fs::directory_iterator(GV_MANIFEST_DIR)) {
    if (entry.path().extension() != ".sound") continue;
    SoundManifest manifest = SoundManifest::load(entry.path());
    EXPECT_TRUE(manifest.errors.empty()) << entry.path() << ": " << manifest.errors[0].message;
    all.insert(all.end(), manifest.sounds.begin(), manifest.sounds.end());
  }
  return all;
}

VoiceTable voiceTable() {
  VoiceTable table = VoiceTable::load(fs::path(GV_MANIFEST_DIR) / "voices.lines");
  EXPECT_TRUE(table.errors.empty()) << table.errors[0].message;
  return table;
}

fs::path made(const std::string& name) { return fs::path(GV_ASSET_DIR) / "sounds" / name; }

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Letters and digits only, lower case: "Let's shop for / the invitations!" and "let's shop
// for the invitations" say the same.
std::string spoken(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.empty() && out.back() != ' ' && c != '\'' && c != '-') {
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The words an SVG shows: the text of its <text> and <tspan> elements in order.
std::string wordsShownBy(const std::string& svg) {
  static const std::regex element(R"(<(text|tspan)\b[^>]*>([^<]*))");
  std::string words;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    words += (*it)[2].str() + " ";
  }
  for (const auto& [entity, letter] :
       std::map<std::string, std::string>{{"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = words.find(entity)) != std::string::npos;) {
      words.replace(at, entity.size(), letter);
    }
  }
  return words;
}

// Every sound name the game's code says, as a literal: each must be made by the pack.
std::set<std::string> soundNamesInTheGame() {
  static const std::regex literal(R"re("([A-Za-z0-9_./-]+\.mp3)")re");
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(GV_GAME_DIR)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    const std::string code = readText(entry.path());
    for (auto it = std::sregex_iterator(code.begin(), code.end(), literal);
         it != std::sregex_iterator(); ++it) {
      names.insert((*it)[1].str());
    }
  }
  return names;
}

class SoundPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.opened()) << Mix_GetError();
    files.setResourceRoot(GV_ASSET_DIR);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds"}) files.addSearchPath(path);
  }

  AudioDevice device;
  gv::FileUtils files;
};

TEST_F(SoundPackTest, EveryVoiceLineIsSpokenFromTheTableAndEverySoundTheGameNamesIsMade) {
  const VoiceTable table = voiceTable();
  ASSERT_GT(table.lines.size(), 50u) << "the voice table lost its lines";
  std::set<std::string> producers;
  for (const VoiceLine& line : table.lines) {
    SCOPED_TRACE(line.name);
    producers.insert(line.name);
    const Samples said = Samples::decode(made(line.name));
    ASSERT_TRUE(said.error.empty()) << said.error;
    // Spoken words take some time a letter: an empty file, a click or a cut-off line is far
    // shorter than its words, a line run on into noise far longer.
    const double letters = static_cast<double>(spoken(line.words).size());
    EXPECT_GT(said.seconds(), 0.2 + letters * 0.02 / line.tempo) << "'" << line.words << "'";
    EXPECT_LT(said.seconds(), 1.0 + letters * 0.15) << "'" << line.words << "'";
  }
  for (const SoundEntry& entry : everyManifestSound()) {
    EXPECT_TRUE(producers.insert(entry.name).second)
        << entry.name << " is both a voice line and a manifest sound";
  }
  // A sound of the game no source makes would be silent, or left over from an older build.
  for (const std::string& name : soundNamesInTheGame()) {
    const fs::path found = files.fullPathForFilename(name);
    EXPECT_FALSE(found.empty()) << "the game plays " << name << ", which the pack lacks";
    if (found.empty()) continue;
    const std::string relative =
        fs::relative(found, fs::path(GV_ASSET_DIR) / "sounds").generic_string();
    EXPECT_TRUE(producers.contains(relative))
        << name << " is " << relative << ", which no manifest and no voice line makes";
  }
}

TEST_F(SoundPackTest, EveryPopupWithWordsSaysThemAndIsSaid) {
  const VoiceTable table = voiceTable();
  std::set<std::string> said;
  for (const VoiceLine& line : table.lines) {
    if (line.shows.empty()) continue;
    SCOPED_TRACE(line.name + " shows " + line.shows);
    said.insert(line.shows);
    const fs::path svg =
        fs::path(GV_ART_DIR) / (line.shows.substr(0, line.shows.size() - 4) + ".svg");
    const std::string shown = wordsShownBy(readText(svg));
    ASSERT_FALSE(shown.empty()) << svg << " shows no words";
    EXPECT_EQ(spoken(line.words), spoken(shown));
  }
  // The other way round: a speech pop-up with words whose line says something else, or
  // nothing, leaves a child who cannot read without the words.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(GV_ART_DIR)) {
    const std::string relative = fs::relative(entry.path(), GV_ART_DIR).generic_string();
    if (entry.path().extension() != ".svg" || relative.find("/popup") == std::string::npos) {
      continue;
    }
    if (wordsShownBy(readText(entry.path())).empty()) continue;
    const std::string picture = relative.substr(0, relative.size() - 4) + ".png";
    EXPECT_TRUE(said.contains(picture)) << picture << " shows words no voice line says";
  }
  EXPECT_GT(said.size(), 10u);
}

// Voices at one loudness, effects and music under them; no sound so loud that three at
// once clip, none so quiet it is lost beside the music.
TEST_F(SoundPackTest, ClassesOfSoundHoldTheirLoudness) {
  std::vector<double> voices;
  for (const VoiceLine& line : voiceTable().lines) {
    const Samples s = Samples::decode(made(line.name));
    ASSERT_TRUE(s.error.empty()) << line.name << ": " << s.error;
    voices.push_back(s.loudnessDb());
    EXPECT_LT(s.peak() * 3, 1.0) << line.name << ": three at once would clip";
  }
  const double voice = median(voices);
  std::printf("voices: median loudness %.1f LUFS, from %.1f to %.1f\n", voice,
              *std::min_element(voices.begin(), voices.end()),
              *std::max_element(voices.begin(), voices.end()));
  for (const VoiceLine& line : voiceTable().lines) {
    const double loudness = Samples::decode(made(line.name)).loudnessDb();
    EXPECT_NEAR(loudness, voice, 1.5) << line.name << " is not at the voices' loudness";
  }

  std::vector<double> effects;
  std::vector<double> tunes;
  for (const SoundEntry& entry : everyManifestSound()) {
    SCOPED_TRACE(entry.name);
    const Samples s = Samples::decode(made(entry.name));
    ASSERT_TRUE(s.error.empty()) << s.error;
    const double loudness = s.loudnessDb();
    (entry.tune.empty() ? effects : tunes).push_back(loudness);
    EXPECT_LT(s.peak() * 3, 1.0) << "three at once would clip";
    EXPECT_LE(loudness, voice - 3) << "would drown the voices";
    EXPECT_GE(loudness, voice - 20) << "lost beside the voices";
  }
  std::printf("effects: median loudness %.1f LUFS, from %.1f to %.1f\n", median(effects),
              *std::min_element(effects.begin(), effects.end()),
              *std::max_element(effects.begin(), effects.end()));
  std::printf("music: median loudness %.1f LUFS, from %.1f to %.1f\n", median(tunes),
              *std::min_element(tunes.begin(), tunes.end()),
              *std::max_element(tunes.begin(), tunes.end()));
  EXPECT_FALSE(tunes.empty());
}

// A looped tune is heard over and over: its last sample must run into its first as its
// own neighbouring samples run into each other, with no gap of silence at either end.
TEST_F(SoundPackTest, LoopedMusicJoinsItsStartWithoutASeam) {
  int loops = 0;
  for (const SoundEntry& entry : everyManifestSound()) {
    if (!entry.loop) continue;
    SCOPED_TRACE(entry.name);
    ++loops;
    EXPECT_GE(entry.seconds, 15.0) << "a loop heard all through a scene repeats too soon";
    const Samples s = Samples::decode(made(entry.name));
    ASSERT_TRUE(s.error.empty()) << s.error;
    // Exactly its length: a frame of encoder padding would be a gap at every turn.
    EXPECT_EQ(s.values.size(), static_cast<std::size_t>(std::lround(entry.seconds * kRate)));

    // How sharply the wave bends at each sample (its second difference): a tune cut at its
    // length, its last notes not folded back onto its start, bends at the join more sharply
    // than at 99 in 100 of its own samples, and is heard as a click.
    const std::vector<double>& v = s.values;
    const std::size_t n = v.size();
    ASSERT_GT(n, 2u);
    std::vector<double> bends;
    for (std::size_t i = 1; i + 1 < n; ++i)
      bends.push_back(std::abs(v[i + 1] - 2 * v[i] + v[i - 1]));
    std::sort(bends.begin(), bends.end());
    const double usual = bends[bends.size() * 99 / 100];
    const double join =
        std::max(std::abs(v[0] - 2 * v[n - 1] + v[n - 2]), std::abs(v[1] - 2 * v[0] + v[n - 1]));
    EXPECT_LE(join, usual) << "the wave bends by " << join << " at the join, more than the "
                           << usual << " of 99 in 100 of its samples: a click at every turn";

    const std::size_t edge = kRate / 50;  // 20 ms
    auto rms = [&](std::size_t from) {
      double power = 0;
      for (std::size_t i = from; i < from + edge; ++i) power += s.values[i] * s.values[i];
      return std::sqrt(power / edge);
    };
    EXPECT_GT(rms(0), 1e-3) << "silence at the start: a gap at every turn";
    EXPECT_GT(rms(s.values.size() - edge), 1e-3) << "silence at the end: a gap at every turn";
  }
  EXPECT_GT(loops, 0) << "no looped music in the manifests";
}

}  // namespace
}  // namespace gv::artgen
