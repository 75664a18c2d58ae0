// The make-up scene on the headless host, touched at its nodes' places: the grid's paging
// and its hidden-grid taps (mended: they put nothing on), the lens and paint timings, the
// capture button that only paint reveals, and the photo flow of the scene.
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/Animations.h"
#include "base/StoredSettings.h"
#include "gv/node/Sprite.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneMakeup.h"

namespace gv::test {
namespace {

using Makeup = GamePlaySceneMakeup;

// Launches the make-up scene and waits out its intro before each test, so the tests start with
// input open. The helpers turn grid nodes into touch places, which lets a test speak of category,
// page and slot. The scene's touchGate tells whether input is open; the waits on it are capped, so
// a gate that stays shut ends in a failed check and not in an endless loop.
class MakeupTest : public GameFixture {
 protected:
  void SetUp() override {
    launch("GamePlaySceneMakeup");
    scene = screen<Makeup>();
    ASSERT_NE(scene, nullptr);
    const double launchedAt = now();
    // Read before the first step of the wait below, since the walk-in changes the position.
    brideAtStart = scene->getCharacter(0).node->getPosition();
    // At 30 frames a second this allows 300 frames, or 10 s, for an intro of about 5.4 s.
    for (int n = 0; n < 30 * 10 && !scene->touchGate; ++n) host->step();
    ASSERT_TRUE(scene->touchGate) << "the intro opens input";
    introSeconds = now() - launchedAt;
    host->advance(0.5);  // the opening ad has closed by now
  }

  // The middle of the child's rectangle, measured through the grid node that holds it, as a place
  // to tap.
  Vec2 inGrid(Node* child) const {
    const Rect r = Animations::getChildRect(scene->getGrid().getGrid(), child);
    return {r.midX(), r.midY()};
  }
  void openCategory(int c) { tapNode(scene->getCategoryButton(c)); }
  void pageUp() { tap(inGrid(scene->getGrid().getUp())); }
  void pageDown() { tap(inGrid(scene->getGrid().getDown())); }
  // Category 0 and page 0 stand in for all the others: a slot is tapped at this same place
  // whichever category or page is shown.
  Vec2 slot(int s) const { return inGrid(scene->getGrid().thumbnail(0, 0, s)); }
  std::string placedFile(int c) const { return scene->getPlacedItem(c)->getTextureFile(); }
  std::string itemPath(int c, int item) const { return scene->getGrid().itemFile(c, item); }
  // A painted item, waited out until input opens again.
  void paint(int c, int s) {
    openCategory(c);
    tap(slot(s));
    // The cap of 270 frames, or 9 s, lies above the longest paint time of 7.18 s. The item put on
    // is the one in slot s of the page now shown.
    for (int n = 0; n < 30 * 9 && !scene->touchGate; ++n) host->step();
  }

  Node* rig(const std::string& path) const {
    return scene->getCharacter(0).node->getChildByPath(path);
  }

  Makeup* scene = nullptr;
  Vec2 brideAtStart;
  double introSeconds = 0;
};

TEST_F(MakeupTest, TheBrideComesInFromTheLeftAndHerLipsOpenBeforeInputDoes) {
  EXPECT_EQ(brideAtStart, Vec2(-300, 51)) << "off the left edge";
  EXPECT_EQ(scene->getCharacter(0).node->getPosition(), scene->getCharacter(0).home);
  // Home 0.5 s, the wave 3.5 s, then 1.4 s more.
  EXPECT_NEAR(introSeconds, 0.5 + 3.5 + 1.4, 0.5 / 30);
  EXPECT_TRUE(scene->getPlacedItem(Makeup::Lipstick)->isVisible());
  EXPECT_TRUE(rig("full/lower/upper/face/lips/lipOpt")->isVisible());
  EXPECT_FALSE(rig("full/lower/upper/face/lips/lip2_33")->isVisible());
  EXPECT_FALSE(scene->getGrid().isOpen());
  EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 0);
}

TEST_F(MakeupTest, PagesWrapAndThePageIsKeptAcrossCategories) {
  struct Case {
    const char* name;
    int category;  // opened first, -1: none
    int ups;
    int downs;
    int pageAfter;
  };
  const Case cases[] = {
      {"up from page 3 wraps to 0", Makeup::Lens, 4, 0, 0},
      {"down from page 0 wraps to 3", Makeup::EyeShade, 0, 1, 3},
      {"up twice", Makeup::Blush, 2, 0, 2},
      {"up, then down", Makeup::Lipstick, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int start = scene->getGrid().page();
    openCategory(c.category);
    EXPECT_EQ(scene->getGrid().page(), start) << "a category opens on the page left shown";
    for (int i = 0; i < c.ups; ++i) pageUp();
    for (int i = 0; i < c.downs; ++i) pageDown();
    // pageAfter is a shift from the page the case starts on, because the page carries over between
    // cases. From 0, four ups end on 0 and one down on 3; then two ups give (3 + 2) % 4 = 1, and
    // the up and down of the last case leave 1.
    const int page = (start + c.pageAfter) % Makeup::kPageCount;
    EXPECT_EQ(scene->getGrid().page(), page);
    for (int p = 0; p < Makeup::kPageCount; ++p) {
      for (int s = 0; s < Makeup::kPerPage; ++s) {
        EXPECT_EQ(scene->getGrid().thumbnail(c.category, p, s)->isVisible(), p == page);
      }
    }
  }
  // Page 2 of the eye shades, then the lipstick button: page 2 of the lipsticks.
  openCategory(Makeup::EyeShade);
  while (scene->getGrid().page() != 2) pageUp();
  openCategory(Makeup::Lipstick);
  EXPECT_EQ(scene->getGrid().page(), 2);
  EXPECT_TRUE(scene->getGrid().thumbnail(Makeup::Lipstick, 2, 0)->isVisible());
}

TEST_F(MakeupTest, ALensGoesOnAtOnceAndLeavesInputOpenAndTheCaptureButtonHidden) {
  openCategory(Makeup::Lens);
  pageUp();
  tap(slot(1));
  EXPECT_EQ(placedFile(Makeup::Lens), itemPath(Makeup::Lens, 4)) << "page 1, slot 1: item 4";
  EXPECT_TRUE(scene->touchGate);
  EXPECT_FALSE(scene->getGrid().isOpen());
  EXPECT_EQ(host->trace().count("effect", "completion.mp3"), 1u);
  host->step(4);
  // Which of the four sounds plays is not fixed, so their counts are added up and exactly one must
  // have played.
  EXPECT_EQ(host->trace().count("effect", "makeup/r0.mp3") +
                host->trace().count("effect", "makeup/r1.mp3") +
                host->trace().count("effect", "makeup/r2.mp3") +
                host->trace().count("effect", "makeup/r3.mp3"),
            1u);
  openCategory(Makeup::Lens);  // reopened at once
  EXPECT_TRUE(scene->getGrid().isOpen());
  // Ten seconds outlast the longest paint time, so a button revealed late would show up here.
  host->advance(10);
  EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 0) << "lenses never show the capture button";
}

TEST_F(MakeupTest, PaintFadesInAndKeepsInputClosedForItsTime) {
  struct Case {
    int category;
    double seconds;
  };
  for (const Case c :
       {Case{Makeup::EyeShade, 7.18}, Case{Makeup::Blush, 7.18}, Case{Makeup::Lipstick, 3.335}}) {
    SCOPED_TRACE(c.category);
    EXPECT_DOUBLE_EQ(Makeup::paintSeconds(c.category), c.seconds);
    openCategory(c.category);
    tap(slot(2));
    const double at = now();
    Sprite* placed = scene->getPlacedItem(c.category);
    EXPECT_FALSE(scene->touchGate);
    EXPECT_TRUE(placed->isVisible());
    EXPECT_EQ(placed->getOpacity(), 0);
    // The page is still 0 in this test and a page holds 3 items, so slot 2 is item 0 * 3 + 2 = 2.
    const int item = scene->getGrid().page() * Makeup::kPerPage + 2;
    EXPECT_EQ(placedFile(c.category), itemPath(c.category, item));
    const AnimationInfo* brush =
        scene->getSceneTimeline()->getAnimationInfo("b" + std::to_string(c.category));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(scene->getSceneTimeline()->getStartFrame(), brush->startIndex) << "its brush";
    openCategory(Makeup::Lens);  // ignored while the paint fades in
    EXPECT_FALSE(scene->getGrid().isOpen());
    while (!scene->touchGate && now() - at < 9) host->step();
    // Input can open only on a whole frame: 7.18 s is 215.4 frames, so it opens on the 216th at
    // 7.2 s. The frame and a half of tolerance takes in that rounding.
    EXPECT_NEAR(now() - at, c.seconds, 1.5 / 30);
    EXPECT_EQ(placed->getOpacity(), 255);
    // The first paint reveals the button and it stays, so the later rounds check that further
    // paint does not hide it.
    EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 1);
  }
}

TEST_F(MakeupTest, ATapWhereTheClosedGridLayPutsNothingOn) {
  openCategory(Makeup::Lens);
  tap(slot(0));  // on, and the grid closes
  const std::string lens = placedFile(Makeup::Lens);
  // The lens put on above has already sounded once, so the later count is compared with this one
  // and not with zero.
  const size_t completions = host->trace().count("effect", "completion.mp3");
  pageUp();  // the arrows still turn the hidden grid's page
  EXPECT_EQ(scene->getGrid().page(), 1);
  EXPECT_FALSE(scene->getGrid().isOpen());
  // The hidden grid is on page 1, whose slots hold items 3 to 5. If one of these taps got through,
  // the placed file would differ from item 0's.
  for (int s = 0; s < Makeup::kPerPage; ++s) tap(slot(s));
  EXPECT_EQ(placedFile(Makeup::Lens), lens);
  EXPECT_EQ(host->trace().count("effect", "completion.mp3"), completions);
  EXPECT_TRUE(scene->touchGate) << "no paint was started";
}

TEST_F(MakeupTest, APhotoIsSavedTheGridStaysClosedAndTheBrushesRestAsTheyWere) {
  paint(Makeup::Lipstick, 0);
  ASSERT_EQ(scene->getCaptureButton()->getScaleX(), 1);
  // Opens the grid after the paint, which leaves it closed, so that the photo has an open grid to
  // close.
  openCategory(Makeup::Blush);
  ASSERT_TRUE(scene->getGrid().isOpen());
  tapNode(scene->getCaptureButton());
  EXPECT_FALSE(scene->getGrid().isOpen());
  EXPECT_FALSE(scene->getCategoryButton(0)->isVisible());
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().count("capture", "GalleryImageName.png"), 1u);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 1u);
  EXPECT_TRUE(std::filesystem::exists(host->writableFolder() + Makeup::kCaptureFile));
  EXPECT_FALSE(scene->getGrid().isOpen()) << "a photo closes the grid";
  for (int c = 0; c < Makeup::kCategoryCount; ++c)
    EXPECT_TRUE(scene->getCategoryButton(c)->isVisible());
  // Mended: the brushes were resting (hidden), so they stay hidden after the photo.
  EXPECT_FALSE(scene->getBrush(0)->isVisible());
  EXPECT_FALSE(scene->getBrush(1)->isVisible());
}

TEST_F(MakeupTest, ASecondPhotoBeforeTheFirstPreviewHasGoneShowsItsOwnPicture) {
  paint(Makeup::EyeShade, 1);
  auto previews = [this] {
    std::vector<Sprite*> found;
    for (Node* child : scene->getChildren()) {
      auto* sprite = dynamic_cast<Sprite*>(child);
      // Previews are told from the scene's other sprites by their local z order of 15, so this
      // must follow the scene if that order changes.
      if (sprite != nullptr && child->getLocalZOrder() == 15) found.push_back(sprite);
    }
    return found;
  };
  tapNode(scene->getCaptureButton());
  while (previews().empty() && now() < 60) host->step();
  ASSERT_EQ(previews().size(), 1u);
  Sprite* first = previews()[0];
  const double firstAt = now();
  while (!scene->isCaptureReady()) host->step();
  EXPECT_LT(now() - firstAt, 1.5) << "input returns before the preview leaves";
  tapNode(scene->getCaptureButton());
  while (previews().size() < 2 && now() - firstAt < 1.5) host->step();
  ASSERT_EQ(previews().size(), 2u);
  // Picks the preview that is not the first by comparing pointers, so the order of the children
  // does not matter.
  Sprite* second = previews()[0] == first ? previews()[1] : previews()[0];
  // Runs to 1.5 s after the first preview was seen, and the step after it lets the removal happen.
  // Had the removal taken the newest preview, first would be left instead of second.
  host->advance(1.5 - (now() - firstAt));
  host->step();
  EXPECT_EQ(previews(), std::vector<Sprite*>{second}) << "the first removal took its own preview";
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 2u);
}

TEST_F(MakeupTest, AFailedCaptureSavesNothingAndRestoresEverythingAtOnce) {
  paint(Makeup::Blush, 0);
  CaptureCompletion pending;
  // Holds the completion back instead of taking a picture, so the test decides when the capture
  // ends and how.
  scene->setCaptureFunction([&pending](const std::string& /*name*/, CaptureCompletion done) {
    pending = std::move(done);
  });
  tapNode(scene->getCaptureButton());
  ASSERT_TRUE(pending);
  EXPECT_FALSE(scene->getCaptureButton()->isVisible());
  // No frame runs between this call and the checks after it, so everything must be restored inside
  // the completion itself.
  pending(false, host->writableFolder() + Makeup::kCaptureFile);
  EXPECT_TRUE(scene->isCaptureReady());
  EXPECT_TRUE(scene->touchGate);
  EXPECT_TRUE(scene->getCaptureButton()->isVisible());
  EXPECT_TRUE(scene->getCategoryButton(0)->isVisible());
  EXPECT_FALSE(scene->getGrid().isOpen());
  // Sixty frames are 2 s, time enough for a save started late to reach the trace.
  host->step(60);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 0u);
}

// The back key between the capture tap and its picture: the open dialog keeps the banner
// hidden and the screen unsqueezed, and its close squeezes the screen again.
TEST_F(MakeupTest, APhotoFinishingUnderTheExitDialogLeavesTheSqueezeToItsClose) {
  paint(Makeup::Blush, 0);
  store().setBool(stored::scaleY.key, true);
  store().setInt(stored::adData.key, 96);
  scene->setSceneScale(scene);
  // The later checks compare against 0.9 and 1, so the squeeze has to be in force before the first
  // photo.
  ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f);
  struct Case {
    const char* name;
    bool succeeded;
  };
  for (const Case& c : {Case{"saved", true}, Case{"failed", false}}) {
    SCOPED_TRACE(c.name);
    CaptureCompletion pending;
    // Set anew in each round because the lambda refers to that round's own pending, which ends
    // with the loop body.
    scene->setCaptureFunction([&pending](const std::string& /*name*/, CaptureCompletion done) {
      pending = std::move(done);
    });
    tapNode(scene->getCaptureButton());
    ASSERT_TRUE(pending);
    // The first back opens the dialog while the capture is still pending, and the scale returns to
    // 1.
    back();
    ASSERT_FLOAT_EQ(scene->getScaleY(), 1);
    // Drops earlier showAd calls, so the zero below speaks for the completion alone and the later
    // count for the closing of the dialog.
    host->trace().clear();
    pending(c.succeeded, host->writableFolder() + Makeup::kCaptureFile);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1) << "the screen stays still under the dialog";
    EXPECT_EQ(host->trace().count("java-out", "showAd"), 0u) << "the banner stays hidden";
    back();
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f) << "squeezed as the dialog closes";
    EXPECT_GT(host->trace().count("java-out", "showAd"), 0u) << "the banner is back";
    host->advance(2);  // the preview has gone and input is back
  }
}

}  // namespace
}  // namespace gv::test
