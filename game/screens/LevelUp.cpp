/*
 * Lays the finished level's panel over a scene and turns a tap on it into a scene change.
 * createLevelUp() builds the panel with its buttons dead, and showLevel() must follow, because it
 * sets the flag that onTouchBegan() waits for. A hit then clears the listeners through
 * leaveScreen() before the next scene is run. If the panel file or its "bg" node is missing, the
 * object is still created, but no button can be hit.
 */
#include "screens/LevelUp.h"

#include <cstdlib>
#include <string>

#include "app/ScreenTable.h"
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
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"
#include "screens/GamePlaySceneSelection.h"

namespace {

constexpr const char* kPanelFile = "levelUpMenu.csb";
constexpr int kPanelZOrder = 15;
constexpr float kPanelGlobalZOrder = 10;

// getBoundingBox() is in the space of the button's parent, so the point must be converted to that
// space first, here bg's. A button the file lacks is null and counts as not hit.
bool contains(const gv::Node* button, gv::Vec2 point) {
  return button != nullptr && button->getBoundingBox().containsPoint(point);
}

}  // namespace

// A failed setup gives back the one reference that `new` made. On success autorelease hands it
// over, so the caller has to add the panel to a parent to keep it.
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

  touchListener = gv::TouchListener::create();
  // Swallowing concerns claimed touches, and onTouchBegan() returns false on each path, so the
  // scene underneath still gets them.
  touchListener->swallowTouches = true;
  touchListener->onBegan = [this](gv::Touch* touch) { return onTouchBegan(touch); };
  gv::Stage::get().events().addListener(touchListener, this);
  ready = false;

  panel = gv::SceneFile::loadNode(kPanelFile);
  // Done before the check of the panel, so the menu is switched off even when the panel file did
  // not load.
  if (menu != nullptr) {
    menu->setEnabled(false);
    menu->setVisible(false);
  }
  if (panel == nullptr) return true;  // the loader has said what is wrong; an empty panel
  panel->setPosition(320, 480);
  panel->setAnchorPoint({0.5f, 0.5f});
  addChild(panel, kPanelZOrder);
  panel->setGlobalZOrder(kPanelGlobalZOrder);

  panelTimeline = gv::SceneFile::loadTimeline(kPanelFile);
  if (panelTimeline) panelTimeline->runOn(panel);

  bg = panel->getChildByName("bg");
  if (bg == nullptr) {
    gv::log("LevelUp", "%s has no \"bg\"; the panel has no buttons", kPanelFile);
    return true;
  }
  homeButton = bg->getChildByName("home");
  nextButton = bg->getChildByName("next");
  replayButton = bg->getChildByName("refresh");
  // There is no level after the last. At scale 0 the button is invisible and its box has no area
  // to tap.
  if (level == kLastLevel && nextButton != nullptr) nextButton->setScale(0);
  if (auto* picture = dynamic_cast<gv::Sprite*>(bg->getChildByName("level"))) {
    picture->setTexture("levelupNumebrs/lev-" + std::to_string(level) + ".png");
  }
  // Node names count from 1 and slots from 0, so slot 0 holds "particleStar1". Each is stopped
  // here so that it stays quiet until showLevel() restarts it.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "particleStar" + std::to_string(i + 1);
    starParticles[i] = dynamic_cast<gv::ParticleSystem*>(bg->getChildByName(name));
    if (starParticles[i] != nullptr) starParticles[i]->stopSystem();
  }
  return true;
}

void LevelUp::showLevel() {
  // Makes an action for later and bursts nothing itself. The callback below captures it by copy,
  // because this local is gone by the time the sequence runs.
  auto restartStars = [this](int index) {
    return gv::Call::create([this, index] {
      if (starParticles[index] != nullptr) starParticles[index]->resetSystem();
    });
  };
  runAction(gv::Sequence::create({
      gv::Call::create([this] {
        playEffect("congratulation2.mp3");
        if (panelTimeline) panelTimeline->play("enter", false);
      }),
      gv::Wait::create(0),
      gv::Call::create([this, restartStars] {
        ready = true;
        // Only 1 or 2 can come up, so the third burst never plays.
        const int stars = int(lrand48() % 2) + 1;
        if (panelTimeline) panelTimeline->play("star" + std::to_string(stars), false);
        // The list has a place for each star, and an empty call fills the place of one not earned.
        // With stars = 1 only slot 0 bursts; with stars = 2 slot 0 bursts, then slot 1.
        runAction(gv::Sequence::create({
            gv::Wait::create(0),
            restartStars(0),
            gv::Wait::create(0),
            stars == 2 ? restartStars(1) : gv::Call::create([] {}),
            gv::Wait::create(0),
            stars == 3 ? restartStars(2) : gv::Call::create([] {}),
        }));
      }),
  }));
}

bool LevelUp::hasSceneNumber(int n) { return findStoryScene(n) != nullptr; }

void LevelUp::runSceneNumber(int n) {
  const ScreenEntry* entry = findStoryScene(n);
  if (entry == nullptr) {
    gv::log("LevelUp", "no story scene number %d", n);
    return;
  }
  runScene(entry->createScene());
}

// This also removes the listeners of the scene underneath, so once it is called a scene change has
// to follow; until then it keeps a second tap from starting another.
void LevelUp::leaveScreen() {
  gv::Stage::get().events().removeAllListeners();
  playEffect(selectionSound);
}

// The boxes are tried as home, replay, next, and the first hit wins. For level 4, replay asks for
// scene 4 and next for scene 5.
bool LevelUp::onTouchBegan(gv::Touch* touch) {
  if (!ready || bg == nullptr) return false;
  const gv::Vec2 point = bg->convertToNodeSpace(touch->getLocation());
  // Replay and next check for their scene first: leaving without one would leave a dead screen.
  if (contains(homeButton, point)) {
    leaveScreen();
    runScene(GamePlaySceneSelection::createScene());
  } else if (contains(replayButton, point)) {
    if (!hasSceneNumber(level)) return false;
    leaveScreen();
    runSceneNumber(level);
  } else if (contains(nextButton, point)) {
    if (!hasSceneNumber(level + 1)) return false;
    leaveScreen();
    runSceneNumber(level + 1);
  }
  return false;
}
