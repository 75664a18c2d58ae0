/*
 * Checks how a timeline loaded from one scene file drives the nodes of another, by stepping the
 * host a known number of updates and comparing frame numbers and node properties. The fixture
 * loads the rig, puts it on the layer and runs the timeline on it, so each test starts paused at
 * frame 0. Outside the frame clock test one update advances a playing timeline by one frame, which
 * is why step counts read as frame counts. The later tests cover lifetime: who keeps the timeline
 * alive, and what remains of it when its node goes away or gets another timeline.
 */
#include <string>
#include <vector>

#include "SceneFileFixture.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/RotateBy.h"
#include "gv/node/Sprite.h"
#include "gv/timeline/Timeline.h"

namespace gv::test {
namespace {

// The rig of rig.csb on the layer, with the timeline of moves.csb (another file) run on it.
// moves.csb: "wave" 0..30, "x" 10..70, "tail" 71..90.
class TimelineTest : public SceneFileFixture {
 protected:
  // The base SetUp comes first because the layer is used right after it. A failed ASSERT here also
  // keeps the test body from running, so the tests use these pointers unchecked.
  void SetUp() override {
    SceneFileFixture::SetUp();
    rig = SceneFile::loadNode("rig.csb");
    ASSERT_NE(rig, nullptr);
    layer->addChild(rig);
    timeline = SceneFile::loadTimeline("moves.csb");
    ASSERT_NE(timeline, nullptr);
    timeline->runOn(rig);
    // The casts are unchecked: both paths must lead to sprites in rig.csb, and the null checks
    // below catch only a missing node.
    arm = static_cast<Sprite*>(rig->getChildByPath("full/lower/upper/armL"));
    face = static_cast<Sprite*>(rig->getChildByPath("full/lower/upper/face"));
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(face, nullptr);
  }

  // Not owned here; the layer keeps the rig alive. Once a test removes the rig and steps a frame,
  // this pointer, arm and face all dangle and must not be used.
  Node* rig = nullptr;
  // Holds a reference, so a test can still question the timeline after its node has dropped it.
  RefPtr<Timeline> timeline;
  Sprite* arm = nullptr;
  Sprite* face = nullptr;
};

TEST_F(TimelineTest, PlaysAnotherFilesTracksOnTheNodesItNames) {
  // Nothing logged means that every track found its node when SetUp ran the timeline.
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(timeline->play("wave", false));
  EXPECT_EQ(arm->getRotation(), 0);
  host->step(6);
  EXPECT_FLOAT_EQ(arm->getRotation(), 36);  // linear: 6/15 of 90
  host->step(9);
  EXPECT_FLOAT_EQ(arm->getRotation(), 90);
  host->step(15);
  EXPECT_FLOAT_EQ(arm->getRotation(), 0);
  EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, RunningShowsFrameZeroPausedAndDescribesItsAnimations) {
  EXPECT_EQ(timeline->getTarget(), rig);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(timeline->getCurrentFrame(), 0);
  EXPECT_EQ(timeline->getDuration(), 90);
  EXPECT_EQ(timeline->getFrameRate(), 30);
  const AnimationInfo* x = timeline->getAnimationInfo("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->startIndex, 10);
  EXPECT_EQ(x->endIndex, 70);
  EXPECT_TRUE(timeline->isAnimationInfoExists("tail"));
  EXPECT_FALSE(timeline->isAnimationInfoExists("foo"));
  EXPECT_EQ(timeline->getAnimationInfo("foo"), nullptr);
  // Without a play call updates pass and the frame stays at 0.
  host->step(10);
  EXPECT_EQ(timeline->getCurrentFrame(), 0);
}

TEST_F(TimelineTest, OnceAnimationShowsItsEndFrameOnTheUpdateCountedFromItsStart) {
  int lastFrameCalls = 0;
  // Starts at a value no frame has, so the check for 70 also proves that the callback ran after
  // the end frame was set.
  int frameAtCall = -1;
  timeline->setLastFrameCallback([&] {
    ++lastFrameCalls;
    frameAtCall = timeline->getCurrentFrame();
  });
  ASSERT_TRUE(timeline->play("x", false));
  EXPECT_EQ(timeline->getCurrentFrame(), 10);
  EXPECT_EQ(timeline->getStartFrame(), 10);
  EXPECT_EQ(timeline->getEndFrame(), 70);
  // Frame 10 shows at once, so 59 updates reach 69 and the 60th reaches 70, stops and calls back.
  host->step(59);
  EXPECT_EQ(timeline->getCurrentFrame(), 69);
  EXPECT_TRUE(timeline->isPlaying());
  EXPECT_EQ(lastFrameCalls, 0);
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 70);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(lastFrameCalls, 1);
  EXPECT_EQ(frameAtCall, 70);
  EXPECT_EQ(arm->getPosition(), Vec2(-40, 60));
  host->step(30);
  EXPECT_EQ(timeline->getCurrentFrame(), 70);
  EXPECT_EQ(lastFrameCalls, 1);
}

TEST_F(TimelineTest, LoopingWrapsToTheStartFrame) {
  ASSERT_TRUE(timeline->play("x", true));
  // The end frame gets its own update before the wrap: 60 updates show 70, and the 61st shows 10
  // rather than 11.
  host->step(60);
  EXPECT_EQ(timeline->getCurrentFrame(), 70);
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 10);
  EXPECT_EQ(arm->getPosition(), Vec2(-40, 0));
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 11);
  EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(TimelineTest, FrameClockNeitherSkipsNorDoublesOverLongRuns) {
  struct Case {
    const char* name;
    double frameInterval;
    int updates;
    // Frames 10 to 70 inclusive make a cycle of 61. For the first case 3000 % 61 is 11, giving
    // frame 21; 3001 updates at 60 fps are 1500.5 frames, of which 1500 count, giving 10 + 36 =
    // 46.
    int expectedFrame;  // in "x", looping: 10 + advanced frames mod 61
  };
  const Case cases[] = {
      {"30 fps, one frame an update", 1.0 / 30, 3000, 10 + 3000 % 61},
      {"60 fps, a frame every second update", 1.0 / 60, 3001, 10 + 1500 % 61},
      {"15 fps, two frames an update", 1.0 / 15, 500, 10 + 1000 % 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->stage().setFrameInterval(c.frameInterval);
    timeline->play("x", true);
    host->step(c.updates);
    EXPECT_EQ(timeline->getCurrentFrame(), c.expectedFrame);
  }
}

TEST_F(TimelineTest, StepTracksHoldUntilTheirNextKey) {
  struct Case {
    int frame;
    bool faceVisible;
    int lowerOpacity;
    const char* faceTexture;
    Vec2 upperScale;
  };
  // The order jumps backwards on purpose, as from 50 to 19 and from 90 to 75, so a seek must work
  // out each value from the frame and not from what was shown before. The scale is the one column
  // that interpolates: from 1 at frame 71 it gains 0.1 in x and 0.2 in y per frame, so frame 75
  // gives 1.4 and 1.8, and it holds 2 and 3 by frame 90.
  const Case cases[] = {
      {39, true, 100, "soundOn.png", {1, 1}},
      {40, false, 255, "soundOn.png", {1, 1}},
      {49, false, 255, "soundOn.png", {1, 1}},
      {50, true, 255, "soundOn.png", {1, 1}},
      {19, true, 255, "soundOn.png", {1, 1}},
      {20, true, 100, "soundOn.png", {1, 1}},
      {71, true, 255, "soundOff.png", {1, 1}},
      {76, true, 255, "soundOff.png", {1.5f, 2}},
      {80, true, 255, "soundOn.png", {1.9f, 2.8f}},
      {90, true, 255, "soundOn.png", {2, 3}},
      {75, true, 255, "soundOff.png", {1.4f, 1.8f}},
      // Before its first key a track shows what the node had when the timeline was run.
      {0, true, 255, "soundOn.png", {1, 1}},
  };
  Node* lower = rig->getChildByPath("full/lower");
  Node* upper = rig->getChildByPath("full/lower/upper");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    timeline->gotoFrameAndPause(c.frame);
    EXPECT_EQ(timeline->getCurrentFrame(), c.frame);
    EXPECT_EQ(face->isVisible(), c.faceVisible);
    EXPECT_EQ(lower->getOpacity(), c.lowerOpacity);
    EXPECT_EQ(face->getTextureFile(), c.faceTexture);
    EXPECT_FLOAT_EQ(upper->getScaleX(), c.upperScale.x);
    EXPECT_FLOAT_EQ(upper->getScaleY(), c.upperScale.y);
  }
  EXPECT_EQ(face->getContentSize(), Size(76, 76));
  EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, GoToFrameAndPauseHoldsThatFrame) {
  timeline->play("x", true);
  host->step(5);
  // Frame 0 lies outside "x", which shows that a seek isn't bound to the range being played.
  timeline->gotoFrameAndPause(0);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(arm->getRotation(), 0);
  EXPECT_EQ(arm->getPosition(), Vec2(-40, 0));
  host->step(20);
  EXPECT_EQ(timeline->getCurrentFrame(), 0);
  timeline->gotoFrameAndPause(500);  // clamped to the last frame
  EXPECT_EQ(timeline->getCurrentFrame(), 90);
}

TEST_F(TimelineTest, PlaysFromTheCurrentFrameToTheLastFrameOfAnAnimation) {
  ASSERT_TRUE(timeline->play("x", true));
  host->step(20);
  ASSERT_EQ(timeline->getCurrentFrame(), 30);
  const int last = timeline->getAnimationInfo("x")->endIndex;
  timeline->gotoFrameAndPlay(timeline->getCurrentFrame(), last, false);
  EXPECT_EQ(timeline->getCurrentFrame(), 30);
  // From 30 to 70 takes 40 updates, so after 39 it must still be playing.
  host->step(39);
  EXPECT_TRUE(timeline->isPlaying());
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 70);
  EXPECT_FALSE(timeline->isPlaying());
  host->step(10);
  EXPECT_EQ(timeline->getCurrentFrame(), 70);

  // The four-argument form starts inside the range and loops over all of it.
  timeline->gotoFrameAndPlay(10, 20, 18, true);
  // 18 goes to 19, 20 and then back to 10, the start of the range and not the frame it was entered
  // at.
  host->step(3);
  EXPECT_EQ(timeline->getCurrentFrame(), 10);
  // An end before the start shows the start and stops.
  timeline->gotoFrameAndPlay(50, 40, false);
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 50);
  EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, UnknownAnimationLogsOneLineAndChangesNothing) {
  timeline->play("x", true);
  host->step(4);
  // Cleared so that the count below covers only what the failed play logs.
  host->trace().clear();
  EXPECT_FALSE(timeline->play("foo", false));
  EXPECT_EQ(timeline->getCurrentFrame(), 14);
  EXPECT_TRUE(timeline->isPlaying());
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "timeline: moves.csb has no animation 'foo'");
  // Moving on from 14 to 15 shows that the failed call left the running animation and its clock
  // alone.
  host->step(1);
  EXPECT_EQ(timeline->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, KeepsPlayingThroughStopAllActions) {
  timeline->play("x", false);
  // A real action on the same node gives stopAllActions something to stop; the timeline must go on
  // from 12 to 15 regardless.
  rig->runAction(RepeatForever::create(RotateBy::create(1, 10)));
  host->step(2);
  rig->stopAllActions();
  layer->stopAllActions();
  host->step(3);
  EXPECT_EQ(timeline->getCurrentFrame(), 15);
  EXPECT_EQ(timeline->getTarget(), rig);
}

TEST_F(TimelineTest, StopsWhenItsNodeIsRemovedAndIgnoresCallsOnceTheNodeIsGone) {
  timeline->play("x", false);
  host->step(2);
  rig->removeFromParent();
  host->step(5);  // the rig is released and destroyed at the end of a frame
  EXPECT_EQ(timeline->getCurrentFrame(), 12);
  EXPECT_EQ(timeline->getTarget(), nullptr);
  EXPECT_FALSE(timeline->isPlaying());
  // A game still holding the timeline gets no-ops, never its dead nodes.
  EXPECT_FALSE(timeline->play("wave", true));
  timeline->gotoFrameAndPause(40);
  timeline->gotoFrameAndPlay(0, 90, 5, true);
  timeline->resume();
  host->step(3);
  EXPECT_EQ(timeline->getCurrentFrame(), 12);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(TimelineTest, DiesWithItsNodeWhenNobodyHoldsIt) {
  bool ended = false;
  // Reports its own destruction through a flag. The flag is declared outside the block below, so
  // it outlives the object that writes to it.
  struct Watch : Ref {
    bool* flag;
    explicit Watch(bool* f) : flag(f) {}
    ~Watch() override { *flag = true; }
  };
  {
    RefPtr<Watch> watch(new Watch(&ended));
    // Gives up the reference that came with new, leaving the RefPtr and the copy captured by the
    // callback as owners. When the block ends only the callback's copy is left, so the flag turns
    // true exactly when the timeline is destroyed.
    watch->release();
    Timeline* other = SceneFile::loadTimeline("moves.csb");
    other->setLastFrameCallback([watch] {});
    Node* second = SceneFile::loadNode("rig.csb");
    layer->addChild(second);
    other->runOn(second);
    // Lets a frame end pass while only the node holds the timeline, which must survive it.
    host->step(1);
    EXPECT_FALSE(ended);
    second->removeFromParent();
  }
  host->step(1);
  EXPECT_TRUE(ended);
}

TEST_F(TimelineTest, AnotherTimelineOnTheSameNodeReplacesIt) {
  timeline->play("x", true);
  Timeline* other = SceneFile::loadTimeline("moves.csb");
  other->runOn(rig);
  EXPECT_EQ(timeline->getTarget(), nullptr);
  EXPECT_FALSE(timeline->play("x", true));
  other->play("wave", false);
  host->step(15);
  // The replaced timeline stays at 10, where play put it, while the new one moves the arm.
  EXPECT_EQ(timeline->getCurrentFrame(), 10);
  EXPECT_EQ(other->getCurrentFrame(), 15);
  EXPECT_FLOAT_EQ(arm->getRotation(), 90);

  // Moving a timeline to another node lets go of the first.
  Node* second = SceneFile::loadNode("rig.csb");
  layer->addChild(second);
  other->runOn(second);
  EXPECT_FALSE(rig->isScheduled("timeline"));
  EXPECT_EQ(other->getTarget(), second);
}

TEST_F(TimelineTest, RunsOnlyWhileItsNodeIsInTheRunningScene) {
  Node* offstage = SceneFile::loadNode("rig.csb");
  // The node has no parent yet, so this reference keeps it alive over the five updates before it
  // is added.
  RefPtr<Node> keep(offstage);
  Timeline* other = SceneFile::loadTimeline("moves.csb");
  other->runOn(offstage);
  other->play("x", false);
  host->step(5);
  EXPECT_EQ(other->getCurrentFrame(), 10);
  layer->addChild(offstage);
  host->step(5);
  // The five updates spent offstage aren't made up: playing begins at 10 once the node is in the
  // scene.
  EXPECT_EQ(other->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, WhatTheGameSetsHoldsUntilTheTrackMovesIt) {
  timeline->play("x", false);
  host->step(2);
  face->setVisible(false);  // the track holds "true" until frame 40
  // Reaches frame 32, still before the key at 40. A track that wrote its value on every update
  // would show the face again here.
  host->step(20);
  EXPECT_FALSE(face->isVisible());
  timeline->gotoFrameAndPlay(45, 60, false);
  EXPECT_FALSE(face->isVisible());
  // At 45 the track itself says hidden, so only the key at frame 50 can bring the face back.
  host->step(5);
  EXPECT_TRUE(face->isVisible());
}

TEST_F(TimelineTest, SkipsTracksWhoseNodeIsMissingWithOneLine) {
  Node* bare = Node::create();
  bare->setName("bare");
  // Only the first part of each path exists, so no track finds its node.
  bare->addChild(Node::create(), 0, "full");
  layer->addChild(bare);
  host->trace().clear();
  Timeline* other = SceneFile::loadTimeline("moves.csb");
  other->runOn(bare);
  ASSERT_EQ(logLines().size(), 1u);
  // Six tracks but four paths, because a path is named once however many tracks use it: the arm
  // has rotation and position, the face visibility and texture, and the other two nodes one track
  // each.
  EXPECT_EQ(
      logLines()[0],
      "timeline: moves.csb: run on 'bare': 6 track(s) skipped, no node 'full/lower/upper/armL', "
      "'full/lower/upper/face', 'full/lower', 'full/lower/upper'");
  EXPECT_TRUE(other->play("x", false));
  // With no track left to apply, the clock still runs from 10 to 70 and stops.
  host->step(60);
  EXPECT_FALSE(other->isPlaying());
}

TEST_F(TimelineTest, LastFrameCallBackMayChainAnotherAnimation) {
  // The callback starts "tail" from inside the update that ends "wave", so stopping must be done
  // before the call, or it would cancel the new animation.
  timeline->setLastFrameCallback([&] { timeline->play("tail", true); });
  timeline->play("wave", false);
  host->step(30);
  EXPECT_EQ(timeline->getCurrentFrame(), 71);
  EXPECT_TRUE(timeline->isPlaying());
  // Frames 71 to 90 make a cycle of 20, so 20 updates lead back to 71.
  host->step(20);
  EXPECT_EQ(timeline->getCurrentFrame(), 71);
}

}  // namespace
}  // namespace gv::test
