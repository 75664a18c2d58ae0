// The cleaning scene on the headless host, touched at its nodes' places: the state table
// (each step's input opening at its time), the rubs per move event, the tools that come
// home at their rest scale (mended), the broom left where it was let go, the duster
// tested against the stain's box, chairs in order and the silent misses.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/RecordingAudioBackend.h"
#include "scenes/GamePlaySceneCleaning.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

using Cleaning = GamePlaySceneCleaning;

class CleaningTest : public StepTableFixture<Cleaning> {
 protected:
  void SetUp() override {
    launch("GamePlaySceneCleaning");
    scene = screen<Cleaning>();
    ASSERT_NE(scene, nullptr);
  }

  Vec2 tool(int i) const { return centreOf(scene->getTool(i)); }
  Vec2 dirt(int i) const { return centreOf(scene->getDirt(i)); }
  // Picks tool i up and moves it over `over` until the step changes or `limit` moves; the
  // lift reaches the scene on the next frame the caller plays. Returns the moves made.
  int rub(int i, const std::vector<Vec2>& over, int limit = 600) {
    touchDown(tool(i));
    const int before = scene->step;
    int moves = 0;
    for (const Vec2& target : over) {
      for (int n = 0; n < 300 && scene->step == before && moves < limit; ++n, ++moves)
        touchMove(target + Vec2{float(n % 2) * 6, 0});
    }
    host->touchUp(over.back());
    return moves;
  }
  void tapChair(int i) { tap(tool(i)); }

  std::vector<Row> rows() override {
    std::vector<Row> all = {
        {"the intro: 4 s", nullptr, w(0.5) + w(3.5), 0},
        {"the start tap",
         [this] {
           tap({320, 480});
         },
         w(4.6) + w(0.9), 1},
        {"the webs",
         [this] {
           rub(Cleaning::Brush, {dirt(Cleaning::Web0), dirt(Cleaning::Web1)});
         },
         w(0.5), 2},
        {"the stain", [this] { rub(Cleaning::Sponge, {dirt(Cleaning::Stain)}); }, w(0.5), 3},
        {"the dust", [this] { rub(Cleaning::Duster, {dirt(Cleaning::Stain)}); },
         w(0.5) + w(0.2) + w(1.7), 4},
    };
    for (int set = 0; set < 2; ++set) {
      const int first = set == 0 ? Cleaning::FirstChair : Cleaning::SecondSetChair;
      for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        all.push_back({"a chair", [this, first, i] { tapChair(first + i); },
                       last ? w(1) + w(3) + (set == 0 ? w(1.7) : w(0.9)) : w(1),
                       last ? 5 + set : 4 + set});
      }
    }
    for (int k = 0; k < 3; ++k) {
      all.push_back({"a vase", [this, k] { tap(tool(Cleaning::FirstVase + k)); },
                     k < 2 ? w(0.9) + w(0.9) : w(0.5) + w(3.5) + w(4.6667) + w(0.5), 7 + k});
    }
    all.push_back({"the menu card: the story page and the panel",
                   [this] { tap(centreOf(scene->getSceneRoot()->getChildByName("btn4"))); },
                   w(5.7) + w(2.4), 9});
    return all;
  }
};

TEST_F(CleaningTest, EveryStepOpensItsInputAtItsTime) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    playRowToItsFrame(row);
  }
  LevelUp* panel = levelPanelOf(scene);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getLevel(), 3);
  EXPECT_EQ(wrongTaps(), 0u);
}

TEST_F(CleaningTest, TheWebsTake246MovesEachAndTheBroomComesHomeAtItsRestScale) {
  playTo(2);
  const Vec2 home = scene->getTool(Cleaning::Brush)->getPosition();
  EXPECT_FLOAT_EQ(scene->getTool(Cleaning::Brush)->getScaleX(), Cleaning::kBrushScale);
  EXPECT_EQ(rub(Cleaning::Brush, {dirt(Cleaning::Web0)}, 246), 246);
  host->step();
  EXPECT_EQ(scene->getDirt(Cleaning::Web0)->getOpacity(), 9);
  EXPECT_EQ(scene->step, 1) << "one web is not enough";
  host->advance(0.6);
  EXPECT_EQ(scene->getTool(Cleaning::Brush)->getPosition(), home) << "let go: home";
  EXPECT_FLOAT_EQ(scene->getTool(Cleaning::Brush)->getScaleX(), Cleaning::kBrushScale);
  EXPECT_FALSE(scene->getGroup(2)->getChildByName("arrow1")->isVisible()) << "its arrow goes";
  EXPECT_TRUE(scene->getGroup(2)->getChildByName("arrow2")->isVisible());

  EXPECT_EQ(rub(Cleaning::Brush, {dirt(Cleaning::Web1)}), 246);
  host->step();
  EXPECT_EQ(scene->step, 2);
  EXPECT_EQ(scene->getDirt(Cleaning::Web0)->getOpacity(), 0);
  EXPECT_EQ(scene->getDirt(Cleaning::Web1)->getOpacity(), 0);
  host->advance(0.6);
  // Mended: home first and then scaled back, so the scale is not lost.
  EXPECT_EQ(scene->getTool(Cleaning::Brush)->getPosition(), home);
  EXPECT_FLOAT_EQ(scene->getTool(Cleaning::Brush)->getScaleX(), Cleaning::kBrushScale);
  EXPECT_TRUE(scene->getGroup(2)->getChildByName("arrow1")->isVisible());
}

TEST_F(CleaningTest, WithBothWebsBelowElevenTheBroomStaysWhereItWasLetGo) {
  playTo(2);
  scene->getDirt(Cleaning::Web0)->setOpacity(10);
  scene->getDirt(Cleaning::Web1)->setOpacity(10);
  touchDown(tool(Cleaning::Brush));
  touchMove({320, 500});
  touchUp({320, 500});
  host->advance(0.6);
  EXPECT_EQ(scene->getTool(Cleaning::Brush)->getPosition(), Vec2(320, 500));
  EXPECT_FLOAT_EQ(scene->getTool(Cleaning::Brush)->getScaleX(), Cleaning::kBrushScale);
  EXPECT_FALSE(scene->isPicked(Cleaning::Brush));
  EXPECT_TRUE(host->audio().loopingEffects().empty()) << "its sound stopped";
}

TEST_F(CleaningTest, TheDusterCountsOverTheStainsBoxAndComesHomeAtItsRestScale) {
  playTo(4);
  const Vec2 home = scene->getTool(Cleaning::Duster)->getPosition();
  Node* dust = scene->getDirt(Cleaning::Dust);
  // Above the table, over the dust's own box but clear of the stain's: nothing.
  touchDown(tool(Cleaning::Duster));
  const Rect stain = scene->getDirt(Cleaning::Stain)->getBoundingBox();
  const Rect dustBox = dust->getBoundingBox();
  // The held duster's box reaches 60 to each side of the finger.
  const Vec2 besideTheStain{dustBox.maxX() + 20, dustBox.midY()};
  ASSERT_GT(besideTheStain.x - 60, stain.maxX());
  for (int i = 0; i < 10; ++i) touchMove(besideTheStain);
  EXPECT_TRUE(scene->getTool(Cleaning::Duster)->getBoundingBox().intersectsRect(dustBox));
  EXPECT_EQ(dust->getOpacity(), 255);
  for (int i = 0; i < 10; ++i) touchMove(dirt(Cleaning::Stain));
  EXPECT_EQ(dust->getOpacity(), 245);
  EXPECT_TRUE(scene->getParticles(1)->isActive()) << "dust flies under the duster";
  touchUp(dirt(Cleaning::Stain));
  EXPECT_FALSE(scene->getParticles(1)->isActive());
  EXPECT_EQ(rub(Cleaning::Duster, {dirt(Cleaning::Stain)}), 236) << "246 in all";
  // On its way home (the tools leave 0.5 s later), already back at its rest scale.
  host->advance(0.3);
  EXPECT_LT(std::fabs(scene->getTool(Cleaning::Duster)->getPositionY() - home.y),
            std::fabs(dirt(Cleaning::Stain).y - home.y));
  EXPECT_FLOAT_EQ(scene->getTool(Cleaning::Duster)->getScaleX(), Cleaning::kPadScale);
}

TEST_F(CleaningTest, ChairsGoInOrderAndMissesInTheChairStepsAreSilent) {
  playTo(2);
  tap({320, 200});  // beside the broom in step 1
  EXPECT_EQ(wrongTaps(), 1u);
  playTo(5);
  tapChair(Cleaning::FirstChair + 2);  // out of order
  tap({320, 880});                     // beside every chair
  host->advance(1.2);
  EXPECT_EQ(scene->subStep, Cleaning::FirstChair);
  EXPECT_EQ(wrongTaps(), 1u) << "misses are silent in the chair steps";
  tapChair(Cleaning::FirstChair);
  EXPECT_EQ(scene->subStep, Cleaning::FirstChair + 1);
}

TEST_F(CleaningTest, LeavingByNextStopsTheBroomsSoundAndTheSpaStarts) {
  playTo(2);
  touchDown(tool(Cleaning::Brush));
  touchMove(dirt(Cleaning::Web0));
  ASSERT_EQ(host->audio().loopingEffects().size(), 1u);
  const double left = now();
  tap(centreOf(scene->getNextButton()));
  EXPECT_TRUE(host->audio().loopingEffects().empty());
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSpa"));
  host->advance(3);
  EXPECT_LT(host->trace().timeOf("effect", "cleaning/spider-cleaning.mp3", left), 0);
}

}  // namespace
}  // namespace gv::test
