// The pool that holds the references factories give away. The stage drains it at
// the end of every frame; objects nobody retained by then are destroyed.
#pragma once

#include <cstddef>
#include <vector>

namespace gv {

class Ref;

class AutoreleasePool {
 public:
  static AutoreleasePool& current();

  void add(Ref* object) { objects_.push_back(object); }
  // Releases every held reference; objects autoreleased while draining wait for the next drain.
  void drain();
  bool contains(const Ref* object) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
  std::vector<Ref*> draining_;
};

}  // namespace gv
