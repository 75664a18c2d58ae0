// The tail of every action factory: hands the new action to the autorelease pool.
#pragma once

namespace gv {

template <class T>
T* autoreleased(T* action) {
  action->autorelease();
  return action;
}

}  // namespace gv
