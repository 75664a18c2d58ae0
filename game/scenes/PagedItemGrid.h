// The paged item grid of the invitation (3.3), the make-up (3.7) and the dress-up (3.8)
// scenes: a "grid" node of the scene file with its page arrows "up" and "down", and one
// thumbnail a category, page and slot, item n = page × slots + slot, from
// folder + "small/" + n + ".png". Opening a category shows the grid on the page it was
// left at; the arrows turn the pages with wrap; a tapped thumbnail names the item, whose
// full picture is folder + n + ".png".
//
// The sizes of the three scenes:   categories  pages  slots
//   invitation (card parts)             3        3      2
//   make-up                             4        4      3
//   dress-up                            4        6      2
#pragma once

#include <string>
#include <vector>

#include "gv/base/Geometry.h"

namespace gv {
class Node;
class Sprite;
}  // namespace gv
class Music;

class PagedItemGrid {
 public:
  static constexpr int kGridZOrder = 2;   // the grid's local z-order in its parent
  static constexpr int kThumbZOrder = 3;  // the thumbnails' in the grid

  struct Layout {
    int pages = 0;
    std::vector<gv::Vec2> slots;       // each slot's place in the grid's space
    std::vector<std::string> folders;  // one a category, ending in '/'
  };

  enum class Tap {
    Nothing,   // no arrow, no thumbnail
    PageUp,    // the page turned up (and the grid shows it)
    PageDown,  // the page turned down
    Item,      // a thumbnail: `item`, `thumbnail`
  };
  struct Hit {
    Tap what = Tap::Nothing;
    int item = -1;
    gv::Sprite* thumbnail = nullptr;
  };

  // The grid of a scene file: hides it, gives it its z-order, finds its arrows and builds
  // every thumbnail in it (visible, with tag n). `sound` stops all effects on each refresh,
  // as gridFun does. A null grid gives a grid that shows nothing and is never hit.
  void build(gv::Node* grid, const Layout& layout, Music& sound, const std::string& sceneFile);

  // gridFun with category c: the grid shows page `page()` of category c.
  void open(int category);
  // gridFun: only the thumbnails of the current category and page show.
  void refresh();
  // gridFunOut: every thumbnail and the grid hide.
  void close();
  // The arrows (each tested by its own visibility, so they turn the pages of a hidden grid
  // too, as designed), then the thumbnails of the current category, which count
  // only while the grid itself shows. An arrow turns the page and refreshes; an item is
  // only named: the scene puts it on and then closes the grid.
  Hit tap(gv::Vec2 p);

  std::string itemFile(int category, int item) const;
  std::string thumbnailFile(int category, int item) const;
  int category() const { return category_; }
  int page() const { return page_; }
  int pageCount() const { return layout_.pages; }
  int slotCount() const { return int(layout_.slots.size()); }
  int categoryCount() const { return int(layout_.folders.size()); }
  bool isOpen() const;
  gv::Node* getGrid() const { return grid_; }
  gv::Node* getUp() const { return up_; }
  gv::Node* getDown() const { return down_; }
  gv::Sprite* thumbnail(int category, int page, int slot) const;

 private:
  static bool hitsChild(gv::Node* grid, gv::Node* child, gv::Vec2 p);
  void turn(int by);

  gv::Node* grid_ = nullptr;
  gv::Node* up_ = nullptr;
  gv::Node* down_ = nullptr;
  Music* sound_ = nullptr;
  Layout layout_;
  std::vector<gv::Sprite*> thumbnails_;  // [category][page][slot], row by row
  int category_ = 0;
  int page_ = 0;
};
