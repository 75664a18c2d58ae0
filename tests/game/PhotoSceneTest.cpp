// The photo scene on the headless host: the hotel's picture read from the writable folder
// past the texture cache and stretched over the design area, the exit dialog held back for
// a second, saves that each rewrite the file and send "savePhoto", a failed save, home to
// the main menu, and (mended) a missing or unreadable picture: black, no save, one log line.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/Animations.h"
#include "bridge/exitMenu.h"
#include "gv/menu/Menu.h"
#include "gv/node/Sprite.h"
#include "gv/service/FileUtils.h"
#include "gv/texture/Texture.h"
#include "gv/texture/TextureCache.h"
#include "scenes/GamePlaySceneSnapShot.h"

namespace gv::test {
namespace {

using Photo = GamePlaySceneSnapShot;
namespace fs = std::filesystem;

class PhotoSceneTest : public GameFixture {
 protected:
  std::string photoPath() const { return host->writableFolder() + Photo::kPhotoFile; }
  // A picture of the pack put where the hotel's capture writes its picture.
  void putPicture(const char* packPicture) {
    fs::copy_file(Stage::get().files().fullPathForFilename(packPicture), photoPath(),
                  fs::copy_options::overwrite_existing);
  }
  Photo* openPhotoScene() {
    host->runScene(Photo::createScene());
    host->step();
    return screen<Photo>();
  }
  size_t sceneLogLines() const { return host->trace().count("log", "GamePlaySceneSnapShot"); }
  bool buttonsShown(Photo* photo) const {
    return photo->getHomeButton()->isVisible() && photo->getSaveButton()->isVisible() &&
           photo->getSoundMenu()->isVisible();
  }
};

TEST_F(PhotoSceneTest, ThePictureOnDiskFillsTheDesignAreaWhateverTheCacheHeldUnderItsName) {
  launchProbe();
  putPicture("hotel/camera.png");
  // The cache still holds the file's old picture; the scene must not show it.
  ASSERT_NE(Stage::get().textures().addImage(photoPath()), nullptr);
  putPicture("hotel/item3.png");
  Photo* photo = openPhotoScene();
  ASSERT_NE(photo, nullptr);
  Sprite* shown = photo->getPhotoSprite();
  ASSERT_NE(shown->getTexture(), nullptr);
  EXPECT_EQ(shown->getTexture()->getContentSize(), Size(76, 76))
      << "the new picture, not the cached one";
  EXPECT_EQ(shown->getPosition(), Vec2(0, 0));
  EXPECT_EQ(shown->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(shown->getLocalZOrder(), 0);
  EXPECT_FLOAT_EQ(shown->getScaleX(), 640.0f / 76);
  EXPECT_FLOAT_EQ(shown->getScaleY(), 960.0f / 76);
  EXPECT_EQ(photo->getHomeButton()->getPosition(), Vec2(60, 900));
  ASSERT_NE(photo->getSaveButton(), nullptr);
  EXPECT_EQ(photo->getSaveButton()->getPosition(), Vec2(580, 900));
  EXPECT_EQ(photo->getSoundItem()->getPosition(), Vec2(500, 900));
  EXPECT_EQ(sceneLogLines(), 0u);

  // The exit dialog shows only after the first second.
  ASSERT_NE(photo->getExitDialog(), nullptr);
  EXPECT_EQ(photo->getExitDialog()->getLocalZOrder(), Photo::kExitDialogZOrder);
  host->advance(0.9);
  EXPECT_FALSE(photo->getExitDialog()->isVisible());
  host->advance(0.2);
  EXPECT_TRUE(photo->getExitDialog()->isVisible());
}

TEST_F(PhotoSceneTest, EachSaveRewritesThePictureAndSendsSavePhotoWhileTapsWait) {
  launchProbe();
  putPicture("hotel/bg.png");
  Photo* photo = openPhotoScene();
  ASSERT_NE(photo, nullptr);
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    const auto before = fs::last_write_time(photoPath());
    tapNode(photo->getSaveButton());
    EXPECT_EQ(host->trace().count("effect", "selection.mp3"), size_t(save));
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(photo->getHomeButton()->isVisible());
    EXPECT_FALSE(photo->getSaveButton()->isVisible());
    EXPECT_FALSE(photo->getSoundMenu()->isVisible());
    tapNode(photo->getHomeButton());  // refused while the picture is taken
    for (int i = 0; i < 10 && host->trace().count("capture") < size_t(save); ++i) host->step();
    ASSERT_EQ(host->trace().count("capture", "GalleryImageName.png"), size_t(save));
    EXPECT_EQ(host->trace().find("capture").back().value, "ok");
    EXPECT_EQ(host->trace().count("java-out", "savePhoto"), size_t(save));
    EXPECT_LT(host->trace().timeOf("capture", "GalleryImageName.png", now() - 0.1),
              host->trace().timeOf("java-out", "savePhoto", now() - 0.1) + 1e-9);
    EXPECT_GE(fs::last_write_time(photoPath()), before);
    EXPECT_TRUE(buttonsShown(photo));
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_EQ(sceneName(), "GamePlaySceneSnapShot");
    host->advance(0.5);
  }
}

TEST_F(PhotoSceneTest, AFailedSaveSendsNothingAndGivesTheButtonsBack) {
  launchProbe();
  putPicture("hotel/bg.png");
  Photo* photo = openPhotoScene();
  ASSERT_NE(photo, nullptr);
  fs::remove(photoPath());
  fs::create_directories(photoPath() + "/in-the-way");  // the capture cannot write here
  tapNode(photo->getSaveButton());
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().find("capture").size(), 1u);
  EXPECT_EQ(host->trace().find("capture")[0].value, "failed");
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 0u);
  EXPECT_TRUE(buttonsShown(photo));
  EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// The back key right after the save tap opens the dialog before the picture is written: home
// behind it does nothing until the dialog is closed again.
TEST_F(PhotoSceneTest, ASaveFinishingUnderTheExitDialogLeavesTheSceneClosedUntilItCloses) {
  launchProbe();
  putPicture("hotel/bg.png");
  Photo* photo = openPhotoScene();
  ASSERT_NE(photo, nullptr);
  host->advance(Photo::kExitDialogDelay + 0.1);
  tapNode(photo->getSaveButton());
  back();
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().count("capture", "GalleryImageName.png"), 1u);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 1u);
  ASSERT_TRUE(photo->getExitDialog()->isDialogOpen());
  EXPECT_TRUE(buttonsShown(photo));
  EXPECT_FALSE(Animations::isSceneTouchEnable()) << "the dialog is open";
  tapNode(photo->getHomeButton());
  host->advance(1);
  EXPECT_EQ(sceneName(), "GamePlaySceneSnapShot") << "home did not leave under the dialog";

  back();
  host->advance(exitMenu::kReopenSeconds + 0.1);
  EXPECT_TRUE(Animations::isSceneTouchEnable());
  tapNode(photo->getHomeButton());
  EXPECT_TRUE(advanceUntilScene("MainMenu"));
}

TEST_F(PhotoSceneTest, HomeLeadsToTheMainMenu) {
  launchProbe();
  putPicture("hotel/bg.png");
  Photo* photo = openPhotoScene();
  ASSERT_NE(photo, nullptr);
  host->trace().clear();
  tapNode(photo->getHomeButton());
  // Whatever still sounds is silenced first, so the stop does not cut the click (the main
  // menu's own sounds follow).
  std::vector<std::string> sounds;
  for (const TraceEvent& e : host->trace().events()) {
    if (e.kind.starts_with("effect") && sounds.size() < 2) sounds.push_back(e.kind + " " + e.name);
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"effect-stop-all ", "effect selection.mp3"}));
  EXPECT_TRUE(advanceUntilScene("MainMenu"));
}

// A screen of another shape and size than the design's: the hotel's picture has the
// screen's pixels, and the photo scene still stretches it over the whole design area.
class PhotoSceneOnAnotherScreenTest : public PhotoSceneTest {
 protected:
  HostOptions options() override {
    HostOptions o = PhotoSceneTest::options();
    o.window = {480, 800};
    return o;
  }
};

TEST_F(PhotoSceneOnAnotherScreenTest, TheHotelsPictureFillsTheDesignArea) {
  launch("GamePlaySceneHotel");
  host->advance(8);  // past the ad's overlay
  tap({500, 900});   // the hotel's capture button
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSnapShot"));
  Photo* photo = screen<Photo>();
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(photo->getSaveButton(), nullptr) << "the picture was read";
  EXPECT_EQ(photo->getPhotoSprite()->getTexture()->getContentSize(), Size(480, 800))
      << "the picture has the screen's pixels";
  const Rect box = photo->getPhotoSprite()->getBoundingBox();
  EXPECT_EQ(box.origin, Vec2(0, 0));
  EXPECT_FLOAT_EQ(box.size.width, 640);
  EXPECT_FLOAT_EQ(box.size.height, 960);
}

// Mended: the picture's absence showed nothing and divided the fill scale by zero.
TEST_F(PhotoSceneTest, WithoutAReadablePictureTheScreenIsBlackWithoutSaveAndHomeAndBackStillWork) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"no file", [](const std::string&) {}},
      {"not a picture",
       [](const std::string& path) { std::ofstream(path) << "this is not a PNG"; }},
      {"a PNG cut short after its header",
       [](const std::string& path) {
         const std::string whole = Stage::get().files().fullPathForFilename("hotel/bg.png");
         std::ifstream in(whole, std::ios::binary);
         std::string head(200, '\0');
         in.read(head.data(), std::streamsize(head.size()));
         std::ofstream(path, std::ios::binary) << head;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launchProbe();
    c.make(photoPath());
    host->trace().clear();
    Photo* photo = openPhotoScene();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getSaveButton(), nullptr);
    for (Node* child : photo->getChildren()) {
      if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        EXPECT_NE(sprite->getTextureFile(), "save.png");
      }
    }
    Sprite* shown = photo->getPhotoSprite();
    EXPECT_EQ(shown->getTextureFile(), "black.png");
    const Rect box = shown->getBoundingBox();
    EXPECT_EQ(box.origin, Vec2(0, 0));
    EXPECT_FLOAT_EQ(box.size.width, 640);
    EXPECT_FLOAT_EQ(box.size.height, 960);
    ASSERT_EQ(sceneLogLines(), 1u);
    EXPECT_NE(host->trace().find("log", "GamePlaySceneSnapShot")[0].value.find(Photo::kPhotoFile),
              std::string::npos)
        << "the line names the file";

    tap({580, 900});  // where save would be: nothing happens
    EXPECT_EQ(host->trace().count("capture"), 0u);
    host->advance(1.1);
    back();
    EXPECT_TRUE(photo->getExitDialog()->isDialogOpen());
    back();
    EXPECT_FALSE(photo->getExitDialog()->isDialogOpen());
    host->advance(0.6);
    tapNode(photo->getHomeButton());
    EXPECT_TRUE(advanceUntilScene("MainMenu"));
    TearDown();
  }
}

}  // namespace
}  // namespace gv::test
