/*
 * Exercises the helpers that the game's screens share: the touch gate, scene changes, node
 * movement, timeline queries and random sounds. Each test starts on a launched probe screen, and
 * time moves only through the host, by frames with step or by seconds with advance. The expected
 * frame counts rest on 30 frames a second, so 15 steps are half a second. Positions are read
 * straight from the nodes; music volumes, scene changes, sounds and log lines are read from the
 * host's trace, which already holds what the launch wrote.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "gv/action/MoveBy.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/timeline/Timeline.h"
#include "scenes/LevelUp.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/Policy.h"

namespace gv::test {
namespace {

// Tolerance for positions and angles that build up frame by frame in floating point.
constexpr float kNear = 1e-3f;

class AnimationsTest : public GameFixture {
 protected:
  void SetUp() override { probe = launchProbe(); }

  // The parent holds the new node, so the returned pointer is borrowed and good only while the
  // node stays attached.
  Node* addNode(Node* parent, Vec2 position) {
    Node* node = Node::create();
    node->setPosition(position);
    parent->addChild(node);
    return node;
  }

  // Set anew before each test and not released here.
  ProbeScreen* probe = nullptr;
};

TEST_F(AnimationsTest, TouchGateStartsClosedAndOpensAtOnceOrLater) {
  EXPECT_FALSE(probe->touchGate);
  // A delay of zero opens the gate within the call, with no frame in between.
  probe->enableTouch(0);
  EXPECT_TRUE(probe->touchGate);

  probe->disableTouch();
  probe->enableTouch(1.5f);
  probe->disableTouch();  // does not cancel the scheduled opening
  // 1.5 s are 45 frames: after 44 the gate must still be closed, and the next one opens it.
  host->step(44);
  EXPECT_FALSE(probe->touchGate) << "still closed just before 1.5 s";
  host->step(1);
  EXPECT_TRUE(probe->touchGate) << "opened at 1.5 s";
}

TEST_F(AnimationsTest, EveryConstructionReopensSceneInputAndAppliesTheMusicChoiceTwice) {
  struct Case {
    const char* name;
    Node* (*create)();
    size_t volumes;  // two for each screen of the base chain it builds
  };
  const Case cases[] = {
      {"a screen", [] { return static_cast<Node*>(Policy::create()); }, 2},
      {"the level map and its exit dialog",
       [] { return static_cast<Node*>(GamePlaySceneSelection::create()); }, 4},
      {"an overlay", [] { return static_cast<Node*>(LevelUp::createLevelUp(nullptr, nullptr, 1)); },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scene input is shared by all screens and stays as the last case left it. It is closed first
    // so that the check below shows the construction reopening it.
    Animations::disableSceneTouch();
    ASSERT_FALSE(Animations::isSceneTouchEnable());
    // The launch has already set the volume, so only the difference belongs to this case. The
    // level map also builds its exit dialog, hence 2 + 2 = 4.
    const size_t volumesBefore = host->trace().count("music-volume");
    ASSERT_NE(c.create(), nullptr);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_EQ(host->trace().count("music-volume") - volumesBefore, c.volumes)
        << "two Music objects each";
  }
}

TEST_F(AnimationsTest, NewScreenStartsWithItsCountersAndSoundNames) {
  EXPECT_EQ(probe->step, 0);
  EXPECT_EQ(probe->subStep, 0);
  EXPECT_EQ(probe->itemIndex, 0);
  EXPECT_EQ(probe->itemCount, 0);
  EXPECT_EQ(probe->completionSound, "completion.mp3");
  EXPECT_EQ(probe->selectionSound, "selection.mp3");
}

TEST_F(AnimationsTest, SceneChangesFadeForHalfASecond) {
  struct Case {
    const char* name;
    void (*change)(Scene*);
  };
  const Case cases[] = {{"runScene", &Animations::runScene},
                        {"runWithInterScene", &Animations::runWithInterScene}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* next = Scene::create();
    next->addChild(ProbeScreen::create());
    c.change(next);
    // The change takes effect on this step, which is also the first frame of the fade: 1 + 13 = 14
    // frames are still inside it, and the 15th ends it.
    host->step();
    EXPECT_EQ(Stage::get().getRunningScene(), next);
    EXPECT_TRUE(Stage::get().isInTransition());
    host->step(13);
    EXPECT_TRUE(Stage::get().isInTransition()) << "14 frames in";
    host->step();
    EXPECT_FALSE(Stage::get().isInTransition()) << "done on the 15th frame (0.5 s)";
  }
  Animations::runScene(nullptr);  // logged and ignored
  host->step();
  // The null scene adds no event to the four.
  EXPECT_EQ(host->trace().count("scene"), 4u) << "the launch's, the probe's and the two changes";
}

TEST_F(AnimationsTest, EyeFollowerMovesTowardTheTouchWithinMaxOffset) {
  struct Case {
    const char* name;
    Vec2 parentAt;  // the parent's world position (anchor 0, unscaled)
    Vec2 nodeAt;    // in the parent
    // Home and the expected position are in the parent's coordinates; the touch is in world
    // coordinates.
    Vec2 home;
    Vec2 touch;
    Vec2 expected;
  };
  // The values fit an offset per axis of maxOffset * (touch - eye) / (far edge - eye) in world
  // coordinates, clamped to maxOffset and added to home. With the eye at x = 320 and the touch at
  // 480 that is 5 * 160 / 320 = 2.5. With the eye at 480 and the touch at 0 it is 5 * -480 / 160 =
  // -15, clamped to -5. At world x = 800 both differences are negative, so the offset is +5.
  const Case cases[] = {
      {"toward the top right corner", {0, 0}, {320, 480}, {320, 480}, {640, 960}, {325, 485}},
      {"toward the bottom left corner", {0, 0}, {320, 480}, {320, 480}, {0, 0}, {315, 475}},
      {"from off home, the offset is added to home",
       {0, 0},
       {322, 479},
       {320, 480},
       {640, 960},
       {325, 485}},
      {"half way to the edge gives half",
       {0, 0},
       {320, 480},
       {320, 480},
       {480, 720},
       {322.5f, 482.5f}},
      // Mended: a touch level with the eye leaves it where it is, even off home and in a
      // parent away from the world origin.
      {"touch at the eye's world x", {100, 50}, {50, 60}, {40, 60}, {150, 900}, {50, 60}},
      {"touch at the eye's world y", {100, 50}, {50, 60}, {40, 60}, {600, 110}, {50, 60}},
      // Mended: on the right or top edge the axis with the zero divisor stays at home.
      {"eye at world x 640", {0, 0}, {640, 480}, {640, 480}, {320, 960}, {640, 485}},
      {"eye at world y 960", {0, 0}, {320, 960}, {320, 960}, {640, 0}, {325, 960}},
      // Mended: each axis is clamped to maxOffset.
      {"eye right of the middle, touch at the left edge",
       {0, 0},
       {480, 480},
       {480, 480},
       {0, 0},
       {475, 475}},
      {"eye near the right edge", {0, 0}, {630, 480}, {630, 480}, {100, 720}, {625, 482.5f}},
      {"eye on a rig still out of view", {800, 0}, {0, 480}, {0, 480}, {100, 0}, {5, 475}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = addNode(probe, c.parentAt);
    Node* eye = addNode(parent, c.nodeAt);
    // Gives the eye a running action, so that the check for zero actions below has something to
    // prove.
    eye->runAction(MoveBy::create(10, {100, 0}));
    Animations::iMover(5, eye, c.home, c.touch);
    EXPECT_FLOAT_EQ(eye->getPositionX(), c.expected.x);
    EXPECT_FLOAT_EQ(eye->getPositionY(), c.expected.y);
    EXPECT_EQ(eye->getNumberOfRunningActions(), 0u) << "the eye's actions are stopped";
    parent->removeFromParent();
  }
}

TEST_F(AnimationsTest, QuadrantOfAPointSeenFromAnother) {
  struct Case {
    const char* name;
    Vec2 a, b;
    // Counted counter-clockwise from the upper right, with b as seen from a; 0 when the two share
    // an x or a y.
    int quadrant;
  };
  const Case cases[] = {
      {"up right", {0, 0}, {1, 1}, 1},    {"up left", {0, 0}, {-1, 1}, 2},
      {"down left", {0, 0}, {-1, -1}, 3}, {"down right", {0, 0}, {1, -1}, 4},
      {"same x", {0, 0}, {0, 5}, 0},      {"same y", {0, 0}, {5, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Animations::getQuardent(c.a, c.b), c.quadrant) << c.name;
  }
}

TEST_F(AnimationsTest, ShakeKeepsGoingAndAddsUp) {
  Node* node = addNode(probe, {100, 100});
  // Moves 10 to the right in half a second and back in the next, so the node is at 110 after 15
  // frames and at 100 after 30.
  Animations::shakeNode(node, 10, 0, 0.5f);
  host->step(15);
  EXPECT_NEAR(node->getPositionX(), 110, kNear);
  host->step(15);
  EXPECT_NEAR(node->getPositionX(), 100, kNear);
  // Ten seconds are ten whole rounds; the action must still be there because the shake repeats
  // without end.
  host->advance(10);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "still shaking after 10 s";

  Node* twice = addNode(probe, {100, 100});
  Animations::shakeNode(twice, 0, 4, 0.5f);
  Animations::shakeNode(twice, 0, 4, 0.5f);
  host->step(15);
  EXPECT_NEAR(twice->getPositionY(), 108, kNear) << "a second shake runs on top of the first";
  // Stopping leaves the node where the shakes had taken it, at 100 + 4 + 4 = 108, and does not
  // bring it back to 100.
  twice->stopAllActions();
  host->step(15);
  EXPECT_NEAR(twice->getPositionY(), 108, kNear) << "stop-all ends the shake";
}

TEST_F(AnimationsTest, ResetPositionSendsHomeInHalfASecond) {
  struct Case {
    const char* name;
    bool stopFirst;
    size_t actionsLeft;  // the shake still runs unless it was stopped
  };
  const Case cases[] = {{"stopping the shake first", true, 0}, {"keeping the shake", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* tool = addNode(probe, {500, 500});
    // Shakes sideways only. The height then depends on the way home alone, which is why the checks
    // below read y even while the shake goes on.
    Animations::shakeNode(tool, 20, 0, 0.5f);
    Animations::resetPosition(tool, {200, 300}, c.stopFirst);
    host->step(14);
    EXPECT_GT(tool->getPositionY(), 300) << "not yet home";
    host->step(1);
    EXPECT_NEAR(tool->getPositionY(), 300, kNear);
    EXPECT_EQ(tool->getNumberOfRunningActions(), c.actionsLeft);
    tool->removeFromParent();
  }
}

TEST_F(AnimationsTest, ChildRectCarriesTheOriginThroughTheParent) {
  Node* parent = addNode(probe, {200, 300});
  Node* child = addNode(parent, {100, 50});
  child->setContentSize({40, 30});
  const Rect rect = Animations::getChildRect(parent, child);
  // The child's place in the parent is added to the parent's own, 200 + 100 and 300 + 50, while
  // the size is the child's.
  EXPECT_EQ(rect, Rect(300, 350, 40, 30));
  // A null child gives an empty rect.
  EXPECT_EQ(Animations::getChildRect(parent, nullptr), Rect());
}

TEST_F(AnimationsTest, TimelineQueriesByAnimationName) {
  RefPtr<Timeline> timeline = Timeline::create("test.csb", 30, 100, {{"wave", 10, 70}}, {});
  Node* node = addNode(probe, {0, 0});
  timeline->runOn(node);
  // Pausing at 25 fixes the current frame, which getLastFrame falls back to for an unknown name.
  // It differs from the 70 where "wave" ends, so the two answers cannot be confused.
  timeline->gotoFrameAndPause(25);
  EXPECT_EQ(Animations::getLastFrame(timeline, "wave"), 70);
  // The end frame less the start frame: 70 - 10.
  EXPECT_EQ(Animations::getAnimationTotalFrames(timeline, "wave"), 60);

  const size_t logsBefore = host->trace().count("log", "Animations");
  EXPECT_EQ(Animations::getLastFrame(timeline, "jump"), 25) << "the current frame";
  EXPECT_EQ(Animations::getAnimationTotalFrames(timeline, "jump"), 0);
  EXPECT_EQ(host->trace().count("log", "Animations") - logsBefore, 2u) << "one line each";
}

TEST_F(AnimationsTest, ClockHandsTickAtTheirOwnPace) {
  Node* second = addNode(probe, {0, 0});
  Node* minute = addNode(probe, {0, 0});
  Node* hour = addNode(probe, {0, 0});
  Animations::makeClockLive(second, minute, hour);
  host->advance(0.45);  // one turn and rest of the second hand
  // One tick is a sixtieth of a circle, 6 degrees, for the second and minute hands, and a twelfth,
  // 30 degrees, for the hour hand. All three make their first tick within 0.45 s and differ only
  // in how long they wait for the next.
  EXPECT_NEAR(second->getRotation(), 6, kNear);
  EXPECT_NEAR(minute->getRotation(), 6, kNear);
  EXPECT_NEAR(hour->getRotation(), 30, kNear);
  host->advance(0.45);
  EXPECT_NEAR(second->getRotation(), 12, kNear);
  // 0.45 + 0.45 + 14.6 = 15.5 s, enough for the minute hand's second tick but not for the hour
  // hand's.
  host->advance(14.6);  // 15.5 s in: the minute hand has turned a second time
  EXPECT_NEAR(minute->getRotation(), 12, kNear);
  EXPECT_NEAR(hour->getRotation(), 30, kNear);
}

TEST_F(AnimationsTest, OffScreenMovesClearTheEdgeByFiftyAndTheNodeSize) {
  struct Case {
    const char* name;
    void (*move)(Node*, Vec2, float);
    Vec2 expected;
  };
  // Left is -(50 + 100) and bottom -(50 + 60), from the node's width and height; right is 640 + 50
  // + 100 = 790. The other axis comes from the position passed in, 300 or 400, not from where the
  // node stood.
  const Case cases[] = {
      {"left", &Animations::setPositionScreenLeft, {-150, 400}},
      {"right", &Animations::setPositionScreenRight, {790, 400}},
      {"bottom", &Animations::setPositionScreenButtom, {300, -110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = addNode(probe, {320, 480});
    node->setContentSize({100, 60});
    c.move(node, {300, 400}, 1.0f);
    // As long as the duration passed to the move, so the node has arrived.
    host->advance(1.0);
    EXPECT_NEAR(node->getPositionX(), c.expected.x, kNear);
    EXPECT_NEAR(node->getPositionY(), c.expected.y, kNear);
    node->removeFromParent();
  }
}

TEST_F(AnimationsTest, RandomExpressionDrawsFromTheSharedRandomSource) {
  // The same seed is set twice: once to work out the expected names here, once before the calls.
  // They agree only if each call draws exactly one number and takes it modulo 8, so another draw
  // in between would shift the rest.
  srand48(42);
  std::vector<std::string> expected;
  expected.reserve(20);
  for (int i = 0; i < 20; ++i)
    expected.push_back("expressions/e" + std::to_string(lrand48() % 8) + ".mp3");
  srand48(42);
  // Leaves out sounds from the launch, so the trace holds just the twenty played below.
  host->trace().clear();
  for (int i = 0; i < 20; ++i) probe->playRandomExpression("expressions/e", 0, 8);
  std::vector<std::string> played;
  for (const TraceEvent& e : host->trace().find("effect")) played.push_back(e.name);
  EXPECT_EQ(played, expected);

  probe->playRandomExpression("expressions/e", 0, 0);  // nothing to choose from: logged
  // The call with a count of zero plays nothing, so the total stays at the twenty from the loop.
  EXPECT_EQ(host->trace().count("effect"), 20u);
}

}  // namespace
}  // namespace gv::test
