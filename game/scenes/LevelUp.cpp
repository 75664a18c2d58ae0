#include "scenes/LevelUp.h"

#include <cstdlib>
#include <string>

#include "base/NodeLookup.h"
#include "base/ScreenTable.h"
#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/menu/Menu.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr const char* kPanelFile = "levelUpMenu.csb";
constexpr int kPanelZOrder = 15;
constexpr float kPanelGlobalZOrder = 10;

bool contains(const gv::Node* button, gv::Vec2 point) {
  return button != nullptr && button->getBoundingBox().containsPoint(point);
}

// The touch in the space of "bg" as the panel stands when it has grown: its buttons answer
// from the tick the panel is ready, while the enter animation still scales it up from 0.
gv::Vec2 toGrownSpace(gv::Node* bg, gv::Vec2 world) {
  const float scaleX = bg->getScaleX(), scaleY = bg->getScaleY();
  bg->setScale(1, 1);
  const gv::Vec2 point = bg->convertToNodeSpace(world);
  bg->setScale(scaleX, scaleY);
  return point;
}

}  // namespace

LevelUp* LevelUp::createLevelUp(gv::Menu* menu, gv::Layer* layer, int level) {
  LevelUp* panel = new (std::nothrow) LevelUp();
  if (panel == nullptr) return nullptr;
  if (!panel->setUpPanel(menu, layer, level)) {
    panel->release();
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

bool LevelUp::setUpPanel(gv::Menu* menu, gv::Layer* layer, int completedLevel) {
  if (!loadAd::setUp()) return false;
  sceneLayer = layer;
  level = completedLevel;

  listenToTouches(this, &LevelUp::onTouchBegan);
  ready = false;

  panel = gv::SceneFile::loadNode(kPanelFile);
  if (menu != nullptr) {
    menu->setEnabled(false);
    menu->setVisible(false);
  }
  // The loader has said what is wrong: an empty panel, which still cheers, and the back
  // key's dialog is the way out.
  if (panel == nullptr) return true;
  panel->setPosition(320, 480);
  panel->setAnchorPoint({0.5f, 0.5f});
  addChild(panel, kPanelZOrder);
  panel->setGlobalZOrder(kPanelGlobalZOrder);

  panelTimeline = loadTimeline(kPanelFile);
  panelTimeline->runOn(panel);

  bg = findChild(panel, "bg", kPanelFile);
  homeButton = findChild(bg, "home", kPanelFile);
  nextButton = findChild(bg, "next", kPanelFile);
  replayButton = findChild(bg, "refresh", kPanelFile);
  if (level == kLastLevel && nextButton != nullptr) nextButton->setScale(0);
  if (auto* picture = dynamic_cast<gv::Sprite*>(findChild(bg, "level", kPanelFile))) {
    picture->setTexture(numbered("levelupNumebrs/lev-", level, ".png"));
  }
  gv::Node* stars[3] = {};
  findNumbered(stars, bg, "particleStar", 1, kPanelFile);
  for (int i = 0; i < 3; ++i) {
    starParticles[i] = dynamic_cast<gv::ParticleSystem*>(stars[i]);
    if (starParticles[i] != nullptr) starParticles[i]->stopSystem();
  }
  return true;
}

void LevelUp::showLevel() {
  auto play = [this](const std::string& animation) {
    if (panelTimeline) panelTimeline->play(animation, false);
  };
  auto restartStars = [this](int index) {
    if (starParticles[index] != nullptr) starParticles[index]->resetSystem();
  };
  runChain({
      {0,
       [this, play] {
         playEffect("congratulation2.mp3");
         play("enter");
       }},
      {kFollowingFrame,
       [this, play, restartStars] {
         ready = true;
         // Only 1 or 2 can come up, so the third burst never plays.
         const int stars = int(lrand48() % 2) + 1;
         play(numbered("star", stars));
         runChain({
             {kFollowingFrame, [restartStars] { restartStars(0); }},
             {kFollowingFrame,
              [restartStars, stars] {
                if (stars == 2) restartStars(1);
              }},
             {kFollowingFrame,
              [restartStars, stars] {
                if (stars == 3) restartStars(2);
              }},
         });
       }},
  });
}

std::vector<std::string> LevelUp::panelPictures(int level) {
  std::vector<std::string> files = gv::SceneFile::pictures(kPanelFile);
  files.push_back(numbered("levelupNumebrs/lev-", level, ".png"));
  return files;
}

bool LevelUp::onTouchBegan(gv::Touch* touch) {
  if (!ready || bg == nullptr) return false;
  const gv::Vec2 point = toGrownSpace(bg, touch->getLocation());
  // Replay and next check for their scene first: leaving without one would leave a dead
  // screen. The scene underneath keeps its sounds until the fade takes it.
  if (contains(homeButton, point)) {
    if (const ScreenEntry* home = findScreen("GamePlaySceneSelection")) {
      leaveFor(home->createScene, false);
    }
  } else if (contains(replayButton, point)) {
    if (const ScreenEntry* replay = findStoryScene(level)) leaveFor(replay->createScene, false);
  } else if (contains(nextButton, point)) {
    if (const ScreenEntry* next = findStoryScene(level + 1)) leaveFor(next->createScene, false);
  }
  return false;
}
