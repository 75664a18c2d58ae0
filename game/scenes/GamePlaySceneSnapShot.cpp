/*
 * Shows the last captured picture stretched over the window and lets the player go home or save
 * it. Setup loads the picture first, since a null result means a black sprite and no save button.
 * A save tap shuts scene input, hides the buttons and starts a capture; its completion tells the
 * Java side on success, then brings buttons and input back on either outcome.
 */
#include "scenes/GamePlaySceneSnapShot.h"

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/ScreenTable.h"
#include "bridge/exitMenu.h"
#include "gv/event/Touch.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/Texture.h"
#include "gv/texture/TextureCache.h"

namespace {

constexpr const char* kLogTag = "GamePlaySceneSnapShot";

}  // namespace

gv::Texture* GamePlaySceneSnapShot::loadPhoto(const std::string& path) {
  if (!gv::Stage::get().files().isFileExist(path)) {
    gv::log(kLogTag, "no picture %s to show: the screen stays black, with nothing to save",
            path.c_str());
    return nullptr;
  }
  // The picture the hotel's capture has just written comes from memory; a file written by
  // anything else is decoded now, while it is the hotel's picture, and a bad one shows here.
  gv::Texture* photo = gv::Stage::get().textures().currentImage(path);
  // The null test must stay first, as the others dereference the pointer. A zero side counts as
  // unreadable too, because setUp divides by the sprite's size.
  if (photo == nullptr || photo->getPixelsWide() == 0 || photo->getPixelsHigh() == 0 ||
      photo->getSurface() == nullptr) {
    gv::log(kLogTag, "the picture %s cannot be read: the screen stays black, with nothing to save",
            path.c_str());
    return nullptr;
  }
  return photo;
}

bool GamePlaySceneSnapShot::setUp() {
  if (!loadAd::setUp()) return false;
  listenToTouches(this, &GamePlaySceneSnapShot::onTouchBegan, &GamePlaySceneSnapShot::onTouchMoved,
                  &GamePlaySceneSnapShot::onTouchEnded, &GamePlaySceneSnapShot::onTouchCancelled);

  gv::Stage& stage = gv::Stage::get();
  gv::Texture* photo = loadPhoto(stage.files().getWritablePath() + kPhotoFile);
  homeButton = gv::Sprite::create("home.png");
  homeButton->setName("home");  // named for scripts, which find it wherever it is drawn
  homeButton->setPosition(60, 900);
  addChild(homeButton, kButtonZOrder);
  // Without a picture there is nothing to save.
  if (photo != nullptr) {
    saveButton = gv::Sprite::create("save.png");
    saveButton->setName("save");
    saveButton->setPosition(580, 900);
    addChild(saveButton, kButtonZOrder);
  }
  addSoundButton(500, 900, this);

  const gv::Size window = stage.getWinSizeInPixels();
  // An empty sprite takes the loaded texture on the next line; the black one brings its own
  // picture.
  photoSprite = photo != nullptr ? gv::Sprite::create() : gv::Sprite::create("black.png");
  if (photo != nullptr) photoSprite->setTexture(photo);
  photoSprite->setPosition(0, 0);
  photoSprite->setAnchorPoint({0, 0});
  addChild(photoSprite, 0);
  const gv::Size box = photoSprite->getBoundingBox().size;
  // Each axis scales on its own, so the picture may stretch: a 320x480 box in a 640x1136 window
  // gets 2 and about 2.37. An empty box would divide by zero, so it keeps its scale.
  if (box.width > 0 && box.height > 0) {
    photoSprite->setScale(window.width / box.width, window.height / box.height);
  }
  stage.textures().removeUnusedTextures();

  exitDialog = exitMenu::createExitMenu(nullptr, this);
  if (exitDialog != nullptr) {
    exitDialog->setVisible(false);
    addChild(exitDialog, kExitDialogZOrder);
    // The cue captures a plain pointer, which stays good while the dialog is a child of this
    // layer.
    exitMenu* dialog = exitDialog;
    runChain({{kExitDialogDelay, [dialog] { dialog->setVisible(true); }}});
  }
  addBannerBand();
  return true;
}

bool GamePlaySceneSnapShot::onTouchBegan(gv::Touch* touch) {
  if (!isSceneTouchEnable()) return false;
  const gv::Vec2 p = convertToNodeSpace(touch->getLocation());
  if (homeButton->getBoundingBox().containsPoint(p)) {
    if (const ScreenEntry* menu = findScreen("MainMenu")) leaveFor(menu->createScene);
    return touchGate;
  }
  if (saveButton && saveButton->getBoundingBox().containsPoint(p)) {
    // Input shuts before the capture starts, so a second tap cannot start another while the first
    // is pending. The hidden buttons stay out of the picture.
    disableSceneTouch();
    playEffect(selectionSound);
    setButtonsVisible(false);
    // The layer keeps its scale: the picture is the screen as shown.
    gv::RefPtr<GamePlaySceneSnapShot> self(this);
    // The completion comes on a later frame; the captured reference keeps the layer alive until
    // then.
    captureScreen(kPhotoFile, [self](bool succeeded, const std::string& file) {
      self->onScreenShot(succeeded, file);
    });
  }
  return touchGate;
}

void GamePlaySceneSnapShot::onScreenShot(bool succeeded, const std::string& /*file*/) {
  if (succeeded) SendMessageWithParams(BridgeMessages::kSavePhoto, nullptr);
  setButtonsVisible(true);
  exitMenu::reopenSceneInputUnder(exitDialog);
}

void GamePlaySceneSnapShot::setButtonsVisible(bool visible) {
  homeButton->setVisible(visible);
  if (saveButton) saveButton->setVisible(visible);
  if (visible) {
    showSoundBtn();
  } else {
    hideSoundBtn();
  }
}
