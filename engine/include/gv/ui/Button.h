// A picture that takes widget touch events: the listener hears every began, moved, ended
// and cancelled of a touch that began inside the button's box.
#pragma once

#include <functional>

#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"
#include "gv/node/Sprite.h"

namespace gv {

class Button : public Sprite {
 public:
  enum class TouchEventType { Began, Moved, Ended, Canceled };
  using TouchCallback = std::function<void(Button*, TouchEventType)>;

  static Button* create();
  static Button* create(const std::string& file);
  bool setUp() override;

  void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void onEnter() override;

 private:
  void notify(TouchEventType type);

  TouchCallback callback_;
  RefPtr<TouchListener> listener_;
  bool enabled_ = true;
};

}  // namespace gv
