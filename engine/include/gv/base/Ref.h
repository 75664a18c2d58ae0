// Intrusive reference counting for every engine object. A new object starts with
// one reference held by its creator; factories hand that reference to the
// autorelease pool, which the stage drains at the end of every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace gv {

class Ref;

namespace detail {
// What weak references to one object share: the object, or null once it is gone.
struct WeakAnchor {
  Ref* object;
};
}  // namespace detail

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++referenceCount_; }
  void release();
  // Gives the caller's reference to the current pool; returns this for chaining.
  Ref* autorelease();
  uint32_t getReferenceCount() const { return referenceCount_; }
  // Shared by every WeakRef to this object; made on first use.
  const std::shared_ptr<detail::WeakAnchor>& weakAnchor();

 protected:
  Ref() = default;

 private:
  void forgetWeakReferences();

  uint32_t referenceCount_ = 1;
  std::shared_ptr<detail::WeakAnchor> weakAnchor_;
};

// Creates T with `args`, runs its virtual set-up step and autoreleases it; null when
// set-up fails. The common body of every engine and game factory.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* object = new (std::nothrow) T(static_cast<Args&&>(args)...);
  if (object == nullptr) return nullptr;
  if (!object->setUp()) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace gv
