/*
 * Creates autoreleased arrays of Ref objects; addObject ignores null, so callers need not check
 * what they add.
 */
#include "gv/value/Array.h"

namespace gv {

Array* Array::create() {
  auto* array = new Array();
  array->autorelease();
  return array;
}

Array* Array::createWithCapacity(size_t capacity) {
  Array* array = create();
  array->objects_.reserve(capacity);
  return array;
}

void Array::addObject(Ref* object) {
  if (object != nullptr) objects_.emplace_back(object);
}

}  // namespace gv
