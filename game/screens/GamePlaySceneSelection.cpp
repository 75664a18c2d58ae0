#include "screens/GamePlaySceneSelection.h"

#include <cstdlib>
#include <string>

#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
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
#include "gv/timeline/Timeline.h"
#include "gv/ui/Button.h"
#include "screens/LevelUp.h"

namespace {

constexpr const char* kMapFile = "selection.csb";
constexpr const char* kButtonSound = "sounds/sel_0.mp3";
constexpr double kFirstCloudSeconds = 0.5;
constexpr double kIntroLockSeconds = 2.0;
constexpr double kZoomSeconds = 0.7;

}  // namespace

GamePlaySceneSelection* GamePlaySceneSelection::create() {
  return gv::createAutoreleased<GamePlaySceneSelection>();
}

gv::Scene* GamePlaySceneSelection::createScene() {
  gv::Scene* scene = gv::Scene::create();
  scene->addChild(create());
  return scene;
}

bool GamePlaySceneSelection::setUp() {
  if (!loadAd::setUp()) return false;
  gv::Stage::get().textures().removeAllTextures();
  chosen = 0;
  homeButton = gv::Sprite::create("home.png");
  addSoundButton(580, 60, this);
  tapParticles = gv::ParticleSystem::create("clickingEffect.plist");
  addChild(tapParticles, 21);

  gv::TouchListener* listener = gv::TouchListener::create();
  listener->swallowTouches = true;
  listener->onBegan = [this](gv::Touch* touch) { return onTouchBeganExtra(touch); };
  listener->onMoved = [this](gv::Touch* touch) { onTouchMovedExtra(touch); };
  listener->onEnded = [this](gv::Touch* touch) { onTouchEndedExtra(touch); };
  listener->onCancelled = [this](gv::Touch* touch) { onTouchCancelledExtra(touch); };
  gv::Stage::get().events().addListener(listener, this);

  buttonCount = kButtonCount;
  pickAllowed = true;
  map = gv::SceneFile::loadNode(kMapFile);
  mapTimeline = gv::SceneFile::loadTimeline(kMapFile);
  for (int i = 0; i < kCloudCount; ++i) {
    cloudTimelines[i] = gv::SceneFile::loadTimeline("cloud" + std::to_string(i) + ".csb");
  }
  for (int k = 1; k <= kDecorationCount; ++k) {
    decorationTimelines[k - 1] =
        gv::SceneFile::loadTimeline("selection" + std::to_string(k) + ".csb");
  }
  // The exit dialog behind the back key comes with the issue that builds it.

  addBannerBand();
  return true;
}

void GamePlaySceneSelection::onEnter() {
  playbackGroundMusic("bg.mp3");
  homeButton->setPosition(60, 60);
  addChild(homeButton, 2);
  gv::Node* bg = nullptr;
  if (map) {
    addChild(map, 1);
    if (mapTimeline) mapTimeline->runOn(map);
    bg = map->getChildByName("bg");
  }
  if (bg == nullptr) {
    gv::log("GamePlaySceneSelection", "%s has no \"bg\": no clouds, decorations or buttons",
            kMapFile);
    loadAd::onEnter();
    return;
  }

  double cloudStart = kFirstCloudSeconds;
  for (int i = 0; i < kCloudCount; ++i) {
    clouds[i] = bg->getChildByName("aniC" + std::to_string(i + 1));
    gv::Timeline* cloud = cloudTimelines[i];
    if (clouds[i] != nullptr && cloud != nullptr) cloud->runOn(clouds[i]);
    runAction(gv::Sequence::create({gv::Wait::create(cloudStart), gv::Call::create([cloud] {
                                      if (cloud != nullptr) cloud->play("move", true);
                                    })}));
    cloudStart += 7 + double(lrand48() % 2);
  }
  for (int k = 1; k <= kDecorationCount; ++k) {
    decorations[k - 1] = bg->getChildByName("ani" + std::to_string(k));
    gv::Timeline* decoration = decorationTimelines[k - 1];
    if (decorations[k - 1] == nullptr || decoration == nullptr) continue;
    decoration->runOn(decorations[k - 1]);
    decoration->play("idle", true);
  }
  for (int j = 0; j < buttonCount; ++j) {
    auto* button = dynamic_cast<gv::Button*>(bg->getChildByName("btn" + std::to_string(j)));
    if (button == nullptr) continue;
    button->addTouchEventListener(
        [this, j](gv::Button* sender, gv::Button::TouchEventType) { onButton(j, sender); });
  }
  loadAd::onEnter();
}

void GamePlaySceneSelection::onFadeInDone() {
  loadAd::onFadeInDone();
  runAction(gv::Sequence::create({
      gv::Call::create([this] {
        if (mapTimeline) mapTimeline->play("enter", false);
      }),
      gv::Wait::create(kIntroLockSeconds),
      gv::Call::create([this] { enableTouch(); }),
  }));
}

void GamePlaySceneSelection::onButton(int index, gv::Button* button) {
  chosen = index;
  playEffect(kButtonSound);
  const gv::Vec2 position = button != nullptr ? button->getPosition() : gv::Vec2{};
  gv::log("GamePlaySceneSelection", "position x = %f, y = %f", double(position.x),
          double(position.y));
  const int sceneNumber = chosen + 1;
  // A scene not built yet leaves its button inert.
  if (!pickAllowed || !isSceneTouchEnable() || !touchGate ||
      !LevelUp::hasSceneNumber(sceneNumber)) {
    return;
  }
  gv::Stage::get().events().removeAllListeners();
  pickAllowed = false;
  playEffect(selectionSound);
  runAction(gv::Sequence::create({
      gv::Call::create([this, sceneNumber] {
        if (mapTimeline) mapTimeline->play("zoom" + std::to_string(sceneNumber), false);
      }),
      gv::Wait::create(kZoomSeconds),
      gv::Call::create([sceneNumber] { LevelUp::runSceneNumber(sceneNumber); }),
  }));
}

bool GamePlaySceneSelection::onTouchBeganExtra(gv::Touch* touch) {
  if (!isSceneTouchEnable()) return false;
  const gv::Vec2 point = convertToNodeSpace(touch->getLocation());
  tapParticles->setPosition(point);
  tapParticles->resetSystem();
  if (homeButton->getBoundingBox().containsPoint(point)) {
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
    playEffect(selectionSound);
    gv::Stage::get().events().removeAllListeners();
    // The main menu is the home screen once it exists; until then the map opens afresh.
    runWithInterScene(GamePlaySceneSelection::createScene());
  }
  return true;
}

void GamePlaySceneSelection::onTouchMovedExtra(gv::Touch* touch) {
  tapParticles->setPosition(convertToNodeSpace(touch->getLocation()));
}

void GamePlaySceneSelection::onTouchEndedExtra(gv::Touch*) { tapParticles->stopSystem(); }

void GamePlaySceneSelection::onTouchCancelledExtra(gv::Touch*) { tapParticles->stopSystem(); }
