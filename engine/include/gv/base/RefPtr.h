// An owning handle to a Ref: retains on copy-in, releases on reset or destruction.
// Members that own an engine object hold it through RefPtr, so ownership shows in the type.
#pragma once

#include <utility>

#include "gv/base/Ref.h"

namespace gv {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : ptr_(p) {  // NOLINT(google-explicit-constructor): handles read like pointers
    if (ptr_) ptr_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
  RefPtr(RefPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
  ~RefPtr() { reset(); }

  RefPtr& operator=(const RefPtr& o) {
    if (this == &o) return *this;
    RefPtr(o).swap(*this);
    return *this;
  }
  RefPtr& operator=(RefPtr&& o) noexcept {
    RefPtr(std::move(o)).swap(*this);
    return *this;
  }
  RefPtr& operator=(T* p) {
    RefPtr(p).swap(*this);
    return *this;
  }

  void reset() {
    if (ptr_) std::exchange(ptr_, nullptr)->release();
  }
  void swap(RefPtr& o) noexcept { std::swap(ptr_, o.ptr_); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  operator T*() const { return ptr_; }  // NOLINT(google-explicit-constructor)

 private:
  T* ptr_ = nullptr;
};

}  // namespace gv
