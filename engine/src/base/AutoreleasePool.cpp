/*
 * Holds a reference to each added object until drain releases it.
 */
#include "gv/base/AutoreleasePool.h"

#include <algorithm>

#include "gv/base/Ref.h"

namespace gv {

AutoreleasePool& AutoreleasePool::current() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::drain() {
  // Swapped out first: a release may autorelease more objects, which then wait for the next drain.
  draining_.swap(objects_);
  for (Ref* object : draining_) object->release();
  draining_.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace gv
