/*
 * Draws a ProgressBar into a DrawList without a window and checks the one quad it produces, both
 * its place in the world and the part of the texture it shows. The filled part must cut the box
 * and the texture coordinates by the same share, or the picture would be squeezed instead of
 * clipped. Tests set the bar's state, call draw() for a fresh list and pass that to expectQuad.
 */
#include "SceneFileFixture.h"
#include "gv/action/ProgressTo.h"
#include "gv/render/DrawList.h"
#include "gv/ui/ProgressBar.h"

namespace gv::test {
namespace {

// A bar over the 100 x 100 "home.png" at (320, 480): its box is (270, 430)..(370, 530).
class ProgressBarTest : public SceneFileFixture {
 protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    bar = ProgressBar::create(Sprite::create("home.png"));
    bar->setPosition(320, 480);
    layer->addChild(bar);
  }

  // Visits the bar alone, with the layer's transform as its parent's, so the list holds nothing
  // drawn by other nodes.
  DrawList draw() const {
    DrawList list;
    bar->visit(list, layer->getNodeToWorldTransform());
    return list;
  }

  ProgressBar* bar = nullptr;
};

struct Quad {
  Rect world;
  float u0, v0, u1, v1;  // v0 is the top row
};

// The quad is two triangles, six vertices, of which the first and last are opposite corners.
// Texture rows count from the top, so the bottom left vertex carries v1. A failed ASSERT leaves
// only this helper, not the calling test.
void expectQuad(const DrawList& list, const Quad& q) {
  ASSERT_EQ(list.commands().size(), 1u);
  ASSERT_EQ(list.vertices().size(), 6u);
  const DrawVertex& bottomLeft = list.vertices()[0];
  const DrawVertex& topRight = list.vertices()[5];
  constexpr float e = 1e-3f;
  EXPECT_NEAR(bottomLeft.position.x, q.world.minX(), e);
  EXPECT_NEAR(bottomLeft.position.y, q.world.minY(), e);
  EXPECT_NEAR(topRight.position.x, q.world.maxX(), e);
  EXPECT_NEAR(topRight.position.y, q.world.maxY(), e);
  EXPECT_NEAR(bottomLeft.texCoord.x, q.u0, e);
  EXPECT_NEAR(bottomLeft.texCoord.y, q.v1, e);
  EXPECT_NEAR(topRight.texCoord.x, q.u1, e);
  EXPECT_NEAR(topRight.texCoord.y, q.v0, e);
}

TEST_F(ProgressBarTest, DrawsTheFilledPartOfThePicture) {
  struct Case {
    const char* name;
    Vec2 midpoint;
    Vec2 rate;
    float percentage;
    Quad quad;
  };
  // The midpoint is the side that stays fixed while the bar grows, and the rate picks the axes
  // that shrink. From the right at 40, the quad starts at 270 + 60 = 330 and u runs from 0.6 to 1.
  // From the top at 25, it starts at 430 + 75 = 505 and v ends at 0.25.
  const Case cases[] = {
      {"from the left", {0, 0.5f}, {1, 0}, 40, {{270, 430, 40, 100}, 0, 0, 0.4f, 1}},
      {"from the right", {1, 0.5f}, {1, 0}, 40, {{330, 430, 40, 100}, 0.6f, 0, 1, 1}},
      {"from the bottom", {0.5f, 0}, {0, 1}, 25, {{270, 430, 100, 25}, 0, 0.75f, 1, 1}},
      {"from the top", {0.5f, 1}, {0, 1}, 25, {{270, 505, 100, 25}, 0, 0, 1, 0.25f}},
      {"from the middle both ways",
       {0.5f, 0.5f},
       {1, 1},
       50,
       {{295, 455, 50, 50}, 0.25f, 0.25f, 0.75f, 0.75f}},
      {"full", {0, 0.5f}, {1, 0}, 100, {{270, 430, 100, 100}, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percentage);
    expectQuad(draw(), c.quad);
  }
  // An empty bar issues no draw command at all, rather than a quad of no width.
  bar->setPercentage(0);
  EXPECT_TRUE(draw().commands().empty());
}

TEST_F(ProgressBarTest, ClipsTheSpritesTextureRect) {
  bar->setSprite(Sprite::create("home.png", Rect(10, 20, 40, 60)));
  EXPECT_EQ(bar->getContentSize(), Size(40, 60));
  bar->setPercentage(50);
  // The 40 x 60 box starts at (300, 450), and half its width is 20. In the 100 x 100 texture, u
  // runs from 10 / 100 to 30 / 100 and v from 20 / 100 to 80 / 100.
  expectQuad(draw(), {{300, 450, 20, 60}, 0.1f, 0.2f, 0.3f, 0.8f});
}

TEST_F(ProgressBarTest, ShowsItsOwnOpacityAndClampsThePercentage) {
  bar->setPercentage(150);
  EXPECT_EQ(bar->getPercentage(), 100);
  bar->setPercentage(-5);
  EXPECT_EQ(bar->getPercentage(), 0);
  bar->setPercentage(100);
  bar->setOpacity(128);
  const DrawList list = draw();
  ASSERT_EQ(list.vertices().size(), 6u);
  EXPECT_EQ(list.vertices()[0].color.a, 128);
}

TEST_F(ProgressBarTest, ProgressToAnimatesIt) {
  bar->runAction(ProgressTo::create(1.0, 100));
  // Fifteen ticks are half of the one-second action; the next fifteen must end on exactly 100.
  host->step(15);
  EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
  expectQuad(draw(), {{270, 430, 50, 100}, 0, 0, 0.5f, 1});
  host->step(15);
  EXPECT_EQ(bar->getPercentage(), 100);
}

}  // namespace
}  // namespace gv::test
