// One node block of a scene file, checked and converted: what SceneFile builds a fresh
// node from on every load. Plain data, so the cache can keep it and copy it into includes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gv/base/Geometry.h"

namespace gv {

struct NodeBlueprint {
  enum class Kind : uint8_t { Node, Sprite, Button, Particles, Progress };
  // Which of the optional properties the file gives; the others keep the kind's default.
  enum Field : uint32_t {
    kPosition = 1u << 0,
    kAnchor = 1u << 1,
    kSize = 1u << 2,
    kScale = 1u << 3,
    kRotation = 1u << 4,
    kVisible = 1u << 5,
    kOpacity = 1u << 6,
    kRect = 1u << 7,
    kPercentage = 1u << 8,
    kMidpoint = 1u << 9,
    kChangeRate = 1u << 10,
  };

  bool has(Field field) const { return (fields & field) != 0; }

  Kind kind = Kind::Node;
  uint32_t fields = 0;
  std::string name;
  int tag = -1;
  int z = 0;
  Vec2 position;
  Vec2 anchor;
  Size size;
  Vec2 scale{1, 1};
  float rotation = 0;
  bool visible = true;
  uint8_t opacity = 255;
  std::string texture;
  Rect rect;
  std::string file;
  float percentage = 0;
  Vec2 midpoint;
  Vec2 changeRate;
  std::vector<NodeBlueprint> children;
};

}  // namespace gv
