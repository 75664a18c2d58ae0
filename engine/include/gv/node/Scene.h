// The root of what the stage shows. Covers the visible area; screens are layers in it.
#pragma once

#include "gv/node/Node.h"

namespace gv {

class Scene : public Node {
 public:
  static Scene* create();
  bool setUp() override;
  // The class name of the first child (the screen), for traces; the scene's own name if set.
  std::string describe() const;

 public:
  Scene() = default;
};

}  // namespace gv
