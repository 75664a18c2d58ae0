/*
 * Counts references and deletes the object at zero; weak holders share one anchor, whose pointer
 * is cleared before deletion.
 */
#include "gv/base/Ref.h"

#include <cassert>

#include "gv/base/AutoreleasePool.h"

namespace gv {

Ref::~Ref() { forgetWeakReferences(); }

void Ref::release() {
  assert(referenceCount_ > 0);
  if (--referenceCount_ == 0) {
    // Weak references read null while the derived destructors run.
    forgetWeakReferences();
    delete this;
  }
}

// The anchor is made on first request, so an object without weak references allocates none.
const std::shared_ptr<detail::WeakAnchor>& Ref::weakAnchor() {
  if (!weakAnchor_) weakAnchor_ = std::make_shared<detail::WeakAnchor>(detail::WeakAnchor{this});
  return weakAnchor_;
}

void Ref::forgetWeakReferences() {
  if (weakAnchor_) weakAnchor_->object = nullptr;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

}  // namespace gv
