/*
 * Builds the thumbnails of all categories and pages once, into one flat list, and afterwards just
 * switches their visibility. open() and turn() change the category or page and pass through
 * refresh(), which shows the matching thumbnails. tap() turns a point into a page turn or an item
 * number. One page number serves all categories, so it carries over when the category changes.
 */
#include "scenes/PagedItemGrid.h"

#include "base/Animations.h"
#include "base/Music.h"
#include "base/NodeLookup.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"

void PagedItemGrid::build(gv::Node* grid, const Layout& layout, Music& sound,
                          const std::string& sceneFile) {
  grid_ = grid;
  layout_ = layout;
  sound_ = &sound;
  category_ = 0;
  page_ = 0;
  thumbnails_.clear();
  if (grid_ == nullptr) return;
  grid_->setVisible(false);
  grid_->setLocalZOrder(kGridZOrder);
  up_ = findChild(grid_, "up", sceneFile);
  down_ = findChild(grid_, "down", sceneFile);
  const int slots = slotCount();
  for (int c = 0; c < categoryCount(); ++c) {
    for (int p = 0; p < layout_.pages; ++p) {
      for (int s = 0; s < slots; ++s) {
        // Numbers restart at 0 in each category: with 3 slots, page 2, slot 1 is item 7. The
        // nesting of these loops must match the index sum in thumbnail().
        const int n = p * slots + s;
        gv::Sprite* thumb = gv::Sprite::create(thumbnailFile(c, n));
        thumb->setPosition(layout_.slots[size_t(s)]);
        thumb->setTag(n);
        grid_->addChild(thumb, kThumbZOrder);
        thumbnails_.push_back(thumb);
      }
    }
  }
}

gv::Sprite* PagedItemGrid::thumbnail(int category, int page, int slot) const {
  // With 4 pages of 3 slots, category 1, page 2, slot 1 is (1 × 4 + 2) × 3 + 1 = 19. Just the
  // final index is checked, so a page past the last would land in the next category.
  const size_t i = (size_t(category) * size_t(layout_.pages) + size_t(page)) * size_t(slotCount()) +
                   size_t(slot);
  return i < thumbnails_.size() ? thumbnails_[i] : nullptr;
}

std::string PagedItemGrid::itemFile(int category, int item) const {
  return numbered(layout_.folders.at(size_t(category)), item, ".png");
}

std::string PagedItemGrid::thumbnailFile(int category, int item) const {
  return numbered(layout_.folders.at(size_t(category)) + "small/", item, ".png");
}

bool PagedItemGrid::isOpen() const { return grid_ != nullptr && grid_->isVisible(); }

void PagedItemGrid::open(int category) {
  category_ = category;
  if (grid_ != nullptr) grid_->setVisible(true);
  refresh();
}

void PagedItemGrid::refresh() {
  for (gv::Sprite* thumb : thumbnails_) thumb->setVisible(false);
  for (int s = 0; s < slotCount(); ++s) {
    sound_->stopAllEffect();
    if (gv::Sprite* thumb = thumbnail(category_, page_, s)) thumb->setVisible(true);
  }
}

void PagedItemGrid::close() {
  for (gv::Sprite* thumb : thumbnails_) thumb->setVisible(false);
  if (grid_ != nullptr) grid_->setVisible(false);
}

void PagedItemGrid::turn(int by) {
  const int pages = layout_.pages;
  // Adding pages before the second % lifts a negative remainder: from page 0 of 3, turning by -1
  // gives (-1 + 3) % 3 = 2.
  page_ = ((page_ + by) % pages + pages) % pages;
  refresh();
}

bool PagedItemGrid::hitsChild(gv::Node* grid, gv::Node* child, gv::Vec2 p) {
  return child != nullptr && child->isVisible() &&
         Animations::getChildRect(grid, child).containsPoint(p);
}

PagedItemGrid::Hit PagedItemGrid::tap(gv::Vec2 p) {
  // Zero pages must stop here, as turn() divides by the page count.
  if (grid_ == nullptr || layout_.pages == 0) return {};
  if (hitsChild(grid_, up_, p)) {
    turn(1);
    return {Tap::PageUp};
  }
  if (hitsChild(grid_, down_, p)) {
    turn(-1);
    return {Tap::PageDown};
  }
  if (!isOpen()) return {};  // thumbnails of a hidden grid are never hit
  for (int p2 = 0; p2 < layout_.pages; ++p2) {
    for (int s = 0; s < slotCount(); ++s) {
      // Other pages are walked too, but refresh() has hidden their thumbnails, so hitsChild()
      // rejects them.
      gv::Sprite* thumb = thumbnail(category_, p2, s);
      if (hitsChild(grid_, thumb, p)) return {Tap::Item, p2 * slotCount() + s, thumb};
    }
  }
  return {};
}
