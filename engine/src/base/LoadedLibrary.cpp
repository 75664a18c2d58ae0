/*
 * Opens a shared library on the first symbol lookup and hands out its functions; a null result
 * means failure, with the latest reason kept under a mutex.
 */
#include "gv/base/LoadedLibrary.h"

#include <dlfcn.h>

namespace gv {

void LoadedLibrary::open() {
  // Never closed: what it hands out may be called until the process ends.
  handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = reason != nullptr ? reason : "cannot open " + soname_;
  }
}

void* LoadedLibrary::symbol(const char* name) {
  // Threads arriving together wait for the single attempt; a library that fails to open stays
  // failed.
  std::call_once(opened_, [this] { open(); });
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (found == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = soname_ + " has no " + name;
  }
  return found;
}

std::string LoadedLibrary::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

}  // namespace gv
