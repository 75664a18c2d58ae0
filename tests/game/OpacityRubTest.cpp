// The rub helper at its boundaries, as a table: every rub of the cleaning (webs, stain,
// dust) and of the spa (mask, towel) passes on exactly its move and not one
// move before; a layer never steps past its stop; moves away from the target count nothing.
#include <string>

#include "GameFixture.h"
#include "gv/node/Sprite.h"
#include "scenes/GamePlaySceneCleaning.h"
#include "scenes/GamePlaySceneSpa.h"
#include "scenes/OpacityRub.h"

namespace gv::test {
namespace {

class OpacityRubTest : public GameFixture {
 protected:
  void SetUp() override { probe = launchProbe(); }

  // A layer of 100 × 100 at (x, y), at the given opacity, on the probe screen.
  Sprite* layer(float x, float y, int opacity) {
    Sprite* sprite = Sprite::create();
    sprite->setContentSize({100, 100});
    sprite->setPosition(x, y);
    sprite->setOpacity(uint8_t(opacity));
    probe->addChild(sprite);
    return sprite;
  }

  ProbeScreen* probe = nullptr;
};

const Rect kOver{250, 250, 100, 100};  // meets a layer at (300, 300)
const Rect kAway{0, 0, 40, 40};

TEST_F(OpacityRubTest, EachRubPassesOnTheMoveThePartSays) {
  using C = GamePlaySceneCleaning;
  using S = GamePlaySceneSpa;
  struct Row {
    const char* name;
    OpacityRub::Way way;
    int threshold;
    int stop;  // -1: the clamp only
    int start;
    int moves;    // the move on which the rub passes
    int atPass;   // the opacity then
    int floorAt;  // where many more moves leave it
  };
  const Row rows[] = {
      {"a web: down to 9, stepping while above 8", OpacityRub::Way::Off, C::kCleanAt, C::kWebStop,
       255, 246, 9, 8},
      {"the stain: down to 9, stepping while above 7", OpacityRub::Way::Off, C::kCleanAt,
       C::kStainStop, 255, 246, 9, 7},
      {"the dust: down to 9, stepping while above 8", OpacityRub::Way::Off, C::kCleanAt,
       C::kDustStop, 255, 246, 9, 8},
      {"the spa's mask: up from 0 to 231", OpacityRub::Way::On, S::kMaskOnAt, -1, 0, 231, 231, 255},
      {"the spa's foam: down from 255 to 19", OpacityRub::Way::Off, S::kTowelOffAt, -1, 255, 236,
       19, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sprite* dirt = layer(300, 300, row.start);
    OpacityRub rub(row.way, row.threshold);
    if (row.way == OpacityRub::Way::On) {
      rub.add(dirt, Rect{262, 244, 210, 250}, row.stop);
    } else {
      rub.add(dirt, dirt, row.stop);
    }
    for (int move = 1; move < row.moves; ++move) {
      const OpacityRub::Move m = rub.move(kOver);
      ASSERT_TRUE(m.over);
      ASSERT_FALSE(m.passed) << "move " << move;
    }
    EXPECT_FALSE(rub.move(kAway).passed) << "a move away from the target counts nothing";
    EXPECT_EQ(dirt->getOpacity(), row.atPass - int(row.way));
    EXPECT_TRUE(rub.move(kOver).passed) << "move " << row.moves;
    EXPECT_EQ(dirt->getOpacity(), row.atPass);
    for (int more = 0; more < 300; ++more) rub.move(kOver);
    EXPECT_EQ(dirt->getOpacity(), row.floorAt) << "never past its stop";
    rub.finish();
    EXPECT_EQ(dirt->getOpacity(), row.way == OpacityRub::Way::Off ? 0 : 255);
  }
}

TEST_F(OpacityRubTest, TwoWebsFadeApartAndTheRubPassesWhenBothAreDown) {
  using C = GamePlaySceneCleaning;
  Sprite* left = layer(300, 300, 255);
  Sprite* right = layer(600, 300, 12);
  OpacityRub webs(OpacityRub::Way::Off, C::kCleanAt);
  webs.add(left, left, C::kWebStop);
  webs.add(right, right, C::kWebStop);
  for (int i = 0; i < 400; ++i) EXPECT_FALSE(webs.move(kOver).passed);
  EXPECT_EQ(left->getOpacity(), 8);
  EXPECT_EQ(right->getOpacity(), 12) << "the other web is not touched";
  const Rect overRight{550, 250, 100, 100};
  EXPECT_FALSE(webs.move(overRight).passed);
  EXPECT_FALSE(webs.move(overRight).passed);
  EXPECT_TRUE(webs.move(overRight).passed) << "12 to 9 in three moves";
}

TEST_F(OpacityRubTest, TheReleaseTestsOfTheWebsAtTenAndEleven) {
  using C = GamePlaySceneCleaning;
  struct Row {
    int left, right;
    bool nearlyClean;                    // both below 11: the brush stays where it is let go
    bool leftArrowGone, rightArrowGone;  // below 10
  };
  const Row rows[] = {
      {11, 10, false, false, false}, {10, 10, true, false, false}, {10, 9, true, false, true},
      {9, 11, false, true, false},   {255, 9, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.left) + " and " + std::to_string(row.right));
    Sprite* left = layer(300, 300, row.left);
    Sprite* right = layer(600, 300, row.right);
    OpacityRub webs(OpacityRub::Way::Off, C::kCleanAt);
    webs.add(left, left, C::kWebStop);
    webs.add(right, right, C::kWebStop);
    EXPECT_EQ(webs.allBelow(C::kWebsNearlyClean), row.nearlyClean);
    EXPECT_EQ(webs.opacity(0) < C::kWebArrowGone, row.leftArrowGone);
    EXPECT_EQ(webs.opacity(1) < C::kWebArrowGone, row.rightArrowGone);
  }
}

TEST_F(OpacityRubTest, TheDusterIsTestedAgainstAnotherNodesBox) {
  Sprite* stain = layer(300, 300, 0);
  Sprite* dust = layer(300, 600, 255);
  OpacityRub rub(OpacityRub::Way::Off, 9);
  rub.add(dust, stain, 8);
  EXPECT_FALSE(rub.move(Rect{250, 550, 100, 100}).over) << "over the dust itself: nothing";
  EXPECT_EQ(dust->getOpacity(), 255);
  EXPECT_TRUE(rub.move(kOver).over);
  EXPECT_EQ(dust->getOpacity(), 254);
}

}  // namespace
}  // namespace gv::test
