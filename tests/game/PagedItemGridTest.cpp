// The paged item grid as a table, in the three sizes of the invitation, the make-up and
// the dress-up scenes: paging both ways with wrap, the page kept across categories, only
// the current page's thumbnails showing, and a tap on a hidden grid's thumbnail that does
// nothing (while the arrows, by their own visibility, still turn its pages).
#include <string>
#include <vector>

#include "GameFixture.h"
#include "base/Animations.h"
#include "gv/node/Sprite.h"
#include "gv/service/RecordingAudioBackend.h"
#include "scenes/PagedItemGrid.h"

namespace gv::test {
namespace {

struct Size3 {
  const char* scene;
  int categories, pages;
  std::vector<Vec2> slots;
};

const Size3 kSizes[] = {
    {"invitation", 3, 3, {{123, 343}, {123, 177}}},
    {"make-up", 4, 4, {{117, 364}, {117, 258}, {117, 153}}},
    {"dress-up", 4, 6, {{117, 340}, {118, 173}}},
};

class PagedItemGridTest : public GameFixture {
 protected:
  void SetUp() override { probe = launchProbe(); }

  // A grid node at (380, 280) with its arrows, as the scene files have it.
  Node* gridNode() {
    Node* node = Node::create();
    node->setName("grid");
    node->setPosition(380, 280);
    for (auto [name, y] : {std::pair{"up", 460.0f}, std::pair{"down", 40.0f}}) {
      Sprite* arrow = Sprite::create();
      arrow->setName(name);
      arrow->setContentSize({80, 60});
      arrow->setPosition(123, y);
      node->addChild(arrow);
    }
    probe->addChild(node);
    return node;
  }
  PagedItemGrid build(const Size3& size) {
    PagedItemGrid grid;
    std::vector<std::string> folders;
    folders.reserve(size_t(size.categories));
    for (int c = 0; c < size.categories; ++c) folders.push_back("part" + std::to_string(c) + "/");
    grid.build(gridNode(), {.pages = size.pages, .slots = size.slots, .folders = folders}, *probe,
               "test.csb");
    // The test's pictures do not exist: the thumbnails get the size of the pack's.
    for (int c = 0; c < size.categories; ++c)
      for (int p = 0; p < size.pages; ++p)
        for (int s = 0; s < int(size.slots.size()); ++s)
          grid.thumbnail(c, p, s)->setContentSize({140, 100});
    return grid;
  }
  static Vec2 centre(const PagedItemGrid& grid, Node* child) {
    const Rect r = Animations::getChildRect(grid.getGrid(), child);
    return {r.midX(), r.midY()};
  }
  // The thumbnails that show, as (category, page, slot) numbers c·100 + p·10 + s.
  static std::vector<int> shown(const PagedItemGrid& grid) {
    std::vector<int> on;
    for (int c = 0; c < grid.categoryCount(); ++c)
      for (int p = 0; p < grid.pageCount(); ++p)
        for (int s = 0; s < grid.slotCount(); ++s)
          if (grid.thumbnail(c, p, s)->isVisible()) on.push_back(c * 100 + p * 10 + s);
    return on;
  }

  ProbeScreen* probe = nullptr;
};

TEST_F(PagedItemGridTest, BuildsEveryThumbnailInTheHiddenGridWithItsTagAndFile) {
  for (const Size3& size : kSizes) {
    SCOPED_TRACE(size.scene);
    PagedItemGrid grid = build(size);
    EXPECT_FALSE(grid.isOpen());
    EXPECT_EQ(grid.getGrid()->getLocalZOrder(), PagedItemGrid::kGridZOrder);
    EXPECT_EQ(grid.category(), 0);
    EXPECT_EQ(grid.page(), 0);
    for (int c = 0; c < size.categories; ++c)
      for (int p = 0; p < size.pages; ++p)
        for (int s = 0; s < int(size.slots.size()); ++s) {
          Sprite* thumb = grid.thumbnail(c, p, s);
          ASSERT_NE(thumb, nullptr);
          const int n = p * int(size.slots.size()) + s;
          EXPECT_EQ(thumb->getTag(), n);
          EXPECT_EQ(thumb->getTextureFile(),
                    "part" + std::to_string(c) + "/small/" + std::to_string(n) + ".png");
          EXPECT_EQ(thumb->getPosition(), size.slots[size_t(s)]);
          EXPECT_EQ(thumb->getParent(), grid.getGrid());
        }
    EXPECT_EQ(grid.itemFile(2, 5), "part2/5.png");
  }
}

TEST_F(PagedItemGridTest, PagesTurnBothWaysWithWrapAndStayAcrossCategories) {
  for (const Size3& size : kSizes) {
    SCOPED_TRACE(size.scene);
    PagedItemGrid grid = build(size);
    const int last = size.pages - 1;
    struct Op {
      const char* what;  // "up", "down", or "open c"
      int category;
      int page;  // expected after
    };
    const std::vector<Op> ops = {
        {"open", 1, 0}, {"down", 1, last}, {"up", 1, 0},      {"up", 1, 1},
        {"open", 2, 1},  // another category keeps the page
        {"down", 2, 0}, {"down", 2, last}, {"open", 0, last}, {"up", 0, 0},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.what);
      const std::string what = op.what;
      if (what == "open") {
        grid.open(op.category);
      } else {
        const PagedItemGrid::Hit hit =
            grid.tap(centre(grid, what == "up" ? grid.getUp() : grid.getDown()));
        EXPECT_EQ(hit.what,
                  what == "up" ? PagedItemGrid::Tap::PageUp : PagedItemGrid::Tap::PageDown);
      }
      EXPECT_EQ(grid.category(), op.category);
      EXPECT_EQ(grid.page(), op.page);
      std::vector<int> expected;
      expected.reserve(size.slots.size());
      for (int s = 0; s < int(size.slots.size()); ++s)
        expected.push_back(op.category * 100 + op.page * 10 + s);
      EXPECT_EQ(shown(grid), expected) << "only the page shown";
    }
    // A thumbnail of the page shown names its item; the scene then closes the grid.
    const PagedItemGrid::Hit hit = grid.tap(centre(grid, grid.thumbnail(0, 0, 1)));
    EXPECT_EQ(hit.what, PagedItemGrid::Tap::Item);
    EXPECT_EQ(hit.item, 1);
    EXPECT_EQ(hit.thumbnail, grid.thumbnail(0, 0, 1));
    grid.close();
    EXPECT_FALSE(grid.isOpen());
    EXPECT_TRUE(shown(grid).empty());
  }
}

TEST_F(PagedItemGridTest, AHiddenGridsThumbnailsAreNeverHitButItsArrowsStillTurnThePages) {
  for (const Size3& size : kSizes) {
    SCOPED_TRACE(size.scene);
    PagedItemGrid grid = build(size);
    // As built: every thumbnail is visible inside the hidden grid.
    EXPECT_EQ(int(shown(grid).size()), size.categories * size.pages * int(size.slots.size()));
    for (int s = 0; s < int(size.slots.size()); ++s) {
      EXPECT_EQ(grid.tap(centre(grid, grid.thumbnail(0, 0, s))).what, PagedItemGrid::Tap::Nothing);
    }
    // Kept as written: the arrows page the hidden grid, which shows nothing of it.
    EXPECT_EQ(grid.tap(centre(grid, grid.getUp())).what, PagedItemGrid::Tap::PageUp);
    EXPECT_EQ(grid.page(), 1);
    EXPECT_FALSE(grid.isOpen());
    grid.close();
    EXPECT_EQ(grid.tap(centre(grid, grid.thumbnail(0, 1, 0))).what, PagedItemGrid::Tap::Nothing);
    grid.open(0);
    EXPECT_EQ(grid.tap(centre(grid, grid.thumbnail(0, 1, 0))).item, size.slots.size());
  }
}

TEST_F(PagedItemGridTest, EveryRefreshStopsTheSoundEffects) {
  PagedItemGrid grid = build(kSizes[0]);
  probe->playEffect("whoosh.mp3", true);
  ASSERT_EQ(host->audio().loopingEffects().size(), 1u);
  grid.open(0);
  EXPECT_TRUE(host->audio().loopingEffects().empty());
}

}  // namespace
}  // namespace gv::test
