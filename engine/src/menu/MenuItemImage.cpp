/*
 * Shows one of two child pictures for a button and runs its call-back. Menu drives it through
 * select, unselect and activate; the first two set selected_, and showImages turns that flag into
 * picture visibility. Both setters end in showImages too, so a picture swapped during a press
 * appears correctly.
 */
#include "gv/menu/MenuItemImage.h"

namespace gv {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& pressedFile,
                                     Callback callback) {
  MenuItemImage* item = createAutoreleased<MenuItemImage>();
  if (item == nullptr) return nullptr;
  item->setNormalImage(Sprite::create(normalFile));
  if (!pressedFile.empty()) item->setPressedImage(Sprite::create(pressedFile));
  item->setCallback(std::move(callback));
  return item;
}

bool MenuItemImage::setUp() {
  setAnchorPoint({0.5f, 0.5f});
  return Node::setUp();
}

void MenuItemImage::setNormalImage(Sprite* image) {
  if (image == normal_.get()) return;
  if (normal_) removeChild(normal_);
  normal_ = image;
  if (image != nullptr) {
    // addChild ignores a node that still has a parent, so the picture is detached from any former
    // one first.
    image->removeFromParent();
    image->setAnchorPoint({0, 0});
    image->setPosition(0, 0);
    addChild(image);
  }
  // The item's box is its normal picture's.
  setContentSize(image != nullptr ? image->getContentSize() : Size{});
  showImages();
}

void MenuItemImage::setPressedImage(Sprite* image) {
  if (image == pressed_.get()) return;
  if (pressed_) removeChild(pressed_);
  pressed_ = image;
  if (image != nullptr) {
    image->removeFromParent();
    image->setAnchorPoint({0, 0});
    image->setPosition(0, 0);
    addChild(image);
  }
  showImages();
}

void MenuItemImage::select() {
  selected_ = true;
  showImages();
}

void MenuItemImage::unselect() {
  selected_ = false;
  showImages();
}

void MenuItemImage::activate() {
  if (!enabled_ || !callback_) return;
  // The call-back may end the menu, the item or the whole scene.
  RefPtr<MenuItemImage> keep(this);
  // A copy is run, so a call-back that replaces callback_ does not destroy the function being
  // executed.
  Callback callback = callback_;
  callback(this);
}

void MenuItemImage::showImages() {
  // Without a pressed picture the normal one stays visible even while the item is selected.
  const bool pressedShows = selected_ && pressed_;
  if (normal_) normal_->setVisible(!pressedShows);
  if (pressed_) pressed_->setVisible(pressedShows);
}

}  // namespace gv
