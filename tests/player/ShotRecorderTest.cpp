/*
 * Runs ShotRecorder against a HeadlessHost that already has a scene, and inspects the PNG files,
 * thumbnails and reported problems that come out. A recorder made with true keeps a small picture
 * of each written shot for writeContactSheet; one made with false keeps none. Failures surface in
 * two ways: ordinarily shoot returns false and problem() says why, while in headless mode the
 * writing is finished later and finish() returns the failures.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ShotRecorder.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/render/ScreenCapture.h"
#include "gv/texture/Texture.h"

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
  // The picture is scaled by the tighter side of a 180 by 270 box. For 1600 x 900 that is 180 /
  // 1600 = 0.1125, and 900 * 0.1125 = 101.25 gives 101. The last two shapes would shrink to less
  // than a pixel on one side, so that side is held at 1.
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
    // Writes over the first file on purpose: the sheet still gets two cells, because thumbnails
    // are kept per shot and not read back from disk.
    ASSERT_TRUE(shots.shoot(shot, "b"));
    ASSERT_TRUE(shots.writeContactSheet(sheet));
    SDL_Surface* written = IMG_Load(sheet.c_str());
    ASSERT_NE(written, nullptr);
    // Two cells side by side, with gaps of 8 and a label of 22 below each.
    EXPECT_EQ(written->w, 8 + 2 * (180 + 8));
    // The cell width stays 180 even for a narrow thumbnail, so the sheet is 384 wide in all rows,
    // while the height follows the picture: 8 + 101 + 22 + 8 = 139 for the wide frame.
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
  // Three files exist by now, yet the count is 0, because it counts thumbnails and not files.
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
  // Shows that refusals do not stop the recorder, and leaves one thumbnail, so the refusal of the
  // sheet below cannot come from having nothing to draw.
  ASSERT_TRUE(shots.shoot(host.writableFolder() + "kept.png", "kept"));
  EXPECT_FALSE(shots.writeContactSheet(pipe.string()));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(shots.count(), 1u);
}

TEST(ShotRecorderTest, HeadlessShotsAreWrittenAlongsideTheRunAndShareTheirPicturesWithCaptures) {
  gv::HeadlessHost host;
  gv::Scene* scene = gv::Scene::create();
  host.runScene(scene);
  const std::string picture = host.writableFolder() + "red.png";
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(red, picture.c_str()), 0);
  SDL_FreeSurface(red);
  gv::Sprite* sprite = gv::Sprite::create(picture);
  sprite->setPosition(320, 480);
  // Eight pixels times 40 cover 320 units around the middle of the 640 x 960 design, so the center
  // of the capture must be red.
  sprite->setScale(40);
  scene->addChild(sprite);

  ShotRecorder shots(true);
  shots.setHeadless(true);
  // Read after the sprite is created, so the single decode expected later has to happen while
  // drawing for the shots or the capture.
  const uint64_t decodesBefore = gv::Texture::decodeCount();
  const std::string missing = host.writableFolder() + "no-such-folder/b.png";
  std::vector<std::string> written;
  written.reserve(5);
  for (int i = 0; i < 5; ++i) written.push_back(host.writableFolder() + std::to_string(i) + ".png");
  ASSERT_TRUE(shots.shoot(written[0], "0"));
  bool captured = false;
  gv::captureScreen("captured.png", [&captured](bool ok, const std::string&) { captured = ok; });
  // Ends as soon as the callback has set the flag. The limit of 10 frames turns a capture that
  // never completes into a failed check instead of a hang.
  for (int frame = 0; frame < 10 && !captured; ++frame) host.step();
  EXPECT_TRUE(captured);
  // In headless mode this returns true although the folder does not exist, since the write fails
  // later. It sits between good shots to show that those after it are still written.
  ASSERT_TRUE(shots.shoot(missing, "missing"));
  for (size_t i = 1; i < written.size(); ++i) ASSERT_TRUE(shots.shoot(written[i], "shot"));
  // Has to come before the files and the count are checked, because earlier some shots may still
  // be on their way to disk.
  const std::vector<ShotRecorder::Failure> failed = shots.finish();
  ASSERT_EQ(failed.size(), 1u) << "the failed one, and only it";
  EXPECT_EQ(failed[0].label, "missing");
  EXPECT_NE(failed[0].problem.find(missing), std::string::npos) << failed[0].problem;
  for (const std::string& path : written) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(shots.count(), written.size()) << "a thumbnail of every shot written";
  EXPECT_EQ(gv::Texture::decodeCount(), decodesBefore + 1) << "decoded once for shots and capture";
  SDL_Surface* capture = IMG_Load((host.writableFolder() + "captured.png").c_str());
  ASSERT_NE(capture, nullptr);
  // With an even height, pitch * h / 2 is the start of the middle row, and half the width in
  // pixels leads on to the center. Byte 0 there is taken as red.
  const auto* middle = static_cast<const Uint8*>(capture->pixels) +
                       ptrdiff_t(capture->pitch) * capture->h / 2 +
                       ptrdiff_t(capture->format->BytesPerPixel) * (capture->w / 2);
  EXPECT_EQ(middle[0], 255) << "the picture drawn in the capture";
  SDL_FreeSurface(capture);
  EXPECT_EQ(host.trace().find("log", "player").size(), 1u) << "the failure logged once";
}

}  // namespace
