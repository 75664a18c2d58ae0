// The photo scene: the picture the hotel scene has just taken, shown over the whole screen,
// with home (to the main menu) and save, which captures the screen again and hands it to
// the Java side for the gallery. The hotel opens it after its own capture succeeded.
#pragma once

#include <functional>
#include <string>

#include "base/BridgeMessages.h"
#include "base/Screen.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Sprite.h"
#include "gv/render/ScreenCapture.h"

namespace gv {
class Touch;
}  // namespace gv

class exitMenu;

class GamePlaySceneSnapShot : public Screen<GamePlaySceneSnapShot> {
 public:
  static constexpr const char* kPhotoFile = BridgeMessages::kPhotoFile;
  static constexpr int kButtonZOrder = 2;
  static constexpr int kExitDialogZOrder = 100;
  static constexpr double kExitDialogDelay = 1;

  // Takes a picture of the screen into a file of the writable folder and reports on a
  // later frame; the engine's capture unless a test puts another in.
  using CaptureFunction =
      std::function<void(const std::string& fileName, gv::CaptureCompletion done)>;

  bool setUp() override;
  void onFadeInDone() override {}

  bool onTouchBegan(gv::Touch* touch);
  void onTouchMoved(gv::Touch* /*touch*/) {}
  void onTouchEnded(gv::Touch* /*touch*/) {}
  void onTouchCancelled(gv::Touch* touch) { onTouchEnded(touch); }
  // The completion of the save capture.
  void onScreenShot(bool succeeded, const std::string& file);
  void setCaptureFunction(CaptureFunction capture) { captureScreen = std::move(capture); }

  gv::Sprite* getHomeButton() const { return homeButton; }
  // Null when there was no picture to save.
  gv::Sprite* getSaveButton() const { return saveButton; }
  gv::Sprite* getPhotoSprite() const { return photoSprite; }
  exitMenu* getExitDialog() const { return exitDialog; }

 private:
  // The captured picture read from its file, past the texture cache: every capture rewrites
  // the file. Null, with one log line, when it is missing or does not decode.
  static gv::Texture* loadPhoto(const std::string& path);
  void setButtonsVisible(bool visible);

  gv::RefPtr<gv::Sprite> homeButton;
  gv::RefPtr<gv::Sprite> saveButton;
  gv::RefPtr<gv::Sprite> photoSprite;
  exitMenu* exitDialog = nullptr;  // a child of this layer
  CaptureFunction captureScreen = gv::captureScreen;
};
