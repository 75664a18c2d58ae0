/*
 * Runs the common course of a story scene from its profile row, leaving the tasks to hooks that
 * the scene fills in. setUp loads nodes and timelines, onEnter attaches them and resets the
 * counters, and onFadeInDone starts the intro. A touch passes the scene-wide input check, then the
 * standard buttons, then touchGate, and only then reaches onTaskTouch; picked tools follow later
 * moves until they are dropped. Handlers shut touchGate while cues play and must open it again.
 * Captures, the story page and the level panel are also driven from here.
 */
#include "scenes/GameSceneFrame.h"

#include <cmath>
#include <cstdlib>

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/ScreenTable.h"
#include "base/StoredSettings.h"
#include "bridge/exitMenu.h"
#include "gv/action/Call.h"
#include "gv/action/FadeTo.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"
#include "gv/texture/TextureCache.h"
#include "gv/texture/TexturePrefetch.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneSnapShot.h"
#include "scenes/LevelUp.h"

namespace {

constexpr const char* kLogTag = "GameSceneFrame";
constexpr int kHeldToolZOrder = 6;
constexpr double kToolScaleSeconds = 0.2;
constexpr double kWaveDelay = 0.5;
constexpr double kIdleDelay = 3.5;

}  // namespace

// The point is compared as given, so the caller must pass it in the space of the node's box. A
// node without a parent is never hit, which covers buttons that were created but not added and
// placeholder tools.
bool GameSceneFrame::hits(const gv::Node* node, gv::Vec2 p) {
  return node != nullptr && node->getParent() != nullptr && node->getBoundingBox().containsPoint(p);
}

// A null parent means the scene root, so passing on the result of a failed lookup widens the
// search to the whole scene.
gv::Node* GameSceneFrame::findNode(const std::string& name, gv::Node* parent) const {
  return findChild(parent != nullptr ? parent : sceneRoot.get(), name, profile.mainFile);
}

// The leading :: reaches the free function; without it the method's own name would hide that one.
void GameSceneFrame::findNumbered(std::span<gv::Node*> nodes, const std::string& prefix, int first,
                                  gv::Node* parent) const {
  ::findNumbered(nodes, parent != nullptr ? parent : sceneRoot.get(), prefix, first,
                 profile.mainFile);
}

GameSceneFrame::~GameSceneFrame() = default;

bool GameSceneFrame::setUp() {
  if (!loadAd::setUp()) return false;
  gv::Stage& stage = gv::Stage::get();
  // Comes before the first sprite is made, so that the cache is not emptied of this scene's own
  // pictures.
  stage.textures().removeAllTextures();

  listenToTouches(this, &GameSceneFrame::onTouchBegan, &GameSceneFrame::onTouchMoved,
                  &GameSceneFrame::onTouchEnded, &GameSceneFrame::onTouchCancelled);

  homeButton = gv::Sprite::create("home.png");
  // Made for every scene but added only when the profile uses capture. Later code can therefore
  // set its visibility without a null check, and hits rejects it while it has no parent.
  captureButton = gv::Sprite::create("capture.png");
  // A scene with nowhere to go next makes no next button at all.
  if (profile.nextScene != 0) {
    nextButton = gv::Sprite::create("next_btn.png");
    nextButton->setPosition(580, 900);
    addChild(nextButton, kButtonZOrder);
  }
  homeButton->setPosition(60, 900);
  addChild(homeButton, kButtonZOrder);
  if (profile.capture != CaptureUse::None) {
    captureButton->setPosition(profile.captureButton);
    addChild(captureButton, kButtonZOrder);
    if (profile.capture == CaptureUse::Screenshot) {
      captureButton->setScale(0);  // the scene shows it when its rules say so
      captureReady = true;
    }
  }
  addSoundButton(profile.soundButton, this);

  tapSparkle = gv::ParticleSystem::create("clickingEffect.plist");
  tapSparkle->stopSystem();  // it sparkles only under a finger
  addChild(tapSparkle, kSparkleZOrder);

  // Only loaded here; onEnter puts it into the layer and starts its timeline.
  sceneRoot = gv::SceneFile::loadNode(profile.mainFile);
  if (!sceneRoot) sceneRoot = gv::Node::create();  // the loader said why; the buttons still work
  sceneRoot->setPosition(0, 0);
  sceneRoot->setAnchorPoint({0, 0});
  sceneTimeline = loadTimeline(profile.mainFile);
  for (int k = 0; k < profile.characterCount(); ++k) {
    characters[k].timeline = loadTimeline(profile.characters[k].rigFile);
  }
  // Kept in the order of the profile's files, because onEnter pairs timeline i with panel i.
  for (const char* file : profile.panelFiles) panelTimelines.emplace_back(loadTimeline(file));
  loadSceneTimelines();

  loadInterAd(this, nullptr);
  exitDialog = exitMenu::createExitMenu(nullptr, this);
  addChild(exitDialog, exitMenu::kZOrder);

  addBannerBand();
  return true;
}

void GameSceneFrame::onEnter() {
  addChild(sceneRoot, 1);
  sceneTimeline->runOn(sceneRoot);
  step = 0;
  subStep = 0;
  itemIndex = 0;
  itemCount = 0;
  // Starts as nulls, one for each panel file, and is filled by name. With firstPanel 0 and four
  // files the names are "ani0" to "ani3"; a panel left null gets no timeline.
  panels.assign(profile.panelFiles.size(), nullptr);
  findNumbered(panels, "ani", profile.firstPanel);
  for (size_t i = 0; i < panels.size(); ++i) {
    if (panels[i] != nullptr) panelTimelines[i]->runOn(panels[i]);
  }
  // Called once the root and panels are in place, so the scene may look up nodes inside its
  // panels.
  findSceneNodes();

  for (int k = 0; k < profile.characterCount(); ++k) {
    Character& c = characters[k];
    c.node = findNode(profile.characters[k].path);
    if (c.node == nullptr) continue;
    // The home must be noted before the node moves offstage, since characterArrival brings it back
    // to this point.
    c.home = c.node->getPosition();
    c.node->setPosition(offstagePosition(k, c.home));
    c.timeline->runOn(c.node);
    c.eyeBalls = findChild(c.node, kEyePath, profile.characters[k].rigFile);
    if (c.eyeBalls != nullptr) c.eyeBallsHome = c.eyeBalls->getPosition();
  }
  loadAd::onEnter();
}

void GameSceneFrame::onFadeInDone() {
  loadAd::onFadeInDone();
  playIntro();
  // The story page and the panel come at the end: their pictures decode while the scene
  // plays, so the frame that shows them only uploads them.
  std::vector<std::string> next;
  if (profile.storyPage != nullptr) next = gv::SceneFile::pictures(profile.storyPage);
  if (profile.levelPanel) {
    const std::vector<std::string> panel = LevelUp::panelPictures(profile.number);
    next.insert(next.end(), panel.begin(), panel.end());
  }
  // The member keeps the prefetch alive after this method returns.
  if (!next.empty()) endPictures = gv::TexturePrefetch::create(next);
}

// Keeps the height and changes only x: a home of {320, 300} starts at {1040, 300}.
gv::Vec2 GameSceneFrame::offstagePosition(int /*k*/, gv::Vec2 home) const { return {1040, home.y}; }

bool GameSceneFrame::onTouchBegan(gv::Touch* touch) {
  if (!isSceneTouchEnable()) return false;
  const gv::Vec2 p = convertToNodeSpace(touch->getLocation());
  tapSparkle->setPosition(p);
  tapSparkle->resetSystem();

  // While a screenshot is being taken the photo scenes' buttons do nothing.
  const bool buttonsLive = profile.capture != CaptureUse::Screenshot || captureReady;
  // A touch that leaves the scene goes no further: the leaving scene takes no task input.
  if (buttonsLive && hits(homeButton, p)) {
    if (const ScreenEntry* home = findScreen("GamePlaySceneSelection")) leaveFor(home->createScene);
    return true;
  }
  if (buttonsLive && hits(nextButton, p)) {
    // Until the next scene is built the button does nothing at all.
    if (const ScreenEntry* next = findStoryScene(profile.nextScene)) {
      leaveFor(next->createScene);
      return true;
    }
  }
  if (buttonsLive && profile.capture == CaptureUse::Screenshot && hits(captureButton, p)) {
    // Does not return: the touch goes on to the eyes. The capture has just shut touchGate, so a
    // scene that tests the gate takes no task input from it.
    takeScreenshot();
  }
  if (profile.capture == CaptureUse::PhotoScene && hits(captureButton, p)) {
    takePhotoForPhotoScene();
    // The tap was the camera's: no task rule hears it (a wrong-tap buzz over the shutter).
    moveEyes(touch->getLocation());
    return true;
  }

  moveEyes(touch->getLocation());
  // With the gate shut the touch is still answered with true, but no task hears it. A scene whose
  // testsTouchGate is false gets its touches regardless.
  if (!touchGate && testsTouchGate()) return true;
  return onTaskTouch(p);
}

void GameSceneFrame::onTouchMoved(gv::Touch* touch) {
  const gv::Vec2 p = convertToNodeSpace(touch->getLocation());
  tapSparkle->setPosition(p);
  moveEyes(touch->getLocation());
  // The sparkle and eyes follow the finger even while task input is shut; tools do not.
  if (!touchGate) return;
  // A tool's position is in its parent's space, which may differ from the layer's, so the point
  // goes through world space.
  const gv::Vec2 world = convertToWorldSpace(p);
  for (size_t i = 0; i < tools.size(); ++i) {
    Tool& tool = tools[i];
    if (!tool.picked) continue;
    gv::Node* parent = tool.node->getParent();
    gv::Vec2 where = parent != nullptr ? parent->convertToNodeSpace(world) : p;
    // followFinger can refuse the move, but onToolMoved hears of it either way.
    if (followFinger(int(i), where)) tool.node->setPosition(where);
    onToolMoved(int(i), p);
  }
}

void GameSceneFrame::onTouchEnded(gv::Touch* /*touch*/) {
  tapSparkle->stopSystem();
  resetEyesPosition();
  if (!touchGate) return;
  for (size_t i = 0; i < tools.size(); ++i) {
    if (!tools[i].picked) continue;
    // A tool let go in place keeps its position and scale, and neither the sound stop nor
    // onToolDropped follows.
    if (letGoInPlace(int(i))) {
      letGoOfTool(int(i));
      continue;
    }
    // The hook runs second, so it finds the tool already released and the sounds stopped.
    dropTool(int(i));
    onToolDropped(int(i));
  }
}

void GameSceneFrame::onTouchCancelled(gv::Touch* touch) { onTouchEnded(touch); }

void GameSceneFrame::resetEyesPosition() {
  for (int k = 0; k < profile.characterCount(); ++k) {
    if (characters[k].eyeBalls != nullptr) {
      characters[k].eyeBalls->setPosition(characters[k].eyeBallsHome);
    }
  }
}

// Expects the touch's own location, not the layer point used for hit tests.
void GameSceneFrame::moveEyes(gv::Vec2 world) {
  for (int k = 0; k < profile.characterCount(); ++k) {
    const Character& c = characters[k];
    if (c.eyeBalls != nullptr)
      iMover(profile.characters[k].eyeOffset, c.eyeBalls, c.eyeBallsHome, world);
  }
}

// Only builds the cues; the caller adds its own and runs them. Each wait counts from the cue
// before: with no lead delay the character comes in at 0 seconds, waves at 0.5 and idles at 4. The
// cues refer to the character's entry, which must stay in place until they have run.
std::vector<Cue> GameSceneFrame::characterArrival(int k, double leadDelay, bool whoosh,
                                                  const std::string& voice) {
  // A character the scene file lacks has already been logged: its cues pass silently.
  Character& c = characters[k];
  return {
      {leadDelay,
       [this, &c, whoosh] {
         if (whoosh) playEffect("whooshOut.mp3");
         if (c.node != nullptr) resetPosition(c.node, c.home);
       }},
      {kWaveDelay,
       [this, &c, voice] {
         c.timeline->play("wave", false);
         if (!voice.empty()) playEffect(voice);
       }},
      {kIdleDelay, [&c] { c.timeline->play("idle", true); }},
  };
}

void GameSceneFrame::startRandomExpressions() {
  // Drawn once for each call: 5 or 6 seconds, then the same for every repeat.
  const double interval = 5 + double(lrand48() % 2);
  runAction(gv::RepeatForever::create(gv::Sequence::create(
      {gv::Wait::create(interval),
       gv::Call::create([this] { playRandomExpression("expressions/e", 0, 8); })})));
}

// The caller must see to it that enableTouch follows, usually from its last cue, or task input
// stays shut.
void GameSceneFrame::acceptTap() {
  closeTaskInput();
  playEffect(selectionSound);
}

void GameSceneFrame::closeTaskInput() {
  disableTouch();
  restTouchFeedback();
}

void GameSceneFrame::restTouchFeedback() {
  resetEyesPosition();
  tapSparkle->stopSystem();
}

void GameSceneFrame::tapItemGrid(PagedItemGrid& grid, std::span<gv::Node* const> categories,
                                 gv::Vec2 p, const GridChoice& chosen) {
  // Category buttons are tried before the grid, and a button's index is the category it opens.
  // Hidden ones are skipped because their box would still match.
  for (size_t c = 0; c < categories.size(); ++c) {
    const gv::Node* button = categories[c];
    if (button == nullptr || !button->isVisible() || !hits(button, p)) continue;
    grid.open(int(c));
    playEffect(selectionSound);
    restTouchFeedback();
    return;
  }
  const PagedItemGrid::Hit hit = grid.tap(p);
  switch (hit.what) {
    case PagedItemGrid::Tap::PageUp:
    case PagedItemGrid::Tap::PageDown:
      restTouchFeedback();
      return;
    case PagedItemGrid::Tap::Item:
      playEffect(selectionSound);
      restTouchFeedback();
      playEffect(completionSound);
      // The choice is handed over while the grid is still open, because category and thumbnail
      // belong to the open page. Closing comes last.
      chosen(grid.category(), hit.item, hit.thumbnail);
      grid.close();
      return;
    case PagedItemGrid::Tap::Nothing:
      return;
  }
}

void GameSceneFrame::wrongTap() { playEffect("wrong_tap1.mp3"); }

// subStep counts the digits, so it must be 0 before the first key. With firstScreen 0 that key
// shows screen 0. Only the key that brings the count to kPhoneDigits returns true.
bool GameSceneFrame::dialKey(gv::Timeline* phone, int firstScreen) {
  playEffect("proposal/mobile-button.mp3");
  subStep += 1;
  phone->play(numbered("num", subStep - 1 + firstScreen, "Idle"), true);
  return subStep == kPhoneDigits;
}

// Voices at about 0.83, 1.13 and 1.77 seconds, for the caller to run or extend.
std::vector<Cue> GameSceneFrame::takenAnswerVoices() {
  return {
      {0.8333, [this] { playEffect("proposal/girl-expression.mp3"); }},
      {0.3, [this] { playEffect("jump_0.mp3"); }},
      {0.6333, [this] { playEffect("proposal/popupsNew2.mp3"); }},
  };
}

void GameSceneFrame::ringingCall(gv::Timeline* phone, const std::string& closingVoice,
                                 std::vector<Cue> after) {
  phone->play("calling", false);
  auto ring = [this] { playEffect("proposal/call-going.mp3", true); };
  auto silence = [this] { stopAllEffect(); };
  // Three rings of 1.333 seconds with 0.5 between them end at about 5 seconds, and the closing
  // voice starts at about 5.73. The first wait in `after` counts from the start of that voice, not
  // its end.
  std::vector<Cue> call = {
      {0, ring},
      {1.333, silence},
      {0.5, ring},
      {1.333, silence},
      {0.5, ring},
      {1.333, silence},
      {0.233, [this] { playEffect("jump_0.mp3"); }},
      {0.5, [this, closingVoice] { playEffect(closingVoice); }},
  };
  call.insert(call.end(), after.begin(), after.end());
  runChain(call);
}

// The index is the order of adding. A missing tool gets an empty node, kept by missingTools, so
// the numbers of later tools hold: with the third missing, the fourth is still 3.
int GameSceneFrame::addTool(gv::Node* tool) {
  if (tool == nullptr) {
    missingTools.emplace_back(gv::Node::create());
    tool = missingTools.back().get();
  }
  // Position and scale are recorded as they are now; if an animation moves the tool later, its
  // home must be set again.
  tools.push_back({tool, tool->getPosition(), tool->getScaleX(), false});
  return int(tools.size()) - 1;
}

void GameSceneFrame::pickUpTool(int i, float scale) {
  Tool& tool = tools[size_t(i)];
  // A tool caught on its way home stays under the finger.
  tool.node->stopAllActions();
  playEffect(selectionSound);
  tool.node->setLocalZOrder(kHeldToolZOrder);
  tool.picked = true;
  tool.node->runAction(gv::ScaleTo::create(kToolScaleSeconds, scale));
}

// Shuts task input and leaves it shut, so the caller decides when the next step may begin. The
// scale starts after resetPosition, which would otherwise stop it.
void GameSceneFrame::completeTool(int i) {
  Tool& tool = tools[size_t(i)];
  disableTouch();
  stopAllEffect();
  tool.picked = false;
  resetPosition(tool.node, tool.home);
  tool.node->runAction(gv::ScaleTo::create(kToolScaleSeconds, tool.restScale));
}

void GameSceneFrame::dropTool(int i) {
  Tool& tool = tools[size_t(i)];
  // Home first: resetPosition stops the node's actions, so a scale started before it is lost.
  gv::Vec2 where = tool.home;
  // Works on a copy, so the recorded home stays as it was. When dropTarget refuses, the tool rests
  // where it was released.
  if (dropTarget(i, where)) {
    resetPosition(tool.node, where);
  } else {
    tool.node->stopAllActions();
  }
  tool.node->runAction(gv::ScaleTo::create(kToolScaleSeconds, tool.restScale));
  tool.picked = false;
  stopAllEffect();
}

// Releasing first stops further moves from dragging the item. The slide and the first cue both
// take 0.3 seconds, so the item changes its z-order on arrival; `next` follows at 1.3.
void GameSceneFrame::dropIntoCart(int i, gv::Vec2 landing, gv::Node* chainOn,
                                  std::function<void()> landed, std::function<void()> next) {
  letGoOfTool(i);
  gv::Node* item = getTool(i);
  item->runAction(gv::MoveTo::create(0.3, landing));
  runChainOn(chainOn, {
                          {0.3,
                           [item, landed = std::move(landed)] {
                             item->setLocalZOrder(kInCartZOrder);
                             landed();
                           }},
                          {1, std::move(next)},
                      });
}

void GameSceneFrame::setToolHome(int i, gv::Vec2 home) { tools[size_t(i)].home = home; }

gv::Vec2 GameSceneFrame::getToolHome(int i) const { return tools[size_t(i)].home; }

void GameSceneFrame::setToolRestScale(int i, float scale) { tools[size_t(i)].restScale = scale; }

void GameSceneFrame::letGoOfTool(int i) { tools[size_t(i)].picked = false; }

// Marks the tool as held without the sound, raise or scale of pickUpTool.
void GameSceneFrame::holdTool(int i) { tools[size_t(i)].picked = true; }

// Plays from the current frame to the animation's last one without looping, so a repeating hint
// finishes its pass instead of freezing halfway.
void GameSceneFrame::stopHintAtEnd(gv::Timeline* timeline, const std::string& animation) {
  timeline->gotoFrameAndPlay(timeline->getCurrentFrame(), getLastFrame(timeline, animation), false);
}

void GameSceneFrame::showStoryPage() {
  // A profile without a story page ends here and shows no level panel; a page that fails to load
  // goes straight to the panel.
  if (profile.storyPage == nullptr) return;
  gv::Node* page = gv::SceneFile::loadNode(profile.storyPage);
  if (page == nullptr) {
    gv::log(kLogTag, "no story page %s; going on without it", profile.storyPage);
    if (profile.levelPanel) showLevelPanel();
    return;
  }
  gv::Timeline* pageTimeline = loadTimeline(profile.storyPage);
  page->setPosition(0, 0);
  page->setAnchorPoint({0, 0});
  addChild(page, kStoryPageZOrder);
  pageTimeline->runOn(page);  // the page holds its timeline from here on
  // Derived from the length of the page's "enter" animation, so the panel's wait follows the file.
  const double delay = storyPageDelay(getAnimationTotalFrames(pageTimeline, "enter"));
  runChainOn(page, {
                       {0, [pageTimeline] { pageTimeline->play("enter", false); }},
                       {delay,
                        [this] {
                          if (profile.levelPanel) showLevelPanel();
                        }},
                   });
}

void GameSceneFrame::showLevelPanel() {
  if (nextButton) nextButton->setScale(0);
  hideSoundBtn();
  // The last task may have left the gate shut, as the spa scene's final sub-task does.
  enableTouch();
  LevelUp* panel = LevelUp::createLevelUp(nullptr, this, profile.number);
  // A panel whose file could not be built has no home: the scene's own stays the way out.
  if (panel != nullptr && panel->hasHomeButton()) homeButton->setScale(0);
  if (panel == nullptr) return;
  addChild(panel, kLevelPanelZOrder);
  panel->showLevel();
}

void GameSceneFrame::setStandardButtonsVisible(bool visible) {
  homeButton->setVisible(visible);
  if (nextButton) nextButton->setVisible(visible);
  captureButton->setVisible(visible);
  tapSparkle->setVisible(visible);
  if (visible) {
    showSoundBtn();
  } else {
    hideSoundBtn();
  }
  setScreenshotOverlaysVisible(visible);
}

void GameSceneFrame::takeScreenshot() {
  // Must be read before disableTouch, or it would always be false. A capture taken while a cue
  // chain holds input shut then does not open it early.
  inputOpenAtCapture = touchGate;
  disableTouch();
  // Makes home, next and capture ignore taps until the preview has shrunk or the capture has
  // failed.
  captureReady = false;
  playEffect("camera.mp3");
  setStandardButtonsVisible(false);
  setScale(1, 1);  // the picture is taken without the banner squeeze
  gv::RefPtr<GameSceneFrame> self(this);
  captureScreen(kCaptureFile, [self](bool succeeded, const std::string& file) {
    self->onScreenShot(succeeded, file);
  });
}

// Both kinds of capture report here; the profile tells which one was taken.
void GameSceneFrame::onScreenShot(bool succeeded, const std::string& file) {
  if (profile.capture == CaptureUse::PhotoScene) {
    onPhotoForPhotoScene(succeeded);
    return;
  }
  setStandardButtonsVisible(true);
  squeezeUnlessExitDialogOpen();
  if (!succeeded) {
    // No preview is shown after a failure, so nothing later would free the buttons; it has to
    // happen here.
    captureReady = true;
    if (inputOpenAtCapture) enableTouch();
    return;
  }
  SendMessageWithParams(BridgeMessages::kSavePhoto, nullptr);

  gv::RefPtr<gv::Sprite> flash = gv::Sprite::create("flash.png");
  flash->setPosition(320, 480);
  flash->setOpacity(200);
  addChild(flash, 16);
  // The fade starts at 0.1 seconds and the sprite leaves at 0.25. The cues hold references, so it
  // lives until then.
  runChain({
      {0.1, [flash] { flash->runAction(gv::FadeOut::create(0.2)); }},
      {0.15, [flash] { flash->removeFromParent(); }},
  });

  // Each capture's removal step holds its own preview: a second capture before the first
  // preview is gone must neither remove the wrong one nor touch a freed one.
  gv::RefPtr<gv::Sprite> preview = gv::Sprite::create(file);
  gv::Stage& stage = gv::Stage::get();
  const gv::Size window = stage.getWinSizeInPixels();
  const gv::Size box = preview->getBoundingBox().size;
  const float screenHeight = std::floor(stage.getView()->getScaleY() * window.height);
  const int bannerHeight = stage.store().getInt(stored::adData.key, stored::adData.start);
  if (box.width > 0 && box.height > 0 && screenHeight > 0) {
    // Half the window's size, with the banner's share added to the height. For a 640x960 window
    // and picture, a view scale of 2 and a banner of 96, the screen height is 1920, x is 0.5 and y
    // is 0.5 * (1 + 0.05) = 0.525.
    preview->setScale(0.5f * window.width / box.width,
                      0.5f * (window.height / box.height + float(bannerHeight) / screenHeight));
  } else {
    gv::log(kLogTag, "the captured picture %s shows nothing; no preview size", file.c_str());
  }
  preview->setPosition(320, 480);
  addChild(preview, 15);
  gv::Sprite* shown = preview.get();  // its own actions die with it
  // The preview waits 0.5 seconds and shrinks for 0.8, so buttons and input come back at 1.3. The
  // removal below, at 1.5, must stay later than that: removed sooner, the preview would take the
  // reopening call with it.
  preview->runAction(gv::Sequence::create(
      {gv::Wait::create(0.5),
       gv::Call::create([shown] { setPositionScreenButtom(shown, shown->getPosition(), 0.8f); }),
       gv::ScaleTo::create(0.8, 0.2f), gv::Call::create([this] {
         captureReady = true;
         if (inputOpenAtCapture) enableTouch();
       })}));
  runChain({{1.5, [preview] {
               preview->removeFromParent();
               gv::Stage::get().textures().removeUnusedTextures();
             }}});
}

void GameSceneFrame::squeezeUnlessExitDialogOpen() {
  // The open dialog keeps the screen unsqueezed and the banner hidden; its close squeezes.
  if (exitDialog == nullptr || !exitDialog->isDialogOpen()) setSceneScale(this);
}

void GameSceneFrame::takePhotoForPhotoScene() {
  // Shuts the whole scene, not just task input, so the home button is dead too.
  disableSceneTouch();
  // Paused, not stopped: after a failed picture the scene's chains go on where they were,
  // the call that reopens task input among them.
  pause();
  // Comes before the camera sound, which it would otherwise cut off.
  stopAllEffect();
  playEffect("sounds/camera.mp3");
  homeButton->setVisible(false);
  captureButton->setVisible(false);
  hideSoundBtn();
  setScale(1, 1);  // the picture is taken without the banner squeeze
  photoFrame = gv::Sprite::create("frame.png");
  photoFrame->setPosition(320, 480);
  // Added before the capture, so the frame becomes part of the picture.
  addChild(photoFrame, kPhotoFrameZOrder);
  gv::RefPtr<GameSceneFrame> self(this);
  captureScreen(kCaptureFile, [self](bool succeeded, const std::string& file) {
    self->onScreenShot(succeeded, file);
  });
}

void GameSceneFrame::onPhotoForPhotoScene(bool succeeded) {
  tapSparkle->setVisible(true);
  squeezeUnlessExitDialogOpen();
  if (succeeded) {
    // Cues and touch listeners go before the switch, so the old scene cannot react while it is
    // being replaced. Its buttons stay hidden.
    stopAllActions();
    gv::Stage::get().events().removeAllListeners();
    runScene(GamePlaySceneSnapShot::createScene());
    return;
  }
  // After a failure everything hidden or paused for the picture is put back. The frame goes too,
  // so the next attempt does not stack a second one.
  if (photoFrame) photoFrame->removeFromParent();
  photoFrame = nullptr;
  homeButton->setVisible(true);
  captureButton->setVisible(true);
  showSoundBtn();
  // Pairs with the pause in takePhotoForPhotoScene; without it the waiting cues would never go on.
  resume();
  exitMenu::reopenSceneInputUnder(exitDialog);
}
