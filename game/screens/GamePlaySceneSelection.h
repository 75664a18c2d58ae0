// The level map: drifting clouds, idling decorations and ten buttons, one a story scene,
// all open from the first visit. A pick zooms toward the button and starts its scene.
#pragma once

#include "base/Screen.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Sprite.h"
#include "gv/texture/TexturePrefetch.h"
#include "gv/timeline/Timeline.h"

namespace gv {
class Button;
class Node;
class ParticleSystem;
class Scene;
class Touch;
}  // namespace gv

class GamePlaySceneSelection : public Screen<GamePlaySceneSelection> {
 public:
  static constexpr int kButtonCount = 10;
  static constexpr int kCloudCount = 4;
  static constexpr int kDecorationCount = 7;

  bool setUp() override;
  void onEnter() override;
  void onFadeInDone() override;

  bool onTouchBeganExtra(gv::Touch* touch);
  void onTouchMovedExtra(gv::Touch* touch);
  void onTouchEndedExtra(gv::Touch* touch);
  void onTouchCancelledExtra(gv::Touch* touch);

  int getChosen() const { return chosen; }
  bool isPickAllowed() const { return pickAllowed; }
  gv::Node* getMap() const { return map; }
  gv::Timeline* getMapTimeline() const { return mapTimeline; }
  gv::Sprite* getHomeButton() const { return homeButton; }
  gv::ParticleSystem* getTapParticles() const { return tapParticles; }

 private:
  // Every touch event of button `index` comes here: began, moved, ended and cancelled alike.
  void onButton(int index, gv::Button* button);

  gv::RefPtr<gv::Sprite> homeButton;
  gv::ParticleSystem* tapParticles = nullptr;
  gv::RefPtr<gv::Node> map;
  gv::RefPtr<gv::Timeline> mapTimeline;
  gv::Node* clouds[kCloudCount] = {};
  gv::RefPtr<gv::Timeline> cloudTimelines[kCloudCount];
  gv::Node* decorations[kDecorationCount] = {};
  gv::Node* buttons[kButtonCount] = {};
  gv::RefPtr<gv::Timeline> decorationTimelines[kDecorationCount];
  int buttonCount = 0;
  int chosen = 0;
  bool pickAllowed = false;
  gv::RefPtr<gv::TexturePrefetch> nextScenePictures;  // held until the chosen scene is built
};
