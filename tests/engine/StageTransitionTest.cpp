/*
 * Drives a Stage tick by tick through a HeadlessHost and compares what its scenes did with an
 * expected journal. Layers note their hooks in one list and listeners note input in another, while
 * the fixture starts each test with scene A running and the journal empty. A typical test asks for
 * a change with replaceScene, steps the host, and checks the order and tick of entry, exit and
 * release. A tick is 1/30 s, so a 0.5 s fade takes 15 ticks, counting the one it starts on.
 * Stopping the loop, ending the stage and destroying the host in mid-fade are checked too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gv/action/Call.h"
#include "gv/action/MoveBy.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/service/KeyValueStore.h"
#include "gv/stage/Stage.h"

namespace gv::test {
namespace {

using Journal = std::vector<std::string>;

// A screen that writes each hook, with the tick it ran on, into a shared journal. Ticks are
// counted from the test's mark, so "B enter 1" is the first tick after the mark.
class JournalLayer : public Layer {
 public:
  static JournalLayer* create(std::string name, Journal* journal, const uint64_t* mark) {
    return createAutoreleased<JournalLayer>(std::move(name), journal, mark);
  }
  JournalLayer(std::string name, Journal* journal, const uint64_t* mark)
      : name_(std::move(name)), journal_(journal), mark_(mark) {}
  // The members are still alive in the destructor body, so the release can be noted under the
  // layer's own name.
  ~JournalLayer() override { note("released"); }

  void onEnter() override {
    note("enter");
    // Runs after the note and before the base call, so the journal shows the entry ahead of
    // anything the hook or the base call causes.
    if (enterHook) enterHook(this);
    Layer::onEnter();
  }
  void onFadeInDone() override {
    note("fadeInDone");
    if (fadeInDoneHook) fadeInDoneHook(this);
    Layer::onFadeInDone();
  }
  void onExit() override {
    note("exit");
    Layer::onExit();
  }
  void note(const std::string& what) {
    // Read at the moment of the note, through the pointer to the mark, so moving the mark
    // renumbers layers that already exist. A layer can also be created or released with no stage
    // around, and then the frame counts as 0.
    const uint64_t frame = Stage::exists() ? Stage::get().getFrameCount() : 0;
    journal_->push_back(name_ + " " + what + " " + std::to_string(frame - *mark_));
  }

  std::function<void(JournalLayer*)> enterHook;
  std::function<void(JournalLayer*)> fadeInDoneHook;

 private:
  std::string name_;
  // Neither this nor the mark is owned; both must outlive the layer, whose destructor still uses
  // them.
  Journal* journal_;
  const uint64_t* mark_;
};

class StageTransition : public ::testing::Test {
 protected:
  // Plain pointers that keep nothing alive: once the fade away from a scene ends, its layer is
  // destroyed and the pointer to it must not be used.
  struct Screen {
    Scene* scene;
    JournalLayer* layer;
  };

  void SetUp() override {
    host = std::make_unique<HeadlessHost>();
    a = screen("A");
    host->runScene(a.scene);
    // Puts A through one full tick, then the mark drops its entry lines, so that a test's journal
    // starts with what the test itself causes.
    host->step();
    markNow();
  }
  // Destroys the scenes while the journal and the mark still exist. Left to the destructor, host
  // would go last, being the first field declared, and the released layers would write into a dead
  // journal.
  void TearDown() override { host.reset(); }

  Stage& stage() { return host->stage(); }
  void markNow() {
    mark = stage().getFrameCount();
    journal.clear();
  }
  Screen screen(const std::string& name) {
    Scene* scene = Scene::create();
    scene->setName(name);
    JournalLayer* layer = JournalLayer::create(name, &journal, &mark);
    scene->addChild(layer);
    return {scene, layer};
  }
  TouchListener* claimer(const std::string& name) {
    auto* listener = TouchListener::create();
    // Returning true claims the touch, which lets the listener hear the moves and the end that
    // follow.
    listener->onBegan = [this, name](Touch*) {
      heard.push_back(name + ":began");
      return true;
    };
    listener->onMoved = [this, name](Touch*) { heard.push_back(name + ":moved"); };
    listener->onEnded = [this, name](Touch*) { heard.push_back(name + ":ended"); };
    return listener;
  }
  KeyListener* keyRecorder(const std::string& name) {
    auto* listener = KeyListener::create();
    listener->onReleased = [this, name](KeyCode) { heard.push_back(name + ":key"); };
    return listener;
  }

  std::unique_ptr<HeadlessHost> host;
  Journal journal;
  Journal heard;
  uint64_t mark = 0;
  Screen a{};
};

TEST_F(StageTransition, TheFirstSceneEntersAtOnceWithoutAFade) {
  // SetUp has already run A, so a fresh host is needed to see a first scene. The old one is reset
  // beforehand because a plain assignment would build the second host while the first still lived,
  // and there is one stage behind Stage::get().
  host.reset();
  host = std::make_unique<HeadlessHost>();
  markNow();
  Screen first = screen("First");
  // Run between ticks, inside the launch call: its first step comes on the first tick.
  first.layer->enterHook = [](JournalLayer* layer) {
    layer->runAction(Call::create([layer] { layer->note("call"); }));
  };
  host->runScene(first.scene);
  EXPECT_EQ(journal, (Journal{"First enter 0", "First fadeInDone 0"})) << "inside the call";
  EXPECT_FALSE(stage().isInTransition());
  EXPECT_EQ(stage().getRunningScene(), first.scene);
  host->step();
  EXPECT_EQ(journal, (Journal{"First enter 0", "First fadeInDone 0", "First call 1"}));
  EXPECT_FALSE(stage().isInTransition());
  EXPECT_EQ(stage().getRunningScene(), first.scene);
  ASSERT_EQ(host->trace().count("scene"), 1u);
  EXPECT_EQ(host->trace().find("scene")[0].name, "First");
}

TEST_F(StageTransition, HooksRunInOrderAndTheFadeEndsOnTheRightTick) {
  struct Case {
    const char* name;
    double seconds;
    int ticks;  // counting the one the fade starts on
  };
  // Ticks are the seconds times 30, rounded: 0.2333 s gives 6.999, which must count as 7 and not
  // be cut to 6.
  const Case cases[] = {
      {"the game's 0.5 s", 0.5, 15},
      {"0.4 s", 0.4, 12},
      {"a rounded third, 0.2333 s", 0.2333, 7},
      {"one frame", 1.0 / 30, 1},
      {"a second", 1.0, 30},
  };
  // Each case fades away from the scene the case before it brought in; the first one leaves A.
  std::string leaving = "A";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen next = screen(c.name);
    markNow();
    stage().replaceScene(next.scene, c.seconds);
    // Stops one tick short of the end. For the one-tick fade this steps zero times, so there is no
    // middle to check and the block below is skipped.
    host->step(c.ticks - 1);
    auto line = [](std::string who, const char* what, int tick) {
      who += ' ';
      who += what;
      who += ' ';
      who += std::to_string(tick);
      return who;
    };
    const std::string entered = line(c.name, "enter", 1);
    if (c.ticks > 1) {
      EXPECT_EQ(journal, Journal{entered});
      EXPECT_TRUE(stage().isInTransition());
      EXPECT_EQ(stage().getLeavingScene()->getName(), leaving);
    }
    host->step();
    // The leaving screen is gone before the entering one's after-fade step.
    EXPECT_EQ(journal,
              (Journal{entered, line(leaving, "exit", c.ticks), line(leaving, "released", c.ticks),
                       line(c.name, "fadeInDone", c.ticks)}));
    EXPECT_FALSE(stage().isInTransition());
    EXPECT_EQ(stage().getRunningScene(), next.scene);
    leaving = c.name;
  }
}

TEST_F(StageTransition, TheLeavingSceneFreezesInItsLastPose) {
  Node* dancer = Node::create();
  a.layer->addChild(dancer);
  int scheduled = 0;
  bool delayedFired = false;
  dancer->runAction(RepeatForever::create(MoveBy::create(1, {30, 0})));
  dancer->schedule("count", [&](double) { ++scheduled; });
  // A story page's panel with its cheer, scheduled just before the player leaves.
  a.layer->runAction(
      Sequence::create({Wait::create(0.1), Call::create([&] { delayedFired = true; })}));
  Node* idle = Node::create();
  a.layer->addChild(idle);
  // Two ticks are about 0.067 s, less than the 0.1 s wait, so the delayed call is still pending
  // when the scene is replaced.
  host->step(2);
  const Vec2 pose = dancer->getPosition();
  const int scheduledBefore = scheduled;

  stage().replaceScene(screen("B").scene, 0.5);
  host->step();
  // Work that reaches the leaving screen during the fade, such as a finished download.
  bool lateWorkRan = false;
  // Queued between ticks to run on a later one, when A is already frozen. It tries an action and a
  // schedule on an existing node, and an action on a node that joins the frozen scene.
  stage().runOnMainThread([&] {
    idle->runAction(Call::create([&] { lateWorkRan = true; }));
    idle->schedule("late", [&](double) { lateWorkRan = true; });
    Node* arrived = Node::create();
    a.layer->addChild(arrived);
    arrived->runAction(Call::create([&] { lateWorkRan = true; }));
  });
  // Fourteen of the 15 ticks have now passed, so this is the last look at the leaving scene before
  // it is destroyed.
  host->step(13);
  EXPECT_TRUE(stage().isInTransition());
  // The pose was read before the tick the fade starts on, so that tick must not move the dancer
  // either.
  EXPECT_EQ(dancer->getPosition(), pose);
  EXPECT_EQ(scheduled, scheduledBefore);
  EXPECT_FALSE(delayedFired);
  EXPECT_FALSE(lateWorkRan);
  host->step();
  EXPECT_FALSE(stage().isInTransition());
  EXPECT_FALSE(delayedFired);
  EXPECT_FALSE(lateWorkRan);
}

// Touches would land on a scene the player does not see yet; a key is meant for the screen
// that is coming, which listens from its entry.
TEST_F(StageTransition, DuringTheFadeNoTouchReachesEitherSceneAndKeysOnlyTheEnteringOne) {
  stage().events().addListener(claimer("A"), a.layer);
  stage().events().addListener(keyRecorder("A"), a.layer);
  Screen b = screen("B");
  stage().events().addListener(claimer("B"), b.layer);
  stage().events().addListener(keyRecorder("B"), b.layer);

  // A finger already down when the fade starts: input goes before the scene change.
  host->touchDown({10, 10});
  stage().replaceScene(b.scene, 0.5);
  host->step();
  host->touchMove({20, 20});
  host->touchUp({20, 20});
  host->tap({30, 30});
  host->back();
  host->step(13);
  // Delivered at the start of the fade's last tick, before the fade ends on it.
  host->tap({30, 30});
  host->step();
  EXPECT_FALSE(stage().isInTransition());
  // A hears its finger go down but neither the move nor the lift, which fall within the fade. Of
  // the two key listeners only B's hears the back key, and the tap on the last tick reaches
  // nobody.
  EXPECT_EQ(heard, (Journal{"A:began", "B:key"}));

  heard.clear();
  host->tap({30, 30});
  host->back();
  host->step();
  EXPECT_EQ(heard, (Journal{"B:began", "B:ended", "B:key"}));
}

TEST_F(StageTransition, TheEnteringSceneRunsFromItsEntry) {
  Screen b = screen("B");
  Node* mover = Node::create();
  b.layer->addChild(mover);
  b.layer->enterHook = [&](JournalLayer* layer) {
    layer->runAction(Call::create([layer] { layer->note("call"); }));
    mover->runAction(MoveBy::create(0.2, {60, 0}));
  };
  stage().replaceScene(b.scene, 0.5);
  host->step();
  // Run during the tick the fade starts on: the actions start on it, with no time yet.
  EXPECT_EQ(journal, (Journal{"B enter 1", "B call 1"}));
  EXPECT_FLOAT_EQ(mover->getPositionX(), 0);
  // The move covers 60 in 0.2 s, or six ticks of 10 each. Tick 1 added nothing, so five more give
  // 50 and the sixth completes it, on tick 7 of a 15-tick fade.
  host->step(5);
  EXPECT_FLOAT_EQ(mover->getPositionX(), 50);
  host->step();
  EXPECT_TRUE(stage().isInTransition());
  EXPECT_FLOAT_EQ(mover->getPositionX(), 60);
}

TEST_F(StageTransition, AChangeAskedForDuringAFadeWaitsAndTheLastWins) {
  stage().replaceScene(screen("B").scene, 0.5);
  host->step(5);
  stage().replaceScene(screen("C").scene, 0.5);
  stage().replaceScene(screen("D").scene, 0.5);
  host->step(10);
  host->step(15);
  // D takes C's place while both wait, so C is released on tick 6 without ever entering. B's fade
  // still runs to tick 15, and D's starts on the next tick and ends on 30.
  EXPECT_EQ(journal,
            (Journal{"B enter 1", "C released 6", "A exit 15", "A released 15", "B fadeInDone 15",
                     "D enter 16", "B exit 30", "B released 30", "D fadeInDone 30"}));
  std::vector<std::string> scenes;
  for (const TraceEvent& e : host->trace().find("scene")) scenes.push_back(e.name);
  EXPECT_EQ(scenes, (std::vector<std::string>{"A", "B", "D"}));
}

TEST_F(StageTransition, AChildAddedDuringTheFadeHearsFadeInDoneOnceAtItsEnd) {
  Screen b = screen("B");
  stage().replaceScene(b.scene, 0.5);
  host->step(3);
  // Enters at once because B is already running, but has to wait for the fade's end to hear
  // fadeInDone. A child added after the fade, like the one below, hears both within addChild.
  b.layer->addChild(JournalLayer::create("kid", &journal, &mark));
  host->step(12);
  host->step();
  b.layer->addChild(JournalLayer::create("late", &journal, &mark));
  EXPECT_EQ(journal,
            (Journal{"B enter 1", "kid enter 3", "A exit 15", "A released 15", "B fadeInDone 15",
                     "kid fadeInDone 15", "late enter 16", "late fadeInDone 16"}));
}

TEST_F(StageTransition, WhatFadeInDoneRunsStartsOnTheTickTheFadeEnds) {
  Screen b = screen("B");
  b.layer->fadeInDoneHook = [](JournalLayer* layer) {
    // The first call runs on tick 15 itself. Even a wait of zero lasts until the next tick, which
    // puts the second call on 16.
    layer->runAction(
        Sequence::create({Call::create([layer] { layer->note("call"); }), Wait::create(0),
                          Call::create([layer] { layer->note("next"); })}));
  };
  stage().replaceScene(b.scene, 0.5);
  host->step(16);
  EXPECT_EQ(journal, (Journal{"B enter 1", "A exit 15", "A released 15", "B fadeInDone 15",
                              "B call 15", "B next 16"}));
}

TEST_F(StageTransition, AChangeAskedForByInputStartsOnTheTickThatDeliversIt) {
  Screen b = screen("B");
  auto* button = TouchListener::create();
  button->onBegan = [&](Touch*) {
    a.layer->note("touch");
    stage().replaceScene(b.scene, 0.5);
    return true;
  };
  stage().events().addListener(button, a.layer);
  host->tap({10, 10});
  // Input is delivered before scene changes are handled, so the touch and B's entry share tick 1
  // and the fade ends on tick 15, not 16.
  host->step();
  EXPECT_EQ(journal, (Journal{"A touch 1", "B enter 1"}));
  EXPECT_TRUE(stage().isInTransition());
  host->step(13);
  EXPECT_TRUE(stage().isInTransition()) << "the fade counts the tick it started on";
  host->step();
  EXPECT_EQ(journal,
            (Journal{"A touch 1", "B enter 1", "A exit 15", "A released 15", "B fadeInDone 15"}));
}

TEST_F(StageTransition, TheHostCanStopInTheMiddleOfAFade) {
  Screen b = screen("B");
  stage().replaceScene(b.scene, 0.5);
  host->step(5);
  stage().replaceScene(screen("C").scene, 0.5);  // still pending
  host.reset();
  // The leaving scene goes first, then the entering one, then the pending one, which has no exit
  // because it never entered. Every line carries tick 5, the last one run.
  EXPECT_EQ(journal, (Journal{"B enter 1", "A exit 5", "A released 5", "B exit 5", "B released 5",
                              "C released 5"}));
}

TEST_F(StageTransition, AStoppedLoopAdvancesNothing) {
  Node* mover = Node::create();
  a.layer->addChild(mover);
  mover->runAction(MoveBy::create(2, {60, 0}));
  stage().stopLoop();  // the application went to the background
  const double time = host->time();
  host->advance(1);
  EXPECT_EQ(host->time(), time);
  EXPECT_EQ(mover->getPositionX(), 0);
  stage().startLoop();
  host->advance(1);
  EXPECT_NEAR(host->time(), time + 1, 1e-9);
  // Half of the 2 s move, so 30 of 60: the second spent stopped is not made up for after the
  // restart.
  EXPECT_NEAR(mover->getPositionX(), 30, 1e-3);
}

TEST_F(StageTransition, EndFlushesTheStoreAndRecordsTheExit) {
  stage().store().setInt("level", 3);
  const std::string file = host->writableFolder() + KeyValueStore::kFileName;
  // Removes any copy written earlier, so the 3 read back below can only come from the flush in
  // end.
  std::filesystem::remove(file);
  stage().end(2);
  EXPECT_TRUE(stage().hasEnded());
  EXPECT_EQ(stage().getExitCode(), 2);
  // A separate store has nothing in memory, so its answer has to come from the file.
  KeyValueStore reread;
  reread.open(host->writableFolder());
  EXPECT_EQ(reread.getInt("level"), 3);
  const TraceEvent& last = host->trace().events().back();
  EXPECT_EQ(last.kind, "exit");
  EXPECT_EQ(last.value, "2");

  stage().end(5);  // a second end changes nothing
  EXPECT_EQ(stage().getExitCode(), 2);
  EXPECT_EQ(host->trace().count("exit"), 1u);
  const uint64_t frames = stage().getFrameCount();
  // An ended stage runs no more ticks, even when the host's time is pushed on by a second.
  host->advance(1);
  EXPECT_EQ(stage().getFrameCount(), frames);
}

}  // namespace
}  // namespace gv::test
