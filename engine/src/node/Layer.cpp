/*
 * Makes a node as large as the stage's visible area, measured once.
 */
#include "gv/node/Layer.h"

#include "gv/stage/Stage.h"

namespace gv {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::setUp() {
  setAnchorPoint({0, 0});
  setContentSize(Stage::get().getVisibleSize());
  return true;
}

}  // namespace gv
