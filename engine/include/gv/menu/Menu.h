// Holds menu items and turns touches into presses: a touch that begins on an enabled item
// presses it, and releasing it on that item runs the item's call-back. A disabled or
// hidden menu ignores touches.
#pragma once

#include <initializer_list>

#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Node.h"

namespace gv {

class Menu : public Node {
 public:
  static Menu* create(std::initializer_list<MenuItemImage*> items);
  bool setUp() override;
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void onEnter() override;

 private:
  MenuItemImage* itemAt(Vec2 worldPoint) const;
  bool takesTouches() const;
  RefPtr<TouchListener> listener_;
  RefPtr<MenuItemImage> selected_;  // the item the held touch began on
  bool enabled_ = true;
};

}  // namespace gv
