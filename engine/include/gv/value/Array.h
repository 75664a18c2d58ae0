// An ordered list of engine objects, each retained while it is in the list. It holds no
// empty element: appending null does nothing. Created autoreleased.
#pragma once

#include <cstddef>
#include <vector>

#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"

namespace gv {

class Array : public Ref {
 public:
  static Array* create();
  static Array* createWithCapacity(size_t capacity);

  void addObject(Ref* object);
  size_t count() const { return objects_.size(); }
  // Null past the end.
  Ref* getObjectAtIndex(size_t index) const {
    return index < objects_.size() ? objects_[index].get() : nullptr;
  }
  size_t capacity() const { return objects_.capacity(); }

 private:
  Array() = default;
  std::vector<RefPtr<Ref>> objects_;
};

}  // namespace gv
