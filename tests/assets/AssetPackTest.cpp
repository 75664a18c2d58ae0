// Checks the built asset pack against its manifests, finding every file the way the game
// does: through the resource root and the search paths.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ArtManifest.h"
#include "SoundManifest.h"
#include "TempFolder.h"
#include "gv/service/FileUtils.h"

namespace gv::artgen {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> manifestsWithExtension(const char* extension) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(GV_MANIFEST_DIR)) {
    if (entry.path().extension() == extension) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class AssetPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.setResourceRoot(GV_ASSET_DIR);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds"}) files.addSearchPath(path);
  }

  // The game must land on the file the manifest made, not on another one earlier in the
  // search order ("sounds/x.mp3" is tried as <root>/sounds/x.mp3 before sounds/sounds/x.mp3).
  void expectResolvesTo(const std::string& name, const fs::path& made) {
    EXPECT_EQ(fs::path(files.fullPathForFilename(name)).lexically_normal(), made.lexically_normal())
        << name << " does not resolve to the file its manifest made";
  }

  gv::FileUtils files;
};

struct Rgba {
  Uint8 r, g, b, a;
};

// An RGBA copy of a PNG, or an empty one with the reason in `error`.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  std::string error;

  static Picture load(const fs::path& file) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (loaded == nullptr) {
      picture.error = IMG_GetError();
      return picture;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) {
      picture.error = SDL_GetError();
      return picture;
    }
    picture.width = s->w;
    picture.height = s->h;
    for (int y = 0; y < s->h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        const Uint8* p = row + std::ptrdiff_t{x} * 4;
        picture.pixels.push_back({p[0], p[1], p[2], p[3]});
      }
    }
    SDL_FreeSurface(s);
    return picture;
  }
};

std::vector<PictureEntry> everyPicture() {
  std::vector<PictureEntry> all;
  for (const fs::path& path : manifestsWithExtension(".art")) {
    ArtManifest manifest = ArtManifest::load(path);
    EXPECT_TRUE(manifest.errors.empty()) << path << ": " << manifest.errors[0].message;
    all.insert(all.end(), manifest.pictures.begin(), manifest.pictures.end());
  }
  return all;
}

// What a person sees of a picture: how much of it is visible, and how much of that is the
// one most common colour.
struct Coverage {
  double visibleShare = 0;
  double commonShare = 0;
  bool oneColour = true;  // every visible pixel the same colour, give or take rounding
};

Coverage coverageOf(const Picture& picture) {
  std::unordered_map<Uint32, int> counts;
  int visible = 0;
  const Rgba* first = nullptr;
  Coverage c;
  for (const Rgba& p : picture.pixels) {
    if (p.a == 0) continue;
    if (first == nullptr) first = &p;
    auto near = [](Uint8 a, Uint8 b) { return std::abs(int{a} - int{b}) <= 2; };
    // Faint edge pixels carry little colour after unpremultiplying; only solid ones count.
    if (p.a >= 128 && !(near(p.r, first->r) && near(p.g, first->g) && near(p.b, first->b))) {
      c.oneColour = false;
    }
    if (p.a < 128) continue;
    ++visible;
    ++counts[Uint32{p.r} << 16 | Uint32{p.g} << 8 | p.b];
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  c.visibleShare = static_cast<double>(visible) / static_cast<double>(picture.pixels.size());
  c.commonShare = visible > 0 ? static_cast<double>(most) / visible : 1.0;
  return c;
}

TEST_F(AssetPackTest, EveryPictureIsItsSvgRenderedAtItsDeclaredSize) {
  const std::vector<PictureEntry> pictures = everyPicture();
  ASSERT_FALSE(pictures.empty()) << "no pictures in " << GV_MANIFEST_DIR;
  for (const PictureEntry& entry : pictures) {
    SCOPED_TRACE(entry.name);
    const fs::path made = fs::path(GV_ASSET_DIR) / "misc" / entry.name;
    expectResolvesTo(entry.name, made);
    EXPECT_TRUE(fs::exists(fs::path(GV_ART_DIR) / entry.source()))
        << "no source art/" << entry.source();
    const Picture picture = Picture::load(made);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_EQ(picture.width, entry.width);
    EXPECT_EQ(picture.height, entry.height);

    const Coverage c = coverageOf(picture);
    EXPECT_GE(c.visibleShare, 0.01) << "nearly blank";
    if (entry.plain) {
      EXPECT_TRUE(c.oneColour) << "declared plain, but shows more than one colour";
    } else {
      EXPECT_LT(c.commonShare, 0.98) << "one colour only: a flat shape is not a picture";
    }
  }
}

// The pack's pictures are exactly the SVG sources: none is left over from the shape code of
// the old placeholders, none drawn but unlisted, and each PNG is what librsvg makes of its
// SVG now.
TEST_F(AssetPackTest, EveryPictureComesFromItsSvgAndEverySvgIsListed) {
  const std::vector<PictureEntry> pictures = everyPicture();
  std::set<std::string> listed;
  for (const PictureEntry& entry : pictures) listed.insert(entry.source());
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(GV_ART_DIR)) {
    if (file.path().extension() != ".svg") continue;
    const std::string relative = fs::relative(file.path(), GV_ART_DIR).generic_string();
    EXPECT_TRUE(listed.contains(relative)) << "art/" << relative << " is in no manifest";
  }

  // Other checkouts on this machine run this test too, each with its own art.
  const test::TempFolder scratch("gv-art-rerender");
  for (const PictureEntry& entry : pictures) {
    SCOPED_TRACE(entry.name);
    const fs::path fresh = scratch / "fresh.png";
    const std::string command = std::string(GV_RSVG_CONVERT) + " --format png --output '" +
                                fresh.string() + "' '" +
                                (fs::path(GV_ART_DIR) / entry.source()).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture expected = Picture::load(fresh);
    const Picture built = Picture::load(fs::path(GV_ASSET_DIR) / "misc" / entry.name);
    ASSERT_TRUE(expected.error.empty() && built.error.empty()) << expected.error << built.error;
    EXPECT_TRUE(expected.width == built.width && expected.height == built.height &&
                std::equal(expected.pixels.begin(), expected.pixels.end(), built.pixels.begin(),
                           [](const Rgba& a, const Rgba& b) {
                             return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
                           }))
        << "the built picture is not its SVG's rendering";
  }
}

// Words appear only where the story itself shows words; everything else says what it is by
// how it looks. A label creeping back onto an object fails here.
TEST_F(AssetPackTest, WordsAppearOnlyWhereTheStoryShowsThem) {
  struct Place {
    const char* part;  // found anywhere in the picture's name
    const char* why;
  };
  const Place wordy[] = {
      {"/popup", "speech pop-ups say their short sentence"},
      {"/phone-digits", "the phone shows the number dialled"},
      {"/phone-keys", "the phone's keys carry their digits"},
      {"levelupNumebrs/lev-", "the level panel shows the level's number"},
      {"selection/level", "the level map's badges carry their number"},
      {"level/title", "the level panel's title"},
      {"main/title", "the title screen shows the game's name"},
      {"splash/logo", "the publisher's logo carries its name"},
      {"exit/question", "the exit dialog asks whether to leave"},
  };
  std::size_t withWords = 0;
  for (const PictureEntry& entry : everyPicture()) {
    SCOPED_TRACE(entry.name);
    std::ifstream file(fs::path(GV_ART_DIR) / entry.source());
    const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(svg.empty());
    const bool hasText = svg.find("<text") != std::string::npos;
    const bool mayHaveText = std::any_of(std::begin(wordy), std::end(wordy), [&](const Place& p) {
      return ("/" + entry.name).find(p.part) != std::string::npos;
    });
    EXPECT_TRUE(!hasText || mayHaveText) << "writes words on a thing that should show itself";
    if (!hasText) continue;
    ++withWords;
    // rsvg falls back to any font without a word; only the pack's font is installed for sure.
    std::size_t at = 0;
    while ((at = svg.find("<text", at)) != std::string::npos) {
      const std::string element = svg.substr(at, svg.find('>', at) - at);
      EXPECT_NE(element.find("font-family=\"DejaVu Sans\""), std::string::npos) << element;
      ++at;
    }
  }
  EXPECT_GT(withWords, 0u) << "the speech pop-ups and level numbers lost their words";
}

class AudioDevice {
 public:
  AudioDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    opened_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
              Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, 1024) == 0;
  }
  ~AudioDevice() {
    if (opened_) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool opened() const { return opened_; }
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

 private:
  bool opened_ = false;
};

TEST_F(AssetPackTest, EverySoundDecodesToItsDeclaredLength) {
  AudioDevice device;
  ASSERT_TRUE(device.opened()) << Mix_GetError();
  std::size_t checked = 0;
  for (const fs::path& path : manifestsWithExtension(".sound")) {
    SoundManifest manifest = SoundManifest::load(path);
    ASSERT_TRUE(manifest.errors.empty()) << path << ": " << manifest.errors[0].message;
    for (const SoundEntry& entry : manifest.sounds) {
      SCOPED_TRACE(path.filename().string() + ": " + entry.name);
      const fs::path made = fs::path(GV_ASSET_DIR) / "sounds" / entry.name;
      expectResolvesTo(entry.name, made);
      Mix_Chunk* chunk = Mix_LoadWAV(made.c_str());
      ASSERT_NE(chunk, nullptr) << Mix_GetError();
      const double seconds =
          chunk->alen / (double{AudioDevice::kRate} * AudioDevice::kChannels * sizeof(Sint16));
      // MP3 frames pad the end by up to a frame and the encoder delay: a few hundredths.
      EXPECT_GE(seconds, entry.seconds - 0.02);
      EXPECT_LE(seconds, entry.seconds + 0.1);
      // A voice, a key tone and the music play together; their peaks must add up below
      // full scale, or the mixer clips the three.
      const Sint16* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
      int peak = 0;
      for (Uint32 i = 0; i < chunk->alen / sizeof(Sint16); ++i) {
        peak = std::max(peak, std::abs(int{samples[i]}));
      }
      EXPECT_LT(peak * 3, 32768) << "peak " << peak << " of 32767";
      // How loud each class sounds beside the others is SoundPackTest's: a steady key tone
      // is heard at a lower peak than a click.
      EXPECT_GT(peak, 32768 / 40) << "too quiet to hear beside the music";
      Mix_FreeChunk(chunk);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u) << "no sounds in " << GV_MANIFEST_DIR;
}

}  // namespace
}  // namespace gv::artgen
