// The story scenes' common frame, driven on a small scene of its own (a tool to drag onto
// a target, a capture button, a story page from tests/data/game) and on the proposal scene
// for the standard buttons during the intro.
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/StoredSettings.h"
#include "gv/action/Call.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/menu/Menu.h"
#include "gv/node/Sprite.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/texture/TextureCache.h"
#include "scenes/GamePlaySceneProposal.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

std::string dataFile(const char* name) { return std::string(GV_TEST_DATA_DIR) + "/game/" + name; }

// The profiles below are built from these strings' c_str(). Objects at namespace scope in one file
// are initialised from top to bottom, so the strings have to stay above kToolProfile and
// kToolProfile60.
const std::string kToolsFile = dataFile("frame-tools.csb");
const std::string kBook59 = dataFile("book-59.csb");
const std::string kBook60 = dataFile("book-60.csb");

// Takes the page by reference and hands on its c_str(), so the callers here pass strings that live
// as long as the program. A test that needs another setting copies a finished profile and changes
// one field.
SceneProfile toolProfile(const std::string& storyPage) {
  return SceneProfile{.number = 1,
                      .mainFile = kToolsFile.c_str(),
                      .soundButton = {580, 60},
                      .capture = CaptureUse::Screenshot,
                      .captureButton = {420, 900},
                      .nextScene = 1,
                      .storyPage = storyPage.c_str(),
                      .levelPanel = true};
}
// The two profiles differ only in their story page, 59 against 60 frames, which is the step at
// which the level panel's delay grows by a whole second.
const SceneProfile kToolProfile = toolProfile(kBook59);
const SceneProfile kToolProfile60 = toolProfile(kBook60);

// One tool to drag onto a target; input opens right after the fade. Its next button leads
// to scene 1, which exists.
class ToolScene : public GameSceneFrame {
 public:
  static constexpr float kHeldScale = 1.5f;

  explicit ToolScene(const SceneProfile& toolProfile) : GameSceneFrame(toolProfile) {}
  static Scene* createScene(const SceneProfile& toolProfile) {
    Scene* scene = Scene::create();
    scene->addChild(createAutoreleased<ToolScene>(toolProfile));
    return scene;
  }
  using GameSceneFrame::showStoryPage;
  // Opens the protected numbered lookup to the tests. The numbering starts at 0, so a span of two
  // asks for "tool0" and "tool1".
  void findTools(std::span<Node*> nodes) { findNumbered(nodes, "tool", 0); }

  Node* target = nullptr;
  // Counts the releases that reached onToolDropped(). A drag that completes on the target leaves
  // it at 0, because the tool is no longer held when the finger lifts.
  int drops = 0;

 protected:
  // Registers the tool only when both nodes were found, since onToolMoved() dereferences target
  // without a check. The first tool added is the one getTool(0) returns.
  void findSceneNodes() override {
    target = findNode("target");
    Node* tool = findNode("tool0");
    if (target == nullptr || tool == nullptr) return;
    addTool(tool);
    captureButton->setScale(1);  // shown from the start here
  }
  void playIntro() override { enableTouch(); }
  // The tool can be picked up only at step 0. Once onToolMoved() has set step to 1, a touch on the
  // tool counts as a wrong tap like a touch anywhere else.
  bool onTaskTouch(Vec2 p) override {
    if (step == 0 && getTool(0)->getBoundingBox().containsPoint(p)) {
      pickUpTool(0, kHeldScale);
      return true;
    }
    wrongTap();
    return true;
  }
  // Completion is decided while the finger moves, not on release, and it is enough that the two
  // bounding boxes overlap. The finger need not reach the target's centre.
  void onToolMoved(int tool, Vec2) override {
    if (getTool(tool)->getBoundingBox().intersectsRect(target->getBoundingBox())) {
      completeTool(tool);
      step = 1;
      // completeTool() closes task input. This reopens it after 0.5 s, the same time the tool
      // needs to fly home.
      enableTouch(0.5f);
    }
  }
  void onToolDropped(int) override { ++drops; }
};

class SceneFrameTest : public GameFixture {
 protected:
  // Builds a new host and application on each call, so pointers from an earlier launch must not be
  // used afterwards. It reports failures with EXPECT because gtest's ASSERT macros need a function
  // returning void. The result may therefore be null, and callers assert on it.
  ToolScene* launchToolScene(const SceneProfile& profile = kToolProfile) {
    host = std::make_unique<HeadlessHost>(options());
    application = createGameApplication("Policy");
    EXPECT_TRUE(host->launch(*application));
    host->runScene(ToolScene::createScene(profile));  // replaces the launch's first scene
    host->step();
    ToolScene* scene = screen<ToolScene>();
    EXPECT_NE(scene, nullptr);
    return scene;
  }

  // Lists effects and stops in one sequence, so a test can check their order as well as their
  // number. The 1e-9 of slack keeps events stamped at exactly `from` in the list despite rounding.
  std::vector<std::string> effectsSince(double from) const {
    std::vector<std::string> names;
    for (const TraceEvent& e : host->trace().events()) {
      if (e.time >= from - 1e-9 && (e.kind == "effect" || e.kind == "effect-stop-all")) {
        names.push_back(e.kind == "effect" ? e.name : "stop-all");
      }
    }
    return names;
  }
};

TEST_F(SceneFrameTest, HomeDuringTheIntroLeavesAtOnceAndStopsTheIntro) {
  launch("GamePlaySceneProposal");
  auto* proposal = screen<GamePlaySceneProposal>();
  ASSERT_NE(proposal, nullptr);
  // One second in, the intro is still running and s-start.mp3 has not played yet. The zero count
  // at the end therefore shows that the rest of the intro was cancelled.
  host->advance(1.0);
  tapNode(proposal->getHomeButton());
  const double tapped = now();
  std::vector<std::string> inputWrites;
  for (const TraceEvent& e : host->trace().find("store", stored::touchState.key)) {
    if (e.time >= tapped) inputWrites.push_back(e.value);
  }
  // With fewer than two writes, front() and back() would be the same entry or not exist at all, so
  // this must stop the test before they are read.
  ASSERT_GE(inputWrites.size(), 2u);
  EXPECT_EQ(inputWrites.front(), "false") << "closed by the leaving scene";
  EXPECT_EQ(inputWrites.back(), "true") << "reopened by the level map's construction";
  // The order matters: a click played before the stop would be silenced together with the intro's
  // sounds.
  EXPECT_EQ(effectsSince(tapped), (std::vector<std::string>{"stop-all", "selection.mp3"}));

  tapNode(proposal->getHomeButton());  // a second tap on the leaving scene
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
  EXPECT_EQ(host->trace().count("effect", "proposal/s-start.mp3"), 0u)
      << "the intro's sequences were stopped with the layer's actions";
}

TEST_F(SceneFrameTest, NextWithoutItsSceneDoesNothingAtAll) {
  SceneProfile unbuilt = kToolProfile;
  unbuilt.nextScene = 11;  // a next scene no screen-table row builds
  ToolScene* scene = launchToolScene(unbuilt);
  ASSERT_NE(scene, nullptr);
  bool chainRan = false;
  // The chain's only step is due after 1 s, which the advance below plays out. Had the button
  // stopped the layer's actions, chainRan would stay false.
  scene->runChain({{1.0, [&chainRan] { chainRan = true; }}});
  // Closing input is a write to the store, so an unchanged count also shows that the gate was
  // never shut and reopened in between.
  const size_t storeWrites = host->trace().count("store");
  tapNode(scene->getNextButton());
  host->advance(1.0);
  EXPECT_EQ(screen<ToolScene>(), scene);
  EXPECT_EQ(host->trace().count("store"), storeWrites);
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 0u);
  EXPECT_EQ(host->trace().count("effect-stop-all"), 0u);
  EXPECT_TRUE(chainRan) << "the scene's own chains go on";
  EXPECT_TRUE(scene->touchGate);
}

TEST_F(SceneFrameTest, NextStopsTheLayersActionsAndLoopingSoundsBeforeLeaving) {
  ToolScene* scene = launchToolScene();
  ASSERT_NE(scene, nullptr);
  // A looping sound and a repeating action, as a scene's ringing phone has.
  scene->playEffect("proposal/call-going.mp3", true);
  // Each round waits 0.2 s and then plays, so the 0.5 s below hold plays at 0.2 s and 0.4 s. The
  // third would come at 0.6 s, and the final count of 2 shows that it never did.
  scene->runAction(RepeatForever::create(Sequence::create(
      {Wait::create(0.2), Call::create([scene] { scene->playEffect("jump_0.mp3"); })})));
  host->advance(0.5);
  ASSERT_FALSE(host->audio().loopingEffects().empty());

  const double tapped = now();
  tapNode(scene->getNextButton());
  EXPECT_EQ(effectsSince(tapped), (std::vector<std::string>{"stop-all", "selection.mp3"}));
  EXPECT_TRUE(host->audio().loopingEffects().empty());
  EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneProposal"));
  EXPECT_EQ(host->trace().count("effect", "jump_0.mp3"), 2u) << "nothing played after the tap";
  EXPECT_EQ(host->trace().count("effect", "proposal/call-going.mp3"), 1u);
}

TEST_F(SceneFrameTest, AToolIsPickedUpDraggedAndSentHomeShrunk) {
  struct Case {
    const char* name;
    Vec2 releasedAt;  // where the finger goes, then lets go
    bool completes;
  };
  // Both cases make the same drag and differ only in the release point. The first must count as a
  // drop and leave the step alone, the second must finish the step.
  const Case cases[] = {
      {"dropped away from the target", {300, 450}, false},
      {"brought onto the target", {480, 700}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolScene* scene = launchToolScene();
    ASSERT_NE(scene, nullptr);
    Node* tool = scene->getTool(0);
    const Vec2 home = tool->getPosition();
    const float restScale = tool->getScaleX();

    const double picked = now();
    touchDown(centreOf(tool));
    EXPECT_TRUE(scene->isPicked(0));
    EXPECT_EQ(tool->getLocalZOrder(), 6);
    EXPECT_EQ(effectsSince(picked), std::vector<std::string>{"selection.mp3"});
    host->advance(0.2);
    EXPECT_FLOAT_EQ(tool->getScaleX(), ToolScene::kHeldScale) << "scaled up in 0.2 s";

    touchMove({250, 300});
    EXPECT_EQ(tool->getPosition(), (Vec2{250, 300})) << "the tool follows the finger";
    // In the completing case the tool is let go during this move, before the finger lifts, which
    // is why the touchUp that follows adds no drop.
    touchMove(c.releasedAt);
    touchUp(c.releasedAt);
    EXPECT_FALSE(scene->isPicked(0));
    EXPECT_EQ(scene->drops, c.completes ? 0 : 1);
    EXPECT_EQ(scene->touchGate, !c.completes) << "completion closes task input";

    // Half a second covers both the flight home and the delay of enableTouch(0.5f), so the gate is
    // expected open in either case.
    host->advance(0.5);
    EXPECT_EQ(tool->getPosition(), home) << "home in 0.5 s";
    EXPECT_FLOAT_EQ(tool->getScaleX(), restScale) << "and shrunk back, not left enlarged";
    EXPECT_EQ(scene->step, c.completes ? 1 : 0);
    EXPECT_TRUE(scene->touchGate);
    host.reset();
  }
}

TEST_F(SceneFrameTest, AToolCaughtOnItsWayHomeStaysUnderTheStillFinger) {
  ToolScene* scene = launchToolScene();
  ASSERT_NE(scene, nullptr);
  Node* tool = scene->getTool(0);
  const Vec2 home = tool->getPosition();
  touchDown(centreOf(tool));
  touchMove({300, 450});
  touchUp({300, 450});  // dropped away from the target: it flies home in 0.5 s
  host->advance(0.1);
  // The tool is in flight, so its centre has to be read now. A touch at the old drop point could
  // miss its box.
  const Vec2 caught = centreOf(tool);
  ASSERT_NE(tool->getPosition(), home) << "still on its way";
  touchDown(caught);
  ASSERT_TRUE(scene->isPicked(0));
  const Vec2 held = tool->getPosition();
  // About 0.4 s of the flight were left when the tool was caught. Waiting 0.5 s would bring it
  // home if the flight were still running under the finger.
  host->advance(0.5);  // no move: the finger stays where it caught the tool
  EXPECT_EQ(tool->getPosition(), held) << "the return flight stopped when it was caught";
  EXPECT_NE(tool->getPosition(), home);
}

TEST_F(SceneFrameTest, TheEyesFollowTheTouchInWorldSpaceUnderASqueezedLayer) {
  launch("GamePlaySceneProposal");
  auto* proposal = screen<GamePlaySceneProposal>();
  ASSERT_NE(proposal, nullptr);
  host->advance(4);  // both are home
  // With the anchor at the lower left corner the layer shrinks toward the bottom, so layer heights
  // are screen heights divided by 0.9. For an eye at 600 on screen the finger is at 590, which is
  // about 655.6 in the layer's units.
  proposal->setAnchorPoint({0, 0});
  proposal->setScale(1, 0.9f);  // squeezed below a banner
  const GameSceneFrame::Character& girl = proposal->getCharacter(1);
  ASSERT_NE(girl.eyeBalls, nullptr);
  // getPosition() is relative to the node's parent, so it is the parent that converts it to world
  // space.
  const Vec2 eye = girl.eyeBalls->getParent()->convertToWorldSpace(girl.eyeBalls->getPosition());
  // Just below the eye on screen; the same point in the layer's own units lies above it.
  const Vec2 finger{eye.x + 100, eye.y - 10};
  // Makes sure the set-up can tell the two spaces apart. If the scene compared layer units with
  // world units, the finger would seem to be above the eye and the eye would look up.
  ASSERT_GT(proposal->convertToNodeSpace(finger).y, eye.y);
  touchDown(finger);
  const Vec2 moved = girl.eyeBalls->getPosition() - girl.eyeBallsHome;
  EXPECT_GT(moved.x, 0);
  EXPECT_LT(moved.y, 0) << "the eye looks down toward the finger";
}

TEST_F(SceneFrameTest, AMissingNamedChildIsLoggedOnceByFileAndNameAndLeftOut) {
  ToolScene* scene = launchToolScene();
  ASSERT_NE(scene, nullptr);
  // Earlier lookups may have logged lines of their own, so only the growth from here on is
  // checked.
  const size_t before = host->trace().count("log", "NodeLookup");
  Node* tools[2] = {};
  scene->findTools(tools);
  EXPECT_NE(tools[0], nullptr);
  EXPECT_EQ(tools[1], nullptr);
  const auto lines = host->trace().find("log", "NodeLookup");
  ASSERT_EQ(lines.size() - before, 1u);
  EXPECT_NE(lines.back().value.find("frame-tools.csb"), std::string::npos) << lines.back().value;
  EXPECT_NE(lines.back().value.find("\"tool1\""), std::string::npos) << lines.back().value;
}

// Every picture `files` names, as the texture cache has it now.
std::map<std::string, Texture*> cachedPictures(const std::vector<std::string>& files) {
  // A file the cache does not hold stays in the map with a null texture, so the caller's check can
  // name the missing picture.
  std::map<std::string, Texture*> found;
  for (const std::string& file : files)
    found[file] = Stage::get().textures().getTextureForKey(file);
  return found;
}

// The pictures shown under `node` by their file, with the texture each is drawn from.
void shownPictures(const Node& node, std::map<std::string, Texture*>& shown) {
  // Sprites are collected whether or not they are visible. If several show the same file, the
  // texture of the last one visited is kept.
  if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
    if (sprite->getTexture() != nullptr) shown[sprite->getTextureFile()] = sprite->getTexture();
  }
  for (const Node* child : node.getChildren()) shownPictures(*child, shown);
}

TEST_F(SceneFrameTest, TheStoryPageAndThePanelArePrefetchedAndShownFromThePrefetch) {
  ToolScene* scene = launchToolScene();
  ASSERT_NE(scene, nullptr);
  // The counter is shared by the whole process, so the test compares it with this starting value
  // and not with zero.
  const uint64_t decodes = Texture::decodeCount();
  std::vector<std::string> ending = SceneFile::pictures(kBook59);
  const std::vector<std::string> panel = LevelUp::panelPictures(1);
  ending.insert(ending.end(), panel.begin(), panel.end());
  ASSERT_GE(ending.size(), 3u);
  const std::map<std::string, Texture*> ahead = cachedPictures(ending);
  for (const auto& [file, texture] : ahead) EXPECT_NE(texture, nullptr) << file;
  // A photo's clean-up empties the cache of what nothing shows; the prefetch holds on.
  Stage::get().textures().removeUnusedTextures();
  // From here no picture can be found by its key. A page or panel that had to load its own would
  // get new Texture objects, and the pointer comparison below would fail.
  Stage::get().textures().removeAllTextures();
  scene->showStoryPage();
  // Three seconds are longer than the 1.4 s delay of the 59-frame page, so the panel's pictures
  // are on screen as well.
  host->advance(3);
  std::map<std::string, Texture*> shown;
  shownPictures(*scene, shown);
  size_t notShown = 0;
  for (const auto& [file, texture] : ahead) {
    if (shown.count(file) == 0) {
      ++notShown;
    } else {
      EXPECT_EQ(shown[file], texture) << file << " was decoded afresh";
    }
  }
  EXPECT_LE(notShown, 1u) << "only the panel's stand-in for the level's number";
  EXPECT_EQ(shown.count(panel.back()), 1u) << "the level's number is on the panel";
  EXPECT_EQ(Texture::decodeCount(), decodes) << "headless, nothing is decoded ahead";
}

TEST_F(SceneFrameTest, TheLevelPanelFollowsTheStoryPageAfterWholeSecondsOfItPlus0_4) {
  struct Case {
    const char* name;
    const SceneProfile* profile;
    int delayFrames;
  };
  // The page runs at 30 frames a second. 59 frames hold one whole second, so the delay is 1 + 0.4
  // = 1.4 s or 42 frames; 60 frames hold two, which gives 2.4 s or 72 frames.
  const Case cases[] = {
      {"59 frames: 1.4 s", &kToolProfile, 42},
      {"60 frames: 2.4 s", &kToolProfile60, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolScene* scene = launchToolScene(*c.profile);
    ASSERT_NE(scene, nullptr);
    auto panel = [scene] { return levelPanelOf(scene); };
    scene->showStoryPage();
    // The delay counts from the moment the page is shown (its "enter" starts on the next
    // frame, as this test shows it between frames).
    host->step(c.delayFrames - 1);
    // No panel one frame early and a panel on the next frame together pin the delay to a single
    // frame.
    EXPECT_EQ(panel(), nullptr);
    host->step(1);
    LevelUp* levelUp = panel();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLevel(), 1);
    EXPECT_EQ(levelUp->getLocalZOrder(), GameSceneFrame::kLevelPanelZOrder);
    // The buttons are put away in two different ways, home and next by a scale of 0 and the sound
    // menu by its visible flag, so each is checked by its own property.
    EXPECT_EQ(scene->getHomeButton()->getScaleX(), 0);
    EXPECT_EQ(scene->getNextButton()->getScaleX(), 0);
    EXPECT_FALSE(scene->getSoundMenu()->isVisible());
    EXPECT_TRUE(scene->touchGate);
    host->step(1);
    EXPECT_EQ(host->trace().count("effect", "congratulation2.mp3"), 1u);
    // The next case needs a trace that starts empty, or its count of congratulation2.mp3 would
    // include this one's.
    host.reset();
  }
  EXPECT_DOUBLE_EQ(GameSceneFrame::storyPageDelay(59), 1.4);
  EXPECT_DOUBLE_EQ(GameSceneFrame::storyPageDelay(60), 2.4);
}

TEST_F(SceneFrameTest, TheEnginesCaptureFeedsTheScreenshotFlow) {
  ToolScene* scene = launchToolScene();
  ASSERT_NE(scene, nullptr);
  tapNode(scene->getCaptureButton());
  // The capture finishes on a later frame. The loop stops as soon as it is traced and gives up
  // after 10 frames, leaving the failure to the next check.
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().find("capture").size(), 1u);
  EXPECT_EQ(host->trace().find("capture")[0].value, "ok");
  EXPECT_TRUE(std::filesystem::exists(host->writableFolder() + GameSceneFrame::kCaptureFile));
  bool previewShown = false;
  for (Node* child : scene->getChildren()) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    previewShown |=
        sprite != nullptr && child->getLocalZOrder() == 15 && sprite->getTexture() != nullptr;
  }
  EXPECT_TRUE(previewShown);
  EXPECT_TRUE(scene->getHomeButton()->isVisible());
}

// Replaces the engine's capture with a function that only notes the request and keeps its
// completion. The test then decides when the picture arrives and whether it succeeds, through
// finishCapture().
class ScreenshotTest : public SceneFrameTest {
 protected:
  void SetUp() override {
    scene = launchToolScene();
    ASSERT_NE(scene, nullptr);
    // This value enters the preview's vertical scale: 96 of the screen's 960 adds 0.1 before
    // halving.
    store().setInt(stored::adData.key, 96);
    scene->setCaptureFunction([this](const std::string& name, CaptureCompletion done) {
      requested.push_back(name);
      completion = std::move(done);
    });
  }

  // Completes the pending capture as the engine does: `picture` lands under the captured
  // name and the cache forgets the old picture of that name.
  void finishCapture(bool succeeded, const char* picture) {
    ASSERT_TRUE(completion);
    const std::string path = host->writableFolder() + GameSceneFrame::kCaptureFile;
    // `picture` is read only on success, so a failing capture may pass null.
    if (succeeded) {
      std::filesystem::copy_file(Stage::get().files().fullPathForFilename(picture), path,
                                 std::filesystem::copy_options::overwrite_existing);
      // Each capture writes to the same path, which is also the cache key. Without this the second
      // preview would be given the first picture's texture.
      Stage::get().textures().removeTextureForKey(path);
    }
    // The member is emptied before the call, so a capture requested from inside done() could store
    // its completion without having it wiped afterwards. A second finish without a new request
    // then fails the assertion above.
    auto done = std::move(completion);
    completion = nullptr;
    done(succeeded, path);
  }

  std::vector<Sprite*> previews() const {
    std::vector<Sprite*> found;
    for (Node* child : scene->getChildren()) {
      auto* sprite = dynamic_cast<Sprite*>(child);
      if (sprite != nullptr && child->getLocalZOrder() == 15) found.push_back(sprite);
    }
    return found;
  }

  // True only when all four are visible, so a false result says that at least one is hidden, not
  // that all are.
  bool standardButtonsShown() const {
    return scene->getHomeButton()->isVisible() && scene->getNextButton()->isVisible() &&
           scene->getCaptureButton()->isVisible() && scene->getSoundMenu()->isVisible();
  }

  ToolScene* scene = nullptr;
  std::vector<std::string> requested;
  CaptureCompletion completion;
};

TEST_F(ScreenshotTest, ASecondCaptureWithinOneAndAHalfSecondsKeepsEachPreviewItsOwn) {
  tapNode(scene->getCaptureButton());
  ASSERT_EQ(requested, std::vector<std::string>{"GalleryImageName.png"});
  EXPECT_EQ(host->trace().count("effect", "camera.mp3"), 1u);
  EXPECT_FALSE(standardButtonsShown());
  EXPECT_FALSE(scene->isCaptureReady());
  EXPECT_FALSE(scene->touchGate);

  tapNode(scene->getHomeButton());  // buttons are dead while the picture is taken
  tapNode(scene->getCaptureButton());
  host->step();
  EXPECT_EQ(sceneName(), "ToolScene");
  EXPECT_EQ(requested.size(), 1u);

  const double firstAt = now();
  finishCapture(true, "capture.png");
  EXPECT_TRUE(standardButtonsShown());
  ASSERT_EQ(previews().size(), 1u);
  Sprite* first = previews()[0];
  const Texture* firstPicture = first->getTexture();
  // Half the window across; half the window plus the banner's share of the screen down.
  EXPECT_FLOAT_EQ(first->getScaleX(), 0.5f * 640 / 76);
  // With these numbers the scale is about 4.21 across and 6.37 down.
  EXPECT_FLOAT_EQ(first->getScaleY(), 0.5f * (960.0f / 76 + 96.0f / 960));

  // 38 frames are about 1.27 s, just short of the 1.3 s lock; the single step after the check
  // makes it 39 frames, exactly 1.3 s.
  host->step(38);
  EXPECT_FALSE(scene->isCaptureReady());
  host->step();
  ASSERT_TRUE(scene->isCaptureReady()) << "ready again 1.3 s after the picture";
  EXPECT_TRUE(scene->touchGate);

  tapNode(scene->getCaptureButton());
  ASSERT_EQ(requested.size(), 2u);
  // A different picture from the first, so that a preview still showing the old one can be
  // noticed.
  finishCapture(true, "next_btn.png");
  ASSERT_EQ(previews().size(), 2u);
  // The order of the children is not relied on: the second preview is whichever one is not the
  // first.
  Sprite* second = previews()[1] == first ? previews()[0] : previews()[1];
  EXPECT_NE(second->getTexture(), firstPicture) << "the second preview shows the new picture";

  // Plays only what is left of the first preview's 1.5 s, since the wait for readiness has already
  // used 1.3 s. The extra step gives the removal its frame. The second preview is more than a
  // second younger and must still be there.
  host->advance(1.5 - (now() - firstAt));
  host->step();
  EXPECT_EQ(previews(), std::vector<Sprite*>{second})
      << "the first removal took the first preview, not the second";
  host->advance(1.5);
  EXPECT_TRUE(previews().empty());
}

TEST_F(ScreenshotTest, AFailedCaptureRestoresEverythingAtOnceAndSavesNothing) {
  tapNode(scene->getCaptureButton());
  finishCapture(false, nullptr);
  EXPECT_TRUE(standardButtonsShown());
  EXPECT_TRUE(scene->isCaptureReady());
  EXPECT_TRUE(scene->touchGate);
  // One frame is played first, so a preview added late would be caught too.
  host->step();
  EXPECT_TRUE(previews().empty());
}

}  // namespace
}  // namespace gv::test
