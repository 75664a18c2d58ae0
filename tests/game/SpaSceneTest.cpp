// The spa scene on the headless host, touched at its nodes' places: the state table (each
// step's input opening at its time), the rubs counted in move events over the face, the
// close-up's wrong tools, and the shower that stops when the player leaves.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "gv/node/Sprite.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneSpa.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

using Spa = GamePlaySceneSpa;

class SpaTest : public StepTableFixture<Spa> {
 protected:
  void SetUp() override {
    launch("GamePlaySceneSpa");
    scene = screen<Spa>();
    ASSERT_NE(scene, nullptr);
  }

  Vec2 tool(int i) const { return centreOf(scene->getTool(i)); }
  // Picks tool i up and rubs it over the face until the step changes (or `limit` moves);
  // returns the moves made over the face.
  int rub(int i, int limit = 400) {
    touchDown(tool(i));
    const int before = scene->step;
    int moves = 0;
    while (scene->step == before && moves < limit) {
      touchMove({moves % 2 == 0 ? 330.0f : 400.0f, 660});
      ++moves;
    }
    host->touchUp({400, 660});  // reaches the scene on the next frame the caller plays
    return moves;
  }
  void tapTool(int i) { tap(tool(i)); }

  std::vector<Row> rows() override {
    return {
        {"the intro: 5.5 s", nullptr, w(0.5) + w(3.5) + w(1.5), 0},
        {"the start tap: the pop-up, then the tray",
         [this] {
           tap({320, 480});
         },
         w(4.66) + w(0.9), 1},
        {"the mask: input stays open", [this] { rub(Spa::MaskTool); }, 0, 2},
        {"the shower: 6.7 s", [this] { tapTool(Spa::ShowerTool); }, w(6.7), 3},
        {"the towel: 0.5 + 1.9 s", [this] { rub(Spa::TowelTool); }, w(0.5) + w(1.9), 4},
        {"the slices: 1 + 3.5 + 0.7 s", [this] { tapTool(Spa::SlicesTool); },
         w(1) + w(3.5) + w(0.7), 5},
        {"the steamer: 7 + 0.5 + 3.3 s", [this] { tapTool(Spa::SteamerTool); },
         w(7) + w(0.5) + w(3.3), 6},
        {"hairs, first: 3.34 s", [this] { tapTool(Spa::HairTool); }, w(3.34), 6},
        {"hairs, second: 7.4 s", [this] { tapTool(Spa::HairTool); }, w(7.4), 7},
        {"drops, first: 6.9 s", [this] { tapTool(Spa::DropsTool); }, w(6.9), 7},
        {"drops, second: 6.2 s", [this] { tapTool(Spa::DropsTool); }, w(6.2), 8},
        {"pimples, first: 4.1 s", [this] { tapTool(Spa::PimpleTool); }, w(4.1), 8},
        // The close-up's exit, 1.4 s, then the story page's 2.4 s and the panel.
        {"pimples, second: the ending", [this] { tapTool(Spa::PimpleTool); },
         w(4.1) + w(1.4) + w(2.4), 9},
    };
  }
};

TEST_F(SpaTest, EveryStepOpensItsInputAtItsTime) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    playRowToItsFrame(row);
  }
  LevelUp* panel = levelPanelOf(scene);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getLevel(), 4);
  EXPECT_EQ(wrongTaps(), 0u);
  tap({100, 300});
  EXPECT_EQ(wrongTaps(), 1u) << "under the panel, a tap fits no rule of step 9";
}

TEST_F(SpaTest, TheMaskGoesOnIn231MovesOverTheFaceAndTheFoamComesOffIn236) {
  playTo(2);
  const Vec2 home = scene->getTool(Spa::MaskTool)->getPosition();
  Sprite* mask = scene->getFaceLayer(0);
  Sprite* foam = scene->getFaceLayer(2);
  EXPECT_EQ(mask->getOpacity(), 0) << "the layers start clear";
  EXPECT_EQ(foam->getOpacity(), 0);
  // A stroke that never reaches the face changes nothing and sends the tool home.
  touchDown(tool(Spa::MaskTool));
  for (int i = 0; i < 20; ++i) touchMove({60.0f + float(i), 300});
  touchUp({80, 300});
  EXPECT_EQ(mask->getOpacity(), 0);
  host->advance(0.6);
  EXPECT_EQ(scene->getTool(Spa::MaskTool)->getPosition(), home) << "back home";
  // 100 moves over the face, let go: the opacity stays; then the rest.
  touchDown(tool(Spa::MaskTool));
  for (int i = 0; i < 100; ++i) touchMove({330.0f + float(i % 2) * 40, 660});
  touchUp({330, 660});
  EXPECT_EQ(mask->getOpacity(), 100);
  EXPECT_EQ(scene->step, 1);
  host->advance(0.6);
  EXPECT_EQ(rub(Spa::MaskTool), 131) << "231 in all";
  EXPECT_EQ(mask->getOpacity(), 255);
  EXPECT_TRUE(scene->touchGate) << "the gate stays open after the mask";

  playTo(4);  // the shower
  EXPECT_EQ(foam->getOpacity(), 255);
  EXPECT_EQ(rub(Spa::TowelTool), 236);
  EXPECT_EQ(foam->getOpacity(), 0);
}

TEST_F(SpaTest, TheMaskJarPicksTheMaskToolUpAndAWrongCloseUpToolIsAWrongTap) {
  playTo(2);
  Node* jar = scene->getPanel(Spa::Treatment)->getChildByName("mask");
  ASSERT_NE(jar, nullptr);
  touchDown(centreOf(jar));
  EXPECT_TRUE(scene->isPicked(Spa::MaskTool));
  touchUp(centreOf(jar));
  EXPECT_FALSE(scene->isPicked(Spa::MaskTool));

  playTo(7);  // the close-up: the hair tool's turn
  ASSERT_EQ(scene->step, 6);
  tapTool(Spa::DropsTool);
  EXPECT_EQ(wrongTaps(), 1u);
  tapTool(Spa::PimpleTool);
  EXPECT_EQ(wrongTaps(), 2u);
  EXPECT_EQ(scene->subStep, 0);
}

TEST_F(SpaTest, LeavingStopsTheShowerAndItNeverPlaysAgain) {
  playTo(3);
  tapTool(Spa::ShowerTool);
  host->advance(1);
  ASSERT_EQ(host->audio().loopingEffects().size(), 1u) << "the shower runs";
  const double left = now();
  tap(centreOf(scene->getHomeButton()));
  EXPECT_TRUE(host->audio().loopingEffects().empty());
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
  host->advance(8);
  EXPECT_LT(host->trace().timeOf("effect", "spa/shower.mp3", left), 0);
  EXPECT_LT(host->trace().timeOf("effect", "spa/s-towel.mp3", left), 0);
}

}  // namespace
}  // namespace gv::test
