// A menu entry showing a normal picture, and a pressed one while a finger holds it. Its
// call-back receives the item itself as the sender.
#pragma once

#include <functional>
#include <string>

#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"

namespace gv {

class MenuItemImage : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  static MenuItemImage* create(const std::string& normalFile, const std::string& pressedFile,
                               Callback callback);
  bool setUp() override;

  void setNormalImage(Sprite* image);
  void setPressedImage(Sprite* image);
  Sprite* getNormalImage() const { return normal_; }
  Sprite* getPressedImage() const { return pressed_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setCallback(Callback callback) { callback_ = std::move(callback); }

  bool isSelected() const { return selected_; }

  // Called by the menu.
  void select();
  void unselect();
  void activate();

 private:
  void showImages();

  RefPtr<Sprite> normal_;  // children of the item
  RefPtr<Sprite> pressed_;
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

}  // namespace gv
