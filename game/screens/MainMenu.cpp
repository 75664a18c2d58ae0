/*
 * Runs the opening menu: it animates the title, the buttons and the girls, lets the girls' eyes
 * follow the finger, and leads to the level map. setUp() loads what onEnter() attaches to the
 * nodes, and onEnter() also records the resting places of girls and eyeballs, which the later
 * movements need. onFadeInDone() then starts the looping chains. A touch goes through
 * onTouchBegan(), which moves sparkle and eyes before it tests the two buttons; pressPlay() closes
 * the screen to touches and ends in the scene change.
 */
#include "screens/MainMenu.h"

#include <string>

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/NodeLookup.h"
#include "base/StoredSettings.h"
#include "bridge/mainAd.h"
#include "gv/action/Call.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Sequence.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/node/Scene.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "screens/GamePlaySceneSelection.h"

namespace {

constexpr const char* kTapSound = "sounds/selection.mp3";
constexpr const char* kEyeballPath = "lower/upper/face/eyes/eyeBalls";
constexpr double kGirlStepSeconds = 0.4;

// A node missing from the scene file stays null and cannot be hit, so callers need no check of
// their own.
bool contains(const gv::Node* button, gv::Vec2 point) {
  return button != nullptr && button->getBoundingBox().containsPoint(point);
}

}  // namespace

bool MainMenu::setUp() {
  if (!loadAd::setUp()) return false;
  gv::Stage::get().textures().removeAllTextures();
  gv::Stage::get().store().setBool(stored::bannerAllowed.key, true);

  listenToTouches(this, &MainMenu::onTouchBegan, &MainMenu::onTouchMoved, &MainMenu::onTouchEnded,
                  &MainMenu::onTouchCancelled);

  tapParticles = gv::ParticleSystem::create("clickingEffect.plist");
  starParticles = gv::ParticleSystem::create("starsExplosion.plist");

  menu = gv::SceneFile::loadNode(kMenuFile);
  if (!menu) menu = gv::Node::create();  // the loader said why; the sound button still works
  menuTimeline = loadTimeline(kMenuFile);
  titleTimeline = loadTimeline("main1.csb");
  playTimeline = loadTimeline("main2.csb");
  moreTimeline = loadTimeline("main4.csb");
  girlTimelines[0] = loadTimeline("main3.csb");
  girlTimelines[1] = loadTimeline("girl2.csb");
  girlTimelines[2] = loadTimeline("girl3.csb");
  return true;
}

void MainMenu::onEnter() {
  playbackGroundMusic("bg.mp3");
  playEffect("sounds/welcome1.mp3");

  // Both were made in setUp() without a parent and join the screen here, above the menu at 0. They
  // are stopped at once so that the menu opens without a burst.
  for (gv::ParticleSystem* particles : {tapParticles.get(), starParticles.get()}) {
    particles->setPosition(320, 480);
    addChild(particles, 6);
    particles->stopSystem();
  }

  addChild(menu, 0);
  menuTimeline->runOn(menu);

  title = findChild(menu, "title", kMenuFile);
  if (title != nullptr) titleTimeline->runOn(title);
  play = findChild(menu, "play", kMenuFile);
  if (play != nullptr) playTimeline->runOn(play);
  more = findChild(menu, "more", kMenuFile);
  if (more != nullptr) {
    // Replaces x alone; the height stays as the scene file has it.
    more->setPosition(240, more->getPositionY());
    moreTimeline->runOn(more);
    moreTimeline->play("idle", true);
  }

  findNumbered(girls, menu, "girl", 1, kMenuFile);
  for (int i = 0; i < kGirlCount; ++i) {
    if (girls[i] == nullptr) continue;
    girlTimelines[i]->runOn(girls[i]);
    // Must be read before startGirlsCycle() moves anyone, since it is the place to which the
    // second and third girl return.
    girlHomes[i] = girls[i]->getPosition();
  }

  // The bride has two bodies; each body's eyes follow the finger.
  const std::string bodies[kEyeballCount] = {"full", "full_0", "full", "full"};
  // Entry i of this list goes with entry i of the bodies: i = 1 looks in the first girl for
  // "full_0/lower/upper/face/eyes/eyeBalls", and i = 2 looks in the second girl under "full".
  gv::Node* owners[kEyeballCount] = {girls[0], girls[0], girls[1], girls[2]};
  for (int i = 0; i < kEyeballCount; ++i) {
    eyeballs[i] = findChild(owners[i], bodies[i] + "/" + kEyeballPath, kMenuFile);
    if (eyeballs[i] != nullptr) eyeballHomes[i] = eyeballs[i]->getPosition();
  }

  addSoundButton(580, 60, this);
  addBannerBand();

  gv::KeyValueStore& store = gv::Stage::get().store();
  store.setBool(stored::bannerAllowed.key, true);
  overlay = mainAd::createmainAd(nullptr, this);
  // The stored flag stays true while the menu is up; pressPlay() clears it on the way out.
  store.setBool(stored::isOnMain.key, true);
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);  // no banner on the main menu
  setScaleY(1.0f);  // undoes the banner squeeze of the screen before
  if (overlay != nullptr) addChild(overlay, mainAd::kZOrder);

  loadAd::onEnter();
}

void MainMenu::onFadeInDone() {
  loadAd::onFadeInDone();
  girlTimelines[0]->play("main", true);
  startGirlsCycle();
  runChain({
      {0, [this] { titleTimeline->play("enter", false); }},
      {kFollowingFrame, [this] { titleTimeline->play("idle", true); }},
  });
  // A chain of its own, so that the play button keeps its timing beside the title's. Its entrance
  // has 1 s before the idle loop takes over.
  runChain({
      {kFollowingFrame, [this] { playTimeline->play("enter", false); }},
      {1.0, [this] { playTimeline->play("idle", true); }},
  });
}

// Sends the second girl forward and back, then the third, for as long as the menu lives.
void MainMenu::startGirlsCycle() {
  auto moveGirl = [this](int i, gv::Vec2 to) {
    if (girls[i] != nullptr) girls[i]->runAction(gv::MoveTo::create(kGirlStepSeconds, to));
  };
  gv::Timeline* second = girlTimelines[1];
  gv::Timeline* third = girlTimelines[2];
  // Each number is the wait after the step before it, so one round takes 1 + 0.4 + 3 + 5 + 0.4 +
  // 0.4 + 3 + 5 = 18.2 s. The 0.4 s waits match kGirlStepSeconds: a girl arrives before her "main"
  // plays, and the second is home before the third sets out. The targets are fixed places, not
  // offsets, so no drift builds up over the rounds. If the step time changes, those waits should
  // change with it.
  runAction(gv::RepeatForever::create(makeChain({
      {1.0,
       [moveGirl] {
         moveGirl(1, {535, 418});
       }},
      {0.4, [second] { second->play("main", false); }},
      {3.0, [second] { second->play("idle", true); }},
      {5.0, [this, moveGirl] { moveGirl(1, girlHomes[1]); }},
      {0.4,
       [moveGirl] {
         moveGirl(2, {514, 462});
       }},
      {0.4, [third] { third->play("main", false); }},
      {3.0, [third] { third->play("idle", true); }},
      {5.0, [this, moveGirl] { moveGirl(2, girlHomes[2]); }},
  })));
}

// Passes the recorded home and not the eyeball's current place, so repeated calls during a drag
// start from the same base and the offsets do not add up.
void MainMenu::followWithEyes(gv::Vec2 point) {
  for (int i = 0; i < kEyeballCount; ++i) {
    if (eyeballs[i] != nullptr) iMover(kEyeReach, eyeballs[i], eyeballHomes[i], point);
  }
}

bool MainMenu::onTouchBegan(gv::Touch* touch) {
  if (!isSceneTouchEnable()) return false;
  const gv::Vec2 point = convertToNodeSpace(touch->getLocation());
  tapParticles->resetSystem();
  tapParticles->setPosition(point);
  followWithEyes(point);
  if (contains(more, point)) {
    // Cuts off sounds still playing, such as the welcome started in onEnter(), so the tap is heard
    // by itself. The menu stays open behind the store page, and the touch goes on as usual.
    stopAllEffect();
    playEffect(kTapSound);
    gv::Stage::get().openUrl(kStoreAddress);
  }
  if (contains(play, point)) {
    pressPlay();
    // The listeners are gone by now, so the touch is not claimed and no move or end is expected
    // for it.
    return false;
  }
  return true;
}

// Needs `play` to be non-null; onTouchBegan() calls it after contains() has shown that.
void MainMenu::pressPlay() {
  stopAllEffect();
  playEffect(kTapSound);
  disableSceneTouch();
  // A second tap finds no listener: only one change can start.
  gv::Stage::get().events().removeAllListeners();
  // The button is squeezed narrow, then flat, then brought back to full size, 0.2 + 0.15 + 0.2 =
  // 0.55 s in all, before the calls run. Their order matters: the banner is loaded for this screen
  // and the flag cleared before the message to show it is sent, and the scene change comes last
  // because the steps before it still use this screen.
  play->runAction(gv::Sequence::create({
      gv::ScaleTo::create(0.2, 0.8f, 1.0f),
      gv::ScaleTo::create(0.15, 1.0f, 0.8f),
      gv::ScaleTo::create(0.2, 1.0f),
      gv::Call::create([this] {
        loadBannerAd(this);
        gv::Stage::get().store().setBool(stored::isOnMain.key, false);
      }),
      gv::Call::create([] { SendMessageWithParams(BridgeMessages::kShowAd, nullptr); }),
      gv::Call::create([this] {
        cleanup();
        runScene(GamePlaySceneSelection::createScene());
      }),
  }));
}

// Moves the sparkle and the eyes but tests no button, so sliding onto play or more does not press
// it.
void MainMenu::onTouchMoved(gv::Touch* touch) {
  const gv::Vec2 point = convertToNodeSpace(touch->getLocation());
  tapParticles->setPosition(point);
  followWithEyes(point);
}

void MainMenu::onTouchEnded(gv::Touch* /*touch*/) {
  tapParticles->stopSystem();
  // Puts the eyes back to the recorded places in one step, so the next touch starts from rest.
  for (int i = 0; i < kEyeballCount; ++i) {
    if (eyeballs[i] != nullptr) eyeballs[i]->setPosition(eyeballHomes[i]);
  }
}

// An interrupted touch ends like a lifted finger; otherwise the sparkle would go on and the eyes
// stay turned.
void MainMenu::onTouchCancelled(gv::Touch* touch) { onTouchEnded(touch); }
