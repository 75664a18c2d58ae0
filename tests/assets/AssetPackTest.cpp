// Checks the built asset pack against its manifests, finding every file the way the game
// does: through the resource root and the search paths.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <unordered_map>

#include "ArtManifest.h"
#include "SoundManifest.h"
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

using Rgba = std::tuple<Uint8, Uint8, Uint8, Uint8>;

Rgba pixel(SDL_Surface* s, int x, int y) {
  const Uint8* p =
      static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t{y} * s->pitch + std::ptrdiff_t{x} * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The colour most pixels of the area have: the fill, whatever label and border it carries.
Rgba commonColour(SDL_Surface* s, int x0, int y0, int w, int h) {
  std::unordered_map<Uint32, int> counts;
  for (int y = y0; y < y0 + h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        std::ptrdiff_t{y} * s->pitch);
    for (int x = x0; x < x0 + w; ++x) ++counts[row[x]];
  }
  const Uint32 most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  const Uint8* p = reinterpret_cast<const Uint8*>(&most);
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(AssetPackTest, EveryPictureIsBuiltWithItsSizeAndColours) {
  std::size_t checked = 0;
  for (const fs::path& path : manifestsWithExtension(".art")) {
    ArtManifest manifest = ArtManifest::load(path);
    ASSERT_TRUE(manifest.errors.empty()) << path << ": " << manifest.errors[0].message;
    for (const PictureEntry& entry : manifest.pictures) {
      SCOPED_TRACE(path.filename().string() + ": " + entry.name);
      const fs::path made = fs::path(GV_ASSET_DIR) / "misc" / entry.name;
      expectResolvesTo(entry.name, made);
      SDL_Surface* loaded = IMG_Load(made.c_str());
      ASSERT_NE(loaded, nullptr) << IMG_GetError();
      SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, entry.width);
      EXPECT_EQ(s->h, entry.height);
      const Colour& c = entry.colours[0];
      const Rgba declared{c.r, c.g, c.b, c.a};
      switch (entry.shape) {
        case Shape::Soft:
          // Bright in the middle, gone at the corners.
          EXPECT_GT(std::get<3>(pixel(s, s->w / 2, s->h / 2)), 200);
          EXPECT_EQ(std::get<3>(pixel(s, 0, 0)), 0);
          break;
        case Shape::Transparent:
          EXPECT_LT(std::get<3>(commonColour(s, 0, 0, s->w, s->h)), 32);
          break;
        case Shape::Gradient:
          EXPECT_GT(std::get<1>(pixel(s, 1, 1)), std::get<1>(pixel(s, 1, s->h - 2)));
          break;
        case Shape::Grid: {
          const int cw = entry.width / entry.columns, ch = entry.height / entry.rows;
          for (int i = 0; i < entry.columns * entry.rows; ++i) {
            const Colour& t = entry.colours[static_cast<std::size_t>(i)];
            EXPECT_EQ(commonColour(s, i % entry.columns * cw, i / entry.columns * ch, cw, ch),
                      (Rgba{t.r, t.g, t.b, t.a}))
                << "tile " << i;
          }
          break;
        }
        default:
          EXPECT_EQ(commonColour(s, 0, 0, s->w, s->h), declared);
      }
      SDL_FreeSurface(s);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u) << "no pictures in " << GV_MANIFEST_DIR;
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
      EXPECT_GT(peak, 32768 / 20) << "too quiet to hear beside the music";
      Mix_FreeChunk(chunk);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u) << "no sounds in " << GV_MANIFEST_DIR;
}

}  // namespace
}  // namespace gv::artgen
