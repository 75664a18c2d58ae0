/*
 * Turns touches into presses of menu items. When a touch begins, the listener finds the topmost
 * item under the finger and keeps it in selected_; moves switch its pressed look on and off, and a
 * lift activates it if the finger is still over it. The listener is built in setUp and registered
 * in onEnter, so setUp has to succeed first.
 */
#include "gv/menu/Menu.h"

#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/stage/Stage.h"

namespace gv {

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
  Menu* menu = createAutoreleased<Menu>();
  if (menu == nullptr) return nullptr;
  for (MenuItemImage* item : items) {
    if (item != nullptr) menu->addChild(item);
  }
  return menu;
}

bool Menu::setUp() {
  if (!Node::setUp()) return false;
  listener_ = TouchListener::create();
  listener_->swallowTouches = true;
  listener_->onBegan = [this](Touch* touch) {
    if (!takesTouches()) return false;
    selected_ = itemAt(touch->getLocation());
    if (!selected_) return false;
    selected_->select();
    return true;
  };
  listener_->onMoved = [this](Touch* touch) {
    // The pressed picture shows while the finger stays on the item the touch began on.
    if (!selected_) return;
    const bool on = takesTouches() && itemAt(touch->getLocation()) == selected_.get();
    if (on && !selected_->isSelected()) selected_->select();
    if (!on && selected_->isSelected()) selected_->unselect();
  };
  listener_->onEnded = [this](Touch* touch) {
    // The press is cleared before activate runs, so a call-back that changes the menu meets no
    // half-finished press. The local reference keeps the item in hand meanwhile.
    RefPtr<MenuItemImage> pressed = std::move(selected_);
    selected_ = nullptr;
    if (!pressed) return;
    pressed->unselect();
    if (takesTouches() && itemAt(touch->getLocation()) == pressed.get()) pressed->activate();
  };
  listener_->onCancelled = [this](Touch*) {
    if (selected_) selected_->unselect();
    selected_ = nullptr;
  };
  return true;
}

void Menu::onEnter() {
  Node::onEnter();
  // A node can enter more than once; the check keeps a second entry from registering the listener
  // twice.
  if (!listener_->isRegistered()) Stage::get().events().addListener(listener_, this);
}

bool Menu::takesTouches() const {
  if (!enabled_) return false;
  for (const Node* node = this; node != nullptr; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

MenuItemImage* Menu::itemAt(Vec2 worldPoint) const {
  // An item's bounding box is in its parent's space, which is the menu's, so the point is
  // converted once for all items.
  const Vec2 point = convertToNodeSpace(worldPoint);
  const auto& children = getChildren();
  // The item drawn on top wins where items overlap.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItemImage*>(*it);
    if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
    if (item->getBoundingBox().containsPoint(point)) return item;
  }
  return nullptr;
}

}  // namespace gv
