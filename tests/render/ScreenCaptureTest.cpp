/*
 * Drives screen captures through a running host and checks three results: the PNG in the writable
 * folder, what the completion is told, and what the texture cache then returns for that path. The
 * fixture covers the stage in red, and a helper requests a capture and steps frames until the
 * completion arrives. Tests then inspect the file, the host's trace, the folder listing or a
 * sprite made from the path. Failures come from real obstacles in the file system or from a
 * simulated space limit, which must be lifted before the next ordinary capture.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "Pictures.h"
#include "SceneFixture.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/FileUtils.h"
#include "gv/texture/Texture.h"
#include "gv/texture/TextureCache.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

class ScreenCaptureTest : public SceneFixture {
 protected:
  HostOptions options() override {
    HostOptions o;
    o.window = {1080, 1920};
    return o;
  }

  void SetUp() override {
    SceneFixture::SetUp();
    background = spriteOf(solidTexture(kRed, 64, 96), {320, 480});
    // 64 x 96 scaled by 10 is 640 x 960, the whole design area, so a probe at any pixel of an
    // undisturbed picture finds red.
    background->setScale(10);
    layer->addChild(background);
  }

  struct Outcome {
    bool succeeded = false;
    std::string path;
    uint64_t frame = 0;
  };

  // Asks for a capture and runs frames until the completion comes (or ten have passed).
  std::optional<Outcome> capture(const std::string& name) {
    std::optional<Outcome> outcome;
    captureScreen(name, [this, &outcome](bool ok, const std::string& path) {
      outcome = Outcome{ok, path, frame()};
    });
    // Checked before the first step, so a completion run synchronously is caught here. The frame
    // number is also taken before stepping, which lets callers prove the completion came on a
    // later frame.
    EXPECT_FALSE(outcome) << "the completion ran inside the call";
    requestFrame = frame();
    for (int i = 0; i < 10 && !outcome; ++i) host->step();
    return outcome;
  }

  std::vector<std::string> filesInWritableFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(host->writableFolder())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  size_t temporaryFilesLeft(const std::string& name) const {
    size_t count = 0;
    for (const std::string& file : filesInWritableFolder()) {
      // rfind with position 0 is a prefix test. The added dot keeps the finished file out of the
      // count: "photo.png" does not start with "photo.png.".
      if (file.rfind(name + ".", 0) == 0 && AtomicFile::isTemporaryName(file)) ++count;
    }
    return count;
  }

  Sprite* background = nullptr;
  uint64_t requestFrame = 0;
};

TEST_F(ScreenCaptureTest, WritesThePictureAtTheFrameSizeOnALaterFrame) {
  auto outcome = capture("photo.png");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->succeeded);
  EXPECT_GT(outcome->frame, requestFrame);
  const std::string expectedPath = host->writableFolder() + "photo.png";
  EXPECT_EQ(outcome->path, expectedPath);
  SurfacePtr picture(IMG_Load(expectedPath.c_str()));
  ASSERT_NE(picture, nullptr) << IMG_GetError();
  EXPECT_EQ(picture->w, 1080);
  EXPECT_EQ(picture->h, 1920);
  EXPECT_TRUE(near(pixelAt(picture.get(), 540, 960), kRed, 0));
  EXPECT_EQ(temporaryFilesLeft("photo.png"), 0u);
  const auto events = host->trace().find("capture", "photo.png");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].value, "ok");
}

TEST_F(ScreenCaptureTest, ShowsWhatTheHandlerChangedAfterAsking) {
  // As a photo button does: ask, then hide what must not be in the picture.
  std::optional<bool> succeeded;
  captureScreen("after.png", [&](bool ok, const std::string&) { succeeded = ok; });
  // The change comes after the request but before any frame runs, so a black centre proves the
  // picture is drawn on a later frame and not at the call.
  background->setVisible(false);
  host->step(3);
  ASSERT_TRUE(succeeded.value_or(false));
  SurfacePtr picture(IMG_Load((host->writableFolder() + "after.png").c_str()));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(near(pixelAt(picture.get(), 540, 960), kBlack, 0));
}

TEST_F(ScreenCaptureTest, FailuresReportThroughTheCompletionAndLeaveNoFile) {
  const fs::path folder = fs::path(host->writableFolder()).parent_path();  // no trailing '/'
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::string fileName;
    std::function<void()> prepare;
    // A refused name reaches the completion with an empty path; a name that was accepted but could
    // not be written still reports its path.
    bool refusedName;
  };
  const Case cases[] = {
      {"escaping the folder", "../escape.png", [] {}, true},
      {"a sub-folder", "sub/photo.png", [] {}, true},
      {"a backslash", "sub\\photo.png", [] {}, true},
      {"dot-dot", "..", [] {}, true},
      {"empty", "", [] {}, true},
      {"the final name is a folder", "taken.png",
       [&] { fs::create_directory(folder / "taken.png"); }, false},
      {"read-only folder", "locked.png", [&] { chmod(folder.c_str(), 0555); }, false},
      {"the final name is a FIFO", "fifo.png",
       [&] { ::mkfifo((folder / "fifo.png").c_str(), 0644); }, false},
      {"the final name links to a device", "device.png",
       [&] { fs::create_symlink("/dev/null", folder / "device.png"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permissions do not stop root; the folder-is-taken case still covers a failed write.
    if (root && c.fileName == "locked.png") continue;
    c.prepare();
    // Cleared for each case so the exact counts below cover this one capture.
    host->trace().clear();
    auto outcome = capture(c.fileName);
    // Restores write permission before any assertion can leave the test. The cases after the
    // read-only one must still create a FIFO and a link in this folder.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_GT(outcome->frame, requestFrame);
    EXPECT_EQ(outcome->path.empty(), c.refusedName);
    EXPECT_EQ(host->trace().count("capture", c.fileName), 1u);
    EXPECT_EQ(host->trace().find("capture")[0].value, "failed");
    EXPECT_EQ(host->trace().count("log", "capture"), 1u);
    // Not a plain existence check, because the folder, the FIFO and the link to the device are
    // meant to be there. The link is followed, so it counts as a device and not as a regular file.
    EXPECT_FALSE(fs::is_regular_file(folder / c.fileName));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.png"));
    if (!c.fileName.empty()) {
      EXPECT_EQ(temporaryFilesLeft(c.fileName), 0u);
    }
  }
}

TEST_F(ScreenCaptureTest, AFailedWriteKeepsTheEarlierPicture) {
  ASSERT_TRUE(capture("kept.png").value_or(Outcome{}).succeeded);
  const auto before = fs::file_size(host->writableFolder() + "kept.png");
  // The folder vanishes under the game: the new picture cannot be written.
  const fs::path folder = fs::path(host->writableFolder()).parent_path();
  // With no trailing slash on the folder, the suffix names a sibling beside it and not an entry
  // inside it.
  const fs::path moved = folder.string() + "-moved";
  fs::rename(folder, moved);
  auto outcome = capture("kept.png");
  // Moved back before the assertions, so a failing one still leaves the folder in place, and the
  // earlier file can be measured at its usual path.
  fs::rename(moved, folder);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->succeeded);
  EXPECT_EQ(fs::file_size(host->writableFolder() + "kept.png"), before);
}

TEST_F(ScreenCaptureTest, AFullDiskKeepsTheEarlierPictureWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(capture("kept.png").value_or(Outcome{}).succeeded);
  const std::string path = host->writableFolder() + "kept.png";
  const auto before = fs::file_size(path);
  // The scene is unchanged, so the new picture should need the same number of bytes as the old
  // one: 0 fails at once, 4096 part of the way through, and before - 1 a single byte short.
  for (size_t space : {size_t{0}, size_t{4096}, size_t(before - 1)}) {
    SCOPED_TRACE(space);
    AtomicFile::simulateSpaceLeft(space);
    host->trace().clear();
    auto outcome = capture("kept.png");
    // Lifted before the assertions, since the limit is static and would outlive a test that
    // stopped early.
    AtomicFile::simulateSpaceLeft(std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    const auto lines = host->trace().find("log", "capture");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].value.find("No space left"), std::string::npos) << lines[0].value;
    EXPECT_EQ(fs::file_size(path), before);
    EXPECT_EQ(temporaryFilesLeft("kept.png"), 0u);
  }
  EXPECT_TRUE(capture("kept.png").value_or(Outcome{}).succeeded);
}

TEST_F(ScreenCaptureTest, ASecondCaptureReplacesTheCachedPicture) {
  const std::string path = host->writableFolder() + "again.png";
  ASSERT_TRUE(capture("again.png").value_or(Outcome{}).succeeded);
  Sprite* first = Sprite::create(path);
  // The layer keeps the sprite alive while the next capture steps the host, and hiding it keeps
  // the first picture out of the second.
  layer->addChild(first);
  first->setVisible(false);
  ASSERT_NE(first->getTexture(), nullptr);
  EXPECT_TRUE(near(first->getTexture()->pixelAt(540, 960), kRed, 0));

  background->setTexture(solidTexture(kBlue, 64, 96));
  ASSERT_TRUE(capture("again.png").value_or(Outcome{}).succeeded);
  Sprite* second = Sprite::create(path);
  ASSERT_NE(second->getTexture(), nullptr);
  EXPECT_TRUE(near(second->getTexture()->pixelAt(540, 960), kBlue, 0));
  // The sprite made before keeps the picture it had.
  EXPECT_TRUE(near(first->getTexture()->pixelAt(540, 960), kRed, 0));
}

TEST_F(ScreenCaptureTest, TheWrittenPictureIsHandedOverWithoutReadingItBack) {
  // A translucent, turned sprite over red gives blended colours and slanted edges, so the exact
  // pixel comparison below tests more than one flat colour.
  Sprite* glass = spriteOf(solidTexture({0, 0, 255, 100}, 64, 96), {200, 300});
  glass->setScale(3);
  glass->setRotation(20);
  layer->addChild(glass);
  const std::string path = host->writableFolder() + "handed.png";
  ASSERT_TRUE(capture("handed.png").value_or(Outcome{}).succeeded);
  // Read before the sprite is made, so a decode caused by loading the path would show as a
  // difference at the end.
  const uint64_t decodesBefore = Texture::decodeCount();
  Texture* shown = Sprite::create(path)->getTexture();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Stage::get().textures().currentImage(path), shown);
  SurfacePtr file(IMG_Load(path.c_str()));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(shown->getContentSize(), Size(float(file->w), float(file->h)));
  int differing = 0;
  for (int y = 0; y < file->h; ++y) {
    for (int x = 0; x < file->w; ++x)
      differing += shown->pixelAt(x, y) != pixelAt(file.get(), x, y);
  }
  EXPECT_EQ(differing, 0) << "the pixels the file decodes to";
  EXPECT_EQ(Texture::decodeCount(), decodesBefore) << "read from memory, not from disk";

  // Rewritten by anything but a capture, the file is read again.
  SurfacePtr green(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(green.get(), nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
  // Written under another name and renamed over the capture, so the path now leads to a different
  // file. At 4 x 4 instead of 1080 x 1920, its size alone tells whether the cache noticed.
  ASSERT_EQ(IMG_SavePNG(green.get(), (path + ".new").c_str()), 0);
  fs::rename(path + ".new", path);
  Texture* rewritten = Stage::get().textures().currentImage(path);
  ASSERT_NE(rewritten, nullptr);
  EXPECT_EQ(rewritten->getContentSize(), Size(4, 4));
  EXPECT_EQ(rewritten->pixelAt(1, 1), kGreen);
}

}  // namespace
}  // namespace gv::test
