#include "gv/base/Ref.h"

#include <cassert>

#include "gv/base/AutoreleasePool.h"

namespace gv {

Ref::~Ref() = default;

void Ref::release() {
  assert(referenceCount_ > 0);
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

}  // namespace gv
