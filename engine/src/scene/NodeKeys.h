// The property keys of a scene file's node block, as a table: which nodes take a key, what
// its value must be and how it is read into the blueprint. The scene parser looks keys up here.
#pragma once

#include <jansson.h>

#include <cstdint>
#include <string_view>

#include "NodeBlueprint.h"

namespace gv {

// A property key of a node block: the nodes that take it, what its value must be (for the
// message), how it is read into the blueprint (false: not of that shape) and the field it
// marks as given. "kind", "include", "textures" and "children" are read by the reader itself.
struct NodeKey {
  std::string_view name;
  bool (*takes)(NodeBlueprint::Kind kind);
  const char* shape;
  bool (*read)(const json_t* value, NodeBlueprint& blueprint);
  uint32_t field;
};

// The row of `name`, or null for a key no node block has.
const NodeKey* findNodeKey(std::string_view name);

}  // namespace gv
