// A system library opened on its first use instead of at start, for what only some runs
// need (a sound device, a picture that is no PNG, a contact sheet's labels): a run that
// never needs it never loads it, nor the libraries it brings. Opened once and kept for the
// life of the process; any thread may ask.
//
// Builds that link such libraries in (GV_LOAD_ON_USE off, as the web build does) call them
// directly and never make one of these.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace gv {

class LoadedLibrary {
 public:
  // `soname` as the dynamic loader finds it ("libSDL2_mixer-2.0.so.0").
  explicit LoadedLibrary(std::string soname) : soname_(std::move(soname)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // The address of `name` in the library, opening it first; null when either is missing,
  // with the loader's reason in error().
  void* symbol(const char* name);
  // `symbol` as a function of the type of `declared` (decltype of the library's own
  // declaration, so the call is checked against its header).
  template <class Function>
  Function function(const char* name) {
    return reinterpret_cast<Function>(symbol(name));
  }
  std::string error() const;

 private:
  void open();

  std::string soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  mutable std::mutex mutex_;  // error_
  std::string error_;
};

}  // namespace gv
