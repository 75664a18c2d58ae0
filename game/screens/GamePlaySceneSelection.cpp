/*
 * Runs the map screen from loading to the start of a chosen scene. setUp() creates the pictures
 * and timelines, and onEnter() needs them, since it attaches them to the map's nodes and starts
 * the loops. Touches stay locked until the chain begun in onFadeInDone() opens them. A press then
 * goes through onButton(), whose guard lets one pick through, after which the zoom and the scene
 * change run as a timed chain. Touches outside the buttons go to the handlers at the end, which
 * move the sparkle and watch the home button.
 */
#include "screens/GamePlaySceneSelection.h"

#include <cstdlib>
#include <string>

#include "base/NodeLookup.h"
#include "base/ScreenTable.h"
#include "bridge/exitMenu.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/event/Touch.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "gv/texture/TexturePrefetch.h"
#include "gv/timeline/Timeline.h"
#include "gv/ui/Button.h"
#include "screens/MainMenu.h"

namespace {

constexpr const char* kMapFile = "selection.csb";
constexpr const char* kButtonSound = "sounds/sel_0.mp3";
constexpr double kFirstCloudSeconds = 0.5;
constexpr double kIntroLockSeconds = 2.0;
constexpr double kZoomSeconds = 0.7;

}  // namespace

bool GamePlaySceneSelection::setUp() {
  if (!loadAd::setUp()) return false;
  // Comes before this screen makes its first picture, so that what is loaded below is not thrown
  // out of the cache again.
  gv::Stage::get().textures().removeAllTextures();
  chosen = 0;
  homeButton = gv::Sprite::create("home.png");
  addSoundButton(580, 60, this);
  tapParticles = gv::ParticleSystem::create("clickingEffect.plist");
  tapParticles->stopSystem();  // it sparkles only under a finger
  addChild(tapParticles, 21);

  listenToTouches(
      this, &GamePlaySceneSelection::onTouchBeganExtra, &GamePlaySceneSelection::onTouchMovedExtra,
      &GamePlaySceneSelection::onTouchEndedExtra, &GamePlaySceneSelection::onTouchCancelledExtra);

  buttonCount = kButtonCount;
  pickAllowed = true;
  map = gv::SceneFile::loadNode(kMapFile);
  if (!map) map = gv::Node::create();  // the loader said why; home and sound still work
  mapTimeline = loadTimeline(kMapFile);
  for (int i = 0; i < kCloudCount; ++i)
    cloudTimelines[i] = loadTimeline(numbered("cloud", i, ".csb"));
  // The files count from 1 and the array from 0, so "selection1.csb" lands in slot 0. The cloud
  // files above count from 0 instead, though their nodes count from 1: "cloud0.csb" drives
  // "aniC1".
  for (int k = 1; k <= kDecorationCount; ++k) {
    decorationTimelines[k - 1] = loadTimeline(numbered("selection", k, ".csb"));
  }
  addChild(exitMenu::createExitMenu(nullptr, this), exitMenu::kZOrder);

  addBannerBand();
  return true;
}

void GamePlaySceneSelection::onEnter() {
  playbackGroundMusic("bg.mp3");
  homeButton->setPosition(60, 60);
  addChild(homeButton, 2);
  addChild(map, 1);
  mapTimeline->runOn(map);
  gv::Node* bg = findChild(map, "bg", kMapFile);

  findNumbered(clouds, bg, "aniC", 1, kMapFile);
  double cloudStart = kFirstCloudSeconds;
  for (int i = 0; i < kCloudCount; ++i) {
    gv::Timeline* cloud = cloudTimelines[i];
    if (clouds[i] != nullptr) cloud->runOn(clouds[i]);
    // Each cloud has a chain of its own, and all start now, so cloudStart is measured from
    // entering the screen. It grows by 7 or 8 s a cloud: the first moves at 0.5 s, the second at
    // 7.5 or 8.5 s, the fourth between 21.5 and 24.5 s.
    runChain({{cloudStart, [cloud] { cloud->play("move", true); }}});
    cloudStart += 7 + double(lrand48() % 2);
  }
  findNumbered(decorations, bg, "ani", 1, kMapFile);
  for (int k = 0; k < kDecorationCount; ++k) {
    if (decorations[k] == nullptr) continue;
    decorationTimelines[k]->runOn(decorations[k]);
    decorationTimelines[k]->play("idle", true);
  }
  findNumbered(std::span(buttons, size_t(buttonCount)), bg, "btn", 0, kMapFile);
  for (int j = 0; j < buttonCount; ++j) {
    // Null both for a missing node and for one that is not a button; either is passed over and the
    // other buttons still get their listeners.
    auto* button = dynamic_cast<gv::Button*>(buttons[j]);
    if (button == nullptr) continue;
    button->addTouchEventListener(
        [this, j](gv::Button* sender, gv::Button::TouchEventType) { onButton(j, sender); });
  }
  loadAd::onEnter();
}

void GamePlaySceneSelection::onFadeInDone() {
  loadAd::onFadeInDone();
  runChain({
      {0, [this] { mapTimeline->play("enter", false); }},
      {kIntroLockSeconds, [this] { enableTouch(); }},
  });
}

// The choice is recorded and the click played before the guard, so `chosen` is the last button
// pressed, not proof that its scene started.
void GamePlaySceneSelection::onButton(int index, gv::Button* button) {
  chosen = index;
  playEffect(kButtonSound);
  const gv::Vec2 position = button != nullptr ? button->getPosition() : gv::Vec2{};
  gv::log("GamePlaySceneSelection", "position x = %f, y = %f", double(position.x),
          double(position.y));
  // Buttons count from 0 and scenes from 1: "btn3" plays "zoom4" and starts scene 4.
  const int sceneNumber = chosen + 1;
  // A scene not built yet leaves its button inert.
  if (!pickAllowed || !isSceneTouchEnable() || !touchGate ||
      findStoryScene(sceneNumber) == nullptr) {
    return;
  }
  // The listeners go before the zoom begins, so a tap on home or on another button cannot start a
  // second change during it. pickAllowed also stops a further event of the button already pressed.
  gv::Stage::get().events().removeAllListeners();
  pickAllowed = false;
  playEffect(selectionSound);
  // The zoom gives the workers its 0.7 s to decode the scene's pictures.
  nextScenePictures = gv::TexturePrefetch::create(storyScenePictures(sceneNumber));
  // The number is captured by value, so the zoom and the scene agree even if `chosen` changes in
  // between.
  runChain({
      {0, [this, sceneNumber] { mapTimeline->play(numbered("zoom", sceneNumber), false); }},
      {kZoomSeconds, [sceneNumber] { runStoryScene(sceneNumber); }},
  });
}

bool GamePlaySceneSelection::onTouchBeganExtra(gv::Touch* touch) {
  if (!isSceneTouchEnable()) return false;
  const gv::Vec2 point = convertToNodeSpace(touch->getLocation());
  tapParticles->setPosition(point);
  tapParticles->resetSystem();
  // The home button is a child of this screen, so its box and the converted point are in the same
  // space. The test is made when a touch begins; dragging onto the button later does nothing.
  if (homeButton->getBoundingBox().containsPoint(point)) {
    leaveFor(&MainMenu::createScene);
  }
  return true;
}

void GamePlaySceneSelection::onTouchMovedExtra(gv::Touch* touch) {
  tapParticles->setPosition(convertToNodeSpace(touch->getLocation()));
}

void GamePlaySceneSelection::onTouchEndedExtra(gv::Touch*) { tapParticles->stopSystem(); }

void GamePlaySceneSelection::onTouchCancelledExtra(gv::Touch*) { tapParticles->stopSystem(); }
