#include <functional>
#include <vector>

#include "SceneFixture.h"
#include "gv/action/Call.h"
#include "gv/action/EaseCubicInOut.h"
#include "gv/action/MoveBy.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/action/Spawn.h"
#include "gv/action/Wait.h"

namespace gv::test {
namespace {

using ActionTiming = SceneFixture;

// Each case builds one action whose call-backs mark the frames they ran on (counted from
// the frame after runAction, which is frame 1).
struct TimingCase {
  const char* name;
  std::function<Action*(std::function<FiniteTimeAction*()> mark)> build;
  std::vector<uint64_t> expectedFrames;
};

TEST_F(ActionTiming, CallBacksFireOnDocumentedFrames) {
  const TimingCase cases[] = {
      {"call runs on the first frame", [](auto mark) { return mark(); }, {1}},
      {"call, wait 0, call: the second one frame later",
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0), mark()});
       },
       {1, 2}},
      {"wait 0.5 then call: frame 15",
       [](auto mark) {
         return Sequence::create({Wait::create(0.5), mark()});
       },
       {15}},
      {"rounded thirds land on whole frames: 0.8333 is frame 25",
       [](auto mark) {
         return Sequence::create({Wait::create(0.8333), mark()});
       },
       {25}},
      {"0.233 is frame 7",
       [](auto mark) {
         return Sequence::create({Wait::create(0.233), mark()});
       },
       {7}},
      {"1.333 is frame 40",
       [](auto mark) {
         return Sequence::create({Wait::create(1.333), mark()});
       },
       {40}},
      {"consecutive waits lose no frame",
       [](auto mark) {
         return Sequence::create({Wait::create(1), mark(), Wait::create(0.5), mark(),
                                  Wait::create(3.5), mark(), Wait::create(0.5), mark()});
       },
       {30, 45, 150, 165}},
      {"call then wait 0.5 then call: 15 frames apart",
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0.5), mark()});
       },
       {1, 16}},
      {"zero waits between calls: a frame each",
       [](auto mark) {
         return Sequence::create(
             {Wait::create(0), mark(), Wait::create(0), mark(), Wait::create(0), mark()});
       },
       {1, 2, 3}},
      {"spawn ends with its longest element",
       [](auto mark) {
         return Sequence::create({Spawn::create({Wait::create(0.1), Wait::create(0.2)}), mark()});
       },
       {6}},
      {"nested sequence starts on the frame after the element before it",
       [](auto mark) {
         return Sequence::create({mark(), Sequence::create({mark(), Wait::create(0.1), mark()})});
       },
       {1, 2, 5}},
      {"repeat forever restarts on the following frame",
       [](auto mark) {
         return RepeatForever::create(Sequence::create({Wait::create(0.1), mark()}));
       },
       {3, 6, 9}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = Node::create();
    layer->addChild(node);
    std::vector<uint64_t> fired;
    const uint64_t start = frame();
    node->runAction(
        c.build([&] { return Call::create([&] { fired.push_back(frame() - start); }); }));
    host->step(12 * 30);
    if (fired.size() > c.expectedFrames.size()) fired.resize(c.expectedFrames.size());
    EXPECT_EQ(fired, c.expectedFrames);
    node->removeFromParent();
  }
}

TEST_F(ActionTiming, ActionStartedInsideCallBackBeginsNextFrame) {
  Node* node = Node::create();
  layer->addChild(node);
  uint64_t inner = 0;
  const uint64_t start = frame();
  node->runAction(
      Call::create([&] { node->runAction(Call::create([&] { inner = frame() - start; })); }));
  host->step(3);
  EXPECT_EQ(inner, 2u);
}

TEST_F(ActionTiming, ActionsRunOnlyInTheRunningScene) {
  Node* detached = Node::create();
  detached->retain();
  bool fired = false;
  detached->runAction(Call::create([&] { fired = true; }));
  host->step(3);
  EXPECT_FALSE(fired);
  layer->addChild(detached);
  host->step(1);
  EXPECT_TRUE(fired);
  detached->release();
}

TEST_F(ActionTiming, RelativeMovesAddUp) {
  Node* node = Node::create();
  layer->addChild(node);
  node->runAction(MoveTo::create(0.5, {100, 0}));
  node->runAction(MoveBy::create(0.5, {0, 50}));
  host->advance(0.5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
  EXPECT_FLOAT_EQ(node->getPositionY(), 50);
}

TEST_F(ActionTiming, EasedMoveEndsExactlyAtTarget) {
  Node* node = Node::create();
  node->setPosition(10, 20);
  layer->addChild(node);
  node->runAction(EaseCubicInOut::create(MoveTo::create(0.5, {300, 400})));
  host->step(3);
  EXPECT_LT(node->getPositionX(), 10 + 290 * 0.2f);  // starts slower than linear
  host->step(12);
  EXPECT_EQ(node->getPosition(), Vec2(300, 400));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, StopAllInsideOwnCallBackIsSafe) {
  Node* node = Node::create();
  layer->addChild(node);
  int calls = 0;
  node->runAction(Sequence::create({Call::create([&] {
                                      ++calls;
                                      node->stopAllActions();
                                    }),
                                    Call::create([&] { ++calls; })}));
  host->step(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, CallBackRemovingItsNodeIsSafe) {
  Node* node = Node::create();
  layer->addChild(node);
  bool after = false;
  node->runAction(Sequence::create(
      {Call::create([&] { node->removeFromParent(); }), Call::create([&] { after = true; })}));
  host->step(3);
  EXPECT_FALSE(after);
  EXPECT_EQ(layer->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace gv::test
