// The PNG writer compresses bands of rows on several threads and joins them into one
// stream: whatever the picture's shape, a decoder must read back every pixel as written.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "gv/render/PngWriter.h"
#include "gv/service/AtomicFile.h"

namespace gv::test {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture that changes from row to row and pixel to pixel, so a band joined in the wrong
// place or filtered against the wrong row shows.
Surface pattern(int width, int height) {
  Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  uint32_t state = uint32_t(width) * 2654435761u + uint32_t(height);
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch;
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      row[4 * x + 0] = uint8_t(x * 7 + y);
      row[4 * x + 1] = uint8_t(state >> 24);
      row[4 * x + 2] = uint8_t((x ^ y) & 0xff);
      row[4 * x + 3] = 255;
    }
  }
  return surface;
}

TEST(PngWriter, EveryPixelReadsBackWhateverThePicturesShape) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"one pixel", 1, 1},
      {"fewer rows than a band", 5, 63},
      {"a tall thin strip", 1, 1000},
      {"a wide flat strip", 1000, 1},
      {"an uneven split", 333, 517},
      {"a phone's screen", 1080, 1920},
  };
  const TempFolder folder("gv-png");
  const std::string path = (folder / "written.png").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface written = pattern(c.width, c.height);
    std::string error;
    ASSERT_TRUE(savePng(*written, path, error)) << error;
    Surface decoded(IMG_Load(path.c_str()));
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    Surface read(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_EQ(read->w, c.width);
    ASSERT_EQ(read->h, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height && wrong == 0; ++y) {
      const auto* a = static_cast<const uint8_t*>(written->pixels) + ptrdiff_t(y) * written->pitch;
      const auto* b = static_cast<const uint8_t*>(read->pixels) + ptrdiff_t(y) * read->pitch;
      if (std::memcmp(a, b, size_t(c.width) * 4) != 0) wrong = y + 1;
    }
    EXPECT_EQ(wrong, 0) << "first wrong row: " << wrong - 1;
  }
}

// A shot or a sheet lands whole or not at all, and never over something that is not a file.
TEST(PngWriter, WritesWholeOrNothingAndNeverOverAPipeOrAFolder) {
  const TempFolder folder("gv-png");
  const Surface picture = pattern(64, 64);
  std::string error;

  const std::string pipe = (folder / "pipe.png").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(savePng(*picture, pipe, error));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "the pipe was replaced";

  const std::string shelf = (folder / "shelf.png").string();
  std::filesystem::create_directory(shelf);
  EXPECT_FALSE(savePng(*picture, shelf, error));
  EXPECT_TRUE(std::filesystem::is_directory(shelf));

  const std::string full = (folder / "full.png").string();
  AtomicFile::simulateSpaceLeft(100);
  EXPECT_FALSE(savePng(*picture, full, error));
  AtomicFile::simulateSpaceLeft(std::nullopt);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(full)) << "half a picture under the name";
  size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    left += entry.path().filename().string().find(".tmp-") != std::string::npos;
  }
  EXPECT_EQ(left, 0u) << "a temporary file was left";
}

}  // namespace
}  // namespace gv::test
