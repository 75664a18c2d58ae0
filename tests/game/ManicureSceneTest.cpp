// The manicure scene on the headless host, touched at its nodes' places: its state line
// over the eleven tasks, the rubs' thresholds at their boundary, the bottles that count as
// their tools, the brush's bottle back above it on a drop, and the loops that stop when
// the player leaves.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/NodeLookup.h"
#include "gv/node/Sprite.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneManicure.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

using Manicure = GamePlaySceneManicure;
using Step = Manicure::Step;

class ManicureTest : public GameFixture {
 protected:
  void SetUp() override {
    launch("GamePlaySceneManicure");
    scene = screen<Manicure>();
    ASSERT_NE(scene, nullptr);
    const double launchedAt = now();
    waitForInput();
    introSeconds = now() - launchedAt;
    host->advance(0.5);  // the opening ad has closed by now
  }

  void waitForInput() {
    for (int n = 0; n < 30 * 20 && !scene->touchGate; ++n) host->step();
  }
  Vec2 tool(int i) const { return centreOf(scene->getTool(i)); }
  static Vec2 middle(const Rect& r) { return {r.midX(), r.midY()}; }
  // Picks tool i up and makes `moves` moves over `area` (or fewer, if the rub ends first:
  // then input closes or the step moves on); the finger stays down.
  int rub(int i, const Rect& area, int moves, Vec2 from = {}) {
    touchDown(from == Vec2{} ? tool(i) : from);
    const int startStep = scene->step;
    int made = 0;
    while (made < moves && scene->step == startStep) {
      touchMove(middle(area) + Vec2{float(made % 2), 0});
      ++made;
    }
    return made;
  }
  void lift(Vec2 at) { touchUp(at); }
  // Where a wait of the scene ends: the first whole frame at or after `seconds`.
  static double w(double seconds) { return std::ceil(seconds * 30 - 0.03) / 30; }
  // The hint of the panel in use plays `animation` looping.
  void expectHintLooping(const std::string& animation) {
    Timeline* arrows = scene->getPanelTimeline(
        scene->step >= int(Step::FootButton) ? Manicure::FootArrows : Manicure::HandArrows);
    const AnimationInfo* info = arrows->getAnimationInfo(animation);
    ASSERT_NE(info, nullptr) << animation;
    EXPECT_TRUE(arrows->isPlaying()) << animation << " still plays a round later";
    EXPECT_EQ(arrows->getStartFrame(), info->startIndex) << animation;
    EXPECT_EQ(arrows->getEndFrame(), info->endIndex) << animation;
  }

  struct Row {
    const char* name;
    std::function<void()> act;
    Step stepAfter;
    int subStepAfter;
    int itemIndexAfter;
    double opensAfter;  // seconds after the frame that took the input; 0: it stays open
  };
  std::vector<Row> stateLine() {
    return {
        {"hand button", [this] { tapNode(scene->getHandButton()); }, Step::Soap, 0, 0, w(1.4)},
        {"soap", [this] { rub(Manicure::Soap, Manicure::kHandRect, 400); }, Step::Shower, 1, 1,
         w(0.5)},
        {"shower", [this] { tap(tool(Manicure::Shower)); }, Step::Towel, 2, 1, w(7.6)},
        {"towel", [this] { rub(Manicure::Towel, Manicure::kHandRect, 400); }, Step::HandCutter, 3,
         2, w(0.5) + w(1.85)},
        {"hand cutter", [this] { tap(tool(Manicure::HandCutter)); }, Step::HandRemover, 4, 2,
         w(6.333) + w(6.333)},
        {"hand remover", [this] { rub(Manicure::HandRemover, Manicure::kNailRect, 400); },
         Step::HandBrush, 5, 3, 0},
        {"hand brush", [this] { rub(Manicure::HandBrush, Manicure::kNailRect, 400); },
         Step::FootButton, 6, 0, w(0.5) + w(0.7)},
        {"foot button", [this] { tapNode(scene->getFootButton()); }, Step::FootCutter, 6, 0,
         w(1.866)},
        {"foot cutter", [this] { tap(tool(Manicure::FootCutter)); }, Step::FootRemover, 7, 0,
         w(6.333) + w(6.333)},
        {"foot remover", [this] { rub(Manicure::FootRemover, Manicure::kToeRect, 400); },
         Step::FootBrush, 8, 1, 0},
        // The foot panel leaves 0.5 s later with the story page; its 2.4 s, then the panel.
        {"foot brush", [this] { rub(Manicure::FootBrush, Manicure::kToeRect, 400); },
         Step::Finished, 9, 0, w(0.5) + w(2.4)},
    };
  }
  // Plays on from the current step (row n is played at step n) until the scene waits for
  // `step`.
  void playUntil(Step step) {
    const std::vector<Row> rows = stateLine();
    while (scene->step < int(step)) {
      rows[size_t(scene->step)].act();
      host->touchUp({320, 480});
      host->step();
      waitForInput();
    }
  }

  Manicure* scene = nullptr;
  double introSeconds = 0;
};

TEST_F(ManicureTest, TheStateLineOverTheElevenTasks) {
  const std::vector<Row> rows = stateLine();
  EXPECT_NEAR(introSeconds, w(0.5) + w(3.5) + w(1.5), 0.5 / 30);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A drag let go half-way first: the tool goes home at its own size (it popped in with
    // its panel) and the hint loops again.
    for (const Manicure::Drag& drag : Manicure::kDrags) {
      if (int(drag.step) != scene->step) continue;
      const int i = scene->subStep;
      Node* held = scene->getTool(i);
      const Vec2 home = held->getPosition();
      const float size = held->getScaleX();
      ASSERT_GT(size, 0.5f);
      // A brush is held above its colour bottle, which goes back above it on the drop.
      const bool brush = drag.step == Step::HandBrush || drag.step == Step::FootBrush;
      Node* bottle = scene->getBottle(
          scene->step >= int(Step::FootButton) ? Manicure::Foot : Manicure::Hand, true);
      touchDown(tool(i));
      ASSERT_TRUE(scene->isPicked(i));
      EXPECT_EQ(held->getLocalZOrder(), 6);
      if (brush) {
        EXPECT_EQ(bottle->getLocalZOrder(), 5);
      }
      for (int n = 0; n < 3; ++n) touchMove(middle(drag.area));
      touchUp(middle(drag.area));
      EXPECT_FALSE(scene->isPicked(i));
      host->advance(1.5);
      EXPECT_EQ(held->getPosition(), home);
      EXPECT_FLOAT_EQ(held->getScaleX(), size) << "a tool let go keeps its size";
      EXPECT_EQ(bottle->getLocalZOrder(), 7);
      expectHintLooping(numbered("arrow", scene->itemIndex));
    }
    row.act();
    EXPECT_EQ(scene->currentStep<Step>(), row.stepAfter);
    EXPECT_EQ(scene->subStep, row.subStepAfter);
    EXPECT_EQ(scene->itemIndex, row.itemIndexAfter);
    if (row.opensAfter > 0) {
      host->step(int(std::lround(row.opensAfter * 30)) - 1);
      EXPECT_FALSE(scene->touchGate) << "still closed one frame before";
      host->step();
    }
    EXPECT_TRUE(scene->touchGate) << "open after " << row.opensAfter << " s";
    host->touchUp({320, 480});
    host->step();
    waitForInput();
  }
  EXPECT_EQ(host->trace().count("effect", "wrong_tap1.mp3"), 0u);
  ASSERT_NE(levelPanelOf(scene), nullptr);
  EXPECT_EQ(levelPanelOf(scene)->getLevel(), 5);
  EXPECT_EQ(scene->getHandButton()->getNumberOfRunningActions(), 0u) << "its tap stopped its shake";
  EXPECT_GT(scene->getFootButton()->getNumberOfRunningActions(), 0u)
      << "this shake is never stopped";
  host->advance(4);
  EXPECT_EQ(host->trace().count("effect", "congratulation2.mp3"), 1u) << "the level panel";
}

TEST_F(ManicureTest, RubsEndOnTheMoveThatReachesTheirThreshold) {
  tapNode(scene->getHandButton());
  waitForInput();
  // The soap: layer 0 climbs from 0; the 231st move over the hand finishes it.
  EXPECT_EQ(rub(Manicure::Soap, Manicure::kHandRect, 230), 230);
  EXPECT_EQ(scene->currentStep<Step>(), Step::Soap);
  EXPECT_EQ(scene->getHandLayer(0)->getOpacity(), 230);
  touchMove(middle(Manicure::kHandRect));
  EXPECT_EQ(scene->currentStep<Step>(), Step::Shower);
  EXPECT_EQ(scene->getHandLayer(0)->getOpacity(), 255);
  touchUp({320, 480});
  waitForInput();
  tap(tool(Manicure::Shower));
  waitForInput();
  host->advance(0.5);  // the drops fade in until 8 s, 0.4 s after the towel's prompt
  ASSERT_EQ(scene->getHandLayer(1)->getOpacity(), 255);
  // The towel: 236 moves from 255 down to 19.
  EXPECT_EQ(rub(Manicure::Towel, Manicure::kHandRect, 235), 235);
  EXPECT_EQ(scene->currentStep<Step>(), Step::Towel);
  touchMove(middle(Manicure::kHandRect));
  EXPECT_EQ(scene->currentStep<Step>(), Step::HandCutter);
  EXPECT_EQ(scene->getHandLayer(1)->getOpacity(), 0);
}

TEST_F(ManicureTest, OneNamedLayerDecidesWhenARubOfSeveralIsDone) {
  struct Case {
    const char* name;
    Step step;
    std::function<std::vector<Sprite*>()> layers;
    size_t deciding;  // index in `layers`
    int decidingAt;   // one move from done; the others stay far from their threshold
    int othersAt;
    int endsAt;  // every layer's opacity when done
    Step stepAfter;
  };
  const auto hand = [this] {
    std::vector<Sprite*> v;
    v.reserve(Manicure::kHandLayers);
    for (int i = 3; i < Manicure::kHandLayers; ++i) v.push_back(scene->getHandLayer(i));
    return v;
  };
  const auto toes = [this](bool old) {
    std::vector<Sprite*> v;
    v.reserve(Manicure::kToes);
    for (int i = 0; i < Manicure::kToes; ++i)
      v.push_back(old ? scene->getOldToePolish(i) : scene->getToePolish(i));
    return v;
  };
  const Case cases[] = {
      {"hand brush: the first nail", Step::HandBrush, hand, 0, 230, 0, 255, Step::FootButton},
      {"foot remover: old-polish layer 3", Step::FootRemover, [&] { return toes(true); }, 3, 20,
       255, 0, Step::FootBrush},
      {"foot brush: polish layer 0", Step::FootBrush, [&] { return toes(false); }, 0, 230, 0, 255,
       Step::Finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playUntil(c.step);
    ASSERT_EQ(scene->currentStep<Step>(), c.step);
    const std::vector<Sprite*> layers = c.layers();
    for (size_t i = 0; i < layers.size(); ++i)
      layers[i]->setOpacity(uint8_t(i == c.deciding ? c.decidingAt : c.othersAt));
    const Manicure::Drag* drag = nullptr;
    for (const Manicure::Drag& d : Manicure::kDrags) {
      if (d.step == c.step) drag = &d;
    }
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(rub(scene->subStep, drag->area, 2), 1) << "done on the first move";
    EXPECT_EQ(scene->currentStep<Step>(), c.stepAfter);
    for (Sprite* layer : layers) EXPECT_EQ(layer->getOpacity(), c.endsAt);
    host->touchUp({320, 480});
    host->step();
    waitForInput();
  }
}

TEST_F(ManicureTest, BeforeTheHandButtonEveryTapIsWrongAndTheBottlesCountAsTheirTools) {
  tap({320, 300});
  tap(tool(Manicure::Soap));
  EXPECT_EQ(host->trace().count("effect", "wrong_tap1.mp3"), 2u);
  tapNode(scene->getHandButton());
  waitForInput();
  rub(Manicure::Soap, Manicure::kHandRect, 400);
  touchUp({320, 480});
  waitForInput();
  tap(tool(Manicure::Shower));
  waitForInput();
  rub(Manicure::Towel, Manicure::kHandRect, 400);
  touchUp({320, 480});
  waitForInput();
  tap(tool(Manicure::HandCutter));
  waitForInput();
  // The remover's bottle picks the remover up, and it follows the finger.
  touchDown(centreOf(scene->getBottle(Manicure::Hand, false)));
  EXPECT_TRUE(scene->isPicked(Manicure::HandRemover));
  touchMove({200, 200});
  EXPECT_EQ(scene->getTool(Manicure::HandRemover)->getPosition(), Vec2(200, 200));
  touchUp({200, 200});
  EXPECT_FALSE(scene->isPicked(Manicure::HandRemover));
  rub(Manicure::HandRemover, Manicure::kNailRect, 400);
  EXPECT_TRUE(scene->touchGate) << "the gate stays open after the remover";
  touchUp({320, 480});
  // The brush from its bottle, dropped half-way: the bottle goes back above it.
  Node* bottle = scene->getBottle(Manicure::Hand, true);
  host->advance(1);  // the remover is home
  touchDown(centreOf(bottle));
  ASSERT_TRUE(scene->isPicked(Manicure::HandBrush));
  EXPECT_EQ(bottle->getLocalZOrder(), 5);
  touchMove(middle(Manicure::kNailRect));
  touchUp(middle(Manicure::kNailRect));
  EXPECT_EQ(bottle->getLocalZOrder(), 7);
  EXPECT_EQ(scene->getHandLayer(3)->getOpacity(), 1) << "the paint reached so far stays";
}

class ManicureLeaveTest : public ManicureTest, public ::testing::WithParamInterface<bool> {};

// The shower's water loops from 1 s after the tap; the drops of the cutter would start later.
TEST_P(ManicureLeaveTest, NoLoopPlaysOnAfterTheSceneIsLeft) {
  tapNode(scene->getHandButton());
  waitForInput();
  rub(Manicure::Soap, Manicure::kHandRect, 400);
  touchUp({320, 480});
  waitForInput();
  tap(tool(Manicure::Shower));
  host->advance(1.2);
  ASSERT_EQ(host->trace().count("effect", "manicure/shower.mp3"), 1u);
  const size_t stops = host->trace().count("effect-stop-all");
  tapNode(GetParam() ? scene->getNextButton() : scene->getHomeButton());
  const double leftAt = now();
  EXPECT_GT(host->trace().count("effect-stop-all"), stops) << "the water stops at once";
  host->advance(15);
  for (const TraceEvent& e : host->trace().find("effect")) {
    if (e.time > leftAt) {
      EXPECT_NE(e.name.rfind("manicure/", 0), 0u) << e.name << " played on";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ByNextAndByHome, ManicureLeaveTest, ::testing::Bool());

}  // namespace
}  // namespace gv::test
