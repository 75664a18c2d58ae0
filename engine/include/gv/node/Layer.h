// A full-screen node that screens derive from: anchored at its bottom left, sized to the
// visible area.
#pragma once

#include "gv/node/Node.h"

namespace gv {

class Layer : public Node {
 public:
  static Layer* create();
  bool setUp() override;

 public:
  Layer() = default;
};

}  // namespace gv
