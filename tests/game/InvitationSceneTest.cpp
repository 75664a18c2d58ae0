// The invitation scene on the headless host, touched at its nodes' places: the state
// table, the treats and the shopping items that fly back to their fixed return points, the
// card's grid (mended: a hidden grid places nothing; part and page start at 0), done at any
// time, and the chewing that stops when the player leaves by next.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "base/Animations.h"
#include "gv/node/Sprite.h"
#include "gv/service/RecordingAudioBackend.h"
#include "scenes/GamePlaySceneInvitation.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

using Invitation = GamePlaySceneInvitation;

class InvitationTest : public StepTableFixture<Invitation> {
 protected:
  void SetUp() override {
    launch("GamePlaySceneInvitation");
    scene = screen<Invitation>();
    ASSERT_NE(scene, nullptr);
  }

  Vec2 tool(int i) const { return centreOf(scene->getTool(i)); }
  static Vec2 middle(const Rect& r) { return {r.midX(), r.midY()}; }
  // Drags tool i toward `to` in ten moves, stopping on the move that reaches its target;
  // the lift reaches the scene on the next frame.
  void drag(int i, Vec2 to) {
    const Vec2 from = tool(i);
    touchDown(from);
    for (int n = 1; n <= 10 && scene->isPicked(i); ++n)
      touchMove(from + (to - from) * (float(n) / 10));
    host->touchUp(to);
  }
  Vec2 inGrid(Node* child) const {
    return middle(Animations::getChildRect(scene->getGrid().getGrid(), child));
  }

  std::vector<Row> rows() override {
    std::vector<Row> all = {
        {"the intro: 5 s", nullptr, w(1) + w(0.5) + w(3.5), 0},
        {"the lunch button: 0.15 s", [this] { tap(tool(Invitation::StartButton)); }, w(0.15), 1},
    };
    for (const Invitation::Treat& treat : Invitation::kTreats) {
      all.push_back({"a treat: 0.3 + 2.5 s",
                     [this, &treat] { drag(treat.tool, middle(treat.mouth)); }, w(0.3) + w(2.5),
                     2 + (treat.tool - Invitation::FirstTreat)});
    }
    all.back().stepAfter = 4;
    all.push_back({"wait for the shopping button", [this] { host->advance(0.6); }, 0, 4});
    all.push_back({"the shopping button: 14.1 s", [this] { tap(tool(Invitation::ShoppingButton)); },
                   w(0.4) + w(5.3) + w(5.3) + w(0.5) + w(0.4) + w(2.2), 5});
    for (int i = Invitation::FirstItem; i <= Invitation::LastItem; ++i) {
      const bool last = i == Invitation::LastItem;
      all.push_back({"an item into the cart", [this, i] { drag(i, middle(Invitation::kCart)); },
                     w(0.3) + w(1) + (last ? w(0.5) + w(0.3) + w(1.333) : 0), last ? 6 : 5});
    }
    return all;
  }
  void playToTheCard() { playTo(rows().size()); }
};

TEST_F(InvitationTest, EveryStepOpensItsInputAtItsTime) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    playRowToItsFrame(row);
  }
  EXPECT_EQ(scene->subStep, 12);
  EXPECT_EQ(wrongTaps(), 0u);

  // Done: the card leaves, the last pop-up, the story page 4.85 s later, the panel.
  tap(centreOf(scene->getDoneButton()));
  EXPECT_FALSE(scene->touchGate);
  host->step(int(std::lround((w(1) + w(4.85) + w(2.4)) * 30)));
  LevelUp* panel = levelPanelOf(scene);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getLevel(), 2);
  EXPECT_TRUE(scene->touchGate);
}

TEST_F(InvitationTest, DroppedTreatsAndItemsFlyBackToTheirFixedReturnPoints) {
  playTo(2);
  // A treat let go beside the mouths: back to its return point, the step unchanged.
  drag(Invitation::FirstTreat, {320, 700});
  host->advance(0.6);
  EXPECT_EQ(scene->getTool(Invitation::FirstTreat)->getPosition(), Invitation::kReturnPoints[0]);
  EXPECT_EQ(scene->step, 1);
  EXPECT_FALSE(scene->isPicked(Invitation::FirstTreat));
  playTo(7);  // lunch over, the shop open
  ASSERT_EQ(scene->step, 5);
  // Only the item whose turn it is can be taken; a tap beside it is silent.
  touchDown(tool(Invitation::FirstItem + 1));
  EXPECT_FALSE(scene->isPicked(Invitation::FirstItem + 1));
  touchUp(tool(Invitation::FirstItem + 1));
  EXPECT_EQ(wrongTaps(), 0u);
  drag(Invitation::FirstItem, {320, 800});
  host->advance(0.6);
  EXPECT_EQ(scene->getTool(Invitation::FirstItem)->getPosition(), Invitation::kReturnPoints[3]);
  EXPECT_EQ(scene->subStep, Invitation::FirstItem);
}

TEST_F(InvitationTest, MissesAreWrongTapsUntilTheShopAndSilentAfter) {
  struct Case {
    const char* name;
    size_t rows;  // played before the miss
    bool wrong;
  };
  const Case cases[] = {
      {"beside the lunch button", 1, true}, {"beside the first treat", 2, true},
      {"beside the third treat", 4, true},  {"beside the shopping button", 6, true},
      {"beside the shop's item", 7, false}, {"beside the card", 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playTo(c.rows);
    const int step = scene->step;
    const size_t before = wrongTaps();
    tap({40, 560});
    EXPECT_EQ(wrongTaps(), before + (c.wrong ? 1 : 0));
    EXPECT_EQ(scene->step, step);
    EXPECT_TRUE(scene->touchGate);
  }
}

TEST_F(InvitationTest, TheCardsGridStartsAtPartZeroPageZeroAndAHiddenGridPlacesNothing) {
  playToTheCard();
  const PagedItemGrid& grid = scene->getGrid();
  EXPECT_EQ(grid.category(), 0);
  EXPECT_EQ(grid.page(), 0);
  EXPECT_FALSE(grid.isOpen());
  // Mended: a tap where a thumbnail lies in the hidden grid places nothing.
  tap(inGrid(grid.thumbnail(0, 0, 0)));
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(scene->getPlacedPart(c)->isVisible());
  EXPECT_EQ(host->trace().count("effect", "completion.mp3"), 0u);
  // Kept as written: the arrows page the hidden grid.
  tap(inGrid(grid.getUp()));
  EXPECT_EQ(grid.page(), 1);
  EXPECT_FALSE(grid.isOpen());

  struct Step {
    const char* what;
    std::function<void()> act;
    int part, page;
  };
  const Step steps[] = {
      {"the card button", [this] { tap(tool(Invitation::FirstPartButton)); }, 0, 1},
      {"down", [&] { tap(inGrid(grid.getDown())); }, 0, 0},
      {"down from page 0", [&] { tap(inGrid(grid.getDown())); }, 0, 2},
      {"up from page 2", [&] { tap(inGrid(grid.getUp())); }, 0, 0},
      {"up", [&] { tap(inGrid(grid.getUp())); }, 0, 1},
      {"the ribbon button keeps the page", [this] { tap(tool(Invitation::FirstPartButton + 2)); },
       2, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_TRUE(grid.isOpen());
    EXPECT_EQ(grid.category(), s.part);
    EXPECT_EQ(grid.page(), s.page);
  }
  tap(inGrid(grid.thumbnail(2, 1, 1)));  // ribbon 3
  EXPECT_FALSE(grid.isOpen());
  EXPECT_TRUE(scene->getPlacedPart(2)->isVisible());
  EXPECT_EQ(scene->getPlacedPart(2)->getTextureFile(), "invitationScene/2-ribbon/3.png");
  EXPECT_FALSE(scene->getPlacedPart(0)->isVisible());
  // A second ribbon replaces the first; a card leaves the ribbon.
  tap(tool(Invitation::FirstPartButton + 2));
  tap(inGrid(grid.thumbnail(2, 1, 0)));
  EXPECT_EQ(scene->getPlacedPart(2)->getTextureFile(), "invitationScene/2-ribbon/2.png");
  tap(tool(Invitation::FirstPartButton));
  tap(inGrid(grid.thumbnail(0, 1, 0)));
  EXPECT_EQ(scene->getPlacedPart(0)->getTextureFile(), "invitationScene/0-card/2.png");
  EXPECT_EQ(scene->getPlacedPart(2)->getTextureFile(), "invitationScene/2-ribbon/2.png");
  EXPECT_EQ(wrongTaps(), 0u) << "misses are silent in the card step";
}

TEST_F(InvitationTest, DoneWorksBeforeAnyChoice) {
  playToTheCard();
  tap(centreOf(scene->getDoneButton()));
  EXPECT_EQ(host->trace().count("effect", "success_1.mp3"), 1u);
  for (int c = 0; c < 3; ++c)
    EXPECT_FALSE(scene->getPlacedPart(c)->isVisible()) << "the blank card";
}

TEST_F(InvitationTest, LeavingByNextStopsTheChewingAndTheCleaningNeverHearsIt) {
  playTo(2);
  drag(Invitation::FirstTreat, middle(Invitation::kTreats[0].mouth));
  host->advance(0.5);
  ASSERT_EQ(host->audio().loopingEffects().size(), 1u) << "she chews";
  const double left = now();
  tap(centreOf(scene->getNextButton()));
  EXPECT_TRUE(host->audio().loopingEffects().empty());
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneCleaning"));
  host->advance(4);
  EXPECT_LT(host->trace().timeOf("effect", "invitation-card-making/eat1.mp3", left), 0);
  EXPECT_LT(host->trace().timeOf("effect", "invitation-card-making/s-cup-cake-1.mp3", left), 0);
}

}  // namespace
}  // namespace gv::test
