/*
 * Runs actions on nodes of a headless scene and checks on which frame their call-backs fire, at 30
 * frames a second. The two tables hand each case a `mark` factory whose actions append the current
 * frame, less the frame of the run, to a list that is compared after stepping. The first table
 * runs actions between ticks, the second from inside a tick, where the first step falls on that
 * same tick. The later tests cover a ring schedule, nested runs, nodes outside the scene, moves,
 * and call-backs that stop or remove their own node.
 */
#include <functional>
#include <string>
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
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"

namespace gv::test {
namespace {

using ActionTiming = SceneFixture;

// Each case builds one action whose call-backs mark the frames they ran on, counted from
// the tick of the run. Run between ticks, that is the last tick, so the first step is on 1.
struct TimingCase {
  const char* name;
  // `mark` is a factory and not an action, so that each place in a sequence gets a Call of its
  // own.
  std::function<Action*(std::function<FiniteTimeAction*()> mark)> build;
  // For an endless action this holds the first few firings; the test cuts the recorded list to
  // this length.
  std::vector<uint64_t> expectedFrames;
};

// A wait of W seconds ends on the first frame whose elapsed time reaches W, counted from the run.
// Call-backs take no time, and a wait starts from the exact end of the one before it, not from the
// frame that noticed it.
TEST_F(ActionTiming, CallBacksFireOnDocumentedFrames) {
  const TimingCase cases[] = {
      {"call runs on the first frame", [](auto mark) { return mark(); }, {1}},
      {"call, wait 0, call: the second one frame later",
       [](auto mark) {
         // A wait of zero still holds the sequence until the next frame, so the two marks cannot
         // share one.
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
         // 0.8333 s is 24.999 frames: frame 24 is at 0.8 s, too early, and frame 25 is the first
         // past it.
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
         // 1.333 s is 39.99 frames, so it ends on frame 40.
         return Sequence::create({Wait::create(1.333), mark()});
       },
       {40}},
      {"consecutive waits lose no frame",
       [](auto mark) {
         // The waits add up to 1, 1.5, 5 and 5.5 s, which are frames 30, 45, 150 and 165. A frame
         // lost at each joint would give 31, 47 and so on.
         return Sequence::create({Wait::create(1), mark(), Wait::create(0.5), mark(),
                                  Wait::create(3.5), mark(), Wait::create(0.5), mark()});
       },
       {30, 45, 150, 165}},
      {"call then wait 0.5 then call: the call takes no time, the wait counts from the run",
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0.5), mark()});
       },
       {1, 15}},
      {"call, wait 0, call: the second on the frame after the first",
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0), mark()});
       },
       {1, 2}},
      {"zero waits between calls: a frame each",
       [](auto mark) {
         // The leading wait ends on the first step, and each further zero wait costs one frame
         // more.
         return Sequence::create(
             {Wait::create(0), mark(), Wait::create(0), mark(), Wait::create(0), mark()});
       },
       {1, 2, 3}},
      {"spawn ends with its longest element",
       [](auto mark) {
         return Sequence::create({Spawn::create({Wait::create(0.1), Wait::create(0.2)}), mark()});
       },
       {6}},
      {"a nested sequence starts on the frame the element before it ended",
       [](auto mark) {
         return Sequence::create({mark(), Sequence::create({mark(), Wait::create(0.1), mark()})});
       },
       {1, 1, 3}},
      {"repeat forever restarts on the frame its element ended",
       [](auto mark) {
         return RepeatForever::create(Sequence::create({Wait::create(0.1), mark()}));
       },
       {3, 6, 9}},
      {"repeat forever of call, wait: the late first call-back does not shift the rest",
       [](auto mark) {
         // The first mark has to wait for the first step, on frame 1, but the period counts from
         // the run. The next ones come at 3 and 6, so the first gap is two frames and the later
         // ones three.
         return RepeatForever::create(Sequence::create({mark(), Wait::create(0.1)}));
       },
       {1, 3, 6}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = Node::create();
    layer->addChild(node);
    std::vector<uint64_t> fired;
    const uint64_t start = frame();
    node->runAction(
        c.build([&] { return Call::create([&] { fired.push_back(frame() - start); }); }));
    // 360 frames, more than twice the longest case, which ends on frame 165.
    host->step(12 * 30);
    // A list that is too long is cut to fit the endless actions. One that is too short is left as
    // it is and fails the comparison.
    if (fired.size() > c.expectedFrames.size()) fired.resize(c.expectedFrames.size());
    EXPECT_EQ(fired, c.expectedFrames);
    // Ends a RepeatForever before `fired` and `start`, which its call-backs hold by reference, go
    // out of scope.
    node->removeFromParent();
  }
}

// The same rule for actions run during a tick: their first step is on that tick, with no
// time of its own, so the marks count from it (0 is the tick of the run).
TEST_F(ActionTiming, CallBacksOfActionsRunDuringATickFireOnDocumentedFrames) {
  // The two ways into a tick used here: another action's call-back, and the delivery of a touch.
  enum class RunFrom { CallBack, TouchHandler };
  struct Case {
    const char* name;
    RunFrom from;
    std::function<Action*(std::function<FiniteTimeAction*()> mark)> build;
    std::vector<uint64_t> expectedFrames;
  };
  const Case cases[] = {
      {"from a call-back: a lone call-back fires on the same tick",
       RunFrom::CallBack,
       [](auto mark) { return mark(); },
       {0}},
      {"from a call-back: a sequence's leading call-back fires on the same tick, a wait after it "
       "at T + W",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0.5), mark()});
       },
       {0, 15}},
      {"a leading wait 0 ends on the following tick",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({Wait::create(0), mark()});
       },
       {1}},
      {"a move of 0 s ends at once, unlike a wait of 0 s",
       RunFrom::CallBack,
       [](auto mark) {
         // The zero move lets the second mark through on the same tick, while the zero wait of the
         // next case moves it to tick 1.
         return Sequence::create({mark(), MoveBy::create(0, {5, 0}), mark()});
       },
       {0, 0}},
      {"call, wait 0, call: the second one frame later",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(0), mark()});
       },
       {0, 1}},
      {"call, nested sequence (call, wait 0.1, call): T, T, T + 3",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({mark(), Sequence::create({mark(), Wait::create(0.1), mark()})});
       },
       {0, 0, 3}},
      {"consecutive waits lose no frame",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({Wait::create(1), mark(), Wait::create(0.5), mark()});
       },
       {30, 45}},
      {"a spawn ends with its longest element",
       RunFrom::CallBack,
       [](auto mark) {
         return Sequence::create({Spawn::create({Wait::create(0.1), Wait::create(0.2)}), mark()});
       },
       {6}},
      {"repeat forever keeps the element's period",
       RunFrom::CallBack,
       [](auto mark) {
         return RepeatForever::create(Sequence::create({Wait::create(0.1), mark()}));
       },
       {3, 6, 9}},
      {"repeat forever of call, wait: every 3 frames from the run",
       RunFrom::CallBack,
       [](auto mark) {
         // The first mark comes at 0 here and at 1 in the table above; the later ones agree, since
         // the period counts from the run in both.
         return RepeatForever::create(Sequence::create({mark(), Wait::create(0.1)}));
       },
       {0, 3, 6}},
      {"from a touch: the leading call-back on the delivering tick, 1.333 s is 40 frames later",
       RunFrom::TouchHandler,
       [](auto mark) {
         return Sequence::create({mark(), Wait::create(1.333), mark()});
       },
       {0, 40}},
      {"from a touch: a leading wait 0 ends on the following tick",
       RunFrom::TouchHandler,
       [](auto mark) {
         return Sequence::create({Wait::create(0), mark()});
       },
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = Node::create();
    layer->addChild(node);
    std::vector<uint64_t> fired;
    // Set inside the tick by `run`, because the frame of the run is not known when the case is set
    // up.
    uint64_t ranAt = 0;
    auto run = [&] {
      ranAt = frame();
      node->runAction(
          c.build([&] { return Call::create([&] { fired.push_back(frame() - ranAt); }); }));
    };
    const uint64_t posted = frame();
    if (c.from == RunFrom::CallBack) {
      node->runAction(Call::create(run));
    } else {
      auto* listener = TouchListener::create();
      listener->onBegan = [&](Touch*) {
        run();
        // Accepts the touch, which is lifted again at the end of the case.
        return true;
      };
      Stage::get().events().addListener(listener, node);
      host->touchDown({10, 10});
    }
    host->step(12 * 30);
    // Guards the reference point of the marks: they are counted from ranAt, so a late run alone
    // would not change them.
    EXPECT_EQ(ranAt, posted + 1) << "the run comes on the tick after the set-up";
    if (fired.size() > c.expectedFrames.size()) fired.resize(c.expectedFrames.size());
    EXPECT_EQ(fired, c.expectedFrames);
    // Lifts the finger before the node and its listener go, so the next touch case starts with
    // none down.
    if (c.from == RunFrom::TouchHandler) host->touchUp({10, 10});
    node->removeFromParent();
  }
}

// The game's ringing phone: three rings of 1.333 s with 0.5 s of silence between them.
TEST_F(ActionTiming, RingsStartedByATouchFireEvery55Frames) {
  Node* phone = Node::create();
  layer->addChild(phone);
  std::vector<std::string> heard;
  uint64_t touched = 0;
  auto at = [&](const char* what) {
    // `what` is copied because the closure outlives the call of `at`; `heard` and `touched` belong
    // to the test and outlast the action.
    return Call::create([&heard, &touched, this, what] {
      heard.push_back(what + std::string(" ") + std::to_string(frame() - touched));
    });
  };
  auto* listener = TouchListener::create();
  listener->onBegan = [&](Touch*) {
    // Must be set before runAction, since the leading "ring" reads it on this very tick.
    touched = frame();
    phone->runAction(
        Sequence::create({at("ring"), Wait::create(1.333), at("stop"), Wait::create(0.5),
                          at("ring"), Wait::create(1.333), at("stop"), Wait::create(0.5),
                          at("ring"), Wait::create(1.333), at("stop")}));
    return true;
  };
  Stage::get().events().addListener(listener, phone);
  const uint64_t posted = frame();
  host->tap({10, 10});
  host->step(6 * 30);
  EXPECT_EQ(touched, posted + 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"ring 0", "stop 40", "ring 55", "stop 95", "ring 110",
                                             "stop 150"}));
}

TEST_F(ActionTiming, AnActionRunInsideACallBackStartsOnTheSameTick) {
  // One node that already ran actions before (its entry comes first), the running node, and
  // one that never had any (a new entry): the manager finds all three on this tick.
  Node* earlier = Node::create();
  layer->addChild(earlier);
  earlier->runAction(Wait::create(10));
  Node* node = Node::create();
  layer->addChild(node);
  Node* fresh = Node::create();
  layer->addChild(fresh);
  std::vector<uint64_t> inner;
  uint64_t outer = 0;
  auto mark = [&] { return Call::create([&] { inner.push_back(frame()); }); };
  // A chain of call-backs, each running the next, ends on the tick it began.
  std::function<Call*(int)> chain = [&](int depth) {
    return Call::create([&, depth] {
      inner.push_back(frame());
      if (depth > 0) fresh->runAction(chain(depth - 1));
    });
  };
  // Steps once beforehand, so that the wait on `earlier` is already in progress when the new
  // actions arrive.
  host->step();
  node->runAction(Call::create([&] {
    outer = frame();
    node->runAction(mark());
    earlier->runAction(mark());
    fresh->runAction(chain(3));
  }));
  host->step(3);
  // Six marks: one on the node itself, one on `earlier` and four from chain(3), at depths 3, 2, 1
  // and 0. All carry the frame of the outer call-back.
  EXPECT_EQ(inner, std::vector<uint64_t>(6, outer));
}

// An action on a node outside the scene is held, not dropped: it stands still for three steps and
// fires on the first step after the node is added.
TEST_F(ActionTiming, ActionsRunOnlyInTheRunningScene) {
  Node* detached = Node::create();
  // With no parent, the node would be destroyed when the pool is emptied. The release at the end
  // balances this.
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

// Both moves run over the same 15 frames on one node. Each has to leave the other's change in
// place, or the end could not be 100 in x from one and 50 in y from the other.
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
  // Three of 15 frames are a fifth of the way. A linear move would stand at 10 + 58 = 68, while a
  // cubic ease has covered 4 * 0.2^3 = 0.032 of the 290, about 9.
  EXPECT_LT(node->getPositionX(), 10 + 290 * 0.2f);  // starts slower than linear
  host->step(12);
  // Compared exactly and not nearly: the last step has to land on the target without rounding
  // error.
  EXPECT_EQ(node->getPosition(), Vec2(300, 400));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The call-back stops the sequence it is running in. The sequence must survive until the call
// returns and then not go on to its second element, so the count stays at 1.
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

// Removing the node takes away the layer's hold on it in the middle of its own action. The checks
// use `after` and the layer, not `node`, which may no longer exist by then.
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
