#include "gv/ui/Button.h"

#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/stage/Stage.h"

namespace gv {

namespace {

// Shown on screen: the node and every ancestor are visible.
bool isShown(const Node* node) {
  for (; node != nullptr; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

}  // namespace

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& file) {
  Button* button = create();
  if (button != nullptr) button->setTexture(file);
  return button;
}

bool Button::setUp() {
  if (!Sprite::setUp()) return false;
  listener_ = TouchListener::create();
  listener_->swallowTouches = true;
  listener_->onBegan = [this](Touch* touch) {
    if (!enabled_ || !isShown(this)) return false;
    const Vec2 point = getParent() != nullptr
                           ? getParent()->convertToNodeSpace(touch->getLocation())
                           : touch->getLocation();
    if (!getBoundingBox().containsPoint(point)) return false;
    notify(TouchEventType::Began);
    return true;
  };
  listener_->onMoved = [this](Touch*) { notify(TouchEventType::Moved); };
  listener_->onEnded = [this](Touch*) { notify(TouchEventType::Ended); };
  listener_->onCancelled = [this](Touch*) { notify(TouchEventType::Canceled); };
  return true;
}

void Button::onEnter() {
  Sprite::onEnter();
  // Clean-up unregisters it; a button that enters again listens again.
  if (!listener_->isRegistered()) Stage::get().events().addListener(listener_, this);
}

void Button::notify(TouchEventType type) {
  if (!callback_) return;
  // The call-back may drop the button or replace itself.
  RefPtr<Button> keep(this);
  TouchCallback callback = callback_;
  callback(this, type);
}

}  // namespace gv
