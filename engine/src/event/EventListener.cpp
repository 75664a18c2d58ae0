/*
 * Creates touch and key listeners already autoreleased, so a caller that keeps one must retain it.
 */
#include "gv/event/EventListener.h"

namespace gv {

TouchListener* TouchListener::create() {
  auto* listener = new TouchListener();
  listener->autorelease();
  return listener;
}

KeyListener* KeyListener::create() {
  auto* listener = new KeyListener();
  listener->autorelease();
  return listener;
}

}  // namespace gv
