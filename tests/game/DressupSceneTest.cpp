// The dress-up scene on the headless host: the grid's paging and its hidden-grid taps
// (mended: they put nothing on), taps from the first frame, the flight of a copy onto the
// bride (mended: it lands on the item under the banner squeeze), the defaults each
// category hides, and the photo flow of the scene.
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/Animations.h"
#include "base/StoredSettings.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "scenes/GamePlaySceneDressup.h"

namespace gv::test {
namespace {

using Dressup = GamePlaySceneDressup;

// Plays the dress-up scene the way a player does: each helper turns a node's place into a tap, and
// each tap plays one frame. An item passes through three stages that the tests look at: an open
// category's grid, a copy flying as a direct child of the scene, and the placed item inside the
// bride's rig. The helpers find copies, previews and star bursts by type and z order among the
// scene's children, so those orders must stay distinct. Time moves only when a test steps or
// advances the host.
class DressupTest : public GameFixture {
 protected:
  void SetUp() override {
    launch("GamePlaySceneDressup");
    scene = screen<Dressup>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
    // without checking it again.
    ASSERT_NE(scene, nullptr);
  }

  // The point is worked out from the child's rectangle and not from its visibility, so a hidden
  // grid can be tapped too.
  Vec2 inGrid(Node* child) const {
    const Rect r = Animations::getChildRect(scene->getGrid().getGrid(), child);
    return {r.midX(), r.midY()};
  }
  void openCategory(int c) { tapNode(scene->getCategoryButton(c)); }
  void pageUp() { tap(inGrid(scene->getGrid().getUp())); }
  void pageDown() { tap(inGrid(scene->getGrid().getDown())); }
  // The place is read from category 0, page 0, whatever is open. This relies on a slot having the
  // same place on every page and in every category; a layout that differs between them would need
  // the real category and page here.
  Vec2 slot(int s) const { return inGrid(scene->getGrid().thumbnail(0, 0, s)); }
  Node* rig(const std::string& path) const {
    return scene->getCharacter(0).node->getChildByPath(path);
  }
  // Looks at direct children only, so placed items, which hang deeper in the rig, are not found.
  std::vector<Sprite*> childrenAt(int z) const {
    std::vector<Sprite*> found;
    for (Node* child : scene->getChildren()) {
      auto* sprite = dynamic_cast<Sprite*>(child);
      if (sprite != nullptr && child->getLocalZOrder() == z) found.push_back(sprite);
    }
    return found;
  }
  size_t starBursts() const {
    size_t n = 0;
    for (Node* child : scene->getChildren()) {
      if (dynamic_cast<ParticleSystem*>(child) != nullptr &&
          child->getLocalZOrder() == Dressup::kStarsZOrder)
        ++n;
    }
    return n;
  }
  // A category's item by its page and slot, put on and landed.
  void putOn(int c, int page, int s) {
    // The category is opened first because a tap on a slot does nothing while the grid is closed.
    // The page is then turned upwards until it matches; paging wraps over six, so any page from 0
    // to 5 is reached.
    openCategory(c);
    while (scene->getGrid().page() != page) pageUp();
    tap(slot(s));
    // The extra 0.1 s is three frames at 30 a second, which covers the landing on the frame after
    // the flight ends.
    host->advance(Dressup::kFlightSeconds + 0.1);
  }

  // Not owned: the running scene holds it, so it is good until the host is torn down or another
  // scene takes over.
  Dressup* scene = nullptr;
};

TEST_F(DressupTest, PagesWrapOverSixAndThePageIsKeptAcrossCategories) {
  struct Case {
    const char* name;
    int category;
    int ups;
    int downs;
  };
  // The cases run on one scene and each starts on the page the one before left, so their order
  // matters. From page 0 they end on 5, 0, 3 and 1.
  const Case cases[] = {
      {"down from page 0 wraps to 5", Dressup::Necklace, 0, 1},
      {"up from page 5 wraps to 0", Dressup::Crown, 1, 0},
      {"up three times", Dressup::Shoes, 3, 0},
      {"down twice", Dressup::Dress, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read before the category opens, so that the next check can show that opening it does not
    // turn the page.
    const int start = scene->getGrid().page();
    openCategory(c.category);
    EXPECT_EQ(scene->getGrid().page(), start) << "a category opens on the page left shown";
    for (int i = 0; i < c.ups; ++i) pageUp();
    for (int i = 0; i < c.downs; ++i) pageDown();
    // The remainder of a negative number is negative in C++, hence the second step: from page 0
    // with one down, -1 % 6 is -1, and adding 6 gives 5.
    const int page = ((start + c.ups - c.downs) % 6 + 6) % 6;
    EXPECT_EQ(scene->getGrid().page(), page);
    for (int p = 0; p < Dressup::kPageCount; ++p) {
      for (int s = 0; s < Dressup::kPerPage; ++s)
        EXPECT_EQ(scene->getGrid().thumbnail(c.category, p, s)->isVisible(), p == page);
    }
  }
}

TEST_F(DressupTest, TheBrideComesInFromTheLeftAndInputOpensAfterHerWave) {
  // The loop below gives up after 10 s, so a gate that stays shut fails the test and does not hang
  // it. The expected time is 5.4 s, or 162 frames, and the tolerance of half a frame accepts no
  // neighbouring frame.
  const double launchedAt = now();
  const GameSceneFrame::Character& bride = scene->getCharacter(0);
  EXPECT_EQ(bride.node->getPosition(), Vec2(-200, 380)) << "off the left edge";
  while (!scene->touchGate && now() - launchedAt < 10) host->step();
  // Home 0.5 s, the wave 3.5 s, then 1.4 s more.
  EXPECT_NEAR(now() - launchedAt, 0.5 + 3.5 + 1.4, 0.5 / 30);
  EXPECT_EQ(bride.node->getPosition(), bride.home);
  EXPECT_EQ(host->trace().count("effect", "whooshOut.mp3"), 0u) << "she slides in silently";
}

TEST_F(DressupTest, DuringTheIntroAnItemAlreadyGoesOnAndShowsTheCaptureButton) {
  // Guards the point of the test: the taps below must come while the gate is still shut.
  ASSERT_FALSE(scene->touchGate);
  openCategory(Dressup::Crown);
  EXPECT_TRUE(scene->getGrid().isOpen());
  tap(slot(1));
  EXPECT_FALSE(scene->getGrid().isOpen());
  EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 1) << "before the item has landed";
  EXPECT_FALSE(scene->getPlacedItem(Dressup::Crown)->isVisible());
  host->advance(Dressup::kFlightSeconds + 0.1);
  EXPECT_TRUE(scene->getPlacedItem(Dressup::Crown)->isVisible());
  EXPECT_EQ(scene->getPlacedItem(Dressup::Crown)->getTextureFile(), "dressupScene/1-crown/1.png");
  EXPECT_FALSE(rig("full/lower/upper/face/hair/hairs2_19")->isVisible());
}

TEST_F(DressupTest, ATapWhereTheClosedGridLayPutsNothingOn) {
  openCategory(Dressup::Necklace);
  pageUp();
  pageUp();  // the grid shows page 2
  // Tapping the open category's button again leaves the grid open on page 2, so the next tap still
  // puts an item on and closes the grid.
  openCategory(Dressup::Necklace);
  tap(slot(0));
  // Lets that item land, so that any sound it makes is already in the count taken below.
  host->advance(1);
  pageUp();  // the hidden grid's page still turns
  EXPECT_EQ(scene->getGrid().page(), 3);
  const size_t completions = host->trace().count("effect", "completion.mp3");
  for (int s = 0; s < Dressup::kPerPage; ++s) tap(slot(s));
  host->advance(1);
  EXPECT_EQ(host->trace().count("effect", "completion.mp3"), completions);
  // Pictures are numbered two to a page: page 2, slot 0 gives 2 * 2 + 0 = 4. The hidden grid now
  // stands on page 3, so a tap that got through would have put on picture 6 or 7.
  EXPECT_EQ(scene->getPlacedItem(Dressup::Necklace)->getTextureFile(),
            "dressupScene/0-necklace/4.png");
  EXPECT_TRUE(childrenAt(Dressup::kFlightZOrder).empty());
}

class DressupSqueezedTest : public DressupTest {
 protected:
  void SetUp() override {
    DressupTest::SetUp();
    // Both values must be stored before setSceneScale, which takes the squeeze from them: 96 of
    // 960 is a tenth, leaving a scale of 0.9.
    store().setBool(stored::scaleY.key, true);
    store().setInt(stored::adData.key, 96);
    scene->setSceneScale(scene);
    ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f) << "a 96-pixel banner on a 960-pixel screen";
  }
};

TEST_F(DressupSqueezedTest, EachCategoryFliesFromItsThumbnailOntoItsItemAndLandsThere) {
  // Indexed by category: the rig parts that must be hidden once an item of that category has
  // landed. A null entry means there is nothing to check.
  const char* defaults[][2] = {
      {nullptr, nullptr},
      {"full/lower/upper/face/hair/hairs2_19", nullptr},
      {"full/lower/shoesL/shoeL_35", "full/lower/shoesR/shoeR_36"},
      {"full/lower/upper/dress/dress_4", "full/lower/upper/dress/dress1_5"},
  };
  for (int c = 0; c < Dressup::kCategoryCount; ++c) {
    SCOPED_TRACE(c);
    const Dressup::Flight& flight = Dressup::kFlights[c];
    openCategory(c);
    Sprite* thumb = scene->getGrid().thumbnail(c, scene->getGrid().page(), 1);
    // A node's position is in its parent's space, while the copy is a child of the scene, so the
    // place goes through world space into the scene's. It is read before the tap because the tap
    // closes the grid.
    const Vec2 from =
        scene->convertToNodeSpace(thumb->getParent()->convertToWorldSpace(thumb->getPosition()));
    Sprite* target = scene->getPlacedItem(c);
    const Vec2 to =
        scene->convertToNodeSpace(target->getParent()->convertToWorldSpace(target->getPosition()));
    // Under the squeeze the layer's space is not the world's: taken as its own, the
    // item's world place would put the copy tens of points off.
    const Vec2 world = target->getParent()->convertToWorldSpace(target->getPosition());
    EXPECT_GT(std::abs(world.y - to.y), 10.0f);
    tap(slot(1));
    ASSERT_EQ(childrenAt(Dressup::kFlightZOrder).size(), 1u);
    // The landing removes this copy, so the pointer must not be used after the single step further
    // down.
    Sprite* copy = childrenAt(Dressup::kFlightZOrder)[0];
    EXPECT_NEAR(copy->getPosition().x, from.x, 0.5);
    EXPECT_NEAR(copy->getPosition().y, from.y, 0.5);
    EXPECT_FLOAT_EQ(copy->getScaleX(), flight.startScale);
    const std::string file = scene->getGrid().itemFile(c, thumb->getTag());
    EXPECT_EQ(copy->getTextureFile(), file);
    // The burst is there from the tap, not from the landing. Bursts add up over the loop, so the
    // first must still be alive when the fourth flight starts.
    ASSERT_EQ(starBursts(), size_t(c) + 1) << "each landing keeps its burst for 5 s";

    // The last frame of the flight; the landing removes the copy on the frame after it.
    host->advance(Dressup::kFlightSeconds - 1.0 / 30);
    ASSERT_EQ(childrenAt(Dressup::kFlightZOrder).size(), 1u);
    EXPECT_NEAR(copy->getPosition().x, to.x, 0.5);
    EXPECT_NEAR(copy->getPosition().y, to.y, 0.5);
    EXPECT_NEAR(copy->getScaleX(), flight.endScale, 0.002);

    host->step();
    EXPECT_TRUE(childrenAt(Dressup::kFlightZOrder).empty());
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(target->getTextureFile(), file);
    EXPECT_EQ(target->getContentSize(), target->getTexture()->getContentSize())
        << "the whole picture";
    for (const char* path : defaults[c]) {
      if (path != nullptr) {
        EXPECT_FALSE(rig(path)->isVisible()) << path;
      }
    }
  }
  // Counted from the last landing, this outlasts even the newest burst.
  host->advance(5.1);
  EXPECT_EQ(starBursts(), 0u);
}

TEST_F(DressupTest, ShoesShowOnlyTheLeftPlacedOneAndADressKeepsTheDefaultsHidden) {
  putOn(Dressup::Shoes, 0, 0);
  EXPECT_FALSE(rig("full/lower/shoesL/shoeL_35")->isVisible());
  EXPECT_FALSE(rig("full/lower/shoesR/shoeR_36")->isVisible());
  EXPECT_TRUE(scene->getPlacedItem(Dressup::Shoes)->isVisible());
  EXPECT_EQ(scene->getPlacedItem(Dressup::Shoes)->getParent(), rig("full/lower/shoesL"));
  putOn(Dressup::Dress, 1, 0);
  // A second dress over the first must not bring the defaults back. Page 2, slot 1 is picture 2 *
  // 2 + 1 = 5.
  putOn(Dressup::Dress, 2, 1);
  EXPECT_EQ(scene->getPlacedItem(Dressup::Dress)->getTextureFile(), "dressupScene/3-dress/5.png");
  EXPECT_FALSE(rig("full/lower/upper/dress/dress_4")->isVisible());
  EXPECT_FALSE(rig("full/lower/upper/dress/dress1_5")->isVisible());
}

TEST_F(DressupTest, TwoQuickItemsInTwoCategoriesFlyAtOnceEachWithItsStars) {
  openCategory(Dressup::Necklace);
  tap(slot(0));
  // This tap and the next take one frame each, so the necklace's copy is still in the air when the
  // dress sets off.
  openCategory(Dressup::Dress);
  tap(slot(1));
  EXPECT_EQ(childrenAt(Dressup::kFlightZOrder).size(), 2u);
  EXPECT_EQ(starBursts(), 2u);
  host->advance(Dressup::kFlightSeconds + 0.1);
  EXPECT_TRUE(childrenAt(Dressup::kFlightZOrder).empty());
  EXPECT_TRUE(scene->getPlacedItem(Dressup::Necklace)->isVisible());
  EXPECT_TRUE(scene->getPlacedItem(Dressup::Dress)->isVisible());
}

TEST_F(DressupTest, APhotoIsSavedAndTheGridStaysClosed) {
  putOn(Dressup::Crown, 0, 0);
  // Opened on purpose, so that a closed grid afterwards is the photo's doing.
  openCategory(Dressup::Shoes);
  tapNode(scene->getCaptureButton());
  EXPECT_FALSE(scene->getGrid().isOpen());
  EXPECT_FALSE(scene->getCategoryButton(2)->isVisible());
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().count("capture", "GalleryImageName.png"), 1u);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 1u);
  EXPECT_FALSE(scene->getGrid().isOpen()) << "a photo closes the grid";
  for (int c = 0; c < Dressup::kCategoryCount; ++c)
    EXPECT_TRUE(scene->getCategoryButton(c)->isVisible());
}

TEST_F(DressupTest, ASecondPhotoBeforeTheFirstPreviewHasGoneShowsItsOwnPicture) {
  putOn(Dressup::Necklace, 0, 1);
  tapNode(scene->getCaptureButton());
  while (childrenAt(15).empty() && now() < 60) host->step();
  ASSERT_EQ(childrenAt(15).size(), 1u);
  Sprite* first = childrenAt(15)[0];
  // The preview's 1.5 s are counted from the frame on which it is first seen.
  const double firstAt = now();
  while (!scene->isCaptureReady()) host->step();
  EXPECT_LT(now() - firstAt, 1.5) << "input returns before the preview leaves";
  tapNode(scene->getCaptureButton());
  while (childrenAt(15).size() < 2 && now() - firstAt < 1.5) host->step();
  ASSERT_EQ(childrenAt(15).size(), 2u);
  // Told apart by pointer, so the test does not depend on the order of the children.
  Sprite* second = childrenAt(15)[0] == first ? childrenAt(15)[1] : childrenAt(15)[0];
  host->advance(1.5 - (now() - firstAt));
  host->step();
  // A removal that looked its preview up by z order could take the newer one, or both; the one
  // left must be the second.
  EXPECT_EQ(childrenAt(15), std::vector<Sprite*>{second}) << "the first removal took its own";
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 2u);
}

TEST_F(DressupTest, AFailedCaptureSavesNothingAndRestoresEverythingAtOnce) {
  // The gate opens at 5.4 s. Waiting past it makes the later check of touchGate mean that the
  // photo gave input back, not that the intro did.
  host->advance(5.5);  // the intro has opened task input
  putOn(Dressup::Shoes, 0, 1);
  CaptureCompletion pending;
  // Holds the completion back, so the test chooses when the capture ends and with what result.
  scene->setCaptureFunction([&pending](const std::string& /*name*/, CaptureCompletion done) {
    pending = std::move(done);
  });
  tapNode(scene->getCaptureButton());
  ASSERT_TRUE(pending);
  EXPECT_FALSE(scene->getCaptureButton()->isVisible());
  // No frame is played between this call and the checks after it, so everything must be restored
  // inside the completion itself.
  pending(false, host->writableFolder() + Dressup::kCaptureFile);
  EXPECT_TRUE(scene->isCaptureReady());
  EXPECT_TRUE(scene->touchGate);
  EXPECT_TRUE(scene->getCaptureButton()->isVisible());
  EXPECT_TRUE(scene->getCategoryButton(3)->isVisible());
  // Gives a late save the time to show up in the trace before it is counted.
  host->step(60);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 0u);
}

}  // namespace
}  // namespace gv::test
