#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ShotRecorder.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Scene.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  gv::Size frame;
  int thumbWidth, thumbHeight;
};

// The contact sheet's cells are the thumbnails plus a label: their size is what a frame of
// any shape costs the run.
TEST(ShotRecorderTest, ThumbnailsFitTheirBoxWhateverTheFrameShape) {
  const Case cases[] = {
      {"the design's 2 : 3", {640, 960}, 180, 270},
      {"wide", {1600, 900}, 180, 101},
      {"one pixel wide and very tall", {1, 16384}, 1, 270},
      {"very wide and one pixel tall", {16384, 1}, 180, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gv::HostOptions options;
    options.window = c.frame;
    gv::HeadlessHost host(options);
    host.runScene(gv::Scene::create());
    ShotRecorder shots(true);
    const std::string shot = host.writableFolder() + "a.png";
    const std::string sheet = host.writableFolder() + "sheet.png";
    ASSERT_TRUE(shots.shoot(shot, "a"));
    ASSERT_TRUE(shots.shoot(shot, "b"));
    ASSERT_TRUE(shots.writeContactSheet(sheet));
    SDL_Surface* written = IMG_Load(sheet.c_str());
    ASSERT_NE(written, nullptr);
    // Two cells side by side, with gaps of 8 and a label of 22 below each.
    EXPECT_EQ(written->w, 8 + 2 * (180 + 8));
    EXPECT_EQ(written->h, 8 + c.thumbHeight + 22 + 8);
    SDL_FreeSurface(written);
  }
}

TEST(ShotRecorderTest, WithoutASheetShotsKeepNoThumbnails) {
  gv::HeadlessHost host;
  host.runScene(gv::Scene::create());
  ShotRecorder shots(false);
  for (int i = 0; i < 3; ++i) {
    const std::string shot = host.writableFolder() + std::to_string(i) + ".png";
    ASSERT_TRUE(shots.shoot(shot, "shot"));
    EXPECT_TRUE(fs::exists(shot));
  }
  EXPECT_EQ(shots.count(), 0u);
}

// A shot or a sheet whose path holds a folder or a pipe is refused: nothing is written into
// the pipe (which would block the run) or renamed over either.
TEST(ShotRecorderTest, APathHoldingAFolderOrAPipeIsNeverWrittenOver) {
  gv::HeadlessHost host;
  host.runScene(gv::Scene::create());
  const fs::path folder = fs::path(host.writableFolder()) / "a-folder.png";
  const fs::path pipe = fs::path(host.writableFolder()) / "a-pipe.png";
  fs::create_directory(folder);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ShotRecorder shots(true);
  EXPECT_FALSE(shots.shoot(folder.string(), "folder"));
  EXPECT_NE(shots.problem().find("a-folder.png is a folder"), std::string::npos) << shots.problem();
  EXPECT_FALSE(shots.shoot(pipe.string(), "pipe"));
  EXPECT_NE(shots.problem().find("a-pipe.png is a pipe"), std::string::npos) << shots.problem();
  ASSERT_TRUE(shots.shoot(host.writableFolder() + "kept.png", "kept"));
  EXPECT_FALSE(shots.writeContactSheet(pipe.string()));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(shots.count(), 1u);
}

}  // namespace
