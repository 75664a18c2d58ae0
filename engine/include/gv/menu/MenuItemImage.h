// A menu entry showing a normal picture, and a pressed one while a finger holds it. Its
// call-back receives the item itself as the sender.
#pragma once

#include <functional>
#include <string>

#include "gv/node/Node.h"

namespace gv {

class Sprite;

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

  // Called by the menu.
  void select();
  void unselect();
  void activate();

 private:
  Sprite* normal_ = nullptr;   // children of the item
  Sprite* pressed_ = nullptr;
  Callback callback_;
  bool enabled_ = true;
};

}  // namespace gv
